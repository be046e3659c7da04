#pragma once

// The label programs' database connection over Qt SQL. It keeps the driver
// fields the files store (driver name, entry function, driver and client
// library) only to write them back: the Qt driver is chosen from the driver
// name through a fixed list, so no file can make the program load native
// code.

#include "Error.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <stdexcept>

// A failure of the database layer, carrying the message shown to the user.
class EDatabaseError : public plat::Error {
public:
    using plat::Error::Error;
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

    // Connects (closing first when connected); raises EDatabaseError with
    // the driver's message on failure.
    void Open();
    void Close();
    bool Connected() const;

    // The open Qt connection; invalid while not connected.
    QSqlDatabase Database() const;
    TSqlDialect Dialect() const;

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
