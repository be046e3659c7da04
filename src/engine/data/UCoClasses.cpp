#include "UCoClasses.h"

#include "AppFolders.h"
#include "AtomicFile.h"
#include "Cp1252.h"
#include "DataProtection.h"
#include "UFuncs.h"
#include "IniFile.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

std::pair<QString, QString> splitLine(const QString& line)
{
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return {line, QString()};
    return {line.left(eq), line.mid(eq + 1)};
}

QString asciiLower(const QString& s)
{
    QString r = s;
    for (QChar& c : r)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return r;
}

// Section names become "[name]" lines: anything that would end the header
// early, start another line or read back differently is refused.
void checkSectionNames(const QStringList& names, const char* what)
{
    QSet<QString> seen;
    for (const QString& n : names) {
        const bool bad = n.isEmpty() || n.trimmed() != n || n.contains(QLatin1Char('['))
            || n.contains(QLatin1Char(']')) || n.contains(QLatin1Char('=')) || n.contains(QLatin1Char('\r'))
            || n.contains(QLatin1Char('\n'));
        if (bad)
            throw EConnectionsError(QStringLiteral("Nome de %1 inválido: \"%2\".").arg(QString::fromUtf8(what), n));
        const QString key = asciiLower(n);
        if (seen.contains(key))
            throw EConnectionsError(QStringLiteral("Nome de %1 repetido: \"%2\".").arg(QString::fromUtf8(what), n));
        seen.insert(key);
    }
}

// One "key=value" line; a value cannot hold a line break in an ini file.
QString iniLine(const QString& key, const QString& value)
{
    QString v = value;
    v.replace(QLatin1Char('\r'), QLatin1Char(' '));
    v.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return key + QLatin1Char('=') + v + QStringLiteral("\r\n");
}

// Further parameters keep their lines; a key that would read back as
// something else (empty, a section header, a line break) is refused.
void appendParams(QString& out, const QStringList& params)
{
    for (const QString& p : params) {
        const auto [k, v] = splitLine(p);
        if (k.trimmed().isEmpty() || k.trimmed().startsWith(QLatin1Char('[')) || k.contains(QLatin1Char('\n'))
            || k.contains(QLatin1Char('\r')))
            throw EConnectionsError(QStringLiteral("Parâmetro inválido: \"%1\".").arg(k));
        out += iniLine(k, v);
    }
}

void writeWhole(const QString& fileName, const QString& text)
{
    if (!plat::replaceFile(fileName, plat::toCp1252(text)))
        throw EConnectionsError(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(fileName));
}

QString defaultFile(const char* name)
{
    return plat::perUserDataFolder() + QString::fromLatin1(name);
}

template <typename T>
void eraseItem(std::vector<std::unique_ptr<T>>& v, const T* item)
{
    v.erase(std::remove_if(v.begin(), v.end(), [item](const std::unique_ptr<T>& p) { return p.get() == item; }),
            v.end());
}

} // namespace

QString LocalDatabasePath()
{
    return plat::perUserDataFolder() + QStringLiteral("local.gdb");
}

// ------------------------------------------------------------------ drivers

void TConDriver::LoadValues(const QStringList& lines)
{
    for (const QString& line : lines) {
        const auto [k, v] = splitLine(line);
        if (k == u"GetDriverFunc")
            GetDriverFunc = v;
        else if (k == u"LibraryName")
            LibraryName = v;
        else if (k == u"VendorLib")
            VendorLib = v;
        else
            AddParam(k, v);
    }
}

void TConDriver::AddParam(const QString& key, const QString& value)
{
    parameters << key + QLatin1Char('=') + value;
}

bool TConDriver::IsComplete() const
{
    return !name.isEmpty() && !GetDriverFunc.isEmpty() && !LibraryName.isEmpty() && !VendorLib.isEmpty();
}

TConDrivers::TConDrivers() { SetFileName(); }

void TConDrivers::SetFileName(const std::optional<QString>& name)
{
    fileName_ = name ? *name : defaultFile("drivers.ini");
}

bool TConDrivers::LoadFromFile()
{
    Clear();
    const plat::IniFile ini(fileName_);
    for (const QString& section : ini.ReadSections()) {
        TConDriver* d = AddNew();
        d->name = section;
        d->LoadValues(ini.ReadSectionValues(section));
    }
    return true;
}

void TConDrivers::SaveToFile() const
{
    QStringList names;
    for (const auto& d : items_)
        names << d->name;
    checkSectionNames(names, "driver");
    QString out;
    for (const auto& d : items_) {
        out += QLatin1Char('[') + d->name + QStringLiteral("]\r\n");
        out += iniLine(QStringLiteral("GetDriverFunc"), d->GetDriverFunc);
        out += iniLine(QStringLiteral("LibraryName"), d->LibraryName);
        out += iniLine(QStringLiteral("VendorLib"), d->VendorLib);
        appendParams(out, d->parameters);
    }
    writeWhole(fileName_, out);
}

TConDriver* TConDrivers::AddNew()
{
    return Add(std::make_unique<TConDriver>());
}

TConDriver* TConDrivers::Add(std::unique_ptr<TConDriver> driver)
{
    items_.push_back(std::move(driver));
    return items_.back().get();
}

void TConDrivers::Remove(TConDriver* driver) { eraseItem(items_, driver); }

TConDrivers& GetConDrivers(bool load)
{
    static std::unique_ptr<TConDrivers> list;
    if (!list) {
        list = std::make_unique<TConDrivers>();
        if (load)
            list->LoadFromFile();
    }
    return *list;
}

