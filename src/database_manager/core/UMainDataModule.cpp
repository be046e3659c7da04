#include "UMainDataModule.h"

#include "DobrunUtils.h"

#include "AppFolders.h"
#include "DataProtection.h"
#include "FirebirdEmbedded.h"
#include "MessageBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <atomic>

namespace dobrun {

namespace {

const QString kSection = QStringLiteral("CONNDEFS");

QString withSeparator(QString folder)
{
    if (!folder.isEmpty() && !folder.endsWith(u'/') && !folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    return folder;
}

} // namespace

// ---- Columns --------------------------------------------------------------------------

QString TColumnInfo::SqlType() const
{
    if (typeName == u"VARCHAR" || typeName == u"CHAR")
        return QStringLiteral("%1(%2)").arg(typeName).arg(size);
    if (typeName == u"NUMERIC" || typeName == u"DECIMAL")
        return QStringLiteral("%1(%2,%3)").arg(typeName).arg(size).arg(scale);
    if (typeName == u"BLOB")
        return QStringLiteral("BLOB SUB_TYPE %1").arg(blobSubType);
    return typeName;
}

QString TColumnInfo::Entry(bool withType) const
{
    if (!withType)
        return name;
    if (typeName == u"VARCHAR")
        return name + QStringLiteral("=VARCHAR ") + QString::number(size);
    return name + u'=' + typeName;
}

// ---- Script ---------------------------------------------------------------------------

QStringList SplitScript(const QString& script)
{
    auto isBlank = [](QChar c) { return c.unicode() >= 1 && c.unicode() <= 32; };
    QStringList out;
    const qsizetype n = script.size();
    qsizetype i = 0;
    while (i < n && isBlank(script[i]))
        ++i;
    while (i < n) {
        QString stmt;
        if (script[i] == u'"') {
            ++i;
            while (i < n) {
                if (script[i] == u'"') {
                    if (i + 1 < n && script[i + 1] == u'"') {
                        stmt += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                stmt += script[i++];
            }
        } else {
            while (i < n && script[i] != u';' && !isBlank(script[i]))
                stmt += script[i++];
        }
        out << stmt;
        while (i < n && isBlank(script[i]))
            ++i;
        if (i < n && script[i] == u';') {
            if (++i == n)
                out << QString();
            while (i < n && isBlank(script[i]))
                ++i;
        }
    }
    return out;
}

// ---- Module ---------------------------------------------------------------------------

TMainDataModule::TMainDataModule(QString userFolder, QString programFolder, QObject* parent)
    : QObject(parent)
    , userFolder_(withSeparator(std::move(userFolder)))
    , programFolder_(withSeparator(std::move(programFolder)))
    , ini_(userFolder_ + QStringLiteral("dobrun.ini"))
    , table_(new TTableDataModel(this))
{
    // The program makes the folder at start; a module on another folder
    // (a test's) makes its own.
    plat::makeUserFolder(userFolder_);
    static std::atomic<int> counter{0};
    connName_ = QStringLiteral("dobrun-%1").arg(++counter);
    table_->OnEdited = [this] { pending_ = true; };
}

TMainDataModule::~TMainDataModule()
{
    Close();
}

QString TMainDataModule::DefaultDatabase() const
{
    return userFolder_ + QStringLiteral("local.gdb");
}

QString TMainDataModule::DefaultPassword() const
{
    const plat::IniFile defaults(programFolder_ + QStringLiteral("dobrun-defaults.ini"));
    return defaults.ReadString(kSection, QStringLiteral("password"));
}

TConnectionSettings TMainDataModule::ReadSettings() const
{
    TConnectionSettings s;
    s.database = ini_.ReadString(kSection, QStringLiteral("database"), DefaultDatabase());
    s.user = ini_.ReadString(kSection, QStringLiteral("user"), QStringLiteral("SYSDBA"));
    if (ini_.ValueExists(kSection, QStringLiteral("password"))) {
        bool ok = false;
        const QString stored = ini_.ReadString(kSection, QStringLiteral("password"));
        s.password = plat::DataProtector(userFolder_).unprotect(stored, &ok);
        if (!ok)
            s.unopenedPassword = stored;
    } else {
        s.password = DefaultPassword();
    }
    s.embedded = ini_.ReadBool(kSection, QStringLiteral("embbeded"), true);
    return s;
}

void TMainDataModule::WriteSettings(const TConnectionSettings& s)
{
    ini_.WriteString(kSection, QStringLiteral("database"), s.database);
    ini_.WriteString(kSection, QStringLiteral("user"), s.user);
    ini_.WriteString(kSection, QStringLiteral("password"),
                     s.password.isEmpty() && !s.unopenedPassword.isEmpty()
                         ? s.unopenedPassword
                         : plat::DataProtector(userFolder_).protect(s.password));
    ini_.WriteBool(kSection, QStringLiteral("embbeded"), s.embedded);
}

void TMainDataModule::SetConnectionParams(const QString& database, const QString& user, bool embedded,
                                          const QString& password)
{
    Close();
    database_ = database;
    user_ = user;
    embedded_ = embedded;
    password_ = password;
}

QString TMainDataModule::ConnectionDatabaseName() const
{
    return embedded_ ? database_ : serverHost_ + u':' + database_;
}

void TMainDataModule::Open()
{
    Close();
    plat::prepareFirebirdEmbedded();
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QIBASE")))
        throw EDbError(QStringLiteral("O driver QIBASE não está instalado."));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), connName_);
        db.setDatabaseName(ConnectionDatabaseName());
        db.setUserName(user_);
        db.setPassword(password_);
        // The driver always talks UTF-8 (and dialect 3); the engine converts
        // to the database's own character set.
        db.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!db.open()) {
            const QString msg = db.lastError().text();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connName_);
            throw EDbError(msg.trimmed().isEmpty() ? QStringLiteral("Falha na conexão.") : msg);
        }
    }
}

