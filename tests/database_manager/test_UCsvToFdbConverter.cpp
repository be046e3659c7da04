#include "UCsvToFdbConverter.h"

#include "DobrunDbFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace dobrun;
using dobruntest::DobrunDb;

namespace {

QStringList split(TCSVToFDBConverter& c, const char* line)
{
    return c.SplitLine(QString::fromUtf8(line));
}

} // namespace

TEST(CsvSplit, DelimitedFieldsKeepTheirInnerQuotes)
{
    TCSVToFDBConverter c{QSqlDatabase()};
    c.QuoteChar = QChar(u'\'');
    EXPECT_EQ(split(c, "a;'b;c';'d'"), (QStringList{"a", "b;c", "d"}));
    EXPECT_EQ(split(c, "'x''y'"), QStringList{"x''y"});
    EXPECT_EQ(split(c, " 'w' ;x"), (QStringList{"'w'", "x"})) << "quotes go before trimming";
    EXPECT_EQ(split(c, ""), QStringList{""});
    EXPECT_EQ(split(c, ";;"), (QStringList{"", "", ""}));
    EXPECT_EQ(split(c, "'"), QStringList{"'"}) << "a lone quote is too short to strip";

    c.TrimFields = false;
    c.QuoteChar.reset();
    c.Separator = u',';
    EXPECT_EQ(split(c, " a ,\"b,c\""), (QStringList{" a ", "\"b", "c\""})) << "no text delimiter";
}

TEST(CsvSplit, FixedWidths)
{
    TCSVToFDBConverter c{QSqlDatabase()};
    c.FixedWidth = true;
    EXPECT_THROW(split(c, "abc"), EDbError);
    c.ColumnWidths = {5, 5, 5};
    EXPECT_EQ(split(c, "abcdefg"), QStringList{"abcde"});
    EXPECT_EQ(split(c, "abcdefghijklmnopq"), (QStringList{"abcde", "fghij", "klmno"}));
    EXPECT_EQ(split(c, "abcdefghijkl"), (QStringList{"abcde", "fghij", "kl"})) << "a short last field";
    c.ColumnWidths = {3, 4};
    EXPECT_EQ(split(c, " a  b  "), (QStringList{"a", "b"}));
}

TEST(CsvWizard, WidthsNamesAndChecks)
{
    const struct {
        const char* in;
        const char* out;
        bool valid;
    } widths[] = {{",,3,,4,", "3,4", true}, {",", "", true}, {"5,5,5", "5,5,5", true}, {"5;5", "5;5", false},
                  {"1, 2", "1, 2", false}};
    for (const auto& w : widths) {
        QString t = QString::fromUtf8(w.in);
        EXPECT_EQ(CleanWidthsText(t), w.valid) << w.in;
        EXPECT_EQ(t, QString::fromUtf8(w.out)) << w.in;
    }
    EXPECT_EQ(ParseColumnWidths(QStringLiteral("3,0,12")), (TCSVFileColumnsWidth{3, 1, 12}));
    EXPECT_TRUE(ParseColumnWidths(QStringLiteral("3;4")).isEmpty());

    EXPECT_EQ(ParseManualFieldNames(QStringLiteral(" id , nome,, cidade ")), (QStringList{"id", "nome", "cidade"}));
    EXPECT_EQ(ParseManualFieldNames(QStringLiteral(",a,b,")), (QStringList{",a", "b,"}))
        << "the first and last characters never separate";

    const struct {
        TCsvWizardInput in;
        const char* error;
    } checks[] = {
        {{" ", false, true, ";", ""}, "Não foi especificado um nome para a nova tabela."},
        {{"T", false, true, "", ""}, "Não foi especificado um separador de campo."},
        {{"T", false, false, "", ""}, ""},
        {{"T", true, true, ";", ""}, "As larguras de campos são inválidas."},
        {{"T", true, true, ";", "3,x"}, "As larguras de campos são inválidas."},
        {{"T", true, true, ";", ",,3,4"}, ""},
    };
    for (auto c : checks)
        EXPECT_EQ(ValidateCsvSettings(c.in), QString::fromUtf8(c.error)) << c.error;
}

