// Element alphabet, table lookups, text helpers, check digits and the
// millimetre-to-dot conversion.

#include "Barcode.Tables.h"
#include "Barcode.Utils.h"
#include "FixedFormat.h"
#include "bccheck.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace {

TEST(BarcodeTables, ElementAlphabet)
{
    struct Row {
        char c;
        bool bar;
        float width;  // modules at ratio 3
        float height;
        bool bottom;
        bool guard;
    };
    const Row rows[] = {
        {'0', false, 1, 1, false, false}, {'1', false, 3, 1, false, false}, {'2', false, 4.5f, 1, false, false},
        {'3', false, 6, 1, false, false}, {'5', true, 1, 1, false, false},  {'6', true, 3, 1, false, false},
        {'7', true, 4.5f, 1, false, false}, {'8', true, 6, 1, false, false}, {'A', true, 1, 0.4f, true, false},
        {'B', true, 3, 0.4f, true, false}, {'C', true, 4.5f, 0.4f, true, false}, {'D', true, 6, 0.4f, true, false},
        {'X', false, 1, 1, false, true},  {'Y', true, 1, 1, false, true},
    };
    for (const Row& r : rows) {
        const TBarElement& e = FindBarElement(r.c);
        EXPECT_EQ(e.Character, r.c);
        EXPECT_EQ(e.IsBar, r.bar) << r.c;
        EXPECT_FLOAT_EQ(e.WidthFactor * (e.TimesRatio ? 3.0f : 1.0f), r.width) << r.c;
        EXPECT_FLOAT_EQ(e.HeightFactor, r.height) << r.c;
        EXPECT_EQ(e.BottomAligned, r.bottom) << r.c;
        EXPECT_EQ(e.Guard, r.guard) << r.c;
    }
    // Anything else draws as a narrow space.
    for (char c : {'4', '9', 'Z', ' ', '\0', '\xFF'})
        EXPECT_EQ(&FindBarElement(c), &BarElements[0]) << int(c);
}

TEST(BarcodeTables, ModuleWidthExpansion)
{
    EXPECT_EQ(ExpandModuleWidths("211214"), "605153");
    EXPECT_EQ(ExpandModuleWidths("1234"), "5173");
    EXPECT_EQ(ExpandModuleWidths(""), "");
}

TEST(BarcodeTables, DigitSetsAndLookups)
{
    EXPECT_EQ(EanSetA[0], "2605");
    EXPECT_EQ(EanSetB[0], "0517");
    EXPECT_EQ(EanSetC[0], "7150");
    for (int d = 0; d < 10; ++d) {
        const std::string c(EanSetC[d]);
        EXPECT_EQ(std::string(EanSetB[d]), std::string(c.rbegin(), c.rend())) << d;
    }
    // First match wins: a space is value 0, never a placeholder.
    EXPECT_EQ(FindCode128B(' '), 0);
    EXPECT_EQ(FindCode128A(' '), 0);
    EXPECT_EQ(FindCode128A('\x00'), 64);
    EXPECT_EQ(FindCode128A('\x1F'), 95);
    EXPECT_EQ(FindCode128A('a'), -1);
    EXPECT_EQ(FindCode128B('~'), 94);
    EXPECT_EQ(FindCode128B('\x7F'), -1);
    EXPECT_EQ(FindCode128C("07"), 7);
    EXPECT_EQ(FindCode128C("  "), -1);
    EXPECT_EQ(Code128Table[Code128Fnc1].Pattern, "411131");
    // Check value 0 is "0", not the start/stop character.
    EXPECT_EQ(Code39Table[FindCode39Value(0)].Character, '0');
    EXPECT_EQ(FindCode39('*'), Code39StarIndex);
    EXPECT_EQ(FindCode39('a'), -1);
    EXPECT_EQ(FindCode93('}'), 46);
    EXPECT_EQ(FindCodabar('1'), 0);
    EXPECT_EQ(FindCodabar('D'), 19);
    EXPECT_EQ(FindCodabar('E'), -1);
    EXPECT_EQ(Code39FullAscii[int('-')], "/M");
    EXPECT_EQ(Code93FullAscii[0], "]U");
    EXPECT_EQ(Code93FullAscii[int('a')], "}A");
    EXPECT_EQ(MsiTable[0], "51515151");
    EXPECT_EQ(MsiTable[9], "60515160");
    EXPECT_EQ(PostNetTable[0], "5151A1A1A1");
}

TEST(BarcodeTexts, PaddingAndDigitTests)
{
    std::string s = "123";
    PadLeftChar('0', s, 5);
    EXPECT_EQ(s, "00123");
    s = "1234567";
    PadLeftChar('0', s, 5);
    EXPECT_EQ(s, "12345");
    EXPECT_EQ(PaddedLeft('0', "12345", 5), "12345");
    EXPECT_TRUE(IsDigitsOnly(""));
    EXPECT_FALSE(IsDigitsOnly("12a"));
    EXPECT_FALSE(IsNumericText(""));
    EXPECT_TRUE(IsNumericText("0123"));
    EXPECT_FALSE(IsNumericText("1 2"));
    EXPECT_EQ(DigitSum(0), 0);
    EXPECT_EQ(DigitSum(-5), 0);
    EXPECT_EQ(DigitSum(1989), 27);
}

