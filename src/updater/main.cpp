// wexfold: updates the installed packages without the user's help.

#include "UFrmMainWexfold.h"
#include "UFrmMainZutCheckVersion.h"

#include "ProgramStart.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The write end of the pipe that turns a termination signal into an event
// of the main thread; a signal handler may do no more than write to it.
int signalPipeWrite = -1;

void onTerminationSignal(int)
{
    const char byte = 1;
    (void)!::write(signalPipeWrite, &byte, 1);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    plat::startWindowedProgram();

    zut::TfrmMain backdrop;
    // Owned by the backdrop, in which it lives.
    auto* window = new zut::TfrmMainChecarVersao(&backdrop);

    // Being told to end must never leave the desktop's input blocked.
    int fds[2];
    std::unique_ptr<QSocketNotifier> notifier;
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        signalPipeWrite = fds[1];
        struct sigaction sa {};
        sa.sa_handler = onTerminationSignal;
        sigemptyset(&sa.sa_mask);
        for (int sig : {SIGTERM, SIGINT, SIGHUP})
            ::sigaction(sig, &sa, nullptr);
        notifier = std::make_unique<QSocketNotifier>(fds[0], QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, &app, [window, fd = fds[0]] {
            char drained[16];
            while (::read(fd, drained, sizeof drained) > 0) {
            }
            window->UnlockInput();
            QCoreApplication::exit(0);
        });
    }

    if (!window->IsEnding()) {
        backdrop.showMaximized();
        window->show();
    }
    app.exec();
    window->UnlockInput();
    // How the update went, for the program that started it.
    return window->ExitCode();
}
