#pragma once

// The designer's preferences in "settings.ini" in the per-user data
// folder. Single values go straight to the file on every read and write,
// in the current section ("MAIN" unless a caller selected another); the
// recent-files list and the print-size counters of "REPORT" are kept in
// memory between their loads and saves.
//
// Typical use:
//     TSettings& s = InitSettings();
//     s.SelectSection("GRID");
//     double gx = s.ReadFloat("grid-x", kDefaultGridStep);
//     s.SelectSection();

#include "IniFile.h"

#include <QString>
#include <QStringList>

inline constexpr const char kSectionProxy[] = "PROXY";
inline constexpr const char kSectionUpdate[] = "UPDATE";
inline constexpr const char kSectionReport[] = "REPORT";
inline constexpr const char kKeySaveConnsPassword[] = "saveConnsPassword";
inline constexpr const char kKeyToolbarPos[] = "toolbar-pos";
inline constexpr const char kKeyProxyUsarProxy[] = "proxyUsarProxy";
inline constexpr const char kKeyProxyUsarAuth[] = "proxyUsarAuth";
inline constexpr const char kKeyProxyServer[] = "proxyServer";
inline constexpr const char kKeyProxyPorta[] = "proxyPorta";
inline constexpr const char kKeyProxyUsername[] = "proxyUsername";
inline constexpr const char kKeyProxyPassword[] = "proxyPassword";
inline constexpr const char kKeyUpdateInterval[] = "updateInterval";

class TSettings {
public:
    // On per-user data folder + "settings.ini", or on `fileName` when
    // given. The file is created by the first write.
    explicit TSettings(const QString& fileName = {});

    // Upper case of the name; "MAIN" for no name.
    void SelectSection(const QString& name = {});
    const QString& CurrentSection() const { return section_; }

    // Values of the wrong form read as the default; reading never throws.
    bool ReadBool(const QString& key, bool def) const;
    int ReadInteger(const QString& key, int def) const;
    // Either "." or "," as separator; written with ".".
    double ReadFloat(const QString& key, double def) const;
    QString ReadString(const QString& key, const QString& def = {}) const;
    void WriteBool(const QString& key, bool value);
    void WriteInteger(const QString& key, int value);
    void WriteFloat(const QString& key, double value);
    void WriteString(const QString& key, const QString& value);

    // Recent files, newest first.
    QStringList RecentFiles;
    int MaxRecentFiles() const { return maxRecent_; }
    void LoadRecentFiles();
    void SaveRecentFiles();
    void AddRecentFile(const QString& path);
    void SetMaxRecentFiles(int max);

    // "name=value" lines of the print-size counters, in file order.
    QStringList ReportCounters;
    void LoadReport();
    void SaveReport();
    void IncReportCounter(double labelWidth, double labelHeight);
    void TrimReport();

    // The proxy password, stored protected; a value that cannot be opened
    // (another user's) reads as empty, a clear value as itself.
    QString ReadProxyPassword() const;
    void WriteProxyPassword(const QString& password);
    // The port as typed: its integer, or 8080 when it is none.
    void WriteProxyPort(const QString& typed);

    plat::IniFile& File() { return file_; }

private:
    plat::IniFile file_;
    QString section_;
    int maxRecent_;
};

// The program-wide settings, created by the first call.
TSettings& InitSettings();
// The program-wide settings, or null before InitSettings.
TSettings* Settings();
