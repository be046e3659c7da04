#pragma once

// The table an import writes, all or nothing. The rows go into a work
// table; only when every row is in does it become the table: a new name's
// work table is the table itself, marked as unfinished until the
// transaction of its last row commits; a table being replaced stays as it
// was while a staging table fills, and is swapped for it afterwards
// (Firebird cannot rename a table, and a table created in a transaction
// cannot take rows before that transaction commits). Whatever a failure,
// an abort or a killed program leaves behind carries a mark that the next
// import recognises: unfinished work tables are dropped, a staging table
// that was complete finishes its swap.

#include "FbBulkInsert.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace dobrun {

class TImportTable {
public:
    // `createSql` gives the CREATE TABLE statement for a table name.
    // Recovers what earlier imports left, then creates the work table
    // (raising EDbError with the engine's text when it is refused) and
    // prepares the INSERT of `columns` text parameters.
    TImportTable(QSqlDatabase db, const QString& table, bool replaces,
                 const std::function<QString(const QString& name)>& createSql, int columns);
    // Without Commit: rolls back and drops the work table.
    ~TImportTable();
    TImportTable(const TImportTable&) = delete;
    TImportTable& operator=(const TImportTable&) = delete;

    void Insert(const QStringList& values) { bulk_->Insert(values); }
    // Commits the rows and puts the new table in place of the old one.
    void Commit();

    // The staging name used while `table` is replaced.
    static QString StagingName(const QString& table);

private:
    void dropWork() noexcept;

    QSqlDatabase db_;
    QString table_;
    QString work_;
    bool replaces_;
    std::function<QString(const QString&)> createSql_;
    std::unique_ptr<TFbBulkInsert> bulk_;
    bool done_ = false;
};

// Finishes or removes what interrupted imports left in the database (see
// above). Failures are ignored: a table another program is still filling
// cannot be dropped and is left alone.
void RecoverInterruptedImports(QSqlDatabase db);

} // namespace dobrun
