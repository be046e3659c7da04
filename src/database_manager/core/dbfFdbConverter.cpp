#include "dbfFdbConverter.h"

#include "DobrunUtils.h"
#include "ImportTable.h"

#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace dobrun {

namespace {

// SQL words a DBF field may be named after, with the column name each gets.
constexpr const char* kRenamed[] = {
    "desc", "asc", "select", "delete", "union", "where", "update", "insert", "group", "by", "order", "all",
    "table", "view", "function", "proc", "case", "if", "join", "and", "or", "do", "while", "loop",
    "procedure", "count", "max", "min", "sum", "between", "sort", "primary", "key", "not", "null", "is", "in",
    "for", "connection", "roll", "back", "rollback", "server", "transaction", "level", "isolation"};

class TDbfModel : public QAbstractTableModel {
public:
    explicit TDbfModel(const TDbfReader& r)
        : r_(r)
    {
    }
    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : r_.RecordCount(); }
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : int(r_.Fields().size()); }
    QVariant data(const QModelIndex& i, int role) const override
    {
        if (role != Qt::DisplayRole || !i.isValid())
            return {};
        if (i.row() != row_) {
            values_ = r_.DisplayRecord(i.row());
            row_ = i.row();
        }
        return values_.value(i.column());
    }
    QVariant headerData(int s, Qt::Orientation o, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        if (o == Qt::Horizontal)
            return s < int(r_.Fields().size()) ? QVariant(r_.Fields()[s].name) : QVariant();
        return s + 1;
    }

private:
    const TDbfReader& r_;
    mutable int row_ = -1;
    mutable QStringList values_;
};

bool readsAsInteger(const QString& s)
{
    bool ok = false;
    QString t = s;
    if (t.startsWith(u'+') || t.startsWith(u'-'))
        t = t.mid(1);
    if (t.startsWith(u'$')) {
        t.mid(1).toLongLong(&ok, 16);
        return ok && t.size() > 1;
    }
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        t.mid(2).toLongLong(&ok, 16);
        return ok && t.size() > 2;
    }
    t.toLongLong(&ok, 10);
    return ok && !t.isEmpty() && t[0].isDigit();
}

bool startsWithLetter(const QString& s)
{
    return !s.isEmpty() && ((s[0] >= u'a' && s[0] <= u'z') || (s[0] >= u'A' && s[0] <= u'Z'));
}

} // namespace

TDbfFdbConverter::TDbfFdbConverter(QSqlDatabase db)
    : db_(std::move(db))
{
}

TDbfFdbConverter::~TDbfFdbConverter() = default;

QString TDbfFdbConverter::MapFieldName(const QString& dbfName)
{
    const QString lower = dbfName.toLower();
    for (const char* w : kRenamed)
        if (lower == QLatin1String(w))
            return lower == u"desc" ? QStringLiteral("descr") : lower + u'_';
    return lower;
}

QString TDbfFdbConverter::ReplaceNonAlnum(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')))
            c = u'_';
    }
    return out;
}

QString TDbfFdbConverter::TableNameFor(const QString& path)
{
    QString name = QFileInfo(path).completeBaseName();
    if (readsAsInteger(name) || (!name.isEmpty() && name[0].isDigit()))
        name = u't' + name;
    name = ReplaceNonAlnum(name);
    // Unquoted names must start with a letter and must not be reserved.
    if (!startsWithLetter(name))
        name = u't' + name;
    if (IsFirebirdReservedWord(name))
        name += u'_';
    return name;
}

QStringList TDbfFdbConverter::ColumnNames(const std::vector<TDbfField>& fields)
{
    QStringList names;
    QSet<QString> used;
    for (size_t i = 0; i < fields.size(); ++i) {
        QString n = ReplaceNonAlnum(MapFieldName(fields[i].name.trimmed()));
        if (n.isEmpty())
            n = QStringLiteral("campo_%1").arg(i + 1);
        if (!startsWithLetter(n))
            n = u'f' + n;
        if (IsFirebirdReservedWord(n))
            n += u'_';
        QString unique = n;
        for (int k = 2; used.contains(unique.toUpper()); ++k)
            unique = n + QStringLiteral("_%1").arg(k);
        used.insert(unique.toUpper());
        names << unique;
    }
    return names;
}

QString TDbfFdbConverter::BuildCreateTableSql(const QString& name, const std::vector<TDbfField>& fields)
{
    const QStringList names = ColumnNames(fields);
    QString sql = QStringLiteral("create table ") + name + QStringLiteral("(\r\n\t");
    for (size_t i = 0; i < fields.size(); ++i) {
        // Only character fields have a size of their own; memos hold texts
        // of any length.
        const int n = fields[i].type == 'C' ? fields[i].width + 2 : 0;
        sql += u'\t' + names[int(i)];
        if (fields[i].IsMemo())
            sql += QStringLiteral(" blob sub_type text ");
        else
            sql += n < 3 ? QStringLiteral(" varchar(200) ") : QStringLiteral(" varchar(%1) ").arg(n);
        if (i + 1 < fields.size())
            sql += QStringLiteral(",\r\n\t");
    }
    return sql + u')';
}

bool DatabaseTableExists(const QSqlDatabase& db, const QString& name)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?"));
    q.addBindValue(IsPlainStoredName(name.toUpper()) ? name.toUpper() : name);
    if (!q.exec())
        throw EDbError(q.lastError().text());
    return q.next();
}

bool TDbfFdbConverter::ImportFile(const QString& path)
{
    model_.reset();
    dbf_ = std::make_unique<TDbfReader>(path);
    model_ = std::make_unique<TDbfModel>(*dbf_);
    tableName_ = TableNameFor(path);
    const auto& fields = dbf_->Fields();
    if (fields.empty())
        throw EDbError(QStringLiteral("A tabela DBF não tem campos."));
    const QString create = BuildCreateTableSql(tableName_, fields);

    const bool exists = DatabaseTableExists(db_, tableName_);
    if (exists && !(ConfirmReplace && ConfirmReplace(tableName_)))
        return false;
    TImportTable table(db_, tableName_, exists,
                       [&](const QString& name) { return BuildCreateTableSql(name, fields); }, int(fields.size()));
    QStringList values;
    for (int rec = 0; rec < dbf_->RecordCount(); ++rec) {
        if (Aborted && Aborted())
            throw EDbError(QStringLiteral("Importação abortada"));
        dbf_->ReadRecord(rec);
        if (dbf_->IsDeleted())
            continue;
        values.clear();
        for (int f = 0; f < int(fields.size()); ++f)
            values << dbf_->Value(f);
        try {
            table.Insert(values);
        } catch (const EDbError& e) {
            throw EDbError(QStringLiteral("Registro %1: %2").arg(rec + 1).arg(e.message()));
        }
        if (OnRecord)
            OnRecord(rec);
    }
    table.Commit();
    return true;
}

} // namespace dobrun
