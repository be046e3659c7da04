#include "Barcode.Utils.h"

#include "Barcode.Tables.h"
#include "FixedFormat.h"

#include <climits>
#include <cstdint>
#include <cmath>

// ---- pattern strings -------------------------------------------------------

void AppendExpandedModuleWidths(std::string& out, std::string_view moduleCounts, bool startsWithBar)
{
    bool bar = startsWithBar;
    for (char c : moduleCounts) {
        // Bars count + 4, spaces count - 1; the alternation runs through the
        // whole assembled string.
        out.push_back(static_cast<char>(bar ? c + 4 : c - 1));
        bar = !bar;
    }
}

std::string ExpandModuleWidths(std::string_view moduleCounts)
{
    std::string out;
    out.reserve(moduleCounts.size());
    AppendExpandedModuleWidths(out, moduleCounts);
    return out;
}

// ---- texts -----------------------------------------------------------------

void PadLeftChar(char fill, std::string& text, int length)
{
    if (length < 0)
        length = 0;
    const auto want = static_cast<size_t>(length);
    if (text.size() > want)
        text.resize(want);
    else if (text.size() < want)
        text.insert(0, want - text.size(), fill);
}

std::string PaddedLeft(char fill, std::string_view text, int length)
{
    std::string s(text);
    PadLeftChar(fill, s, length);
    return s;
}

bool IsDigitsOnly(std::string_view text)
{
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

int DigitSum(int n)
{
    int sum = 0;
    while (n > 0) {
        sum += n % 10;
        n /= 10;
    }
    return sum;
}

void ThrowNotADigit(char c)
{
    throw plat::ConversionError("'" + std::string(1, c) + "' is not a valid integer value");
}

// ---- check digits ----------------------------------------------------------

int Mod10CheckDigit(std::string_view digits)
{
    // Summed whole (at most 27 per digit: 64 bits hold any text) and
    // reduced once; the reduction inside the loop would make every step
    // wait for a division.
    uint64_t sum = 0;
    bool three = true;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        sum += static_cast<uint64_t>(DigitValue(*it)) * (three ? 3 : 1);
        three = !three;
    }
    const int r = static_cast<int>(sum % 10);
    return r == 0 ? 0 : 10 - r;
}

std::string AppendMod10CheckDigit(std::string_view digits)
{
    std::string s(digits);
    s.push_back(static_cast<char>('0' + Mod10CheckDigit(digits)));
    return s;
}

int SupplementCheckDigit(std::string_view digits)
{
    int sum = 0;
    bool three = true;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        sum = (sum + DigitValue(*it) * (three ? 3 : 9)) % 10;
        three = !three;
    }
    return sum;
}

std::string AppendSupplementCheck(std::string_view digitsAndPlaceholder)
{
    std::string_view digits = digitsAndPlaceholder;
    if (!digits.empty())
        digits.remove_suffix(1);
    std::string s(digits);
    s.push_back(static_cast<char>('0' + SupplementCheckDigit(digits)));
    return s;
}

int Code39CheckIndex(std::string_view text)
{
    int sum = 0;
    for (char c : text) {
        const int i = FindCode39(c);
        if (i >= 0)
            sum = (sum + Code39Table[i].Value) % 43;
    }
    return FindCode39Value(sum);
}

TCode93Check Code93CheckValues(const int* values, size_t count)
{
    int c = 0;
    int k = 0;
    for (size_t i = 1; i <= count; ++i) {
        const int v = values[count - i];
        c = (c + v * static_cast<int>((i - 1) % 20 + 1)) % 47;
        k = (k + v * static_cast<int>(i % 15 + 1)) % 47;
    }
    // The C character itself counts in K with weight 1.
    k = (k + c) % 47;
    return {c, k};
}

TCode93Check Code93CheckValues(const std::vector<int>& values)
{
    return Code93CheckValues(values.data(), values.size());
}

