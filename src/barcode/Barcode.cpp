#include "Barcode.h"

#include "Barcode.Main.h"
#include "Barcode.Tables.h"
#include "Barcode.Types.h"
#include "Barcode.Utils.h"
#include "bccheck.h"
#include "Cp1252.h"
#include "FixedFormat.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

namespace {

constexpr const char* kClassName = "TPixelBarcode";

[[noreturn]] void fail(const std::string& message) { throw EPixelBarcodeError(message); }

[[noreturn]] void failInvalid() { fail("Invalid input string"); }

bool validType(TPixelBarcodeType t) { return t >= 0 && t < PixelBarcodeTypeCount; }

std::string first(const std::string& s, size_t n) { return s.substr(0, std::min(n, s.size())); }

// Symbologies whose elements are counted in modules (1 to 4): a scanner
// reads them only when the four width classes keep the ratio 1:2:3:4, so
// the wide-to-narrow ratio never applies to them.
bool isModuleCounted(TPixelBarcodeType t)
{
    switch (t) {
    case bcCode128A: case bcCode128B: case bcCode128C:
    case bcCode93: case bcCode93Extended:
    case bcCodeEAN8: case bcCodeEAN13: case bcCodeUPC_A: case bcCodeUPC_E0: case bcCodeUPC_E1:
    case bcCodeUPC_Supp2: case bcCodeUPC_Supp5:
    case bcCodeEAN128A: case bcCodeEAN128B: case bcCodeEAN128C: case bcCodeDUN14:
        return true;
    default:
        return false;
    }
}

void sinCos(double degrees, double& s, double& c)
{
    const TSinCos sc = SinCosDegrees(degrees);
    s = sc.s;
    c = sc.c;
}

int toInt(double v) { return plat::roundHalfEvenInt(v); }

int saturate(int64_t v)
{
    return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// ---------------------------------------------------------------- encoders

// A shared pattern builder as a function returning the pattern.
template <typename Build, typename... Args>
std::string patternOf(Build build, Args&&... args)
{
    std::string p;
    build(std::forward<Args>(args)..., p);
    return p;
}

std::string interleaved(std::string data, std::string& codeText)
{
    // An odd count of digits cannot be interleaved; a leading zero keeps
    // every digit in the bars and the same digits in the text.
    if (data.size() % 2 != 0)
        data.insert(data.begin(), '0');
    codeText = data;
    return patternOf(Interleaved25Pattern, data);
}

std::string code39(const std::string& data, bool check)
{
    if (!IsCode39Text(data))
        failInvalid();
    return patternOf(Code39Pattern, data, check);
}

std::string fullAscii(const std::string& data, const std::string_view (&table)[128])
{
    std::string out;
    for (char ch : data) {
        const auto code = static_cast<unsigned char>(ch);
        if (code >= 128)
            failInvalid();
        out += table[code];
    }
    return out;
}

std::string code93(const std::string& data, const std::string& shown)
{
    for (char ch : data)
        if (FindCode93(ch) < 0)
            fail(std::string(kClassName) + ":Code93 bad Data <" + shown + ">");
    return patternOf(Code93Pattern, data);
}

std::string codabar(const std::string& text)
{
    if (!IsCodabarText(text))
        failInvalid();
    return patternOf(CodabarPattern, text);
}

// This engine draws no lengthened guards: they are ordinary bars and
// spaces here.
std::string withPlainGuards(std::string pattern)
{
    std::replace(pattern.begin(), pattern.end(), 'X', '0');
    std::replace(pattern.begin(), pattern.end(), 'Y', '5');
    return pattern;
}

} // namespace

// ------------------------------------------------------------------ tables

const TBCdata BCdata[PixelBarcodeTypeCount] = {
    {"Interleaved 2 of 5", true},
    {"Industrial 2 of 5", true},
    {"Matrix 2 of 5", true},
    {"Code 39", false},
    {"Code 39 Extended", false},
    {"Code 128 A", false},
    {"Code 128 B", false},
    {"Code 128 C", true},
    {"Code 93", true},
    {"Code 93 Extended", false},
    {"MSI", true},
    {"PostNet", true},
    {"Codabar", false},
    {"EAN 8", true},
    {"EAN 13", true},
    {"UPC A", true},
    {"UPC E0", true},
    {"UPC E1", true},
    {"UPC Supplemental 2", true},
    {"UPC Supplemental 5", true},
    {"EAN 128 A", false},
    {"EAN 128 B", false},
    {"EAN 128 C", true},
    {"DUN-14 [EAN-14]", true},
    {"DUN-14 [ITF-14]", true},
};

TBCdata GetBarcodeTypeData(TPixelBarcodeType type)
{
    if (!validType(type))
        fail(std::string(kClassName) + ": wrong BarcodeType");
    return BCdata[type];
}

static_assert(BarcodeKindCount == PixelBarcodeTypeCount);
static_assert(static_cast<int>(bkITF14) == static_cast<int>(bcCodeITF14));
static_assert(static_cast<int>(bkUPC_Supp2) == static_cast<int>(bcCodeUPC_Supp2));

TBarcodeKind ToBarcodeKind(TPixelBarcodeType type)
{
    if (!validType(type))
        fail(std::string(kClassName) + ": wrong BarcodeType");
    return static_cast<TBarcodeKind>(static_cast<int>(type));
}

TPixelBarcodeType ToPixelBarcodeType(TBarcodeKind kind)
{
    const int k = static_cast<int>(kind);
    if (k < 0 || k >= PixelBarcodeTypeCount)
        fail(std::string(kClassName) + ": wrong BarcodeType");
    return static_cast<TPixelBarcodeType>(k);
}

// --------------------------------------------------------------- component

TPixelBarcode::TPixelBarcode() = default;
TPixelBarcode::~TPixelBarcode() = default;

void TPixelBarcode::Assign(const TPixelBarcode& s)
{
    if (&s == this)
        return;
    FHeight = s.FHeight;
    FText = s.FText;
    FTop = s.FTop;
    FLeft = s.FLeft;
    FModul = s.FModul;
    FRatio = s.FRatio;
    FTyp = s.FTyp;
    FCheckSum = s.FCheckSum;
    FShowText = s.FShowText;
    FShowTextPosition = s.FShowTextPosition;
    FAngle = s.FAngle;
    FColor = s.FColor;
    FColorBar = s.FColorBar;
    FCheckSumMethod = s.FCheckSumMethod;
    FOnChange = s.FOnChange;
}

void TPixelBarcode::DoChange()
{
    if (FOnChange)
        FOnChange(*this);
}

template <typename T, typename U>
static bool storeIfChanged(T& field, const U& value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

void TPixelBarcode::SetRatio(double v) { if (storeIfChanged(FRatio, v)) DoChange(); }
void TPixelBarcode::SetTyp(TPixelBarcodeType v) { if (storeIfChanged(FTyp, v)) DoChange(); }
void TPixelBarcode::SetAngle(double v) { if (storeIfChanged(FAngle, v)) DoChange(); }
void TPixelBarcode::SetText(const std::string& v) { if (storeIfChanged(FText, v)) DoChange(); }
void TPixelBarcode::SetShowText(TBarcodeOption v) { if (storeIfChanged(FShowText, v)) DoChange(); }
void TPixelBarcode::SetTop(int v) { if (storeIfChanged(FTop, v)) DoChange(); }
void TPixelBarcode::SetLeft(int v) { if (storeIfChanged(FLeft, v)) DoChange(); }
void TPixelBarcode::SetChecksum(bool v) { if (storeIfChanged(FCheckSum, v)) DoChange(); }
void TPixelBarcode::SetHeight(int v) { if (storeIfChanged(FHeight, v)) DoChange(); }
void TPixelBarcode::SetShowTextPosition(TShowTextPosition v) { if (storeIfChanged(FShowTextPosition, v)) DoChange(); }

void TPixelBarcode::SetShowTextFont(const TFont& v)
{
    FShowTextFont = v;
    DoChange();
}

void TPixelBarcode::SetModul(int v)
{
    if (v < 1 || v > 49)
        return;
    if (storeIfChanged(FModul, v))
        DoChange();
}

void TPixelBarcode::CalcModuleWidths()
{
    switch (FTyp) {
    case bcCode_2_5_matrix:
        FRatio = ClampWideRatio(FRatio, 2.25);
        break;
    case bcCode_2_5_interleaved: case bcCode_2_5_industrial: case bcCode39: case bcCode39Extended:
    case bcCodeCodabar: case bcCodeEAN8: case bcCodeEAN13: case bcCodeUPC_A: case bcCodeUPC_E0:
    case bcCodeUPC_E1: case bcCodeUPC_Supp2: case bcCodeUPC_Supp5:
        FRatio = ClampWideRatio(FRatio);
        break;
    default:
        break;
    }
    // Module-counted kinds always measure 1 to 4 modules. The others stay
    // within 2:1 to 3:1 even where the stored ratio is left unclamped
    // (MSI, PostNet, ITF-14): wider ratios only make symbols that scanners
    // misread and widths that grow without bound.
    const double ratio = isModuleCounted(FTyp) ? 2.0 : ClampWideRatio(FRatio, FTyp == bcCode_2_5_matrix ? 2.25 : 2.0);
    const int wide = toInt(FModul * ratio);
    FModuleWidth[0] = FModul;
    FModuleWidth[1] = wide;
    FModuleWidth[2] = wide * 3 / 2;
    FModuleWidth[3] = wide * 2;
}

std::string TPixelBarcode::GetPattern()
{
    CalcModuleWidths();
    if (!validType(FTyp))
        fail(std::string(kClassName) + ": wrong BarcodeType");
    if (BCdata[FTyp].Num && !IsNumericText(FText))
        fail(std::string("Barcode must be numeric for ") + BCdata[FTyp].Name);
    // Start and stop characters alone scan as an empty reading, which no
    // user means to print: both engines refuse an empty text.
    if (FText.empty())
        failInvalid();
    std::string pattern = Encode();
    FPatternWidth = PatternWidth(pattern);
    return pattern;
}

std::string TPixelBarcode::Encode()
{
    const std::string& text = FText;
    const bool byMethod = FCheckSumMethod == csmModulo10;
    auto check10 = [&](const std::string& s) { return byMethod ? CheckSumModulo10(s) : s; };

    switch (FTyp) {
    case bcCode_2_5_interleaved:
        return interleaved(text, FCodeText);
    case bcCodeITF14: {
        // Short texts are completed with zeros at their end; the symbol
        // holds 14 digits, the last one the check digit when asked for.
        std::string data = text;
        if (data.size() < 13)
            data.append(13 - data.size(), '0');
        data = FCheckSum ? check10(first(data, 13)) : first(data, 14);
        return interleaved(data, FCodeText);
    }
    case bcCode_2_5_industrial:
        FCodeText = text;
        return patternOf(Industrial25Pattern, text);
    case bcCode_2_5_matrix:
        FCodeText = text;
        return patternOf(Matrix25Pattern, text);
    case bcCode39:
        FCodeText = text;
        return code39(text, FCheckSum);
    case bcCode39Extended:
        FCodeText = text;
        return code39(fullAscii(text, Code39FullAscii), FCheckSum);
    case bcCode93:
        FCodeText = text;
        return code93(text, text);
    case bcCode93Extended:
        FCodeText = text;
        return code93(fullAscii(text, Code93FullAscii), text);
    case bcCodeMSI:
        FCodeText = text;
        return patternOf(MsiPattern, text);
    case bcCodePostNet:
        FCodeText = text;
        return patternOf(PostNetPattern, text);
    case bcCodeCodabar:
        FCodeText = text;
        return codabar(text);
    // The fixed-length retail symbols always carry a valid modulo-10
    // digit when a check digit is asked for: a symbol with a missing or
    // wrong one is rejected by every scanner.
    case bcCodeEAN8:
        FCodeText = RetailDigits(text, 8, FCheckSum);
        return withPlainGuards(patternOf(Ean8Pattern, FCodeText));
    case bcCodeEAN13:
        FCodeText = RetailDigits(text, 13, FCheckSum);
        return withPlainGuards(patternOf(Ean13Pattern, FCodeText));
    case bcCodeUPC_A:
        FCodeText = RetailDigits(text, 12, FCheckSum);
        return patternOf(UpcAPattern, FCodeText);
    case bcCodeUPC_E0:
    case bcCodeUPC_E1: {
        const char ns = FTyp == bcCodeUPC_E1 ? '1' : '0';
        FCodeText = UpcEDigits(text, ns, FCheckSum);
        return patternOf(UpcEPattern, FCodeText, ns);
    }
    case bcCodeUPC_Supp5:
        FCodeText = SupplementText(text, 5, FCheckSum);
        return patternOf(SupplementPattern, std::string_view(FCodeText).substr(0, 5));
    case bcCodeUPC_Supp2:
        FCodeText = SupplementText(text, 2, FCheckSum);
        return patternOf(SupplementPattern, std::string_view(FCodeText).substr(0, 2));
    case bcCode128A: case bcCode128B: case bcCode128C:
    case bcCodeEAN128A: case bcCodeEAN128B: case bcCodeEAN128C: case bcCodeDUN14:
        break;
    default:
        fail(std::string(kClassName) + ": wrong BarcodeType");
    }

    // Code 128 family.
    std::string data = text;
    TCode128Set set;
    switch (FTyp) {
    case bcCode128A: case bcCodeEAN128A: case bcCodeDUN14:
        set = TCode128Set::A; break;
    case bcCode128B: case bcCodeEAN128B:
        set = TCode128Set::B; break;
    case bcCode128C: case bcCodeEAN128C:
        set = TCode128Set::C; break;
    default:
        fail(std::string(kClassName) + ": wrong BarcodeType in Code_128");
    }
    const bool ean128 = FTyp == bcCodeEAN128A || FTyp == bcCodeEAN128B || FTyp == bcCodeEAN128C;
    if (FTyp == bcCodeDUN14) {
        if (FCheckSum)
            data = check10(data);
        data = "01" + data;
    }
    if (ean128 && FCheckSum) {
        // A modulo-10 digit needs digits to work on.
        if (byMethod && !IsNumericText(data))
            fail(std::string("Barcode must be numeric for ") + BCdata[FTyp].Name);
        data = check10(data);
    }
    if (set == TCode128Set::C && data.size() % 2 != 0)
        data.insert(data.begin(), '0');
    FCodeText = data;
    if (set != TCode128Set::C)
        for (char ch : data)
            if ((set == TCode128Set::A ? FindCode128A(ch) : FindCode128B(ch)) < 0)
                failInvalid();
    return patternOf(Code128Pattern, set, ean128, data);
}

TPixelElement TPixelBarcode::GetElementWidth(char c) const
{
    if (c >= '0' && c <= '3')
        return {FModuleWidth[c - '0'], TPixelElement::Space};
    if (c >= '5' && c <= '8')
        return {FModuleWidth[c - '5'], TPixelElement::Bar};
    if (c >= 'A' && c <= 'D')
        return {FModuleWidth[c - 'A'], TPixelElement::HalfBar};
    fail(std::string(kClassName) + ": internal Error");
}

int64_t TPixelBarcode::PatternWidth(const std::string& pattern) const
{
    int64_t w = 0;
    for (char c : pattern)
        w += GetElementWidth(c).Width;
    return w;
}

int TPixelBarcode::GetWidth() { return saturate(PatternWidth(GetPattern())); }

void TPixelBarcode::SetWidth(int value)
{
    int p = GetWidth();
    if (p < 2)
        p = 1;
    SetModul(plat::mulDiv(FModul, value, p));
}

int TPixelBarcode::GetRotatedHeight()
{
    double s, c;
    sinCos(FAngle, s, c);
    return toInt(std::fabs(s) * GetWidth() + std::fabs(c) * FHeight + 0.5);
}

int TPixelBarcode::GetRotatedWidth()
{
    double s, c;
    sinCos(FAngle, s, c);
    return toInt(std::fabs(c) * GetWidth() + std::fabs(s) * FHeight + 0.5);
}

std::vector<TPixelBar> TPixelBarcode::LayoutLines(const std::string& pattern) const
{
    double s, c;
    sinCos(FAngle, s, c);
    const double w = static_cast<double>(PatternWidth(pattern));
    const double h = FHeight;
    // Offset that keeps the rotated box right of and below (Left, Top).
    double ox, oy;
    if (s >= 0 && c >= 0) {
        ox = 0; oy = w * s;
    } else if (s >= 0) {
        ox = -w * c; oy = w * s - h * c;
    } else if (c >= 0) {
        ox = -h * s; oy = 0;
    } else {
        ox = -w * c - h * s; oy = -h * c;
    }
    const double originX = static_cast<double>(FLeft) + toInt(ox);
    const double originY = static_cast<double>(FTop) + toInt(oy);
    auto corner = [&](double x, double y) {
        return QPoint(toInt(originX + toInt(x * c + y * s)), toInt(originY + toInt(-x * s + y * c)));
    };

    std::vector<TPixelBar> bars;
    bars.reserve(pattern.size());
    int64_t x = 0;
    for (char ch : pattern) {
        const TPixelElement e = GetElementWidth(ch);
        const bool half = e.ElementKind == TPixelElement::HalfBar;
        const int64_t length = half ? static_cast<int64_t>(FHeight) * 2 / 5 : FHeight;
        const double y0 = half ? static_cast<double>(FHeight - length) : 0.0;
        const double y1 = half ? static_cast<double>(FHeight) : static_cast<double>(length);
        // The element owns columns x to x + w - 1; widened lines take one more.
        const double x0 = static_cast<double>(x);
        const double x1 = static_cast<double>(x + e.Width + (FIncreaseLineWidth ? 1 : 0));
        TPixelBar b;
        b.IsBar = e.ElementKind != TPixelElement::Space;
        b.Polygon << corner(x0, y0) << corner(x0, y1) << corner(x1, y1) << corner(x1, y0);
        bars.push_back(std::move(b));
        x += e.Width;
    }
    return bars;
}

void TPixelBarcode::DrawLines(const std::string& pattern, QPainter& canvas)
{
    const auto bars = LayoutLines(pattern);
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.setPen(Qt::NoPen);
    for (const TPixelBar& b : bars) {
        canvas.setBrush(b.IsBar ? FColorBar : FColor);
        canvas.drawPolygon(b.Polygon);
    }
    canvas.restore();
}

namespace {

struct Offsets {
    int left = 0, top = 0, right = 0, bottom = 0;
};

bool isTop(TShowTextPosition p) { return p == stpTopLeft || p == stpTopRight || p == stpTopCenter; }

} // namespace

std::vector<TPixelTextItem> TPixelBarcode::LayoutText(const QFontMetrics& fm, int patternWidth) const
{
    std::vector<TPixelTextItem> items;
    if (FShowText == bcoNone || !validType(FTyp))
        return items;

    int q = 0;
    if (FAngle >= 90 && FAngle < 180)
        q = 1;
    else if (FAngle >= 180 && FAngle < 270)
        q = 2;
    else if (FAngle >= 270 && FAngle < 360)
        q = 3;

    auto place = [&](const std::string& text, TShowTextPosition pos, const Offsets& off) {
        TPixelTextItem item;
        item.Text = plat::fromCp1252(std::string_view(text));
        const int h = fm.height();
        const int t = fm.horizontalAdvance(item.Text);
        const int k = h / 2;
        int64_t L, T, R, B;
        if (q == 0 || q == 2) {
            L = FLeft; T = static_cast<int64_t>(FTop) - k;
            R = static_cast<int64_t>(FLeft) + patternWidth;
            B = static_cast<int64_t>(FTop) + FHeight + k;
        } else {
            L = static_cast<int64_t>(FLeft) - k; T = FTop;
            R = static_cast<int64_t>(FLeft) + FHeight + k;
            B = static_cast<int64_t>(FTop) + patternWidth;
        }
        L += off.left; T += off.top; R -= off.right; B -= off.bottom;
        const int64_t g = (R - L) / 2;
        const int64_t m = t / 2;
        const bool top = isTop(pos);
        const int horiz = (pos == stpTopLeft || pos == stpBottomLeft) ? 0
                        : (pos == stpTopRight || pos == stpBottomRight) ? 1 : 2;
        int64_t x = 0, y = 0;
        switch (q) {
        case 0:
            y = top ? T : B - h;
            x = horiz == 0 ? L : horiz == 1 ? R - t : L + g - m;
            break;
        case 1:
            y = top ? T + t : B;
            x = horiz == 0 ? L : horiz == 1 ? R - h : L + g - k;
            break;
        case 2:
            y = top ? T + h : B;
            x = horiz == 0 ? L + t : horiz == 1 ? R : R + m - g;
            break;
        default:
            y = top ? T : B - t;
            x = horiz == 0 ? L + h : horiz == 1 ? R : L + g - k + h;
            break;
        }
        item.X = saturate(x);
        item.Y = saturate(y);
        item.Orientation = q * 900;
        items.push_back(std::move(item));
    };

    const std::string& code = FCodeText;
    if (FTyp == bcCodeEAN13 && code.size() == 13) {
        // Digit 1 stands left of the start guard, the two halves of six
        // digits under their halves of the symbol.
        const bool top = isTop(FShowTextPosition);
        const int n = FModuleWidth[0];
        const int w = FModuleWidth[1];
        const int c = fm.horizontalAdvance(QLatin1Char('0'));
        const int lead = -(c + w);
        const int inset = 4 * n;
        TShowTextPosition p1, p3;
        Offsets o1, o2, o3;
        switch (q) {
        case 0:
            p1 = top ? stpTopLeft : stpBottomLeft; p3 = top ? stpTopRight : stpBottomRight;
            o1.left = lead; o2.left = inset; o3.right = inset;
            break;
        case 1:
            p1 = top ? stpBottomLeft : stpBottomRight; p3 = top ? stpTopLeft : stpTopRight;
            o1.bottom = lead; o2.bottom = inset; o3.top = inset;
            break;
        case 2:
            p1 = top ? stpBottomRight : stpTopRight; p3 = top ? stpBottomLeft : stpTopLeft;
            o1.right = lead; o2.right = inset; o3.left = inset;
            break;
        default:
            p1 = top ? stpTopRight : stpTopLeft; p3 = top ? stpBottomRight : stpBottomLeft;
            o1.top = lead; o2.top = inset; o3.bottom = inset;
            break;
        }
        place(code.substr(0, 1), p1, o1);
        place(code.substr(1, 6), p1, o2);
        place(code.substr(7, 6), p3, o3);
        return items;
    }

    std::string text;
    if (FTyp == bcCodeDUN14 && code.size() >= 2) {
        text = Dun14Text(code);
    } else if (FTyp == bcCodeITF14 && code.size() >= 13) {
        text = Itf14GroupedText(code);
    } else {
        if (FShowText == bcoCode || FShowText == bcoBoth)
            text = code;
        if (FShowText == bcoTyp || FShowText == bcoBoth)
            text += std::string(" ") + BCdata[FTyp].Name;
    }
    place(text, FShowTextPosition, Offsets{});
    return items;
}

void TPixelBarcode::DrawText(QPainter& canvas)
{
    if (FShowText == bcoNone)
        return;
    canvas.save();
    const QFont font = FShowTextFont.ToQFont();
    canvas.setFont(font);
    const QFontMetrics fm = canvas.fontMetrics();
    const int patternWidth = saturate(FPatternWidth);
    for (const TPixelTextItem& item : LayoutText(fm, patternWidth)) {
        canvas.save();
        canvas.translate(item.X, item.Y);
        canvas.rotate(-item.Orientation / 10.0);
        // Text is written opaque: its cell is filled in the space colour.
        canvas.fillRect(QRect(0, 0, fm.horizontalAdvance(item.Text), fm.height()), FColor);
        canvas.setPen(FShowTextFont.Color);
        canvas.drawText(0, fm.ascent(), item.Text);
        canvas.restore();
    }
    canvas.restore();
}

void TPixelBarcode::DrawBarcode(QPainter& canvas)
{
    const std::string pattern = GetPattern();
    DrawLines(pattern, canvas);
    DrawText(canvas);
}
