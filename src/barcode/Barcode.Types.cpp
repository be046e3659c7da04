#include "Barcode.Types.h"

#include "Barcode.Tables.h"
#include "Barcode.Utils.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

bool allAscii(std::string_view text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 128)
            return false;
    return true;
}

// Full-ASCII replacement: each character by its string in the table.
std::string fullAscii(const std::string& text, const std::string_view (&table)[128])
{
    std::string out;
    out.reserve(text.size() * 2);
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 128)
            out += table[u];
    }
    return out;
}

// The digits of a retail number into out: the text cut or filled in front
// with zeros to `length` digits; with the check flag, to length - 1 digits
// followed by their check digit.
void retailDigits(std::string_view text, size_t length, bool check, char* out)
{
    const size_t data = check ? length - 1 : length;
    if (text.size() >= data) {
        std::memcpy(out, text.data(), data);
    } else {
        const size_t fill = data - text.size();
        std::memset(out, '0', fill);
        std::memcpy(out + fill, text.data(), text.size());
    }
    if (check)
        out[data] = static_cast<char>('0' + Mod10CheckDigit(std::string_view(out, data)));
}

// Copies one four-element digit pattern of the EAN/UPC sets.
inline char* putDigit(char* p, std::string_view pattern)
{
    std::memcpy(p, pattern.data(), 4);
    return p + 4;
}

// The digit's string in set B read backwards from set C (they are equal).
void appendReversedC(std::string& out, int digit)
{
    const std::string_view c = EanSetC[digit];
    out.append(c.rbegin(), c.rend());
}

} // namespace

// ---- shared pattern builders -----------------------------------------------

void Interleaved25Pattern(std::string_view data, std::string& out)
{
    out.clear();
    out.reserve(8 + data.size() * 5);
    out += "5050";
    for (size_t i = 0; i + 1 < data.size(); i += 2) {
        const std::string_view bars = TwoOfFive[DigitValue(data[i])];
        const std::string_view spaces = TwoOfFive[DigitValue(data[i + 1])];
        for (int k = 0; k < 5; ++k) {
            out.push_back(bars[k] == '1' ? '6' : '5');
            out.push_back(spaces[k] == '1' ? '1' : '0');
        }
    }
    out += "605";
}

void Industrial25Pattern(std::string_view digits, std::string& out)
{
    out.clear();
    out.reserve(12 + digits.size() * 10);
    out += "606050";
    for (char c : digits)
        for (char bit : TwoOfFive[DigitValue(c)])
            out += bit == '1' ? "60" : "50";
    out += "605060";
}

void Matrix25Pattern(std::string_view digits, std::string& out)
{
    out.clear();
    out.reserve(11 + digits.size() * 6);
    out += "705050";
    for (char c : digits) {
        const std::string_view bits = TwoOfFive[DigitValue(c)];
        for (int k = 0; k < 5; ++k) {
            const bool wide = bits[k] == '1';
            if (k % 2 == 0)
                out.push_back(wide ? '6' : '5');
            else
                out.push_back(wide ? '1' : '0');
        }
        out.push_back('0');
    }
    out += "70505";
}

void MsiPattern(std::string_view digits, std::string& out)
{
    out.clear();
    out.reserve(13 + digits.size() * 8);
    out += MsiStart;
    for (char c : digits)
        out += MsiTable[DigitValue(c)];
    out += MsiTable[MsiCheckDigit(digits)];
    out += MsiStop;
}

void PostNetPattern(std::string_view digits, std::string& out)
{
    out.clear();
    out.reserve(3 + digits.size() * 10);
    out += PostNetStart;
    for (char c : digits)
        out += PostNetTable[DigitValue(c)];
    out += PostNetStop;
}

void Ean13Pattern(std::string_view d, std::string& out)
{
    out.resize(59);
    char* p = out.data();
    const std::string_view parity = Ean13Parity[DigitValue(d[0])];
    std::memcpy(p, "YXY", 3);
    p += 3;
    for (int k = 0; k < 6; ++k) {
        const int digit = DigitValue(d[1 + k]);
        p = putDigit(p, parity[k] == 'A' ? EanSetA[digit] : EanSetB[digit]);
    }
    std::memcpy(p, "XYXYX", 5);
    p += 5;
    for (int k = 7; k < 13; ++k)
        p = putDigit(p, EanSetC[DigitValue(d[k])]);
    std::memcpy(p, "YXY", 3);
}

