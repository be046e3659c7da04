#include "UMainDataModule.h"

#include "DobrunDbFixture.h"

#include "DataProtection.h"
#include "IniFile.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace dobrun;
using dobruntest::DobrunDb;
using dobruntest::ScriptedBoxes;

TEST(DobrunSettings, DefaultsWhenThereIsNoIniFile)
{
    testsupport::TempDir dir;
    TMainDataModule dm(dir.file("user"), dobruntest::programFolder());
    const TConnectionSettings s = dm.ReadSettings();
    EXPECT_EQ(s.database, dir.file("user") + QDir::separator() + QStringLiteral("local.gdb"));
    EXPECT_EQ(s.user, QStringLiteral("SYSDBA"));
    EXPECT_EQ(s.password, QStringLiteral("quillbark")) << "the installation's default";
    EXPECT_TRUE(s.embedded);
}

TEST(DobrunSettings, WritesAllKeysWithTheProtectedPassword)
{
    testsupport::TempDir dir;
    const QString user = dir.file("user");
    TMainDataModule dm(user, dobruntest::programFolder());
    dm.WriteSettings({QString(), QStringLiteral("JOAO"), QStringLiteral("s3gredo"), false, {}});

    plat::IniFile ini(user + QStringLiteral("/dobrun.ini"));
    EXPECT_EQ(ini.ReadSection(QStringLiteral("CONNDEFS")),
              (QStringList{"database", "user", "password", "embbeded"}));
    const QString stored = ini.ReadString(QStringLiteral("CONNDEFS"), QStringLiteral("password"));
    EXPECT_TRUE(plat::isProtected(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("s3gredo")));
    EXPECT_EQ(ini.ReadString(QStringLiteral("CONNDEFS"), QStringLiteral("embbeded")), QStringLiteral("0"));

    const TConnectionSettings back = dm.ReadSettings();
    EXPECT_EQ(back.database, QString()) << "an empty path is kept, not replaced by the default";
    EXPECT_EQ(back.user, QStringLiteral("JOAO"));
    EXPECT_EQ(back.password, QStringLiteral("s3gredo"));
    EXPECT_FALSE(back.embedded);

    // A value written by an older installation in clear text still reads.
    ini.WriteString(QStringLiteral("CONNDEFS"), QStringLiteral("password"), QStringLiteral("masterkey"));
    EXPECT_EQ(dm.ReadSettings().password, QStringLiteral("masterkey"));
}

TEST(DobrunCreateDatabase, CopiesTheTemplateButNeverOverwrites)
{
    ScriptedBoxes boxes;
    testsupport::TempDir dir;
    TMainDataModule dm(dir.file("user"), dobruntest::programFolder());
    const QString target = dir.file("novo.gdb");

    ASSERT_TRUE(dm.CreateDatabaseFile(target));
    EXPECT_EQ(boxes.lastText(), QStringLiteral("Banco de Dados criado com sucesso!"));
    EXPECT_EQ(QFileInfo(target).size(), QFileInfo(dobruntest::programFolder() + "local.bakempty").size());

    // The new file is a database the module can open.
    dm.SetConnectionParams(target, QStringLiteral("SYSDBA"), true, QString());
    ASSERT_NO_THROW(dm.Open());
    dm.Close();

    testsupport::writeAll(dir.file("outro.gdb"), "keep me");
    EXPECT_FALSE(dm.CreateDatabaseFile(dir.file("outro.gdb")));
    EXPECT_EQ(boxes.lastText(), QStringLiteral("Banco de Dados já existe!"));
    EXPECT_EQ(testsupport::readAll(dir.file("outro.gdb")), QByteArray("keep me"));

    // A missing folder is reported as what it is.
    EXPECT_FALSE(dm.CreateDatabaseFile(dir.file("no/such/folder/x.gdb")));
    EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("Erro:\r\n "))) << boxes.lastText().toStdString();
    TMainDataModule noTemplate(dir.file("user"), dir.file("empty-program-folder"));
    EXPECT_FALSE(noTemplate.CreateDatabaseFile(dir.file("y.gdb")));
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("local.bakempty")));
    EXPECT_FALSE(QFileInfo::exists(dir.file("y.gdb")));
}

