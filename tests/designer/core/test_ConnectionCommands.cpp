#include "DesignerFixture.h"

#include "DbFixture.h"

#include "UResultsetMan.h"
#include "UScript.h"

#include <QSqlQuery>

using namespace designertest;
using testsupport::TempDatabase;
using A = TActionId;

class ConnectionTest : public DesignerTest, public ::testing::WithParamInterface<TempDatabase::Kind> {
protected:
    void SetUp() override
    {
        DesignerTest::SetUp();
        try {
            db = std::make_unique<TempDatabase>(GetParam());
        } catch (const std::exception& e) {
            GTEST_SKIP() << "database not available: " << e.what();
        }
        db->exec(QStringLiteral("CREATE TABLE PRODUTOS (CODIGO INTEGER, NOME VARCHAR(30))"));
        db->exec(QStringLiteral("INSERT INTO PRODUTOS VALUES (1, 'Arroz')"));
        db->exec(QStringLiteral("INSERT INTO PRODUTOS VALUES (2, 'O''Brien')"));
        db->exec(QStringLiteral("INSERT INTO PRODUTOS VALUES (3, 'Café')"));
        db->conn.Close();
    }

    // A saved label whose stored connection is the test database and
    // whose stored query is `sql`; the designer is left without a label.
    QString labelWithQuery(const QString& sql)
    {
        newLabel();
        dm->MainConnection().DriverName = db->conn.DriverName;
        dm->MainConnection().Params = db->conn.Params;
        dm->Label()->Manager()->SQLText = sql;
        // Only an open connection is stored with the label.
        dm->TryConnect(true);
        EXPECT_TRUE(dm->HasState(anConnected));
        const QString path = dir.file(QStringLiteral("dados.lfx"));
        EXPECT_TRUE(dm->SaveLabelFile(path));
        ui->answers = {TAskAnswer::No};
        EXPECT_TRUE(dm->CloseFile());
        ui->messages.clear();
        return path;
    }

    std::unique_ptr<TempDatabase> db;
};

TEST_P(ConnectionTest, OpeningConnectsAndRunsTheStoredQueryQuietly)
{
    const QString path =
        labelWithQuery(QStringLiteral("SELECT CODIGO, NOME FROM PRODUTOS WHERE NOME <> '{$NADA}' ORDER BY CODIGO"));
    ASSERT_TRUE(dm->OpenLabelFile(path));
    ASSERT_EQ(ui->messages.size(), 1u) << ui->texts().join(u'|').toStdString();
    EXPECT_EQ(ui->messages[0].text, QStringLiteral("Conectado ao banco de dados."));
    EXPECT_EQ(ui->messages[0].caption, QStringLiteral("Conexão"));
    EXPECT_EQ(dm->NeedsState(), 0x0055u);
    EXPECT_EQ(ui->status[0], QStringLiteral("Dados obtidos com sucesso."));
    // An unknown constant became empty: every row matches.
    EXPECT_EQ(dm->QueryResult().RowCount(), 3);
    EXPECT_EQ(dm->Label()->Manager()->FieldNames().join(u',').toUpper(), QStringLiteral("CODIGO,NOME"));
    EXPECT_GT(ui->fieldRefreshes, 0);
    EXPECT_NE(dm->Label()->Manager()->Structure().Tables.FindByName(QStringLiteral("PRODUTOS")), nullptr);
    EXPECT_FALSE(dm->Modified());

    dm->Trigger(A::ActionDisconnect);
    EXPECT_EQ(ui->messages.back().text, QStringLiteral("Conexão encerrada."));
    EXPECT_EQ(dm->NeedsState(), 0x0059u);
    EXPECT_TRUE(dm->Label()->Manager()->FieldNames().isEmpty());
    EXPECT_EQ(dm->Label()->Manager()->Structure().Tables.Count(), 0);
    EXPECT_TRUE(dm->Modified());
    dm->Disconnect();
    EXPECT_EQ(ui->messages.back().text, QStringLiteral("Nenhuma conexão aberta."));
    EXPECT_EQ(ui->messages.back().icon, TMessageIcon::Information);

    // Connecting again runs the stored query again.
    ASSERT_TRUE(dm->Trigger(A::ActionTryConnect));
    EXPECT_TRUE(dm->HasState(anConnected));
    EXPECT_FALSE(dm->HasState(anRunStoredQuery));
    EXPECT_EQ(dm->QueryResult().RowCount(), 3);
}

