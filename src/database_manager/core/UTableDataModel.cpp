#include "UTableDataModel.h"

#include "DobrunUtils.h"

#include <QBrush>
#include <QFont>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

namespace dobrun {

TTableDataModel::TTableDataModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void TTableDataModel::Clear()
{
    beginResetModel();
    open_ = false;
    table_.clear();
    record_ = QSqlRecord();
    comparable_.clear();
    rows_.clear();
    endResetModel();
}

void TTableDataModel::Load(const QSqlDatabase& db, const QString& tableName)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q.exec(QStringLiteral("SELECT * FROM ") + QuoteIdentifier(tableName)))
        throw EDbError(q.lastError().text());
    beginResetModel();
    table_ = tableName;
    record_ = q.record();
    comparable_.assign(record_.count(), true);
    for (int c = 0; c < record_.count(); ++c) {
        const int t = record_.field(c).metaType().id();
        // Blobs cannot be compared with "=".
        comparable_[c] = t != QMetaType::QByteArray;
    }
    rows_.clear();
    while (q.next()) {
        Row r;
        r.original.resize(record_.count());
        for (int c = 0; c < record_.count(); ++c)
            r.original[c] = q.value(c);
        r.current = r.original;
        rows_.push_back(std::move(r));
    }
    open_ = true;
    endResetModel();
}

bool TTableDataModel::HasPending() const
{
    for (const Row& r : rows_)
        if (r.op != Op::None)
            return true;
    return false;
}

int TTableDataModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int TTableDataModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : record_.count();
}

QVariant TTableDataModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(rows_.size()))
        return {};
    const Row& r = rows_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        const QVariant& v = r.current[index.column()];
        if (v.isNull() && role == Qt::EditRole)
            return QVariant(record_.field(index.column()).metaType());
        return v;
    }
    case Qt::ForegroundRole:
        if (r.op == Op::Delete)
            return QBrush(Qt::gray);
        return {};
    case Qt::FontRole:
        if (r.op == Op::Delete) {
            QFont f;
            f.setStrikeOut(true);
            return f;
        }
        return {};
    case Qt::ToolTipRole:
        return r.error.isEmpty() ? QVariant() : QVariant(r.error);
    default:
        return {};
    }
}

bool TTableDataModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= int(rows_.size()))
        return false;
    Row& r = rows_[index.row()];
    if (r.op == Op::Delete)
        return false;
    QVariant v = value;
    // An emptied cell of a non-text column is no value at all.
    const int t = record_.field(index.column()).metaType().id();
    if (v.typeId() == QMetaType::QString && v.toString().isEmpty() && t != QMetaType::QString)
        v = QVariant(record_.field(index.column()).metaType());
    if (r.current[index.column()] == v && r.current[index.column()].isNull() == v.isNull())
        return true;
    r.current[index.column()] = v;
    if (r.op == Op::None)
        r.op = Op::Update;
    emit dataChanged(index, index);
    emit headerDataChanged(Qt::Vertical, index.row(), index.row());
    if (OnEdited)
        OnEdited();
    return true;
}

Qt::ItemFlags TTableDataModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (rows_[index.row()].op != Op::Delete)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant TTableDataModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section < record_.count() ? record_.fieldName(section) : QVariant();
    if (section >= int(rows_.size()))
        return {};
    switch (rows_[section].op) {
    case Op::Insert: return QStringLiteral("*");
    case Op::Update: return QStringLiteral("~");
    case Op::Delete: return QStringLiteral("!");
    default: return QString::number(section + 1);
    }
}

bool TTableDataModel::insertRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || !open_ || row < 0 || row > int(rows_.size()) || count < 1)
        return false;
    beginInsertRows(parent, row, row + count - 1);
    for (int i = 0; i < count; ++i) {
        Row r;
        r.current.resize(record_.count());
        for (int c = 0; c < record_.count(); ++c)
            r.current[c] = QVariant(record_.field(c).metaType());
        r.op = Op::Insert;
        rows_.insert(rows_.begin() + row, std::move(r));
    }
    endInsertRows();
    if (OnEdited)
        OnEdited();
    return true;
}

