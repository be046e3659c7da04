// The data module's heavy paths: opening a 500-object label until the
// design surface has painted it, connecting and running the stored query
// over 100,000 embedded Firebird rows (beside the bare result-set load of
// the same rows), and one undo or redo step of a 500-object body.
// Targets: open + paint <= 100 ms; connect + stored query <= 1.2 x bare
// load; one undo or redo step <= 5 ms.

#include "../BenchSupport.h"

#include "UBasicObjs.h"
#include "UConst.h"
#include "UDesignerUi.h"
#include "ULabel.h"
#include "UMainDataModule.h"
#include "UUIHandler.h"

#include <QApplication>

#include <cstdio>
#include <map>

namespace {

constexpr int kObjects = 500;
constexpr int kRows = 100000;

class TPage500 : public TPageImageLink {
public:
    QSize ClientSize() const override { return {1200, 800}; }
    void ShowPicture(const QImage& picture) override { painted = !picture.isNull(); }
    void SetCursor(Qt::CursorShape) override {}
    void ShowBand(const QRect&, bool) override {}
    void PopupMenu(QMenu&) override {}
    bool painted = false;
};

// No windows, but a page image the surface paints into.
class TBenchUi : public THeadlessDesignerUi {
public:
    void Message(const QString&, const QString&, TMessageIcon) override {}
    TAskAnswer AskYesNoCancel(const QString&, const QString&, TAskAnswer) override { return TAskAnswer::No; }
    bool RunPageSettings(TPage& page) override
    {
        page.Width = 150;
        page.Height = 100;
        return true;
    }
    void ShowEditor(TUIHandler& surface) override { surface.Attach(&page, nullptr, nullptr, nullptr); }
    void ProcessEvents() override {}
    TPage500 page;
};

struct World {
    QTemporaryDir dir;
    TBenchUi ui;
    std::unique_ptr<TMainDataModule> dm;
    QString labelPath;
    bench::DataSource bare;
    QString fdb;

    World()
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path()));
        InitializeProgramValues();
        RegisterObjectClasses();
        dm = std::make_unique<TMainDataModule>(nullptr, &ui);

        // The 500-object label.
        dm->NewFile();
        TLabelBody& body = dm->Label()->Body();
        for (int i = 0; i < kObjects; ++i) {
            const double x = (i % 25) * 6.0, y = (i / 25) * 5.0;
            if (i % 2) {
                auto* t = static_cast<TTextObject*>(body.Add(std::make_unique<TTextObject>(body)));
                t->Text = QStringLiteral("Texto %1").arg(i);
                t->SetBounds({x, y, x + 5.5, y + 4});
            } else {
                body.Add(std::make_unique<TShapeObject>(body))->SetBounds({x, y, x + 5, y + 4});
            }
        }
        labelPath = dir.filePath(QStringLiteral("quinhentos.lfx"));
        if (!dm->SaveLabelFile(labelPath) || !dm->CloseFile())
            qFatal("cannot write the benchmark label");

        // The 100,000 rows, read once bare through a result-set manager.
        fdb = dir.filePath(QStringLiteral("bench.fdb"));
        if (!QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/local.bakempty"), fdb))
            qFatal("no local.bakempty beside the benchmark");
        QFile::setPermissions(fdb, QFile::ReadOwner | QFile::WriteOwner);
        bare.Open(QStringLiteral("Firebird"), fdb,
                  {QStringLiteral("CREATE TABLE ITENS (ID INTEGER NOT NULL, CODIGO VARCHAR(20), DESCRICAO "
                                  "VARCHAR(60), PRECO NUMERIC(10,2), QUANTIDADE INTEGER)"),
                   QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                                  "INSERT INTO ITENS VALUES (:I, 'P' || :I, 'Produto de teste número ' || :I, "
                                  ":I / 100.0, MOD(:I, 7)); I = I + 1; END END")
                       .arg(kRows)},
                  QStringLiteral("SELECT ID, CODIGO, DESCRICAO, PRECO, QUANTIDADE FROM ITENS"));
    }
};

World& world()
{
    static World w;
    return w;
}

void BM_OpenAndPaint(benchmark::State& state)
{
    World& w = world();
    for (auto _ : state) {
        w.ui.page.painted = false;
        if (!w.dm->OpenLabelFile(w.labelPath) || !w.ui.page.painted)
            state.SkipWithError("open failed");
        state.PauseTiming();
        w.dm->CloseFile();
        state.ResumeTiming();
    }
}

void BM_BareResultSetLoad(benchmark::State& state)
{
    World& w = world();
    for (auto _ : state) {
        w.bare.rs->Open();
        if (w.bare.rs->RowCount() != kRows)
            state.SkipWithError("wrong row count");
        w.bare.rs->Close();
    }
}

void BM_ConnectAndStoredQuery(benchmark::State& state)
{
    World& w = world();
    w.dm->NewFile();
    w.dm->Label()->Manager()->SQLText = w.bare.rs->SQLText;
    for (auto _ : state) {
        w.dm->MainConnection().DriverName = QStringLiteral("Firebird");
        w.dm->MainConnection().Params = {QStringLiteral("Database=") + w.fdb};
        w.dm->TryConnect(true);
        if (w.dm->QueryResult().RowCount() != kRows)
            state.SkipWithError("stored query did not run");
        state.PauseTiming();
        w.dm->Disconnect();
        state.ResumeTiming();
    }
    w.dm->SetModified(false);
    w.dm->CloseFile();
}

// One step of a 500-object body; the other direction is put back untimed.
void undoRedo(benchmark::State& state, bool undo)
{
    World& w = world();
    w.dm->OpenLabelFile(w.labelPath);
    w.dm->SelectAll();
    w.dm->AlignSelection(0);
    if (!undo)
        w.dm->Undo();
    for (auto _ : state) {
        undo ? w.dm->Undo() : w.dm->Redo();
        state.PauseTiming();
        undo ? w.dm->Redo() : w.dm->Undo();
        state.ResumeTiming();
    }
    w.dm->SetModified(false);
    w.dm->CloseFile();
}

void BM_UndoStep(benchmark::State& state) { undoRedo(state, true); }
void BM_RedoStep(benchmark::State& state) { undoRedo(state, false); }

BENCHMARK(BM_OpenAndPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareResultSetLoad)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ConnectAndStoredQuery)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_UndoStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedoStep)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (!r.error_occurred)
                times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto bare = reporter.times.find("BM_BareResultSetLoad/min_time:2.000");
    const auto connect = reporter.times.find("BM_ConnectAndStoredQuery/min_time:2.000");
    if (bare != reporter.times.end() && connect != reporter.times.end() && bare->second > 0)
        std::printf("ratio connect + stored query / bare load: %.2f (target <= 1.2)\n", connect->second / bare->second);
    benchmark::Shutdown();
    return 0;
}
