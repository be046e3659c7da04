// Whole compiler runs in the test process, with the same run and data
// module as the program and the windows answered by the test: the label
// reaches a real print scheduler's raw queue, real embedded databases
// feed it, and the boxes and their answers decide the outcome.

#include "CompilerFixture.h"
#include "CupsTestServer.h"
#include "DbFixture.h"

#include "App.UI.FrmMain.h"
#include "MessageBox.h"
#include "UCompilerUi.h"
#include "UActionCatalog.h"
#include "UFrmPrintPreview.h"
#include "UFrmPrinting.h"
#include "UMainDataModule.h"
#include "URawPrintJob.h"
#include "UZPL2DedicatePrint.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace tessik;

using namespace comptest;
using namespace std::chrono_literals;

namespace {

const QString kQueue = QStringLiteral("etiquetas");

struct RunResult {
    int exitCode = -1;
    QByteArray out;
    std::vector<plat::ScriptedMessageBoxHandler::Shown> boxes;
};

struct RecordingRange : TPageRangeDialogLink {
    bool Execute(TPageRangeModel& model) override
    {
        ++asked;
        maximum = model.Maximum();
        return answer;
    }
    int asked = 0;
    int maximum = 0;
    bool answer = false;
};

// Plays the user of the modal preview: once it shows, `onShown` looks
// at it (and may press its buttons), then its close button is pressed.
class PreviewUser : public QObject {
public:
    PreviewUser() { qApp->installEventFilter(this); }
    ~PreviewUser() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The window system's own show event of the same window is ignored.
        if (event->type() == QEvent::Show && !event->spontaneous())
            if (auto* window = qobject_cast<TFrmPrintPreview*>(watched))
                QTimer::singleShot(0, window, [this, window] {
                    if (onShown)
                        onShown(*window);
                    for (auto* button : window->findChildren<QToolButton*>())
                        if (button->text() == "&Fechar")
                            button->click();
                });
        return false;
    }

    std::function<void(TFrmPrintPreview&)> onShown;
};

// The visible progress window, or nullptr.
TFrmPrinting* shownProgress()
{
    for (QWidget* w : QApplication::allWidgets())
        if (auto* progress = qobject_cast<TFrmPrinting*>(w); progress && progress->isVisible())
            return progress;
    return nullptr;
}

// Presses the window's abort button the way the window system delivers a
// click, so a window blocked by a modal one does not get it.
void clickAbort(TFrmPrinting& progress)
{
    auto* abort = progress.findChild<QPushButton*>();
    ASSERT_NE(abort, nullptr);
    QTest::mouseClick(progress.windowHandle(), Qt::LeftButton, {},
                      abort->mapTo(&progress, abort->rect().center()));
}

class CompilerRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("XDG_DATA_HOME", home.path().toLocal8Bit().constData(), 1);
        InitializeProgramValues();
        RegisterObjectClasses();
        windows.Thermal.Printers = [] { return TRawPrinterList{{kQueue}, 0}; };
        // ZPL II texts as printer text, so the test can read them back.
        windows.Thermal.RunDialog = [](QDialog& d) {
            if (auto* zpl = dynamic_cast<TFrmZPL2PrintDialog*>(&d)) {
                TZPL2PrintSettings v = zpl->Values();
                v.PrintAsImages = false;
                zpl->SetValues(v);
            }
            return true;
        };
        windows.Thermal.NewTransport = [c = capture]() -> std::unique_ptr<IRawTransport> {
            return std::make_unique<TMemoryRawTransport>(c);
        };
        windows.PageRange = &range;
        previewUser.onShown = [this](TFrmPrintPreview& w) { previewed.push_back(w.Model().PageCount()); };
    }

    // Runs the compiler with the boxes answered from `answers`.
    RunResult run(const QStringList& args, std::deque<int> answers = {})
    {
        auto boxes = std::make_shared<plat::ScriptedMessageBoxHandler>();
        boxes->answers = std::move(answers);
        const auto previous = plat::setMessageBoxHandler(boxes);
        out.clear();
        RunResult r;
        {
            TCompilerModule compiler(windows);
            TFrmCAMain main(compiler.DataModule(), [this](const QString& text) { out += text.toUtf8() + "\r\n"; });
            r.exitCode = main.FormShow(args);
            connectionAfterRun = compiler.DataModule().MainConnection().DriverName;
        }
        plat::setMessageBoxHandler(previous);
        r.out = out;
        r.boxes = boxes->shown;
        return r;
    }

    QString label(const QString& name, const LabelSample& sample)
    {
        const QString path = files.file(name);
        writeLabel(path, sample);
        return path;
    }

    // A Firebird database with `rows` products named P1, P2, ...
    std::unique_ptr<testsupport::TempDatabase> products(int rows)
    {
        auto db = std::make_unique<testsupport::TempDatabase>(testsupport::TempDatabase::Firebird);
        db->exec("CREATE TABLE PRODUTOS (NOME VARCHAR(20))");
        for (int i = 1; i <= rows; ++i)
            db->exec(QStringLiteral("INSERT INTO PRODUTOS VALUES ('P%1')").arg(i));
        return db;
    }

    // One field object per product name, in name order.
    static LabelSample productLabel()
    {
        LabelSample sample;
        sample.fieldObject = true;
        sample.text = "NOME";
        sample.sql = "SELECT NOME FROM PRODUTOS ORDER BY NOME";
        return sample;
    }

    QString connStr(const testsupport::TempDatabase& db) const
    {
        return "getSQLDriverINTERBASE dbxint.dll fbclient.dll '" + db.path() + "' SYSDBA x";
    }

    testsupport::TempDir home, files;
    TCompilerWindows windows;
    std::shared_ptr<TRawCapture> capture = std::make_shared<TRawCapture>();
    RecordingRange range;
    PreviewUser previewUser;
    std::vector<int> previewed;
    // What the run wrote so far.
    QByteArray out;
    QString connectionAfterRun;
};

const QString kConnectFailed =
    QStringLiteral("Não foi possível se conectar ao banco de dados, o seguinte erro foi retornado:\r\n");

} // namespace

TEST_F(CompilerRun, FailedConnectAsksAndNoPrintsNothingAndFails)
{
    const QString file = label("a.lfx", {});
    const RunResult r = run({file, "-m", "Z"}, {plat::IDOK, plat::IDNO});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_FALSE(r.out.contains("OK"));
    EXPECT_EQ(r.out, "Driver de banco de dados não suportado: \"user_custom\".\r\n");
    ASSERT_EQ(r.boxes.size(), 2u);
    EXPECT_TRUE(r.boxes[0].text.startsWith(kConnectFailed)) << r.boxes[0].text.toStdString();
    EXPECT_EQ(r.boxes[0].caption, "Conexão");
    EXPECT_EQ(r.boxes[0].flags & 0xF0, plat::MB_ICONERROR);
    EXPECT_EQ(r.boxes[1].text, "Deseja tentar imprimir mesmo assim?");
    EXPECT_EQ(r.boxes[1].flags, plat::MB_YESNO | plat::MB_ICONQUESTION | plat::MB_DEFBUTTON2);
    EXPECT_EQ(capture->opened, 0);
    // The failed connect leaves the connection reset.
    EXPECT_EQ(connectionAfterRun, QString());
}

