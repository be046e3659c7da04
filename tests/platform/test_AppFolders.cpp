#include "AppFolders.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

struct EnvGuard {
    explicit EnvGuard(const char* name) : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {}
    ~EnvGuard()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
    const char* name_;
    bool had_;
    QByteArray old_;
};

} // namespace

TEST(AppFolders, PerUserFolderFollowsXdgDataHome)
{
    EnvGuard g("XDG_DATA_HOME"), h("HOME");
    qputenv("XDG_DATA_HOME", "/tmp/xdg");
    EXPECT_EQ(plat::perUserDataFolder(), "/tmp/xdg/Pelmoric Ravuna/");
    // A relative value is not a valid base directory and is ignored.
    qputenv("XDG_DATA_HOME", "relative/dir");
    qputenv("HOME", "/home/someone");
    EXPECT_EQ(plat::perUserDataFolder(), "/home/someone/.local/share/Pelmoric Ravuna/");
    qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(plat::perUserDataFolder(), "/home/someone/.local/share/Pelmoric Ravuna/");
}

TEST(AppFolders, SeedCopiesPlainFilesTheFolderLacksAndNeverReplaces)
{
    testsupport::TempDir dir;
    const QString seed = dir.file("prog/fti");
    QDir().mkpath(seed + "/sub");
    testsupport::writeAll(seed + "/local.gdb", "db");
    testsupport::writeAll(seed + "/pages.ini", "[A4]\r\n");
    testsupport::writeAll(seed + "/sub/nested.txt", "no");
    ASSERT_EQ(::symlink("/etc/passwd", QFile::encodeName(seed + "/link").constData()), 0);

    const QString user = dir.file("home/.local/share/Pelmoric Ravuna");
    EXPECT_TRUE(plat::copyDataFolderOnFirstRun(user, seed));
    EXPECT_EQ(testsupport::readAll(user + "/local.gdb"), "db");
    EXPECT_TRUE(QFile::exists(user + "/pages.ini"));
    EXPECT_FALSE(QFile::exists(user + "/sub"));
    EXPECT_FALSE(QFileInfo::exists(user + "/link"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(user).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(QDir(user).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"local.gdb", "pages.ini"}))
        << "no copy left half-named";

    // A second start keeps what the user has and brings back only what is
    // missing.
    testsupport::writeAll(user + "/local.gdb", "the user's rows");
    QFile::remove(user + "/pages.ini");
    EXPECT_TRUE(plat::copyDataFolderOnFirstRun(user, seed));
    EXPECT_EQ(testsupport::readAll(user + "/local.gdb"), "the user's rows");
    EXPECT_EQ(testsupport::readAll(user + "/pages.ini"), "[A4]\r\n");
    EXPECT_FALSE(plat::copyDataFolderOnFirstRun(user, seed)) << "nothing left to copy";

    // A folder another program made empty before any seeding still gets
    // every seed file.
    const QString early = dir.file("early/Pelmoric Ravuna");
    ASSERT_TRUE(plat::makeUserFolder(early));
    EXPECT_TRUE(plat::copyDataFolderOnFirstRun(early, seed));
    EXPECT_EQ(testsupport::readAll(early + "/local.gdb"), "db");
    EXPECT_TRUE(QFile::exists(early + "/pages.ini"));

    // Without a seed folder the new folder stays empty.
    const QString other = dir.file("other/Pelmoric Ravuna");
    EXPECT_TRUE(plat::copyDataFolderOnFirstRun(other, plat::seedFolder(dir.file("nowhere/"))));
    EXPECT_TRUE(QDir(other).exists());
    EXPECT_TRUE(QDir(other).isEmpty());
}

TEST(AppFolders, SeedFolderBesideTheProgramThenInstalledShare)
{
    testsupport::TempDir dir;
    QDir().mkpath(dir.file("prefix/bin"));
    QDir().mkpath(dir.file("prefix/share/ravuna/fti"));
    EXPECT_EQ(plat::seedFolder(dir.file("prefix/bin/")), dir.file("prefix/share/ravuna/fti"));
    QDir().mkpath(dir.file("prefix/bin/fti"));
    EXPECT_EQ(plat::seedFolder(dir.file("prefix/bin/")), dir.file("prefix/bin/fti"));
    EXPECT_TRUE(plat::programFolder().endsWith('/'));
    EXPECT_TRUE(QFileInfo(plat::programFolder()).isDir());
}

TEST(AppFolders, OpenWithShellRefusesMissingFiles)
{
    EXPECT_FALSE(plat::openWithShell("/no/such/file.pdf"));
    EXPECT_FALSE(plat::openWithShell("relative-missing.txt"));
}