void Ean8Pattern(std::string_view d, std::string& out)
{
    out.clear();
    out.reserve(43);
    out += "YXY";
    for (int k = 0; k < 4; ++k)
        out += EanSetA[DigitValue(d[k])];
    out += "XYXYX";
    for (int k = 4; k < 8; ++k)
        out += EanSetC[DigitValue(d[k])];
    out += "YXY";
}

void UpcAPattern(std::string_view d, std::string& out)
{
    out.clear();
    out.reserve(59);
    out += "505";
    for (int k = 0; k < 6; ++k)
        out += EanSetA[DigitValue(d[k])];
    out += "05050";
    for (int k = 6; k < 12; ++k)
        out += EanSetC[DigitValue(d[k])];
    out += "505";
}

void UpcEPattern(std::string_view d, char numberSystem, std::string& out)
{
    const std::string_view parity = UpcEParity[DigitValue(d[6])];
    const bool e1 = numberSystem == '1';
    out.clear();
    out.reserve(33);
    out += "505";
    for (int k = 0; k < 6; ++k) {
        const int digit = DigitValue(d[k]);
        const bool even = (parity[k] == 'E') != e1;
        if (even)
            appendReversedC(out, digit);
        else
            out += EanSetA[digit];
    }
    out += "050505";
}

void SupplementPattern(std::string_view d, std::string& out)
{
    // Five digits take their parity from their check digit, two from their
    // value modulo 4.
    static constexpr std::string_view twoDigitParities[4] = {"oo", "oE", "Eo", "EE"};
    const std::string_view parity = d.size() == 2
        ? twoDigitParities[(DigitValue(d[0]) * 10 + DigitValue(d[1])) % 4]
        : UpcEParity[SupplementCheckDigit(d)].substr(1);
    out.clear();
    out.reserve(3 + d.size() * 6);
    out += "506";
    for (size_t k = 0; k < d.size(); ++k) {
        if (k > 0)
            out += "05";
        const int digit = DigitValue(d[k]);
        if (parity[k] == 'E')
            appendReversedC(out, digit);
        else
            out += EanSetA[digit];
    }
}

std::string RetailDigits(std::string_view text, size_t length, bool check)
{
    std::string d(length, '0');
    retailDigits(text, length, check, d.data());
    return d;
}

std::string UpcEDigits(std::string_view text, char numberSystem, bool check)
{
    // The check digit of a UPC-E symbol protects the UPC-A number it stands
    // for, so it is computed over that expansion.
    if (check) {
        std::string six = PaddedLeft('0', text, 6);
        six.push_back(static_cast<char>('0' + UpcECheckDigit(numberSystem, six)));
        return six;
    }
    return PaddedLeft('0', text, 7);
}

std::string Itf14GroupedText(std::string_view d)
{
    std::string t;
    t.reserve(d.size() + 4);
    t += d.substr(0, 1);
    t += ' ';
    t += d.substr(1, 2);
    t += ' ';
    t += d.substr(3, 5);
    t += ' ';
    t += d.substr(8, 5);
    if (d.size() > 13) {
        t += ' ';
        t += d.substr(13);
    }
    return t;
}

std::string Dun14Text(std::string_view text)
{
    std::string t = "(";
    t += text.substr(0, 2);
    t += ')';
    t += text.substr(2);
    return t;
}

std::string SupplementText(std::string_view text, size_t count, bool check)
{
    std::string d = PaddedLeft('0', text, static_cast<int>(count));
    if (check)
        d.push_back(static_cast<char>('0' + SupplementCheckDigit(d)));
    return d;
}

// ---- 2 of 5 ----------------------------------------------------------------

std::string TTypeCode25InterleavedBase::Data(const TBarcodeOptions& o) const
{
    // Digits are interleaved in pairs; an odd count gets a leading zero so
    // that no digit is lost from the bars (the text shows the same zero).
    if (o.Text.size() % 2 == 1)
        return "0" + o.Text;
    return o.Text;
}

