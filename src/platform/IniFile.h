#pragma once

// A Windows-style ini file: "[section]" headers and "key=value" lines in
// code page 1252.
//
// Rules (the ones the programs' files were written with):
// - Section and key names compare ignoring letter case; the first
//   occurrence of a duplicated section or key wins.
// - Names and values are trimmed of blanks and tabs; there is no escaping
//   and no quoting: a value is everything after the first "=".
// - Lines the class does not understand (comments, keys it was never asked
//   about, text before the first section) are kept as they are, and so is
//   the order of sections and keys.
// - Reads go to the file every time: a missing or unreadable file reads as
//   empty, so every read gives its default.
// - Every write re-reads the file, changes the one line, and replaces the
//   file atomically (temporary file + rename) under a lock file, so a crash
//   never leaves half a file and two programs sharing the file lose none of
//   each other's writes. A write that fails throws IniFileError and leaves
//   the file as it was: also when the file exists but cannot be read, when
//   the disk is full, or when the lock is not free within 5 seconds.
//
// Typical use:
//     plat::IniFile ini(folder + "connections.ini");
//     ini.WriteString("Local", "Server", "localhost");
//     const int port = ini.ReadInteger("Local", "Port", 3050);

#include "Error.h"

#include <QString>
#include <QStringList>

#include <stdexcept>

namespace plat {

class IniFileError : public Error {
public:
    using Error::Error;
};

class IniFile {
public:
    explicit IniFile(QString fileName);

    const QString& FileName() const { return fileName_; }

    QString ReadString(const QString& section, const QString& key, const QString& def = {}) const;
    // A decimal integer; anything else (empty, "12a", out of range) gives def.
    int ReadInteger(const QString& section, const QString& key, int def) const;
    // True for any non-zero integer, false for 0; a value that is no
    // integer gives def.
    bool ReadBool(const QString& section, const QString& key, bool def) const;
    // Accepts "." or "," as the decimal separator, so a value written under
    // another locale still reads; anything else (inf, nan, hex) gives def.
    double ReadFloat(const QString& section, const QString& key, double def) const;

    // Line breaks in a value would split the line; they are written as
    // blanks.
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    // "1" or "0".
    void WriteBool(const QString& section, const QString& key, bool value);
    // Up to 15 significant digits with "." and no grouping; an integral
    // value has no decimals (20 is written "20", 3.5 "3.5").
    void WriteFloat(const QString& section, const QString& key, double value);

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    // Section names in file order.
    QStringList ReadSections() const;
    // Key names of a section in file order.
    QStringList ReadSection(const QString& section) const;
    // "name=value" lines of a section in file order.
    QStringList ReadSectionValues(const QString& section) const;

    // Removes the section header and all its lines; nothing when absent.
    void EraseSection(const QString& section);
    // Removes the key's line; nothing when absent.
    void DeleteKey(const QString& section, const QString& key);

    // The text form WriteFloat uses.
    static QString FloatToIniText(double value);

private:
    QString fileName_;
};

} // namespace plat
