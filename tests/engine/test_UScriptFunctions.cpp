#include "UScript.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QHash>

#include <map>

static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The current record and the totals, as the result-set manager would offer
// them.
class MemoryDataSource : public IScriptDataSource {
public:
    QHash<QString, QString> record; // folded name -> text
    QHash<QString, TScriptFieldTotals> totals;

    std::optional<QString> FieldText(const QString& name) override
    {
        const auto it = record.constFind(foldAsciiCase(name));
        if (it == record.constEnd())
            return std::nullopt;
        return *it;
    }
    std::optional<TScriptFieldTotals> FieldTotals(const QString& name) override
    {
        const auto it = totals.constFind(foldAsciiCase(name));
        if (it == totals.constEnd())
            return std::nullopt;
        return *it;
    }
};

struct Case {
    const char* text;
    const char* expected;
};

class Functions : public ::testing::Test {
protected:
    QDateTime now{QDate(2024, 3, 5), QTime(14, 7, 9)};
    TScripting s{TRegionalSettings::PtBR(), [this] { return now; }};
    MemoryDataSource data;

    void SetUp() override { s.SetDataSource(&data); }

    void check(std::initializer_list<Case> cases)
    {
        for (const Case& c : cases) {
            EXPECT_EQ(s.Evaluate(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
        }
    }
};

const char* kTooFew = "Erro no script: Parâmetros insuficientes. A função ";

TEST_F(Functions, LetterCaseChangesOnlyAToZ)
{
    check({
        {"[[UpperCase(\"ação\")]]", "AçãO"},
        {"[[LowerCase(\"ÀÉ ABC\")]]", "ÀÉ abc"},
        {"[[FirstUpperCase(\"joão DA  silva\")]]", "João Da  Silva"},
        {"[[FirstUpperCase(\"a\tb c\")]]", "A\tb C"},
        {"[[FirstUpperCase(\" x\")]]", " X"},
        {"[[Trim(\"  x y \")]]", "x y"},
    });
    EXPECT_EQ(s.Evaluate(QString("[[Trim(\"") + QChar(1) + "x" + QChar(31) + "\")]]"), "x");
}

TEST_F(Functions, Arithmetic)
{
    check({
        {"[[+(\"1,5\",2)]]", "3.5"},
        {"[[+(,2)]]", "2"},
        {"[[-(1,\"0.25\")]]", "0.75"},
        {"[[*(\"1,5\",\"1,5\")]]", "2.25"},
        {"[[%(10,4)]]", "2.5"},
        {"[[%(1,3)]]", "0.3333333"},
        {"[[%(1,0)]]", "Erro no script: Floating point division by zero"},
        {"[[%(0,0)]]", "Erro no script: Invalid floating point operation"},
        {"[[*(1e308,10)]]", "Erro no script: Floating point overflow"},
        {"[[+(1e308,1e308)]]", "Erro no script: Floating point overflow"},
        {"[[Int(-2.7)]]", "-2"},
        {"[[Int(\"12,9\")]]", "12"},
        {"[[Int(1e300)]]", "Erro no script: Invalid floating point operation"},
        {"[[Frac(-2.5)]]", "-0.5"},
        {"[[Frac(3)]]", "0"},
        {"[[RoundTo(2.5,0)]]", "2"},
        {"[[RoundTo(3.5,0)]]", "4"},
        {"[[RoundTo(1234,2)]]", "1200"},
        {"[[RoundTo(\"1,2345\",-2)]]", "1.23"},
        {"[[RoundTo(7.5,)]]", "8"},
        {"[[RoundTo(5,99)]]", "0"},
        {"[[+(\"1.5,2\",1)]]", "Erro no script: O valor \"1.5,2\" não é um número decimal válido."},
        {"[[+(1,abc)]]", "Erro no script: O valor \"abc\" não é um número decimal válido."},
        {"[[+(nan,1)]]", "Erro no script: O valor \"nan\" não é um número decimal válido."},
        {"[[RoundTo(1,\"1.5\")]]", "Erro no script: O valor \"1.5\" não é um número inteiro válido."},
    });
}

TEST_F(Functions, TooFewArgumentsNameTheFunction)
{
    const struct {
        const char* call;
        const char* name;
        int min;
    } cases[] = {
        {"+(1)", "+", 2},          {"-(1)", "-", 2},          {"*(1)", "*", 2},         {"%(1)", "%", 2},
        {"mask(1)", "Mask", 2},    {"Currency(1,2,3)", "Currency", 4}, {"Replace(1,2,3,4)", "Replace", 5},
        {"Cut(1,2)", "Cut", 3},    {"PadLeft(1,2)", "PadLeft", 3}, {"PadRight(1)", "PadRight", 3},
        {"RoundTo(1)", "RoundTo", 2}, {"CutLeft(1)", "CutLeft", 2}, {"CutRight(1)", "CutRight", 2},
        {"Substring(1)", "Substring", 2}, {"FormatDateTime(1)", "FormatDateTime", 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s.Evaluate(QString("[[%1]]").arg(c.call)),
                  QString::fromUtf8(kTooFew) + QString("\"%1\" espera %2.").arg(c.name).arg(c.min))
            << c.call;
}

TEST_F(Functions, PiecesOfText)
{
    check({
        {"[[Cut(\"abcdef\",2,3)]]", "bcd"},
        {"[[Cut(\"abc\",0,2)]]", "ab"},
        {"[[Cut(\"abc\",-5,9)]]", "abc"},
        {"[[Cut(\"abc\",4,1)]]", ""},
        {"[[Cut(\"abc\",2,0)]]", ""},
        {"[[Cut(\"abc\",x,y)]]", "Erro no script: O valor \"x\" não é um número inteiro válido."},
        {"[[CutLeft(\"abc\",0)]]", "a"},
        {"[[CutLeft(\"abc\",2)]]", "ab"},
        {"[[CutLeft(\"abc\",99)]]", "abc"},
        {"[[CutRight(\"abc\",9)]]", "c"},
        {"[[CutRight(\"abc\",1)]]", "abc"},
        {"[[CutRight(\"abc\",-4)]]", "abc"},
        {"[[CutLeft(\"\",3)]]", ""},
        {"[[Substring(\"ABCDEF\",-3)]]", "DEF"},
        {"[[Substring(\"ABCDEF\",2,-1)]]", "BCDE"},
        {"[[Substring(\"ABCDEF\",2,2)]]", "BC"},
        {"[[Substring(\"ABCDEF\",-99)]]", "ABCDEF"},
        {"[[Substring(\"ABCDEF\",3,-9)]]", ""},
        // Positions count characters, not bytes.
        {"[[Substring(\"ãéíõú\",2,2)]]", "éí"},
        {"[[CutLeft(\"ção\",2)]]", "çã"},
        // Whole numbers must fit in 32 bits; they never wrap.
        {"[[CutLeft(\"abc\",2147483648)]]", "Erro no script: O valor \"2147483648\" não é um número inteiro válido."},
        {"[[Substring(\"abc\",-2147483648,-2147483648)]]", ""},
        {"[[Substring(\"abc\",2147483647,2147483647)]]", ""},
    });
}

TEST_F(Functions, Padding)
{
    check({
        {"[[PadLeft(7,0,3)]]", "007"},
        {"[[PadRight(7,\"ab\",4)]]", "7abab"},
        {"[[PadLeft(\"a\",\"xy\",4)]]", "xyxya"},
        {"[[PadRight(\"abcd\",\"x\",2)]]", "abcd"},
        {"[[PadLeft(\"a\",\"\",5)]]", "a"},
        {"[[PadRight(\"a\",0,-3)]]", "a"},
        {"[[PadLeft(\"a\",0,x)]]", "Erro no script: O valor \"x\" não é um número inteiro válido."},
        {"[[PadLeft(\"a\",0,65536)]]", "Erro no script: O valor \"65536\" não é um número inteiro válido."},
        {"[[PadLeft(\"a\",0,2000000000)]]", "Erro no script: O valor \"2000000000\" não é um número inteiro válido."},
    });
    EXPECT_EQ(s.Evaluate("[[PadLeft(\"a\",0,65535)]]").size(), 65535);
}

TEST_F(Functions, Mask)
{
    check({
        {"[[Mask(\"12345678901\",\"___.___.___-__\")]]", "123.456.789-01"},
        {"[[Mask(123,\"___.___.___-__\")]]", "123"},
        {"[[Mask(123,\"(__)\")]]", "(12)3"},
        {"[[Mask(1234,\"__-\")]]", "12-34"},
        {"[[Mask(,\"(__)\")]]", ""},
        {"[[Mask(123,)]]", "Erro no script: O parâmetro 2 não pode ser uma string vazia."},
    });
}

TEST_F(Functions, ReplaceAndConcat)
{
    check({
        {"[[Replace(\"aXbXc\",\"X\",\"-\",false,false)]]", "a-bXc"},
        {"[[Replace(\"aXbXc\",\"X\",\"-\",TRUE,false)]]", "a-b-c"},
        {"[[Replace(\"aXbXc\",\"x\",\"-\",true,false)]]", "aXbXc"},
        {"[[Replace(\"aXbxc\",\"x\",\"-\",true,True)]]", "a-b-c"},
        {"[[Replace(\"Ação ação\",\"AÇÃO\",\"x\",true,true)]]", "x x"},
        {"[[Replace(\"abc\",\"\",\"-\",true,true)]]", "abc"},
        {"[[Replace(\"abc\",\"b\",\"-\",yes,no)]]", "a-c"},
        {"[[@(a,\"b\",,c)]]", "abc"},
    });
}

TEST_F(Functions, Variables)
{
    check({
        {"[[Var(\"Total\",\"12\")]]", ""},
        {"[[Var(\"TOTAL\")]]", "12"},
        {"[[++(\"n\")]][[Var(\"n\")]]", "1"},
        {"[[--(\"N\",2)]][[Var(\"n\")]]", "-1"},
        {"[[++(\"n\",\"0,5\")]][[Var(\"n\")]]", "-0.5"},
        {"[[++(\"Total\",x)]]", "Erro no script: O valor \"x\" não é um número decimal válido."},
        {"[[Var(\"t\",\"abc\")]][[++(\"t\")]]", "Erro no script: O valor \"abc\" não é um número decimal válido."},
        {"[[PadLeft(++(\"c\"),\"0\",6)]][[Var(\"c\")]]", "0000001"},
    });
    // A name holding "=" is one variable, found again by its whole name.
    s.SetVariable("a=b", "1");
    s.SetVariable("a=b", "2");
    EXPECT_EQ(s.GetVariable("A=B"), "2");
    EXPECT_EQ(s.GetVariable("a"), "");
    EXPECT_EQ(s.VariableCount(), 6); // reading "a" created it
    s.ClearVariables();
    EXPECT_EQ(s.VariableCount(), 0);
    EXPECT_EQ(s.Evaluate("[[Var(\"TOTAL\")]]"), "");
}

TEST_F(Functions, DatesFollowTheRegionalSettingsAndClock)
{
    check({
        {"[[Now()]]", "05/03/2024 14:07:09"},
        {"[[Date()]]", "05/03/2024"},
        {"[[Time()]]", "14:07:09"},
        {"[[FormatDateTime(\"05/03/2024 14:07:09\",\"yyyy-mm-dd hh:nn:ss.zzz\")]]", "2024-03-05 14:07:09.000"},
        {"[[FormatDateTime(\"05/03/2024 14:07\",\"dddd, d 'de' mmmm 'de' yy\")]]", "terça-feira, 5 de março de 24"},
        {"[[FormatDateTime(\"5/3/2024 14:07\",\"ddd mmm hh:mm\")]]", "ter mar 14:07"},
        {"[[FormatDateTime(\"05/03/2024 14:07:09\",\"h:nn am/pm A/P\")]]", "2:07 pm P"},
        {"[[FormatDateTime(\"05/03/2024 00:30\",\"hh:nn ampm\")]]", "12:30 AM"},
        {"[[FormatDateTime(\"05/03/2024 14:07:09\",\"\")]]", "05/03/2024 14:07:09"},
        {"[[FormatDateTime(\"05/03/2024\",\"c\")]]", "05/03/2024"},
        {"[[FormatDateTime(\"05/03/2024 14:07:09\",\"ddddd t tt\")]]", "05/03/2024 14:07 14:07:09"},
        {"[[FormatDateTime(\"05/03/2024\",\"dddddd\")]]", "terça-feira, 5 de março de 2024"},
        {"[[FormatDateTime(\"5/3\",\"dd/mm/yyyy\")]]", "05/03/2024"},
        {"[[FormatDateTime(\"5/3/99\",\"yyyy\")]]", "1999"},
        {"[[FormatDateTime(\"5/3/24\",\"yyyy\")]]", "2024"},
        {"[[FormatDateTime(\"2:05 PM\",\"hh:nn\")]]", "14:05"},
        {"[[FormatDateTime(\"31/02/2024\",\"dd\")]]", "Erro no script: \"31/02/2024\" não é um formato de data válido."},
        {"[[FormatDateTime(\"2024-03-05\",\"dd\")]]", "Erro no script: \"2024-03-05\" não é um formato de data válido."},
        {"[[FormatDateTime(\"05/03/2024 25:00\",\"dd\")]]", "Erro no script: \"05/03/2024 25:00\" não é um formato de data válido."},
    });
    now = QDateTime(QDate(2024, 12, 31), QTime(0, 0, 0));
    check({{"[[Now()]]", "31/12/2024"}, {"[[Time()]]", "00:00:00"}});

    // Other regional settings change every shown date.
    TRegionalSettings us = TRegionalSettings::PtBR();
    us.ShortDateFormat = "mm/dd/yyyy";
    us.DateSeparator = u'-';
    s.SetRegional(us);
    check({{"[[Date()]]", "12-31-2024"}, {"[[FormatDateTime(\"12-25-2023\",\"d/m\")]]", "25-12"}});
}

TEST_F(Functions, Currency)
{
    check({
        {"[[Currency(\"1234,5\",\"#,##0.00\",\",\",\".\")]]", "1.234,50"},
        {"[[Currency(\"1234.5\",\"#,##0.00\",\".\",\",\")]]", "1,234.50"},
        {"[[Currency(\"1234567,891\",\"#,##0.00\",\",\",\".\")]]", "1.234.567,89"},
        {"[[Currency(\"-1234,5\",\"#,##0.00;(#,##0.00)\",\",\",\".\")]]", "(1.234,50)"},
        {"[[Currency(\"-1234,5\",\"#,##0.00\",\",\",\".\")]]", "-1.234,50"},
        {"[[Currency(\"0\",\"0.00;-0.00;'zero'\",\",\",\".\")]]", "zero"},
        {"[[Currency(\"-0,001\",\"0.00\",\",\",\".\")]]", "0,00"},
        {"[[Currency(\"\",\"0.00\",\",\",\".\")]]", "0,00"},
        {"[[Currency(\"1,5\",\"0\",\",\",\".\")]]", "2"},
        {"[[Currency(\"0,5\",\"#.##\",\",\",\".\")]]", ",5"},
        {"[[Currency(\"7\",\"'R$ '0.00\",\",\",\".\")]]", "R$ 7,00"},
        {"[[Currency(\"1234,5\",\"\",\",\",\".\")]]", "1234,5"},
        {"[[Currency(\"1234,5678\",\"0.00E+00\",\",\",\".\")]]", "1,23E+03"},
        {"[[Currency(\"0,0123\",\"0.0E-0\",\",\",\".\")]]", "1,2E-2"},
        // The value is tried with the given separators, then the regional ones.
        {"[[Currency(\"2,5\",\"0.0\",\".\",\",\")]]", "2.5"},
        {"[[Currency(\"abc\",\"0\",\",\",\".\")]]", "Erro no script: O valor \"abc\" não é um número decimal válido."},
        {"[[Currency(\"1e30\",\"0\",\",\",\".\")]]", "Erro no script: O valor \"1e30\" não é um número decimal válido."},
        {"[[Currency(1,\"0\",,\".\")]]", "Erro no script: O parâmetro 3 não pode ser uma string vazia."},
        {"[[Currency(1,\"0\",\",\",)]]", "Erro no script: O parâmetro 4 não pode ser uma string vazia."},
    });
}

TEST_F(Functions, DataFunctionsReadTheRecordAndTotals)
{
    data.record.insert("nome", "Maria");
    data.record.insert("preco", "1,50");
    data.totals.insert("preco", TScriptFieldTotals{3, 4.5, 2.25, 0.75});
    data.totals.insert("texto", TScriptFieldTotals{2, 0, 0, 0});
    check({
        {"[[UpperCase(FieldValue(\"NOME\"))]]", "MARIA"},
        {"[[ResultSet(\"Nome\")]]", "Maria"},
        {"[[FieldValue(\"preco\")]]", "1,50"},
        {"[[Count(\"PRECO\")]]", "3"},
        {"[[Sum(\"preco\")]]", "4.5"},
        {"[[Max(\"preco\")]]", "2.25"},
        {"[[Min(\"preco\")]]", "0.75"},
        {"[[Sum(\"texto\")]]/[[Count(\"texto\")]]", "0/2"},
        {"[[FieldValue(\"idade\")]]", "Erro no script: O campo \"idade\" não é válido."},
        {"[[Sum(\"nome\")]]", "Erro no script: O campo \"nome\" não é válido."},
    });
    s.SetDataSource(nullptr);
    check({{"[[FieldValue(\"nome\")]]", "Erro no script: O campo \"nome\" não é válido."},
           {"[[Count(\"preco\")]]", "Erro no script: O campo \"preco\" não é válido."}});
}

TEST(Regional, NumbersForDisplay)
{
    const TRegionalSettings rs = TRegionalSettings::PtBR();
    const struct {
        double v;
        const char* text;
    } cases[] = {{1.5, "1,5"}, {-2, "-2"}, {0.1 + 0.2, "0,3"}, {1e20, "1E20"}, {1.5e-5, "1,5E-5"}, {123456789012.25, "123456789012,25"}};
    for (const auto& c : cases)
        EXPECT_EQ(formatRegionalNumber(c.v, rs), c.text) << c.v;
}

} // namespace