void TTypeCode25InterleavedBase::EncodeTo(const TBarcodeOptions& o, std::string& out) const
{
    Interleaved25Pattern(Data(o), out);
}

void TTypeCode25InterleavedBase::PrepareText(const TBarcodeOptions& o, std::string& text, bool& handled) const
{
    handled = false;
    if (text.size() % 2 == 1)
        text.insert(0, 1, '0');
    (void)o;
}

std::string TTypeITF14::Data(const TBarcodeOptions& o) const
{
    // With the check digit: 13 data digits and their check. Without it the
    // text is taken as the whole 14-digit number, so every typed digit is
    // in the bars.
    if (o.CheckDigit)
        return AppendMod10CheckDigit(PaddedLeft('0', o.Text, 13));
    return PaddedLeft('0', o.Text, 14);
}

bool TTypeITF14::IsValid(const TBarcodeOptions& o) const
{
    // Longer texts would be cut silently; with the check digit a 14th typed
    // digit is replaced by the computed one, as EAN-13 does.
    return o.Text.size() <= 14 && IsDigitsOnly(o.Text);
}

int TTypeITF14::MaxLength(const TBarcodeOptions& o) const
{
    return o.CheckDigit ? 13 : 14;
}

void TTypeITF14::PrepareText(const TBarcodeOptions& o, std::string& text, bool& handled) const
{
    handled = false;
    if (!IsDigitsOnly(text))
        return;
    TBarcodeOptions copy = o;
    copy.Text = text;
    text = Itf14GroupedText(Data(copy));
}

void TTypeITF14::DrawExtras(const TBarcodeOptions& o, int stage, float position) const
{
    if (stage != 1 || o.Canvas == nullptr)
        return;
    // The bearer frame around the bars; it shares the bars' origin and
    // direction at every angle.
    const double e = static_cast<double>(position) + o.RightQuietZone;
    const double h = RawBarHeight(o);
    const TSinCos sc = SinCosDegrees(NormalizedAngle(o.Angle));
    const TPoint2D origin = SymbolOrigin(o);
    const TPoint2D corners[4] = {{0, 0}, {0, static_cast<float>(h)}, {static_cast<float>(e), static_cast<float>(h)},
                                 {static_cast<float>(e), 0}};
    TCanvasPoint pts[5];
    for (int i = 0; i < 4; ++i) {
        const TPoint2D p = AddPoint2D(RotatePoint2D(corners[i], sc), origin);
        pts[i] = {OptionsToDots(o, p.x), OptionsToDots(o, p.y)};
    }
    pts[4] = pts[0];
    o.Canvas->Polyline(pts, 5, OptionsToDots(o, 2 * o.Module), o.BarColor);
}

void TTypeCode25Industrial::EncodeTo(const TBarcodeOptions& o, std::string& out) const
{
    Industrial25Pattern(o.Text, out);
}

void TTypeCode25Matrix::EncodeTo(const TBarcodeOptions& o, std::string& out) const
{
    Matrix25Pattern(o.Text, out);
}

// ---- Code 39 ---------------------------------------------------------------

bool TTypeCode39Base::IsValid(const TBarcodeOptions& o) const
{
    return IsCode39Text(o.Text);
}

void TTypeCode39Base::EncodeTo(const TBarcodeOptions& o, std::string& out) const
{
    Code39Pattern(Characters(o.Text), o.CheckDigit, out);
}

bool IsCode39Text(std::string_view text)
{
    // "*" is the start/stop character; inside the data it would end the
    // symbol for a scanner.
    for (char c : text) {
        const int i = FindCode39(c);
        if (i < 0 || i == Code39StarIndex)
            return false;
    }
    return true;
}

void Code39Pattern(std::string_view chars, bool check, std::string& out)
{
    out.clear();
    out.reserve((chars.size() + 3) * 10);
    const std::string_view star = Code39Table[Code39StarIndex].Pattern;
    out += star;
    out += '0';
    for (char c : chars) {
        const int i = FindCode39(c);
        if (i < 0)
            continue;
        out += Code39Table[i].Pattern;
        out += '0';
    }
    if (check) {
        out += Code39Table[Code39CheckIndex(chars)].Pattern;
        out += '0';
    }
    out += star;
}

