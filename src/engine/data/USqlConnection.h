#pragma once

// The label programs' database connection over Qt SQL. It keeps the driver
// fields the files store (driver name, entry function, driver and client
// library) only to write them back: the Qt driver is chosen from the driver
// name through a fixed list, so no file can make the program load native
// code.

#include "Error.h"

#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <stdexcept>
#include <vector>

// A failure of the database layer, carrying the message shown to the user.
class EDatabaseError : public plat::Error {
public:
    using plat::Error::Error;
};

// A statement that was not run because it is no query that returns rows.
class EStatementRefused : public EDatabaseError {
public:
    explicit EStatementRefused(const QString& message);
};

enum class TSqlDialect { Firebird, SQLite, PostgreSQL, Other };

class TSqlConnection {
public:
    TSqlConnection();
    ~TSqlConnection();
    TSqlConnection(const TSqlConnection&) = delete;
    TSqlConnection& operator=(const TSqlConnection&) = delete;

    QString DriverName;
    QString GetDriverFunc;
    QString LibraryName;
    QString VendorLib;
    // Parameter lines, each name=value ("Database", "User_Name", "Password"
    // and the driver's further keys).
    QStringList Params;
    // Whether a "Database" of "local" or "local.gdb" (in any letter case)
    // stands for this user's local database when connecting. The value
    // itself stays as given, so a label saved with it opens each user's
    // own database. A command line names its database exactly and clears
    // this.
    bool ResolveLocalDatabase = true;

    // Connects (closing first when connected); raises EDatabaseError with
    // the driver's message on failure.
    void Open();
    void Close();
    bool Connected() const;

    // Every row of a label's query, row after row.
    struct TQueryRows {
        QSqlRecord Record;
        std::vector<QVariant> Values;
        int Rows = 0;
    };
    // Runs a label's query and returns all its rows. The database is asked
    // what the statement is before it runs: anything that is not a query
    // returning rows raises EStatementRefused with nothing executed (a
    // selectable stored procedure is a query). Where the database cannot
    // tell whether a query writes, it runs in a read-only transaction that
    // is rolled back. A failing query raises EDatabaseError with the
    // driver's message.
    TQueryRows RunLabelQuery(const QString& sql);

    // The open Qt connection; invalid while not connected.
    QSqlDatabase Database() const;
    TSqlDialect Dialect() const;

    // The database the connection opens: "Database" with the local names
    // resolved as ResolveLocalDatabase says.
    QString ConnectDatabaseName() const;

    // The value of the first parameter line named `key` (exact case).
    QString ParamValue(const QString& key) const;
    void SetParamValue(const QString& key, const QString& value);

    // The Qt SQL driver for a driver name ("QIBASE" for the Firebird and
    // InterBase drivers, ...), or empty when the name is not allowed.
    static QString QtDriverFor(const QString& driverName);
    // The Qt SQL driver of a connection named only by its entry function
    // and driver library (the driver name "user_custom" that a command
    // line sets): "getSQLDriverINTERBASE", "dbxint.dll", "dbxfb.dll", or a
    // driver name of QtDriverFor in either place. Empty when neither names
    // an allowed driver.
    static QString QtDriverForEntry(const QString& getDriverFunc, const QString& libraryName);
    static TSqlDialect DialectOf(const QString& qtDriver);

private:
    QString chosenQtDriver() const;

    QString connName_;
    QString qtDriver_;
};

// The designer's query dataset stand-in: the connection it runs on and the
// schema its metadata queries use.
struct TSqlDataSet {
    TSqlConnection* Connection = nullptr;
    QString SchemaName;
};
