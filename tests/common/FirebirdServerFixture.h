#pragma once

// A private Firebird 3 server for integration tests: the SuperServer binary
// of the Debian package with its own configuration folder (FIREBIRD), lock
// folder and security database, all in a temporary folder, listening on a
// free loopback port only. The administrator SYSDBA gets a random password
// in that security database. Started on first use, shared by the test
// program and stopped by its pid when the program ends. Header-only.
//
//     auto& fb = testsupport::FirebirdServer::shared();
//     if (!fb.ok()) GTEST_SKIP() << fb.error();
//     const QString name = fb.createDatabase(QStringLiteral("itens"), &error);
//     // name is "127.0.0.1/<port>:<path>", a server connection string

#include "ServerProcess.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace testsupport {

class FirebirdServer : public LoopbackServer {
public:
    static FirebirdServer& shared()
    {
        static FirebirdServer server;
        return server;
    }

    QString user() const { return QStringLiteral("SYSDBA"); }
    // The folder the server's files (and the databases made here) live in.
    QString folder() const { return dir_.path(); }

    // The connection string for a database file in folder().
    QString databaseName(const QString& file) const
    {
        return QStringLiteral("%1/%2:%3").arg(host()).arg(port_).arg(dir_.filePath(file));
    }

    // Creates `<name>.fdb` through the server (UTF-8 default character set);
    // its connection string, or empty with `error` set.
    QString createDatabase(const QString& name, QString* error)
    {
        if (!ok_) {
            *error = error_;
            return {};
        }
        const QString db = databaseName(name + QStringLiteral(".fdb"));
        return isql(QStringLiteral("CREATE DATABASE '%1' USER '%2' PASSWORD '%3' DEFAULT CHARACTER SET UTF8;\n")
                        .arg(db, user(), password_),
                    error)
                   ? db
                   : QString();
    }

private:
    FirebirdServer() : LoopbackServer(QStringLiteral("ravuna-fbserver")) { start(); }
    ~FirebirdServer() { server_.stop(SIGTERM); }

    static QString findRoot()
    {
        for (const char* p : {"/usr/lib/x86_64-linux-gnu/firebird/3.0", "/usr/lib/aarch64-linux-gnu/firebird/3.0",
                              "/usr/lib/firebird/3.0", "/usr/lib64/firebird/3.0"})
            if (QFileInfo::exists(QString::fromLatin1(p) + QStringLiteral("/firebird.msg")))
                return QString::fromLatin1(p);
        return {};
    }

    QStringList env() const
    {
        return {QStringLiteral("FIREBIRD=") + dir_.path(), QStringLiteral("FIREBIRD_LOCK=") + dir_.filePath(QStringLiteral("lock")),
                QStringLiteral("FIREBIRD_TMP=") + dir_.filePath(QStringLiteral("lock")), QStringLiteral("ISC_USER="),
                QStringLiteral("ISC_PASSWORD=")};
    }

    // Runs a script through isql, with this server's folder as the client's
    // configuration; stops at the first failing statement.
    bool isql(const QString& script, QString* error, bool embeddedAdmin = false)
    {
        const QString file = dir_.filePath(QStringLiteral("script.sql"));
        {
            QFile f(file);
            const QByteArray bytes = script.toUtf8();
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
                *error = QStringLiteral("cannot write ") + file;
                return false;
            }
        }
        QStringList argv{isql_, QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-i"), file};
        if (embeddedAdmin)
            argv << QStringLiteral("-user") << user();
        const QString log = dir_.filePath(QStringLiteral("isql.log"));
        QFile::remove(log);
        if (!runTool(argv, env(), RunAs{}, log, error))
            return false;
        // isql reports some failures without a failing exit code.
        const QString out = fileTail(log);
        if (out.contains(QStringLiteral("Statement failed")) || out.contains(QStringLiteral("SQLSTATE"))) {
            *error = QStringLiteral("isql: ") + out;
            return false;
        }
        return true;
    }

    void start()
    {
        const QString root = findRoot();
        const QString exe = QStandardPaths::findExecutable(QStringLiteral("firebird"),
                                                           {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
        isql_ = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
        if (root.isEmpty() || exe.isEmpty() || isql_.isEmpty()) {
            error_ = QStringLiteral("the Firebird 3 server or its isql-fb tool is not installed "
                                    "(firebird3.0-server, firebird3.0-utils)");
            return;
        }
        if (!dir_.isValid()) {
            error_ = QStringLiteral("no temporary folder for the Firebird server");
            return;
        }
        QDir d(dir_.path());
        d.mkpath(QStringLiteral("lock"));
        d.mkpath(QStringLiteral("intl"));
        // The character-set module must be a real copy, not a link.
        const QString copies[][2] = {{QStringLiteral("firebird.msg"), QStringLiteral("firebird.msg")},
                                     {QStringLiteral("plugins.conf"), QStringLiteral("plugins.conf")},
                                     {QStringLiteral("intl/libfbintl.so"), QStringLiteral("intl/libfbintl.so")},
                                     {QStringLiteral("intl/fbintl.conf"), QStringLiteral("intl/fbintl.conf")}};
        for (const auto& c : copies) {
            if (!QFile::copy(root + QLatin1Char('/') + c[0], d.filePath(c[1]))) {
                error_ = QStringLiteral("cannot copy ") + root + QLatin1Char('/') + c[0];
                return;
            }
        }
        const QString security = d.filePath(QStringLiteral("security.fdb"));
        password_ = throwawayPassword().left(20);

        // The security database is made embedded (no server yet): an empty
        // database that is its own security database gets the
        // administrator, and the user manager creates its tables.
        if (!writeConf(freeLoopbackPort(), security))
            return;
        if (!isql(QStringLiteral("CREATE DATABASE '%1';\nCREATE USER %2 PASSWORD '%3' USING PLUGIN Srp;\nCOMMIT;\n")
                      .arg(security, user(), password_),
                  &error_, true)) {
            error_ = QStringLiteral("cannot make the security database: ") + error_;
            return;
        }

        const QString what = QStringLiteral("the Firebird server");
        startOnFreePort(
            what,
            [&](int port) {
                return writeConf(port, security) &&
                       server_.start({exe}, env(), RunAs{}, dir_.filePath(QStringLiteral("server.log")), &error_);
            },
            [&] { return waitUntil(what, [&] { return loopbackAccepts(port_); }); });
    }

    bool writeConf(int port, const QString& security)
    {
        const QByteArray conf = "RemoteServicePort = " + QByteArray::number(port) +
                                "\n"
                                "RemoteBindAddress = 127.0.0.1\n"
                                "ServerMode = Super\n"
                                "SecurityDatabase = " +
                                QFile::encodeName(security) +
                                "\n"
                                "AuthServer = Srp\n"
                                "AuthClient = Srp\n"
                                "UserManager = Srp\n"
                                "WireCrypt = Enabled\n"
                                "UdfAccess = None\n"
                                "ExternalFileAccess = None\n";
        QFile f(dir_.filePath(QStringLiteral("firebird.conf")));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(conf) != conf.size()) {
            error_ = QStringLiteral("cannot write firebird.conf");
            return false;
        }
        return true;
    }

    QString isql_;
};

} // namespace testsupport