TEST_P(ConnectionTest, AFailingStoredQueryIsQuietUntilRunByHand)
{
    ASSERT_TRUE(dm->OpenLabelFile(labelWithQuery(QStringLiteral("SELECT * FROM NAO_EXISTE"))));
    EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("Conectado ao banco de dados.")});
    EXPECT_TRUE(dm->HasState(anConnected));
    EXPECT_FALSE(dm->QueryResult().IsOpen());

    ASSERT_TRUE(dm->Trigger(A::ActionExecSQL));
    ASSERT_EQ(ui->messages.size(), 2u);
    EXPECT_TRUE(ui->messages[1].text.startsWith(QStringLiteral("Erro na consulta SQL.\r\n")));
    EXPECT_GT(ui->messages[1].text.size(), 23);
    EXPECT_EQ(ui->messages[1].caption, QStringLiteral("Erro"));

    dm->Label()->Manager()->SQLText = QStringLiteral("  ");
    dm->ExecSQL();
    EXPECT_EQ(ui->messages.back().text, QStringLiteral("A consulta SQL está vazia. Impossível proseguir."));
}

TEST_P(ConnectionTest, AStoredStatementThatIsNoQueryIsRefusedOnOpenAndTold)
{
    for (const char* sql : {"DELETE FROM PRODUTOS", "EXECUTE BLOCK AS BEGIN DELETE FROM PRODUTOS; END",
                            "DROP TABLE PRODUTOS"}) {
        SCOPED_TRACE(sql);
        // SQLite cannot even parse a block: a syntax error, quiet as any.
        if (GetParam() == TempDatabase::SQLite && std::string_view(sql).starts_with("EXECUTE"))
            continue;
        ASSERT_TRUE(dm->OpenLabelFile(labelWithQuery(QString::fromUtf8(sql))));
        EXPECT_TRUE(dm->HasState(anConnected));
        EXPECT_FALSE(dm->QueryResult().IsOpen());
        // Told although the stored query runs by itself: the label has no
        // data, and the user learns that nothing ran.
        ASSERT_EQ(ui->messages.size(), 2u) << ui->texts().join(u'|').toStdString();
        EXPECT_TRUE(ui->messages[1].text.startsWith(QStringLiteral("Erro na consulta SQL.\r\n"))) << ui->messages[1].text.toStdString();
        EXPECT_EQ(ui->messages[1].icon, TMessageIcon::Error);
        QSqlQuery q(dm->MainConnection().Database());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM PRODUTOS")));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 3);
        ui->answers = {TAskAnswer::No};
        ASSERT_TRUE(dm->CloseFile());
        ui->messages.clear();
    }
}

TEST_P(ConnectionTest, ConstantsEnterTheQueryOnlyAsValues)
{
    ASSERT_TRUE(dm->OpenLabelFile(labelWithQuery(QStringLiteral("SELECT NOME FROM PRODUTOS WHERE NOME = '{$NOME}'"))));
    TConst* c = GetScripting().Constants().AddNew();
    c->SetName(QStringLiteral("NOME"));
    c->SetValue(QStringLiteral("O'Brien"));
    dm->ExecSQL();
    ASSERT_EQ(dm->QueryResult().RowCount(), 1);
    EXPECT_EQ(dm->QueryResult().Value(0, 0).toString(), QStringLiteral("O'Brien"));

    // Outside a quoted string a constant must be a number or a name.
    dm->Label()->Manager()->SQLText = QStringLiteral("SELECT NOME FROM PRODUTOS WHERE CODIGO = {$COD}");
    c->SetName(QStringLiteral("COD"));
    c->SetValue(QStringLiteral("1 OR 1=1"));
    ui->messages.clear();
    dm->ExecSQL();
    EXPECT_FALSE(dm->QueryResult().IsOpen());
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_TRUE(ui->messages[0].text.startsWith(QStringLiteral("Erro na consulta SQL.\r\n")));
    c->SetValue(QStringLiteral("2"));
    dm->ExecSQL();
    ASSERT_EQ(dm->QueryResult().RowCount(), 1);
    EXPECT_EQ(dm->QueryResult().Value(0, 0).toString(), QStringLiteral("O'Brien"));
}

