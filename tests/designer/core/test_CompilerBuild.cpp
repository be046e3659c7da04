// The data module as the compiler builds it: no settings, no designer
// windows, every failure handed back to the caller. The label files are
// written by the designer's build of the same module, and the per-user
// settings file asks for what the compiler must ignore.

#include "DesignerFixture.h"

#include "DbFixture.h"

#include "UFrmPrintPreviewDialog.h"
#include "UPrintManQuorvel.h"
#include "UResultsetMan.h"
#include "UScript.h"

#include <QDir>
#include <QFileInfo>

using namespace designertest;
using testsupport::TempDatabase;

namespace {

// All pages, or cancelled.
class TRecordingRange : public TAllPages {
public:
    bool Execute(TPageRangeModel& model) override { return TAllPages::Execute(model) && answer; }
    bool answer = true;
};

// Notes how the module stands when it asks for the preview.
class TCompilerFakeUi : public TFakeUi {
public:
    using TFakeUi::TFakeUi;
    TPageRangeDialogLink* PageRangeDialog() override { return &askRange; }
    void ShowPreview() override
    {
        TFakeUi::ShowPreview();
        progressOpenAtPreview = progress != nullptr;
        printingAtPreview = printing && printing();
        previewedPages = int(pages.Pages().size());
        if (!previewFailure.empty())
            throw std::runtime_error(previewFailure);
    }
    TRecordingRange askRange;
    std::function<bool()> printing;
    bool progressOpenAtPreview = true;
    bool printingAtPreview = true;
    int previewedPages = 0;
    std::string previewFailure;
};

const QString kConnectFailed =
    QStringLiteral("Não foi possível se conectar ao banco de dados, o seguinte erro foi retornado:\r\n");

} // namespace

class CompilerBuild : public DesignerTest {
protected:
    static void SetUpTestSuite()
    {
        DesignerTest::SetUpTestSuite();
        // What a user may have switched on in the designer.
        TSettings user;
        user.WriteBool(QString::fromLatin1(kKeyDesignPrintRes), true);
        user.WriteBool(QString::fromLatin1(kKeyDebugBufferImages), true);
        InitSettings();
    }

    void SetUp() override
    {
        DesignerTest::SetUp();
        try {
            db = std::make_unique<TempDatabase>(TempDatabase::SQLite);
        } catch (const std::exception& e) {
            GTEST_SKIP() << "database not available: " << e.what();
        }
        db->exec(QStringLiteral("CREATE TABLE T (N INTEGER)"));
        for (int i = 1; i <= 15; ++i)
            db->exec(QStringLiteral("INSERT INTO T VALUES (%1)").arg(i));
        db->conn.Close();
        withData = writeLabel("dados.lfx", "A", QStringLiteral("SELECT N FROM T WHERE N <= 14 ORDER BY N"), true);
        fifteen = writeLabel("quinze.lfx", "A", QStringLiteral("SELECT N FROM T ORDER BY N"), true);
        broken = writeLabel("quebrada.lfx", "A", QStringLiteral("SELECT NADA FROM NENHUMA"), true);
        plain = writeLabel("simples.lfx", "B", {}, false);
        unreadable = dir.file(QStringLiteral("ruim.lfx"));
        testsupport::writeAll(unreadable, "not a label file");

        dm.reset();
        auto compilerUi = std::make_unique<TCompilerFakeUi>(dir.path());
        cui = compilerUi.get();
        ui = std::move(compilerUi);
        dm = std::make_unique<TMainDataModule>(TDataModuleBuild::Compiler, ui.get());
        cui->printing = [this] { return dm->Printing(); };
    }

    // A saved label named `name` with the constant `name`=1, a grid and,
    // when `connected`, the test database as its stored connection. The
    // designer's build is left without a label.
    QString writeLabel(const char* file, const QString& name, const QString& sql, bool connected)
    {
        newLabel(60, 30);
        add<TTextObject>(2, 2, 40, 8)->Text = QStringLiteral("Etiqueta");
        dm->Label()->Information().Name = name;
        TConst* c = dm->Scripting().Constants().AddNew();
        c->SetName(name);
        c->SetValue(QStringLiteral("1"));
        TGridInfo grid;
        grid.Enabled = true;
        surface().SetGrid(grid);
        dm->Label()->Manager()->SQLText = sql;
        if (connected) {
            dm->MainConnection().DriverName = db->conn.DriverName;
            dm->MainConnection().Params = db->conn.Params;
            // Only an open connection is stored with the label.
            dm->TryConnect(true);
        }
        const QString path = dir.file(QString::fromLatin1(file));
        EXPECT_TRUE(dm->SaveLabelFile(path));
        EXPECT_TRUE(dm->CloseFile());
        return path;
    }

