#pragma once

// Read access to a dBASE table and its memo file (.dbt, .fpt), with the
// text form of every value fixed (not the locale's). The header is checked
// against the file before anything is read: a file that is shorter than
// its header says is refused, never read as empty records.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <vector>

namespace dobrun {

struct TDbfField {
    QString name;
    char type = 'C'; // the file's own type letter
    int width = 0;
    int decimals = 0;
    int offset = 0; // of the value inside the record
    bool IsMemo() const { return type == 'M'; }
};

class TDbfReader {
public:
    // Throws EDbError when the file (or a memo field's file) is missing,
    // is not a regular file, or is not a DBF table this reader can read
    // (a header that does not fit the file, a field type it cannot
    // decode: the message names the field).
    explicit TDbfReader(const QString& path);
    TDbfReader(const TDbfReader&) = delete;
    TDbfReader& operator=(const TDbfReader&) = delete;

    // The fields that hold data, in file order (the table's hidden null
    // flags are left out).
    const std::vector<TDbfField>& Fields() const { return fields_; }
    int RecordCount() const { return records_; }

    // Reads one record (0-based). Throws EDbError naming the record (and
    // the field) when it cannot be read in full.
    void ReadRecord(int record) const;
    // Of the record read last.
    bool IsDeleted() const;
    // The value as text: characters in code page 1252 without the padding
    // on the right (blanks on the left and inner zero bytes stay), numbers
    // as stored, dates "yyyy-mm-dd", date-times "yyyy-mm-dd hh:mm:ss",
    // logicals "True"/"False", integers, currency with four decimals,
    // doubles in their shortest exact form, memos from the memo file;
    // empty for an empty value. Throws EDbError like ReadRecord.
    QString Value(int field) const;

    // The record's values, or empty texts where it cannot be read: for a
    // view of the file, never for an import.
    QStringList DisplayRecord(int record) const;

private:
    QString memoText(int field, const QByteArray& ref) const;
    [[noreturn]] void recordError(const QString& what) const;

    mutable QFile file_;
    std::vector<TDbfField> fields_;
    int records_ = 0;
    qint64 headerLength_ = 0;
    int recordLength_ = 0;
    bool visualFox_ = false;
    mutable QByteArray record_;
    mutable int current_ = -1;
    // Memo file: dBASE (.dbt) or FoxPro (.fpt) layout.
    mutable QFile memo_;
    bool foxMemo_ = false;
    qint64 memoBlock_ = 512;
};

} // namespace dobrun
