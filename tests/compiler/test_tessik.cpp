// The compiler program run as a caller runs it: arguments in, standard
// output bytes and exit code out. No display: every window a print would
// need makes the run fail rather than wait.

#include "CompilerFixture.h"
#include "DbFixture.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace comptest;

namespace {

const QByteArray kUsage =
    "<FILE> [-help] [-m P|V] [-gc] [-sc <CONST_STR>] [-c A|U <CONN_STR>]\r\n"
    "\r\n"
    "  FILE   Caminho do arquivo\r\n"
    "  -help  Exibe esta ajuda\r\n"
    "  -m     Modo de impressao:\r\n"
    "           Use P para imprimir (padrao),\r\n"
    "           Use V para visualizar na tela\r\n"
    "           Use Z para impress\xc3\xa3o em modo ZPL-II (impressoras Zebra)\r\n"
    "           Use A para impress\xc3\xa3o em modo PPLA (impressoras Argox)\r\n"
    "           Use E para impress\xc3\xa3o em modo EPL2 (impressoras Eltron)\r\n"
    "  -gc    Retorna as definicoes de constantes do arquivo\r\n"
    "  -li    Lista os arquivos do diret\xc3\xb3rio especificado em FILE\r\n"
    "  -sc    Define as constantes com base em CONST_STR\r\n"
    "  -c     Define as informacoes de conexao de bd:\r\n"
    "           Use A para conectar a partir das definicoes do arquivo se existirem, ou de CONN_STR caso "
    "contrario (padrao),\r\n"
    "           Use U para conectar a partir das definicoes em CONN_STR somente\r\n"
    "\r\n";

const QByteArray kTwoConstants = "'NAME1'='VALUE1' {\r\n"
                                 "};\r\n"
                                 "'NAME2'='VALUE2' {\r\n"
                                 "'KEY1'='V1',\r\n"
                                 "'KEY2'='V2'\r\n"
                                 "}\r\n";

// A label without a connection asks for the command line's connection,
// which names no driver: the connect fails, nobody answers "print anyway",
// and the run ends with the connect failure.
const QByteArray kNoDriver = "Driver de banco de dados não suportado: \"user_custom\".\r\n";

class Tessik : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new testsupport::TempDir;
        LabelSample two;
        two.consts = {{"NAME1", "VALUE1", {}}, {"NAME2", "VALUE2", {{"KEY1", "V1"}, {"KEY2", "V2"}}}};
        writeLabel(path("two.lfx"), two);
        writeLabel(path("none.lfx"), LabelSample{});
        LabelSample quote;
        quote.consts = {{"CLIENTE", "D'Ávila", {}}};
        writeLabel(path("quote.lfx"), quote);
        testsupport::writeAll(path("bad.lfx"), "not a label file");

        QDir(dir->path()).mkpath("lst/sub");
        QDir(dir->path()).mkpath("empty");
        LabelSample b;
        b.name = "Gôndola";
        b.author = "Ana";
        b.date = QDate(2023, 12, 31);
        b.parentMenu = "Estoque";
        b.module = "Vendas";
        b.description = "Preço";
        b.revisor = "Rui";
        b.comment = "ok";
        // Written in reverse order: the listing must not depend on it.
        writeLabel(path("lst/b.lfx"), b);
        writeLabel(path("lst/a.lfx"), LabelSample{});
        writeLabel(path("lst/C.LFX"), LabelSample{});
        writeLabel(path("lst/sub/d.lfx"), LabelSample{});
        testsupport::writeAll(path("lst/notes.txt"), "x");
        QDir(dir->path()).mkpath("lstbad");
        writeLabel(path("lstbad/a.lfx"), LabelSample{});
        testsupport::writeAll(path("lstbad/b.lfx"), "not a label file");
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }

    static QString path(const QString& name) { return dir->file(name); }

    ProcessResult run(const QStringList& args) { return runTessik(args, home.path()); }

    static testsupport::TempDir* dir;
    testsupport::TempDir home;
};

testsupport::TempDir* Tessik::dir = nullptr;

struct ArgCase {
    const char* name;
    QStringList args; // "@x" stands for the fixture file x
    QByteArray out;
    int exitCode;
};

void PrintTo(const ArgCase& c, std::ostream* os) { *os << c.name; }

} // namespace

