#include "UXdgAssociation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace lirsel {

namespace {

QString envFolder(const char* name, const QString& fallbackUnderHome)
{
    const QString v = qEnvironmentVariable(name);
    if (!v.isEmpty() && QDir::isAbsolutePath(v))
        return QDir::cleanPath(v);
    return QDir::homePath() + fallbackUnderHome;
}

QString iconName(const TXdgFileType& t)
{
    QString n = t.MimeType;
    return n.replace(QLatin1Char('/'), QLatin1Char('-'));
}

QString xmlEscaped(const QString& s)
{
    return s.toHtmlEscaped();
}

void saveFile(const QString& path, const QByteArray& bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw EXdgAssociationError(("cannot create the folder of " + path).toStdString());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw EXdgAssociationError(("cannot write " + path + ": " + f.errorString()).toStdString());
}

QByteArray mimePackage(const TXdgFileType& t)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                          "  <mime-type type=\"%1\">\n"
                          "    <comment>%2</comment>\n"
                          "    <icon name=\"%3\"/>\n"
                          "    <glob pattern=\"*%4\"/>\n"
                          "  </mime-type>\n"
                          "</mime-info>\n")
        .arg(xmlEscaped(t.MimeType), xmlEscaped(t.Description), xmlEscaped(iconName(t)), xmlEscaped(t.Extension))
        .toUtf8();
}

// A label sheet with a barcode; plain enough to read at 16 pixels.
QByteArray mimeIcon()
{
    return QByteArrayLiteral(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\" viewBox=\"0 0 48 48\">\n"
        "  <path d=\"M10 4h20l10 10v30H10z\" fill=\"#f7f7f2\" stroke=\"#4a5a6a\" stroke-width=\"2\"/>\n"
        "  <path d=\"M30 4v10h10\" fill=\"#dde3e8\" stroke=\"#4a5a6a\" stroke-width=\"2\"/>\n"
        "  <rect x=\"15\" y=\"20\" width=\"20\" height=\"4\" fill=\"#2f7fbf\"/>\n"
        "  <path d=\"M15 28v10M18 28v10M20 28v10M23 28v10M26 28v10M28 28v10M31 28v10M34 28v10\"\n"
        "        stroke=\"#222\" stroke-width=\"1.5\"/>\n"
        "</svg>\n");
}

QByteArray desktopEntry(const TXdgFileType& t, const QString& appPath)
{
    // The program opens one label file, given as its first argument.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=%1\n"
                          "Exec=%2 %f\n"
                          "MimeType=%3;\n"
                          "NoDisplay=true\n"
                          "Terminal=false\n")
        .arg(t.AppName, DesktopExecArgument(appPath), t.MimeType)
        .toUtf8();
}

// The text of a file that may be missing. A file that is there but can't
// be read throws: writing it back with only our lines would lose the rest.
QString readText(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return {};
    QFile f(path);
    if (info.isDir() || !f.open(QIODevice::ReadOnly))
        throw EXdgAssociationError(("cannot read " + path + ": " + f.errorString()).toStdString());
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw EXdgAssociationError(("cannot read " + path + ": " + f.errorString()).toStdString());
    return QString::fromUtf8(bytes);
}

// Runs a cache tool when it is installed; false when it ran and failed.
bool runTool(const QString& tool, const QString& folder)
{
    const QString exe = QStandardPaths::findExecutable(tool);
    if (exe.isEmpty())
        return true;
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(exe, {folder});
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool refreshCaches()
{
    const bool mime = runTool(QStringLiteral("update-mime-database"), XdgDataHome() + QStringLiteral("/mime"));
    const bool apps =
        runTool(QStringLiteral("update-desktop-database"), XdgDataHome() + QStringLiteral("/applications"));
    return mime && apps;
}

bool isGroup(const QString& line)
{
    const QString t = line.trimmed();
    return t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'));
}

// The key of a "key=value" line, or empty.
QString keyOf(const QString& line)
{
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq <= 0 || line.trimmed().startsWith(QLatin1Char('#')))
        return {};
    return line.left(eq).trimmed();
}

const QString kDefaults = QStringLiteral("[Default Applications]");
const QString kAdded = QStringLiteral("[Added Associations]");

} // namespace

QString XdgDataHome()
{
    return envFolder("XDG_DATA_HOME", QStringLiteral("/.local/share"));
}

QString XdgConfigHome()
{
    return envFolder("XDG_CONFIG_HOME", QStringLiteral("/.config"));
}

QString MimePackagePath(const TXdgFileType& t)
{
    return XdgDataHome() + QStringLiteral("/mime/packages/") + t.ProgId + QStringLiteral(".xml");
}

