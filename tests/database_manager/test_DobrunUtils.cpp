#include "DobrunUtils.h"
#include "UMainDataModule.h"

#include <gtest/gtest.h>

using namespace dobrun;

TEST(DobrunIdentifiers, NormalizeReplacesEveryNonIdentifierCharacter)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"meus dados", "meus_dados"}, {"preço", "pre_o"}, {"cód", "c_d"}, {"", ""},
        {"a-b.c", "a_b_c"},           {"ok_1", "ok_1"},   {"€x", "_x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizedIdentifier(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(DobrunIdentifiers, CheckReportsTheFirstBrokenRule)
{
    const struct {
        const char* in;
        const char* message; // null: valid
    } cases[] = {
        {"", "Identificador em branco"},
        {"1abc", "Primeiro caractere do identificador não é uma letra"},
        {"_abc", "Primeiro caractere do identificador não é uma letra"},
        {"a-b", "Identificador contém caractere não-alfanumérico na posição 2"},
        // The character rule comes before the first-letter rule.
        {"1 b", "Identificador contém caractere não-alfanumérico na posição 2"},
        {"aç", "Identificador contém caractere não-alfanumérico na posição 2"},
        {"Select", "Palavra é um identificador SQL"},
        {"ORDER", "Palavra é um identificador SQL"},
        {"all", "Palavra é um identificador SQL"},
        {"orders", nullptr},
        {"CLIENTES", nullptr},
        {"date", nullptr}, // not one of the designer's words
    };
    for (const auto& c : cases) {
        const QString in = QString::fromUtf8(c.in);
        if (!c.message) {
            EXPECT_NO_THROW(CheckIdentifier(in)) << c.in;
            EXPECT_TRUE(IsValidIdentifier(in)) << c.in;
            continue;
        }
        try {
            CheckIdentifier(in);
            ADD_FAILURE() << c.in << " passed";
        } catch (const EInvalidIdentifier& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message)) << c.in;
        }
        EXPECT_FALSE(IsValidIdentifier(in)) << c.in;
    }
}

TEST(DobrunIdentifiers, StoredNamesAreQuotedWhenTheyNeedIt)
{
    EXPECT_EQ(QuoteIdentifier(QStringLiteral("A\"B")), QStringLiteral("\"A\"\"B\""));
    EXPECT_EQ(StoredNameSql(QStringLiteral("CLIENTES")), QStringLiteral("CLIENTES"));
    EXPECT_EQ(StoredNameSql(QStringLiteral("clientes")), QStringLiteral("\"clientes\""));
    EXPECT_EQ(StoredNameSql(QStringLiteral("MY TABLE")), QStringLiteral("\"MY TABLE\""));
    EXPECT_EQ(StoredNameSql(QStringLiteral("DATE")), QStringLiteral("\"DATE\""));
    EXPECT_TRUE(IsFirebirdReservedWord(QStringLiteral("value")));
    EXPECT_FALSE(IsFirebirdReservedWord(QStringLiteral("nome")));
}

TEST(DobrunScript, SplitsLikeTheDelimitedList)
{
    const struct {
        const char* script;
        QStringList statements;
    } cases[] = {
        {"", {}},
        {"   \r\n ", {}},
        {"\"A B\";\r\n\"C \"\"D\"\"\";\r\n", {"A B", "C \"D\""}},
        {"\"ALTER TABLE T DROP X\";\r\n\"ALTER TABLE T ADD Y INTEGER\";\r\n",
         {"ALTER TABLE T DROP X", "ALTER TABLE T ADD Y INTEGER"}},
        // Unquoted text ends at each blank.
        {"DROP TABLE T", {"DROP", "TABLE", "T"}},
        {"a;b", {"a", "b"}},
        // A final ';' adds one empty statement.
        {"a;", {"a", ""}},
        {"\"a\";", {"a", ""}},
        {"a;;b", {"a", "", "b"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitScript(QString::fromUtf8(c.script)), c.statements) << c.script;
}
