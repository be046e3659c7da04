#include "UScript.h"

#include <gtest/gtest.h>

#include <QDateTime>

static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

struct Case {
    const char* text;
    const char* expected;
};

class Evaluator : public ::testing::Test {
protected:
    TScripting s{TRegionalSettings::PtBR(), [] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); }};

    void addConst(const QString& name, const QString& value) { s.Constants().AddNew()->SetName(name), s.Constants().GetItem(s.Constants().Count() - 1)->SetValue(value); }

    void expectAll(std::initializer_list<Case> cases)
    {
        for (const Case& c : cases) {
            EXPECT_EQ(s.Evaluate(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
        }
    }
};

TEST_F(Evaluator, ScanningOfTextAndBlocks)
{
    expectAll({
        {"ab[[@(\"x\");@(\"y\")]]cd", "abxycd"},
        {"plain text, no tags", "plain text, no tags"},
        {"a[b", "a[b"},
        {"ab[", "ab"},
        {"ab[[@(\"x\")", "ab"},
        {"ab[[@(\"x\")]", "ab"},
        {"[[]]x", "x"},
        {"[[ ; ]]x", "x"},
        {"[[@(\"a\");]]", "a"},
        {"a[[@(\"1\")]]b[[@(\"2\")]]c", "a1b2c"},
        // A single "]" inside a block is lost; the character after it stays.
        {"[[@(\"a]b\")]]", "ab"},
        // The tag scan does not know about quotes: "]]" in a literal closes.
        {"x[[@(\"a]]b\")]]", "xb\")]]"},
        {"[[@(\"a;b\",\"c,d\")]]", "a;bc,d"},
        {"[[@(\"(a, b)\")]]", "(a, b)"},
        {"[[@(  \" a b \"  ,x)]]", " a b x"},
        {"[[+(+(1,2),+(3,4))]]", "10"},
        {"[[UPPERCASE(\"abc\")]]", "ABC"},
    });
}

TEST_F(Evaluator, ErrorsReplaceTheWholeOutput)
{
    expectAll({
        {"x[[Nope()]]y", "Erro no script: A função \"Nope\" não é uma função válida."},
        {"x[[ Nope (1) ]]y", "Erro no script: A função \"Nope\" não é uma função válida."},
        {"x[[hello]]y", "Erro no script: A função \"\" não é uma função válida."},
        {"a[[@(\"ok\");%(1,0)]]b", "Erro no script: Floating point division by zero"},
        // Pre-order parse errors: the outer name is checked before its arguments.
        {"[[Bad(Worse())]]", "Erro no script: A função \"Bad\" não é uma função válida."},
        {"[[@(Bad(),Worse())]]", "Erro no script: A função \"Bad\" não é uma função válida."},
        // An error in the first block ends the scan; later blocks never run.
        {"[[%(1,0)]][[Var(\"v\",\"set\")]]", "Erro no script: Floating point division by zero"},
    });
    EXPECT_EQ(s.GetVariable("v"), "");
}

TEST_F(Evaluator, EmptyArgumentListGivesOneEmptyArgument)
{
    expectAll({{"[[UpperCase()]]", ""}, {"[[Trim()]]", ""}, {"<[[@()]]>", "<>"}});
}

TEST_F(Evaluator, EvaluateStatementRaisesInsteadOfReturningErrorText)
{
    EXPECT_EQ(s.EvaluateStatement("UpperCase(\"a\") trailing"), "A");
    EXPECT_EQ(s.EvaluateStatement(""), "");
    // Without ")", the arguments stop one character before the end.
    EXPECT_EQ(s.EvaluateStatement("@(abcd"), "abc");
    try {
        s.EvaluateStatement("Nope(1)");
        FAIL() << "no error raised";
    } catch (const EScriptError& e) {
        EXPECT_EQ(e.message(), "A função \"Nope\" não é uma função válida.");
    }
}

TEST_F(Evaluator, SiblingArgumentsRunRightToLeft)
{
    EXPECT_EQ(s.Evaluate("[[@(Var(\"v\"),++(\"v\"))]]"), "1");
    s.ClearVariables();
    EXPECT_EQ(s.Evaluate("[[@(++(\"v\"),Var(\"v\"))]]"), "");
    EXPECT_EQ(s.GetVariable("v"), "1");
    s.ClearVariables();
    // Deeper: the right subtree runs entirely before the left one.
    EXPECT_EQ(s.Evaluate("[[@(Var(\"v\"),@(Var(\"v\"),++(\"v\",2)),++(\"v\"))]]"), "33");
}

TEST_F(Evaluator, StatementsOfABlockRunInOrderAndFailAtTheirTurn)
{
    // The second statement cannot be parsed; the first has already run and
    // its change to the variable stays.
    EXPECT_EQ(s.Evaluate("[[Var(\"v\",\"7\");Nope()]]"), "Erro no script: A função \"Nope\" não é uma função válida.");
    EXPECT_EQ(s.GetVariable("v"), "7");
    // Same again from the cache.
    s.SetVariable("v", "");
    EXPECT_EQ(s.Evaluate("[[Var(\"v\",\"7\");Nope()]]"), "Erro no script: A função \"Nope\" não é uma função válida.");
    EXPECT_EQ(s.GetVariable("v"), "7");
}

TEST_F(Evaluator, ConstantReplacement)
{
    addConst("Cod", "first");
    addConst("COD", "second");
    addConst(" A", "spaced");
    addConst("S", "[[UpperCase(\"x\")]]");
    addConst("Nest", "{$Cod}");
    const struct {
        const char* text;
        const char* replaced;
    } cases[] = {
        {"<{$cod}>", "<first>"},
        {"<{$CoD}>", "<first>"},
        {"<{$ A}>", "<spaced>"},
        {"<{$A}>", "<>"},
        {"<{$}>", "<>"},
        {"<{$missing}>", "<>"},
        {"<{{$cod}>", "<{{$cod}>"},
        {"<{{{$cod}>", "<{{first>"},
        {"<{x}>", "<{x}>"},
        {"ab{", "ab"},
        {"ab{$cod", "ab"},
        {"{$Nest}", "{$Cod}"}, // values are not scanned again
        {"{$S}", "[[UpperCase(\"x\")]]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s.ReplaceConstants(c.text), QString::fromUtf8(c.replaced)) << c.text;
    // Evaluate runs script that a constant holds, and a reference may
    // stand inside a block.
    EXPECT_EQ(s.Evaluate("{$S}"), "X");
    EXPECT_EQ(s.Evaluate("[[UpperCase(\"{$cod}\")]]"), "FIRST");
}

TEST_F(Evaluator, ConstantLookupFollowsListChanges)
{
    addConst("a", "1");
    EXPECT_EQ(s.Evaluate("{$A}"), "1");
    s.Constants().GetItem(0)->SetName("b");
    EXPECT_EQ(s.Evaluate("{$A}"), "");
    EXPECT_EQ(s.Evaluate("{$B}"), "1");
    addConst("B", "2");
    s.Constants().Remove(s.Constants().GetItem(0));
    EXPECT_EQ(s.Evaluate("{$b}"), "2");
    s.ClearConstants();
    EXPECT_EQ(s.Evaluate("{$b}"), "");
}

TEST_F(Evaluator, CachedAndUncachedAgree)
{
    const char* texts[] = {
        "ab[[@(\"x\");@(\"y\")]]cd", "[[++(\"n\")]][[Var(\"n\")]]", "x[[Nope()]]", "[[%(1,0)]]", "a[b", "[[@(\"a]b\")]]",
    };
    TScripting other;
    other.SetCacheEnabled(false);
    for (int round = 0; round < 3; ++round)
        for (const char* t : texts)
            EXPECT_EQ(s.Evaluate(t), other.Evaluate(t)) << t;
    EXPECT_GT(s.CacheSize(), 0);
    EXPECT_EQ(other.CacheSize(), 0);
}

TEST_F(Evaluator, NestingDepthIsBounded)
{
    auto nested = [](int depth) {
        QString t = "[[";
        for (int i = 0; i < depth; ++i)
            t += "@(";
        t += "\"x\"";
        for (int i = 0; i < depth; ++i)
            t += ")";
        return t + "]]";
    };
    EXPECT_EQ(s.Evaluate(nested(TScripting::kMaxCallDepth)), "x");
    const QString tooDeep = "Erro no script: A expressão excede o limite de 128 chamadas aninhadas.";
    EXPECT_EQ(s.Evaluate(nested(TScripting::kMaxCallDepth + 1)), tooDeep);
    // Far deeper input, as a constant could bring, is rejected the same way
    // without exhausting the stack.
    EXPECT_EQ(s.Evaluate(nested(200000)), tooDeep);
    // Parentheses alone, without registered calls, are not nesting.
    EXPECT_TRUE(s.Evaluate("[[@(" + QString(100000, u'(') + ")]]").startsWith("Erro no script: A função"));
}

TEST_F(Evaluator, ResultsAreBounded)
{
    const QString tooLong = "Erro no script: O resultado excede o limite de 1048576 caracteres.";
    // Doubling a variable statement by statement.
    QString t = "[[Var(\"x\",\"0123456789abcdef\")";
    for (int i = 0; i < 20; ++i)
        t += ";Var(\"x\",@(Var(\"x\"),Var(\"x\")))";
    EXPECT_EQ(s.Evaluate(t + "]]"), tooLong);
    EXPECT_EQ(s.GetVariable("x").size(), 1 << 20); // the last doubling that fitted
    // One replacement that would multiply the text.
    EXPECT_EQ(s.Evaluate("[[Replace(PadLeft(\"\",\"a\",65535),\"a\",\"aaaaaaaaaaaaaaaaaaaa\",true,false)]]"), tooLong);
    // Many calls that each stay under the limit still share one budget.
    QString many = "[[Var(\"y\",PadLeft(\"\",\"b\",65535))";
    for (int i = 0; i < 300; ++i)
        many += ";Trim(Var(\"y\"))";
    EXPECT_EQ(s.Evaluate(many + "]]"), tooLong);
}

TEST_F(Evaluator, ConstantExpansionSharesTheEvaluationLimit)
{
    addConst("BIG", QString(1 << 20, u'x'));
    QString refs;
    for (int i = 0; i < 20; ++i)
        refs += "{$BIG}";
    const QString tooLong = "Erro no script: O texto com as constantes excede o limite de 16777216 caracteres.";
    // Plain text and script alike; nothing is thrown.
    EXPECT_EQ(s.Evaluate(refs), tooLong);
    EXPECT_EQ(s.Evaluate("[[@(\"a\")]]" + refs), tooLong);
    EXPECT_THROW(s.ReplaceConstants(refs), EScriptError);
    // Under the limit the text is whole, but what the constants added counts
    // toward the calls' shared budget.
    // (Sizes only: a failure must not print megabytes.)
    EXPECT_EQ(s.Evaluate(refs.left(6 * 16)).size(), 16 << 20);
    const QString withCall = s.Evaluate(refs.left(6 * 16) + "[[@(\"" + QString(100, u'a') + "\")]]");
    EXPECT_TRUE(withCall == "Erro no script: O resultado excede o limite de 1048576 caracteres.") << withCall.size();
    EXPECT_EQ(s.Evaluate(refs.left(6 * 15) + "[[@(\"a\")]]").size(), (15 << 20) + 1);
}

TEST_F(Evaluator, VariablesAreBoundedAcrossEvaluations)
{
    const QString tooMany = "Erro no script: As variáveis excedem o limite de 4096 variáveis ou 16777216 caracteres.";
    for (int i = 0; i < TScripting::kMaxVariables; ++i)
        ASSERT_EQ(s.Evaluate(QStringLiteral("[[Var(\"v%1\",\"1\")]]").arg(i)), "") << i;
    EXPECT_EQ(s.Evaluate("[[Var(\"one more\",\"1\")]]"), tooMany);
    // Reading a new name gives nothing and keeps nothing; known names still change.
    EXPECT_EQ(s.Evaluate("[[Var(\"unknown\")]]"), "");
    EXPECT_EQ(s.VariableCount(), TScripting::kMaxVariables);
    EXPECT_EQ(s.Evaluate("[[Var(\"v7\",\"2\")]][[Var(\"v7\")]]"), "2");

    // The characters of names and values are bounded as well.
    s.ClearVariables();
    const QString nine(9 << 20, u'z');
    s.SetVariable("a", nine);
    EXPECT_THROW(s.SetVariable("b", nine), EScriptError);
    EXPECT_THROW(s.SetVariable("a", nine + QString(8 << 20, u'z')), EScriptError);
    EXPECT_EQ(s.GetVariable("a").size(), nine.size());
    s.SetVariable("a", "");
    s.SetVariable("b", nine);
    EXPECT_EQ(s.VariableCount(), 2);
}

TEST_F(Evaluator, EvaluationIsReentrant)
{
    // A data source that itself evaluates a template while a statement runs.
    struct Reentrant : IScriptDataSource {
        TScripting* s = nullptr;
        std::optional<QString> FieldText(const QString& name) override
        {
            return s->Evaluate("[[UpperCase(\"" + name + "\")]]-[[@(\"inner\")]]");
        }
        std::optional<TScriptFieldTotals> FieldTotals(const QString&) override { return std::nullopt; }
    } ds;
    ds.s = &s;
    s.SetDataSource(&ds);
    EXPECT_EQ(s.Evaluate("a[[@(FieldValue(\"f\"),\"!\")]]b[[@(\"z\")]]"), "aF-inner!bz");
    s.SetDataSource(nullptr);
}

TEST(Numbers, ParseNumberChoosesTheSeparator)
{
    const struct {
        const char* text;
        double value; // NaN: not a number
    } cases[] = {
        {"1,5", 1.5}, {"1.5", 1.5},  {" 2 ", 2},      {"-3", -3},        {"1e3", 1000},
        {"1.5,2", NAN}, {"1,5.2", NAN}, {"1.000.000", NAN}, {"1,000,000", NAN}, {"abc", NAN},
        {"", NAN},   {"inf", NAN},   {"nan", NAN},   {"0x10", NAN},     {"1e999", NAN},
    };
    for (const auto& c : cases) {
        const double v = TScripting::ParseNumber(c.text);
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(v)) << c.text;
        else
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
}

TEST(Numbers, FormatNumber)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {5, "5"},
        {2.5, "2.5"},
        {1.0 / 3, "0.3333333"},
        {-0.25, "-0.25"},
        {0, "0"},
        {-0.0, "0"},
        {-1e-9, "0"},
        {6e-8, "0.0000001"},
        {123456789.123456789, "123456789.123457"},
        {1e15, "1000000000000000"},
        {1234567890123456789.0, "1234567890123460000"},
        {-2.7, "-2.7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TScripting::FormatNumber(c.value), c.text) << c.value;
    EXPECT_THROW(TScripting::FormatNumber(INFINITY), EScriptError);
    EXPECT_THROW(TScripting::FormatNumber(NAN), EScriptError);
}

TEST(Splitting, StatementsAndArguments)
{
    EXPECT_EQ(TScripting::SplitStatements("a;\"b;c\";"), (std::vector<QString>{"a", "\"b;c\"", ""}));
    EXPECT_EQ(TScripting::SplitArguments(""), (std::vector<QString>{""}));
    EXPECT_EQ(TScripting::SplitArguments(" a , f(b,c) ,\"d,e\","), (std::vector<QString>{"a", "f(b,c)", "\"d,e\"", ""}));
    EXPECT_FALSE(TScripting::IsNestedCall("\"(x)\""));
    EXPECT_FALSE(TScripting::IsNestedCall("\""));
    EXPECT_TRUE(TScripting::IsNestedCall("\"(x)"));
    EXPECT_TRUE(TScripting::IsNestedCall("f()"));
    EXPECT_FALSE(TScripting::IsNestedCall("plain"));
}

TEST(Singleton, GetScriptingIsOneEngine)
{
    EXPECT_EQ(&GetScripting(), &GetScripting());
    EXPECT_EQ(GetScripting().Registry().Count(), 34);
    EXPECT_EQ(GetScripting().Registry().GetItem(0).Name(), "lowercase");
    EXPECT_EQ(GetScripting().Registry().GetItem(33).Name(), "substring");
}

} // namespace