// -------------------------------------------------------------- connections

TRptConnection::TRptConnection()
    : driver(std::make_unique<TConDriver>())
{
}

void TRptConnection::LoadValues(const QStringList& lines)
{
    if (!driver)
        driver = std::make_unique<TConDriver>();
    for (const QString& line : lines) {
        const auto [k, v] = splitLine(line);
        if (k == u"Database")
            Database = v;
        else if (k == u"User_Name")
            User_Name = v;
        else if (k == u"Password") {
            bool opened = true;
            Password = plat::unprotect(v, &opened); // clear text from older files reads unchanged
            UnopenedPassword = opened ? QString() : v;
        }
        else if (k == u"SchemaName")
            SchemaName = v;
        else if (k == u"DriverName")
            driver->name = v;
        else if (k == u"GetDriverFunc")
            driver->GetDriverFunc = v;
        else if (k == u"LibraryName")
            driver->LibraryName = v;
        else if (k == u"VendorLib")
            driver->VendorLib = v;
        else
            driver->AddParam(k, v);
    }
}

QStringList TRptConnection::BuildParams() const
{
    QStringList p{QStringLiteral("Database=") + Database, QStringLiteral("User_Name=") + User_Name,
                  QStringLiteral("Password=") + Password};
    if (driver)
        p += driver->parameters;
    return p;
}

TRptConnections::TRptConnections() { SetFileName(); }

void TRptConnections::SetFileName(const std::optional<QString>& name)
{
    fileName_ = name ? *name : defaultFile("connections.ini");
}

bool TRptConnections::LoadFromFile()
{
    Clear();
    const plat::IniFile ini(fileName_);
    QStringList unopened;
    for (const QString& section : ini.ReadSections()) {
        TRptConnection* c = AddNew();
        c->name = section;
        c->LoadValues(ini.ReadSectionValues(section));
        if (!c->UnopenedPassword.isEmpty())
            unopened << QLatin1Char('"') + section + QLatin1Char('"');
    }
    if (!unopened.isEmpty())
        ShowMessageBox(QStringLiteral("Não foi possível ler a senha protegida das conexões %1: a chave de proteção "
                                      "está ausente ou danificada. As senhas gravadas serão mantidas; informe-as "
                                      "novamente para substituí-las.")
                           .arg(unopened.join(QStringLiteral(", "))),
                       QString(), plat::MB_ICONWARNING);
    return true;
}

void TRptConnections::SaveToFile() const
{
    QStringList names;
    for (const auto& c : items_)
        names << c->name;
    checkSectionNames(names, "conexão");
    QString out;
    for (const auto& c : items_) {
        const TConDriver empty;
        const TConDriver& d = c->driver ? *c->driver : empty;
        out += QLatin1Char('[') + c->name + QStringLiteral("]\r\n");
        out += iniLine(QStringLiteral("Database"), c->Database);
        out += iniLine(QStringLiteral("User_Name"), c->User_Name);
        QString password;
        if (SavePasswords)
            password = c->Password.isEmpty() && !c->UnopenedPassword.isEmpty() ? c->UnopenedPassword
                                                                              : plat::protect(c->Password);
        out += iniLine(QStringLiteral("Password"), password);
        out += iniLine(QStringLiteral("SchemaName"), c->SchemaName);
        out += iniLine(QStringLiteral("DriverName"), d.name);
        out += iniLine(QStringLiteral("GetDriverFunc"), d.GetDriverFunc);
        out += iniLine(QStringLiteral("LibraryName"), d.LibraryName);
        out += iniLine(QStringLiteral("VendorLib"), d.VendorLib);
        appendParams(out, d.parameters);
    }
    writeWhole(fileName_, out);
}

TRptConnection* TRptConnections::AddNew()
{
    return Add(std::make_unique<TRptConnection>());
}

TRptConnection* TRptConnections::Add(std::unique_ptr<TRptConnection> connection)
{
    items_.push_back(std::move(connection));
    return items_.back().get();
}

void TRptConnections::Remove(TRptConnection* connection) { eraseItem(items_, connection); }

int TRptConnections::IndexOf(const TRptConnection* connection) const
{
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == connection)
            return static_cast<int>(i);
    return -1;
}

int TRptConnections::IndexOf(const QString& name) const
{
    const QString key = asciiLower(name);
    for (size_t i = 0; i < items_.size(); ++i)
        if (asciiLower(items_[i]->name) == key)
            return static_cast<int>(i);
    return -1;
}

void TRptConnections::Apply(int index) const
{
    if (!SqlConnection || index < 0 || index >= Count())
        return;
    const TRptConnection& c = *items_[static_cast<size_t>(index)];
    if (!c.driver)
        return;
    SqlConnection->DriverName = c.driver->name;
    SqlConnection->GetDriverFunc = c.driver->GetDriverFunc;
    SqlConnection->LibraryName = c.driver->LibraryName;
    SqlConnection->VendorLib = c.driver->VendorLib;
    // "local" stays as written: it is resolved for whoever connects.
    SqlConnection->Params = c.BuildParams();
    SqlConnection->ResolveLocalDatabase = true;
    if (SqlDataSet)
        SqlDataSet->SchemaName = c.SchemaName;
}

TRptConnections& GetRptConnections(bool load)
{
    static std::unique_ptr<TRptConnections> list;
    if (!list) {
        list = std::make_unique<TRptConnections>();
        if (load)
            list->LoadFromFile();
    }
    return *list;
}
