// Splitting the command line's connection text and applying it to the
// main connection by position.

#include "UConnectionString.h"

#include "App.UI.FrmMain.h"
#include "AppFolders.h"
#include "TestSupport.h"
#include "UMainDataModule.h"
#include "USqlConnection.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace tessik;

TEST(SplitQuoted, Cases)
{
    struct Case {
        QString text;
        QStringList parts;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"a", {"a"}},
        {"a b c", {"a", "b", "c"}},
        {"a  b", {"a", "", "b"}},
        {"a ", {"a"}},
        {" a", {"", "a"}},
        {"'/home/x/Meus dados/base.fdb' SYSDBA", {"/home/x/Meus dados/base.fdb", "SYSDBA"}},
        {"a 'b c'", {"a", "b c"}},
        {"x'y z'w v", {"xy zw", "v"}},
        {"''", {""}},
        {"'a b", {"a b"}},
        {"abc", {"abc"}},
    };
    for (const Case& c : cases) {
        QStringList parts;
        SplitQuoted(c.text, ' ', '\'', parts);
        EXPECT_EQ(parts, c.parts) << c.text.toStdString();
    }
}

TEST(SplitQuoted, AppendsBehindEarlierParts)
{
    TMainDataModule dm(TDataModuleBuild::Compiler, nullptr);
    TFrmCAMain run(dm, [](const QString&) {});
    run.ParseCommandLine({"x.lfx", "-c", "U", "f lib", "-c", "A", "vendor db"});
    EXPECT_EQ(run.FConnParts, QStringList({"f", "lib", "vendor", "db"}));
    // The last "-c" decides the connection mode.
    EXPECT_TRUE(run.FUseFileConnection);

    struct Case {
        QStringList args;
        bool useFile;
    };
    const std::vector<Case> cases = {
        {{"x.lfx"}, true},
        {{"x.lfx", "-c", "u"}, false},
        {{"x.lfx", "-c", "A", "s"}, true},
        {{"x.lfx", "-c", "X", "s"}, true},
        {{"x.lfx", "-C", "U", "s"}, false},
        {{"x.lfx", "-c", "U", "s", "-c", "A"}, true},
        {{"x.lfx", "-c", "A", "s", "-c", "u"}, false},
        {{"x.lfx", "-c", "U", "s", "-c", "X", "t"}, true},
        {{"x.lfx", "-c", "U", "s", "-c"}, false},
    };
    for (const Case& c : cases) {
        run.ParseCommandLine(c.args);
        EXPECT_EQ(run.FUseFileConnection, c.useFile) << c.args.join(' ').toStdString();
    }
}

class ApplyConnection : public ::testing::Test {
protected:
    void SetUp() override { setenv("XDG_DATA_HOME", home.path().toLocal8Bit().constData(), 1); }

    void apply(const QStringList& parts) { ApplyConnectionString(parts, conn, ds); }

    testsupport::TempDir home;
    TSqlConnection conn;
    TSqlDataSet ds;
};

TEST_F(ApplyConnection, PartsByPosition)
{
    const QString local = plat::perUserDataFolder() + "local.gdb";
    struct Case {
        const char* name;
        QStringList parts;
        QString func, lib, vendor, schema;
        QStringList params;
    };
    const std::vector<Case> cases = {
        {"nothing: driver name and empty parameters", {}, "keep", "keep", "keep", "keep", {}},
        {"three parts: only the driver properties",
         {"getSQLDriverINTERBASE", "dbxint.dll", "fbclient.dll"},
         "getSQLDriverINTERBASE",
         "dbxint.dll",
         "fbclient.dll",
         "keep",
         {}},
        {"all positions",
         {"f", "l", "v", "/dados/base.fdb", "ana", "segredo", "VENDAS", "RoleName=GERENTE", "HostName=db"},
         "f",
         "l",
         "v",
         "VENDAS",
         {"Database=/dados/base.fdb", "User_Name=ana", "Password=segredo", "RoleName=GERENTE", "HostName=db"}},
        {"local", {"f", "l", "v", "local"}, "f", "l", "v", "keep", {"Database=" + local}},
        {"local.gdb", {"f", "l", "v", "local.gdb"}, "f", "l", "v", "keep", {"Database=" + local}},
        {"LOCAL is a name like any other", {"f", "l", "v", "LOCAL"}, "f", "l", "v", "keep", {"Database=LOCAL"}},
        {"quotes and commas stay inside their parameter",
         {"f", "l", "v", "db", "ana", "a\",\"Database=/outra.fdb", "", "X=1,2"},
         "f",
         "l",
         "v",
         "",
         {"Database=db", "User_Name=ana", "Password=a\",\"Database=/outra.fdb", "X=1,2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        conn.DriverName = "Firebird";
        conn.GetDriverFunc = conn.LibraryName = conn.VendorLib = ds.SchemaName = "keep";
        conn.Params = QStringList{"Database=/old.fdb", "User_Name=old"};
        apply(c.parts);
        EXPECT_EQ(conn.DriverName, "user_custom");
        EXPECT_EQ(conn.GetDriverFunc, c.func);
        EXPECT_EQ(conn.LibraryName, c.lib);
        EXPECT_EQ(conn.VendorLib, c.vendor);
        EXPECT_EQ(ds.SchemaName, c.schema);
        EXPECT_EQ(conn.Params, c.params);
    }
    // The injected text never becomes a second database parameter.
    EXPECT_EQ(conn.ParamValue("Database"), "db");
}

TEST(CommandLineDriver, EntryFunctionOrLibraryChoosesTheDriver)
{
    struct Case {
        QString func, lib, qt;
    };
    const std::vector<Case> cases = {
        {"getSQLDriverINTERBASE", "dbxint.dll", "QIBASE"},
        {"getSQLDriverFIREBIRD", "", "QIBASE"},
        {"", "dbxfb.dll", "QIBASE"},
        {"", "C:\\Arquivos\\DBXINT30.DLL", "QIBASE"},
        {"getSQLDriverSQLITE", "", "QSQLITE"},
        {"firebird", "", "QIBASE"},
        {"", "", ""},
        {"getSQLDriverORACLE", "dbxora.dll", ""},
        {"", "/tmp/evil.so", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TSqlConnection::QtDriverForEntry(c.func, c.lib), c.qt)
            << c.func.toStdString() << " / " << c.lib.toStdString();
}
