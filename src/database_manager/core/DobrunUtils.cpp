#include "DobrunUtils.h"

#include "AppFolders.h"
#include "MessageBox.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <array>

namespace dobrun {

const QString& UserFolder()
{
    static const QString folder = [] {
        QString f = plat::perUserDataFolder();
        // The same seeding as the label programs: whichever program runs
        // first, the folder gets its default database and settings.
        plat::copyDataFolderOnFirstRun(f, plat::seedFolder(plat::programFolder()));
        if (!f.endsWith(QDir::separator()))
            f += QDir::separator();
        return f;
    }();
    return folder;
}

bool IsIdentifierChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_';
}

void NormalizeIdentifier(QString& text)
{
    for (QChar& c : text)
        if (!IsIdentifierChar(c))
            c = QLatin1Char('_');
}

QString NormalizedIdentifier(QString text)
{
    NormalizeIdentifier(text);
    return text;
}

namespace {

// Words the designer and the CSV import refuse as names.
constexpr std::array<const char*, 20> kReservedWords = {
    "create", "select", "insert", "update", "join", "delete", "where", "order", "group", "by",
    "from",   "desc",   "distinct", "in",   "out",  "max",    "min",   "null",  "any",   "all"};

bool isLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

} // namespace

void CheckIdentifier(const QString& text)
{
    if (text.isEmpty())
        throw EInvalidIdentifier(QStringLiteral("Identificador em branco"));
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!IsIdentifierChar(text[i]))
            throw EInvalidIdentifier(
                QStringLiteral("Identificador contém caractere não-alfanumérico na posição %1").arg(i + 1));
    if (!isLetter(text[0]))
        throw EInvalidIdentifier(QStringLiteral("Primeiro caractere do identificador não é uma letra"));
    const QString lower = text.toLower();
    for (const char* w : kReservedWords)
        if (lower == QLatin1String(w))
            throw EInvalidIdentifier(QStringLiteral("Palavra é um identificador SQL"));
}

bool IsValidIdentifier(const QString& text)
{
    try {
        CheckIdentifier(text);
        return true;
    } catch (const EInvalidIdentifier&) {
        return false;
    }
}