TEST_F(Tessik, ArgumentsGiveTheirOutputAndExitCode)
{
    const std::vector<ArgCase> cases = {
        {"no arguments: usage", {}, kUsage, 0},
        {"-help alone is taken as the file", {"-help"}, "Arquivo nao encontrado\r\n", 1},
        {"file then -help: usage", {"@two.lfx", "-help"}, kUsage, 0},
        {"-help stops the walk", {"@two.lfx", "-help", "-gc"}, kUsage, 0},
        {"missing file, print", {"@nothing.lfx"}, "Arquivo nao encontrado\r\n", 1},
        {"missing file, ZPL", {"@nothing.lfx", "-m", "z"}, "Arquivo nao encontrado\r\n", 1},
        {"a folder is no label file", {"@lst"}, "Arquivo nao encontrado\r\n", 1},
        {"missing file, constants: nothing written", {"@nothing.lfx", "-gc"}, "", 1},
        {"constants", {"@two.lfx", "-gc"}, kTwoConstants, 0},
        {"constants, switch in any case", {"@two.lfx", "-GC"}, kTwoConstants, 0},
        {"no constants: one empty line", {"@none.lfx", "-gc"}, "\r\n", 0},
        {"later mode wins: -m V after -gc", {"@two.lfx", "-gc", "-m", "V"}, kNoDriver, 3},
        {"later mode wins: -gc after -m V", {"@two.lfx", "-m", "V", "-gc"}, kTwoConstants, 0},
        {"-m P keeps the printer mode", {"@two.lfx", "-m", "P"}, kNoDriver, 3},
        {"-m with an unknown letter keeps the mode", {"@two.lfx", "-gc", "-m", "Q"}, kTwoConstants, 0},
        {"-m skips its value even when it is a switch", {"@two.lfx", "-m", "-gc"}, kNoDriver, 3},
        {"-sc value is skipped", {"@two.lfx", "-sc", "-gc"}, kNoDriver, 3},
        {"-c skips two arguments", {"@two.lfx", "-c", "U", "-gc"}, kNoDriver, 3},
        {"toolkit options are ordinary arguments", {"-platform", "xcb"}, "Arquivo nao encontrado\r\n", 1},
        {"unknown arguments are ignored", {"@two.lfx", "-reverse", "-gc", "extra"}, kTwoConstants, 0},
        {"empty folder: one empty line", {"@empty", "-li"}, "\r\n", 0},
        {"missing folder: one empty line", {"@nowhere", "-li"}, "\r\n", 0},
    };
    for (const ArgCase& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList args;
        for (const QString& a : c.args)
            args << (a.startsWith('@') ? path(a.mid(1)) : a);
        const ProcessResult r = run(args);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.out.toStdString(), c.out.toStdString());
        EXPECT_EQ(r.exitCode, c.exitCode);
    }
}

TEST_F(Tessik, ListingShowsTheLabelsOfTheFolderSortedByName)
{
    const ProcessResult r = run({path("lst"), "-li"});
    ASSERT_TRUE(r.finished);
    const QString base = path("lst");
    const QByteArray empty = "nome=Etiqueta\r\nautor=\r\ndatamod=2024-03-05\r\nmenupai=\r\nmodulo=\r\ndescr=\r\n"
                             "revisor=\r\ncomentario=\r\n";
    const QByteArray expected = "\r\n[" + (base + "/a.lfx").toUtf8() + "]\r\n" + empty + "\r\n["
        + (base + "/b.lfx").toUtf8()
        + "]\r\nnome=G\xc3\xb4ndola\r\nautor=Ana\r\ndatamod=2023-12-31\r\nmenupai=Estoque\r\nmodulo=Vendas\r\n"
          "descr=Pre\xc3\xa7o\r\nrevisor=Rui\r\ncomentario=ok\r\n"
        + "\r\n";
    EXPECT_EQ(r.out.toStdString(), expected.toStdString());
    EXPECT_EQ(r.exitCode, 0);
}

TEST_F(Tessik, UnreadableLabelsFailWithTheirMessage)
{
    // Print and constants modes: the message, never "OK", exit 3.
    for (const QStringList& args : {QStringList{path("bad.lfx")}, QStringList{path("bad.lfx"), "-m", "Z"},
                                    QStringList{path("bad.lfx"), "-gc"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const ProcessResult r = run(args);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 3);
        EXPECT_FALSE(r.out.contains("OK"));
        EXPECT_TRUE(r.out.endsWith("\r\n"));
        EXPECT_GT(r.out.size(), 2);
    }
    // Listing: nothing of the labels read before, the failure's class and
    // message on one line, exit 1.
    const ProcessResult r = run({path("lstbad"), "-li"});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.startsWith("EFileStreamerError: ")) << r.out.toStdString();
    EXPECT_EQ(r.out.count("\r\n"), 1);
    EXPECT_FALSE(r.out.contains("nome="));
}

