// Running a label's query. A label file carries its SQL text, and a label
// someone sent is opened (and its query run) without anyone reading it
// first, so the text is never trusted to be a query: the database itself
// is asked what the prepared statement is, and only one that reads rows is
// executed. Where the database cannot tell that before running it, the
// query runs in a transaction that cannot write and is rolled back.

#include "USqlConnection.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>

#include <ibase.h>
#include <libpq-fe.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <cstring>

namespace {

const QString kRefused = QStringLiteral(
    "A instrução SQL da etiqueta não foi executada: uma etiqueta só pode usar consultas que retornam "
    "registros (SELECT), e o banco de dados informa que esta instrução não é uma consulta.");
const QString kNoRows = QStringLiteral(
    "A instrução SQL da etiqueta não foi executada: ela não retorna registros.");
const QString kUnknown = QStringLiteral(
    "A instrução SQL da etiqueta não foi executada: não foi possível confirmar com o banco de dados que "
    "ela é uma consulta.");

[[noreturn]] void refuse(const QString& message) { throw EStatementRefused(message); }

[[noreturn]] void failed(const QSqlError& error, const QString& fallback = QStringLiteral("Falha na consulta SQL."))
{
    const QString text = error.text().trimmed();
    throw EDatabaseError(text.isEmpty() ? fallback : text);
}

// The value a driver hands out as its native handle, when it is one of
// type T (the drivers name the type; a handle of another size is none).
template <typename T>
bool nativeHandle(const QVariant& v, T* out)
{
    if (!v.isValid() || v.metaType().sizeOf() != int(sizeof(T)) || !v.constData())
        return false;
    std::memcpy(out, v.constData(), sizeof(T));
    return true;
}

// The first word of the statement, in capitals, past blanks, comments and
// opening parentheses.
QString firstKeyword(const QString& sql)
{
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace() || c == u'(') {
            ++i;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n' && sql[i] != u'\r')
                ++i;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    qsizetype j = i;
    while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'_'))
        ++j;
    return sql.mid(i, j - i).toUpper();
}

TSqlConnection::TQueryRows readRows(QSqlQuery& q)
{
    TSqlConnection::TQueryRows out;
    out.Record = q.record();
    const int cols = out.Record.count();
    if (cols == 0)
        refuse(kNoRows);
    while (q.next()) {
        for (int c = 0; c < cols; ++c)
            out.Values.push_back(q.value(c));
        ++out.Rows;
    }
    if (q.lastError().isValid())
        failed(q.lastError());
    return out;
}

// Firebird reports the kind of a prepared statement. Only a SELECT (a
// selectable procedure included, which shops use to hand out serial
// numbers) runs; an EXECUTE BLOCK is code the label itself carries, even
// when it can be selected from, and is refused as any other statement.
TSqlConnection::TQueryRows runFirebird(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        failed(q.lastError());
    isc_stmt_handle stmt = 0;
    if (!nativeHandle(q.result()->handle(), &stmt) || stmt == 0)
        refuse(kUnknown);
    ISC_STATUS_ARRAY status{};
    char item = isc_info_sql_stmt_type;
    char buffer[16] = {};
    isc_dsql_sql_info(status, &stmt, 1, &item, sizeof(buffer), buffer);
    if ((status[0] == 1 && status[1] != 0) || buffer[0] != isc_info_sql_stmt_type)
        refuse(kUnknown);
    const short length = short(isc_vax_integer(buffer + 1, 2));
    if (length <= 0 || length > 4)
        refuse(kUnknown);
    const ISC_LONG type = isc_vax_integer(buffer + 3, length);
    if (type != isc_info_sql_stmt_select && type != isc_info_sql_stmt_select_for_upd)
        refuse(kRefused);
    if (firstKeyword(sql) == u"EXECUTE")
        refuse(kRefused);
    if (!q.exec())
        failed(q.lastError());
    return readRows(q);
}

// SQLite compiles one statement (the driver refuses a text with more) and
// tells whether it can write.
TSqlConnection::TQueryRows runSQLite(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        failed(q.lastError());
    sqlite3_stmt* stmt = nullptr;
    if (!nativeHandle(q.result()->handle(), &stmt) || !stmt)
        refuse(kUnknown);
    if (!sqlite3_stmt_readonly(stmt))
        refuse(kRefused);
    if (sqlite3_column_count(stmt) == 0)
        refuse(kNoRows);
    if (!q.exec())
        failed(q.lastError());
    return readRows(q);
}