void TTypeCode39Base::PrepareText(const TBarcodeOptions&, std::string& text, bool& handled) const
{
    handled = false;
    text = "*" + text + "*";
}

bool TTypeCode39Extended::IsValid(const TBarcodeOptions& o) const
{
    return allAscii(o.Text);
}

std::string TTypeCode39Extended::Characters(const std::string& text) const
{
    return fullAscii(text, Code39FullAscii);
}

// ---- Code 128 family -------------------------------------------------------

namespace {

TCode128Set setOf(TBarcodeKind k)
{
    switch (k) {
    case bkCode128B:
    case bkEAN128B:
        return TCode128Set::B;
    case bkCode128C:
    case bkEAN128C:
        return TCode128Set::C;
    default:
        return TCode128Set::A;
    }
}

bool isEan128(TBarcodeKind k)
{
    return k == bkEAN128A || k == bkEAN128B || k == bkEAN128C;
}

// Every symbol character's pattern has an even number of elements, so each
// one starts with a bar and expands to the same element characters
// wherever it stands; they are expanded once.
struct TCode128Expanded {
    std::array<std::array<char, 6>, Code128Count> Values;
    std::array<std::array<char, 6>, 3> Starts;  // A, B, C
    std::array<char, 7> Stop;
};

const TCode128Expanded& code128Expanded()
{
    static const TCode128Expanded table = [] {
        TCode128Expanded t{};
        auto expand = [](std::string_view moduleCounts, char* out) {
            const std::string e = ExpandModuleWidths(moduleCounts);
            std::memcpy(out, e.data(), e.size());
        };
        for (int v = 0; v < Code128Count; ++v)
            expand(Code128Table[v].Pattern, t.Values[v].data());
        expand(Code128StartAPattern, t.Starts[0].data());
        expand(Code128StartBPattern, t.Starts[1].data());
        expand(Code128StartCPattern, t.Starts[2].data());
        expand(Code128StopPattern, t.Stop.data());
        return t;
    }();
    return table;
}

} // namespace

void Code128Pattern(TCode128Set set, bool fnc1, std::string_view data, std::string& out)
{
    const TCode128Expanded& x = code128Expanded();
    const size_t symbols = set == TCode128Set::C ? data.size() / 2 : data.size();
    // Start, FNC1, data, check: six elements each; the stop has seven.
    out.resize(6 * (symbols + 3) + 7);
    char* p = out.data();
    auto put6 = [&p](const std::array<char, 6>& e) {
        std::memcpy(p, e.data(), 6);
        p += 6;
    };
    int sum;
    if (set == TCode128Set::B) {
        put6(x.Starts[1]);
        sum = Code128StartB;
    } else if (set == TCode128Set::C) {
        put6(x.Starts[2]);
        sum = Code128StartC;
    } else {
        put6(x.Starts[0]);
        sum = Code128StartA;
    }
    // Symbol characters are weighted by their position; the weight is kept
    // reduced so that no text is long enough to overflow the sum.
    int weight = 1;
    auto put = [&](int value) {
        put6(x.Values[value]);
        sum = (sum + value * weight) % 103;
        if (++weight == 103)
            weight = 0;
    };
    if (fnc1)
        put(Code128Fnc1);
    if (set == TCode128Set::C) {
        for (size_t i = 0; i + 1 < data.size(); i += 2) {
            const int v = FindCode128C(data.substr(i, 2));
            put(v < 0 ? 0 : v);
        }
    } else if (set == TCode128Set::B) {
        for (char c : data) {
            const int v = FindCode128B(c);
            put(v < 0 ? 0 : v);
        }
    } else {
        for (char c : data) {
            const int v = FindCode128A(c);
            put(v < 0 ? 0 : v);
        }
    }
    put6(x.Values[sum % 103]);
    std::memcpy(p, x.Stop.data(), 7);
    p += 7;
    out.resize(static_cast<size_t>(p - out.data()));
}

