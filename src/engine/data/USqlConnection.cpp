#include "USqlConnection.h"

#include "FirebirdEmbedded.h"
#include "UCoClasses.h"

#include <QSqlError>

#include <algorithm>
#include <atomic>

namespace {

std::atomic<unsigned> g_connSerial{0};

// A Firebird database name that names a server ("host:path",
// "host/port:path") rather than a file this process opens itself.
bool isRemoteFirebirdName(const QString& db)
{
    const int colon = db.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return false;
    // "C:..." is a drive letter, not a host.
    return colon > 1;
}

// ODBC data-source names only: a full connection string could name any
// driver library.
bool plainDsn(const QString& db)
{
    return !db.isEmpty() && !db.contains(QLatin1Char(';')) && !db.contains(QLatin1Char('='))
        && !db.contains(QLatin1Char('{'));
}

} // namespace

TSqlConnection::TSqlConnection()
    : connName_(QStringLiteral("ravuna-conn-%1").arg(++g_connSerial))
{
}

TSqlConnection::~TSqlConnection()
{
    Close();
}

QString TSqlConnection::QtDriverFor(const QString& driverName)
{
    const QString n = driverName.trimmed().toLower();
    if (n == u"interbase" || n == u"firebird" || n == u"qibase")
        return QStringLiteral("QIBASE");
    if (n == u"sqlite" || n == u"sqlite3" || n == u"qsqlite")
        return QStringLiteral("QSQLITE");
    if (n == u"postgresql" || n == u"postgres" || n == u"pgsql" || n == u"qpsql")
        return QStringLiteral("QPSQL");
    if (n == u"odbc" || n == u"qodbc" || n == u"ase" || n == u"asa" || n == u"informix" || n == u"mssql")
        return QStringLiteral("QODBC");
    return {};
}

QString TSqlConnection::QtDriverForEntry(const QString& getDriverFunc, const QString& libraryName)
{
    QString func = getDriverFunc.trimmed();
    if (func.startsWith(u"getSQLDriver", Qt::CaseInsensitive))
        func = func.mid(12);
    if (QString qt = QtDriverFor(func); !qt.isEmpty())
        return qt;
    // Only the file's base name counts; no library is ever loaded from it.
    QString lib = libraryName.trimmed().toLower();
    lib = lib.mid(std::max(lib.lastIndexOf(u'/'), lib.lastIndexOf(u'\\')) + 1);
    if (const qsizetype dot = lib.indexOf(u'.'); dot >= 0)
        lib.truncate(dot);
    if (lib.startsWith(u"dbxint") || lib.startsWith(u"dbxfb"))
        return QStringLiteral("QIBASE");
    return QtDriverFor(lib);
}

QString TSqlConnection::chosenQtDriver() const
{
    if (DriverName == u"user_custom")
        return QtDriverForEntry(GetDriverFunc, LibraryName);
    return QtDriverFor(DriverName);
}

TSqlDialect TSqlConnection::DialectOf(const QString& qtDriver)
{
    if (qtDriver == u"QIBASE")
        return TSqlDialect::Firebird;
    if (qtDriver == u"QSQLITE")
        return TSqlDialect::SQLite;
    if (qtDriver == u"QPSQL")
        return TSqlDialect::PostgreSQL;
    return TSqlDialect::Other;
}

TSqlDialect TSqlConnection::Dialect() const
{
    return DialectOf(qtDriver_.isEmpty() ? chosenQtDriver() : qtDriver_);
}

QString TSqlConnection::ParamValue(const QString& key) const
{
    for (const QString& line : Params) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && QStringView(line).left(eq) == key)
            return line.mid(eq + 1);
    }
    return {};
}

void TSqlConnection::SetParamValue(const QString& key, const QString& value)
{
    for (QString& line : Params) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && QStringView(line).left(eq) == key) {
            line = key + QLatin1Char('=') + value;
            return;
        }
    }
    Params << key + QLatin1Char('=') + value;
}

QString TSqlConnection::ConnectDatabaseName() const
{
    const QString database = ParamValue(QStringLiteral("Database"));
    if (ResolveLocalDatabase) {
        const QString lower = database.toLower();
        if (lower == u"local" || lower == u"local.gdb")
            return LocalDatabasePath();
    }
    return database;
}

void TSqlConnection::Open()
{
    Close();
    const QString qt = chosenQtDriver();
    if (qt.isEmpty())
        throw EDatabaseError(QStringLiteral("Driver de banco de dados não suportado: \"%1\".").arg(DriverName));
    if (!QSqlDatabase::isDriverAvailable(qt))
        throw EDatabaseError(QStringLiteral("O driver %1 não está instalado.").arg(qt));

    const QString database = ConnectDatabaseName();
    QString user = ParamValue(QStringLiteral("User_Name"));
    const QString password = ParamValue(QStringLiteral("Password"));
    QString options;

    switch (DialectOf(qt)) {
    case TSqlDialect::Firebird:
        plat::prepareFirebirdEmbedded();
        // Embedded files are opened by this process as the administrator,
        // who owns everything in them; a server checks the given user.
        if (!isRemoteFirebirdName(database))
            user = QString::fromLatin1(plat::kFirebirdEmbeddedUser);
        // Text travels as UTF-8; the engine converts to the database's own
        // character set.
        options = QStringLiteral("ISC_DPB_LC_CTYPE=UTF8");
        if (const QString role = ParamValue(QStringLiteral("RoleName")); !role.isEmpty())
            options += QStringLiteral(";ISC_DPB_SQL_ROLE_NAME=") + role;
        break;
    case TSqlDialect::Other:
        if (!plainDsn(database))
            throw EDatabaseError(QStringLiteral("Informe o nome de uma fonte de dados ODBC em \"Database\"."));
        break;
    default:
        break;
    }

    {
        QSqlDatabase db = QSqlDatabase::addDatabase(qt, connName_);
        db.setDatabaseName(database);
        db.setUserName(user);
        db.setPassword(password);
        if (const QString host = ParamValue(QStringLiteral("HostName")); !host.isEmpty())
            db.setHostName(host);
        bool portOk = false;
        if (const int port = ParamValue(QStringLiteral("Port")).toInt(&portOk); portOk)
            db.setPort(port);
        db.setConnectOptions(options);
        if (!db.open()) {
            const QString msg = db.lastError().text();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connName_);
            throw EDatabaseError(msg.isEmpty() ? QStringLiteral("Falha na conexão.") : msg);
        }
    }
    qtDriver_ = qt;
}

void TSqlConnection::Close()
{
    if (qtDriver_.isEmpty())
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(connName_, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(connName_);
    qtDriver_.clear();
}

bool TSqlConnection::Connected() const
{
    if (qtDriver_.isEmpty())
        return false;
    return QSqlDatabase::database(connName_, false).isOpen();
}

QSqlDatabase TSqlConnection::Database() const
{
    if (qtDriver_.isEmpty())
        return {};
    return QSqlDatabase::database(connName_, false);
}
