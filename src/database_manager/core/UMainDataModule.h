#pragma once

// The database manager's data module: the connection to one Firebird
// database, the open table with its pending edits, the catalogue queries,
// the script runner, the settings file "dobrun.ini" and the creation of a
// new database from the empty template.

#include "UTableDataModel.h"

#include "IniFile.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <vector>

namespace dobrun {

// The saved connection of "dobrun.ini", section [CONNDEFS].
struct TConnectionSettings {
    QString database;
    QString user;
    QString password; // clear text inside the program
    bool embedded = true;
    // The stored protected password when it could not be opened (the key
    // is missing or damaged); written back unchanged while no new password
    // is given, so a failed read never erases it.
    QString unopenedPassword;
};

// One column as the catalogue describes it.
struct TColumnInfo {
    QString name;
    QString typeName; // VARCHAR, CHAR, INTEGER, NUMERIC, BLOB, ...
    int size = 0;     // characters for text types, digits for NUMERIC/DECIMAL
    int scale = 0;    // decimals of NUMERIC/DECIMAL
    int blobSubType = 0;

    // The full SQL type, e.g. "VARCHAR(40)", "NUMERIC(18,2)".
    QString SqlType() const;
    // "NAME=VARCHAR 100", "PRICE=NUMERIC".
    QString Entry(bool withType) const;
};

// Splits a script into statements: ';' between statements, '"' around a
// statement (a doubled '"' inside stands for one); an unquoted statement
// ends at ';' or at the first control character or blank.
QStringList SplitScript(const QString& script);

class TMainDataModule : public QObject {
    Q_OBJECT
public:
    // userFolder holds "dobrun.ini"; programFolder the template
    // "local.bakempty" and the program's default settings.
    TMainDataModule(QString userFolder, QString programFolder, QObject* parent = nullptr);
    ~TMainDataModule() override;

    QString UserFolderPath() const { return userFolder_; }
    plat::IniFile& IniFile() { return ini_; }

    // Settings ---------------------------------------------------------
    TConnectionSettings ReadSettings() const;
    // Writes all four keys and the password protected.
    void WriteSettings(const TConnectionSettings& s);
    QString DefaultDatabase() const;
    // The administrator password a fresh installation uses; a setting of
    // the installation ("dobrun-defaults.ini" beside the program).
    QString DefaultPassword() const;

    // Connection -------------------------------------------------------
    void SetConnectionParams(const QString& database, const QString& user, bool embedded, const QString& password);
    // The host a client connection goes to ("localhost"; "localhost/port"
    // for a server on another port).
    void SetServerHost(const QString& host) { serverHost_ = host; }
    // The name the driver gets: the bare path when embedded, else
    // host + ":" + path.
    QString ConnectionDatabaseName() const;
    void Open();
    void Close();
    bool Connected() const;
    QSqlDatabase Database() const;

    // Statements (when connected; otherwise nothing) --------------------
    void ExecuteSql(const QString& statement);
    void DropTable(const QString& tableName);
    void DeleteAllRows(const QString& tableName);
    // Runs each statement of SplitScript in order; stops at the first
    // failure (earlier statements stay applied).
    void ExecuteScript(const QString& script);

    // Catalogue --------------------------------------------------------
    void GetTableNames(QStringList& list);
    std::vector<TColumnInfo> GetColumnInfos(const QString& tableName);
    void GetTableColumns(const QString& tableName, QStringList& list, bool withTypes);

    // The open table ---------------------------------------------------
    void OpenTable(const QString& tableName);
    void CloseDataSets();
    TTableDataModel& ClientDataSet() { return *table_; }
    bool PendingChanges() const { return pending_; }
    void SetPendingChanges(bool v) { pending_ = v; }
    // Writes every pending row. Rows that fail keep their edits and
    // PendingChanges stays set; the failures are raised together.
    void ApplyPendingChanges();
    // Asks whether to apply pending edits: true when the caller must stop
    // (Cancel, or Yes and some rows could not be written).
    bool ConfirmPendingChanges();

    // Copies the template to `target`, never over an existing file, and
    // shows the outcome. True on success.
    bool CreateDatabaseFile(const QString& target);

private:
    void requireOpen() const;

    QString userFolder_;
    QString programFolder_;
    plat::IniFile ini_;
    QString connName_;
    QString serverHost_ = QStringLiteral("localhost");
    QString database_, user_, password_;
    bool embedded_ = true;
    bool pending_ = false;
    TTableDataModel* table_;
};

} // namespace dobrun
