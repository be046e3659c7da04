#include "IniFile.h"

#include "AtomicFile.h"
#include "Cp1252.h"
#include "FixedFormat.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <charconv>
#include <cmath>
#include <optional>

namespace plat {
namespace {

struct Doc {
    QStringList lines;
    bool crlf = true;
};

QString trimBlanks(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && (s[b] == u' ' || s[b] == u'\t'))
        ++b;
    while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t'))
        --e;
    return s.mid(b, e - b).toString();
}

// The section name of a header line, or a null string for other lines.
QString headerName(const QString& line)
{
    const QString t = trimBlanks(line);
    if (!t.startsWith(u'['))
        return {};
    const qsizetype close = t.indexOf(u']');
    QString name = trimBlanks(QStringView(t).mid(1, close < 0 ? -1 : close - 1));
    if (name.isNull())
        name = QLatin1String("");
    return name;
}

// Key and value of a "key=value" line; false for other lines.
bool splitKeyValue(const QString& line, QString* key, QString* value)
{
    const QString t = trimBlanks(line);
    if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'['))
        return false;
    const qsizetype eq = t.indexOf(u'=');
    if (eq <= 0)
        return false;
    if (key)
        *key = trimBlanks(QStringView(t).left(eq));
    if (value)
        *value = trimBlanks(QStringView(t).mid(eq + 1));
    return true;
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The file's lines; a missing file has none. `readable` (when given) is
// false for a file that exists but could not be read in full.
Doc load(const QString& path, bool* readable = nullptr)
{
    Doc d;
    if (readable)
        *readable = true;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (readable)
            *readable = !QFileInfo::exists(path);
        return d;
    }
    const QByteArray bytes = f.readAll();
    if (readable && f.error() != QFileDevice::NoError)
        *readable = false;
    d.crlf = bytes.isEmpty() || bytes.contains("\r\n");
    QString text = fromCp1252(bytes);
    // CR LF, LF and a lone CR all end a line, as editors on every system
    // write them.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    d.lines = text.split(u'\n');
    // A final line break leaves one empty piece that is no line.
    if (!d.lines.isEmpty() && d.lines.last().isEmpty())
        d.lines.removeLast();
    return d;
}

// [begin, end) of the section's lines after its header; begin is the
// header's index + 1. Returns false when the section is absent.
bool findSection(const Doc& d, const QString& section, qsizetype* header, qsizetype* end)
{
    for (qsizetype i = 0; i < d.lines.size(); ++i) {
        const QString name = headerName(d.lines[i]);
        if (name.isNull() || !sameName(name, section))
            continue;
        qsizetype j = i + 1;
        while (j < d.lines.size() && headerName(d.lines[j]).isNull())
            ++j;
        *header = i;
        *end = j;
        return true;
    }
    return false;
}

qsizetype findKey(const Doc& d, qsizetype header, qsizetype end, const QString& key)
{
    QString k;
    for (qsizetype i = header + 1; i < end; ++i)
        if (splitKeyValue(d.lines[i], &k, nullptr) && sameName(k, key))
            return i;
    return -1;
}

std::optional<QString> lookup(const QString& path, const QString& section, const QString& key)
{
    const Doc d = load(path);
    qsizetype h = 0, e = 0;
    if (!findSection(d, section, &h, &e))
        return std::nullopt;
    const qsizetype i = findKey(d, h, e, key);
    if (i < 0)
        return std::nullopt;
    QString v;
    splitKeyValue(d.lines[i], nullptr, &v);
    return v;
}

QString oneLine(const QString& s)
{
    QString out = s;
    out.replace(u'\r', u' ');
    out.replace(u'\n', u' ');
    return out;
}

// Re-reads the file, lets `change` edit its lines and writes it back
// atomically when something changed. The lock file keeps two programs
// from interleaving their read-change-write cycles.
template <typename F>
void update(const QString& path, F change)
{
    QLockFile lock(path + QStringLiteral(".lock"));
    // Writing without the lock could undo another program's write while
    // both report success; a hung holder makes this write fail instead.
    // (A holder that died leaves a stale lock, which QLockFile takes over.)
    if (!lock.tryLock(5000)) {
        // Only a lock someone holds is "locked"; a lock that cannot even be
        // made (no folder, no permission) is a write that cannot happen.
        if (lock.error() == QLockFile::LockFailedError)
            throw IniFileError(
                ("O arquivo \"" + path + "\" está bloqueado por outro programa; nada foi gravado.").toStdString());
        throw IniFileError(("Não foi possível gravar o arquivo \"" + path + "\".").toStdString());
    }
    bool readable = true;
    Doc d = load(path, &readable);
    // What could not be read cannot be written back: the file would lose
    // everything but the changed line.
    if (!readable)
        throw IniFileError(("Não foi possível ler o arquivo \"" + path + "\"; nada foi gravado nele.").toStdString());
    const QStringList before = d.lines;
    change(d);
    if (d.lines == before && QFile::exists(path))
        return;
    QByteArray out;
    const char* eol = d.crlf ? "\r\n" : "\n";
    for (const QString& l : d.lines) {
        out += toCp1252(l);
        out += eol;
    }
    if (!replaceFile(path, out))
        throw IniFileError(("Não foi possível gravar o arquivo \"" + path + "\".").toStdString());
}

} // namespace

