#include "DbFixture.h"
#include "UCoClasses.h"

#include "AppFolders.h"
#include "Cp1252.h"
#include "DataProtection.h"
#include "MessageBox.h"
#include "TinyFilesystem.h"
#include "UResultsetMan.h"
#include "UXmlUtils.h"

#include <QDir>
#include <QSqlQuery>

using testsupport::readAll;
using testsupport::writeAll;

namespace {

class Connections : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
        QDir().mkpath(plat::perUserDataFolder());
    }
    QString file(const char* name) const { return plat::perUserDataFolder() + QString::fromLatin1(name); }
    QString text(const char* name) const { return plat::fromCp1252(readAll(file(name))); }

    testsupport::TempDir home;
};

} // namespace

TEST_F(Connections, DriversKeepFurtherKeysInOrder)
{
    writeAll(file("drivers.ini"),
             "[Interbase]\r\nGetDriverFunc=getSQLDriverINTERBASE\r\nBlobSize=-1\r\nLibraryName=dbxint30.dll\r\n"
             "VendorLib=GDS32.DLL\r\nvendorlib=lower\r\nSQLDialect=3\r\n[Vazio]\r\n");
    TConDrivers d;
    ASSERT_TRUE(d.LoadFromFile());
    ASSERT_EQ(d.Count(), 2);
    const TConDriver* ib = d.GetItem(0);
    EXPECT_EQ(ib->name, QStringLiteral("Interbase"));
    EXPECT_EQ(ib->VendorLib, QStringLiteral("GDS32.DLL"));
    EXPECT_EQ(ib->parameters, (QStringList{QStringLiteral("BlobSize=-1"), QStringLiteral("vendorlib=lower"),
                                           QStringLiteral("SQLDialect=3")}));
    EXPECT_TRUE(ib->IsComplete());
    EXPECT_FALSE(d.GetItem(1)->IsComplete());

    d.Remove(d.GetItem(1));
    d.SaveToFile();
    EXPECT_EQ(text("drivers.ini"),
              QStringLiteral("[Interbase]\r\nGetDriverFunc=getSQLDriverINTERBASE\r\nLibraryName=dbxint30.dll\r\n"
                             "VendorLib=GDS32.DLL\r\nBlobSize=-1\r\nvendorlib=lower\r\nSQLDialect=3\r\n"));

    // A missing file reads as an empty list.
    TConDrivers none;
    none.SetFileName(file("nothing.ini"));
    EXPECT_TRUE(none.LoadFromFile());
    EXPECT_EQ(none.Count(), 0);
}

TEST_F(Connections, PasswordsAreStoredOnlyProtected)
{
    writeAll(file("connections.ini"),
             "[Local]\r\nDatabase=local.gdb\r\nUser_Name=SYSDBA\r\nPassword=masterkey\r\nSchemaName=\r\n"
             "DriverName=Interbase\r\nGetDriverFunc=f\r\nLibraryName=l\r\nVendorLib=v\r\ndatabase=/x.fdb\r\n"
             "[Outra]\r\nDatabase=/srv/a.fdb\r\nPassword=\r\nDriverName=Firebird\r\n");
    TRptConnections c;
    ASSERT_TRUE(c.LoadFromFile());
    ASSERT_EQ(c.Count(), 2);
    TRptConnection* local = c.GetItem(0);
    EXPECT_EQ(local->Password, QStringLiteral("masterkey")); // clear text of an older file
    EXPECT_EQ(local->Database, QStringLiteral("local.gdb"));
    EXPECT_EQ(local->driver->parameters, QStringList{QStringLiteral("database=/x.fdb")});
    EXPECT_EQ(local->BuildParams(),
              (QStringList{QStringLiteral("Database=local.gdb"), QStringLiteral("User_Name=SYSDBA"),
                           QStringLiteral("Password=masterkey"), QStringLiteral("database=/x.fdb")}));

    c.SavePasswords = true;
    c.SaveToFile();
    const QString saved = text("connections.ini");
    EXPECT_FALSE(saved.contains(QStringLiteral("masterkey")));
    EXPECT_TRUE(saved.contains(QStringLiteral("Password=prot1:")));
    EXPECT_TRUE(saved.startsWith(QStringLiteral("[Local]\r\nDatabase=local.gdb\r\nUser_Name=SYSDBA\r\nPassword=prot1:")));
    EXPECT_TRUE(saved.endsWith(QStringLiteral("\r\nSchemaName=\r\nDriverName=Firebird\r\nGetDriverFunc=\r\n"
                                              "LibraryName=\r\nVendorLib=\r\n")));
    TRptConnections back;
    back.LoadFromFile();
    EXPECT_EQ(back.GetItem(0)->Password, QStringLiteral("masterkey"));

    // With saving off the key stays, empty.
    c.SavePasswords = false;
    c.Remove(c.GetItem(1));
    c.SaveToFile();
    EXPECT_EQ(text("connections.ini"),
              QStringLiteral("[Local]\r\nDatabase=local.gdb\r\nUser_Name=SYSDBA\r\nPassword=\r\nSchemaName=\r\n"
                             "DriverName=Interbase\r\nGetDriverFunc=f\r\nLibraryName=l\r\nVendorLib=v\r\n"
                             "database=/x.fdb\r\n"));
    back.LoadFromFile();
    ASSERT_EQ(back.Count(), 1);
    EXPECT_EQ(back.GetItem(0)->Password, QString());

    // A protected value another key sealed reads as empty.
    plat::DataProtector other(home.file(QStringLiteral("elsewhere")));
    writeAll(file("connections.ini"), "[X]\r\nPassword=" + plat::toCp1252(other.protect(QStringLiteral("s"))) + "\r\n");
    back.LoadFromFile();
    EXPECT_EQ(back.GetItem(0)->Password, QString());
}