QString MimeIconPath(const TXdgFileType& t)
{
    return XdgDataHome() + QStringLiteral("/icons/hicolor/scalable/mimetypes/") + iconName(t) + QStringLiteral(".svg");
}

QString DesktopFileId(const TXdgFileType& t)
{
    return t.ProgId + QStringLiteral(".desktop");
}

QString DesktopFilePath(const TXdgFileType& t)
{
    return XdgDataHome() + QStringLiteral("/applications/") + DesktopFileId(t);
}

QString MimeAppsListPath()
{
    return XdgConfigHome() + QStringLiteral("/mimeapps.list");
}

QString DesktopExecArgument(const QString& arg)
{
    // Quoting rule first: inside double quotes, ", `, $ and \ take a
    // backslash. Reading undoes the string escapes before the quoting,
    // so every backslash is then written doubled.
    QString quoted = QStringLiteral("\"");
    for (QChar c : arg) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    QString out;
    for (QChar c : quoted) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '%': out += QStringLiteral("%%"); break;
        default: out += c;
        }
    }
    return out;
}

QString SetDefaultApplication(const QString& text, const QString& mime, const QString& desktopId)
{
    QStringList lines = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const QString entry = mime + QLatin1Char('=') + desktopId;
    int group = -1;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].trimmed() == kDefaults) {
            group = i;
            break;
        }
    if (group < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QString();
        lines << kDefaults << entry;
        return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }
    int lastEntry = group;
    bool replaced = false;
    for (int i = group + 1; i < lines.size() && !isGroup(lines[i]); ++i) {
        if (keyOf(lines[i]) == mime) {
            if (replaced) {
                lines.removeAt(i--);
                continue;
            }
            lines[i] = entry;
            replaced = true;
        }
        if (!lines[i].trimmed().isEmpty())
            lastEntry = i;
    }
    if (!replaced)
        lines.insert(lastEntry + 1, entry);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString RemoveApplication(const QString& text, const QString& mime, const QString& desktopId)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    bool inside = false;
    for (int i = 0; i < lines.size(); ++i) {
        if (isGroup(lines[i])) {
            const QString g = lines[i].trimmed();
            inside = g == kDefaults || g == kAdded;
            continue;
        }
        if (!inside || keyOf(lines[i]) != mime)
            continue;
        const QString value = lines[i].mid(lines[i].indexOf(QLatin1Char('=')) + 1).trimmed();
        QStringList ids = value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        if (!ids.removeAll(desktopId))
            continue;
        if (ids.isEmpty())
            lines.removeAt(i--);
        else
            lines[i] = mime + QLatin1Char('=') + ids.join(QLatin1Char(';')) + QLatin1Char(';');
    }
    return lines.join(QLatin1Char('\n'));
}

void RegisterXdgFileType(const TXdgFileType& t, const QString& appPath)
{
    const QFileInfo app(appPath);
    if (!app.isFile() || !app.isExecutable())
        throw EXdgAssociationError(("not an executable file: " + appPath).toStdString());
    // Desktop readers look the program up by the Exec line's first word
    // before they undo "%%", so an entry for such a path never starts it.
    const QString program = app.absoluteFilePath();
    if (program.contains(QLatin1Char('%')))
        throw EXdgAssociationError(("a program path with \"%\" cannot be registered: " + program).toStdString());
    // Everything that can fail on reading is done before the first write.
    const QString list = readText(MimeAppsListPath());

    saveFile(MimePackagePath(t), mimePackage(t));
    saveFile(MimeIconPath(t), mimeIcon());
    saveFile(DesktopFilePath(t), desktopEntry(t, program));
    saveFile(MimeAppsListPath(), SetDefaultApplication(list, t.MimeType, DesktopFileId(t)).toUtf8());
    if (!refreshCaches())
        throw EXdgAssociationError("the desktop caches could not be rebuilt");
}

void UnregisterXdgFileType(const TXdgFileType& t)
{
    bool changed = false;
    for (const QString& path : {DesktopFilePath(t), MimePackagePath(t), MimeIconPath(t)})
        changed = QFile::remove(path) || changed;
    try {
        const QString list = readText(MimeAppsListPath());
        const QString edited = RemoveApplication(list, t.MimeType, DesktopFileId(t));
        if (edited != list) {
            changed = true;
            saveFile(MimeAppsListPath(), edited.toUtf8());
        }
    } catch (const EXdgAssociationError&) {
        // Unreadable or unwritable: left as it is.
    }
    // Nothing of ours was there: nothing to tell the desktop.
    if (changed)
        refreshCaches();
}

} // namespace lirsel