TEST(BarcodeChecks, StandAloneCheckDigits)
{
    EXPECT_EQ(AppendMod10CheckDigit("590123412345"), "5901234123457");
    EXPECT_EQ(AppendMod10CheckDigit("0"), "00");
    EXPECT_EQ(AppendMod10CheckDigit("1234567"), "12345670");
    EXPECT_EQ(CheckSumModulo10("590123412345"), "5901234123457");
    // Texts of any length stay exact.
    EXPECT_EQ(AppendMod10CheckDigit(std::string(1000, '9')).back(), '0');
    EXPECT_EQ(AppendSupplementCheck("524950"), "524951");
    EXPECT_EQ(AppendSupplementCheck("120"), "125");
    EXPECT_THROW(AppendMod10CheckDigit("12a"), plat::ConversionError);
    EXPECT_THROW(CheckSumModulo10("x"), plat::ConversionError);
}

TEST(BarcodeChecks, InSymbolCheckCharacters)
{
    EXPECT_EQ(MsiCheckDigit("1234"), 4);
    EXPECT_EQ(MsiCheckDigit("80523"), 4);
    EXPECT_EQ(MsiCheckDigit("123"), 0);
    EXPECT_EQ(Code39Table[Code39CheckIndex("CODE39")].Character, 'W');
    // Characters outside the table add nothing.
    EXPECT_EQ(Code39CheckIndex("CO?DE39"), Code39CheckIndex("CODE39"));
    std::vector<int> values;
    for (char c : std::string("TEST93"))
        values.push_back(FindCode93(c));
    const TCode93Check ck = Code93CheckValues(values);
    EXPECT_EQ(Code93Table[ck.C].Character, '+');
    EXPECT_EQ(Code93Table[ck.K].Character, '6');
}

TEST(BarcodeChecks, UpcECheckCoversTheUpcAExpansion)
{
    struct Case {
        char ns;
        const char* six;
        const char* expansion;
        int check;
    };
    const Case cases[] = {
        {'0', "123450", "01200000345", 5}, {'0', "123451", "01210000345", 4}, {'0', "123452", "01220000345", 3},
        {'0', "123453", "01230000045", 1}, {'0', "123454", "01234000005", 3}, {'0', "123456", "01234500006", 5},
        {'1', "012345", "10123400005", 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UpcEExpand(c.ns, c.six), c.expansion) << c.six;
        EXPECT_EQ(UpcECheckDigit(c.ns, c.six), c.check) << c.six;
    }
}

TEST(BarcodeGeometry, MillimetresToDots)
{
    EXPECT_EQ(MmToDots(96, 0, 25.3981692f, 1), 96);
    EXPECT_EQ(MmToDots(203, 0, 0.26f, 1), 2);
    EXPECT_EQ(MmToDots(203, 1, 0.26f, 1), 3);
    EXPECT_EQ(MmToDots(203, 2, 0.26f, 1), 2);
    EXPECT_EQ(MmToDots(203, 0, 0.26f, 2), 4);
    // Halves go to the even neighbour.
    EXPECT_EQ(MmToDots(1, 0, 25.3981692f, 2.5f), 2);
    EXPECT_EQ(MmToDots(1, 0, 25.3981692f, 3.5f), 4);
    EXPECT_EQ(MmToDots(1, 0, -25.3981692f, 2.5f), -2);
    // Values no device can have never reach an integer cast.
    EXPECT_EQ(MmToDots(203, 0, std::numeric_limits<float>::quiet_NaN(), 1), 0);
    EXPECT_EQ(MmToDots(203, 0, std::numeric_limits<float>::infinity(), 1), 0);
    EXPECT_EQ(MmToDots(INT_MAX, 0, 1e30f, 1e30f), 0);
    EXPECT_EQ(MmToDots(INT_MAX, 0, 1e20f, 1), INT_MAX);
}

TEST(BarcodeGeometry, RotationAndRotatedBoxOrigin)
{
    const TPoint2D p = RotatePoint2D(MakeFloatPoint2D(1, 0), static_cast<float>(M_PI / 2));
    EXPECT_FLOAT_EQ(p.x, 0);
    EXPECT_FLOAT_EQ(p.y, -1);
    const TPoint2D q = AddPoint2D({1, 2}, {3, 4});
    EXPECT_FLOAT_EQ(q.x, 4);
    EXPECT_FLOAT_EQ(q.y, 6);
    struct Case {
        double degrees;
        float dx, dy;
    };
    // Box 40 x 10 at the origin; one case per quadrant.
    const double r2 = std::sqrt(0.5);
    const Case cases[] = {
        {0, 0, 0},
        {45, 0, float(40 * r2)},
        {135, float(40 * r2), float(40 * r2 + 10 * r2)},
        {180, 40, 10},
        {225, float(40 * r2 + 10 * r2), float(10 * r2)},
        {315, float(10 * r2), 0},
    };
    for (const Case& c : cases) {
        const TPoint2D o = RotatedBoxOrigin({0, 0}, {40, 10}, static_cast<float>(c.degrees * M_PI / 180));
        EXPECT_NEAR(o.x, c.dx, 1e-4) << c.degrees;
        EXPECT_NEAR(o.y, c.dy, 1e-4) << c.degrees;
    }
}

} // namespace
