#include "DesignerFixture.h"

#include "DbFixture.h"

#include "UBarCodeObjs.h"
#include "UResultsetMan.h"

#include <QFile>

using namespace designertest;
using A = TActionId;

TEST(PrintProgress, FeedOfPercentagesAndTheAbortRequest)
{
    int pumps = 0;
    TPrintProgressModel m([&pumps] { ++pumps; });
    EXPECT_EQ(m.Message(), QStringLiteral("Aguardando..."));
    EXPECT_TRUE(m.Marquee());
    struct Step {
        int percent;
        const char* message;
        bool marquee;
        int position;
        bool abortEnabled;
    };
    const Step steps[] = {
        {-1, "Imprimindo...", true, 0, true},
        {50, "Imprimindo...", false, 50, true},
        {-1, "Imprimindo...", true, 50, true},
        {100, "Terminado.", false, 100, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.percent);
        bool abort = false;
        m.Progress(abort, s.percent);
        EXPECT_FALSE(abort);
        EXPECT_EQ(m.Message(), QString::fromUtf8(s.message));
        EXPECT_EQ(m.Marquee(), s.marquee);
        EXPECT_EQ(m.Position(), s.position);
        EXPECT_EQ(m.AbortEnabled(), s.abortEnabled);
    }
    EXPECT_EQ(pumps, 8); // twice per call

    TPrintProgressModel a;
    bool abort = false;
    a.Progress(abort, 10);
    a.RequestAbort();
    for (int percent : {20, -1, 100}) {
        abort = false;
        a.Progress(abort, percent);
        EXPECT_TRUE(abort) << percent;
        EXPECT_EQ(a.Message(), QStringLiteral("Abortando... Aguarde."));
        EXPECT_FALSE(a.AbortEnabled());
        EXPECT_TRUE(a.ErrorState());
        EXPECT_FALSE(a.Marquee());
    }
}

class PrintTest : public DesignerTest {
protected:
    void SetUp() override
    {
        DesignerTest::SetUp();
        newLabel(60, 30);
        add<TTextObject>(5, 5, 40, 8)->Text = QStringLiteral("Etiqueta");
        add(2, 15, 20, 10);
        ui->onShowProgress = [this](TPrintProgressModel& p) {
            printingDuringRun = dm->Printing();
            settingsEnabledDuringRun = dm->IsEnabled(A::ActionGeneralSettings);
            QObject::connect(&p, &TPrintProgressModel::Changed, [this, &p] { lastProgress = p.Message(); });
        };
    }
    void expectClean()
    {
        EXPECT_FALSE(dm->Printing());
        EXPECT_TRUE(dm->IsEnabled(A::ActionPrint));
        EXPECT_EQ(ui->progressShown, ui->progressClosed);
        EXPECT_EQ(dm->PrintManager().Target(), nullptr);
    }

    bool printingDuringRun = false;
    bool settingsEnabledDuringRun = true;
    QString lastProgress;
};

TEST_F(PrintTest, EachRawLanguageGoesToItsPrinterJob)
{
    struct Case {
        A action;
        QByteArray marker;
    };
    const Case cases[] = {
        {A::actionPrintZpl2, "^XA"},
        {A::ActionPrintEPL, "I8,A"},
        {A::ActionPrintPPLA, "\x02L"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ActionDef(c.action).Name);
        ui->cap = std::make_shared<TRawCapture>();
        ui->progressShown = ui->progressClosed = 0;
        printingDuringRun = false;
        ASSERT_TRUE(dm->Trigger(c.action));
        EXPECT_EQ(ui->cap->finished, 1);
        EXPECT_TRUE(ui->cap->data.contains(c.marker)) << ui->cap->data.left(80).toStdString();
        EXPECT_TRUE(printingDuringRun);
        EXPECT_FALSE(settingsEnabledDuringRun);
        EXPECT_EQ(ui->progressShown, 1);
        EXPECT_EQ(lastProgress, QStringLiteral("Terminado."));
        EXPECT_TRUE(ui->messages.empty()) << ui->texts().join(u'|').toStdString();
        expectClean();
    }
    // Only the page printer counts prints.
    settings->LoadReport();
    EXPECT_TRUE(settings->ReportCounters.isEmpty());
}