TEST_F(Tessik, ConstantThatTheTextCannotCarryFails)
{
    const ProcessResult r = run({path("quote.lfx"), "-gc"});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(r.out.contains("CLIENTE")) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains("'CLIENTE'="));
}

TEST_F(Tessik, WritesNothingIntoTheUserFolder)
{
    for (const QStringList& args : {QStringList{path("two.lfx"), "-gc"}, QStringList{path("lst"), "-li"},
                                    QStringList{path("two.lfx"), "-m", "Z"}}) {
        ASSERT_TRUE(run(args).finished);
    }
    const QDir user(home.path() + "/Pelmoric Ravuna");
    for (const QString& name : user.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        EXPECT_NE(name, "settings.ini");
        EXPECT_NE(name, "debug-imgs");
    }
}

// A display that is named but cannot be reached is no display: the modes
// that need no window work, the print modes fail with their reason.
TEST_F(Tessik, UnreachableDisplayIsNoDisplay)
{
    using Env = std::vector<std::pair<QString, QString>>;
    const std::vector<std::pair<const char*, Env>> displays = {
        {"X display", {{"DISPLAY", ":7391"}}},
        {"Wayland display", {{"WAYLAND_DISPLAY", "ravuna-no-such-display"}}},
        {"both", {{"DISPLAY", ":7391"}, {"WAYLAND_DISPLAY", "ravuna-no-such-display"}}},
        {"X platform asked for", {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":7391"}}},
    };
    const std::vector<ArgCase> cases = {
        {"usage", {}, kUsage, 0},
        {"constants", {"@two.lfx", "-gc"}, kTwoConstants, 0},
        {"listing", {"@empty", "-li"}, "\r\n", 0},
        {"preview", {"@two.lfx", "-m", "V"}, kNoDriver, 3},
    };
    for (const auto& [display, env] : displays)
        for (const ArgCase& c : cases) {
            SCOPED_TRACE(std::string(display) + ", " + c.name);
            QStringList args;
            for (const QString& a : c.args)
                args << (a.startsWith('@') ? path(a.mid(1)) : a);
            const ProcessResult r = runTessik(args, home.path(), env);
            ASSERT_TRUE(r.finished);
            EXPECT_EQ(r.out.toStdString(), c.out.toStdString());
            EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        }
}

// A result the caller never got is no success: a full disk fails the
// run, with the reason on standard error.
TEST_F(Tessik, OutputThatCannotBeWrittenFails)
{
    for (const QStringList& args : {QStringList{}, QStringList{path("two.lfx"), "-gc"}, QStringList{path("empty"), "-li"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const ProcessResult r = runTessik(args, home.path(), {}, QStringLiteral("/dev/full"));
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 3);
        EXPECT_TRUE(QString::fromUtf8(r.err).contains("saída padrão")) << r.err.toStdString();
    }
    // Failures keep their own code.
    const ProcessResult r = runTessik({path("nothing.lfx")}, home.path(), {}, QStringLiteral("/dev/full"));
    EXPECT_EQ(r.exitCode, 1);
}

TEST_F(Tessik, StoredStatementsThatAreNoQueryFailWithoutRunningOrCrashing)
{
    testsupport::TempDatabase db(testsupport::TempDatabase::Firebird);
    db.exec("CREATE TABLE T (ID INTEGER)");
    db.exec("INSERT INTO T VALUES (1)");
    db.exec("CREATE PROCEDURE P1 AS BEGIN DELETE FROM T; END");
    db.conn.Close();
    const QString conn = "getSQLDriverINTERBASE dbxint.dll fbclient.dll '" + db.path() + "' SYSDBA x";
    const char* statements[] = {"EXECUTE PROCEDURE P1", "EXECUTE BLOCK AS BEGIN DELETE FROM T; END", "DELETE FROM T",
                                "DROP TABLE T"};
    int n = 0;
    for (const char* sql : statements) {
        SCOPED_TRACE(sql);
        LabelSample sample;
        sample.sql = QString::fromUtf8(sql);
        const QString file = path(QStringLiteral("stmt%1.lfx").arg(++n));
        writeLabel(file, sample);
        for (const char* mode : {"Z", "P"}) {
            const ProcessResult r = run({file, "-m", mode, "-c", "U", conn});
            ASSERT_TRUE(r.finished);
            EXPECT_EQ(r.exitCode, 3) << mode << ": " << r.out.toStdString();
            EXPECT_TRUE(r.out.contains("não foi executada")) << mode << ": " << r.out.toStdString();
            EXPECT_FALSE(r.out.contains("OK"));
        }
    }
    db.conn.Open();
    QSqlQuery q(db.conn.Database());
    ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM T"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
}
