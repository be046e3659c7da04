#include "UConst.h"

#include "AppFolders.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <mutex>

namespace {

const TPrintOrigin kZeroOrigin{};

struct ProgramValues {
    int screenDpi = 96;
    QString programFolder;
    QString userDataFolder;
};


ProgramValues& values()
{
    static ProgramValues v;
    return v;
}

std::once_flag gInitOnce;

void initialize()
{
    ProgramValues& v = values();
    v.screenDpi = GetScreenDpi();
    v.programFolder = plat::programFolder();
    // The per-user folder gets the seed files it lacks.
    QString user = plat::userDataHome() + u'/' + QLatin1String(kProductTitle);
    plat::copyDataFolderOnFirstRun(user, plat::seedFolder(v.programFolder));
    v.userDataFolder = user + u'/';
}

const ProgramValues& ready()
{
    std::call_once(gInitOnce, initialize);
    return values();
}

} // namespace

void InitializeProgramValues()
{
    ready();
}

const TPrintOrigin& ZeroOrigin()
{
    return kZeroOrigin;
}

int ScreenResolution()
{
    return ready().screenDpi;
}

const QString& ProgramFolder()
{
    return ready().programFolder;
}

const QString& UserDataFolder()
{
    return ready().userDataFolder;
}

int GetScreenDpi()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return 96;
    const QScreen* s = QGuiApplication::primaryScreen();
    if (!s)
        return 96;
    const int dpi = static_cast<int>(std::lround(s->logicalDotsPerInchY()));
    return dpi > 0 ? dpi : 96;
}