void TMainDataModule::Close()
{
    if (!QSqlDatabase::contains(connName_))
        return;
    table_->Clear();
    {
        QSqlDatabase db = QSqlDatabase::database(connName_, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(connName_);
}

bool TMainDataModule::Connected() const
{
    return QSqlDatabase::contains(connName_) && QSqlDatabase::database(connName_, false).isOpen();
}

QSqlDatabase TMainDataModule::Database() const
{
    return Connected() ? QSqlDatabase::database(connName_, false) : QSqlDatabase();
}

void TMainDataModule::requireOpen() const
{
    if (!Connected())
        throw EDbError(QStringLiteral("Não há conexão com o banco de dados."));
}

void TMainDataModule::ExecuteSql(const QString& statement)
{
    if (!Connected())
        return;
    RunInTransaction(Database(), [&](QSqlQuery& q) { return q.exec(statement) ? QString() : q.lastError().text(); });
}

void TMainDataModule::DropTable(const QString& tableName)
{
    ExecuteSql(QStringLiteral("DROP TABLE ") + QuoteIdentifier(tableName));
}

void TMainDataModule::DeleteAllRows(const QString& tableName)
{
    ExecuteSql(QStringLiteral("DELETE FROM ") + QuoteIdentifier(tableName));
}

void TMainDataModule::ExecuteScript(const QString& script)
{
    for (const QString& stmt : SplitScript(script))
        ExecuteSql(stmt);
}

void TMainDataModule::GetTableNames(QStringList& list)
{
    list.clear();
    if (!Connected())
        return;
    QSqlQuery q(Database());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) AS TABLE_NAME FROM RDB$RELATIONS "
                               "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1")))
        throw EDbError(q.lastError().text());
    int col = -1;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count() && col < 0; ++i)
        if (rec.fieldName(i).compare(u"TableName", Qt::CaseInsensitive) == 0
            || rec.fieldName(i).compare(u"Table_Name", Qt::CaseInsensitive) == 0)
            col = i;
    if (col < 0)
        throw EDbError(QStringLiteral("Erro: conexão com BD não retornou campos TableName ou Table_Name"));
    while (q.next())
        list << q.value(col).toString();
}

