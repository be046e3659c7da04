#include "FirebirdEmbedded.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {

QString programFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

// A folder of our own (created 0700 when missing) that this user can write.
bool usableOwnFolder(const QString& path)
{
    if (path.isEmpty() || !QDir().mkpath(path))
        return false;
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    ::chmod(native.constData(), 0700);
    return ::access(native.constData(), W_OK | X_OK) == 0;
}

FirebirdEnvironment prepare()
{
    FirebirdEnvironment env;
    const QString conf = QDir(programFolder()).filePath(QStringLiteral("firebird"));
    if (QFileInfo::exists(conf + QStringLiteral("/firebird.conf"))) {
        env.configDir = conf;
        qputenv("FIREBIRD", QFile::encodeName(conf));
    }

    const QByteArray given = qgetenv("FIREBIRD_LOCK");
    if (!given.isEmpty() && ::access(given.constData(), W_OK | X_OK) == 0) {
        env.lockDir = QFile::decodeName(given);
        return env;
    }
    // Every program of one user must share the lock folder, so it depends
    // only on the user; it lies outside the per-user data folder, whose
    // absence marks a first run.
    QString lock = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (!lock.isEmpty())
        lock += QStringLiteral("/Pelmoric Ravuna/firebird-lock");
    if (!usableOwnFolder(lock))
        lock = QDir::tempPath() + QStringLiteral("/ravuna-firebird-") + QString::number(::geteuid());
    if (usableOwnFolder(lock)) {
        env.lockDir = lock;
        qputenv("FIREBIRD_LOCK", QFile::encodeName(lock));
    }
    return env;
}

} // namespace

const FirebirdEnvironment& prepareFirebirdEmbedded()
{
    static std::once_flag once;
    static FirebirdEnvironment env;
    std::call_once(once, [] { env = prepare(); });
    return env;
}

} // namespace plat
