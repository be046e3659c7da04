#include "ProgramStart.h"

#include "MessageBox.h"
#include "TerminationSignals.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdio>

namespace plat {

bool hasScreen()
{
    const QString platform = QGuiApplication::platformName();
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr
        && platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void startWindowedProgram()
{
    endOnTerminationSignals();

    if (hasScreen())
        setMessageBoxHandler(std::make_shared<QtMessageBoxHandler>());
    else
        setMessageBoxHandler(std::make_shared<StandardErrorMessageBoxHandler>());

    // Owned by the application, which keeps it installed for its lifetime.
    auto* qtTexts = new QTranslator(QCoreApplication::instance());
    if (qtTexts->load(QStringLiteral("qtbase_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qtTexts);
    else
        std::fputs("Qt translations for pt_BR not found; Qt's own dialogs stay in English.\n", stderr);
}

} // namespace plat
