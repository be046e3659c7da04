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
    columns_.clear();
    rows_.clear();
    endResetModel();
}

void TTableDataModel::readColumns(const QSqlDatabase& db)
{
    columns_.clear();
    if (!db.driverName().startsWith(QStringLiteral("QIBASE")))
        return;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT F.RDB$FIELD_TYPE, F.RDB$FIELD_SCALE FROM RDB$RELATION_FIELDS RF "
                                  "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                                  "WHERE RF.RDB$RELATION_NAME = ? ORDER BY RF.RDB$FIELD_POSITION")))
        throw EDbError(q.lastError().text());
    q.bindValue(0, table_);
    if (!q.exec())
        throw EDbError(q.lastError().text());
    while (q.next()) {
        const int type = q.value(0).toInt();
        const int scale = q.value(1).toInt();
        Column c;
        // 7, 8, 16: SMALLINT, INTEGER, BIGINT; 26: the 128-bit integer of
        // newer servers. 35 and 13: TIMESTAMP and TIME.
        if ((type == 7 || type == 8 || type == 16 || type == 26) && scale < 0) {
            c.kind = Kind::Decimal;
            c.castType = QStringLiteral("NUMERIC(%1,%2)").arg(type == 26 ? 38 : 18).arg(-scale);
        } else if (type == 35 || type == 13) {
            c.kind = Kind::Moment;
        }
        columns_.push_back(c);
    }
}

void TTableDataModel::Load(const QSqlDatabase& db, const QString& tableName)
{
    table_ = tableName;
    readColumns(db);
    // The column names come with SELECT *; the catalogue gives their kinds
    // in the same order.
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("SELECT * FROM ") + QuoteIdentifier(tableName) + QStringLiteral(" WHERE 1 = 0")))
        throw EDbError(probe.lastError().text());
    const QSqlRecord names = probe.record();
    probe.finish();
    if (int(columns_.size()) != names.count())
        columns_.assign(names.count(), Column());

    QStringList select, extra;
    for (int c = 0; c < names.count(); ++c) {
        const QString col = QuoteIdentifier(names.fieldName(c));
        switch (columns_[c].kind) {
        case Kind::Decimal:
            select << QStringLiteral("CAST(%1 AS VARCHAR(64)) AS %1").arg(col);
            break;
        case Kind::Moment:
            select << col;
            extra << QStringLiteral("CAST(%1 AS VARCHAR(32))").arg(col);
            break;
        default:
            select << col;
        }
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q.exec(QStringLiteral("SELECT ") + (select + extra).join(u',') + QStringLiteral(" FROM ") +
                QuoteIdentifier(tableName)))
        throw EDbError(q.lastError().text());
    beginResetModel();
    record_ = q.record();
    while (record_.count() > names.count())
        record_.remove(record_.count() - 1);
    for (int c = 0; c < record_.count(); ++c)
        if (columns_[c].kind == Kind::Plain && record_.field(c).metaType().id() == QMetaType::QByteArray)
            columns_[c].kind = Kind::Blob;
    rows_.clear();
    while (q.next()) {
        Row r;
        r.original.resize(record_.count());
        r.exact.resize(record_.count());
        int k = record_.count();
        for (int c = 0; c < record_.count(); ++c) {
            r.original[c] = q.value(c);
            if (columns_[c].kind == Kind::Moment)
                r.exact[c] = q.value(k++).toString();
        }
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
    const bool text = t == QMetaType::QString && columns_[index.column()].kind != Kind::Decimal;
    if (v.typeId() == QMetaType::QString && v.toString().isEmpty() && !text)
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

// The placeholder a value of the column is written through: a decimal
// goes over as text, which the server converts exactly.
QString TTableDataModel::valueMark(int column) const
{
    const Column& c = columns_[column];
    if (c.kind == Kind::Decimal)
        return QStringLiteral("CAST(CAST(? AS VARCHAR(64)) AS %1)").arg(c.castType);
    return QStringLiteral("?");
}

QString TTableDataModel::whereClause(const Row& r, QVariantList& binds) const
{
    QStringList parts;
    for (int c = 0; c < record_.count(); ++c) {
        if (columns_[c].kind == Kind::Blob)
            continue;
        const QString col = QuoteIdentifier(record_.fieldName(c));
        if (r.original[c].isNull()) {
            parts << col + QStringLiteral(" IS NULL");
        } else if (columns_[c].kind == Kind::Moment && !r.exact[c].isEmpty()) {
            parts << QStringLiteral("CAST(%1 AS VARCHAR(32)) = ?").arg(col);
            binds << r.exact[c];
        } else {
            parts << col + QStringLiteral(" = ") + valueMark(c);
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
            marks << valueMark(c);
            binds << r.current[c];
        }
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(u','), marks.join(u','));
        break;
    }
    case Op::Update: {
        // Only what the user changed is written: a value left alone keeps
        // every digit the database holds, whatever the driver can carry.
        QStringList sets;
        for (int c = 0; c < record_.count(); ++c) {
            if (r.current[c] == r.original[c] && r.current[c].isNull() == r.original[c].isNull())
                continue;
            sets << QuoteIdentifier(record_.fieldName(c)) + QStringLiteral(" = ") + valueMark(c);
            binds << r.current[c];
        }
        if (sets.isEmpty())
            return;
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
            // A changed moment now holds what the driver wrote, which its
            // typed value locates exactly.
            r.exact.resize(record_.count());
            for (int c = 0; c < record_.count(); ++c)
                if (r.original.size() != r.current.size() || r.current[c] != r.original[c] ||
                    r.current[c].isNull() != r.original[c].isNull())
                    r.exact[c].clear();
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