// A password sealed under a key that is gone or damaged cannot be opened;
// saving the list must not erase it. The user is told once per load, and a
// new password typed in replaces the kept one.
TEST_F(Connections, APasswordThatCannotBeOpenedIsKeptAndTheUserTold)
{
    const QString sealed = plat::protect(QStringLiteral("segredo"));
    const QByteArray key = readAll(plat::perUserDataFolder() + QStringLiteral("protection.key"));
    writeAll(file("connections.ini"), "[Servidor]\r\nDatabase=db:/x.fdb\r\nPassword=" + plat::toCp1252(sealed) +
                                          "\r\nDriverName=Firebird\r\n[Outra]\r\nPassword=prot1:AAAA\r\n");
    const QString keyFile = plat::perUserDataFolder() + QStringLiteral("protection.key");
    for (const char* damage : {"missing", "damaged"}) {
        QFile::remove(keyFile);
        if (QByteArray(damage) == "damaged")
            writeAll(keyFile, "short");
        auto boxes = std::make_shared<plat::ScriptedMessageBoxHandler>();
        auto previous = plat::setMessageBoxHandler(boxes);
        TRptConnections c;
        c.SavePasswords = true;
        ASSERT_TRUE(c.LoadFromFile());
        plat::setMessageBoxHandler(previous);
        EXPECT_EQ(c.GetItem(0)->Password, QString()) << damage;
        ASSERT_EQ(boxes->shown.size(), 1u) << damage;
        EXPECT_TRUE(boxes->shown[0].text.contains(QStringLiteral("\"Servidor\""))) << damage;
        EXPECT_TRUE(boxes->shown[0].text.contains(QStringLiteral("\"Outra\""))) << damage;

        c.SaveToFile();
        const QString saved = text("connections.ini");
        EXPECT_TRUE(saved.contains(QStringLiteral("Password=") + sealed + QStringLiteral("\r\n"))) << damage;
        EXPECT_TRUE(saved.contains(QStringLiteral("Password=prot1:AAAA\r\n"))) << damage;
    }
    // With the key back the kept value opens again.
    writeAll(keyFile, key);
    TRptConnections c;
    ASSERT_TRUE(c.LoadFromFile());
    EXPECT_EQ(c.GetItem(0)->Password, QStringLiteral("segredo"));

    // A new password replaces what could not be opened.
    QFile::remove(keyFile);
    TRptConnections d;
    d.SavePasswords = true;
    auto boxes = std::make_shared<plat::ScriptedMessageBoxHandler>();
    auto previous = plat::setMessageBoxHandler(boxes);
    d.LoadFromFile();
    plat::setMessageBoxHandler(previous);
    d.GetItem(0)->Password = QStringLiteral("nova");
    d.SaveToFile();
    TRptConnections back;
    back.LoadFromFile();
    EXPECT_EQ(back.GetItem(0)->Password, QStringLiteral("nova"));
}

TEST_F(Connections, NamesThatWouldCorruptTheFileAreRefusedAndTheFileKept)
{
    TRptConnections c;
    c.AddNew()->name = QStringLiteral("Boa");
    c.SaveToFile();
    const QByteArray before = readAll(file("connections.ini"));

    for (const char* bad : {"a]b", "[x", "a=b", "linha\nnova", " espaço", "", "boa"}) {
        TRptConnections list;
        list.AddNew()->name = QStringLiteral("Boa");
        list.AddNew()->name = QString::fromUtf8(bad);
        EXPECT_THROW(list.SaveToFile(), EConnectionsError) << bad;
        EXPECT_EQ(readAll(file("connections.ini")), before) << bad;
    }
    TConDrivers d;
    d.AddNew()->name = QStringLiteral("[Odbc]");
    EXPECT_THROW(d.SaveToFile(), EConnectionsError);

    // A value cannot break its line.
    c.GetItem(0)->Database = QStringLiteral("a\r\n[Injected]");
    c.SaveToFile();
    TRptConnections back;
    back.LoadFromFile();
    ASSERT_EQ(back.Count(), 1);
    EXPECT_EQ(back.GetItem(0)->Database, QStringLiteral("a  [Injected]"));
}

