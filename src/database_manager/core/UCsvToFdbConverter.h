#pragma once

// Imports a delimited or fixed-width text file (code page 1252 or UTF-8)
// into a new table whose columns are all VARCHAR(200), one row per line.
// The file is streamed, never held whole in memory: one line (with the
// line breaks inside its quoted fields) may hold at most
// kMaxCsvRecordBytes.

#include <QFile>
#include <QSqlDatabase>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

namespace dobrun {

using TCSVFieldNames = QStringList;

enum class TCsvEncoding { Cp1252, Utf8 };

constexpr qsizetype kMaxCsvRecordBytes = 1024 * 1024;

// What a file's first bytes say: UTF-8 with a byte-order mark, or text
// that is valid UTF-8 and not plain ASCII; code page 1252 otherwise.
TCsvEncoding DetectCsvEncoding(const QByteArray& head);
using TCSVFileColumnsWidth = QVector<int>;

// What the settings wizard checks before it closes with OK.
struct TCsvWizardInput {
    QString tableName;
    bool fixedWidth = false;
    bool otherSeparator = true; // "Outro:" chosen in delimited mode
    QString separatorText;      // the "Outro:" combo's text
    QString widthsText;         // tidied in place
};
// The refusal's text, or empty when the settings may be used.
QString ValidateCsvSettings(TCsvWizardInput& in);
// Tidies a widths text ("  ,,3,,4," -> "3,4"); true when it holds only
// digits and commas.
bool CleanWidthsText(QString& text);
// One width per item of a valid text, each at least 1.
TCSVFileColumnsWidth ParseColumnWidths(const QString& text);
// Names typed by the user: split at ',', trimmed, empty ones dropped.
TCSVFieldNames ParseManualFieldNames(const QString& text);

class TCSVToFDBConverter {
public:
    explicit TCSVToFDBConverter(QSqlDatabase db);
    virtual ~TCSVToFDBConverter();
    TCSVToFDBConverter(const TCSVToFDBConverter&) = delete;
    TCSVToFDBConverter& operator=(const TCSVToFDBConverter&) = delete;

    // Settings.
    QString FileName;
    QString TableName;
    std::optional<QChar> QuoteChar = QChar(u'"'); // none: no text delimiter
    QChar Separator = u';';
    TCSVFileColumnsWidth ColumnWidths;
    bool FixedWidth = false;
    bool FirstLineNames = true;
    bool TrimFields = true;
    TCSVFieldNames ManualFieldNames;
    // Set from the file's first bytes by SetFileName.
    TCsvEncoding Encoding = TCsvEncoding::Cp1252;

    // State.
    int LineNumber = 0;  // lines read since the file was opened
    int ColumnCount = 0; // columns of the created table

    // The preview's rows, and the import's share of the file in thousandths.
    std::function<void(int position, int maximum)> OnProgress;
    // Asked as the import goes; true stops it (EDbError).
    std::function<bool()> Aborted;
    // Asked when the table exists already; false keeps it.
    std::function<bool(const QString& table)> ConfirmReplace;

    // FileName, the encoding it reads as, and a table name derived from it
    // ("2024-vendas.csv" -> "T2024_vendas").
    void SetFileName(const QString& path);
    void SetTableName(const QString& name);

    virtual void OpenFile();
    virtual void CloseFile();
    // Throws EDbError for a line longer than kMaxCsvRecordBytes (naming
    // the line where an unclosed quote opened) or, in UTF-8, a line that
    // is not valid UTF-8.
    virtual bool ReadLine(QString& line);
    virtual bool AtEnd() const;
    virtual void Rewind();
    // Throws EDbError in fixed-width mode without widths.
    virtual QStringList SplitLine(const QString& line) const;

    // Lines as a text reader counts them; 0 when the file cannot be read.
    int CountLines() const;
    // Up to 30 lines, each followed by "\r\n"; empty when unreadable.
    QString SampleText(int lines = 30);

    // The CREATE TABLE statement (reads the first line of the open file;
    // with names typed by the user it rewinds). Raises the refusals.
    QString BuildCreateTableSql(QStringList* columnNames = nullptr);

    // Checks and builds the table first, asks before replacing an existing
    // one, then writes the rows all or nothing: on any failure the
    // database is as it was. False when the user kept an existing table.
    virtual bool Execute();

    struct TPreview {
        QStringList header;
        QVector<QStringList> rows;
        int columns = 0;
    };
    // Up to limit + 1 data rows; in fixed-width mode without widths, none.
    TPreview FillPreview(int limit);

protected:
    virtual void InsertRows(class TImportTable& table);

private:
    bool fillBuffer();
    void skipByteOrderMark();

    QSqlDatabase db_;
    QFile file_;
    QByteArray buffer_;
    qsizetype pos_ = 0;
    qint64 physicalLine_ = 1; // of the next byte
    QString createFailureText(const QStringList& names) const;
};

} // namespace dobrun