bool TTypeCode128::IsValid(const TBarcodeOptions& o) const
{
    const TBarcodeKind k = Kind();
    if (k == bkDUN14)
        return o.Text.size() <= 14 && IsDigitsOnly(o.Text);
    const TCode128Set set = setOf(k);
    if (set == TCode128Set::C)
        return IsDigitsOnly(o.Text);
    // The EAN 128 check digit is a modulo-10 digit over the data: it needs
    // digits.
    if (isEan128(k) && o.CheckDigit && !IsDigitsOnly(o.Text))
        return false;
    // A character outside the chosen set has no symbol character; encoding
    // it as something else would print other data than the text shows.
    for (char c : o.Text)
        if ((set == TCode128Set::A ? FindCode128A(c) : FindCode128B(c)) < 0)
            return false;
    return true;
}

void TTypeCode128::EncodeTo(const TBarcodeOptions& o, std::string& out) const
{
    const TBarcodeKind k = Kind();
    const TCode128Set set = setOf(k);
    std::string_view data = o.Text;
    std::string owned;  // the data when it differs from the text
    if (k == bkDUN14) {
        owned = o.CheckDigit ? AppendMod10CheckDigit(data) : std::string(data);
        owned.insert(0, "01");
        data = owned;
    }
    const bool ean = isEan128(k);
    if (ean && o.CheckDigit) {
        owned = AppendMod10CheckDigit(data);
        data = owned;
    }
    if (set == TCode128Set::C && data.size() % 2 == 1) {
        owned = "0" + std::string(data);  // data may point into owned
        data = owned;
    }
    Code128Pattern(set, ean, data, out);
}

void TTypeCode128::PrepareText(const TBarcodeOptions& o, std::string& text, bool& handled) const
{
    handled = false;
    const bool digits = IsDigitsOnly(text);
    switch (Kind()) {
    case bkCode128C:
        if (text.size() % 2 == 1)
            text.insert(0, 1, '0');
        break;
    case bkEAN128A:
    case bkEAN128B:
        if (o.CheckDigit && digits)
            text = AppendMod10CheckDigit(text);
        break;
    case bkEAN128C:
        if (o.CheckDigit && digits)
            text = AppendMod10CheckDigit(text);
        if (text.size() % 2 == 1)
            text.insert(0, 1, '0');
        break;
    case bkDUN14:
        if (o.CheckDigit && digits)
            text = AppendMod10CheckDigit(text);
        text.insert(0, "01");
        break;
    default:
        break;
    }
}

void TTypeDUN14::PrepareText(const TBarcodeOptions& o, std::string& text, bool& handled) const
{
    TTypeCode128::PrepareText(o, text, handled);
    text = Dun14Text(text);
}

// ---- Code 93 ---------------------------------------------------------------

bool TTypeCode93Base::IsValid(const TBarcodeOptions& o) const
{
    // The shift characters only make sense as the full-ASCII form writes
    // them; typed on their own they would change the data a scanner reads.
    for (char c : o.Text)
        if (FindCode93(c) < 0 || IsCode93Shift(c))
            return false;
    return true;
}

void TTypeCode93Base::EncodeTo(const TBarcodeOptions& o, std::string& out) const
{
    Code93Pattern(Characters(o.Text), out);
}

void Code93Pattern(std::string_view chars, std::string& out)
{
    out.clear();
    out.reserve((chars.size() + 5) * 6);
    AppendExpandedModuleWidths(out, Code93StartPattern);
    std::vector<int> values;
    values.reserve(chars.size());
    for (char c : chars) {
        const int i = FindCode93(c);
        if (i < 0)
            continue;
        values.push_back(i);
        AppendExpandedModuleWidths(out, Code93Table[i].Pattern);
    }
    const TCode93Check check = Code93CheckValues(values);
    AppendExpandedModuleWidths(out, Code93Table[check.C].Pattern);
    AppendExpandedModuleWidths(out, Code93Table[check.K].Pattern);
    AppendExpandedModuleWidths(out, Code93StopPattern);
}

bool TTypeCode93Extended::IsValid(const TBarcodeOptions& o) const
{
    return allAscii(o.Text);
}

std::string TTypeCode93Extended::Characters(const std::string& text) const
{
    return fullAscii(text, Code93FullAscii);
}

