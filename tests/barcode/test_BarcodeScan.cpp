// Symbols drawn by the engine at 203 dpi must decode, with two independent
// decoders, to the data the symbol stands for.

#include "BarcodeOracles.h"

#include <gtest/gtest.h>

namespace {

struct ScanCase {
    TBarcodeKind kind;
    std::string text;
    bool check;
    std::string zxing;  // expected text; empty: this decoder does not read the symbology
    std::string zbar;
    float angle = 0;
    float ratio = 2;
};

std::ostream& operator<<(std::ostream& os, const ScanCase& c)
{
    return os << static_cast<int>(c.kind) << " \"" << c.text << "\"" << (c.check ? " +check" : "") << " at "
              << c.angle;
}

QImage render(const ScanCase& c, int dotsPerModule = 2)
{
    TBarcode bc;
    bc.SetKind(c.kind);
    bc.SetText(c.text);
    bc.SetCheckSum(c.check);
    bc.SetResolution(203);
    bc.SetModule(oracle::ModuleForDots(dotsPerModule, 203));
    bc.SetRatio(c.ratio);
    bc.SetAngle(c.angle);
    bc.SetHeight(15);
    // The bearer frame's pen straddles the quiet zone's outer edge, so ITF-14
    // needs a little more than the ten modules a reader insists on.
    return oracle::Render(bc, c.kind == bkITF14 ? 14 : 10);
}

void expectDecodes(const std::vector<ScanCase>& cases, bool addOns = false)
{
    for (const ScanCase& c : cases) {
        const QImage img = render(c);
        if (!c.zxing.empty()) {
            EXPECT_EQ(oracle::ReadZXing(img).text, c.zxing) << c;
        }
        if (!c.zbar.empty()) {
            EXPECT_EQ(oracle::ReadZbar(img, addOns).text, c.zbar) << c;
        }
    }
}

TEST(BarcodeScan, EanAndUpc)
{
    expectDecodes({
        {bkEAN13, "590123412345", true, "5901234123457", "5901234123457"},
        {bkEAN13, "4006381333931", false, "4006381333931", "4006381333931"},
        // A leading zero makes an EAN-13 a UPC-A; both decoders say so.
        {bkEAN13, "123", true, "000000001236", "000000001236"},
        {bkEAN8, "9638507", true, "96385074", "96385074"},
        {bkEAN8, "123", true, "00001236", "00001236"},
        {bkUPC_A, "03600029145", true, "036000291452", "036000291452"},
        {bkUPC_A, "3600029145", true, "036000291452", "036000291452"},
        {bkUPC_E0, "123456", true, "01234565", "01234565"},
        {bkUPC_E0, "123450", true, "01234505", "01234505"},
        {bkUPC_E0, "654321", true, "06543217", "06543217"},
        {bkUPC_E1, "012345", true, "10123454", ""},
    });
}

TEST(BarcodeScan, EanAtEveryRightAngleAndWithRatioSet)
{
    // A wide-to-narrow ratio means nothing to a module-count symbology: it
    // must still read.
    expectDecodes({
        {bkEAN13, "590123412345", true, "5901234123457", "5901234123457", 90},
        {bkEAN13, "590123412345", true, "5901234123457", "5901234123457", 180},
        {bkEAN13, "590123412345", true, "5901234123457", "5901234123457", 270},
        {bkEAN13, "590123412345", true, "5901234123457", "5901234123457", 0, 3},
        {bkUPC_A, "03600029145", true, "036000291452", "036000291452", 0, 2.5f},
    });
}

TEST(BarcodeScan, Supplements)
{
    expectDecodes({
        {bkUPC_Supp5, "52495", false, "", "52495"},
        {bkUPC_Supp2, "05", false, "", "05"},
        {bkUPC_Supp2, "12", true, "", "12"},
    },
                  true);
}

TEST(BarcodeScan, Code39AndCode93)
{
    expectDecodes({
        {bkCode39, "CODE39", false, "CODE39", "CODE39"},
        {bkCode39, "CODE39", true, "CODE39W", "CODE39W"},
        {bkCode39, "A-B. $/+%9", false, "A-B. $/+%9", "A-B. $/+%9"},
        {bkCode39, "RATIO3", false, "RATIO3", "RATIO3", 0, 3},
        {bkCode93, "TEST93", false, "TEST93", "TEST93"},
        {bkCode93, "TEST93", false, "TEST93", "TEST93", 0, 3},
        {bkCode93Extended, "Code 93!", false, "Code 93!", "Code 93!"},
    });
}

TEST(BarcodeScan, Code39ExtendedReadsAsFullAscii)
{
    const ScanCase c{bkCode39Extended, "Hello-1.", false, "", ""};
    const QImage img = render(c);
    const QImage gray = oracle::Gray(img);
    ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                          static_cast<int>(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setTryCode39ExtendedMode(true);
    EXPECT_EQ(ZXing::ReadBarcode(view, hints).text(), "Hello-1.");
}

TEST(BarcodeScan, Code128Family)
{
    expectDecodes({
        {bkCode128A, "HELLO 128", false, "HELLO 128", "HELLO 128"},
        {bkCode128B, "Hello World!", false, "Hello World!", "Hello World!"},
        {bkCode128B, "Ratio", false, "Ratio", "Ratio", 0, 3},
        {bkCode128C, "123456", false, "123456", "123456"},
        {bkCode128C, "12345", false, "012345", "012345"},
        {bkEAN128A, "12345", true, "123457", "123457"},
        {bkEAN128B, "AB12", false, "AB12", "AB12"},
        {bkEAN128C, "1234", true, "012348", "012348"},
        {bkDUN14, "1789123456789", true, "0117891234567892", "0117891234567892"},
    });
}

TEST(BarcodeScan, TwoOfFiveAndCodabar)
{
    expectDecodes({
        {bkInterleaved_25, "123456", false, "123456", "123456"},
        {bkInterleaved_25, "12345", false, "012345", "012345"},
        {bkInterleaved_25, "1234567890", false, "1234567890", "1234567890", 0, 3},
        {bkITF14, "1789123456789", true, "17891234567892", "17891234567892"},
        {bkITF14, "17891234567892", false, "17891234567892", "17891234567892"},
        {bkCodabar, "40156", false, "40156", "A40156B"},
        {bkCodabar, "C12-$:/.+D", false, "12-$:/.+", "C12-$:/.+D"},
    });
}

} // namespace