bool TTableDataModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || row < 0 || count < 1 || row + count > int(rows_.size()))
        return false;
    for (int i = row + count - 1; i >= row; --i) {
        if (rows_[i].op == Op::Insert) {
            // Never written: it simply goes away.
            beginRemoveRows(parent, i, i);
            rows_.erase(rows_.begin() + i);
            endRemoveRows();
        } else {
            rows_[i].op = Op::Delete;
            emit dataChanged(index(i, 0), index(i, record_.count() - 1));
            emit headerDataChanged(Qt::Vertical, i, i);
        }
    }
    if (OnEdited)
        OnEdited();
    return true;
}

void TTableDataModel::RevertRow(int row)
{
    if (row < 0 || row >= int(rows_.size()))
        return;
    Row& r = rows_[row];
    if (r.op == Op::Insert) {
        beginRemoveRows({}, row, row);
        rows_.erase(rows_.begin() + row);
        endRemoveRows();
        return;
    }
    r.current = r.original;
    r.op = Op::None;
    r.error.clear();
    emit dataChanged(index(row, 0), index(row, record_.count() - 1));
    emit headerDataChanged(Qt::Vertical, row, row);
}

QString TTableDataModel::whereClause(const Row& r, QVariantList& binds) const
{
    QStringList parts;
    for (int c = 0; c < record_.count(); ++c) {
        if (!comparable_[c])
            continue;
        const QString col = QuoteIdentifier(record_.fieldName(c));
        if (r.original[c].isNull()) {
            parts << col + QStringLiteral(" IS NULL");
        } else {
            parts << col + QStringLiteral(" = ?");
            binds << r.original[c];
        }
    }
    return parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

void TTableDataModel::applyRow(const QSqlDatabase& db, Row& r)
{
    const QString table = QuoteIdentifier(table_);
    QString sql;
    QVariantList binds;
    switch (r.op) {
    case Op::Insert: {
        QStringList cols, marks;
        for (int c = 0; c < record_.count(); ++c) {
            cols << QuoteIdentifier(record_.fieldName(c));
            marks << QStringLiteral("?");
            binds << r.current[c];
        }
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(u','), marks.join(u','));
        break;
    }
    case Op::Update: {
        QStringList sets;
        for (int c = 0; c < record_.count(); ++c) {
            sets << QuoteIdentifier(record_.fieldName(c)) + QStringLiteral(" = ?");
            binds << r.current[c];
        }
        sql = QStringLiteral("UPDATE %1 SET %2").arg(table, sets.join(u','));
        sql += whereClause(r, binds);
        break;
    }
    case Op::Delete:
        sql = QStringLiteral("DELETE FROM ") + table;
        sql += whereClause(r, binds);
        break;
    case Op::None:
        return;
    }

    const Op op = r.op;
    RunInTransaction(db, [&](QSqlQuery& q) -> QString {
        if (!q.prepare(sql))
            return q.lastError().text();
        for (int i = 0; i < binds.size(); ++i)
            q.bindValue(i, binds[i]);
        if (!q.exec())
            return q.lastError().text();
        const int n = op == Op::Insert ? 1 : q.numRowsAffected();
        q.finish();
        if (n == 0)
            return QStringLiteral("Registro não encontrado ou alterado por outro usuário.");
        if (n > 1)
            return QStringLiteral("Mais de um registro tem os mesmos valores deste registro.");
        return {};
    });
}

std::vector<TTableDataModel::Failure> TTableDataModel::Apply(const QSqlDatabase& db)
{
    std::vector<Failure> failures;
    std::vector<bool> gone(rows_.size(), false);
    for (int i = 0; i < int(rows_.size()); ++i) {
        Row& r = rows_[i];
        if (r.op == Op::None)
            continue;
        try {
            applyRow(db, r);
            gone[i] = r.op == Op::Delete;
            r.error.clear();
            r.original = r.current;
            r.op = Op::None;
        } catch (const EDbError& e) {
            r.error = e.message();
            failures.push_back({i, e.message()});
        }
    }
    // Applied deletions leave the model; every other row stays in place.
    beginResetModel();
    for (int i = int(rows_.size()) - 1; i >= 0; --i)
        if (gone[i])
            rows_.erase(rows_.begin() + i);
    endResetModel();
    return failures;
}

} // namespace dobrun
