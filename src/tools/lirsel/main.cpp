#include "ProgramStart.h"
#include "UFrmLirsel.h"

#include <QApplication>
#include <QFile>

using namespace lirsel;

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QFile::decodeName(argv[i]);
    // The toolkit gets only the program name: a path such as "-platform"
    // is the caller's argument here, not an option.
    int appArgc = 1;
    QApplication app(appArgc, argv);
    plat::startWindowedProgram();
    QApplication::setApplicationName(QStringLiteral("lirsel"));
    return TFrmLirsel().Run(args);
}