class CsvImport : public DobrunDb {
protected:
    TCSVToFDBConverter& converterFor(const char* name, const QByteArray& bytes)
    {
        const QString path = dir.file(QString::fromUtf8(name));
        testsupport::writeAll(path, bytes);
        conv = std::make_unique<TCSVToFDBConverter>(dm->Database());
        conv->SetFileName(path);
        return *conv;
    }
    std::unique_ptr<TCSVToFDBConverter> conv;
};

TEST_F(CsvImport, HeaderNamesQuotedLinesAndShortRows)
{
    // cód;(empty);1x in code page 1252, a quoted field over two lines, a
    // short row, a row of separators only and a ":1" that is no parameter.
    auto& c = converterFor("2024-vendas.csv", "c\xF3" "d;;1x\r\n"
                                              "a;\"linha 1\r\nlinha 2\";O'Brien\r\n"
                                              ";;\r\n"
                                              "so um\r\n"
                                              "\n"
                                              "12:30;:1;\xE9\r\n");
    EXPECT_EQ(c.TableName, QStringLiteral("T2024_vendas"));
    EXPECT_EQ(c.CountLines(), 7);
    ASSERT_TRUE(c.Execute());
    QStringList cols;
    dm->GetTableColumns(QStringLiteral("T2024_VENDAS"), cols, true);
    EXPECT_EQ(cols, (QStringList{"C_D=VARCHAR 200", "CAMPO_2=VARCHAR 200", "CAMPO_1X=VARCHAR 200"}));
    EXPECT_EQ(rows("SELECT * FROM T2024_VENDAS"),
              (QStringList{"a|linha 1\r\nlinha 2|O'Brien", "so um||", QString::fromUtf8("12:30|:1|é")}));
    EXPECT_EQ(c.LineNumber, 6) << "the quoted line break belongs to its field";
}

TEST_F(CsvImport, ManualNamesAndFixedWidths)
{
    auto& c = converterFor("fixo.txt", "abcdefghij\r\n  x  yy   \r\n");
    c.FixedWidth = true;
    c.ColumnWidths = {5, 5};
    c.FirstLineNames = false;
    c.ManualFieldNames = {"PRIMEIRO"};
    QStringList names;
    c.OpenFile();
    EXPECT_EQ(c.BuildCreateTableSql(&names),
              QStringLiteral("CREATE TABLE fixo(\n\nPRIMEIRO VARCHAR(200),\r\nCAMPO_2 VARCHAR(200))"));
    c.CloseFile();
    ASSERT_TRUE(c.Execute());
    EXPECT_EQ(rows("SELECT * FROM FIXO"), (QStringList{"abcde|fghij", "x|yy"})) << "the first line is data";

    const TCSVToFDBConverter::TPreview p = c.FillPreview(100);
    EXPECT_EQ(p.header, (QStringList{"PRIMEIRO", "CAMPO_2"}));
    EXPECT_EQ(p.rows.size(), 2);
}

TEST_F(CsvImport, RefusalsNameTheProblem)
{
    const struct {
        const char* file;
        QByteArray bytes;
        bool firstLineNames;
        QStringList manual;
        const char* message;
    } cases[] = {
        {"a.csv", "order;b\r\n1;2\r\n", true, {},
         "Nome do campo 0 (order) inválido: \r\n Palavra é um identificador SQL"},
        {"b.csv", "x;order\r\n", true, {}, "Nome do campo 1 (order) inválido: \r\n Palavra é um identificador SQL"},
        {"c.csv", "\r\nx\r\n", true, {}, "A primeira linha do arquivo é inválida."},
        {"d.csv", "x\r\n", false, {"a", "1b"},
         "Nome do campo (1b) inválido: \r\n Primeiro caractere do identificador não é uma letra"},
        {"e.csv", "x\r\n", false, {"a", "a"},
         "Nome do campo (a) inválido: \r\nNome do campo duplicado (dois campos com o mesmo nome)!"},
        {"f.csv", "a;a\r\n", true, {}, "Erro ao tentar criar tabela \"f\" com os campos \"a\", \"a\""},
    };
    for (const auto& k : cases) {
        auto& c = converterFor(k.file, k.bytes);
        c.FirstLineNames = k.firstLineNames;
        c.ManualFieldNames = k.manual;
        try {
            c.Execute();
            ADD_FAILURE() << k.file << " was imported";
        } catch (const std::exception& e) {
            EXPECT_EQ(QString::fromStdString(e.what()), QString::fromUtf8(k.message)) << k.file;
        }
    }
    auto& bad = converterFor("select.csv", "a\r\n");
    try {
        bad.Execute();
        ADD_FAILURE();
    } catch (const EInvalidIdentifier& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Nome de tabela (select) inválido: \r\n Palavra é um identificador SQL"));
    }
    QStringList names;
    dm->GetTableNames(names);
    EXPECT_TRUE(names.isEmpty()) << names.join(u',').toStdString();
}

