// Symbols drawn by the engine at 203 dpi must decode, with two independent
// decoders, to the data the symbol stands for.

#include "BarcodeOracles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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

// Widths of the runs of one colour across the middle row, from the first
// bar to the last; bars stand at the even places.
std::vector<int> runsAcross(const QImage& image)
{
    const QImage g = oracle::Gray(image);
    const uchar* row = g.constScanLine(g.height() / 2);
    int x = 0, end = g.width();
    while (x < end && row[x] >= 128)
        ++x;
    while (end > x && row[end - 1] >= 128)
        --end;
    std::vector<int> runs;
    while (x < end) {
        const bool dark = row[x] < 128;
        int n = 0;
        for (; x < end && (row[x] < 128) == dark; ++n)
            ++x;
        runs.push_back(n);
    }
    return runs;
}

// "n" and "w" per run: wide is anything past halfway between a narrow run
// and a wide one.
std::string narrowWide(const std::vector<int>& runs, double narrow, double wide)
{
    std::string out;
    for (int r : runs)
        out.push_back(2 * r > narrow + wide ? 'w' : 'n');
    return out;
}

// Matrix 2 of 5 reads no other way: neither decoder knows the symbology, so
// its elements are compared with the reference encoder's and its digits read
// from the widths (bar, space, bar, space, bar of weights 1, 2, 4, 7, 0 and a
// narrow gap per digit, between a start of six elements and a stop of five).
// The drawn ratio comes from the width of the digits, two wide and four
// narrow elements each: edges that fall between dots make single runs a dot
// wider or narrower, their sum only by the last edge.
TEST(BarcodeScan, Matrix25IsDrawnAtTheRatioSet)
{
    const std::string digits = "1234567890";
    const std::vector<int> reference = [&] {
        std::vector<int> runs;
        const std::string bits = oracle::ZintModules(BARCODE_C25STANDARD, digits);
        for (size_t i = 0; i < bits.size(); ++i)
            if (i == 0 || bits[i] != bits[i - 1])
                runs.push_back(1);
            else
                ++runs.back();
        return runs;
    }();
    const std::string referenceKinds = narrowWide(reference, 1, 3);
    constexpr int dotsPerModule = 2;
    for (const float ratio : {2.0f, 2.5f, 3.0f}) {
        TBarcode bc;
        bc.SetKind(bkMatrix_25);
        bc.SetText(digits);
        bc.SetShowText(false);
        bc.SetResolution(203);
        bc.SetModule(oracle::ModuleForDots(dotsPerModule, 203));
        bc.SetRatio(ratio);
        bc.SetHeight(15);
        const std::vector<int> runs = runsAcross(oracle::Render(bc));
        const std::string kinds = narrowWide(runs, dotsPerModule, dotsPerModule * ratio);
        ASSERT_EQ(kinds, referenceKinds) << ratio;

        std::string read;
        int span = 0;
        for (size_t d = 6; d + 6 <= runs.size() - 5; d += 6) {
            static constexpr int weight[5] = {1, 2, 4, 7, 0};
            int value = 0;
            for (size_t k = 0; k < 6; ++k) {
                if (kinds[d + k] == 'w' && k < 5)
                    value += weight[k];
                span += runs[d + k];
            }
            read.push_back(char('0' + value % 11));
        }
        EXPECT_EQ(read, digits) << ratio;
        const double perDigit = double(span) / double(digits.size()) / dotsPerModule;
        EXPECT_NEAR((perDigit - 4) / 2, ratio, 0.05) << ratio;
    }
}

} // namespace