TEST_F(CompilerRun, FailedConnectAndYesPrintsWithoutDataAndConstantsFromTheCommandLine)
{
    LabelSample sample;
    // A script block makes the text change per label, so it is sent as
    // printer text rather than inside the stored graphic.
    sample.text = "Lote [[LowerCase(\"{$LOTE}\")]]";
    sample.consts = {{"LOTE", "antigo", {}}};
    const QString file = label("a.lfx", sample);
    const RunResult r = run({file, "-m", "Z", "-sc", "'lote'='L42'"}, {plat::IDOK, plat::IDYES});
    EXPECT_EQ(r.out, "OK\r\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(capture->finished, 1);
    EXPECT_TRUE(capture->data.contains("Lote l42")) << capture->data.left(300).toStdString();
    EXPECT_FALSE(capture->data.contains("antigo"));
}

TEST_F(CompilerRun, CommandLineConnectionRunsTheStoredQuery)
{
    const auto db = products(3);
    LabelSample sample = productLabel();
    const QString file = label("a.lfx", sample);
    db->conn.Close();
    const RunResult r = run({file, "-m", "Z", "-c", "U", connStr(*db)});
    EXPECT_EQ(r.out, "OK\r\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.boxes.empty());
    for (const char* name : {"P1", "P2", "P3"})
        EXPECT_TRUE(capture->data.contains(name)) << name;
}

TEST_F(CompilerRun, BrokenStoredQueryStaysQuietAtConnectAndFailsThePrint)
{
    const auto db = products(3);
    LabelSample sample = productLabel();
    sample.sql = "SELECT NADA FROM NENHUMA";
    const QString file = label("a.lfx", sample);
    db->conn.Close();
    const RunResult r = run({file, "-m", "Z", "-c", "U", connStr(*db)});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(r.out.contains("NENHUMA")) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains("OK"));
    ASSERT_EQ(r.boxes.size(), 1u);
    EXPECT_TRUE(r.boxes[0].text.startsWith("Falha na impressão!\r\n"));
    EXPECT_EQ(capture->opened, 0);
}

TEST_F(CompilerRun, LabelConnectionIsKeptInModeAAndReplacedInModeU)
{
    const auto db = products(2);
    const auto other = products(0);
    LabelSample sample = productLabel();
    sample.connection = &db->conn;
    const QString file = label("a.lfx", sample);
    db->conn.Close();
    other->conn.Close();

    // Mode A: the label's own connection, whatever CONN_STR says.
    RunResult r = run({file, "-m", "Z", "-c", "A", connStr(*other)});
    EXPECT_EQ(r.out, "OK\r\n");
    EXPECT_TRUE(capture->data.contains("P2"));

    // Mode U: the empty database; no records, so no labels.
    *capture = TRawCapture{};
    r = run({file, "-m", "Z", "-c", "U", connStr(*other)});
    EXPECT_EQ(r.out, "OK\r\n");
    EXPECT_FALSE(capture->data.contains("P1"));

    // The last "-c" decides, as the last mode does.
    *capture = TRawCapture{};
    r = run({file, "-m", "Z", "-c", "U", connStr(*other), "-c", "A"});
    EXPECT_EQ(r.out, "OK\r\n");
    EXPECT_TRUE(capture->data.contains("P2"));
    *capture = TRawCapture{};
    r = run({file, "-m", "Z", "-c", "A", connStr(*other), "-c", "U"});
    EXPECT_EQ(r.out, "OK\r\n");
    EXPECT_FALSE(capture->data.contains("P1"));
}

TEST_F(CompilerRun, FailingPrintShowsItsBoxAndFails)
{
    capture->failAt = TRawCapture::Step::Open;
    const QString file = label("a.lfx", {});
    const RunResult r = run({file, "-m", "E"}, {plat::IDOK, plat::IDYES});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.out, "falha simulada\r\n");
    ASSERT_EQ(r.boxes.size(), 3u);
    EXPECT_EQ(r.boxes[2].text, "Falha na impressão!\r\nfalha simulada");
    EXPECT_EQ(r.boxes[2].caption, "Impressão");
}

TEST_F(CompilerRun, CancelledSettingsPrintNothingAndFail)
{
    windows.Thermal.RunDialog = [](QDialog&) { return false; };
    const QString file = label("a.lfx", {});
    const RunResult r = run({file, "-m", "A"}, {plat::IDOK, plat::IDYES});
    EXPECT_EQ(r.out, "Impressão cancelada pelo usuário.\r\n");
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(capture->opened, 0);
}