TEST_F(CsvImport, AnExistingTableIsKeptUnlessTheUserAgrees)
{
    exec("CREATE TABLE CLIENTES (ANTIGO VARCHAR(5))");
    exec("INSERT INTO CLIENTES VALUES ('keep')");
    auto& c = converterFor("clientes.csv", "nome\r\nAna\r\n");
    c.ConfirmReplace = [](const QString&) { return false; };
    EXPECT_FALSE(c.Execute());
    EXPECT_EQ(rows("SELECT * FROM CLIENTES"), QStringList{"keep"});

    // A file that cannot become a table never touches the old one.
    auto& broken = converterFor("clientes.csv", "order\r\nAna\r\n");
    broken.ConfirmReplace = [](const QString&) { return true; };
    EXPECT_THROW(broken.Execute(), EInvalidIdentifier);
    EXPECT_EQ(rows("SELECT * FROM CLIENTES"), QStringList{"keep"});

    auto& ok = converterFor("clientes.csv", "nome\r\nAna\r\n");
    ok.ConfirmReplace = [](const QString&) { return true; };
    EXPECT_TRUE(ok.Execute());
    EXPECT_EQ(rows("SELECT NOME FROM CLIENTES"), QStringList{"Ana"});

    // A refused row reports the line and leaves the old table as it was.
    QByteArray big = "outro\r\nBia\r\n" + QByteArray(201, 'x') + "\r\nCaio\r\n";
    auto& tooLong = converterFor("clientes.csv", big);
    tooLong.ConfirmReplace = [](const QString&) { return true; };
    EXPECT_THROW(tooLong.Execute(), EDbError);
    EXPECT_EQ(tooLong.LineNumber, 3);
    EXPECT_EQ(rows("SELECT NOME FROM CLIENTES"), QStringList{"Ana"});
    // So does an abort.
    auto& aborted = converterFor("clientes.csv", "outro\r\nBia\r\n");
    aborted.ConfirmReplace = [](const QString&) { return true; };
    aborted.Aborted = [] { return true; };
    EXPECT_THROW(aborted.Execute(), EDbError);
    EXPECT_EQ(rows("SELECT NOME FROM CLIENTES"), QStringList{"Ana"});

    // Too long in bytes on the way to the engine (three per euro sign).
    auto& wide = converterFor("clientes.csv", "nome\r\n" + QByteArray(300, '\x80') + "\r\n");
    wide.ConfirmReplace = [](const QString&) { return true; };
    EXPECT_THROW(wide.Execute(), EDbError);
    EXPECT_EQ(wide.LineNumber, 2);
    // Into a new name, a failure leaves no table.
    auto& fresh = converterFor("novos.csv", "nome\r\nBia\r\n" + QByteArray(201, 'x') + "\r\n");
    EXPECT_THROW(fresh.Execute(), EDbError);
    QStringList names;
    dm->GetTableNames(names);
    EXPECT_EQ(names, QStringList{"CLIENTES"});

    // 200 of them fit: the limit is in characters.
    auto& fits = converterFor("clientes.csv", "nome\r\n" + QByteArray(200, '\x80') + "\r\n");
    fits.ConfirmReplace = [](const QString&) { return true; };
    EXPECT_TRUE(fits.Execute());
    EXPECT_EQ(rows("SELECT NOME FROM CLIENTES"), QStringList{QString(200, QChar(0x20AC))});
}

