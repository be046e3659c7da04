#include "FixedFormat.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

using namespace plat;

TEST(FixedFormat, FormatsWithPointWhateverTheLocale)
{
    std::setlocale(LC_ALL, "pt_BR.UTF-8"); // may be absent; the result must not depend on it
    EXPECT_EQ(formatFixed(210, 7), "210.0000000");
    EXPECT_EQ(formatFixed(0, 7), "0.0000000");
    EXPECT_EQ(formatFixed(-1.5, 7), "-1.5000000");
    EXPECT_EQ(formatFixed(-0.0, 7), "0.0000000");
    EXPECT_EQ(formatFixed(std::nan(""), 2), "0.00");
    std::setlocale(LC_ALL, "C");
}

TEST(FixedFormat, ParseDoubleIsStrict)
{
    struct { const char* text; bool ok; double value; } cases[] = {
        {"1.5", true, 1.5}, {" -2.25 ", true, -2.25}, {"+3", true, 3}, {"1e3", true, 1000},
        {".5", true, 0.5}, {"5.", true, 5},
        {"", false, 0}, {" ", false, 0}, {"inf", false, 0}, {"nan", false, 0}, {"0x10", false, 0},
        {"1,5", false, 0}, {"1.5x", false, 0}, {"1e", false, 0}, {"1e999", false, 0}, {"-", false, 0},
    };
    for (auto c : cases) {
        auto v = parseDouble(std::string_view(c.text));
        EXPECT_EQ(v.has_value(), c.ok) << c.text;
        if (v && c.ok) {
            EXPECT_DOUBLE_EQ(*v, c.value) << c.text;
        }
    }
    EXPECT_DOUBLE_EQ(*parseDouble(std::string_view("3,5"), ','), 3.5);
}

TEST(FixedFormat, IntegersRejectOverflowAndJunk)
{
    EXPECT_EQ(parseInt32(std::string_view(" 42 ")), 42);
    EXPECT_EQ(parseInt32(std::string_view("-2147483648")), std::numeric_limits<int32_t>::min());
    EXPECT_FALSE(parseInt32(std::string_view("2147483648")));
    EXPECT_FALSE(parseInt32(std::string_view("12a")));
    EXPECT_FALSE(parseInt32(std::string_view("")));
}

TEST(FixedFormat, RoundingRules)
{
    EXPECT_EQ(roundHalfEven(2.5), 2);
    EXPECT_EQ(roundHalfEven(3.5), 4);
    EXPECT_EQ(roundHalfEven(-2.5), -2);
    EXPECT_EQ(roundHalfEvenInt(1e20), std::numeric_limits<int32_t>::max());
    // MulDiv rounds halves away from zero and answers -1 for a zero divisor.
    EXPECT_EQ(mulDiv(5, 1, 2), 3);
    EXPECT_EQ(mulDiv(-5, 1, 2), -3);
    EXPECT_EQ(mulDiv(100, 300, 96), 313);
    EXPECT_EQ(mulDiv(1, 1, 0), -1);
}
