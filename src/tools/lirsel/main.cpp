#include "UFrmLirsel.h"

#include <QApplication>
#include <QFile>

int main(int argc, char** argv)
{
    // Read before Qt takes out the options it knows.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QFile::decodeName(argv[i]);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lirsel"));
    return TFrmLirsel().Run(args);
}
