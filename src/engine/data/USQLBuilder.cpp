#include "USQLBuilder.h"

#include "UDBClasses2.h"

#include <QSet>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kItemSep = QStringLiteral(",\r\n\t");
const QString kTableSep = QStringLiteral(", \r\n\t");
const QString kAndSep = QStringLiteral(" AND\r\n\t");

// Words the supported databases refuse as bare names (their reserved words
// that are also common column names among them).
const QSet<QString>& reservedWords()
{
    static const QSet<QString> words = [] {
        const char* list[] = {
            "ADD", "ALL", "ALTER", "ANALYSE", "ANALYZE", "AND", "ANY", "ARRAY", "AS", "ASC", "AT", "AVG",
            "BEGIN", "BETWEEN", "BIGINT", "BIT_LENGTH", "BLOB", "BOOLEAN", "BOTH", "BY", "CASE", "CAST", "CHAR",
            "CHARACTER", "CHARACTER_LENGTH", "CHAR_LENGTH", "CHECK", "CLOSE", "COLLATE", "COLUMN", "COMMIT",
            "CONNECT", "CONSTRAINT", "CORR", "COUNT", "COVAR_POP", "COVAR_SAMP", "CREATE", "CROSS", "CURRENT",
            "CURRENT_CONNECTION", "CURRENT_DATE", "CURRENT_ROLE", "CURRENT_TIME", "CURRENT_TIMESTAMP",
            "CURRENT_TRANSACTION", "CURRENT_USER", "CURSOR", "DATE", "DAY", "DEC", "DECIMAL", "DECLARE",
            "DEFAULT", "DELETE", "DELETING", "DESC", "DETERMINISTIC", "DISCONNECT", "DISTINCT", "DO", "DOUBLE",
            "DROP", "ELSE", "END", "ESCAPE", "EXCEPT", "EXECUTE", "EXISTS", "EXTERNAL", "EXTRACT", "FALSE",
            "FETCH", "FILTER", "FLOAT", "FOR", "FOREIGN", "FROM", "FULL", "FUNCTION", "GDSCODE", "GLOBAL",
            "GRANT", "GROUP", "HAVING", "HOUR", "IN", "INDEX", "INNER", "INSENSITIVE", "INSERT", "INSERTING",
            "INT", "INTEGER", "INTERSECT", "INTO", "IS", "JOIN", "LEADING", "LEFT", "LIKE", "LIMIT", "LONG",
            "LOWER", "MAX", "MERGE", "MIN", "MINUTE", "MONTH", "NATIONAL", "NATURAL", "NCHAR", "NO", "NOT",
            "NULL", "NUMERIC", "OCTET_LENGTH", "OF", "OFFSET", "ON", "ONLY", "OPEN", "OR", "ORDER", "OUTER",
            "OVER", "PARAMETER", "PLAN", "POSITION", "POST_EVENT", "PRECISION", "PRIMARY", "PROCEDURE",
            "RDB$DB_KEY", "RDB$RECORD_VERSION", "REAL", "RECORD_VERSION", "RECREATE", "RECURSIVE",
            "REFERENCES", "REGR_AVGX", "REGR_AVGY", "REGR_COUNT", "REGR_INTERCEPT", "REGR_R2", "REGR_SLOPE",
            "REGR_SXX", "REGR_SXY", "REGR_SYY", "RELEASE", "RETURN", "RETURNING_VALUES", "RETURNS", "REVOKE",
            "RIGHT", "ROLLBACK", "ROW", "ROWS", "ROW_COUNT", "SAVEPOINT", "SCROLL", "SECOND", "SELECT",
            "SENSITIVE", "SET", "SIMILAR", "SMALLINT", "SOME", "SQLCODE", "SQLSTATE", "START", "STDDEV_POP",
            "STDDEV_SAMP", "SUM", "TABLE", "THEN", "TIME", "TIMESTAMP", "TO", "TRAILING", "TRIGGER", "TRIM",
            "TRUE", "UNION", "UNIQUE", "UNKNOWN", "UPDATE", "UPDATING", "UPPER", "USER", "USING", "VALUE",
            "VALUES", "VARCHAR", "VARIABLE", "VARYING", "VAR_POP", "VAR_SAMP", "VIEW", "WHEN", "WHERE",
            "WHILE", "WINDOW", "WITH", "YEAR",
        };
        QSet<QString> s;
        for (const char* w : list)
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return words;
}

QString asciiUpper(const QString& s)
{
    QString r = s;
    for (QChar& c : r)
        if (c.unicode() >= 'a' && c.unicode() <= 'z')
            c = QChar(c.unicode() - 32);
    return r;
}

bool isAsciiLetter(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

bool plainIdentifier(const QString& s, TSqlDialect d)
{
    if (s.isEmpty())
        return false;
    const QChar first = s.front();
    if (!isAsciiLetter(first) && !(first == u'_' && d != TSqlDialect::Firebird))
        return false;
    for (QChar c : s)
        if (!isAsciiLetter(c) && !isDigit(c) && c != u'_' && !(c == u'$' && d == TSqlDialect::Firebird))
            return false;
    return !reservedWords().contains(asciiUpper(s));
}

QString quoted(const QString& s)
{
    QString r = s;
    r.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + r + QLatin1Char('"');
}

} // namespace

QString TSqlBuilder::Identifier(const QString& name) const
{
    bool plain = plainIdentifier(name, dialect_);
    // The engine folds bare names: a stored name in the other case was
    // created quoted and is reached only quoted.
    if (plain && dialect_ == TSqlDialect::Firebird)
        plain = std::none_of(name.begin(), name.end(), [](QChar c) { return c >= u'a' && c <= u'z'; });
    else if (plain && dialect_ == TSqlDialect::PostgreSQL)
        plain = std::none_of(name.begin(), name.end(), [](QChar c) { return c >= u'A' && c <= u'Z'; });
    return plain ? name : quoted(name);
}

QString TSqlBuilder::AliasName(const QString& alias) const
{
    return plainIdentifier(alias, dialect_) ? alias : quoted(alias);
}

QString TSqlBuilder::Qualified(const TCacheField& field) const
{
    return Identifier(field.GetTableName()) + QLatin1Char('.') + Identifier(field.Name);
}

QString TSqlBuilder::DefaultAlias(bool tableInAlias, const QString& table, const QString& field)
{
    return DefaultFieldAlias(tableInAlias, table, field);
}

QString TSqlBuilder::MakeAlias(const TCacheField& field) const
{
    return DefaultAlias(TableInAlias, field.GetTableName(), field.Name);
}

QString TSqlBuilder::BuildSelect(const TCacheTableList& tables, const TConditionList& conditions)
{
    QStringList tableNames;
    for (int i = 0; i < tables.Count(); ++i)
        tableNames << Identifier(tables.GetItem(i)->Name);
    QStringList fields;
    for (int i = conditions.Count() - 1; i >= 0; --i) {
        const TCondition* c = conditions.GetItem(i);
        if (c->Field)
            fields << Qualified(*c->Field) + QStringLiteral(" AS ") + AliasName(c->Field->Alias);
    }
    if (tableNames.isEmpty() || fields.isEmpty())
        return {};
    return QStringLiteral("SELECT ") + kCrLf + QLatin1Char('\t') + fields.join(kItemSep) + kCrLf
        + QStringLiteral("FROM ") + kCrLf + QLatin1Char('\t') + tableNames.join(kTableSep);
}

QString TSqlBuilder::BuildRelations(const TRelationList& relations)
{
    QStringList items;
    for (int i = 0; i < relations.Count(); ++i) {
        const TRelation* r = relations.GetItem(i);
        if (r->IsComplete())
            items << Qualified(*r->Source) + QStringLiteral(" = ") + Qualified(*r->Target);
    }
    if (items.isEmpty())
        return {};
    return QStringLiteral("WHERE ") + kCrLf + QLatin1Char('\t') + items.join(kAndSep);
}

QString TSqlBuilder::BuildConditions(const TConditionList& conditions)
{
    QStringList items;
    for (int i = 0; i < conditions.Count(); ++i) {
        const TCondition* c = conditions.GetItem(i);
        if (!c->Field)
            continue;
        // Condition texts are the author's own SQL and stay as written.
        for (const QString& text : c->Texts)
            items << Qualified(*c->Field) + QLatin1Char(' ') + text;
    }
    if (items.isEmpty())
        return {};
    const QString opener = lastPart_.isEmpty() ? QStringLiteral("WHERE ") + kCrLf + QLatin1Char('\t')
                                               : kCrLf + QStringLiteral("\tAND") + kCrLf + QLatin1Char('\t');
    return opener + items.join(kAndSep);
}

QString TSqlBuilder::BuildGroupBy(const TConditionList& conditions)
{
    QStringList items;
    for (int i = conditions.Count() - 1; i >= 0; --i) {
        const TCondition* c = conditions.GetItem(i);
        if (c->Field && c->Field->GroupBy)
            items << Qualified(*c->Field);
    }
    if (items.isEmpty())
        return {};
    return QStringLiteral("GROUP BY ") + kCrLf + QLatin1Char('\t') + items.join(kItemSep);
}

QString TSqlBuilder::BuildOrderBy(const TConditionList& conditions)
{
    QStringList items;
    bool anyDescending = false;
    for (int i = conditions.Count() - 1; i >= 0; --i) {
        const TCondition* c = conditions.GetItem(i);
        if (!c->Field)
            continue;
        anyDescending = anyDescending || c->Field->Descending();
        items << Qualified(*c->Field) + (c->Field->Descending() ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    }
    if (!anyDescending)
        return {};
    return QStringLiteral("ORDER BY ") + kCrLf + QLatin1Char('\t') + items.join(kItemSep);
}

QString TSqlBuilder::Build(const TDBStructure& structure)
{
    if (const TSqlDataSet* q = structure.Query(); q && q->Connection)
        dialect_ = q->Connection->Dialect();
    result_.clear();
    lastPart_ = BuildSelect(structure.CacheTables, structure.Conditions);
    result_ += lastPart_;
    auto append = [this] {
        if (!lastPart_.isEmpty())
            result_ += kCrLf + lastPart_;
    };
    lastPart_ = BuildRelations(structure.Relations);
    append();
    lastPart_ = BuildConditions(structure.Conditions);
    append();
    lastPart_ = BuildGroupBy(structure.Conditions);
    append();
    lastPart_ = BuildOrderBy(structure.Conditions);
    append();
    QString out = result_;
    result_.clear();
    lastPart_.clear();
    return out;
}
