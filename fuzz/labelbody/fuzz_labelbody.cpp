// Reads a label body from arbitrary XML. Malformed values may end the read
// with a conversion error and nothing else; whatever was read must write
// out again in a form that reads back.

#include "FixedFormat.h"
#include "UBasicObjs.h"
#include "ULabel.h"
#include "UPage.h"
#include "UPicture.h"
#include "UXmlUtils.h"

#include <pugixml.hpp>

#include <cstdint>
#include <cstdlib>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = [] {
        RegisterObjectClasses();
        return true;
    }();
    (void)registered;

    pugi::xml_document in;
    if (!in.load_buffer(data, size, pugi::parse_default, pugi::encoding_utf8))
        return 0;
    TGLabel doc;
    try {
        doc.Page().ReadXml(in.first_child());
        doc.Body().ReadXml(in.first_child());
    } catch (const plat::ConversionError&) {
        // Ends the load; the objects read so far stay and must still write.
    } catch (const EInvalidGraphic&) {
        // Picture data that does not decode ends the load the same way.
    } catch (const EPageError&) {
        // So does a page outside its bounds, before any object is read.
    } catch (const xmlu::ETextTooLong&) {
        // And a text beyond its length.
    }

    pugi::xml_document out;
    pugi::xml_node root = out.append_child("root");
    doc.Page().WriteXml(root);
    doc.Body().WriteXml(root);
    TGLabel again;
    again.Page().ReadXml(root);
    again.Body().ReadXml(root);
    if (again.Body().Count() != doc.Body().Count())
        std::abort();
    for (int i = 0; i < doc.Body().Count(); ++i)
        (void)doc.Body().GetObject(i)->GetEPL2Commands({203, TPrintOrigin{}, 0});
    return 0;
}
