#pragma once

// Locale-independent number formatting for files and printer streams.
// The user's locale never changes what goes into a file.

#include "Error.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace plat {

// Thrown where a text that must be a number is not one.
class ConversionError : public Error {
public:
    using Error::Error;
    // The name the programs have always printed for this failure.
    QString className() const override { return QStringLiteral("EConvertError"); }
};

// Fixed notation with the given number of decimals and "." as separator,
// no grouping: formatFixed(210, 7) == "210.0000000".
std::string formatFixed(double value, int decimals);
QString formatFixedQ(double value, int decimals);

// Strict decimal reading: optional sign, digits, optional "." and digits,
// optional exponent; surrounding blanks allowed. Rejects empty text, hex,
// "inf" and "nan", and values that overflow.
std::optional<double> parseDouble(std::string_view text, char decimalSeparator = '.');
std::optional<double> parseDouble(const QString& text, char decimalSeparator = '.');

// Whole decimal numbers that fit in 32 (or 64) bits; blanks around allowed.
std::optional<int32_t> parseInt32(std::string_view text);
std::optional<int32_t> parseInt32(const QString& text);
std::optional<int64_t> parseInt64(std::string_view text);

// Nearest integer, halves to the even neighbour (banker's rounding).
double roundHalfEven(double v);
// The same, as a 32-bit integer clamped to its range (NaN gives 0).
int32_t roundHalfEvenInt(double v);

// a * b / c rounded half away from zero in 64 bits; -1 when c is 0, as
// the Windows routine answers.
int32_t mulDiv(int32_t a, int32_t b, int32_t c);

} // namespace plat
