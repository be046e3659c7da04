// Imports are all or nothing: a program killed in the middle of an import
// (a child process here, killed with SIGKILL while its rows are going in)
// leaves the table it was replacing exactly as it was, on the embedded
// engine and through a server, and the next import recognises and removes
// what the killed one left. What a swap cut off halfway leaves is finished.

#include "FbBulkInsert.h"
#include "ImportTable.h"
#include "UCsvToFdbConverter.h"
#include "UMainDataModule.h"
#include "dbfFdbConverter.h"

#include "DbfFiles.h"
#include "DobrunDbFixture.h"
#include "FirebirdServerFixture.h"

#include <QProcess>
#include <QSqlQuery>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

using namespace dobrun;

namespace {

QString env(const char* name)
{
    return qEnvironmentVariable(name);
}

QStringList queryRows(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    QStringList out;
    if (!q.exec(sql)) {
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return out;
    }
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QStringList tableNames(TMainDataModule& dm)
{
    QStringList names;
    dm.GetTableNames(names);
    return names;
}

// The files of the killed imports: enough rows that the import is still
// writing when the child announces it.
QString writeCsv(const testsupport::TempDir& dir)
{
    QByteArray bytes = "nome;cidade\r\n";
    for (int i = 0; i < 20000; ++i)
        bytes += "nome " + QByteArray::number(i) + ";cidade\r\n";
    const QString path = dir.file(QStringLiteral("clientes.csv"));
    testsupport::writeAll(path, bytes);
    return path;
}

QString writeDbf(const testsupport::TempDir& dir)
{
    std::vector<std::vector<QString>> rows;
    for (int i = 0; i < 2000; ++i)
        rows.push_back({QStringLiteral("nome %1").arg(i)});
    const QString path = dir.file(QStringLiteral("clientes.dbf"));
    dobruntest::writeDbf(path, {{"NOME", 'C', 20}}, rows);
    return path;
}

} // namespace

// The child: imports the file it is given into the database it is given and
// stops in the middle, waiting to be killed. Skipped unless started so.
TEST(ImportChild, ImportsUntilKilled)
{
    const QString kind = env("RAVUNA_IMPORT_CHILD");
    if (kind.isEmpty())
        GTEST_SKIP() << "runs only as the child of the kill tests";
    dobruntest::ScriptedBoxes boxes;
    TMainDataModule dm(env("RAVUNA_IMPORT_USERDIR"), dobruntest::programFolder());
    if (!env("RAVUNA_IMPORT_HOST").isEmpty())
        dm.SetServerHost(env("RAVUNA_IMPORT_HOST"));
    dm.SetConnectionParams(env("RAVUNA_IMPORT_DB"), env("RAVUNA_IMPORT_USER"), env("RAVUNA_IMPORT_HOST").isEmpty(),
                           env("RAVUNA_IMPORT_PASSWORD"));
    dm.Open();
    const auto halt = [] {
        std::printf("importing\n");
        std::fflush(stdout);
        QThread::sleep(60);
        std::_Exit(3); // never reached when the parent kills
    };
    if (kind == u"csv") {
        TCSVToFDBConverter conv(dm.Database());
        conv.SetFileName(env("RAVUNA_IMPORT_FILE"));
        conv.ConfirmReplace = [](const QString&) { return true; };
        int calls = 0;
        conv.OnProgress = [&](int, int) {
            if (++calls == 3)
                halt();
        };
        conv.Execute();
    } else {
        TDbfFdbConverter conv(dm.Database());
        conv.ConfirmReplace = [](const QString&) { return true; };
        conv.OnRecord = [&](int rec) {
            if (rec == 1000)
                halt();
        };
        conv.ImportFile(env("RAVUNA_IMPORT_FILE"));
    }
    ADD_FAILURE() << "the import was not halted";
}

namespace {

struct Where {
    QString path;
    QString host; // empty: embedded
    QString user = QStringLiteral("SYSDBA");
    QString password;
};

// Starts the child on `file`, waits until it is writing rows and kills it.
void killMidImport(const char* kind, const QString& file, const Where& w, const testsupport::TempDir& dir)
{
    QProcess child;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("RAVUNA_IMPORT_CHILD"), QString::fromLatin1(kind));
    e.insert(QStringLiteral("RAVUNA_IMPORT_FILE"), file);
    e.insert(QStringLiteral("RAVUNA_IMPORT_DB"), w.path);
    e.insert(QStringLiteral("RAVUNA_IMPORT_HOST"), w.host);
    e.insert(QStringLiteral("RAVUNA_IMPORT_USER"), w.user);
    e.insert(QStringLiteral("RAVUNA_IMPORT_PASSWORD"), w.password);
    e.insert(QStringLiteral("RAVUNA_IMPORT_USERDIR"), dir.file(QStringLiteral("child-user")));
    child.setProcessEnvironment(e);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ImportChild.ImportsUntilKilled")});
    ASSERT_TRUE(child.waitForStarted(10000));
    QByteArray out;
    while (!out.contains("importing\n") && child.state() == QProcess::Running && child.waitForReadyRead(60000))
        out += child.readAllStandardOutput();
    ASSERT_TRUE(out.contains("importing\n")) << out.toStdString() << child.readAllStandardError().toStdString();
    ::kill(pid_t(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
}

// Kills a CSV and a DBF import that replace CLIENTES, then checks the old
// table, the clean-up by the next import and that import's result.
void killedImportsKeepTheOldTable(TMainDataModule& dm, const Where& w, const testsupport::TempDir& dir)
{
    QSqlDatabase db = dm.Database();
    dm.ExecuteScript(QStringLiteral("\"CREATE TABLE CLIENTES (ANTIGO VARCHAR(10))\";\r\n"
                                    "\"INSERT INTO CLIENTES VALUES ('um')\";\r\n"
                                    "\"INSERT INTO CLIENTES VALUES ('dois')\";\r\n"
                                    "\"INSERT INTO CLIENTES VALUES ('tres')\";\r\n"));
    const QStringList old{"um", "dois", "tres"};
    const QString csv = writeCsv(dir);
    const QString dbfFile = writeDbf(dir);
    for (const char* kind : {"csv", "dbf"}) {
        SCOPED_TRACE(kind);
        killMidImport(kind, kind == QByteArray("csv") ? csv : dbfFile, w, dir);
        if (::testing::Test::HasFatalFailure())
            return;
        EXPECT_EQ(queryRows(db, QStringLiteral("SELECT ANTIGO FROM CLIENTES")), old);
        EXPECT_EQ(tableNames(dm).size(), 2) << "the killed import's staging table is still there: "
                                            << tableNames(dm).join(u',').toStdString();
        // The server may take a moment to see the killed connection go.
        for (int i = 0; i < 50 && tableNames(dm).size() > 1; ++i) {
            RecoverInterruptedImports(db);
            if (tableNames(dm).size() > 1)
                QThread::msleep(100);
        }
        EXPECT_EQ(tableNames(dm), QStringList{"CLIENTES"});
        EXPECT_EQ(queryRows(db, QStringLiteral("SELECT ANTIGO FROM CLIENTES")), old);
    }
    // A whole import still replaces it.
    TCSVToFDBConverter conv(db);
    conv.SetFileName(csv);
    conv.ConfirmReplace = [](const QString&) { return true; };
    ASSERT_TRUE(conv.Execute());
    EXPECT_EQ(queryRows(db, QStringLiteral("SELECT COUNT(*) FROM CLIENTES")), QStringList{"20000"});
    EXPECT_EQ(tableNames(dm), QStringList{"CLIENTES"});
}

} // namespace

class ImportAllOrNothing : public dobruntest::DobrunDb {};

TEST_F(ImportAllOrNothing, AKilledImportKeepsTheOldTableEmbedded)
{
    killedImportsKeepTheOldTable(*dm, Where{dbPath, {}, QStringLiteral("SYSDBA"), {}}, dir);
}

TEST(ImportAllOrNothingServer, AKilledImportKeepsTheOldTableThroughTheServer)
{
    auto& fb = testsupport::FirebirdServer::shared();
    if (!fb.ok())
        GTEST_SKIP() << "no Firebird server could be started on loopback: " << fb.error().toStdString();
    dobruntest::ScriptedBoxes boxes;
    testsupport::TempDir dir;
    TMainDataModule dm(dir.file("user"), dobruntest::programFolder());
    const QString host = QStringLiteral("%1/%2").arg(fb.host()).arg(fb.port());
    dm.SetServerHost(host);
    const QString path = fb.folder() + QStringLiteral("/dobrun-kill.gdb");
    QFile::remove(path);
    ASSERT_TRUE(dm.CreateDatabaseFile(path)) << boxes.lastText().toStdString();
    dm.SetConnectionParams(path, fb.user(), false, fb.password());
    ASSERT_NO_THROW(dm.Open());
    killedImportsKeepTheOldTable(dm, Where{path, host, fb.user(), fb.password()}, dir);
    dm.Close();
    QFile::remove(path);
}

TEST_F(ImportAllOrNothing, WhatAnInterruptedSwapLeftIsFinishedOrRemoved)
{
    const QString stage = TImportTable::StagingName(QStringLiteral("CLIENTES"));
    const auto staged = [&](const char* mark) {
        exec(QStringLiteral("CREATE TABLE %1 (NOME VARCHAR(200))").arg(stage));
        exec(QStringLiteral("INSERT INTO %1 VALUES ('novo')").arg(stage));
        exec(QStringLiteral("COMMENT ON TABLE %1 IS '%2'").arg(stage, QString::fromUtf8(mark)));
    };
    // Cut off after the old table gave way to the new, empty one.
    exec("CREATE TABLE CLIENTES (NOME VARCHAR(200))");
    staged("dobrun: importação completa para CLIENTES");
    RecoverInterruptedImports(dm->Database());
    EXPECT_EQ(rows("SELECT NOME FROM CLIENTES"), QStringList{"novo"});
    EXPECT_EQ(rows("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = '" + stage + "'"),
              QStringList{});

    // Cut off before: the old table (another shape, or rows of its own)
    // stays and the staging table goes.
    staged("dobrun: importação completa para CLIENTES");
    RecoverInterruptedImports(dm->Database());
    EXPECT_EQ(rows("SELECT NOME FROM CLIENTES"), QStringList{"novo"});
    exec("CREATE TABLE OUTRA (X INTEGER)");
    staged("dobrun: importação completa para OUTRA");
    RecoverInterruptedImports(dm->Database());
    EXPECT_EQ(rows("SELECT COUNT(*) FROM OUTRA"), QStringList{"0"});

    // An unfinished work table goes; a table with a description of its own
    // stays.
    exec("CREATE TABLE METADE (NOME VARCHAR(200))");
    exec("COMMENT ON TABLE METADE IS 'dobrun: importação em andamento'");
    exec("CREATE TABLE DESCRITA (NOME VARCHAR(200))");
    exec("COMMENT ON TABLE DESCRITA IS 'dobrun: importação em andamento de março'");
    RecoverInterruptedImports(dm->Database());
    QStringList names;
    dm->GetTableNames(names);
    EXPECT_EQ(names, (QStringList{"CLIENTES", "DESCRITA", "OUTRA"}));
}

TEST_F(ImportAllOrNothing, RowsInBatchesKeepEveryValue)
{
    exec("CREATE TABLE LOTE (ID VARCHAR(10), NOME VARCHAR(200), OBS BLOB SUB_TYPE TEXT)");
    QStringList expected;
    {
        TFbBulkInsert bulk(dm->Database(), QStringLiteral("LOTE"), 3);
        ASSERT_GT(bulk.RowsPerBatch(), 1);
        // Not a whole number of batches, so the last rows go one by one.
        const int n = bulk.RowsPerBatch() * 3 + 2;
        for (int i = 0; i < n; ++i) {
            const QString id = QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
            const QString memo = i % 2 ? QString(i * 100, QChar(u'm')) : QString();
            bulk.Insert(i % 3 ? QStringList{id, QString::fromUtf8("José ") + id, memo} : QStringList{id});
            expected << id + u'|' + (i % 3 ? QString::fromUtf8("José ") + id + u'|' + memo : QStringLiteral("|"));
        }
        EXPECT_THROW(bulk.Insert({"x", QString(201, QChar(u'é'))}), EDbError) << "refused at its own row";
        bulk.Commit();
    }
    EXPECT_EQ(rows("SELECT ID, NOME, OBS FROM LOTE ORDER BY ID"), expected);
}
