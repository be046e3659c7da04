#include "DataProtection.h"
#include "Error.h"
#include "FixedFormat.h"
#include "IniFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

// Every way of building an error gives the same text to message() and,
// as UTF-8, to what(); code that catches std::runtime_error still sees it.
TEST(Error, MessageAndWhatCarryTheSameText)
{
    const QString text = QStringLiteral("O caminho especificado é inacessível: «ação» €");
    const std::string utf8 = text.toStdString();
    const plat::Error fromQString(text);
    const plat::Error fromChars(utf8.c_str());
    const plat::Error fromString(utf8);
    for (const plat::Error* e : {&fromQString, &fromChars, &fromString}) {
        EXPECT_EQ(e->message(), text);
        EXPECT_STREQ(e->what(), utf8.c_str());
    }
    try {
        throw plat::IniFileError(text);
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), utf8.c_str());
    }
    EXPECT_TRUE(plat::Error(QString()).message().isEmpty());
    EXPECT_EQ(std::strlen(plat::Error(QString()).what()), 0u);
}

TEST(Error, ClassNameIsTheClassesOwnWithoutNamespace)
{
    const auto nameOf = [](const plat::Error& e) { return e.className(); };
    EXPECT_EQ(nameOf(plat::Error("x")), QStringLiteral("Error"));
    EXPECT_EQ(nameOf(plat::IniFileError("x")), QStringLiteral("IniFileError"));
    EXPECT_EQ(nameOf(plat::ProtectionError("x")), QStringLiteral("ProtectionError"));
    // Printed under the name it has always had.
    EXPECT_EQ(nameOf(plat::ConversionError("x")), QStringLiteral("EConvertError"));
}
