#include "IniFile.h"

#include "TestSupport.h"
#include "TinyFilesystem.h"

#include <QFile>
#include <QLockFile>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using plat::IniFile;

TEST(IniFile, MissingFileReadsDefaultsAndFirstWriteCreatesIt)
{
    testsupport::TempDir dir;
    IniFile ini(dir.file("a.ini"));
    EXPECT_EQ(ini.ReadString("MAIN", "x", "def"), "def");
    EXPECT_EQ(ini.ReadInteger("MAIN", "x", 7), 7);
    EXPECT_FALSE(ini.SectionExists("MAIN"));
    ini.DeleteKey("MAIN", "x");
    ini.EraseSection("MAIN");
    EXPECT_FALSE(QFile::exists(dir.file("a.ini")));

    ini.WriteString("MAIN", "x", "1");
    ini.WriteString("GRID", "grid-x", "3");
    EXPECT_EQ(testsupport::readAll(dir.file("a.ini")), QByteArray("[MAIN]\r\nx=1\r\n\r\n[GRID]\r\ngrid-x=3\r\n"));
}

TEST(IniFile, CaseTrimOrderAndForeignLinesAreKept)
{
    testsupport::TempDir dir;
    const QString path = dir.file("a.ini");
    testsupport::writeAll(path,
        "; comment\n"
        "[Main]\n"
        "  Recent-Files = |a b|?c  \n"
        "unknown=keep me\n"
        "noequals line\n"
        "\n"
        "[REPORT]\n"
        "100.0000000 50.0000000=3\n"
        "url=http://x/?a=b\n");
    IniFile ini(path);
    EXPECT_EQ(ini.ReadString("MAIN", "recent-files"), "|a b|?c");
    EXPECT_EQ(ini.ReadString("report", "100.0000000 50.0000000"), "3");
    // Only the first "=" splits; the rest belongs to the value.
    EXPECT_EQ(ini.ReadString("REPORT", "url"), "http://x/?a=b");
    EXPECT_EQ(ini.ReadSections(), QStringList({"Main", "REPORT"}));
    EXPECT_EQ(ini.ReadSection("main"), QStringList({"Recent-Files", "unknown"}));
    EXPECT_EQ(ini.ReadSectionValues("REPORT"), QStringList({"100.0000000 50.0000000=3", "url=http://x/?a=b"}));

    ini.WriteString("main", "RECENT-FILES", "z");
    ini.WriteString("MAIN", "new", "n");
    EXPECT_EQ(testsupport::readAll(path), QByteArray(
        "; comment\n"
        "[Main]\n"
        "RECENT-FILES=z\n"
        "unknown=keep me\n"
        "noequals line\n"
        "new=n\n"
        "\n"
        "[REPORT]\n"
        "100.0000000 50.0000000=3\n"
        "url=http://x/?a=b\n"));
}

TEST(IniFile, CrLfAndALoneCrEndLinesAlike)
{
    testsupport::TempDir dir;
    const struct { const char* name; const char* bytes; } cases[] = {
        {"crlf", "[MAIN]\r\na=1\r\nb=2\r\n[GRID]\r\ngrid-x=4\r\n"},
        {"lf", "[MAIN]\na=1\nb=2\n[GRID]\ngrid-x=4\n"},
        {"cr", "[MAIN]\ra=1\rb=2\r[GRID]\rgrid-x=4\r"},
        {"mixed", "[MAIN]\ra=1\r\nb=2\n[GRID]\rgrid-x=4"},
    };
    for (const auto& c : cases) {
        const QString path = dir.file(QString::fromLatin1(c.name) + ".ini");
        testsupport::writeAll(path, c.bytes);
        IniFile ini(path);
        EXPECT_EQ(ini.ReadString("MAIN", "a"), "1") << c.name;
        EXPECT_EQ(ini.ReadString("MAIN", "b"), "2") << c.name;
        EXPECT_EQ(ini.ReadInteger("GRID", "grid-x", 0), 4) << c.name;
        EXPECT_EQ(ini.ReadSection("MAIN"), QStringList({"a", "b"})) << c.name;
        // A rewrite keeps every line as its own line.
        ini.WriteString("MAIN", "a", "9");
        IniFile again(path);
        EXPECT_EQ(again.ReadString("MAIN", "a"), "9") << c.name;
        EXPECT_EQ(again.ReadString("MAIN", "b"), "2") << c.name;
        EXPECT_EQ(again.ReadInteger("GRID", "grid-x", 0), 4) << c.name;
    }
}

