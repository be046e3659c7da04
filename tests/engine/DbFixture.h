#pragma once

// Real databases for the data tests: an embedded Firebird file copied from
// the build's empty template, or an SQLite file, in a private temporary
// folder.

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
    enum Kind { Firebird, SQLite };

    explicit TempDatabase(Kind kind, const QString& name = QStringLiteral("test"))
        : kind_(kind)
    {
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
    return k == TempDatabase::Firebird ? "Firebird" : "SQLite";
}

} // namespace testsupport