IniFile::IniFile(QString fileName)
    : fileName_(std::move(fileName))
{
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    auto v = lookup(fileName_, section, key);
    return v ? *v : def;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
    auto v = lookup(fileName_, section, key);
    if (!v)
        return def;
    auto n = parseInt32(*v);
    return n ? *n : def;
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double IniFile::ReadFloat(const QString& section, const QString& key, double def) const
{
    auto v = lookup(fileName_, section, key);
    if (!v)
        return def;
    if (auto n = parseDouble(*v, '.'))
        return *n;
    if (auto n = parseDouble(*v, ','))
        return *n;
    return def;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    const QString sec = oneLine(trimBlanks(section));
    const QString k = oneLine(trimBlanks(key));
    const QString line = k + u'=' + oneLine(value);
    update(fileName_, [&](Doc& d) {
        qsizetype h = 0, e = 0;
        if (!findSection(d, sec, &h, &e)) {
            if (!d.lines.isEmpty() && !d.lines.last().trimmed().isEmpty())
                d.lines.append(QString());
            d.lines.append(u'[' + sec + u']');
            d.lines.append(line);
            return;
        }
        const qsizetype i = findKey(d, h, e, k);
        if (i >= 0) {
            d.lines[i] = line;
            return;
        }
        // After the section's last non-blank line, so the blank line that
        // separates it from the next section stays where it is.
        qsizetype at = e;
        while (at > h + 1 && d.lines[at - 1].trimmed().isEmpty())
            --at;
        d.lines.insert(at, line);
    });
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QString IniFile::FloatToIniText(double value)
{
    if (!std::isfinite(value))
        value = 0;
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    QString s = QString::fromLatin1(buf, r.ptr - buf);
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

void IniFile::WriteFloat(const QString& section, const QString& key, double value)
{
    WriteString(section, key, FloatToIniText(value));
}

bool IniFile::SectionExists(const QString& section) const
{
    qsizetype h = 0, e = 0;
    return findSection(load(fileName_), section, &h, &e);
}

bool IniFile::ValueExists(const QString& section, const QString& key) const
{
    return lookup(fileName_, section, key).has_value();
}

QStringList IniFile::ReadSections() const
{
    QStringList out;
    for (const QString& l : load(fileName_).lines) {
        const QString name = headerName(l);
        if (name.isNull())
            continue;
        bool seen = false;
        for (const QString& o : out)
            seen = seen || sameName(o, name);
        if (!seen)
            out.append(name);
    }
    return out;
}

QStringList IniFile::ReadSection(const QString& section) const
{
    QStringList out;
    const Doc d = load(fileName_);
    qsizetype h = 0, e = 0;
    if (!findSection(d, section, &h, &e))
        return out;
    QString k;
    for (qsizetype i = h + 1; i < e; ++i)
        if (splitKeyValue(d.lines[i], &k, nullptr))
            out.append(k);
    return out;
}

QStringList IniFile::ReadSectionValues(const QString& section) const
{
    QStringList out;
    const Doc d = load(fileName_);
    qsizetype h = 0, e = 0;
    if (!findSection(d, section, &h, &e))
        return out;
    QString k, v;
    for (qsizetype i = h + 1; i < e; ++i)
        if (splitKeyValue(d.lines[i], &k, &v))
            out.append(k + u'=' + v);
    return out;
}

void IniFile::EraseSection(const QString& section)
{
    if (!QFile::exists(fileName_))
        return;
    update(fileName_, [&](Doc& d) {
        qsizetype h = 0, e = 0;
        // Every header of that name goes, so the section is really gone.
        while (findSection(d, section, &h, &e))
            d.lines.erase(d.lines.begin() + h, d.lines.begin() + e);
    });
}

void IniFile::DeleteKey(const QString& section, const QString& key)
{
    if (!QFile::exists(fileName_))
        return;
    update(fileName_, [&](Doc& d) {
        qsizetype h = 0, e = 0;
        if (!findSection(d, section, &h, &e))
            return;
        const qsizetype i = findKey(d, h, e, key);
        if (i >= 0)
            d.lines.removeAt(i);
    });
}

} // namespace plat
