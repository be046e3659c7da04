#pragma once

// Text helpers, check digits and geometry shared by both barcode engines.
// All texts are 8-bit (code page 1252) strings. No Qt dependency.

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

// ---- pattern strings -------------------------------------------------------

// Turns module counts "1".."4" (bars and spaces alternating, bar first)
// into element characters: bars "5".."8", spaces "0".."3". Same length.
std::string ExpandModuleWidths(std::string_view moduleCounts);
// The same, appended to out (the encoders' hot path avoids a temporary).
void AppendExpandedModuleWidths(std::string& out, std::string_view moduleCounts, bool startsWithBar = true);

// ---- texts -----------------------------------------------------------------

// Makes text exactly `length` characters long: fill characters in front of
// a shorter text, only the first `length` characters of a longer one.
void PadLeftChar(char fill, std::string& text, int length);
std::string PaddedLeft(char fill, std::string_view text, int length);

// Every character is "0".."9"; true for the empty text.
bool IsDigitsOnly(std::string_view text);

// Sum of the decimal digits of n; 0 for n <= 0.
int DigitSum(int n);

// Throws the plat::ConversionError DigitValue reports for a non-digit.
[[noreturn]] void ThrowNotADigit(char c);
// Value of a decimal digit; throws plat::ConversionError for anything else.
inline int DigitValue(char c)
{
    if (c < '0' || c > '9')
        ThrowNotADigit(c);
    return c - '0';
}

// ---- check digits ----------------------------------------------------------

// GS1 modulo 10: weights 3, 1, 3 ... from the right; 0 or 10 - sum mod 10.
int Mod10CheckDigit(std::string_view digits);
// The text followed by its GS1 modulo-10 check digit.
std::string AppendMod10CheckDigit(std::string_view digits);

// The supplement check: the last character of the argument is a placeholder
// and is dropped; the rest get weights 3, 9, 3 ... from the right; the
// check is the sum mod 10 (no complement). Returns the digits and check.
std::string AppendSupplementCheck(std::string_view digitsAndPlaceholder);
int SupplementCheckDigit(std::string_view digits);

// Code 39 modulo 43 over the characters present in the table (others add
// nothing). Returns the table index of the check character.
int Code39CheckIndex(std::string_view text);

// Code 93 check values C and K over the symbol values of the data, in order.
struct TCode93Check {
    int C;
    int K;
};
TCode93Check Code93CheckValues(const std::vector<int>& values);
TCode93Check Code93CheckValues(const int* values, size_t count);

// MSI modulo 10 (odd positions from the right doubled, digits summed).
int MsiCheckDigit(std::string_view digits);

// UPC-E: the eleven digits of the UPC-A number that a number system and six
// UPC-E data digits stand for (without check digit).
std::string UpcEExpand(char numberSystem, std::string_view six);
// Check digit of a UPC-E symbol: the GS1 check of its UPC-A expansion,
// which is what scanners verify.
int UpcECheckDigit(char numberSystem, std::string_view six);

// ---- geometry --------------------------------------------------------------

// Millimetres per inch as the whole system converts them.
inline constexpr long double MillimetresPerInch = 25.3981692L;

// The wide-to-narrow ratio a symbology of wide and narrow elements is
// drawn with: within lowest..3 (2 to 3, or 2.25 to 3 for the pixel
// engine's Matrix 2 of 5).
// Scanners misread wider or narrower ratios, and a ratio of nothing or
// less paints nothing; NaN gives the lowest ratio.
double ClampWideRatio(double ratio, double lowest = 2.0);
inline constexpr double HighestWideRatio = 3.0;

// Millimetres to device dots: mode 1 ceiling, 2 floor, otherwise nearest
// (ties to even). Non-finite values give 0; results are clamped to the
// 32-bit range.
int MmToDots(int resolution, int mode, float value, float zoom);

// Nearest integer, ties to even, for |v| < 2^31 (the caller checks).
inline int RoundToInt(float v)
{
#if defined(__SSE__) || defined(__x86_64__)
    return _mm_cvtss_si32(_mm_set_ss(v));  // uses the default rounding mode
#else
    return static_cast<int>(std::rint(v));
#endif
}

struct TPoint2D {
    float x;
    float y;
};

TPoint2D MakeFloatPoint2D(float x, float y);
TPoint2D AddPoint2D(TPoint2D a, TPoint2D b);

// Sine and cosine of an angle, exact at multiples of a right angle so that
// rounding noise never tips a truncation or a quadrant choice.
struct TSinCos {
    double s;
    double c;
};
TSinCos SinCosRadians(double radians);
TSinCos SinCosDegrees(double degrees);

// (x, y) -> (x cos a + y sin a, -x sin a + y cos a): counter-clockwise on a
// canvas whose y axis points down.
TPoint2D RotatePoint2D(TPoint2D p, float radians);
TPoint2D RotatePoint2D(TPoint2D p, TSinCos sc);

// The origin that keeps a box of the given size, rotated by the angle,
// right of and below `origin`.
TPoint2D RotatedBoxOrigin(TPoint2D origin, TPoint2D size, float radians);
TPoint2D RotatedBoxOrigin(TPoint2D origin, TPoint2D size, TSinCos sc);