// The preview's print buttons run the module's commands on the open
// label; the button's action is the one the command line names.
static void pressPrintButton(TFrmPrintPreview& preview, TActionId id)
{
    for (auto* button : preview.findChildren<QToolButton*>())
        if (button->defaultAction() && button->defaultAction()->objectName() == ActionDef(id).Name) {
            button->click();
            return;
        }
    ADD_FAILURE() << "no button for " << ActionDef(id).Name;
}

// Aborting the command line's own print fails the run; aborting a print
// started from the preview's buttons leaves the preview, which the run
// was asked for, a success.
TEST_F(CompilerRun, AbortButtonStopsTheJob)
{
    const auto db = products(3);
    const QString file = label("a.lfx", productLabel());
    db->conn.Close();
    const auto asText = windows.Thermal.RunDialog;
    // From the command line, and from the modal preview, whose window
    // would block a progress window beside it.
    for (const bool fromPreview : {false, true}) {
        SCOPED_TRACE(fromPreview ? "from the preview" : "from the command line");
        *capture = TRawCapture{};
        QString shownMessage;
        int settingsAsked = 0;
        windows.Thermal.RunDialog = [&](QDialog& d) {
            ++settingsAsked;
            // The progress window is up while the settings are asked for.
            if (TFrmPrinting* progress = shownProgress()) {
                for (const QLabel* text : progress->findChildren<QLabel*>())
                    if (!text->text().isEmpty())
                        shownMessage = text->text();
                clickAbort(*progress);
            }
            return asText(d);
        };
        if (fromPreview)
            previewUser.onShown = [](TFrmPrintPreview& w) { pressPrintButton(w, TActionId::actionPrintZpl2); };
        const RunResult r = run({file, "-m", fromPreview ? "V" : "Z", "-c", "U", connStr(*db)});
        EXPECT_EQ(settingsAsked, 1);
        EXPECT_EQ(shownMessage, "Aguardando...");
        EXPECT_EQ(r.out, fromPreview ? "OK\r\n" : "Impressão interrompida pelo usuário.\r\n");
        EXPECT_EQ(r.exitCode, fromPreview ? 0 : 3);
        EXPECT_FALSE(capture->data.contains("P3"));
        EXPECT_EQ(shownProgress(), nullptr) << "the progress window outlived its job";
    }
}

TEST_F(CompilerRun, PreviewWaitsModallyAndItsButtonsPrintTheLabel)
{
    const auto db = products(3);
    const QString file = label("a.lfx", productLabel());
    db->conn.Close();
    bool shown = false;
    previewUser.onShown = [&](TFrmPrintPreview& w) {
        shown = true;
        EXPECT_EQ(QApplication::activeModalWidget(), &w);
        EXPECT_TRUE(out.isEmpty()) << "the run went on before the preview was closed";
        EXPECT_EQ(w.edtPageCount->text(), "/ 3");
        EXPECT_EQ(w.edtCurrentPage->text(), "1");
        pressPrintButton(w, TActionId::actionPrintZpl2);
        // The preview stays up with its pages after the print.
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.Model().PageCount(), 3);
    };
    const RunResult r = run({file, "-m", "V", "-c", "U", connStr(*db)});
    EXPECT_TRUE(shown);
    EXPECT_EQ(r.out, "OK\r\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(capture->finished, 1);
    for (const char* name : {"P1", "P2", "P3"})
        EXPECT_TRUE(capture->data.contains(name)) << name;
}

