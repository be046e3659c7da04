#include "ImportTable.h"

#include "DobrunUtils.h"

#include <QCryptographicHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace dobrun {

namespace {

// The marks, kept as the table's description.
const QString kUnfinished = QStringLiteral("dobrun: importação em andamento");
const QString kReadyFor = QStringLiteral("dobrun: importação completa para ");

QString storedName(const QString& name)
{
    return IsPlainStoredName(name.toUpper()) ? name.toUpper() : name;
}

QString quoted(const QString& text)
{
    QString t = text;
    t.replace(u'\'', QStringLiteral("''"));
    return u'\'' + t + u'\'';
}

// The columns as the catalogue describes them, in order.
QStringList columnShape(QSqlDatabase db, const QString& stored)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, "
                             "F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS RF "
                             "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                             "WHERE RF.RDB$RELATION_NAME = ? ORDER BY RF.RDB$FIELD_POSITION"));
    q.addBindValue(stored);
    QStringList shape;
    if (!q.exec())
        return shape;
    while (q.next())
        shape << QStringLiteral("%1 %2 %3 %4")
                     .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString());
    return shape;
}

bool tryInTransaction(QSqlDatabase db, const std::function<QString(QSqlQuery&)>& work)
{
    try {
        RunInTransaction(db, work);
        return true;
    } catch (const EDbError&) {
        return false;
    }
}

void dropQuietly(QSqlDatabase db, const QString& sqlName)
{
    tryInTransaction(db, [&](QSqlQuery& q) {
        return q.exec(QStringLiteral("DROP TABLE ") + sqlName) ? QString() : q.lastError().text();
    });
}

} // namespace

QString TImportTable::StagingName(const QString& table)
{
    const QByteArray h = QCryptographicHash::hash(storedName(table).toUtf8(), QCryptographicHash::Sha1).toHex();
    return QStringLiteral("IMP$") + QString::fromLatin1(h.left(16)).toUpper();
}

void RecoverInterruptedImports(QSqlDatabase db)
{
    std::vector<std::pair<QString, QString>> marked; // stored name, mark
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME), RDB$DESCRIPTION FROM RDB$RELATIONS "
                                   "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$DESCRIPTION IS NOT NULL")))
            return;
        while (q.next()) {
            const QVariant v = q.value(1);
            const QString mark = v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString();
            if (mark == kUnfinished || mark.startsWith(kReadyFor))
                marked.emplace_back(q.value(0).toString(), mark);
        }
    }
    for (const auto& [name, mark] : marked) {
        const QString sqlName = StoredNameSql(name);
        if (mark == kUnfinished) {
            dropQuietly(db, sqlName);
            continue;
        }
        // A complete staging table: the swap was cut off after the old
        // table gave way to the new, empty one. Anything else means the old
        // table is still there, and it stays.
        const QString target = mark.mid(kReadyFor.size());
        const QStringList shape = columnShape(db, name);
        bool fill = !shape.isEmpty() && shape == columnShape(db, target);
        if (fill) {
            QSqlQuery q(db);
            fill = q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + StoredNameSql(target)) && q.next()
                && q.value(0).toLongLong() == 0;
        }
        if (fill && tryInTransaction(db, [&](QSqlQuery& q) {
                if (!q.exec(QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(StoredNameSql(target), sqlName)))
                    return q.lastError().text();
                return q.exec(QStringLiteral("DROP TABLE ") + sqlName) ? QString() : q.lastError().text();
            }))
            continue;
        dropQuietly(db, sqlName);
    }
}

TImportTable::TImportTable(QSqlDatabase db, const QString& table, bool replaces,
                           const std::function<QString(const QString& name)>& createSql, int columns)
    : db_(std::move(db))
    , table_(table)
    , work_(replaces ? StagingName(table) : table)
    , replaces_(replaces)
    , createSql_(createSql)
{
    RecoverInterruptedImports(db_);
    // Created and marked in one transaction: there is never an unmarked
    // work table.
    RunInTransaction(db_, [&](QSqlQuery& q) {
        if (!q.exec(createSql_(work_)))
            return q.lastError().text();
        return q.exec(QStringLiteral("COMMENT ON TABLE %1 IS %2").arg(work_, quoted(kUnfinished)))
                   ? QString()
                   : q.lastError().text();
    });
    try {
        bulk_ = std::make_unique<TFbBulkInsert>(db_, work_, columns);
    } catch (...) {
        dropWork();
        throw;
    }
}

TImportTable::~TImportTable()
{
    if (!done_)
        dropWork();
}

void TImportTable::dropWork() noexcept
{
    try {
        bulk_.reset(); // rolls the rows back
        dropQuietly(db_, work_);
    } catch (...) {
        // The mark lets the next import remove it.
    }
}

void TImportTable::Commit()
{
    // The mark changes in the transaction of the rows: the work table is
    // either unfinished or complete.
    bulk_->ExecuteImmediate(
        QStringLiteral("COMMENT ON TABLE %1 IS %2").arg(work_, replaces_ ? quoted(kReadyFor + storedName(table_)) : QStringLiteral("NULL")));
    bulk_->Commit();
    bulk_.reset();
    done_ = true;
    if (!replaces_)
        return;
    // The old table gives way to an empty new one (a refusal keeps the
    // old), then the rows move over and the staging table goes, each in
    // one transaction. Cut off in between, the next import finishes it.
    try {
        RunInTransaction(db_, [&](QSqlQuery& q) {
            if (!q.exec(QStringLiteral("DROP TABLE ") + table_))
                return q.lastError().text();
            return q.exec(createSql_(table_)) ? QString() : q.lastError().text();
        });
    } catch (...) {
        dropQuietly(db_, work_);
        throw;
    }
    RunInTransaction(db_, [&](QSqlQuery& q) {
        if (!q.exec(QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(table_, work_)))
            return q.lastError().text();
        return q.exec(QStringLiteral("DROP TABLE ") + work_) ? QString() : q.lastError().text();
    });
}

} // namespace dobrun