TEST_P(ConnectionTest, DesignPreviewShowsTheCurrentRecordAndRestoresItsSwitches)
{
    ASSERT_TRUE(dm->OpenLabelFile(labelWithQuery(QStringLiteral("SELECT CODIGO, NOME FROM PRODUTOS ORDER BY CODIGO"))));
    dm->Label()->GroupLabels = true;
    surface().SetDesignPrintRes(false);
    ui->messages.clear();

    ASSERT_TRUE(dm->Trigger(A::actionDPNextRecord));
    EXPECT_EQ(dm->QueryResult().RecNo(), 2);
    EXPECT_TRUE(ui->messages.empty()) << ui->texts().join(u'|').toStdString();
    EXPECT_TRUE(dm->Label()->GroupLabels);
    EXPECT_FALSE(surface().DesignPrintRes());
    EXPECT_FALSE(dm->Label()->Manager()->HasSelection());
    EXPECT_FALSE(dm->Printing());
    dm->Trigger(A::actionDPNextRecord);
    dm->Trigger(A::actionDPNextRecord);
    EXPECT_EQ(dm->QueryResult().RecNo(), 3);
    for (int i = 0; i < 4; ++i)
        dm->Trigger(A::actionDPPrevRecord);
    EXPECT_EQ(dm->QueryResult().RecNo(), 1);

    // A failing run restores the same switches before the message.
    dm->Label()->Manager()->SQLText = QStringLiteral("SELECT * FROM NAO_EXISTE");
    dm->DesignPreview();
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].icon, TMessageIcon::Error);
    EXPECT_TRUE(dm->Label()->GroupLabels);
    EXPECT_FALSE(surface().DesignPrintRes());
    EXPECT_FALSE(dm->Printing());
    EXPECT_TRUE(dm->IsEnabled(A::ActionPrint));

    // Without an open result the preview says so.
    dm->Disconnect();
    ui->messages.clear();
    dm->DesignPreview();
    dm->DesignPreviewStep(true);
    EXPECT_EQ(ui->texts(), QStringList(2, QStringLiteral("Não há uma consulta aberta no construtor de SQL.")));
}

TEST_P(ConnectionTest, SingleTableQueryBuildsAndRunsTheWholeTable)
{
    ASSERT_TRUE(dm->OpenLabelFile(labelWithQuery(QString())));
    ui->singleTable = QStringLiteral("PRODUTOS");
    ASSERT_TRUE(dm->Trigger(A::ActionSingleTableQuery));
    EXPECT_TRUE(ui->offeredTables.contains(QStringLiteral("PRODUTOS"), Qt::CaseInsensitive));
    EXPECT_TRUE(dm->Label()->Manager()->SQLText.contains(QStringLiteral("PRODUTOS")));
    EXPECT_EQ(dm->QueryResult().RowCount(), 3);
    EXPECT_EQ(dm->Label()->Manager()->FieldNames().size(), 2);
    EXPECT_TRUE(dm->Modified());
}

TEST_P(ConnectionTest, NoOpenConnectLeavesTheConnectToTheUser)
{
    const QString path = labelWithQuery(QStringLiteral("SELECT CODIGO FROM PRODUTOS"));
    settings->WriteBool(QStringLiteral("no-open-connect"), true);
    ASSERT_TRUE(dm->OpenLabelFile(path));
    EXPECT_TRUE(ui->messages.empty());
    EXPECT_EQ(dm->NeedsState(), 0x0159u);
    ASSERT_TRUE(dm->Trigger(A::ActionTryConnect));
    EXPECT_EQ(dm->QueryResult().RowCount(), 3);
    EXPECT_EQ(dm->NeedsState(), 0x0055u);
}

INSTANTIATE_TEST_SUITE_P(Databases, ConnectionTest, ::testing::Values(TempDatabase::Firebird, TempDatabase::SQLite),
                         [](const auto& info) { return std::string(testsupport::kindName(info.param)); });

class ConnectionFailureTest : public DesignerTest {};

TEST_F(ConnectionFailureTest, AFailedConnectResetsAndOpensTheConnectionWindow)
{
    newLabel();
    dm->MainConnection().DriverName = QStringLiteral("SQLite");
    dm->MainConnection().Params = {QStringLiteral("Database=") + dir.file(QStringLiteral("sem/pasta/x.db"))};
    ASSERT_TRUE(dm->Trigger(A::ActionTryConnect));
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_TRUE(ui->messages[0].text.startsWith(QStringLiteral(
        "Não foi possível se conectar ao banco de dados, o seguinte erro foi retornado:\r\n")));
    EXPECT_EQ(ui->messages[0].caption, QStringLiteral("Conexão"));
    EXPECT_TRUE(ui->status[0].isEmpty());
    EXPECT_EQ(ui->connectionSetups, 1);
    EXPECT_TRUE(dm->MainConnection().DriverName.isEmpty());
    EXPECT_TRUE(dm->HasState(anNotConnected | anRunStoredQuery));

    // Without a configured connection only the user's connect says so.
    ui->messages.clear();
    dm->TryConnect(false);
    EXPECT_TRUE(ui->messages.empty());
    dm->Trigger(A::ActionTryConnect);
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, QStringLiteral("Nenhuma conexão configurada."));
    EXPECT_EQ(ui->messages[0].icon, TMessageIcon::Warning);
}

