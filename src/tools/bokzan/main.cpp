#include "MessageBox.h"
#include "ProgramStart.h"
#include "UBokzanCommand.h"
#include "UFrmMainBokzan.h"

#include <QApplication>
#include <QFile>

using namespace bokzan;

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QFile::decodeName(argv[i]);

    // The toolkit gets only the program name: a folder called "-platform"
    // or "-stylesheet" is one of the caller's paths here, not an option.
    int appArgc = 1;
    QApplication app(appArgc, argv);
    plat::startWindowedProgram();
    QApplication::setApplicationName(QStringLiteral("bokzan"));

    const TBokzanParse parsed = ParseBokzanArgs(args);
    if (!parsed.Command) {
        plat::messageBoxHandler().show(parsed.Usage, QApplication::applicationName(), plat::MB_OK);
        return 1;
    }
    TfrmMainBokzan window(*parsed.Command);
    QObject::connect(&window, &TfrmMainBokzan::Finished, &app, [](int code) { QCoreApplication::exit(code); });
    window.show();
    return app.exec();
}
