// ravuna: the label designer.

#include "ProgramStart.h"
#include "UConst.h"
#include "UDesignerWindows.h"
#include "UFrmMain.h"
#include "USettings.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    plat::startWindowedProgram();
    QApplication::setApplicationName(QString::fromUtf8(kProductTitle));
    PrepareDesignerProgram();
    TSettings& settings = InitSettings();

    TDesignerWindows windows(&settings);
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    windows.FrmMain().FormShow(arguments);
    app.exec();
    return 0;
}