TEST_F(ConnectionFailureTest, DatabaseManagerStartsWithoutLabelOrShell)
{
    ASSERT_TRUE(dm->Trigger(A::ActionConvertDB));
    ASSERT_EQ(ui->started.size(), 1u);
    EXPECT_TRUE(ui->started[0].first.endsWith(QStringLiteral("/dobrun")));
    EXPECT_TRUE(ui->started[0].second.isEmpty());
}

// A builder window stand-in that records what the commands ask of it.
class TRecordingBuilder : public TQueryBuilderLink {
public:
    QString QueryText() const override { return text; }
    void SetQueryText(const QString& sql) override { text = sql; }
    void ApplyKeptLayout() override { calls << QStringLiteral("apply"); }
    void KeepLayoutAndClear() override
    {
        calls << QStringLiteral("keep");
        text.clear();
    }
    void ReloadTablePalette() override { calls << QStringLiteral("palette"); }
    void UpdateResultButtons() override { calls << QStringLiteral("buttons"); }
    QString BuildSingleTableQuery(const QString&) override { return {}; }
    void ShowResultPage() override {}
    pugi::xml_node WriteXml(pugi::xml_node parent) override
    {
        pugi::xml_node e = parent.append_child("sql-builder-wizard");
        e.append_attribute("marca") = "janela";
        return e;
    }
    void ReadXml(pugi::xml_node root) override { readLayout = bool(root.child("sql-builder-wizard")); }

    QString text;
    QStringList calls;
    bool readLayout = false;
};

class BuilderUi : public TFakeUi {
public:
    using TFakeUi::TFakeUi;
    std::unique_ptr<TQueryBuilderLink> CreateQueryBuilder(TResultSetManager*) override
    {
        auto b = std::make_unique<TRecordingBuilder>();
        last = b.get();
        return b;
    }
    void RunQueryBuilder(TQueryBuilderLink& builder) override
    {
        ++builderRuns;
        builder.SetQueryText(QStringLiteral("SELECT 2 AS N"));
    }
    TRecordingBuilder* last = nullptr;
    int builderRuns = 0;
};

class QueryBuilderLinkTest : public DesignerTest {};

TEST_F(QueryBuilderLinkTest, CommandsDriveTheBuilderThroughItsInterface)
{
    TempDatabase db(TempDatabase::SQLite);
    db.conn.Close();
    BuilderUi bui(dir.path());
    bui.onPage = [](TPage&) { return true; };
    dm.reset();
    TMainDataModule m(nullptr, &bui);
    m.NewFile();
    ASSERT_NE(bui.last, nullptr);
    TRecordingBuilder& b = *bui.last;
    b.text = QStringLiteral("SELECT 1 AS N");
    m.MainConnection().DriverName = db.conn.DriverName;
    m.MainConnection().Params = db.conn.Params;

    m.TryConnect(true);
    EXPECT_EQ(b.calls, QStringLiteral("palette apply buttons").split(u' '));
    // The builder's own text runs, not the label's stored query.
    EXPECT_EQ(m.QueryResult().Value(0, 0).toInt(), 1);
    EXPECT_TRUE(m.Label()->Manager()->SQLText.isEmpty());

    m.SqlBuilder();
    EXPECT_EQ(bui.builderRuns, 1);
    EXPECT_EQ(m.Label()->Manager()->SQLText, QStringLiteral("SELECT 2 AS N"));
    EXPECT_TRUE(m.Modified());

    const QString path = dir.file(QStringLiteral("b.lfx"));
    ASSERT_TRUE(m.SaveLabelFile(path));
    b.calls.clear();
    m.Disconnect();
    EXPECT_EQ(b.calls, QStringList{QStringLiteral("keep")});
    // The stored query outlives the builder's emptied text.
    EXPECT_EQ(m.Label()->Manager()->SQLText, QStringLiteral("SELECT 2 AS N"));

    bui.answers = {TAskAnswer::No};
    ASSERT_TRUE(m.CloseFile());
    ASSERT_TRUE(m.OpenLabelFile(path));
    EXPECT_TRUE(bui.last->readLayout);
}