TEST_F(Connections, ApplyPreparesTheConnectionWithoutConnecting)
{
    TRptConnections c;
    TSqlConnection sql;
    TSqlDataSet ds{&sql, {}};
    c.Apply(0); // no SQL connection: nothing
    c.SqlConnection = &sql;
    c.SqlDataSet = &ds;

    struct Case { const char* db; QString expected; } cases[] = {
        {"local", LocalDatabasePath()},
        {"LOCAL.GDB", LocalDatabasePath()},
        {"Local.Gdb", LocalDatabasePath()},
        {"/data/local.gdb", QStringLiteral("/data/local.gdb")},
        {"server:/db/x.fdb", QStringLiteral("server:/db/x.fdb")},
    };
    for (const auto& cs : cases) {
        c.Clear();
        TRptConnection* r = c.AddNew();
        r->name = QStringLiteral("X");
        r->Database = QString::fromUtf8(cs.db);
        r->SchemaName = QStringLiteral("sch");
        r->driver->name = QStringLiteral("Interbase");
        r->driver->LibraryName = QStringLiteral("dbxint30.dll");
        r->driver->AddParam(QStringLiteral("database"), QStringLiteral("as-written"));
        c.Apply(0);
        // The connection keeps what it was given; only connecting resolves.
        EXPECT_EQ(sql.ParamValue(QStringLiteral("Database")), QString::fromUtf8(cs.db));
        EXPECT_EQ(sql.ConnectDatabaseName(), cs.expected) << cs.db;
        EXPECT_EQ(sql.ParamValue(QStringLiteral("database")), QStringLiteral("as-written"));
        EXPECT_EQ(sql.LibraryName, QStringLiteral("dbxint30.dll"));
        EXPECT_EQ(ds.SchemaName, QStringLiteral("sch"));
        EXPECT_FALSE(sql.Connected());
    }
    sql.DriverName.clear();
    c.Apply(5);
    c.GetItem(0)->driver.reset();
    c.Apply(0);
    EXPECT_TRUE(sql.DriverName.isEmpty());
}

TEST_F(Connections, LocalConnectionReachesTheSeededPerUserDatabase)
{
    plat::copyDataFolderOnFirstRun(home.file(QStringLiteral("fresh/Pelmoric Ravuna")),
                                   testsupport::programFile(QStringLiteral("fti")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.file(QStringLiteral("fresh"))));
    ASSERT_TRUE(QFile::exists(LocalDatabasePath()));

    TRptConnections c;
    TSqlConnection sql;
    c.SqlConnection = &sql;
    TRptConnection* r = c.AddNew();
    r->Database = QStringLiteral("local");
    r->driver->name = QStringLiteral("Interbase");
    c.Apply(0);
    sql.Open();
    QSqlQuery q(sql.Database());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM PRODUTOS")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 5);
}

TEST_F(Connections, ALabelStoresLocalAndEachUserOpensTheirOwnDatabase)
{
    // Two users, each with the seeded local database of their own folder.
    const QString first = home.file(QStringLiteral("ana")), second = home.file(QStringLiteral("bruno"));
    for (const QString& user : {first, second})
        plat::copyDataFolderOnFirstRun(user + QStringLiteral("/Pelmoric Ravuna"),
                                       testsupport::programFile(QStringLiteral("fti")));

    qputenv("XDG_DATA_HOME", QFile::encodeName(first));
    TRptConnections c;
    TSqlConnection sql;
    TSqlDataSet ds{&sql, {}};
    c.SqlConnection = &sql;
    c.SqlDataSet = &ds;
    TRptConnection* r = c.AddNew();
    r->Database = QStringLiteral("Local.gdb");
    r->driver->name = QStringLiteral("Interbase");
    c.Apply(0);
    sql.Open();
    EXPECT_EQ(sql.Database().databaseName(), first + QStringLiteral("/Pelmoric Ravuna/local.gdb"));

    TScripting script;
    TResultSetManager saving(&ds, &script);
    pugi::xml_document doc;
    saving.WriteXml(doc.append_child("root"));
    const QString params = xmlu::text(doc.child("root").child("database").child("connection").child("params"));
    EXPECT_TRUE(params.contains(QStringLiteral("Database=Local.gdb"))) << params.toStdString();
    EXPECT_FALSE(params.contains(QStringLiteral("Pelmoric"))) << params.toStdString();

    // The other user opens the same label.
    qputenv("XDG_DATA_HOME", QFile::encodeName(second));
    TSqlConnection other;
    TSqlDataSet otherDs{&other, {}};
    TResultSetManager reading(&otherDs, &script);
    reading.ReadXml(doc.child("root"));
    other.Open();
    EXPECT_EQ(other.Database().databaseName(), second + QStringLiteral("/Pelmoric Ravuna/local.gdb"));
    QSqlQuery q(other.Database());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM PRODUTOS")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 5);

    // A command line names its database exactly: "LOCAL" is no alias there.
    other.Close();
    other.ResolveLocalDatabase = false;
    other.Params = {QStringLiteral("Database=LOCAL")};
    EXPECT_EQ(other.ConnectDatabaseName(), QStringLiteral("LOCAL"));
}