TEST(DobrunConnection, ClientModeNamesTheServer)
{
    testsupport::TempDir dir;
    TMainDataModule dm(dir.file("user"), dobruntest::programFolder());
    dm.SetConnectionParams(QStringLiteral("/data/x.gdb"), QStringLiteral("SYSDBA"), true, QString());
    EXPECT_EQ(dm.ConnectionDatabaseName(), QStringLiteral("/data/x.gdb"));
    dm.SetConnectionParams(QStringLiteral("/data/x.gdb"), QStringLiteral("SYSDBA"), false, QString());
    EXPECT_EQ(dm.ConnectionDatabaseName(), QStringLiteral("localhost:/data/x.gdb"));
}

TEST_F(DobrunDb, CatalogueListsTablesAndTypedColumns)
{
    exec("CREATE TABLE PRODUTOS (NAME VARCHAR(100), PRICE NUMERIC(15,4), QTY INTEGER, D DATE, T TIMESTAMP, "
         "B BIGINT, C CHAR(3), M BLOB SUB_TYPE 1)");
    exec("CREATE TABLE \"minusculas\" (\"x y\" INTEGER)");
    exec("CREATE VIEW V_PRODUTOS AS SELECT NAME FROM PRODUTOS");
    QStringList names;
    dm->GetTableNames(names);
    EXPECT_EQ(names, (QStringList{"PRODUTOS", "V_PRODUTOS", "minusculas"}));

    QStringList cols;
    dm->GetTableColumns(QStringLiteral("PRODUTOS"), cols, true);
    EXPECT_EQ(cols, (QStringList{"NAME=VARCHAR 100", "PRICE=NUMERIC", "QTY=INTEGER", "D=DATE", "T=TIMESTAMP",
                                 "B=BIGINT", "C=CHAR", "M=BLOB"}));
    dm->GetTableColumns(QStringLiteral("PRODUTOS"), cols, false);
    EXPECT_EQ(cols.first(), QStringLiteral("NAME"));
    EXPECT_EQ(dm->GetColumnInfos(QStringLiteral("PRODUTOS"))[1].SqlType(), QStringLiteral("NUMERIC(15,4)"));

    // Stored names are quoted, so odd names are dropped and emptied too.
    exec("INSERT INTO \"minusculas\" VALUES (1)");
    dm->DeleteAllRows(QStringLiteral("minusculas"));
    EXPECT_TRUE(rows("SELECT * FROM \"minusculas\"").isEmpty());
    // The engine refuses this drop only at commit; the refusal must surface.
    EXPECT_THROW(dm->DropTable(QStringLiteral("PRODUTOS")), EDbError);
    dm->GetTableNames(names);
    EXPECT_TRUE(names.contains(QStringLiteral("PRODUTOS")));
    dm->ExecuteSql("DROP VIEW V_PRODUTOS");
    dm->DropTable(QStringLiteral("minusculas"));
    dm->GetTableNames(names);
    EXPECT_EQ(names, QStringList{"PRODUTOS"});

    dm->Close();
    dm->GetTableNames(names);
    EXPECT_TRUE(names.isEmpty()) << "nothing while disconnected";
}

TEST_F(DobrunDb, ScriptRunsInOrderAndStopsAtTheFirstFailure)
{
    dm->ExecuteScript(QString());
    dm->ExecuteScript(QStringLiteral("\"CREATE TABLE T (A INTEGER)\";\r\n\"INSERT INTO T VALUES (1)\";\r\n"));
    EXPECT_EQ(rows("SELECT A FROM T"), QStringList{"1"});
    EXPECT_THROW(dm->ExecuteScript(QStringLiteral("\"INSERT INTO T VALUES (2)\";\r\n\"INSERT INTO NOPE VALUES (3)\";\r\n"
                                                  "\"INSERT INTO T VALUES (4)\";\r\n")),
                 EDbError);
    EXPECT_EQ(rows("SELECT A FROM T ORDER BY A"), (QStringList{"1", "2"}));
}

