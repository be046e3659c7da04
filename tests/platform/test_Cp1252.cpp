#include "Cp1252.h"

#include <gtest/gtest.h>

using namespace plat;

TEST(Cp1252, EveryByteRoundTrips)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    EXPECT_EQ(toCp1252(fromCp1252(all)), all);
    const std::string s(all.constData(), 256);
    EXPECT_EQ(utf8ToCp1252(cp1252ToUtf8(s)), s);
}

TEST(Cp1252, HighRangeIsWindowsNotLatin1)
{
    struct { unsigned char byte; char16_t uni; } cases[] = {
        {0x80, 0x20AC}, {0x93, 0x201C}, {0x94, 0x201D}, {0x96, 0x2013}, {0x97, 0x2014},
        {0x8A, 0x0160}, {0x9F, 0x0178}, {0xC7, 0x00C7}, {0xE3, 0x00E3},
    };
    for (auto c : cases) {
        EXPECT_EQ(cp1252ToUnicode(c.byte), c.uni) << int(c.byte);
        EXPECT_EQ(unicodeToCp1252(c.uni), c.byte) << int(c.byte);
    }
    EXPECT_EQ(toCp1252(QString::fromUtf8("Código Atenção €")), QByteArray("C\xF3""digo Aten\xE7\xE3o \x80"));
}

TEST(Cp1252, CharactersOutsideBecomeQuestionMark)
{
    bool ok = true;
    EXPECT_EQ(unicodeToCp1252(0x0416, &ok), '?'); // Cyrillic Zhe
    EXPECT_FALSE(ok);
    // One emoji (a surrogate pair) is one character, so one "?".
    EXPECT_EQ(toCp1252(QString::fromUtf8("a\xF0\x9F\x98\x80" "b")), QByteArray("a?b"));
    EXPECT_EQ(utf8ToCp1252("a\xF0\x9F\x98\x80" "b"), "a?b");
    // Malformed UTF-8 never crashes and never swallows the next character.
    EXPECT_EQ(utf8ToCp1252("x\xC3"), "x?");
    EXPECT_EQ(utf8ToCp1252("\xE2\x82z"), "??z");
}
