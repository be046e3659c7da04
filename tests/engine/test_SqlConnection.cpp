#include "DbFixture.h"
#include "FirebirdEmbedded.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlQuery>

using testsupport::TempDatabase;

TEST(SqlConnection, DriverNamesMapThroughTheFixedListOnly)
{
    struct Case { const char* name; const char* qt; } cases[] = {
        {"Interbase", "QIBASE"}, {"FIREBIRD", "QIBASE"}, {"SQLite", "QSQLITE"}, {"PostgreSQL", "QPSQL"},
        {"ASE", "QODBC"}, {"Informix", "QODBC"}, {"Odbc", "QODBC"},
        {"MySQL", ""}, {"libsqlib.so", ""}, {"", ""}, {"/tmp/evil.so", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TSqlConnection::QtDriverFor(QString::fromUtf8(c.name)), QString::fromUtf8(c.qt)) << c.name;
}

TEST(SqlConnection, UnknownDriverFailsWithItsName)
{
    TSqlConnection c;
    c.DriverName = QStringLiteral("Oracle");
    c.LibraryName = QStringLiteral("/tmp/libevil.so");
    try {
        c.Open();
        FAIL() << "connected through an unknown driver";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Driver de banco de dados não suportado: \"Oracle\"."));
    }
    EXPECT_FALSE(c.Connected());
}

TEST(SqlConnection, OdbcAcceptsOnlyADataSourceName)
{
    TSqlConnection c;
    c.DriverName = QStringLiteral("ODBC");
    c.Params = {QStringLiteral("Database=DRIVER=/tmp/libevil.so;DATABASE=x")};
    EXPECT_THROW(c.Open(), EDatabaseError);
    EXPECT_FALSE(c.Connected());
}

TEST(SqlConnection, BadFirebirdFileReportsTheDriverMessage)
{
    testsupport::TempDir dir;
    TSqlConnection c;
    c.DriverName = QStringLiteral("Firebird");
    c.Params = {QStringLiteral("Database=") + dir.file(QStringLiteral("missing.fdb"))};
    try {
        c.Open();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
    EXPECT_FALSE(c.Connected());
}

TEST(FirebirdEmbedded, SeedDatabaseHoldsTheSampleTable)
{
    TSqlConnection c;
    c.DriverName = QStringLiteral("Interbase");
    // The user name given is ignored for a local file: embedded connections
    // are made as the administrator.
    c.Params = {QStringLiteral("Database=") + testsupport::programFile(QStringLiteral("fti/local.gdb")),
                QStringLiteral("User_Name=someone"), QStringLiteral("Password=x")};
    c.Open();
    QSqlQuery q(c.Database());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*), MIN(DESCRICAO) FROM PRODUTOS")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 5);
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("Arroz branco 5 kg"));
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT DESCRICAO FROM PRODUTOS WHERE ID = 2")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("Açúcar cristal 1 kg"));

    const auto& env = plat::prepareFirebirdEmbedded();
    EXPECT_EQ(qEnvironmentVariable("FIREBIRD"), env.configDir);
    EXPECT_FALSE(env.configDir.isEmpty());
    EXPECT_FALSE(qEnvironmentVariable("FIREBIRD_LOCK").isEmpty());
}

TEST(FirebirdEmbedded, AnotherProgramOpensTheSameFileAtTheSameTime)
{
    TempDatabase db(TempDatabase::Firebird);
    db.exec(QStringLiteral("CREATE TABLE T (ID INTEGER, NOME VARCHAR(20))"));
    db.exec(QStringLiteral("INSERT INTO T VALUES (1, 'ação')"));

    // A second process on the same file while this one holds it open: the
    // environment this process set up is what the other programs set too.
    QProcess isql;
    isql.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("UTF8"),
                                           QStringLiteral("-u"), QStringLiteral("SYSDBA"), db.path()});
    ASSERT_TRUE(isql.waitForStarted());
    isql.write("INSERT INTO T VALUES (2, 'pão'); COMMIT; SELECT COUNT(*) FROM T;\n");
    isql.closeWriteChannel();
    ASSERT_TRUE(isql.waitForFinished(30000));
    const QString out = QString::fromUtf8(isql.readAllStandardOutput() + isql.readAllStandardError());
    EXPECT_EQ(isql.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QLatin1Char('2'))) << out.toStdString();

    QSqlQuery q(db.conn.Database());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT NOME FROM T ORDER BY ID")));
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    EXPECT_EQ(names, (QStringList{QStringLiteral("ação"), QStringLiteral("pão")}));
}

// A server checks the login the connection carries: the stored password
// connects, a wrong one is refused with the server's message, and the
// connection can be closed and opened again.
class ServerLogin : public testsupport::OnEachDatabase {};

TEST_P(ServerLogin, PasswordIsCheckedByTheServer)
{
    TempDatabase db(GetParam());
    ASSERT_TRUE(db.conn.Connected());
    QSqlQuery q(db.conn.Database());
    ASSERT_TRUE(q.exec(GetParam() == TempDatabase::PostgreSQL ? QStringLiteral("SELECT current_user")
                                                              : QStringLiteral("SELECT CURRENT_USER FROM RDB$DATABASE")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString().toUpper(), db.conn.ParamValue(QStringLiteral("User_Name")).toUpper());
    q = QSqlQuery();

    db.conn.Close();
    EXPECT_FALSE(db.conn.Connected());
    db.conn.Open();
    EXPECT_TRUE(db.conn.Connected());

    db.conn.SetParamValue(QStringLiteral("Password"), QStringLiteral("wrong"));
    try {
        db.conn.Open();
        FAIL() << "connected with a wrong password";
    } catch (const EDatabaseError& e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
    EXPECT_FALSE(db.conn.Connected());
}

INSTANTIATE_TEST_SUITE_P(Servers, ServerLogin,
                         ::testing::Values(TempDatabase::FirebirdServer, TempDatabase::PostgreSQL),
                         testsupport::databaseTestName);
