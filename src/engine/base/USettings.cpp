#include "USettings.h"

#include "DataProtection.h"
#include "FixedFormat.h"
#include "UConst.h"
#include "UFuncs.h"

#include <QFileInfo>

#include <memory>

namespace {

constexpr QChar kRecentDelimiter = u'?';
constexpr QChar kRecentQuote = u'|';

std::unique_ptr<TSettings>& instance()
{
    static std::unique_ptr<TSettings> s;
    return s;
}

} // namespace

TSettings::TSettings(const QString& fileName)
    : file_(fileName.isEmpty() ? UserDataFolder() + QLatin1String(kSettingsFile) : fileName)
    , section_(QLatin1String(kSectionMain))
    , maxRecent_(kRecentFilesKept)
{
}

void TSettings::SelectSection(const QString& name)
{
    section_ = name.isEmpty() ? QString::fromLatin1(kSectionMain) : name.toUpper();
}

bool TSettings::ReadBool(const QString& key, bool def) const
{
    return file_.ReadBool(section_, key, def);
}

int TSettings::ReadInteger(const QString& key, int def) const
{
    return file_.ReadInteger(section_, key, def);
}

double TSettings::ReadFloat(const QString& key, double def) const
{
    return file_.ReadFloat(section_, key, def);
}

QString TSettings::ReadString(const QString& key, const QString& def) const
{
    return file_.ReadString(section_, key, def);
}

void TSettings::WriteBool(const QString& key, bool value)
{
    file_.WriteBool(section_, key, value);
}

void TSettings::WriteInteger(const QString& key, int value)
{
    file_.WriteInteger(section_, key, value);
}

void TSettings::WriteFloat(const QString& key, double value)
{
    file_.WriteFloat(section_, key, value);
}

void TSettings::WriteString(const QString& key, const QString& value)
{
    file_.WriteString(section_, key, value);
}

void TSettings::LoadRecentFiles()
{
    RecentFiles = FromDelimitedText(ReadString(QLatin1String(kKeyRecentFiles)), kRecentDelimiter, kRecentQuote);
    SetMaxRecentFiles(maxRecent_);
}

void TSettings::SaveRecentFiles()
{
    SelectSection();
    WriteString(QLatin1String(kKeyRecentFiles), ToDelimitedText(RecentFiles, kRecentDelimiter, kRecentQuote));
}

void TSettings::AddRecentFile(const QString& path)
{
    RecentFiles.removeOne(path);
    RecentFiles.prepend(path);
    SetMaxRecentFiles(maxRecent_);
}

void TSettings::SetMaxRecentFiles(int max)
{
    maxRecent_ = max < 0 ? 0 : max;
    while (RecentFiles.size() > maxRecent_)
        RecentFiles.removeLast();
}

void TSettings::LoadReport()
{
    ReportCounters = file_.ReadSectionValues(QLatin1String(kSectionReport));
}

void TSettings::SaveReport()
{
    const QString report = QLatin1String(kSectionReport);
    file_.EraseSection(report);
    for (const QString& line : ReportCounters) {
        const qsizetype eq = line.indexOf(u'=');
        file_.WriteString(report, eq < 0 ? line : line.left(eq), eq < 0 ? QString() : line.mid(eq + 1));
    }
}

void TSettings::IncReportCounter(double labelWidth, double labelHeight)
{
    const QString name = FloatToText(labelWidth) + u' ' + FloatToText(labelHeight);
    const QString prefix = name + u'=';
    bool found = false;
    for (QString& line : ReportCounters) {
        if (!line.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        const int old = plat::parseInt32(line.mid(prefix.size())).value_or(0);
        line = prefix + QString::number(old + 1);
        found = true;
        break;
    }
    if (!found)
        ReportCounters.append(prefix + u'1');
    TrimReport();
}

void TSettings::TrimReport()
{
    while (ReportCounters.size() > kPrintSizeCountersKept)
        ReportCounters.removeLast();
}

QString TSettings::ReadProxyPassword() const
{
    const QString stored = file_.ReadString(QLatin1String(kSectionProxy), QLatin1String(kKeyProxyPassword));
    const plat::DataProtector p(QFileInfo(file_.FileName()).absolutePath());
    bool ok = false;
    const QString clear = p.unprotect(stored, &ok);
    return ok ? clear : QString();
}

void TSettings::WriteProxyPassword(const QString& password)
{
    const plat::DataProtector p(QFileInfo(file_.FileName()).absolutePath());
    file_.WriteString(QLatin1String(kSectionProxy), QLatin1String(kKeyProxyPassword), p.protect(password));
}

void TSettings::WriteProxyPort(const QString& typed)
{
    file_.WriteInteger(QLatin1String(kSectionProxy), QLatin1String(kKeyProxyPorta),
                       plat::parseInt32(typed.trimmed()).value_or(8080));
}

TSettings& InitSettings()
{
    auto& s = instance();
    if (!s)
        s = std::make_unique<TSettings>();
    return *s;
}

TSettings* Settings()
{
    return instance().get();
}