    // Runs `f` on the designer's build, for contrast. The modules share the
    // program's print manager and document hooks: one lives at a time.
    void withDesignerBuild(const std::function<void(TMainDataModule&)>& f)
    {
        dm.reset();
        {
            TFakeUi designerUi(dir.path());
            TMainDataModule designer(settings.get(), &designerUi);
            f(designer);
        }
        dm = std::make_unique<TMainDataModule>(TDataModuleBuild::Compiler, ui.get());
    }

    QStringList constantNames() const
    {
        QStringList names;
        for (int i = 0; i < dm->Scripting().Constants().Count(); ++i)
            names << dm->Scripting().Constants().GetItem(i)->Name();
        return names;
    }

    std::unique_ptr<TempDatabase> db;
    TCompilerFakeUi* cui = nullptr;
    QString withData, fifteen, broken, plain, unreadable;
};

TEST_F(CompilerBuild, OpenReadsTheLabelAndNothingElse)
{
    // The designer draws print results as the user's settings ask.
    withDesignerBuild([this](TMainDataModule& designer) {
        ASSERT_TRUE(designer.OpenLabelFile(plain));
        EXPECT_TRUE(designer.Surface()->DesignPrintRes());
    });

    ASSERT_TRUE(dm->OpenLabelFile(withData));
    EXPECT_TRUE(ui->messages.empty()) << ui->texts().join(u'|').toStdString();
    EXPECT_EQ(ui->editors, 0);
    EXPECT_EQ(ui->startPages, 0);
    EXPECT_EQ(ui->caption, QString());
    EXPECT_FALSE(dm->Surface()->DesignPrintRes());
    // The stored connection is read but not opened: the caller connects.
    EXPECT_EQ(dm->MainConnection().DriverName, db->conn.DriverName);
    EXPECT_FALSE(dm->MainConnection().Connected());
    EXPECT_FALSE(dm->HasState(anNoLabel));
    EXPECT_TRUE(dm->HasState(anLabelOpen | anRunStoredQuery | anGridOn | anNotConnected));
    EXPECT_EQ(constantNames(), QStringList{"A"});

    // The next label replaces it, with nothing of the first carried over.
    ASSERT_TRUE(dm->OpenLabelFile(plain));
    EXPECT_EQ(dm->Label()->Information().Name, QStringLiteral("B"));
    EXPECT_EQ(constantNames(), QStringList{"B"});
    EXPECT_EQ(dm->MainConnection().DriverName, QString());

    // An unreadable file: the loader's own exception, no box, nothing left
    // of the label before or of the broken one.
    EXPECT_THROW(dm->OpenLabelFile(unreadable), EFileStreamerError);
    EXPECT_TRUE(ui->messages.empty()) << ui->texts().join(u'|').toStdString();
    EXPECT_EQ(dm->Label(), nullptr);
    EXPECT_TRUE(constantNames().isEmpty());
    EXPECT_EQ(dm->Streamer().FileName, QString());
    EXPECT_EQ(ui->startPages, 0);
    ASSERT_TRUE(dm->OpenLabelFile(plain));
    EXPECT_EQ(constantNames(), QStringList{"B"});
}

