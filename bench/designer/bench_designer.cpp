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
    std::unique_ptr<bench::FirebirdItems> bare;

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

        // The 100,000 rows, also read bare through a result-set manager.
        bare = std::make_unique<bench::FirebirdItems>(kRows);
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
        w.bare->rs->Open();
        if (w.bare->rs->RowCount() != kRows)
            state.SkipWithError("wrong row count");
        w.bare->rs->Close();
    }
}

void BM_ConnectAndStoredQuery(benchmark::State& state)
{
    World& w = world();
    w.dm->NewFile();
    w.dm->Label()->Manager()->SQLText = w.bare->rs->SQLText;
    for (auto _ : state) {
        w.dm->MainConnection().DriverName = QStringLiteral("Firebird");
        w.dm->MainConnection().Params = {QStringLiteral("Database=") + w.bare->path};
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

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_ConnectAndStoredQuery/min_time:2.000", "BM_BareResultSetLoad/min_time:2.000",
                        "connect + stored query / bare load", "target <= 1.2");
    benchmark::Shutdown();
    return 0;
}
