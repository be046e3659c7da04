#pragma once

// A private PostgreSQL server for integration tests: a cluster made by
// initdb in a temporary folder, its postmaster listening on a free loopback
// port only (the local socket stays in that folder), with one password
// login. PostgreSQL refuses to run as root, so under root the cluster
// belongs to the unprivileged "postgres" account the server package
// creates. The server is started on first use, shared by the test program
// and stopped by its pid when the program ends. Header-only.
//
//     auto& pg = testsupport::PgServer::shared();
//     if (!pg.ok()) GTEST_SKIP() << pg.error();
//     const QString db = pg.createDatabase(&error);

#include "ServerProcess.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>

namespace testsupport {

class PgServer : public LoopbackServer {
public:
    static PgServer& shared()
    {
        static PgServer server;
        return server;
    }

    QString user() const { return QStringLiteral("ravuna"); }

    // A new, empty database (UTF-8) owned by user(); its name, or empty
    // with `error` set.
    QString createDatabase(QString* error)
    {
        static std::atomic<int> serial{0};
        const QString name = QStringLiteral("ravuna_%1").arg(++serial);
        return sql(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(name), error)
                   ? name
                   : QString();
    }

    // Runs SQL through the server's own client, as user().
    bool sql(const QString& statement, QString* error, const QString& database = QStringLiteral("postgres"))
    {
        if (!ok_) {
            *error = error_;
            return false;
        }
        return runTool({bin(QStringLiteral("psql")), QStringLiteral("-X"), QStringLiteral("-q"),
                        QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"), host(),
                        QStringLiteral("-p"), QString::number(port_), QStringLiteral("-U"), user(),
                        QStringLiteral("-d"), database, QStringLiteral("-c"), statement},
                       clientEnv(), RunAs{}, dir_.filePath(QStringLiteral("psql.log")), error);
    }

private:
    PgServer() : LoopbackServer(QStringLiteral("ravuna-pg")) { start(); }
    ~PgServer() { server_.stop(SIGINT); } // fast shutdown: ends open sessions

    static QString findBinDir()
    {
        // The server programs are not on the PATH in Debian; take the newest
        // installed major version.
        QDir lib(QStringLiteral("/usr/lib/postgresql"));
        QStringList versions = lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        std::sort(versions.begin(), versions.end(),
                  [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
        for (const QString& v : versions)
            if (QFileInfo(lib.filePath(v + QStringLiteral("/bin/initdb"))).isExecutable())
                return lib.filePath(v + QStringLiteral("/bin"));
        const QString initdb = QStandardPaths::findExecutable(QStringLiteral("initdb"));
        return initdb.isEmpty() ? QString() : QFileInfo(initdb).canonicalPath();
    }

    QString bin(const QString& tool) const { return binDir_ + QLatin1Char('/') + tool; }

    QStringList clientEnv() const
    {
        return {QStringLiteral("PGPASSWORD=") + password_, QStringLiteral("PGCONNECT_TIMEOUT=10"),
                QStringLiteral("PGSSLMODE=disable"), QStringLiteral("PGOPTIONS="), QStringLiteral("LC_ALL=C")};
    }

    void start()
    {
        binDir_ = findBinDir();
        if (binDir_.isEmpty() || !QFileInfo(bin(QStringLiteral("postgres"))).isExecutable()) {
            error_ = QStringLiteral("PostgreSQL server programs (initdb, postgres) are not installed");
            return;
        }
        if (!dir_.isValid()) {
            error_ = QStringLiteral("no temporary folder for the PostgreSQL cluster");
            return;
        }
        const RunAs as = unprivilegedUser("postgres", &error_);
        if (!error_.isEmpty())
            return;
        // The folder itself goes to the server's user; /tmp above it is open.
        if (!handOver(dir_.path(), as)) {
            error_ = QStringLiteral("cannot give the cluster folder to the user ") + as.name;
            return;
        }
        password_ = throwawayPassword();
        const QString pwFile = dir_.filePath(QStringLiteral("pwfile"));
        {
            QFile f(pwFile);
            if (!f.open(QIODevice::WriteOnly) || f.write(password_.toLatin1() + '\n') <= 0) {
                error_ = QStringLiteral("cannot write the password file");
                return;
            }
        }
        QFile::setPermissions(pwFile, QFile::ReadOwner | QFile::WriteOwner);
        handOver(pwFile, as);
        const QString data = dir_.filePath(QStringLiteral("data"));
        const QString env = QStringLiteral("LC_ALL=C");
        if (!runTool({bin(QStringLiteral("initdb")), QStringLiteral("-D"), data, QStringLiteral("-U"), user(),
                      QStringLiteral("--pwfile=") + pwFile, QStringLiteral("--auth=scram-sha-256"),
                      QStringLiteral("--no-sync"), QStringLiteral("--no-locale"), QStringLiteral("-E"),
                      QStringLiteral("UTF8")},
                     {env}, as, dir_.filePath(QStringLiteral("initdb.log")), &error_)) {
            error_ = QStringLiteral("initdb: ") + error_;
            return;
        }
        QFile::remove(pwFile);

        const QString what = QStringLiteral("the PostgreSQL server");
        startOnFreePort(
            what,
            [&](int port) {
                return server_.start({bin(QStringLiteral("postgres")), QStringLiteral("-D"), data,
                                      QStringLiteral("-p"), QString::number(port), QStringLiteral("-h"), host(),
                                      QStringLiteral("-k"), dir_.path(), QStringLiteral("-c"),
                                      QStringLiteral("fsync=off"), QStringLiteral("-c"),
                                      QStringLiteral("full_page_writes=off"), QStringLiteral("-c"),
                                      QStringLiteral("max_connections=20")},
                                     {env}, as, dir_.filePath(QStringLiteral("server.log")), &error_);
            },
            [&] {
                QString ignored;
                return waitUntil(what, [&] {
                    return runTool({bin(QStringLiteral("pg_isready")), QStringLiteral("-q"), QStringLiteral("-h"),
                                    host(), QStringLiteral("-p"), QString::number(port_)},
                                   clientEnv(), RunAs{}, dir_.filePath(QStringLiteral("isready.log")), &ignored);
                });
            });
    }

    QString binDir_;
};

} // namespace testsupport