int MsiCheckDigit(std::string_view digits)
{
    int sum = 0;
    bool odd = true;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        const int d = DigitValue(*it);
        sum = (sum + (odd ? DigitSum(2 * d) : d)) % 10;
        odd = !odd;
    }
    return sum == 0 ? 0 : 10 - sum;
}

std::string UpcEExpand(char numberSystem, std::string_view six)
{
    const std::string d = PaddedLeft('0', six, 6);
    std::string a(1, numberSystem);
    switch (d[5]) {
    case '0':
    case '1':
    case '2':
        a += d.substr(0, 2);
        a += d[5];
        a += "0000";
        a += d.substr(2, 3);
        break;
    case '3':
        a += d.substr(0, 3);
        a += "00000";
        a += d.substr(3, 2);
        break;
    case '4':
        a += d.substr(0, 4);
        a += "00000";
        a += d[4];
        break;
    default:
        a += d.substr(0, 5);
        a += "0000";
        a += d[5];
        break;
    }
    return a;
}

int UpcECheckDigit(char numberSystem, std::string_view six)
{
    return Mod10CheckDigit(UpcEExpand(numberSystem, six));
}

// ---- geometry --------------------------------------------------------------

double ClampWideRatio(double ratio, double lowest)
{
    if (!(ratio >= lowest))  // NaN too
        return lowest;
    return ratio > HighestWideRatio ? HighestWideRatio : ratio;
}

int MmToDots(int resolution, int mode, float value, float zoom)
{
    const long double raw = static_cast<long double>(value) * resolution / MillimetresPerInch * zoom;
    const float v = static_cast<float>(raw);
    if (!std::isfinite(v))
        return 0;
    double r;
    if (mode == 1)
        r = std::ceil(v);
    else if (mode == 2)
        r = std::floor(v);
    else
        r = std::rint(v);  // default rounding mode: ties to even
    if (r >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (r <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(r);
}

TPoint2D MakeFloatPoint2D(float x, float y)
{
    return {x, y};
}

TPoint2D AddPoint2D(TPoint2D a, TPoint2D b)
{
    return {a.x + b.x, a.y + b.y};
}

TSinCos SinCosRadians(double radians)
{
    if (!std::isfinite(radians))
        return {0.0, 1.0};
    const double quarter = radians / (M_PI / 2);
    const double nearest = std::rint(quarter);
    if (std::fabs(quarter - nearest) < 1e-6) {
        static constexpr TSinCos exact[4] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
        const long long q = static_cast<long long>(std::fmod(nearest, 4.0));
        return exact[(q % 4 + 4) % 4];
    }
    return {std::sin(radians), std::cos(radians)};
}

TSinCos SinCosDegrees(double degrees)
{
    return SinCosRadians(degrees * M_PI / 180.0);
}

TPoint2D RotatePoint2D(TPoint2D p, TSinCos sc)
{
    return {static_cast<float>(p.x * sc.c + p.y * sc.s), static_cast<float>(-p.x * sc.s + p.y * sc.c)};
}

TPoint2D RotatePoint2D(TPoint2D p, float radians)
{
    return RotatePoint2D(p, SinCosRadians(radians));
}

TPoint2D RotatedBoxOrigin(TPoint2D origin, TPoint2D size, TSinCos sc)
{
    const double w = size.x;
    const double h = size.y;
    const double s = sc.s;
    const double c = sc.c;
    double dx;
    double dy;
    if (s >= 0 && c >= 0) {
        dx = 0;
        dy = w * s;
    } else if (s >= 0) {
        dx = -w * c;
        dy = w * s - h * c;
    } else if (c >= 0) {
        dx = -h * s;
        dy = 0;
    } else {
        dx = -w * c - h * s;
        dy = -h * c;
    }
    return {static_cast<float>(origin.x + dx), static_cast<float>(origin.y + dy)};
}

TPoint2D RotatedBoxOrigin(TPoint2D origin, TPoint2D size, float radians)
{
    return RotatedBoxOrigin(origin, size, SinCosRadians(radians));
}
