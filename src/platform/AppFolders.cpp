#include "AppFolders.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace plat {

QString userDataHome()
{
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return QDir::cleanPath(xdg);
    QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty())
        home = QDir::homePath();
    return QDir::cleanPath(home + QStringLiteral("/.local/share"));
}

QString perUserDataFolder()
{
    return userDataHome() + u'/' + QLatin1String(kProductFolderName) + u'/';
}

bool makeUserFolder(const QString& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path p = fs::path(QDir::cleanPath(path).toStdString());
    if (fs::is_directory(p, ec))
        return true;
    // Walk up to the first existing ancestor, then create downwards with
    // mode 0700 so no folder this call makes is readable by others.
    std::vector<fs::path> missing;
    for (fs::path q = p; !q.empty() && !fs::exists(q, ec); q = q.parent_path()) {
        missing.push_back(q);
        if (q == q.parent_path())
            break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    return fs::is_directory(p, ec);
}

QString programFolder()
{
    QString dir;
    if (QCoreApplication::instance())
        dir = QCoreApplication::applicationDirPath();
    if (dir.isEmpty()) {
        std::error_code ec;
        const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (!ec)
            dir = QString::fromStdString(exe.parent_path().string());
    }
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}

QString seedFolder(const QString& progFolder)
{
    const QString beside = progFolder + QStringLiteral("fti");
    if (QFileInfo(beside).isDir())
        return beside;
    const QString installed = QDir::cleanPath(progFolder + QStringLiteral("../share/ravuna/fti"));
    if (QFileInfo(installed).isDir())
        return installed;
    return {};
}

namespace {

// Copies one file beside its final name, then links it in: the name never
// shows a half-written copy, and link() refuses to replace a file that
// appeared meanwhile.
bool copyWhole(const std::filesystem::path& from, const std::filesystem::path& to)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path temp = to;
    temp += ".seed-" + std::to_string(::getpid());
    fs::remove(temp, ec);
    if (!fs::copy_file(from, temp, ec) || ec) {
        fs::remove(temp, ec);
        return false;
    }
    const bool linked = ::link(temp.c_str(), to.c_str()) == 0;
    fs::remove(temp, ec);
    return linked;
}

} // namespace

bool copyDataFolderOnFirstRun(const QString& userFolder, const QString& seed)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path dest(QDir::cleanPath(userFolder).toStdString());
    bool changed = false;
    if (!fs::is_directory(dest, ec)) {
        if (!makeUserFolder(userFolder))
            return false;
        changed = true;
    }
    if (seed.isEmpty())
        return changed;
    const fs::path src(seed.toStdString());
    fs::directory_iterator it(src, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        // symlink_status: a link in the seed folder is not a plain file
        // and could point anywhere.
        std::error_code sec;
        const auto st = fs::symlink_status(it->path(), sec);
        if (sec || !fs::is_regular_file(st))
            continue;
        const fs::path target = dest / it->path().filename();
        // A link or anything else of that name counts as present.
        if (fs::symlink_status(target, sec).type() != fs::file_type::not_found)
            continue;
        if (copyWhole(it->path(), target))
            changed = true;
    }
    return changed;
}

bool openWithShell(const QString& fileOrUrl)
{
    const QUrl url(fileOrUrl, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return QDesktopServices::openUrl(url);
    const QFileInfo fi(fileOrUrl);
    const QString abs = fi.absoluteFilePath();
    if (!fi.exists())
        return false;
    // A program (the companion tools) is started itself; any other file
    // with the user's program for it. The path is one argument, never
    // parsed by a shell.
    if (fi.isFile() && fi.isExecutable())
        return QProcess::startDetached(abs, {});
    return QProcess::startDetached(QStringLiteral("xdg-open"), {abs});
}

} // namespace plat
