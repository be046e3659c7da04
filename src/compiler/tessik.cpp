// tessik: prints, previews or inspects a saved label from a script.
//
// The command line is never echoed or logged: its connection string may
// hold a password.

#include "App.UI.FrmMain.h"
#include "UBasicObjs.h"
#include "UCompilerUi.h"
#include "UConst.h"
#include "UDesignerLook.h"
#include "UPrintManQuorvel.h"
#include "UPrinterDedicatePrint.h"

#include <QApplication>
#include <QStringList>

#include <csignal>

namespace {

constexpr char kMsgNoDisplay[] = "Não há tela para mostrar a janela de impressão.";

[[noreturn]] void noDisplay()
{
    throw EPrintError(QString::fromUtf8(kMsgNoDisplay));
}

// Without a display the windows of a print cannot be answered: the print
// fails instead of waiting for a window nobody sees.
struct THeadlessPrintDialog : TPrintDialogLink {
    bool Execute(QPrinter&, TPrintDialogState&) override { noDisplay(); }
};
struct THeadlessPageRange : TPageRangeDialogLink {
    bool Execute(TPageRangeModel&) override { noDisplay(); }
};

bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char** argv)
{
    // A caller that stops reading must not turn the run's exit code into
    // a signal; what cannot be written is lost.
    std::signal(SIGPIPE, SIG_IGN);

    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);

    const bool headless = qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ? !hasDisplay()
                                                                         : qgetenv("QT_QPA_PLATFORM") == "offscreen";
    if (headless)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The toolkit gets only the program name: "-platform", "-display" and
    // the like are a caller's label file names or values here, not options.
    int appArgc = 1;
    QApplication app(appArgc, argv);
    QApplication::setApplicationName(QString::fromLatin1(kProductTitle));

    UseDesignerLook();
    InitializeProgramValues();
    RegisterObjectClasses();

    THeadlessPrintDialog headlessPrint;
    THeadlessPageRange headlessRange;
    TCompilerWindows windows;
    if (headless) {
        windows.Thermal.RunDialog = [](QDialog&) -> bool { noDisplay(); };
        windows.PrintDialog = &headlessPrint;
        windows.PageRange = &headlessRange;
        windows.ShowPreview = [](TFrmPrintPreview&) { noDisplay(); };
    }
    int code = 0;
    {
        TCompilerModule compiler(windows);
        TFrmCAMain main(compiler.DataModule(), WriteStdOut);
        code = main.FormShow(args);
    }
    return code;
}
