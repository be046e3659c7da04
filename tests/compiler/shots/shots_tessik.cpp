// Screenshots of the compiler's own window: the preview of a sample label,
// built by a real preview run, written as PNG into the folder given.

#include "../CompilerFixture.h"

#include "App.UI.FrmMain.h"
#include "MessageBox.h"
#include "UCompilerUi.h"
#include "UMainDataModule.h"
#include "UFrmCompilerPreview.h"
#include "UFrmCompilerPrinting.h"
#include "UPrintProgress.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);
    testsupport::TempDir home;
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    InitializeProgramValues();

    comptest::LabelSpec spec;
    spec.text = QStringLiteral("Café Torrado 500 g - Lote L42");
    const QString file = home.file(QStringLiteral("amostra.lfx"));
    comptest::writeLabel(file, spec);

    int written = 0;
    TCompilerWindows windows;
    windows.ShowPreview = [&](const std::vector<QImage>& pages) {
        TFrmCompilerPreview window(pages);
        window.resize(720, 520);
        window.show();
        QApplication::processEvents();
        if (window.grab().save(out + QStringLiteral("/tessik-preview.png")))
            ++written;
    };
    auto boxes = std::make_shared<plat::ScriptedMessageBoxHandler>();
    boxes->answers = {plat::IDOK, plat::IDYES};
    plat::setMessageBoxHandler(boxes);
    {
        TCompilerUi ui(windows);
        TMainDataModule dm(TDataModuleBuild::Compiler, &ui);
        TFrmCAMain run(dm, [](const QString&) {});
        run.FormShow({file, QStringLiteral("-m"), QStringLiteral("V")});
    }
    plat::setMessageBoxHandler(nullptr);

    TPrintProgressModel progress;
    TFrmCompilerPrinting printing(progress);
    bool abort = false;
    printing.show();
    progress.Progress(abort, 40);
    QApplication::processEvents();
    if (printing.grab().save(out + QStringLiteral("/tessik-printing.png")))
        ++written;
    return written == 2 ? 0 : 1;
}
