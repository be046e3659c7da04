// Symbology encoders: worked patterns and texts, invalid input, and module
// patterns compared with a reference encoder where both follow the
// standard.

#include "BarcodeOracles.h"
#include "FixedFormat.h"

#include <gtest/gtest.h>

namespace {

TBarcodeOptions opts(std::string text, bool check = false)
{
    TBarcodeOptions o;
    o.Text = std::move(text);
    o.CheckDigit = check;
    return o;
}

std::string encode(TBarcodeKind kind, const std::string& text, bool check = false)
{
    return CreateBarcodeType(kind)->Encode(opts(text, check));
}

std::string textOf(TBarcodeKind kind, const std::string& text, bool check = false)
{
    auto t = CreateBarcodeType(kind);
    std::string s = text;
    bool handled = false;
    t->PrepareText(opts(text, check), s, handled);
    EXPECT_FALSE(handled);
    return s;
}

// Drops the spaces around the bars; the reference rows start and end with
// a bar.
std::string trimmed(std::string m)
{
    const auto a = m.find('1');
    const auto b = m.rfind('1');
    return a == std::string::npos ? std::string() : m.substr(a, b - a + 1);
}

// ---- registry and kind table ---------------------------------------------------------

TEST(BarcodeRegistry, ListsTheClassesInDialogOrderWithTheirNames)
{
    const auto& reg = RegisteredBarcodeTypes();
    ASSERT_EQ(reg.size(), 25u);
    const std::vector<std::pair<TBarcodeKind, std::string>> expected = {
        {bkInterleaved_25, "Interleaved 2 of 5"}, {bkIndustrial_25, "Industrial 2 of 5"},
        {bkMatrix_25, "Matrix 2 of 5"},           {bkCode39, "Code 39"},
        {bkCode39Extended, "Code 39 Extended"},   {bkCode128A, "Code 128A"},
        {bkCode128B, "Code 128B"},                {bkCode128C, "Code 128C"},
        {bkEAN128A, "EAN 128A"},                  {bkEAN128B, "EAN 128B"},
        {bkEAN128C, "EAN 128C"},                  {bkCode93, "Code 93"},
        {bkCode93Extended, "Code 93 Extended"},   {bkMSI, "MSI"},
        {bkPostNet, "PostNet"},                   {bkCodabar, "CodaBar"},
        {bkEAN8, "EAN 8"},                        {bkEAN13, "EAN 13"},
        {bkDUN14, "DUN-14 (EAN-14)"},             {bkITF14, "DUN-14 (ITF-14)"},
        {bkUPC_A, "UPC A"},                       {bkUPC_E0, "UPC E0"},
        {bkUPC_E1, "UPC E1"},                     {bkUPC_Supp5, "UPC Supplemental 5"},
        {bkUPC_Supp2, "UPC Supplemental 2"},
    };
    for (size_t i = 0; i < reg.size(); ++i) {
        EXPECT_EQ(reg[i].Kind, expected[i].first) << i;
        EXPECT_EQ(reg[i].Name, expected[i].second) << i;
        const auto inst = reg[i].Create();
        EXPECT_EQ(inst->Kind(), reg[i].Kind);
        EXPECT_EQ(inst->GetName(), reg[i].Name);
    }
}

TEST(BarcodeRegistry, KindOrdinalsDigitsOnlyAndMaxLengths)
{
    struct Row {
        TBarcodeKind kind;
        int ordinal;
        bool digits;
        int maxLength;
    };
    const Row rows[] = {
        {bkInterleaved_25, 0, true, 0}, {bkIndustrial_25, 1, true, 0}, {bkMatrix_25, 2, true, 0},
        {bkCode39, 3, false, 0},        {bkCode39Extended, 4, false, 0}, {bkCode128A, 5, false, 0},
        {bkCode128B, 6, false, 0},      {bkCode128C, 7, true, 0},      {bkCode93, 8, false, 0},
        {bkCode93Extended, 9, false, 0}, {bkMSI, 10, true, 0},         {bkPostNet, 11, true, 0},
        {bkCodabar, 12, false, 0},      {bkEAN8, 13, true, 8},         {bkEAN13, 14, true, 13},
        {bkUPC_A, 15, true, 12},        {bkUPC_E0, 16, true, 7},       {bkUPC_E1, 17, true, 7},
        {bkUPC_Supp2, 18, true, 2},     {bkUPC_Supp5, 19, true, 5},    {bkEAN128A, 20, false, 0},
        {bkEAN128B, 21, false, 0},      {bkEAN128C, 22, true, 0},      {bkDUN14, 23, true, 14},
        {bkITF14, 24, true, 13},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(static_cast<int>(r.kind), r.ordinal);
        const auto t = CreateBarcodeType(r.kind);
        EXPECT_EQ(t->IsNumericOnly(), r.digits) << r.ordinal;
        // ITF-14's limit is for a text that still gets its check digit.
        EXPECT_EQ(t->MaxLength(opts("", true)), r.maxLength) << r.ordinal;
        EXPECT_TRUE(t->IsValid(opts(""))) << "the empty text passes, ordinal " << r.ordinal;
    }
}

// ---- input validity --------------------------------------------------------------

TEST(BarcodeValidity, CharactersOutsideTheSymbologyAreRejected)
{
    struct Case {
        TBarcodeKind kind;
        std::string text;
        bool check;
        bool valid;
    };
    const Case cases[] = {
        {bkInterleaved_25, "12a4", false, false},
        {bkCode39, "abc", false, false},
        {bkCode39, "AB*C", false, false},  // a start/stop inside the data
        {bkCode39, "CODE-39 $/+%.", false, true},
        {bkCode39Extended, "any ascii *~", false, true},
        {bkCode39Extended, "caf\xE9", false, false},
        {bkCode128A, "HELLO\x01", false, true},
        {bkCode128A, "ab", false, false},  // lower case is set B only
        {bkCode128B, "Hello ~", false, true},
        {bkCode128B, "tab\t", false, false},
        {bkCode128B, "del\x7F", false, false},
        {bkCode128B, "\xE9", false, false},
        {bkCode128C, "12345", false, true},
        {bkCode128C, "12 4", false, false},
        {bkEAN128A, "ab", false, false},
        {bkEAN128B, "ab12", false, true},
        {bkEAN128B, "ab12", true, false},  // the modulo-10 check needs digits
        {bkEAN128B, "0012", true, true},
        {bkDUN14, "12345678901234", false, true},
        {bkDUN14, "123456789012345", false, false},
        {bkCode93, "TEST-93 $/+%.", false, true},
        {bkCode93, "TEST[", false, false},  // shift characters are not data
        {bkCode93, "test", false, false},
        {bkCode93Extended, "test[{", false, true},
        {bkMSI, "12x", false, false},
        {bkPostNet, "1234 5", false, false},
        {bkCodabar, "123-$:/.+", false, true},
        {bkCodabar, "1A2", false, false},  // A-D inside the data are frames
        {bkCodabar, "A1234B", false, true},
        {bkCodabar, "C12-34D", false, true},
        {bkCodabar, "A", false, false},
        {bkCodabar, "12*", false, false},
        {bkEAN13, "1234567890123", false, true},
        {bkEAN13, "12345678901234", false, false},
        {bkEAN8, "123456789", false, false},
        {bkUPC_A, "1234567890123", false, false},
        {bkUPC_E0, "12345678", false, false},
        {bkUPC_Supp5, "123456", false, false},
        {bkUPC_Supp2, "1x", false, false},
        {bkITF14, "12345678901234", false, true},
        {bkITF14, "12345678901234", true, true},
        {bkITF14, "123456789012345", false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CreateBarcodeType(c.kind)->IsValid(opts(c.text, c.check)), c.valid)
            << static_cast<int>(c.kind) << " \"" << c.text << "\"";
}

TEST(BarcodeValidity, DigitConversionFailsLoudlyWhenAnEncoderIsMisused)
{
    // Encoders trust their callers to validate; a stray letter must still
    // not turn into some digit.
    EXPECT_THROW(encode(bkEAN13, "12a"), plat::ConversionError);
    EXPECT_THROW(encode(bkMSI, "1-"), plat::ConversionError);
}

// ---- worked patterns and texts -------------------------------------------------------

TEST(BarcodeEncoders, TwoOfFiveFamilies)
{
    // Pair 1-2: bars from "1" = 10001, spaces from "2" = 01001.
    EXPECT_EQ(encode(bkInterleaved_25, "12"), "5050" "6051505061" "605");
    // Odd length: a leading zero goes into the bars and into the text, so
    // both show the same number.
    EXPECT_EQ(encode(bkInterleaved_25, "123"), encode(bkInterleaved_25, "0123"));
    EXPECT_EQ(textOf(bkInterleaved_25, "12345"), "012345");
    EXPECT_EQ(textOf(bkInterleaved_25, "1234"), "1234");
    // The plain symbology has no check digit option.
    EXPECT_EQ(encode(bkInterleaved_25, "1234", true), encode(bkInterleaved_25, "1234"));

    EXPECT_EQ(encode(bkIndustrial_25, "1"), "606050" "6050505060" "605060");
    EXPECT_EQ(encode(bkMatrix_25, "1"), "705050" "60506" "0" "70505");
}

TEST(BarcodeEncoders, Itf14DataAndText)
{
    EXPECT_EQ(textOf(bkITF14, "1789123456789", true), "1 78 91234 56789 2");
    EXPECT_EQ(encode(bkITF14, "1789123456789", true), encode(bkInterleaved_25, "17891234567892"));
    // A 14th typed digit is replaced by the computed check, as EAN-13 does.
    EXPECT_EQ(encode(bkITF14, "17891234567895", true), encode(bkInterleaved_25, "17891234567892"));
    // Without the check digit the text is the whole 14-digit number.
    EXPECT_EQ(encode(bkITF14, "17891234567892"), encode(bkInterleaved_25, "17891234567892"));
    EXPECT_EQ(textOf(bkITF14, "123"), "0 00 00000 00012 3");
}

TEST(BarcodeEncoders, Code39AndExtended)
{
    const std::string star = "515060605";
    EXPECT_EQ(encode(bkCode39, "A"), star + "0" + "605051506" + "0" + star);
    // Check character of "CODE39" is "W".
    const std::string plain = encode(bkCode39, "CODE39");
    const std::string checked = encode(bkCode39, "CODE39", true);
    EXPECT_EQ(checked, plain.substr(0, plain.size() - 9) + "616050505" + "0" + star);
    EXPECT_EQ(textOf(bkCode39, "AB"), "*AB*");
    // Full ASCII: lower case becomes "+" and the upper-case letter; "-" is
    // written "/M".
    EXPECT_EQ(encode(bkCode39Extended, "a-"), encode(bkCode39, "+A/M"));
    EXPECT_EQ(encode(bkCode39Extended, "a", true), encode(bkCode39, "+A", true));
    EXPECT_EQ(textOf(bkCode39Extended, "ab"), "*ab*");
}

TEST(BarcodeEncoders, Code128Family)
{
    const auto mod = [](std::string s) { return ExpandModuleWidths(s); };
    // Start B, "A" (33), "1" (17), check (104 + 33 + 34) mod 103 = 68, stop.
    EXPECT_EQ(encode(bkCode128B, "A1"), mod("211214" "111323" "123221" "141221" "2331112"));
    // Code 128C of "123" encodes 01 and 23; its text reads "0123".
    EXPECT_EQ(encode(bkCode128C, "123"), encode(bkCode128C, "0123"));
    EXPECT_EQ(encode(bkCode128C, "0123"),
              mod("211232" + std::string(Code128Table[1].Pattern) + std::string(Code128Table[23].Pattern) +
                  std::string(Code128Table[(105 + 1 + 46) % 103].Pattern) + "2331112"));
    EXPECT_EQ(textOf(bkCode128C, "123"), "0123");
    EXPECT_EQ(textOf(bkCode128B, "ab"), "ab");

    // EAN 128: FNC1 at position 1, data from position 2; the check digit
    // joins the data.
    const int sum = (104 + 102 * 1 + 17 * 2 + 18 * 3 + FindCode128B('3') * 4) % 103;
    EXPECT_EQ(encode(bkEAN128B, "12", true), mod("211214" "411131" + std::string(Code128Table[17].Pattern) +
                                                 std::string(Code128Table[18].Pattern) +
                                                 std::string(Code128Table[FindCode128B('3')].Pattern) +
                                                 std::string(Code128Table[sum].Pattern) + "2331112"));
    EXPECT_EQ(textOf(bkEAN128A, "12", true), "123");
    EXPECT_EQ(textOf(bkEAN128C, "12", true), "0123");
    EXPECT_EQ(encode(bkEAN128C, "12", true), encode(bkEAN128C, "0123"));

    // DUN-14: "01" + data + check in set A, no FNC1.
    EXPECT_EQ(encode(bkDUN14, "1789123456789", true), encode(bkCode128A, "0117891234567892"));
    auto dun = CreateBarcodeType(bkDUN14);
    std::string text = "1789123456789";
    bool handled = true;
    dun->PrepareText(opts(text, true), text, handled);
    EXPECT_EQ(text, "(01)17891234567892");
    EXPECT_FALSE(handled);
}

TEST(BarcodeEncoders, Code93MsiPostNetCodabar)
{
    const auto mod = [](std::string s) { return ExpandModuleWidths(s); };
    // "TEST93": check characters "+" and "6".
    std::string body;
    for (char c : std::string("TEST93+6"))
        body += Code93Table[FindCode93(c)].Pattern;
    EXPECT_EQ(encode(bkCode93, "TEST93"), mod("111141" + body + "1111411"));
    EXPECT_EQ(textOf(bkCode93Extended, "ab"), "ab");
    EXPECT_EQ(encode(bkCode93Extended, "a"), encode(bkCode93Extended, "a"));

    // MSI "1234" carries check digit 4, which the text does not show.
    EXPECT_EQ(encode(bkMSI, "1234"), "60" "51515160" "51516051" "51516060" "51605151" "51605151" "515");
    EXPECT_EQ(textOf(bkMSI, "1234"), "1234");

    EXPECT_EQ(encode(bkPostNet, "0"), "51" "5151A1A1A1" "5");

    // Codabar frames its data with A ... B unless the text brings A-D
    // frames of its own.
    const std::string a = "5061515", b = "5151506", c = "5051516", d = "5051615";
    EXPECT_EQ(encode(bkCodabar, "1"), a + "0" + "5050615" + "0" + b);
    EXPECT_EQ(encode(bkCodabar, "C1D"), c + "0" + "5050615" + "0" + d);
    EXPECT_EQ(encode(bkCodabar, "A1B"), encode(bkCodabar, "1"));
    EXPECT_EQ(textOf(bkCodabar, "123"), "123");
}

TEST(BarcodeEncoders, Ean13AndEan8)
{
    // "590123412345" + check 7; first digit 5 gives parity ABBAAB.
    const std::string p = encode(bkEAN13, "590123412345", true);
    std::string expected = "YXY";
    const std::string digits = "5901234123457";
    const std::string parity = "ABBAAB";
    for (int k = 0; k < 6; ++k)
        expected += std::string(parity[k] == 'A' ? EanSetA[digits[1 + k] - '0'] : EanSetB[digits[1 + k] - '0']);
    expected += "XYXYX";
    for (int k = 7; k < 13; ++k)
        expected += std::string(EanSetC[digits[k] - '0']);
    expected += "YXY";
    EXPECT_EQ(p, expected);
    // A 13th typed digit is dropped and computed again.
    EXPECT_EQ(encode(bkEAN13, "5901234123450", true), p);
    EXPECT_EQ(encode(bkEAN13, "5901234123457"), p);
    // Short texts are filled with zeros in front.
    EXPECT_EQ(encode(bkEAN13, "0"), encode(bkEAN13, "0000000000000"));

    EXPECT_EQ(encode(bkEAN8, "9638507", true), encode(bkEAN8, "96385074"));
    EXPECT_EQ(encode(bkEAN8, "123", true), encode(bkEAN8, "00001236"));
    EXPECT_EQ(encode(bkEAN8, "96385074").size(), 43u);
}

TEST(BarcodeEncoders, UpcTextsAgreeWithTheirBars)
{
    // UPC-A with the check digit: 11 data digits (filled in front) and the
    // check; the text shows the same 12 digits.
    EXPECT_EQ(encode(bkUPC_A, "03600029145", true), encode(bkUPC_A, "036000291452"));
    EXPECT_EQ(textOf(bkUPC_A, "03600029145", true), "036000291452");
    EXPECT_EQ(encode(bkUPC_A, "3600029145", true), encode(bkUPC_A, "036000291452"));
    EXPECT_EQ(textOf(bkUPC_A, "3600029145", true), "036000291452");
    EXPECT_EQ(textOf(bkUPC_A, "123"), "000000000123");

    // UPC-E: the check digit is that of the UPC-A expansion, over number
    // system 0 for E0 and 1 for E1.
    struct Case {
        TBarcodeKind kind;
        std::string typed;
        std::string data;
    };
    const Case cases[] = {
        {bkUPC_E0, "123456", "1234565"},  // 01234500006
        {bkUPC_E0, "123450", "1234505"},  // 01200000345
        {bkUPC_E0, "654321", "6543217"},  // 06510000432
        {bkUPC_E1, "012345", "0123454"},
        {bkUPC_E1, "1234567", "1234562"},  // a typed 7th digit is replaced
    };
    for (const Case& c : cases) {
        EXPECT_EQ(textOf(c.kind, c.typed, true), c.data) << c.typed;
        EXPECT_EQ(encode(c.kind, c.typed, true), encode(c.kind, c.data)) << c.typed;
    }
    // The 7th digit picks the parity; E1 takes the opposite of E0.
    const std::string e0 = encode(bkUPC_E0, "1234565");
    const std::string e1 = encode(bkUPC_E1, "1234565");
    EXPECT_NE(e0, e1);
    const std::string_view par = UpcEParity[5];
    for (int k = 0; k < 6; ++k) {
        const std::string digit0 = e0.substr(3 + 4 * k, 4);
        const std::string digit1 = e1.substr(3 + 4 * k, 4);
        const int d = "123456"[k] - '0';
        EXPECT_EQ(digit0, std::string(par[k] == 'E' ? EanSetB[d] : EanSetA[d])) << k;
        EXPECT_EQ(digit1, std::string(par[k] == 'E' ? EanSetA[d] : EanSetB[d])) << k;
    }
}

TEST(BarcodeEncoders, Supplements)
{
    // "52495": parity digit 1 gives EoEoo.
    const std::string p = encode(bkUPC_Supp5, "52495");
    EXPECT_EQ(p, "506" + std::string(EanSetB[5]) + "05" + std::string(EanSetA[2]) + "05" + std::string(EanSetB[4]) +
                     "05" + std::string(EanSetA[9]) + "05" + std::string(EanSetA[5]));
    EXPECT_EQ(encode(bkUPC_Supp5, "52495", true), p);
    EXPECT_EQ(textOf(bkUPC_Supp5, "52495", true), "524951");
    EXPECT_EQ(textOf(bkUPC_Supp5, "52495"), "52495");
    // "05": 5 mod 4 = 1, parity oE.
    EXPECT_EQ(encode(bkUPC_Supp2, "05"), "506" + std::string(EanSetA[0]) + "05" + std::string(EanSetB[5]));
    EXPECT_EQ(encode(bkUPC_Supp2, "5"), encode(bkUPC_Supp2, "05"));
    EXPECT_EQ(textOf(bkUPC_Supp2, "12", true), "125");
}

// ---- the reference encoder ------------------------------------------------------------

TEST(BarcodeReference, ModulePatternsMatchTheReferenceEncoder)
{
    struct Case {
        TBarcodeKind kind;
        std::string text;
        bool check;
        int zintType;
        std::string zintData;
        int zintOption2;
        float ratio;  // the reference draws 2 of 5 at 3:1
    };
    const Case cases[] = {
        {bkEAN13, "590123412345", true, BARCODE_EANX, "590123412345", 0, 2},
        {bkEAN13, "400638133393", true, BARCODE_EANX, "400638133393", 0, 2},
        {bkEAN8, "9638507", true, BARCODE_EANX, "9638507", 0, 2},
        {bkUPC_A, "03600029145", true, BARCODE_UPCA, "03600029145", 0, 2},
        {bkUPC_E0, "123456", true, BARCODE_UPCE, "0123456", 0, 2},
        {bkUPC_E0, "123450", true, BARCODE_UPCE, "0123450", 0, 2},
        {bkUPC_E1, "012345", true, BARCODE_UPCE, "1012345", 0, 2},
        {bkUPC_Supp5, "52495", false, BARCODE_EANX, "52495", 0, 2},
        {bkUPC_Supp2, "05", false, BARCODE_EANX, "05", 0, 2},
        {bkUPC_Supp2, "99", false, BARCODE_EANX, "99", 0, 2},
        {bkCode39, "CODE39", false, BARCODE_CODE39, "CODE39", 0, 2},
        {bkCode39, "CODE39", true, BARCODE_CODE39, "CODE39", 1, 2},
        {bkCode39, "A-B. $/+%9", false, BARCODE_CODE39, "A-B. $/+%9", 0, 2},
        {bkCode39Extended, "Hello", false, BARCODE_EXCODE39, "Hello", 0, 2},
        {bkCode93, "TEST93", false, BARCODE_CODE93, "TEST93", 0, 2},
        {bkCode93, "A1-B. ", false, BARCODE_CODE93, "A1-B. ", 0, 2},
        {bkCode93Extended, "Code 93!", false, BARCODE_CODE93, "Code 93!", 0, 2},
        {bkCode128B, "Hello World!", false, BARCODE_CODE128B, "Hello World!", 0, 2},
        {bkCode128B, "A1", false, BARCODE_CODE128B, "A1", 0, 2},
        {bkMSI, "1234", false, BARCODE_MSI_PLESSEY, "1234", 1, 2},
        {bkMSI, "80523", false, BARCODE_MSI_PLESSEY, "80523", 1, 2},
        {bkCodabar, "40156", false, BARCODE_CODABAR, "A40156B", 0, 2},
        {bkCodabar, "C12-$:/.+D", false, BARCODE_CODABAR, "C12-$:/.+D", 0, 2},
        {bkInterleaved_25, "123456", false, BARCODE_C25INTER, "123456", 0, 3},
        {bkInterleaved_25, "12345", false, BARCODE_C25INTER, "12345", 0, 3},
        {bkIndustrial_25, "1234", false, BARCODE_C25IND, "1234", 0, 3},
    };
    for (const Case& c : cases) {
        TBarcodeOptions o = opts(c.text, c.check);
        o.Ratio = c.ratio;
        const std::string ours = trimmed(oracle::Modules(CreateBarcodeType(c.kind)->Encode(o), c.ratio));
        EXPECT_EQ(ours, trimmed(oracle::ZintModules(c.zintType, c.zintData, c.zintOption2)))
            << static_cast<int>(c.kind) << " \"" << c.text << "\"";
    }
}

TEST(BarcodeReference, PostNetBarsMatchOnceItsCheckDigitIsPartOfTheData)
{
    // This symbology carries no check digit of its own; the reference always
    // appends one, so the data here include it.
    for (const std::string data : {"12345", "555551237"}) {
        const oracle::ZintSymbol z = oracle::Zint(BARCODE_POSTNET, data);
        ASSERT_LT(z.error, ZINT_ERROR);
        const int check = (10 - [&] {
            int s = 0;
            for (char ch : data)
                s += ch - '0';
            return s % 10;
        }()) % 10;
        std::string heights;
        const std::string bottom = z.row(z.rows - 1);
        for (int col = 0; col < z.width; ++col)
            if (bottom[col] == '1')
                heights.push_back(z.row(0)[col] == '1' ? 'F' : 'H');
        EXPECT_EQ(oracle::BarHeights(encode(bkPostNet, data + std::to_string(check))), heights) << data;
    }
}

} // namespace
