#pragma once

// Saved database connections ("connections.ini") and driver definitions
// ("drivers.ini") in the per-user data folder.
//
// The driver fields (entry function, driver and client library) are kept
// and written back as the files hold them, but never loaded: the Qt SQL
// driver comes from the driver name through a fixed list (TSqlConnection).
// Passwords are written only in protected form; a clear value read from an
// older file is accepted and protected on the next save.

#include "USqlConnection.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

// A list could not be saved (a name the file cannot hold, a write failure).
class EConnectionsError : public plat::Error {
public:
    using plat::Error::Error;
};

class TConDriver {
public:
    QString name;
    QString GetDriverFunc;
    QString LibraryName;
    QString VendorLib;
    QStringList parameters; // further keys, each key=value, in file order

    // Splits each line at its first "="; the three driver keys (exact case)
    // fill the fields, every other key becomes a parameter.
    void LoadValues(const QStringList& lines);
    void AddParam(const QString& key, const QString& value);
    bool IsComplete() const;
};

class TConDrivers {
public:
    TConDrivers();
    bool LoadFromFile();
    // Replaces the whole file at once; raises EConnectionsError.
    void SaveToFile() const;
    TConDriver* AddNew();
    TConDriver* Add(std::unique_ptr<TConDriver> driver);
    void Remove(TConDriver* driver);
    void Clear() { items_.clear(); }
    int Count() const { return static_cast<int>(items_.size()); }
    TConDriver* GetItem(int i) const { return items_.at(static_cast<size_t>(i)).get(); }
    // The given file, or the default one in the per-user data folder.
    void SetFileName(const std::optional<QString>& name = std::nullopt);
    const QString& FileName() const { return fileName_; }

private:
    QString fileName_;
    std::vector<std::unique_ptr<TConDriver>> items_;
};

// The program-wide driver list; `load` reads the file when the list is
// created by this call.
TConDrivers& GetConDrivers(bool load);

class TRptConnection {
public:
    TRptConnection();
    TRptConnection(const TRptConnection&) = delete;
    TRptConnection& operator=(const TRptConnection&) = delete;

    QString name;
    std::unique_ptr<TConDriver> driver;
    QString Database;
    QString User_Name;
    QString Password; // clear in memory; never logged or shown
    // The stored protected password when this user's key could not open it
    // (key missing, damaged or another user's); Password is empty then. A
    // save writes it back unchanged rather than erasing it, until Password
    // gets a new value.
    QString UnopenedPassword;
    QString SchemaName;

    void LoadValues(const QStringList& lines);
    // "Database=", "User_Name=", "Password=" lines, then the driver's
    // parameters.
    QStringList BuildParams() const;
};

class TRptConnections {
public:
    TRptConnections();
    // Reads the file; when some protected passwords cannot be opened, a
    // warning box names their connections (the values are kept).
    bool LoadFromFile();
    // Replaces the whole file at once; passwords only when SavePasswords
    // is set, and then protected. Raises EConnectionsError.
    void SaveToFile() const;
    TRptConnection* AddNew();
    TRptConnection* Add(std::unique_ptr<TRptConnection> connection);
    void Remove(TRptConnection* connection);
    void Clear() { items_.clear(); }
    int Count() const { return static_cast<int>(items_.size()); }
    TRptConnection* GetItem(int i) const { return items_.at(static_cast<size_t>(i)).get(); }
    int IndexOf(const TRptConnection* connection) const;
    int IndexOf(const QString& name) const; // ignoring letter case, as the file does
    void SetFileName(const std::optional<QString>& name = std::nullopt);
    const QString& FileName() const { return fileName_; }

    // Prepares the SQL connection and dataset for the connection at
    // `index`; does not connect. Nothing happens without an SQL connection,
    // for a bad index or for a connection without driver.
    void Apply(int index) const;

    TSqlConnection* SqlConnection = nullptr; // not owned
    TSqlDataSet* SqlDataSet = nullptr;       // not owned
    bool SavePasswords = false;

private:
    QString fileName_;
    std::vector<std::unique_ptr<TRptConnection>> items_;
};

TRptConnections& GetRptConnections(bool load);

// The per-user local database file that "local" and "local.gdb" stand for.
QString LocalDatabasePath();
