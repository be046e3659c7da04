#pragma once

// Copies a dBASE table into a new table of the connected database: one text
// column per DBF field (memos as text blobs), one row per record that is
// not deleted. All or nothing: a table it replaces stays as it was until
// every record is in.

#include "DbfReader.h"

#include <QAbstractTableModel>
#include <QSqlDatabase>
#include <QStringList>

#include <functional>
#include <memory>

namespace dobrun {

class TDbfFdbConverter {
public:
    explicit TDbfFdbConverter(QSqlDatabase db);
    ~TDbfFdbConverter();

    // Lower case, and the replacement of the listed SQL words.
    static QString MapFieldName(const QString& dbfName);
    static QString ReplaceNonAlnum(const QString& text);
    // The target table for a DBF file: "2023 vendas.dbf" -> "t2023_vendas".
    static QString TableNameFor(const QString& path);
    // Safe, unique column names for the fields, in field order.
    static QStringList ColumnNames(const std::vector<TDbfField>& fields);
    static QString BuildCreateTableSql(const QString& name, const std::vector<TDbfField>& fields);

    QString TableName() const { return tableName_; }
    // The open DBF's records while the import runs (null before).
    QAbstractTableModel* GetDbf() const { return model_.get(); }

    // Asked when the table exists already; false keeps it and ends the
    // import.
    std::function<bool(const QString& table)> ConfirmReplace;
    // After each record written (0-based record number).
    std::function<void(int record)> OnRecord;
    // Asked before each record; true stops the import (EDbError).
    std::function<bool()> Aborted;

    // The whole import; false when the user kept an existing table.
    // Failures raise EDbError and leave the database as it was.
    bool ImportFile(const QString& path);

private:
    QSqlDatabase db_;
    QString tableName_;
    std::unique_ptr<TDbfReader> dbf_;
    std::unique_ptr<QAbstractTableModel> model_;
};

// Whether the database has a table of this name (as stored: upper case for
// names created without quotes).
bool DatabaseTableExists(const QSqlDatabase& db, const QString& name);

} // namespace dobrun
