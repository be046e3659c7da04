#pragma once

// Read access to a dBASE table through shapelib's DBF API, with the text
// form of every value fixed (not the locale's) and the memo files (.dbt,
// .fpt) that the library does not read.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>
#include <vector>

namespace dobrun {

struct TDbfField {
    QString name;
    char type = 'C'; // the file's own type letter
    int width = 0;
    int decimals = 0;
};

class TDbfReader {
public:
    // Throws EDbError when the file cannot be opened as a DBF table (or a
    // memo field's file is missing).
    explicit TDbfReader(const QString& path);
    ~TDbfReader();
    TDbfReader(const TDbfReader&) = delete;
    TDbfReader& operator=(const TDbfReader&) = delete;

    const std::vector<TDbfField>& Fields() const { return fields_; }
    int RecordCount() const { return records_; }
    bool IsDeleted(int record) const;
    // The value as text: characters in code page 1252 without the padding,
    // numbers as stored, dates "yyyy-mm-dd", logicals "True"/"False",
    // memos from the memo file; empty for an empty value.
    QString Value(int record, int field) const;

private:
    QString memoText(const QString& blockText) const;

    struct Handle;
    std::unique_ptr<Handle> h_;
    std::vector<TDbfField> fields_;
    int records_ = 0;
    // Memo file: dBASE (.dbt) or FoxPro (.fpt) layout.
    mutable QFile memo_;
    bool foxMemo_ = false;
    int memoBlock_ = 512;
};

} // namespace dobrun