// ---- MSI, PostNet, Codabar ---------------------------------------------------

void TTypeMSI::EncodeTo(const TBarcodeOptions& o, std::string& out) const
{
    MsiPattern(o.Text, out);
}

void TTypePostNet::EncodeTo(const TBarcodeOptions& o, std::string& out) const
{
    PostNetPattern(o.Text, out);
}

namespace {

// A Codabar text that begins and ends with A-D carries its own frame.
bool ownFrame(std::string_view t)
{
    return t.size() >= 2 && IsCodabarFrame(t.front()) && IsCodabarFrame(t.back());
}

} // namespace

bool TTypeCodaBar::IsValid(const TBarcodeOptions& o) const
{
    return IsCodabarText(o.Text);
}

bool IsCodabarText(std::string_view text)
{
    std::string_view data = text;
    if (ownFrame(data))
        data = data.substr(1, data.size() - 2);
    // A-D inside the data are start/stop characters for a scanner.
    for (char c : data)
        if (FindCodabar(c) < 0 || IsCodabarFrame(c))
            return false;
    return true;
}

void TTypeCodaBar::EncodeTo(const TBarcodeOptions& o, std::string& out) const
{
    CodabarPattern(o.Text, out);
}

void CodabarPattern(std::string_view text, std::string& out)
{
    std::string_view data = text;
    char start = 'A';
    char stop = 'B';
    if (ownFrame(data)) {
        start = data.front();
        stop = data.back();
        data = data.substr(1, data.size() - 2);
    }
    out.clear();
    out.reserve((data.size() + 2) * 8);
    out += CodabarTable[FindCodabar(start)].Pattern;
    out += '0';
    for (char c : data) {
        const int i = FindCodabar(c);
        if (i < 0)
            continue;
        out += CodabarTable[i].Pattern;
        out += '0';
    }
    out += CodabarTable[FindCodabar(stop)].Pattern;
}

// ---- EAN and UPC -------------------------------------------------------------

std::string TTypeEAN13::Data(const TBarcodeOptions& o)
{
    char d[13];
    retailDigits(o.Text, 13, o.CheckDigit, d);
    return std::string(d, 13);
}

void TTypeEAN13::EncodeTo(const TBarcodeOptions& o, std::string& out) const
{
    char d[13];
    retailDigits(o.Text, 13, o.CheckDigit, d);
    Ean13Pattern(std::string_view(d, 13), out);
}

std::string TTypeEAN8::Data(const TBarcodeOptions& o)
{
    return RetailDigits(o.Text, 8, o.CheckDigit);
}

void TTypeEAN8::EncodeTo(const TBarcodeOptions& o, std::string& out) const
{
    Ean8Pattern(Data(o), out);
}

