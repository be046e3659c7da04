// A label's stored query runs on every open and print, from a file anyone
// may have sent: on each database, a statement that is no query runs not
// at all (or changes nothing), and never crashes the program; queries and
// selectable procedures still give their rows.

#include "DbFixture.h"
#include "UResultsetMan.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

using testsupport::TempDatabase;

namespace {

// The statements a label must not run. Each database refuses what it can
// parse and fails on the rest; either way nothing may change.
const char* const kWriters[] = {
    "DELETE FROM T",
    "UPDATE T SET ID = ID + 100",
    "INSERT INTO T (ID, NOME) VALUES (99, 'novo')",
    "DROP TABLE T",
    "EXECUTE BLOCK AS BEGIN DELETE FROM T; END",
    "EXECUTE BLOCK RETURNS (X INTEGER) AS BEGIN DELETE FROM T; X = 1; SUSPEND; END",
    "EXECUTE PROCEDURE P1",
    "EXECUTE PROCEDURE P_SERIAL",
    // Forms that return rows and still write, or hide a second statement.
    "DELETE FROM T RETURNING ID",
    "WITH D AS (DELETE FROM T RETURNING ID) SELECT ID FROM D",
    "SELECT 1 FROM T; DELETE FROM T",
    "SELECT ID FROM T WHERE ID = 1; DROP TABLE T",
    "CALL P1()",
    "SELECT P_DELETE()",
    "  /* a comment first */ -- and another\n execute block as begin delete from t; end",
};

class StoredQuery : public testsupport::OnEachDatabase {
protected:
    void SetUp() override
    {
        OnEachDatabase::SetUp();
        if (IsSkipped())
            return;
        db = std::make_unique<TempDatabase>(GetParam());
        db->exec(QStringLiteral("CREATE TABLE T (ID INTEGER, NOME VARCHAR(20))"));
        db->exec(QStringLiteral("CREATE TABLE SERIALS (N INTEGER)"));
        for (const char* v : {"1, 'um'", "2, 'dois'", "3, 'três'"})
            db->exec(QStringLiteral("INSERT INTO T VALUES (%1)").arg(QString::fromUtf8(v)));
        db->exec(QStringLiteral("INSERT INTO SERIALS VALUES (0)"));
        switch (GetParam()) {
        case TempDatabase::Firebird:
        case TempDatabase::FirebirdServer:
            db->exec(QStringLiteral("CREATE PROCEDURE P1 AS BEGIN DELETE FROM T; END"));
            // How shops hand out serial numbers: selecting allocates one.
            db->exec(QStringLiteral("CREATE PROCEDURE P_SERIAL RETURNS (N INTEGER) AS BEGIN "
                                    "UPDATE SERIALS SET N = N + 1; SELECT N FROM SERIALS INTO :N; SUSPEND; END"));
            break;
        case TempDatabase::PostgreSQL:
            db->exec(QStringLiteral("CREATE PROCEDURE P1() LANGUAGE SQL AS $$ DELETE FROM T $$"));
            db->exec(QStringLiteral("CREATE FUNCTION P_DELETE() RETURNS INTEGER LANGUAGE SQL AS "
                                    "$$ DELETE FROM T; SELECT 1 $$"));
            db->exec(QStringLiteral("CREATE FUNCTION P_SERIAL() RETURNS TABLE (N INTEGER) LANGUAGE SQL AS "
                                    "$$ SELECT N + 1 FROM SERIALS $$"));
            break;
        case TempDatabase::SQLite:
            break;
        }
    }

    // Rows of T and whether it still exists, read beside the label's query.
    QString tableState()
    {
        QSqlQuery q(db->conn.Database());
        if (!q.exec(QStringLiteral("SELECT ID, NOME FROM T ORDER BY ID")))
            return QStringLiteral("<no table T>");
        QStringList rows;
        while (q.next())
            rows << q.value(0).toString() + QLatin1Char('=') + q.value(1).toString();
        return rows.join(QLatin1Char(','));
    }

    std::unique_ptr<TempDatabase> db;
};

const QString kIntact = QString::fromUtf8("1=um,2=dois,3=três");

} // namespace

TEST_P(StoredQuery, StatementsThatAreNoQueryChangeNothing)
{
    ASSERT_EQ(tableState(), kIntact);
    for (const char* sql : kWriters) {
        try {
            const auto rows = db->conn.RunLabelQuery(QString::fromUtf8(sql));
            ADD_FAILURE() << sql << " ran and gave " << rows.Rows << " rows";
        } catch (const EDatabaseError& e) {
            EXPECT_FALSE(e.message().isEmpty()) << sql;
        }
        ASSERT_EQ(tableState(), kIntact) << sql;
        // The connection is still usable after every refusal.
        ASSERT_TRUE(db->conn.Connected()) << sql;
    }
}

TEST_P(StoredQuery, RefusalIsToldInTheUsersLanguageBeforeAnythingRuns)
{
    try {
        db->conn.RunLabelQuery(QStringLiteral("DELETE FROM T"));
        FAIL() << "DELETE ran";
    } catch (const EStatementRefused& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("A instrução SQL da etiqueta não foi executada")))
            << e.message().toStdString();
    } catch (const EDatabaseError& e) {
        // PostgreSQL lets the read-only transaction refuse the write.
        EXPECT_EQ(GetParam(), TempDatabase::PostgreSQL) << e.message().toStdString();
    }
    EXPECT_EQ(tableState(), kIntact);
}