TEST_F(CompilerBuild, FailedConnectIsShownResetAndHandedBack)
{
    struct Case {
        const char* name;
        QString driver;
        QString failure;
    };
    const Case cases[] = {
        {"no driver", QString(), QStringLiteral("Nenhuma conexão configurada.")},
        {"unknown driver", QStringLiteral("user_custom"),
         QStringLiteral("Driver de banco de dados não suportado: \"user_custom\".")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(dm->OpenLabelFile(plain));
        ui->messages.clear();
        dm->MainConnection().DriverName = c.driver;
        dm->MainDataSet().SchemaName = QStringLiteral("VENDAS");
        const std::optional<QString> failure = dm->TryConnect();
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(*failure, c.failure);
        ASSERT_EQ(ui->messages.size(), 1u);
        EXPECT_EQ(ui->messages[0].text, kConnectFailed + c.failure);
        EXPECT_EQ(ui->messages[0].caption, QStringLiteral("Conexão"));
        EXPECT_EQ(ui->messages[0].icon, TMessageIcon::Error);
        EXPECT_EQ(ui->connectionSetups, 0);
        EXPECT_EQ(dm->MainConnection().DriverName, QString());
        EXPECT_EQ(dm->MainDataSet().SchemaName, QString());
        EXPECT_TRUE(dm->HasState(anNotConnected));
        EXPECT_TRUE(ui->status.empty());
    }
}

TEST_F(CompilerBuild, ConnectRunsTheStoredQueryOnceAndQuietly)
{
    ASSERT_TRUE(dm->OpenLabelFile(withData));
    EXPECT_EQ(dm->TryConnect(), std::nullopt);
    EXPECT_TRUE(ui->messages.empty()) << ui->texts().join(u'|').toStdString();
    EXPECT_TRUE(dm->HasState(anConnected));
    EXPECT_FALSE(dm->HasState(anRunStoredQuery));
    EXPECT_TRUE(dm->Modified());
    EXPECT_EQ(dm->QueryResult().RowCount(), 14);
    // No table list and no status text: there is nobody to show them to.
    EXPECT_EQ(dm->Label()->Manager()->Structure().Tables.Count(), 0);
    EXPECT_TRUE(ui->status.empty());
    EXPECT_EQ(ui->fieldRefreshes, 0);

    // Only the open asks for the stored query: connecting again does not
    // run it.
    dm->QueryResult().Close();
    dm->MainConnection().Close();
    EXPECT_EQ(dm->TryConnect(), std::nullopt);
    EXPECT_FALSE(dm->QueryResult().IsOpen());

    // A broken stored query stays quiet; the print will tell.
    ASSERT_TRUE(dm->OpenLabelFile(broken));
    EXPECT_EQ(dm->TryConnect(), std::nullopt);
    EXPECT_TRUE(ui->messages.empty()) << ui->texts().join(u'|').toStdString();
    EXPECT_FALSE(dm->QueryResult().IsOpen());
}

TEST_F(CompilerBuild, PreviewAsksForARangeOnlyAboveFourteenPagesAndWaitsForTheRunToEnd)
{
    struct Case {
        const char* name;
        QString* file;
        bool answer;
        int asked;
        int previews;
    };
    const Case cases[] = {
        {"14 pages: all at once", &withData, true, 0, 1},
        {"15 pages: asks", &fifteen, true, 1, 1},
        {"15 pages, range cancelled: nothing", &fifteen, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(dm->OpenLabelFile(*c.file));
        ASSERT_EQ(dm->TryConnect(), std::nullopt);
        cui->askRange = {};
        cui->askRange.answer = c.answer;
        cui->previews = 0;
        EXPECT_EQ(dm->PrintLabel(TPrintKind::Preview), std::nullopt);
        EXPECT_EQ(cui->askRange.runs, c.asked);
        EXPECT_EQ(cui->previews, c.previews);
        if (c.previews) {
            EXPECT_EQ(cui->previewedPages, c.file == &withData ? 14 : 15);
            EXPECT_FALSE(cui->progressOpenAtPreview);
            EXPECT_FALSE(cui->printingAtPreview);
        }
        EXPECT_TRUE(ui->messages.empty()) << ui->texts().join(u'|').toStdString();
        EXPECT_FALSE(dm->Printing());
    }
}

TEST_F(CompilerBuild, PrintFailuresAreShownAndHandedBack)
{
    ASSERT_TRUE(dm->OpenLabelFile(plain));
    ui->cap->failAt = TRawCapture::Step::Open;
    EXPECT_EQ(dm->PrintLabel(TPrintKind::ZPL2), std::optional<QString>(QStringLiteral("falha simulada")));
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, QStringLiteral("Falha na impressão!\r\nfalha simulada"));
    EXPECT_FALSE(dm->Printing());

    // A preview window that cannot be shown fails the preview like a
    // failed run, and leaves no pages behind.
    cui->previewFailure = "sem tela";
    EXPECT_EQ(dm->PrintLabel(TPrintKind::Preview), std::optional<QString>(QStringLiteral("sem tela")));
    EXPECT_EQ(ui->messages.back().text, QStringLiteral("Falha na impressão!\r\nsem tela"));
    EXPECT_EQ(ui->previewClears, 1);
    EXPECT_FALSE(dm->Printing());
}

TEST_F(CompilerBuild, PrintsWriteNoDebugImagesWhateverTheSettingsSay)
{
    const QString folder = QDir(UserDataFolder()).filePath(QString::fromLatin1(kDebugImagesFolder));
    const auto designerPrints = [&] {
        withDesignerBuild([&](TMainDataModule& designer) {
            ASSERT_TRUE(designer.OpenLabelFile(plain));
            EXPECT_EQ(designer.PrintLabel(TPrintKind::ZPL2), std::nullopt);
            EXPECT_TRUE(designer.PrintManager().DebugImages());
        });
        QDir(folder).removeRecursively();
    };
    // The designer's build follows the user's settings...
    designerPrints();
    // ...the compiler's never writes into the user's folder...
    ASSERT_TRUE(dm->OpenLabelFile(plain));
    EXPECT_EQ(dm->PrintLabel(TPrintKind::ZPL2), std::nullopt);
    EXPECT_EQ(ui->cap->finished, 1);
    EXPECT_FALSE(dm->PrintManager().DebugImages());
    EXPECT_FALSE(QFileInfo::exists(folder));
    // ...and leaves the program's print manager as it found it.
    designerPrints();
}