TEST_F(DobrunDb, PendingEditsAreAppliedRowByRowAndFailuresStay)
{
    exec("CREATE TABLE P (NOME VARCHAR(5) NOT NULL, QTD INTEGER)");
    exec("INSERT INTO P VALUES ('a', 1)");
    exec("INSERT INTO P VALUES ('b', NULL)");
    exec("INSERT INTO P VALUES ('c', 3)");
    dm->OpenTable(QStringLiteral("P"));
    TTableDataModel& m = dm->ClientDataSet();
    ASSERT_EQ(m.rowCount(), 3);
    EXPECT_FALSE(dm->PendingChanges());

    m.setData(m.index(0, 0), QStringLiteral("muito longo")); // too long: refused
    m.setData(m.index(1, 1), 20);                            // row located through a NULL
    m.removeRows(2, 1);
    m.insertRows(3, 1);
    m.setData(m.index(3, 0), QStringLiteral("O'B:1"));
    EXPECT_TRUE(dm->PendingChanges());

    EXPECT_THROW(dm->ApplyPendingChanges(), EDbError);
    EXPECT_TRUE(dm->PendingChanges()) << "the refused row is still pending";
    ASSERT_EQ(m.rowCount(), 3);
    EXPECT_EQ(m.RowOp(0), TTableDataModel::Op::Update);
    EXPECT_FALSE(m.RowError(0).isEmpty());
    EXPECT_EQ(m.RowOp(1), TTableDataModel::Op::None);
    EXPECT_EQ(rows("SELECT NOME, QTD FROM P ORDER BY NOME"), (QStringList{"O'B:1|<null>", "a|1", "b|20"}));

    m.setData(m.index(0, 0), QStringLiteral("z"));
    ASSERT_NO_THROW(dm->ApplyPendingChanges());
    EXPECT_FALSE(dm->PendingChanges());
    EXPECT_EQ(rows("SELECT NOME FROM P ORDER BY NOME"), (QStringList{"O'B:1", "b", "z"}));

    // A row changed by someone else since it was read is not overwritten.
    m.setData(m.index(1, 1), 30);
    exec("UPDATE P SET QTD = 99 WHERE NOME = 'b'");
    EXPECT_THROW(dm->ApplyPendingChanges(), EDbError);
    EXPECT_EQ(rows("SELECT QTD FROM P WHERE NOME = 'b'"), QStringList{"99"});
}

TEST_F(DobrunDb, GuardAppliesDropsOrAborts)
{
    exec("CREATE TABLE G (A VARCHAR(3))");
    exec("INSERT INTO G VALUES ('x')");
    EXPECT_FALSE(dm->ConfirmPendingChanges()) << "no question without edits";
    EXPECT_TRUE(boxes->shown.empty());

    dm->OpenTable(QStringLiteral("G"));
    TTableDataModel& m = dm->ClientDataSet();

    m.setData(m.index(0, 0), QStringLiteral("y"));
    boxes->answers = {plat::IDCANCEL};
    EXPECT_TRUE(dm->ConfirmPendingChanges());
    ASSERT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(boxes->shown[0].text,
              QStringLiteral("Existem campos editados ou inseridos ainda não salvos.\r\nConfirmar alterações?"));
    EXPECT_EQ(boxes->shown[0].flags & 0xF0F, plat::MB_YESNOCANCEL | plat::MB_DEFBUTTON3);
    EXPECT_TRUE(dm->PendingChanges());

    boxes->answers = {plat::IDNO};
    EXPECT_FALSE(dm->ConfirmPendingChanges());
    EXPECT_FALSE(dm->PendingChanges());
    EXPECT_EQ(m.data(m.index(0, 0)).toString(), QStringLiteral("y")) << "kept until the data sets close";
    EXPECT_FALSE(dm->ConfirmPendingChanges()) << "asked again only after a new edit";
    EXPECT_EQ(boxes->shown.size(), 2u);

    m.setData(m.index(0, 0), QStringLiteral("z"));
    boxes->answers = {plat::IDYES};
    EXPECT_FALSE(dm->ConfirmPendingChanges());
    EXPECT_EQ(rows("SELECT A FROM G"), QStringList{"z"});

    // Yes with a row the database refuses: the caller must not go on.
    m.setData(m.index(0, 0), QStringLiteral("longo demais"));
    boxes->answers = {plat::IDYES};
    EXPECT_TRUE(dm->ConfirmPendingChanges());
    EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("Erro:\r\n Registro 1: ")));
    EXPECT_TRUE(dm->PendingChanges());
}