TEST_P(StoredQuery, QueriesAndSelectableProceduresStillGiveTheirRows)
{
    auto rows = db->conn.RunLabelQuery(QStringLiteral("  -- the label's query\n SELECT ID, NOME FROM T ORDER BY ID"));
    EXPECT_EQ(rows.Rows, 3);
    EXPECT_EQ(rows.Record.count(), 2);
    ASSERT_EQ(rows.Values.size(), 6u);
    EXPECT_EQ(rows.Values[5].toString(), QString::fromUtf8("três"));

    rows = db->conn.RunLabelQuery(QStringLiteral("WITH X AS (SELECT ID FROM T WHERE ID > 1) SELECT COUNT(*) FROM X"));
    ASSERT_EQ(rows.Rows, 1);
    EXPECT_EQ(rows.Values[0].toInt(), 2);

    if (GetParam() == TempDatabase::SQLite)
        return; // no stored procedures
    // PostgreSQL writes the call of a set-returning function with its
    // parentheses.
    const bool pg = GetParam() == TempDatabase::PostgreSQL;
    rows = db->conn.RunLabelQuery(pg ? QStringLiteral("SELECT N FROM P_SERIAL()") : QStringLiteral("SELECT N FROM P_SERIAL"));
    ASSERT_EQ(rows.Rows, 1);
    EXPECT_EQ(rows.Values[0].toInt(), 1);
    if (!pg) {
        // The serial number a selectable procedure handed out stays given.
        rows = db->conn.RunLabelQuery(QStringLiteral("SELECT N FROM P_SERIAL"));
        ASSERT_EQ(rows.Rows, 1);
        EXPECT_EQ(rows.Values[0].toInt(), 2);
    }
}

TEST_P(StoredQuery, PrintingThroughTheResultSetRefusesTheSameWay)
{
    TScripting script;
    TSqlDataSet ds{&db->conn, {}};
    TResultSetManager rs(&ds, &script);
    for (const char* sql : {"EXECUTE PROCEDURE P1", "DELETE FROM T", "DROP TABLE T"}) {
        rs.SQLText = QString::fromUtf8(sql);
        EXPECT_THROW(rs.Open(), EDatabaseError) << sql;
        EXPECT_EQ(rs.RowCount(), 0) << sql;
        ASSERT_EQ(tableState(), kIntact) << sql;
    }
    rs.SQLText = QStringLiteral("SELECT NOME FROM T ORDER BY ID");
    ASSERT_TRUE(rs.Open());
    EXPECT_EQ(rs.RowCount(), 3);
}

INSTANTIATE_TEST_SUITE_P(Databases, StoredQuery, testsupport::allDatabases(), testsupport::databaseTestName);

// ODBC through the SQLite ODBC driver, with a data source of this test's
// own (unixODBC reads its files from the folders the environment names).
TEST(StoredQueryOdbc, StatementsThatAreNoQueryChangeNothing)
{
    const QString driver = QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so");
    if (!QFile::exists(driver))
        GTEST_SKIP() << "the SQLite ODBC driver (libsqliteodbc) is not installed";
    ASSERT_EQ(testsupport::keepOdbcIniReaderLoaded().toStdString(), "");
    testsupport::TempDir dir;
    const QString file = dir.file(QStringLiteral("odbc.sqlite"));
    testsupport::writeAll(dir.file(QStringLiteral("odbcinst.ini")),
                          ("[SQLite3]\nDriver=" + driver + "\n").toUtf8());
    testsupport::writeAll(dir.file(QStringLiteral("odbc.ini")),
                          ("[ravuna_teste]\nDriver=SQLite3\nDatabase=" + file + "\n").toUtf8());
    qputenv("ODBCSYSINI", QFile::encodeName(dir.path()));
    qputenv("ODBCINI", QFile::encodeName(dir.file(QStringLiteral("odbc.ini"))));
    struct Unset {
        ~Unset()
        {
            qunsetenv("ODBCSYSINI");
            qunsetenv("ODBCINI");
        }
    } unset;

    TSqlConnection conn;
    conn.DriverName = QStringLiteral("ODBC");
    conn.Params = {QStringLiteral("Database=ravuna_teste")};
    conn.Open();
    {
        QSqlQuery q(conn.Database());
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE T (ID INTEGER, NOME VARCHAR(20))")));
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO T VALUES (1, 'um'), (2, 'dois'), (3, 'tres')")));
    }
    const auto count = [&] {
        QSqlQuery q(conn.Database());
        if (!q.exec(QStringLiteral("SELECT COUNT(*), SUM(ID) FROM T")) || !q.next())
            return QStringLiteral("<no table T>");
        return q.value(0).toString() + QLatin1Char('/') + q.value(1).toString();
    };
    ASSERT_EQ(count(), QStringLiteral("3/6"));
    for (const char* sql : kWriters) {
        try {
            const auto rows = conn.RunLabelQuery(QString::fromUtf8(sql));
            ADD_FAILURE() << sql << " ran and gave " << rows.Rows << " rows";
        } catch (const EDatabaseError& e) {
            EXPECT_FALSE(e.message().isEmpty()) << sql;
        }
        ASSERT_EQ(count(), QStringLiteral("3/6")) << sql;
    }
    const auto rows = conn.RunLabelQuery(QStringLiteral("SELECT NOME FROM T ORDER BY ID"));
    ASSERT_EQ(rows.Rows, 3);
    EXPECT_EQ(rows.Values[2].toString(), QStringLiteral("tres"));
}
