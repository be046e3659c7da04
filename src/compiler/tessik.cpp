// tessik: prints, previews or inspects a saved label from a script.
//
// The command line is never echoed or logged: its connection string may
// hold a password.

#include "App.UI.FrmMain.h"
#include "ProgramStart.h"
#include "TerminationSignals.h"
#include "UBasicObjs.h"
#include "UCompilerUi.h"
#include "UConst.h"
#include "UDesignerLook.h"
#include "UPrintManQuorvel.h"
#include "UPrinterDedicatePrint.h"

#include <QApplication>
#include <QStringList>

#include <csignal>
#include <cstdio>

using namespace tessik;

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

// The toolkit tries the windowing systems the environment names and falls
// back to drawing offscreen: a display that is named but cannot be
// reached must not end the run before it started, the modes that need no
// window still work, and the print modes fail with their reason.
void chooseWindowingSystem()
{
    QByteArray platforms = qgetenv("QT_QPA_PLATFORM");
    if (platforms.isEmpty()) {
        if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            platforms += "wayland;";
        if (!qEnvironmentVariableIsEmpty("DISPLAY"))
            platforms += "xcb;";
    } else if (!platforms.split(';').contains("offscreen")) {
        platforms += ';';
    }
    if (!platforms.split(';').contains("offscreen"))
        platforms += "offscreen";
    qputenv("QT_QPA_PLATFORM", platforms);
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

    chooseWindowingSystem();
    // The toolkit gets only the program name: "-platform", "-display" and
    // the like are a caller's label file names or values here, not options.
    int appArgc = 1;
    QApplication app(appArgc, argv);
    plat::startWindowedProgram();
    // Once the run is being ended by a signal, nothing more reaches the
    // caller: no "OK" for a run that did not finish.
    plat::addTerminationStep([] { ::flockfile(stdout); });
    QApplication::setApplicationName(QString::fromLatin1(kProductTitle));
    const bool headless = !plat::hasScreen();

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
    // A result the caller could not read is no success.
    if (code == ecDone && (StdOutFailed() || std::fflush(stdout) != 0)) {
        std::fputs("Não foi possível gravar na saída padrão.\n", stderr);
        code = ecFailed;
    }
    return code;
}