TEST_F(CompilerRun, PreviewAsksForARangeOnlyAboveFourteenPages)
{
    LabelSample sample = productLabel();
    for (const int rows : {14, 15}) {
        SCOPED_TRACE(rows);
        const auto db = products(rows);
        const QString file = label("a.lfx", sample);
        db->conn.Close();
        range.asked = 0;
        range.answer = true;
        previewed.clear();
        const RunResult r = run({file, "-m", "V", "-c", "U", connStr(*db)});
        EXPECT_EQ(r.out, "OK\r\n");
        EXPECT_EQ(range.asked, rows > 14 ? 1 : 0);
        ASSERT_EQ(previewed.size(), 1u);
        EXPECT_EQ(previewed[0], rows);
    }
    // A range window left without OK previews nothing.
    const auto db = products(15);
    const QString file = label("a.lfx", sample);
    db->conn.Close();
    range.answer = false;
    previewed.clear();
    const RunResult r = run({file, "-m", "V", "-c", "U", connStr(*db)});
    EXPECT_EQ(r.out, "Impressão cancelada pelo usuário.\r\n");
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(previewed.empty());
}

struct RawCase {
    const char* name;
    const char* mode;
};

class CompilerCups : public CompilerRun, public ::testing::WithParamInterface<RawCase> {};

TEST_P(CompilerCups, RawJobReachesTheQueueByteForByte)
{
    testsupport::CupsTestServer server;
    if (!server.ok())
        GTEST_SKIP() << "no private CUPS scheduler here: " << server.error().toStdString();
    testsupport::RawCaptureListener listener;
    ASSERT_GT(listener.port(), 0);
    QString error;
    ASSERT_TRUE(server.addRawQueue(kQueue, QStringLiteral("socket://127.0.0.1:%1").arg(listener.port()), &error))
        << error.toStdString();

    const auto db = products(2);
    LabelSample sample = productLabel();
    const QString file = label("a.lfx", sample);
    db->conn.Close();
    const QStringList args{file, "-m", GetParam().mode, "-c", "U", connStr(*db)};

    // The stream the target writes, kept in memory...
    ASSERT_EQ(run(args).out, "OK\r\n");
    const QByteArray expected = capture->data;
    ASSERT_FALSE(expected.isEmpty());

    // ...and the same run through the scheduler to the printer.
    const QString socket = server.socketPath();
    windows.Thermal.NewTransport = [socket]() -> std::unique_ptr<IRawTransport> {
        return std::make_unique<TCupsTransport>(socket);
    };
    const RunResult r = run(args);
    EXPECT_EQ(r.out, "OK\r\n");
    EXPECT_EQ(r.exitCode, 0);
    const std::optional<QByteArray> job = listener.waitForJob(20s);
    ASSERT_TRUE(job.has_value()) << server.errorLogTail().toStdString();
    EXPECT_EQ(job->toHex().toStdString(), expected.toHex().toStdString());
}

INSTANTIATE_TEST_SUITE_P(Languages, CompilerCups,
                         ::testing::Values(RawCase{"ZPL2", "Z"}, RawCase{"EPL2", "E"}, RawCase{"PPLA", "A"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CompilerRun, ASelectableProcedurePrintsAndAStatementThatIsNoQueryPrintsNothing)
{
    const auto db = products(3);
    db->exec("CREATE PROCEDURE P_NOMES RETURNS (NOME VARCHAR(20)) AS BEGIN "
             "FOR SELECT NOME FROM PRODUTOS ORDER BY NOME INTO :NOME DO SUSPEND; END");
    db->conn.Close();
    LabelSample sample = productLabel();
    sample.sql = "SELECT NOME FROM P_NOMES";
    RunResult r = run({label("proc.lfx", sample), "-m", "Z", "-c", "U", connStr(*db)});
    EXPECT_EQ(r.out, "OK\r\n");
    EXPECT_EQ(r.exitCode, 0);
    for (const char* name : {"P1", "P2", "P3"})
        EXPECT_TRUE(capture->data.contains(name)) << name;

    sample.sql = "DELETE FROM PRODUTOS";
    const int jobsBefore = capture->opened;
    r = run({label("delete.lfx", sample), "-m", "Z", "-c", "U", connStr(*db)});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(r.out.contains("não foi executada")) << r.out.toStdString();
    EXPECT_EQ(capture->opened, jobsBefore);
    db->conn.Open();
    QSqlQuery q(db->conn.Database());
    ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM PRODUTOS"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 3);
}