TEST_F(CsvImport, PreviewShowsTheHeaderAndLimitPlusOneRows)
{
    QByteArray bytes = "id;nome\r\n";
    for (int i = 0; i < 150; ++i)
        bytes += QByteArray::number(i) + ";n" + QByteArray::number(i) + "\r\n";
    auto& c = converterFor("muitos.csv", bytes);
    int calls = 0;
    c.OnProgress = [&](int, int max) {
        ++calls;
        EXPECT_EQ(max, 151);
    };
    const auto p = c.FillPreview(100);
    EXPECT_EQ(p.header, (QStringList{"id", "nome"}));
    EXPECT_EQ(p.rows.size(), 101);
    EXPECT_EQ(p.rows.last(), (QStringList{"100", "n100"}));
    EXPECT_GT(calls, 0);
    EXPECT_EQ(c.SampleText().count(QStringLiteral("\r\n")), 30);
}

TEST_F(CsvImport, Utf8FilesAreRecognisedAndRead)
{
    const struct {
        const char* what;
        QByteArray head;
        TCsvEncoding expected;
    } detect[] = {
        {"byte-order mark", "\xEF\xBB\xBFid;nome\r\n", TCsvEncoding::Utf8},
        {"valid UTF-8", "Jos\xC3\xA9 da Silva\r\n", TCsvEncoding::Utf8},
        {"a sequence cut at the end of the sample", "Jos\xC3\xA9 \xC3", TCsvEncoding::Utf8},
        {"1252 text", "Jos\xE9 da Silva\r\n", TCsvEncoding::Cp1252},
        {"plain ASCII", "id;nome\r\n", TCsvEncoding::Cp1252},
        {"an overlong form", "\xC0\xAF", TCsvEncoding::Cp1252},
    };
    for (const auto& d : detect)
        EXPECT_EQ(DetectCsvEncoding(d.head), d.expected) << d.what;

    auto& bom = converterFor("pessoas.csv", "\xEF\xBB\xBFid;nome\r\n1;Jos\xC3\xA9 da Silva\r\n");
    EXPECT_EQ(bom.Encoding, TCsvEncoding::Utf8);
    ASSERT_TRUE(bom.Execute());
    QStringList cols;
    dm->GetTableColumns(QStringLiteral("PESSOAS"), cols, false);
    EXPECT_EQ(cols, (QStringList{"ID", "NOME"})) << "the mark is no part of the first name";
    EXPECT_EQ(rows("SELECT NOME FROM PESSOAS"), QStringList{QString::fromUtf8("José da Silva")});

    // UTF-8 chosen for a file that is not: the line is named.
    auto& wrong = converterFor("outras.csv", "id;nome\r\n1;ok\r\n2;Jos\xE9\r\n");
    wrong.Encoding = TCsvEncoding::Utf8;
    try {
        wrong.Execute();
        ADD_FAILURE() << "imported";
    } catch (const EDbError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("A linha 3 não é texto UTF-8 válido"))) << e.what();
    }
}

TEST_F(CsvImport, AnUnclosedQuoteIsBoundedAndNamesItsLine)
{
    QByteArray bytes = "id;nome\r\n1;a\r\n2;\"sem fim\r\n";
    const QByteArray filler = QByteArray(1000, 'x') + "\r\n";
    while (bytes.size() < kMaxCsvRecordBytes + 200000)
        bytes += filler;
    auto& c = converterFor("aspas.csv", bytes);
    try {
        c.Execute();
        ADD_FAILURE() << "imported";
    } catch (const EDbError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("O texto entre aspas aberto na linha 3 não se fecha: passa do limite "
                                              "de 1048576 bytes por linha"));
    }
    // A quoted field within the bound is read whole, line breaks and all.
    auto& ok = converterFor("aspas2.csv", "id;nome\r\n1;\"a\r\nb\r\nc\"\r\n");
    ASSERT_TRUE(ok.Execute());
    EXPECT_EQ(rows("SELECT NOME FROM ASPAS2"), QStringList{"a\r\nb\r\nc"});
}

TEST_F(CsvImport, AFifoIsRefusedInsteadOfWaitedOn)
{
    const QString fifo = dir.file("cano.csv");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    TCSVToFDBConverter c(dm->Database());
    c.SetFileName(fifo);
    EXPECT_EQ(c.CountLines(), 0);
    EXPECT_TRUE(c.SampleText().isEmpty());
    try {
        c.Execute();
        ADD_FAILURE() << "imported";
    } catch (const EDbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("não é um arquivo comum"))) << e.what();
    }
}
