// ravuna: the label designer.

#include "UBasicObjs.h"
#include "UConst.h"
#include "UDesignerWindows.h"
#include "UFrmMain.h"
#include "UPortugueseButtons.h"
#include "USettings.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(kProductTitle));
    QApplication::setApplicationDisplayName(QString::fromUtf8(kProductTitle));
    // Without a desktop theme (a bare X session) the icons still come from
    // the installed theme.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("breeze"));
    QIcon::setFallbackThemeName(QStringLiteral("breeze"));
    TPortugueseButtons buttons;
    QApplication::installTranslator(&buttons);

    InitializeProgramValues();
    RegisterObjectClasses();
    TSettings& settings = InitSettings();

    TDesignerWindows windows(&settings);
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    windows.FrmMain().FormShow(arguments);
    app.exec();
    return 0;
}
