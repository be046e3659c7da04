// Feeds arbitrary bytes to the label file loader twice: once as the file
// itself, and once deflated as if they were the file's XML, so the loader
// behind the compression layer sees well-formed streams of near-XML (the
// dictionary in fuzz/dict holds the element and attribute names). Every
// input must either load or fail with the container's error; a loaded
// document must save and load again to the same XML. The label read from
// it (document and template engine) may stop at a malformed value, and
// must then write out and read back with the same objects; a page outside
// its bounds or a text beyond its length stops it the same way.

#include "FixedFormat.h"
#include "UBasicObjs.h"
#include "ULabel.h"
#include "ULabelFile.h"
#include "UPage.h"
#include "UPicture.h"
#include "UScript.h"
#include "UXmlUtils.h"

#include <cstdint>
#include <cstdlib>

namespace {

size_t walk(pugi::xml_node n, int depth)
{
    size_t total = 0;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        total += size_t(xmlu::longText(c).size());
        if (depth < 64)
            total += walk(c, depth + 1);
    }
    return total;
}

void loadAndRoundTrip(const QByteArray& fileBytes)
{
    TFileStreamer fs;
    try {
        fs.LoadFromBytes(fileBytes);
    } catch (const EFileStreamerError&) {
        return;
    }
    walk(fs.Root(), 0);
    const QByteArray xml = fs.XmlText();
    TFileStreamer again;
    again.LoadFromBytes(fs.SaveToBytes());
    if (again.XmlText() != xml)
        std::abort();

    TGLabel doc;
    TScripting scripting;
    try {
        ReadLabel(fs, doc, {.Scripting = &scripting});
    } catch (const plat::ConversionError&) {
    } catch (const EInvalidGraphic&) {
    } catch (const EPageError&) {
    } catch (const xmlu::ETextTooLong&) {
    }
    TFileStreamer out;
    WriteLabel(out, doc, {.Scripting = &scripting});
    TGLabel back;
    TScripting backScripting;
    ReadLabel(out, back, {.Scripting = &backScripting});
    if (back.Body().Count() != doc.Body().Count())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = [] {
        RegisterObjectClasses();
        return true;
    }();
    (void)registered;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    loadAndRoundTrip(bytes);
    loadAndRoundTrip(DeflateLabelData(bytes));
    return 0;
}