TEST_F(PrintTest, PagePrinterCountsThePrintAndPreviewShowsItsPages)
{
    // A counter already in the file is kept beside the new one.
    {
        TSettings other(dir.file(QStringLiteral("settings.ini")));
        other.IncReportCounter(10, 10);
        other.SaveReport();
    }
    ASSERT_TRUE(dm->Trigger(A::ActionPrint));
    ASSERT_TRUE(dm->Trigger(A::ActionPrint));
    EXPECT_TRUE(ui->messages.empty()) << ui->texts().join(u'|').toStdString();
    EXPECT_EQ(ui->pdf.runs, 2);
    EXPECT_GT(QFile(dir.file(QStringLiteral("out.pdf"))).size(), 0);
    TSettings fresh(dir.file(QStringLiteral("settings.ini")));
    fresh.LoadReport();
    ASSERT_EQ(fresh.ReportCounters.size(), 2);
    EXPECT_TRUE(fresh.ReportCounters[0].endsWith(QStringLiteral("=1")));
    EXPECT_TRUE(fresh.ReportCounters[1].endsWith(QStringLiteral("=2")));
    expectClean();

    ASSERT_TRUE(dm->Trigger(A::ActionPreview));
    EXPECT_EQ(ui->previews, 1);
    EXPECT_EQ(ui->pages.Pages().size(), 1u);
    EXPECT_EQ(ui->range.runs, 0); // a label without data previews page 1 only
    expectClean();
}

TEST_F(PrintTest, FailuresAreReportedAndEverythingIsReset)
{
    ui->cap->failAt = TRawCapture::Step::Write;
    ASSERT_TRUE(dm->Trigger(A::actionPrintZpl2));
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, QStringLiteral("Falha na impressão!\r\nfalha simulada"));
    EXPECT_EQ(ui->messages[0].caption, QStringLiteral("Impressão"));
    EXPECT_EQ(ui->messages[0].icon, TMessageIcon::Error);
    expectClean();

    ui->brokenPreview = true;
    ASSERT_TRUE(dm->Trigger(A::ActionPreview));
    EXPECT_EQ(ui->previews, 0);
    EXPECT_EQ(ui->previewClears, 1);
    EXPECT_EQ(ui->messages.back().text, QStringLiteral("Falha na impressão!\r\nsem memória para a página"));
    expectClean();
}

TEST_F(PrintTest, ACancelledSettingsDialogPrintsNothingAndSaysNothing)
{
    ui->thermalOk = false;
    ASSERT_TRUE(dm->Trigger(A::ActionPrintEPL));
    EXPECT_EQ(ui->thermalDialogs, 1);
    EXPECT_EQ(ui->cap->opened, 0);
    ui->pdf.accept = false;
    ASSERT_TRUE(dm->Trigger(A::ActionPrint));
    EXPECT_TRUE(ui->messages.empty());
    expectClean();
}

TEST_F(PrintTest, AbortStopsTheJobAndNothingReentersWhileItRuns)
{
    dm->Label()->RepeatPrintTimes = 50;
    int reentries = 0;
    ui->onPump = [&] {
        if (!dm->Printing() || reentries++ > 0)
            return;
        // Pumped events cannot start another print nor close the label.
        dm->PrintLabel(TPrintKind::ZPL2);
        dm->CheckPictures();
        EXPECT_FALSE(dm->CloseFile());
        EXPECT_FALSE(dm->QueryCloseProgram(QStringLiteral("sair?")));
        ui->progress->RequestAbort();
    };
    ASSERT_TRUE(dm->Trigger(A::actionPrintZpl2));
    EXPECT_EQ(ui->cap->opened, 1);
    EXPECT_EQ(ui->progressShown, 1);
    EXPECT_EQ(lastProgress, QStringLiteral("Abortando... Aguarde."));
    EXPECT_LT(ui->cap->data.count("^XZ"), 50);
    EXPECT_TRUE(ui->messages.empty()) << ui->texts().join(u'|').toStdString();
    EXPECT_NE(dm->Label(), nullptr);
    expectClean();
}