TEST(IniFile, DeleteAndErase)
{
    testsupport::TempDir dir;
    IniFile ini(dir.file("a.ini"));
    ini.WriteString("A", "k1", "1");
    ini.WriteString("A", "k2", "2");
    ini.WriteString("B", "k", "b");
    ini.DeleteKey("a", "K1");
    EXPECT_FALSE(ini.ValueExists("A", "k1"));
    EXPECT_TRUE(ini.ValueExists("A", "k2"));
    ini.EraseSection("a");
    EXPECT_FALSE(ini.SectionExists("A"));
    EXPECT_EQ(ini.ReadString("B", "k"), "b");
    // A value may be empty and still exist.
    ini.WriteString("B", "empty", "");
    EXPECT_TRUE(ini.ValueExists("B", "empty"));
    EXPECT_EQ(ini.ReadString("B", "empty", "def"), "");
}

TEST(IniFile, TypedValues)
{
    testsupport::TempDir dir;
    const QString path = dir.file("a.ini");
    testsupport::writeAll(path,
        "[S]\nint=42\nneg=-3\nbad=12a\nhuge=99999999999\n"
        "b2=2\nb0=0\nbx=yes\n"
        "fpoint=3.5\nfcomma=3,5\nfinf=inf\nfnan=nan\nfhex=0x10\nfexp=1e3\n");
    IniFile ini(path);
    struct { const char* key; int def; int want; } ints[] = {
        {"int", 0, 42}, {"neg", 0, -3}, {"bad", 9, 9}, {"huge", 9, 9}, {"missing", 5, 5}};
    for (auto c : ints)
        EXPECT_EQ(ini.ReadInteger("S", c.key, c.def), c.want) << c.key;

    struct { const char* key; bool def; bool want; } bools[] = {
        {"b2", false, true}, {"b0", true, false}, {"bx", true, true}, {"bx", false, false}, {"missing", true, true}};
    for (auto c : bools)
        EXPECT_EQ(ini.ReadBool("S", c.key, c.def), c.want) << c.key;

    struct { const char* key; double want; } floats[] = {
        {"fpoint", 3.5}, {"fcomma", 3.5}, {"finf", -1}, {"fnan", -1}, {"fhex", -1}, {"fexp", 1000}, {"int", 42}};
    for (auto c : floats)
        EXPECT_DOUBLE_EQ(ini.ReadFloat("S", c.key, -1), c.want) << c.key;

    ini.WriteFloat("S", "w1", 20);
    ini.WriteFloat("S", "w2", 3.5);
    ini.WriteFloat("S", "w3", 0.1 + 0.2);
    ini.WriteBool("S", "w4", true);
    ini.WriteInteger("S", "w5", -7);
    EXPECT_EQ(ini.ReadString("S", "w1"), "20");
    EXPECT_EQ(ini.ReadString("S", "w2"), "3.5");
    EXPECT_EQ(ini.ReadString("S", "w3"), "0.3");
    EXPECT_EQ(ini.ReadString("S", "w4"), "1");
    EXPECT_EQ(ini.ReadInteger("S", "w5", 0), -7);
}

TEST(IniFile, Cp1252OnDiskAndLineBreaksCannotSplitALine)
{
    testsupport::TempDir dir;
    const QString path = dir.file("a.ini");
    IniFile ini(path);
    ini.WriteString("Seção", "Descrição", QString::fromUtf8("Atenção €"));
    ini.WriteString("S", "multi", "a\r\nb\nc");
    const QByteArray bytes = testsupport::readAll(path);
    EXPECT_TRUE(bytes.contains("[Se\xE7\xE3o]"));
    EXPECT_TRUE(bytes.contains("Descri\xE7\xE3o=Aten\xE7\xE3o \x80"));
    EXPECT_EQ(ini.ReadString("SEÇÃO", "descrição"), QString::fromUtf8("Atenção €"));
    EXPECT_EQ(ini.ReadString("S", "multi"), "a  b c");
    EXPECT_EQ(ini.ReadSection("S"), QStringList({"multi"}));
}

