#pragma once

// The table designer without its windows: the column rows with their state
// bits and the statements built from them (CREATE TABLE for a new table,
// an ALTER script for an existing one).

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace dobrun {

struct TColumnInfo;

enum TFieldStateBit : std::uint8_t {
    fsExisting = 1, // the row is a column of the table
    fsRemove = 2,   // flagged for removal
    fsChanged = 4,  // name, type or size changed
    fsAdded = 8,    // added by the user
};

struct TFieldType {
    const char* caption; // UTF-8
    const char* sqlType;
};

// "Texto", "Número Inteiro", "Número Decimal", "Data", "Data e Hora".
const std::vector<TFieldType>& FieldTypes();
QString FieldTypeCaption(int index);
QString FieldTypeSql(int index);
// The first type whose SQL type contains the text (ignoring case), else 0.
int FindFieldType(const QString& text);

inline constexpr int kMinVarcharSize = 1;
inline constexpr int kMaxVarcharSize = 32000;
inline constexpr int kDefaultVarcharSize = 100;

struct TFieldRow {
    QString name;        // as typed
    int typeIndex = 0;   // into FieldTypes()
    int size = kDefaultVarcharSize;
    std::uint8_t state = 0;
    QString dbColumnName; // the name the database knows
    QString dbSqlType;    // the type the database knows, e.g. "VARCHAR(40)"
    // A column of a type the designer cannot offer: it can only be removed.
    bool readOnly = false;

    QString FieldRowName() const { return name.trimmed(); }
    QString FieldRowType() const { return FieldTypeSql(typeIndex); }
    QString FieldRowSizeSuffix() const;

    bool Has(std::uint8_t bit) const { return (state & bit) != 0; }
    // Sets the name; the database name follows while the row is not an
    // existing column.
    void SetFieldName(const QString& n);
    // A number, cut to 1..32000; 100 when the text is not a number.
    void SetMaxChars(const QString& text);
    void SetSize(int value);
    // The name or the size changed.
    void DefValuesChange();
};

// A row for a column of the table being altered.
TFieldRow RowForColumn(const TColumnInfo& column);

class TTableDesign {
public:
    QString tableName;    // as typed
    QString tableToAlter; // empty: new-table mode
    std::vector<TFieldRow> rows;
    // Whether the database already has a table of this name (ignoring case).
    std::function<bool(const QString&)> tableExists;

    void Reset();
    void NormalizeAllNames();
    // The rows of an existing table, each {fsExisting}.
    void LoadColumns(const std::vector<TColumnInfo>& columns);

    // False with the text of the refusal in `error`.
    bool BuildCreateTableSql(QString& statement, QString& error) const;
    bool BuildAlterScript(QString& script, QString& error) const;

private:
    bool checkRows(QString& error) const;
};

} // namespace dobrun