std::vector<TColumnInfo> TMainDataModule::GetColumnInfos(const QString& tableName)
{
    std::vector<TColumnInfo> cols;
    if (!Connected())
        return cols;
    QSqlQuery q(Database());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral(
        "SELECT TRIM(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, COALESCE(f.RDB$FIELD_SUB_TYPE, 0), "
        "COALESCE(f.RDB$FIELD_SCALE, 0), COALESCE(f.RDB$FIELD_PRECISION, 0), "
        "COALESCE(f.RDB$CHARACTER_LENGTH, f.RDB$FIELD_LENGTH, 0) "
        "FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
        "WHERE rf.RDB$RELATION_NAME = ? ORDER BY rf.RDB$FIELD_POSITION"));
    q.addBindValue(tableName);
    if (!q.exec())
        throw EDbError(q.lastError().text());
    while (q.next()) {
        TColumnInfo c;
        c.name = q.value(0).toString().toUpper();
        const int type = q.value(1).toInt();
        const int sub = q.value(2).toInt();
        const int scale = q.value(3).toInt();
        const int precision = q.value(4).toInt();
        const int length = q.value(5).toInt();
        const bool exact = (type == 7 || type == 8 || type == 16) && (scale < 0 || sub > 0);
        if (exact) {
            c.typeName = sub == 2 ? QStringLiteral("DECIMAL") : QStringLiteral("NUMERIC");
            c.size = precision;
            c.scale = -scale;
        } else {
            switch (type) {
            case 7: c.typeName = QStringLiteral("SMALLINT"); break;
            case 8: c.typeName = QStringLiteral("INTEGER"); break;
            case 16: c.typeName = QStringLiteral("BIGINT"); break;
            case 10: c.typeName = QStringLiteral("FLOAT"); break;
            case 27: c.typeName = QStringLiteral("DOUBLE PRECISION"); break;
            case 12: c.typeName = QStringLiteral("DATE"); break;
            case 13: c.typeName = QStringLiteral("TIME"); break;
            case 35: c.typeName = QStringLiteral("TIMESTAMP"); break;
            case 14: c.typeName = QStringLiteral("CHAR"); c.size = length; break;
            case 37: c.typeName = QStringLiteral("VARCHAR"); c.size = length; break;
            case 23: c.typeName = QStringLiteral("BOOLEAN"); break;
            case 261: c.typeName = QStringLiteral("BLOB"); c.blobSubType = sub; break;
            default: c.typeName = QStringLiteral("UNKNOWN"); break;
            }
        }
        cols.push_back(c);
    }
    return cols;
}

void TMainDataModule::GetTableColumns(const QString& tableName, QStringList& list, bool withTypes)
{
    list.clear();
    for (const TColumnInfo& c : GetColumnInfos(tableName))
        list << c.Entry(withTypes);
}

void TMainDataModule::OpenTable(const QString& tableName)
{
    if (!Connected())
        return;
    table_->Load(Database(), tableName);
}

void TMainDataModule::CloseDataSets()
{
    table_->Clear();
}

void TMainDataModule::ApplyPendingChanges()
{
    if (!table_->IsOpen()) {
        // The edits went with the closed table: nothing is left to write.
        pending_ = false;
        return;
    }
    requireOpen();
    const auto failures = table_->Apply(Database());
    pending_ = table_->HasPending();
    if (failures.empty())
        return;
    QStringList lines;
    for (const auto& f : failures)
        lines << QStringLiteral("Registro %1: %2").arg(f.row + 1).arg(f.message.trimmed());
    throw EDbError(lines.join(QStringLiteral("\r\n")));
}

bool TMainDataModule::ConfirmPendingChanges()
{
    if (!pending_)
        return false;
    const int answer = plat::messageBoxHandler().show(
        QStringLiteral("Existem campos editados ou inseridos ainda não salvos.\r\nConfirmar alterações?"),
        QStringLiteral("Confirmação"), plat::MB_YESNOCANCEL | plat::MB_ICONQUESTION | plat::MB_DEFBUTTON3);
    if (answer == plat::IDYES) {
        try {
            ApplyPendingChanges();
        } catch (const EDbError& e) {
            // The rows that could not be written must not be dropped by the
            // command that follows.
            ShowError(ErrorBoxText(e.message()));
            return true;
        }
        return false;
    }
    if (answer == plat::IDNO) {
        pending_ = false;
        return false;
    }
    return true;
}

bool TMainDataModule::CreateDatabaseFile(const QString& target)
{
    const QString tmpl = programFolder_ + QStringLiteral("local.bakempty");
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        ShowError(QStringLiteral("Banco de Dados já existe!"));
        return false;
    }
    QFile in(tmpl);
    if (!in.open(QIODevice::ReadOnly)) {
        ShowError(ErrorBoxText(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(tmpl), in.errorString())));
        return false;
    }
    QFile out(target);
    // Created exclusively: a file that appears meanwhile is never replaced.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (QFileInfo::exists(target))
            ShowError(QStringLiteral("Banco de Dados já existe!"));
        else
            ShowError(ErrorBoxText(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(target), out.errorString())));
        return false;
    }
    out.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    bool ok = true;
    while (ok && !in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        ok = !chunk.isEmpty() && out.write(chunk) == chunk.size();
    }
    ok = ok && out.flush();
    const QString err = out.errorString().isEmpty() ? in.errorString() : out.errorString();
    out.close();
    if (!ok) {
        out.remove();
        ShowError(ErrorBoxText(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(target), err)));
        return false;
    }
    ShowInfo(QStringLiteral("Banco de Dados criado com sucesso!"));
    return true;
}

} // namespace dobrun