TEST(IniFile, TwoWritersSharingAFileLoseNothing)
{
    testsupport::TempDir dir;
    const QString path = dir.file("a.ini");
    IniFile a(path), b(path);
    a.WriteString("MAIN", "x", "1");
    b.WriteString("MAIN", "y", "2");
    a.WriteString("GRID", "z", "3");
    IniFile c(path);
    EXPECT_EQ(c.ReadString("MAIN", "x"), "1");
    EXPECT_EQ(c.ReadString("MAIN", "y"), "2");
    EXPECT_EQ(c.ReadString("GRID", "z"), "3");
    EXPECT_FALSE(QFile::exists(path + ".lock"));
}

TEST(IniFile, WriteIntoMissingFolderThrows)
{
    testsupport::TempDir dir;
    const QString path = dir.file("no-such-folder/a.ini");
    IniFile ini(path);
    try {
        ini.WriteString("A", "b", "c");
        FAIL() << "written";
    } catch (const plat::IniFileError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), "Não foi possível gravar o arquivo \"" + path + "\".");
    }
}

// Every way a write can go wrong leaves the old file as it was and reaches
// the caller; none of them may be mistaken for an empty file and replaced.
TEST(IniFile, AFailedWriteKeepsTheOldFile)
{
    const QByteArray old = "[A]\r\nk=old\r\nother=1\r\n";
    {
        // A full disk: the small change fits the write buffer, so only the
        // flush meets ENOSPC.
        testsupport::TinyFilesystem fs;
        if (!fs.ok())
            GTEST_SKIP() << fs.error().toStdString();
        const QString path = fs.file("a.ini");
        testsupport::writeAll(path, old);
        ASSERT_TRUE(fs.fill());
        IniFile ini(path);
        EXPECT_THROW(ini.WriteString("A", "k", "new"), plat::IniFileError);
        EXPECT_EQ(testsupport::readAll(path), old);
        fs.release();
        ini.WriteString("A", "k", "new");
        EXPECT_EQ(ini.ReadString("A", "k"), "new");
    }
    {
        // A file that exists but cannot be read.
        testsupport::TempDir dir;
        const QString path = dir.file("a.ini");
        testsupport::writeAll(path, old);
        QFile::setPermissions(path, QFileDevice::Permissions());
        {
            testsupport::WithoutFileOverride asUser;
            IniFile ini(path);
            EXPECT_EQ(ini.ReadString("A", "k", "def"), "def");
            EXPECT_THROW(ini.WriteString("A", "k", "new"), plat::IniFileError);
            EXPECT_THROW(ini.DeleteKey("A", "k"), plat::IniFileError);
        }
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        EXPECT_EQ(testsupport::readAll(path), old);
    }
    {
        // Another program holds the lock past the timeout.
        testsupport::TempDir dir;
        const QString path = dir.file("a.ini");
        testsupport::writeAll(path, old);
        QLockFile other(path + ".lock");
        ASSERT_TRUE(other.tryLock(0));
        IniFile ini(path);
        try {
            ini.WriteString("A", "k", "new");
            ADD_FAILURE() << "written";
        } catch (const plat::IniFileError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).endsWith("está bloqueado por outro programa; nada foi gravado."))
                << e.what();
        }
        EXPECT_EQ(testsupport::readAll(path), old);
    }
}

TEST(IniFile, ConcurrentWritersLoseNoUpdate)
{
    testsupport::TempDir dir;
    const QString path = dir.file("shared.ini");
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&, t] {
            IniFile ini(path);
            for (int i = 0; i < 25; ++i)
                ini.WriteInteger(QString("T%1").arg(t), QString("k%1").arg(i), i);
        });
    for (auto& w : writers)
        w.join();
    IniFile ini(path);
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(ini.ReadSection(QString("T%1").arg(t)).size(), 25) << t;
}
