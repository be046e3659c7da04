#pragma once

// The open table's rows with the user's edits held back until they are
// applied. Rows are located by all of the values they had when read (the
// tables of this program usually have no key); each applied row commits on
// its own, and a row the database refuses stays pending with its error.
//
// Scaled integers (NUMERIC, DECIMAL) are read, written and located as the
// database's own decimal text: the driver passes them through a double,
// which shows binary noise and cannot find or store an 18-digit value.
// TIMESTAMP and TIME keep their 1/10000 s, which the driver's date types
// drop, as text used only to locate the row.

#include <QAbstractTableModel>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QVariant>

#include <functional>
#include <vector>

namespace dobrun {

class TTableDataModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Op { None, Insert, Update, Delete };

    struct Failure {
        int row; // 0-based position in the model when the apply ran
        QString message;
    };

    explicit TTableDataModel(QObject* parent = nullptr);

    // Reads every row of the table; throws EDbError with the driver's text.
    void Load(const QSqlDatabase& db, const QString& tableName);
    void Clear();
    bool IsOpen() const { return open_; }
    QString TableName() const { return table_; }

    bool HasPending() const;
    Op RowOp(int row) const { return rows_.at(row).op; }
    QString RowError(int row) const { return rows_.at(row).error; }

    // Drops the edits of one row (an inserted row goes away).
    void RevertRow(int row);

    // Writes every pending row; returns the rows that failed (they keep
    // their edits and their error).
    std::vector<Failure> Apply(const QSqlDatabase& db);

    // Called on every insert, edit and delete the user makes.
    std::function<void()> OnEdited;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool insertRows(int row, int count, const QModelIndex& parent = {}) override;
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;

private:
    enum class Kind {
        Plain,
        Blob,    // cannot be compared with "="
        Decimal, // scaled integer held as exact text
        Moment,  // TIMESTAMP or TIME: typed value plus exact text
    };
    struct Column {
        Kind kind = Kind::Plain;
        QString castType; // Decimal: the exact type a text converts to
    };
    struct Row {
        QVector<QVariant> original;
        QVector<QVariant> current;
        // Moment columns: the value as the database wrote it, while the
        // typed value is still the one read.
        QVector<QString> exact;
        Op op = Op::None;
        QString error;
    };

    void readColumns(const QSqlDatabase& db);
    QString valueMark(int column) const;
    QString whereClause(const Row& r, QVariantList& binds) const;
    void applyRow(const QSqlDatabase& db, Row& r);

    bool open_ = false;
    QString table_;
    QSqlRecord record_;
    std::vector<Column> columns_;
    std::vector<Row> rows_;
};

} // namespace dobrun
