#pragma once

// Many rows of text into one table through the client library directly:
// one prepared INSERT with "?" parameters (texts, and memo texts of any
// length for BLOB columns), its parameter buffer reused for
// every row, all rows in one transaction. The imports write millions of
// rows; going through the generic SQL layer costs several allocations and
// conversions per value.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <memory>

namespace dobrun {

class TFbBulkInsert {
public:
    // Prepares `insertSql` (only "?" parameters, all of them text) on the
    // open connection and starts the transaction. Throws EDbError.
    TFbBulkInsert(const QSqlDatabase& db, const QString& insertSql);
    // Rolls back what was not committed.
    ~TFbBulkInsert();
    TFbBulkInsert(const TFbBulkInsert&) = delete;
    TFbBulkInsert& operator=(const TFbBulkInsert&) = delete;

    int ParamCount() const;
    // One row: parameter i gets values[i], or an empty text when the row
    // is shorter. Throws EDbError with the engine's text.
    void Insert(const QStringList& values);
    // A statement without parameters in the same transaction.
    void ExecuteImmediate(const QString& sql);
    void Commit();

    struct Impl;

private:
    std::unique_ptr<Impl> d_;
};

} // namespace dobrun
