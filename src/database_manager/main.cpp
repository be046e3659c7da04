// dobrun: the database manager of the label suite. It reads no command
// line; it starts disconnected with only the main window shown.

#include "DobrunUtils.h"
#include "UFrmMain.h"
#include "UMainDataModule.h"

#include "AppFolders.h"
#include "FirebirdEmbedded.h"
#include "ProgramStart.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    plat::startWindowedProgram();
    QApplication::setApplicationName(QStringLiteral("Dobrun"));
    const QString userFolder = dobrun::UserFolder();
    plat::prepareFirebirdEmbedded();
    dobrun::TMainDataModule dm(userFolder, plat::programFolder());
    dobrun::TFrmMain main(dm);
    main.show();
    return app.exec();
}
