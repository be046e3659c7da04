#pragma once

// The open table's rows with the user's edits held back until they are
// applied. Rows are located by all of the values they had when read (the
// tables of this program usually have no key); each applied row commits on
// its own, and a row the database refuses stays pending with its error.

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
    struct Row {
        QVector<QVariant> original;
        QVector<QVariant> current;
        Op op = Op::None;
        QString error;
    };

    QString whereClause(const Row& r, QVariantList& binds) const;
    void applyRow(const QSqlDatabase& db, Row& r);

    bool open_ = false;
    QString table_;
    QSqlRecord record_;
    std::vector<bool> comparable_; // columns usable to locate a row
    std::vector<Row> rows_;
};

} // namespace dobrun
