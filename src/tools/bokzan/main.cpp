#include "MessageBox.h"
#include "UBokzanCommand.h"
#include "UFrmMainBokzan.h"

#include <QApplication>
#include <QFile>

int main(int argc, char** argv)
{
    // Read before Qt takes out the options it knows.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QFile::decodeName(argv[i]);

    QApplication app(argc, argv);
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
