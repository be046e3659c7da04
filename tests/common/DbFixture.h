#pragma once

// Real databases for the data tests: an embedded Firebird file copied from
// the build's empty template, an SQLite file, both in a private temporary
// folder, or a fresh database on a private Firebird or PostgreSQL server
// reached over loopback with a password login.

#include "FirebirdServerFixture.h"
#include "PgServerFixture.h"
#include "TestSupport.h"
#include "USqlConnection.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <memory>

namespace testsupport {

inline QString programFile(const QString& name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
}

class TempDatabase {
public:
    enum Kind { Firebird, SQLite, FirebirdServer, PostgreSQL };

    // Whether a database of this kind can be made here; `why` says why not.
    static bool available(Kind kind, QString* why)
    {
        if (kind == FirebirdServer && !testsupport::FirebirdServer::shared().ok()) {
            *why = testsupport::FirebirdServer::shared().error();
            return false;
        }
        if (kind == PostgreSQL && !PgServer::shared().ok()) {
            *why = PgServer::shared().error();
            return false;
        }
        return true;
    }

    explicit TempDatabase(Kind kind, const QString& name = QStringLiteral("test"))
        : kind_(kind)
    {
        QString error;
        if (kind == FirebirdServer) {
            auto& server = testsupport::FirebirdServer::shared();
            static int serial = 0;
            path_ = server.createDatabase(name + QString::number(++serial), &error);
            conn.DriverName = QStringLiteral("Firebird");
            conn.Params = QStringList{QStringLiteral("Database=") + path_, QStringLiteral("User_Name=") + server.user(),
                                      QStringLiteral("Password=") + server.password()};
        } else if (kind == PostgreSQL) {
            auto& server = PgServer::shared();
            path_ = server.createDatabase(&error);
            conn.DriverName = QStringLiteral("PostgreSQL");
            conn.Params = QStringList{QStringLiteral("Database=") + path_,
                                      QStringLiteral("HostName=") + server.host(),
                                      QStringLiteral("Port=") + QString::number(server.port()),
                                      QStringLiteral("User_Name=") + server.user(),
                                      QStringLiteral("Password=") + server.password()};
        }
        if (kind == FirebirdServer || kind == PostgreSQL) {
            if (path_.isEmpty())
                throw std::runtime_error(error.toStdString());
            conn.Open();
            return;
        }
        if (kind == Firebird) {
            path_ = dir_.file(name + QStringLiteral(".fdb"));
            if (!QFile::copy(programFile(QStringLiteral("local.bakempty")), path_))
                throw std::runtime_error("cannot copy the empty database template");
            QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner);
            conn.DriverName = QStringLiteral("Firebird");
        } else {
            path_ = dir_.file(name + QStringLiteral(".sqlite"));
            conn.DriverName = QStringLiteral("SQLite");
        }
        conn.Params = QStringList{QStringLiteral("Database=") + path_};
        conn.Open();
    }

    Kind kind() const { return kind_; }
    // How the database stores a name written without quotes.
    QString stored(const QString& unquoted) const { return kind_ == PostgreSQL ? unquoted.toLower() : unquoted; }
    QString path() const { return path_; }
    QString folder() const { return dir_.path(); }

    // Runs one statement; fails the test with the driver's message.
    void exec(const QString& sql)
    {
        QSqlQuery q(conn.Database());
        if (!q.exec(sql))
            throw std::runtime_error((sql + QStringLiteral(": ") + q.lastError().text()).toStdString());
    }

    TSqlConnection conn;

private:
    Kind kind_;
    TempDir dir_;
    QString path_;
};

inline const char* kindName(TempDatabase::Kind k)
{
    switch (k) {
    case TempDatabase::Firebird:
        return "Firebird";
    case TempDatabase::SQLite:
        return "SQLite";
    case TempDatabase::FirebirdServer:
        return "FirebirdServer";
    case TempDatabase::PostgreSQL:
        return "PostgreSQL";
    }
    return "?";
}

// Every kind, for tests that run the same on each database.
inline auto allDatabases()
{
    return ::testing::Values(TempDatabase::Firebird, TempDatabase::SQLite, TempDatabase::FirebirdServer,
                             TempDatabase::PostgreSQL);
}

inline std::string databaseTestName(const ::testing::TestParamInfo<TempDatabase::Kind>& info)
{
    return kindName(info.param);
}

// A test run once per database kind; skips, with the reason, where that
// kind's server cannot run here.
class OnEachDatabase : public ::testing::TestWithParam<TempDatabase::Kind> {
protected:
    void SetUp() override
    {
        QString why;
        if (!TempDatabase::available(GetParam(), &why))
            GTEST_SKIP() << why.toStdString();
    }
};

} // namespace testsupport
