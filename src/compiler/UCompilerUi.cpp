#include "UCompilerUi.h"

#include "UFrmPrintPreview.h"
#include "UFrmPrinting.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>

namespace tessik {

namespace {

// Ends a local event loop once the watched window is hidden (closing the
// preview hides it).
class THideWatcher : public QObject {
public:
    THideWatcher(QWidget& window, QEventLoop& loop) : FLoop(loop) { window.installEventFilter(this); }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            FLoop.quit();
        return false;
    }

private:
    QEventLoop& FLoop;
};

void showModal(TFrmPrintPreview& window)
{
    window.setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    THideWatcher watcher(window, loop);
    window.ShowPages();
    if (window.isVisible())
        loop.exec();
}

} // namespace

TCompilerUi::TCompilerUi(TCompilerWindows windows)
    : FWindows(std::move(windows))
{
}

TCompilerUi::~TCompilerUi() = default;

void TCompilerUi::ShowProgress(TPrintProgressModel& progress)
{
    // A print started from the modal preview gets its window over the
    // preview: a window beside it would be blocked, and its abort button
    // with it.
    FProgress = std::make_unique<TFrmPrinting>(QApplication::activeModalWidget());
    FProgress->Follow(&progress);
    FProgress->show();
    FProgress->raise();
}

// The window goes with its job: the model it mirrors ends with the job.
void TCompilerUi::CloseProgress() { FProgress.reset(); }

// The preview window exists from the first preview on and is reused.
TFrmPrintPreview& TCompilerUi::previewWindow()
{
    if (!FPreview)
        FPreview = std::make_unique<TFrmPrintPreview>(FActions);
    return *FPreview;
}

TPreviewPageSink& TCompilerUi::PreviewPages() { return previewWindow().PageSink(); }

void TCompilerUi::ShowPreview()
{
    TFrmPrintPreview& window = previewWindow();
    if (FWindows.ShowPreview)
        FWindows.ShowPreview(window);
    else
        showModal(window);
}

void TCompilerUi::ClearPreviewPages()
{
    if (FPreview)
        FPreview->ClearPages();
}

TCompilerModule::TCompilerModule(TCompilerWindows windows)
    : FUi(std::move(windows))
    , FDataModule(TDataModuleBuild::Compiler, &FUi)
{
    FUi.SetPrintActions(&FDataModule.Actions());
}

} // namespace tessik