namespace {

// Digit groups of EAN-8 and EAN-13 under the bars, between the guards.
// `elements` are 1-based inclusive element ranges of start guard, left
// half, centre guard and right half.
void drawRetailText(const TBarcodeOptions& o, std::string_view pattern, std::string_view digits,
                    const int (&ranges)[4][2], bool leadingDigit)
{
    TBarcodeCanvas& canvas = *o.Canvas;
    TSymbolFrame scratch;
    const TSymbolFrame& frame = FrameOf(o, scratch);
    const float ratio = 2.0f;
    float widths[BarElementCount];
    for (int i = 0; i < BarElementCount; ++i)
        widths[i] = ElementWidth(BarElements[i], o.Module, ratio);
    // Each group is summed from its first element on, in order; the four
    // sums are independent, so they run side by side.
    int first[4], count[4];
    for (int g = 0; g < 4; ++g) {
        const int last = std::min(ranges[g][1], static_cast<int>(pattern.size()));
        first[g] = ranges[g][0] - 1;
        count[g] = std::max(0, last - ranges[g][0] + 1);
    }
    auto w = [&](int g, int k) { return widths[BarElementIndexOf(pattern[first[g] + k])]; };
    float m0 = 0, m1 = 0, m2 = 0, m3 = 0;
    for (int k = 0; k < count[0]; ++k)
        m0 += w(0, k);
    for (int k = 0; k < count[2]; ++k)
        m2 += w(2, k);
    // The halves side by side, two chains in registers, while both last.
    const int both = std::min(count[1], count[3]);
    for (int k = 0; k < both; ++k) {
        m1 += w(1, k);
        m3 += w(3, k);
    }
    for (int k = both; k < count[1]; ++k)
        m1 += w(1, k);
    for (int k = both; k < count[3]; ++k)
        m3 += w(3, k);
    const float mm[4] = {m0, m1, m2, m3};
    int groups[4];
    for (int g = 0; g < 4; ++g)
        groups[g] = OptionsToDots(o, mm[g]);
    const int startGuard = groups[0], leftHalf = groups[1], centreGuard = groups[2], rightHalf = groups[3];
    const int c = canvas.TextWidth("0");
    const double y = frame.BarHeightDots;
    const TPoint2D origin = frame.TextOrigin;
    const TSinCos sc = frame.Rotation;
    const int lqz = frame.LeftQuietZoneDots;

    TTextRun run(canvas, origin, sc);
    size_t next = 0;
    if (leadingDigit) {
        const double x = frame.LeadingDigitX - c;
        run.Add(x, y, digits[next++]);
    }
    const int n = static_cast<int>((digits.size() - next) / 2);
    auto group = [&](double x, int width) {
        const int gap = static_cast<int>(std::floor(static_cast<double>(width - n * c) / (n - 1)));
        for (int i = 0; i < n; ++i) {
            run.Add(x, y, digits[next++]);
            x += c + gap;
        }
    };
    group(lqz + startGuard + 1, leftHalf);
    group(lqz + startGuard + leftHalf + centreGuard, rightHalf);
    run.Flush();
}

// The pattern of the bars drawn in this pass, or the text's pattern.
std::string_view drawnPattern(const TBarcodeOptions& o, const TBarcodeType& type, std::string& scratch)
{
    if (o.Pattern != nullptr)
        return *o.Pattern;
    type.EncodeTo(o, scratch);
    return scratch;
}

} // namespace

void TTypeEAN13::PrepareText(const TBarcodeOptions& o, std::string& text, bool& handled) const
{
    handled = true;
    if (o.Canvas == nullptr || !IsValid(o))
        return;
    text = Data(o);
    static constexpr int ranges[4][2] = {{1, 3}, {4, 27}, {28, 32}, {33, 56}};
    std::string scratch;
    drawRetailText(o, drawnPattern(o, *this, scratch), text, ranges, true);
}

void TTypeEAN8::PrepareText(const TBarcodeOptions& o, std::string& text, bool& handled) const
{
    handled = true;
    if (o.Canvas == nullptr || !IsValid(o))
        return;
    text = Data(o);
    static constexpr int ranges[4][2] = {{1, 3}, {4, 19}, {20, 24}, {25, 40}};
    std::string scratch;
    drawRetailText(o, drawnPattern(o, *this, scratch), text, ranges, false);
}

std::string TTypeUPCA::Data(const TBarcodeOptions& o)
{
    // With the check digit the first 11 digits are data, filled in front
    // like every retail number; bars and text then hold the same number.
    return RetailDigits(o.Text, 12, o.CheckDigit);
}

void TTypeUPCA::EncodeTo(const TBarcodeOptions& o, std::string& out) const
{
    UpcAPattern(Data(o), out);
}

void TTypeUPCA::PrepareText(const TBarcodeOptions& o, std::string& text, bool& handled) const
{
    handled = false;
    if (IsDigitsOnly(text))
        text = RetailDigits(text, 12, o.CheckDigit);
}

std::string TTypeUPCEBase::Data(const TBarcodeOptions& o) const
{
    return UpcEDigits(o.Text, NumberSystem(), o.CheckDigit);
}

void TTypeUPCEBase::EncodeTo(const TBarcodeOptions& o, std::string& out) const
{
    UpcEPattern(Data(o), NumberSystem(), out);
}

void TTypeUPCEBase::PrepareText(const TBarcodeOptions& o, std::string& text, bool& handled) const
{
    handled = false;
    if (IsDigitsOnly(text))
        text = UpcEDigits(text, NumberSystem(), o.CheckDigit);
}