TEST_F(PrintTest, PictureCheckChoosesItsMethodAndShowsTheResult)
{
    ui->pictureOk = false;
    dm->Trigger(A::ActionCheckPictures);
    EXPECT_EQ(ui->progressShown, 0);
    EXPECT_TRUE(ui->pictureLines.isEmpty());
    EXPECT_FALSE(dm->Printing());

    ui->pictureOk = true;
    ui->advanced = true;
    ASSERT_TRUE(dm->Trigger(A::ActionCheckPictures));
    EXPECT_EQ(ui->pictureLines, QStringList{QStringLiteral("< Nenhum problema! >")});
    EXPECT_EQ(ui->progressShown, 1);
    expectClean();
}

TEST_F(PrintTest, AConnectedLabelPrintsItsRecords)
{
    std::unique_ptr<testsupport::TempDatabase> db;
    try {
        db = std::make_unique<testsupport::TempDatabase>(testsupport::TempDatabase::SQLite);
    } catch (const std::exception& e) {
        GTEST_SKIP() << e.what();
    }
    db->exec(QStringLiteral("CREATE TABLE T (N INTEGER)"));
    for (int i = 1; i <= 3; ++i)
        db->exec(QStringLiteral("INSERT INTO T VALUES (%1)").arg(i));
    dm->MainConnection().DriverName = db->conn.DriverName;
    dm->MainConnection().Params = db->conn.Params;
    dm->Label()->Manager()->SQLText = QStringLiteral("SELECT N FROM T");
    dm->TryConnect(true);
    ASSERT_TRUE(dm->HasState(anConnected));
    ui->messages.clear();

    ASSERT_TRUE(dm->Trigger(A::ActionPreview));
    EXPECT_EQ(ui->range.runs, 1); // the data preview asks for its page range
    EXPECT_TRUE(ui->messages.empty()) << ui->texts().join(u'|').toStdString();
    ASSERT_TRUE(dm->Trigger(A::actionPrintZpl2));
    const qsizetype withData = ui->cap->data.count("^XZ");

    // Not connected, the same label prints once without data.
    dm->Disconnect();
    ui->cap = std::make_shared<TRawCapture>();
    ASSERT_TRUE(dm->Trigger(A::actionPrintZpl2));
    EXPECT_EQ(withData, ui->cap->data.count("^XZ") + 2);
    expectClean();
}

TEST_F(PrintTest, BarcodesPrintTheirValueAndAnEmptyOneFailsThePrintClearly)
{
    add<TBarcodeObject2>(2, 2, 30, 15)->Input = QStringLiteral("789123456789");
    add<TBarcodeObject>(30, 2, 30, 15)->Text = QStringLiteral("12345");
    ASSERT_TRUE(dm->Trigger(A::ActionPreview));
    EXPECT_TRUE(ui->messages.empty()) << ui->texts().join(u'|').toStdString();
    EXPECT_EQ(ui->previews, 1);
    ASSERT_TRUE(dm->Trigger(A::ActionPrint));
    EXPECT_TRUE(ui->messages.empty()) << ui->texts().join(u'|').toStdString();
    expectClean();

    // A barcode placed and never given a value is refused, not printed
    // as a symbol that scans as nothing.
    add<TBarcodeObject2>(2, 18, 30, 10);
    ASSERT_TRUE(dm->Trigger(A::ActionPreview));
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, QStringLiteral("Falha na impressão!\r\nO valor não pode ser representado neste tipo de código de barras."));
    expectClean();
}
