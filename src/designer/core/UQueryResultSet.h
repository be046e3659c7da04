#pragma once

// The result of the designer's query run: every row of the last open kept
// in memory with a current record, as the query builder's result grid and
// the design preview read it.

#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

class TSqlConnection;

class TQueryResultSet {
public:
    // Runs the query on the open connection and keeps all rows; raises
    // EDatabaseError with the driver's message, EStatementRefused for a
    // statement that is no query (nothing ran). A failed open leaves the
    // set closed.
    void Open(TSqlConnection& connection, const QString& sql);
    void Close();
    bool IsOpen() const { return FOpen; }

    const QStringList& FieldNames() const { return FFields; }
    // The columns of the last open, as the driver described them.
    const QSqlRecord& Record() const { return FRecord; }
    int RowCount() const { return FRows; }
    // 1-based; 0 for an empty result.
    int RecNo() const { return FRows == 0 ? 0 : FCur + 1; }
    void First() { FCur = 0; }
    // Next and Prior stay on the last and first record.
    void Next();
    void Prior();
    QVariant Value(int row, int column) const;

private:
    bool FOpen = false;
    QStringList FFields;
    QSqlRecord FRecord;
    std::vector<QVariant> FValues;
    int FRows = 0;
    int FCur = 0;
};
