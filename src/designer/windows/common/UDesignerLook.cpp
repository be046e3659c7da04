#include "UDesignerLook.h"

#include "UPortugueseButtons.h"

#include <QCoreApplication>
#include <QIcon>

void UseDesignerLook()
{
    // Without a desktop theme (a bare X session) the icons still come from
    // the installed theme.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("breeze"));
    QIcon::setFallbackThemeName(QStringLiteral("breeze"));
    static TPortugueseButtons buttons;
    QCoreApplication::installTranslator(&buttons);
}
