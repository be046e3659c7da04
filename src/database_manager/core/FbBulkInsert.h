#pragma once

// Many rows of text into one table through the client library directly,
// all rows in one transaction. Rows go in batches: one prepared
// EXECUTE BLOCK that inserts many rows per execution (one execution costs
// the engine a statement start, a savepoint and a message copy, whatever
// the rows), and a prepared single-row INSERT for the rest. Parameters are
// texts, and memo texts of any length for BLOB columns. The imports write
// millions of rows; going through the generic SQL layer costs several
// allocations and conversions per value.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <memory>

namespace dobrun {

class TFbBulkInsert {
public:
    // Prepares the INSERT of `columns` values into `table` (an SQL name) on
    // the open connection and starts the transaction. Throws EDbError.
    TFbBulkInsert(const QSqlDatabase& db, const QString& table, int columns);
    // Rolls back what was not committed.
    ~TFbBulkInsert();
    TFbBulkInsert(const TFbBulkInsert&) = delete;
    TFbBulkInsert& operator=(const TFbBulkInsert&) = delete;

    int ParamCount() const;
    int RowsPerBatch() const;
    // One row: column i gets values[i], or an empty text when the row is
    // shorter. A value too long for its column throws EDbError at once;
    // the engine's refusals come with the batch the row went in.
    void Insert(const QStringList& values);
    // A statement without parameters in the same transaction, after the
    // rows given so far.
    void ExecuteImmediate(const QString& sql);
    void Commit();

    struct Impl;

private:
    std::unique_ptr<Impl> d_;
};

} // namespace dobrun
