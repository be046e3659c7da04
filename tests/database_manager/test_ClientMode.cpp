// The database manager against a real Firebird server on loopback: client
// mode names the server in front of the path, sends the user and password,
// and a database made from the template works through the server.

#include "UCsvToFdbConverter.h"
#include "UMainDataModule.h"

#include "DobrunDbFixture.h"
#include "FirebirdServerFixture.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace dobrun;

TEST(DobrunClientMode, CreatesAndUsesADatabaseThroughTheServer)
{
    auto& fb = testsupport::FirebirdServer::shared();
    if (!fb.ok())
        GTEST_SKIP() << "no Firebird server could be started on loopback: " << fb.error().toStdString();

    dobruntest::ServerDatabase server(fb, QStringLiteral("dobrun-client.gdb"));
    TMainDataModule& dm = server.dm;
    testsupport::TempDir& dir = server.dir;
    const QString& path = server.path;
    ASSERT_TRUE(server.created) << server.boxes.lastText().toStdString();

    dm.SetConnectionParams(path, fb.user(), false, QStringLiteral("not the password"));
    EXPECT_THROW(dm.Open(), EDbError) << "the server checks the password";

    dm.SetConnectionParams(path, fb.user(), false, fb.password());
    EXPECT_EQ(dm.ConnectionDatabaseName(), QStringLiteral("%1/%2:%3").arg(fb.host()).arg(fb.port()).arg(path));
    ASSERT_NO_THROW(dm.Open());
    dm.ExecuteScript(QStringLiteral("\"CREATE TABLE CLIENTES (NOME VARCHAR(60))\";\r\n"
                                    "\"INSERT INTO CLIENTES VALUES ('Ana')\";\r\n"));
    QStringList names;
    dm.GetTableNames(names);
    EXPECT_EQ(names, QStringList{"CLIENTES"});
    // An import through the server.
    const QString csv = dir.file("itens.csv");
    testsupport::writeAll(csv, "codigo;nome\r\n1;Caf\xE9\r\n2;O'Brien\r\n");
    {
        TCSVToFDBConverter conv(dm.Database());
        conv.SetFileName(csv);
        ASSERT_TRUE(conv.Execute());
    }
    QSqlQuery q(dm.Database());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT NOME FROM ITENS ORDER BY CODIGO")));
    QStringList got;
    while (q.next())
        got << q.value(0).toString();
    EXPECT_EQ(got, (QStringList{QString::fromUtf8("Café"), "O'Brien"}));
    q.finish();

    dm.OpenTable(QStringLiteral("CLIENTES"));
    dm.ClientDataSet().setData(dm.ClientDataSet().index(0, 0), QStringLiteral("Bia"));
    ASSERT_NO_THROW(dm.ApplyPendingChanges());
    dm.Close();
    QFile::remove(path);
}