// Ends the transaction a query ran in without keeping anything of it.
class TRollbackGuard {
public:
    explicit TRollbackGuard(QSqlDatabase db) : db_(std::move(db)) {}
    ~TRollbackGuard() { db_.rollback(); }
    TRollbackGuard(const TRollbackGuard&) = delete;
    TRollbackGuard& operator=(const TRollbackGuard&) = delete;

private:
    QSqlDatabase db_;
};

// PostgreSQL parses a prepared statement as exactly one command, but says
// only what columns it returns, not whether it writes (DELETE ...
// RETURNING returns rows too). So the text is first parsed on its own,
// which also refuses a second command hidden after a semicolon, and then
// runs in a read-only transaction that is rolled back: the server refuses
// every write in it, functions called by a SELECT included.
TSqlConnection::TQueryRows runPostgreSQL(QSqlDatabase db, const QString& sql)
{
    PGconn* pg = nullptr;
    if (!nativeHandle(db.driver()->handle(), &pg) || !pg)
        refuse(kUnknown);
    if (!db.transaction())
        failed(db.lastError());
    TRollbackGuard rollback(db);
    {
        QSqlQuery ro(db);
        if (!ro.exec(QStringLiteral("SET TRANSACTION READ ONLY")))
            failed(ro.lastError());
    }
    const QByteArray text = sql.toUtf8();
    // The unnamed statement: the next command replaces it.
    PGresult* parsed = PQprepare(pg, "", text.constData(), 0, nullptr);
    const bool ok = PQresultStatus(parsed) == PGRES_COMMAND_OK;
    const QString why = QString::fromUtf8(PQresultErrorMessage(parsed)).trimmed();
    PQclear(parsed);
    if (!ok)
        throw EDatabaseError(why.isEmpty() ? kUnknown : why);
    PGresult* described = PQdescribePrepared(pg, "");
    const int columns = PQresultStatus(described) == PGRES_COMMAND_OK ? PQnfields(described) : -1;
    PQclear(described);
    if (columns < 0)
        refuse(kUnknown);
    if (columns == 0)
        refuse(kNoRows);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(sql))
        failed(q.lastError());
    return readRows(q);
}

// An ODBC driver says how many columns a prepared statement returns and no
// more, so the statement runs with the connection marked read-only and in
// a transaction that is rolled back: whatever it might change is undone.
TSqlConnection::TQueryRows runOdbc(QSqlDatabase db, const QString& sql)
{
    SQLHANDLE dbc = nullptr;
    if (!nativeHandle(db.driver()->handle(), &dbc) || !dbc)
        refuse(kUnknown);
    // A hint most drivers honour; the rollback holds for the others. The
    // connection is writable again once the transaction is over.
    SQLSetConnectAttr(dbc, SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0);
    struct ReadWriteAgain {
        SQLHANDLE dbc;
        ~ReadWriteAgain()
        {
            SQLSetConnectAttr(dbc, SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_WRITE), 0);
        }
    } again{dbc};
    if (!db.driver()->hasFeature(QSqlDriver::Transactions) || !db.transaction())
        refuse(QStringLiteral("A instrução SQL da etiqueta não foi executada: o driver ODBC não permite "
                              "executá-la em uma transação que possa ser desfeita."));
    TRollbackGuard rollback(db);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        failed(q.lastError());
    SQLHANDLE stmt = nullptr;
    SQLSMALLINT columns = 0;
    if (!nativeHandle(q.result()->handle(), &stmt) || !stmt || !SQL_SUCCEEDED(SQLNumResultCols(stmt, &columns)))
        refuse(kUnknown);
    if (columns <= 0)
        refuse(kNoRows);
    if (!q.exec())
        failed(q.lastError());
    return readRows(q);
}

} // namespace

EStatementRefused::EStatementRefused(const QString& message)
    : EDatabaseError(message)
{
}

TSqlConnection::TQueryRows TSqlConnection::RunLabelQuery(const QString& sql)
{
    if (!Connected())
        throw EDatabaseError(QStringLiteral("Não há conexão com o banco de dados."));
    QSqlDatabase db = Database();
    switch (Dialect()) {
    case TSqlDialect::Firebird:
        return runFirebird(db, sql);
    case TSqlDialect::SQLite:
        return runSQLite(db, sql);
    case TSqlDialect::PostgreSQL:
        return runPostgreSQL(db, sql);
    case TSqlDialect::Other:
        break;
    }
    return runOdbc(db, sql);
}
