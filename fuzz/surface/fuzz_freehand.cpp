// Feeds arbitrary bytes as the embedded bitmap of a free-hand object, the
// way a label file carries it (hex text). A bad bitmap may end the read
// with a conversion error and nothing else; whatever was read must write
// out and read back with the same size.

#include "FixedFormat.h"
#include "UBasicObjs.h"
#include "UFuncs.h"
#include "ULabel.h"
#include "ULineObjs.h"

#include <QByteArray>

#include <pugixml.hpp>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TGLabel doc;
    TFreeHandObject obj(doc.Body());
    pugi::xml_document in;
    // A complete element with the shape's children.
    pugi::xml_node e = obj.WriteXml(in);
    const QString hex = GraphicToHex(QByteArray(reinterpret_cast<const char*>(data), int(size)));
    e.child("picture").text().set(hex.toLatin1().constData());
    try {
        obj.ReadXml(e);
    } catch (const plat::ConversionError&) {
        return 0;
    }
    if (obj.Drawing().width() > TFreeHandObject::kMaxDrawingSide ||
        obj.Drawing().height() > TFreeHandObject::kMaxDrawingSide)
        std::abort();

    pugi::xml_document out;
    obj.WriteXml(out);
    TFreeHandObject again(doc.Body());
    again.ReadXml(out.last_child());
    if (again.Drawing().size() != obj.Drawing().size())
        std::abort();
    return 0;
}
