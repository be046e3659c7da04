#include "bccheck.h"

#include "Barcode.Utils.h"

std::string CheckSumModulo10(std::string_view digits)
{
    return AppendMod10CheckDigit(digits);
}

bool IsNumericText(std::string_view text)
{
    return !text.empty() && IsDigitsOnly(text);
}
