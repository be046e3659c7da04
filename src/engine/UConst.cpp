#include "UConst.h"

#include "AppFolders.h"
#include "UFuncs.h"

#include <atomic>
#include <mutex>

namespace {

struct ProgramValues {
    TPrintOrigin zeroOrigin;
    int screenDpi = 96;
    QString programFolder;
    QString userDataFolder;
};

std::atomic<int> gZpl2Resolution{203};

ProgramValues& values()
{
    static ProgramValues v;
    return v;
}

std::once_flag gInitOnce;

void initialize()
{
    ProgramValues& v = values();
    v.zeroOrigin = TPrintOrigin{};
    gZpl2Resolution = 203;
    v.screenDpi = GetScreenDpi();
    v.programFolder = plat::programFolder();
    // Without trailing "/" for the first-run test, as the folder itself is
    // what must be absent.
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
    return ready().zeroOrigin;
}

int Zpl2Resolution()
{
    ready();
    return gZpl2Resolution.load();
}

void SetZpl2Resolution(int dpi)
{
    ready();
    if (dpi > 0)
        gZpl2Resolution = dpi;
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
