// Screenshots of the compiler's windows: the preview of a sample label,
// built and shown modally by a real preview run, the page-range window a
// long preview asks with, and the progress window of a print, written as
// PNG into the folder given.

#include "ProgramStart.h"
#include "../CompilerFixture.h"

#include "App.UI.FrmMain.h"
#include "MessageBox.h"
#include "UCompilerUi.h"
#include "UDesignerLook.h"
#include "UFrmPrintPreview.h"
#include "UFrmPrintPreviewDialog.h"
#include "UFrmPrinting.h"
#include "UPrintProgress.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

using namespace tessik;

namespace {

void settle()
{
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
}

// Takes the picture of the modal preview once it shows, then closes it.
class PreviewShot : public QObject {
public:
    explicit PreviewShot(QString file) : FFile(std::move(file)) { qApp->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The window system's own show event of the same window is ignored.
        if (event->type() == QEvent::Show && !event->spontaneous())
            if (auto* window = qobject_cast<TFrmPrintPreview*>(watched))
                QTimer::singleShot(0, window, [this, window] {
                    // Without a window manager nothing maximises the
                    // window; the first show's 100 % stays.
                    window->resize(880, 420);
                    settle();
                    Saved = window->grab().save(FFile);
                    window->close();
                });
        return false;
    }

    bool Saved = false;

private:
    QString FFile;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Started as the programs start, so the pictures show their texts.
    plat::startWindowedProgram();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);
    testsupport::TempDir home;
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    UseDesignerLook();
    InitializeProgramValues();

    comptest::LabelSample sample;
    sample.text = QStringLiteral("Café Torrado 500 g - Lote L42");
    const QString file = home.file(QStringLiteral("amostra.lfx"));
    comptest::writeLabel(file, sample);

    PreviewShot preview(out + QStringLiteral("/tessik-preview.png"));
    auto boxes = std::make_shared<plat::ScriptedMessageBoxHandler>();
    boxes->answers = {plat::IDOK, plat::IDYES};
    plat::setMessageBoxHandler(boxes);
    {
        TCompilerModule compiler;
        TFrmCAMain run(compiler.DataModule(), [](const QString&) {});
        run.FormShow({file, QStringLiteral("-m"), QStringLiteral("V")});
    }
    plat::setMessageBoxHandler(nullptr);

    TPageRangeModel range;
    range.SetLimits(1, 40);
    range.FromPage = 1;
    range.ToPage = 40;
    TFrmPrintPreviewDialog rangeWindow;
    rangeWindow.Load(range);
    rangeWindow.show();
    settle();
    const bool rangeSaved = rangeWindow.grab().save(out + QStringLiteral("/tessik-page-range.png"));
    rangeWindow.hide();

    TPrintProgressModel progress;
    TFrmPrinting printing;
    printing.Follow(&progress);
    bool abort = false;
    printing.show();
    progress.Progress(abort, 40);
    settle();
    const bool printingSaved = printing.grab().save(out + QStringLiteral("/tessik-printing.png"));
    return preview.Saved && rangeSaved && printingSaved ? 0 : 1;
}