QString QuoteIdentifier(const QString& name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

bool IsPlainStoredName(const QString& name)
{
    if (name.isEmpty() || name[0] < u'A' || name[0] > u'Z')
        return false;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        if (!((u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '$'))
            return false;
    }
    return true;
}

QString StoredNameSql(const QString& name)
{
    return IsPlainStoredName(name) && !IsFirebirdReservedWord(name) ? name : QuoteIdentifier(name);
}

namespace {

// The engine's reserved words (Firebird 3).
constexpr const char* kFirebirdReserved[] = {
    "ADD", "ADMIN", "ALL", "ALTER", "AND", "ANY", "AS", "AT", "AVG", "BEGIN", "BETWEEN", "BIGINT",
    "BIT_LENGTH", "BLOB", "BOOLEAN", "BOTH", "BY", "CASE", "CAST", "CHAR", "CHAR_LENGTH", "CHARACTER",
    "CHARACTER_LENGTH", "CHECK", "CLOSE", "COLLATE", "COLUMN", "COMMIT", "CONNECT", "CONSTRAINT", "CORR",
    "COUNT", "COVAR_POP", "COVAR_SAMP", "CREATE", "CROSS", "CURRENT", "CURRENT_CONNECTION", "CURRENT_DATE",
    "CURRENT_ROLE", "CURRENT_TIME", "CURRENT_TIMESTAMP", "CURRENT_TRANSACTION", "CURRENT_USER", "CURSOR",
    "DATE", "DAY", "DEC", "DECIMAL", "DECLARE", "DEFAULT", "DELETE", "DELETING", "DETERMINISTIC",
    "DISCONNECT", "DISTINCT", "DOUBLE", "DROP", "ELSE", "END", "ESCAPE", "EXECUTE", "EXISTS", "EXTERNAL",
    "EXTRACT", "FALSE", "FETCH", "FILTER", "FLOAT", "FOR", "FOREIGN", "FROM", "FULL", "FUNCTION", "GDSCODE",
    "GLOBAL", "GRANT", "GROUP", "HAVING", "HOUR", "IN", "INDEX", "INNER", "INSENSITIVE", "INSERT",
    "INSERTING", "INT", "INTEGER", "INTO", "IS", "JOIN", "LEADING", "LEFT", "LIKE", "LONG", "LOWER", "MAX",
    "MERGE", "MIN", "MINUTE", "MONTH", "NATIONAL", "NATURAL", "NCHAR", "NO", "NOT", "NULL", "NUMERIC",
    "OCTET_LENGTH", "OF", "OFFSET", "ON", "ONLY", "OPEN", "OR", "ORDER", "OUTER", "OVER", "PARAMETER",
    "PLAN", "POSITION", "POST_EVENT", "PRECISION", "PRIMARY", "PROCEDURE", "RDB$DB_KEY",
    "RDB$RECORD_VERSION", "REAL", "RECORD_VERSION", "RECREATE", "RECURSIVE", "REFERENCES", "REGR_AVGX",
    "REGR_AVGY", "REGR_COUNT", "REGR_INTERCEPT", "REGR_R2", "REGR_SLOPE", "REGR_SXX", "REGR_SXY",
    "REGR_SYY", "RELEASE", "RETURN", "RETURNING_VALUES", "RETURNS", "REVOKE", "RIGHT", "ROLLBACK", "ROW",
    "ROW_COUNT", "ROWS", "SAVEPOINT", "SCROLL", "SECOND", "SELECT", "SENSITIVE", "SET", "SIMILAR",
    "SMALLINT", "SOME", "SQLCODE", "SQLSTATE", "START", "STDDEV_POP", "STDDEV_SAMP", "SUM", "TABLE",
    "THEN", "TIME", "TIMESTAMP", "TO", "TRAILING", "TRIGGER", "TRIM", "TRUE", "UNION", "UNIQUE",
    "UNKNOWN", "UPDATE", "UPDATING", "UPPER", "USER", "USING", "VALUE", "VALUES", "VAR_POP", "VAR_SAMP",
    "VARCHAR", "VARIABLE", "VARYING", "VIEW", "WHEN", "WHERE", "WHILE", "WITH", "YEAR"};

} // namespace

bool IsFirebirdReservedWord(const QString& word)
{
    const QString upper = word.toUpper();
    for (const char* w : kFirebirdReserved)
        if (upper == QLatin1String(w))
            return true;
    return false;
}

void RunInTransaction(QSqlDatabase db, const std::function<QString(QSqlQuery&)>& work)
{
    if (!db.transaction())
        throw EDbError(db.lastError().text());
    QString failure;
    {
        QSqlQuery q(db);
        failure = work(q);
    }
    if (failure.isEmpty() && !db.commit())
        failure = db.lastError().text();
    if (!failure.isEmpty()) {
        db.rollback();
        throw EDbError(failure);
    }
}

void ShowInfo(const QString& text)
{
    plat::messageBoxHandler().show(text, QStringLiteral("Informação"), plat::MB_OK | plat::MB_ICONINFORMATION);
}

void ShowError(const QString& text)
{
    plat::messageBoxHandler().show(text, QStringLiteral("Erro"), plat::MB_OK | plat::MB_ICONERROR);
}

bool AskYesNo(const QString& text)
{
    return plat::messageBoxHandler().show(text, QStringLiteral("Confirmação"),
                                          plat::MB_YESNO | plat::MB_ICONQUESTION | plat::MB_DEFBUTTON2)
        == plat::IDYES;
}

QString ErrorBoxText(const QString& failure)
{
    return QStringLiteral("Erro:\r\n %1.").arg(failure);
}

} // namespace dobrun
