#pragma once

// Check-digit helpers of the pixel barcode engine. They share the rules of
// Barcode.Utils so both engines always agree on a check digit.

#include <string>
#include <string_view>

// The text followed by its GS1 modulo-10 check digit (same as
// AppendMod10CheckDigit).
std::string CheckSumModulo10(std::string_view digits);

// Not empty and every character "0".."9".
bool IsNumericText(std::string_view text);
