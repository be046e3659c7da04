#pragma once

// The label's binding to the rows of one SQL query: the SQL text (which may
// hold constant references), every row of the last open kept in memory with
// random access, the record selection, the copies per record and the
// running totals the template functions Count, Sum, Max and Min read. Also
// the "database" element of the label file.

#include "UDBClasses2.h"
#include "UScript.h"
#include "USQLBuilder.h"
#include "USqlConnection.h"
#include "UTypes.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

class QSqlRecord;

class TSingleTotalizer {
public:
    explicit TSingleTotalizer(const QString& fieldName);
    void Reset();
    void AddValue(long double value);
    // Adds the text read as a number with the regional decimal separator,
    // or 0 when it is not a number.
    void AddText(const QString& text, const TRegionalSettings& rs);

    long double Max = 0;
    long double Min = 0;
    long double Sum = 0;
    int Count = 0;
    bool FirstValue = true;
    QString FieldName; // lower case
};

class TFieldsTotalizers {
public:
    TSingleTotalizer* Add(const QString& name);
    void Clear();
    int Count() const { return static_cast<int>(items_.size()); }
    TSingleTotalizer* GetItem(int i) const { return items_.at(static_cast<size_t>(i)).get(); }
    // The last total of that name (ignoring letter case), or none.
    TSingleTotalizer* FindByName(const QString& name) const;
    // Resets every total; the next walk from the first record feeds them.
    void ResetAll();

    // Whether a walk may feed the totals: set by a reset, taken by the walk
    // that feeds them, so later walks over the same rows do not count the
    // records again.
    bool TakeArmed();

private:
    std::vector<std::unique_ptr<TSingleTotalizer>> items_;
    bool armed_ = true;
};

class TResultSetManager : public TXmlStreamObject, public IScriptDataSource {
public:
    // `scripting` replaces the constant references and gives the regional
    // settings; the program-wide engine when none is given. The manager is
    // the engine's data source while it lives.
    explicit TResultSetManager(TSqlDataSet* query, TScripting* scripting = nullptr);
    ~TResultSetManager() override;
    TResultSetManager(const TResultSetManager&) = delete;
    TResultSetManager& operator=(const TResultSetManager&) = delete;

    // ---- query and cursor
    bool Open();
    void Close();
    int First();
    int Next(bool skip = true);
    void MoveTo(int recNo);
    bool Eof() const { return cur_ >= rows_; }
    int RecNo() const { return rows_ == 0 ? 0 : std::min(cur_, rows_ - 1) + 1; }
    // Column index of the first field of that name (ignoring A-Z case), or -1.
    int FindField(const QString& name) const;
    // The value of a column in the current record (null at the end).
    QVariant Value(int column) const;
    // The field's editing text: regional settings, no digit grouping.
    QString FieldEditText(int column) const;
    void RefreshClientData();
    int RowCount() const { return rows_; }
    const QStringList& FieldNames() const { return fieldNames_; }
    // The field names of a query the program ran itself (the designer's
    // query window) replace the list. Rows kept from the last open belong
    // to another query and are dropped with the old names.
    void TakeFieldNames(const QSqlRecord& record);
    // Empties the field-name list (and drops the rows), as a disconnect does.
    void ClearFieldNames();

    // ---- the SQL text as it runs: constant references replaced lexically
    QString ReplacedSql() const;

    // ---- counting
    void CountRecords(int copies, bool byField, const QString& fieldName);
    int64_t SumCopies(int copies, bool byField, const QString& fieldName);
    int RecordCount() const { return recordCount_; }
    int64_t LabelTotal() const { return labelTotal_; }

    // ---- selection (1-based record numbers; empty means every record)
    bool HasSelection() const { return !storedSelection_.empty(); }
    void SetStoredSelection(std::vector<int> recNos) { storedSelection_ = std::move(recNos); }
    const std::vector<int>& StoredSelection() const { return storedSelection_; }
    void ResetSelection();
    bool IsSelected(int recNo, bool consume);
    int SkipUnselected();

    // ---- totals
    void InitTotalizers();
    void UpdateTotalizers();
    TFieldsTotalizers& Totals() { return totals_; }

    // ---- document parts
    QString SQLText;
    TDBStructure& Structure() { return *structure_; }
    TSqlBuilder* Builder() const { return builder_.get(); }
    void SetBuilder(std::unique_ptr<TSqlBuilder> builder);
    TSqlDataSet* Query() const { return query_; }

    // The "database" element, appended to `parent`.
    pugi::xml_node WriteXml(pugi::xml_node parent) override;
    // Reads the root's "database" child; none changes nothing.
    void ReadXml(pugi::xml_node root) override;

    // ---- data functions of the templates
    std::optional<QString> FieldText(const QString& fieldName) override;
    std::optional<TScriptFieldTotals> FieldTotals(const QString& fieldName) override;

private:
    TScripting& scripting() const;
    void LoadFieldNames(const QSqlRecord& record);
    int CopiesOfCurrent(int copies, bool byField, int column) const;
    void Feed();

    TSqlDataSet* query_;
    TScripting* scripting_;
    std::unique_ptr<TDBStructure> structure_;
    std::unique_ptr<TSqlBuilder> builder_;
    TFieldsTotalizers totals_;
    QStringList fieldNames_;
    QHash<QString, int> fieldIndex_; // folded name -> first column
    // The same for names as the query spells them, which is how labels
    // mostly ask: found without folding the asked name first.
    QHash<QString, int> exactIndex_;
    // The label's protected connection password when this user's key could
    // not open it; written back unchanged instead of an empty one.
    QString unopenedPassword_;
    std::vector<int> totalColumns_;  // column of each total, -1 when none
    int recordCount_ = 0;
    int64_t labelTotal_ = 0;
    std::vector<int> storedSelection_;
    QHash<int, int> working_; // record number -> entries not yet consumed
    bool workingEmpty_ = true;
    bool feeding_ = false;

    // The client data: all rows of the last open, row after row.
    std::vector<QVariant> values_;
    const QVariant& valueRef(int column) const;
    int cols_ = 0;
    int rows_ = 0;
    int cur_ = 0;
    bool open_ = false;
};

// The document's manager, created on first use with the query dataset.
TResultSetManager* GetResultSetManager(TSqlDataSet* query);
// Frees the document's manager (with its structure, totals and builder).
void FreeResultSetManager();

// Replaces the constant references of an SQL text, read with the
// dialect's own quoting and comment forms. A value inside a string or a
// quoted name is written so that it stays inside (quotes doubled,
// backslashes too in escape strings; refused where the form has no escape
// for it); in code it must be a number, a comma list of numbers or a plain
// name; a reference inside a comment is left as written. Raises
// EDatabaseError for a value that cannot be placed.
QString ReplaceSqlConstants(const QString& sql, const TScripting& scripting, TSqlDialect dialect);
