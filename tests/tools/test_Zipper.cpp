#include "ToolsTestSupport.h"
#include "TestSupport.h"
#include "UZipper.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <zip.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

using testsupport::TempDir;
using toolstest::Put;
using toolstest::Snapshot;

namespace {

struct Entry {
    std::string name;
    std::string data;
    bool symlink = false;
};

// An archive written entry by entry, names exactly as given.
void MakeArchive(const QString& path, const std::vector<Entry>& entries)
{
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(za, nullptr);
    for (const Entry& e : entries) {
        zip_source_t* src = zip_source_buffer(za, e.data.data(), e.data.size(), 0);
        const zip_int64_t idx = zip_file_add(za, e.name.c_str(), src, ZIP_FL_ENC_RAW);
        ASSERT_GE(idx, 0) << e.name;
        if (e.symlink)
            zip_file_set_external_attributes(za, zip_uint64_t(idx), 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16);
    }
    ASSERT_EQ(zip_close(za), 0);
}

// Stored names and contents.
std::vector<std::pair<std::string, std::string>> ReadArchive(const QString& path)
{
    std::vector<std::pair<std::string, std::string>> out;
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!za)
        return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(za, zip_uint64_t(i), 0, &st);
        std::string data(st.size, '\0');
        zip_file_t* f = zip_fopen_index(za, zip_uint64_t(i), 0);
        zip_fread(f, data.data(), data.size());
        zip_fclose(f);
        out.emplace_back(st.name, data);
    }
    zip_discard(za);
    return out;
}

QByteArray Random(int size, unsigned seed)
{
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        b[i] = char(seed >> 16);
    }
    return b;
}

} // namespace

TEST(Zipper, SafeRelativePath)
{
    const std::pair<const char*, const char*> cases[] = {
        {"a/b/c.txt", "a/b/c.txt"},
        {"a\\b\\c.txt", "a/b/c.txt"}, // older archives
        {"./a//b/", "a/b"},
        {"../evil.txt", ""},
        {"a/../../evil.txt", ""},
        {"a\\..\\..\\evil.txt", ""},
        {"a/..", ""},
        {"/etc/passwd", ""},
        {"\\abs.txt", ""},
        {"C:/drive.txt", ""},
        {"c:drive.txt", ""},
        {"..foo/bar..", "..foo/bar.."}, // only whole ".." parts climb
    };
    for (const auto& [in, want] : cases)
        EXPECT_EQ(TZipper::SafeRelativePath(QString::fromUtf8(in)), QString::fromUtf8(want)) << in;
}

TEST(Zipper, NestedRoundTripIntoMissingFolderGivesTheSameTree)
{
    TempDir tmp;
    const QString src = tmp.file("origem");
    Put(src + "/raiz.txt", "raiz");
    Put(src + "/a/b/c/fundo.bin", Random(300000, 7));
    Put(src + "/a/vazio.txt", "");
    Put(src + "/ação/ímpar €.txt", "utf-8");
    Put(src + "/a/b/texto.txt", QByteArray(200000, 'x'));
    Put(src + "/a/grande.bin", Random(17 * 1024 * 1024, 3)); // streamed, not held whole

    std::vector<int> totals;
    QStringList items;
    TZipper z;
    z.OnArchiveProgress = [&](int p) { totals.push_back(p); };
    z.OnArchiveItemProgress = [&](const QString& e, int) {
        if (items.isEmpty() || items.last() != e)
            items << e;
    };
    const QString archive = tmp.file("zips/novo/backup.zip");
    QDir().mkpath(tmp.file("zips/novo"));
    z.AddFolder(archive, src);
    EXPECT_EQ(totals.back(), 100);
    EXPECT_TRUE(std::is_sorted(totals.begin(), totals.end()));
    EXPECT_EQ(items.size(), 6);

    // Relative names with "/", UTF-8 flagged so other tools read them.
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &err);
    ASSERT_NE(za, nullptr);
    EXPECT_GE(zip_name_locate(za, "a/b/c/fundo.bin", ZIP_FL_ENC_RAW), 0);
    const zip_int64_t u = zip_name_locate(za, "ação/ímpar €.txt", ZIP_FL_ENC_RAW);
    ASSERT_GE(u, 0);
    EXPECT_STREQ(zip_get_name(za, zip_uint64_t(u), ZIP_FL_ENC_STRICT), "ação/ímpar €.txt");
    zip_discard(za);

    const QString dst = tmp.file("restaurar/em/pasta nova");
    TZipper().ExtractAll(archive, dst);
    EXPECT_EQ(Snapshot(dst), Snapshot(src));
}

TEST(Zipper, BackupLeavesOutHiddenLinksSpecialFilesAndTheArchiveItself)
{
    TempDir tmp;
    const QString src = tmp.file("src");
    Put(src + "/keep.txt", "k");
    Put(src + "/.hidden.txt", "h");
    Put(src + "/.git/config", "h");
    Put(src + "/sub/.dot", "h");
    Put(tmp.file("outside/secret.txt"), "s");
    ASSERT_EQ(symlink(QFile::encodeName(tmp.file("outside/secret.txt")).constData(),
                      QFile::encodeName(src + "/link.txt").constData()), 0);
    ASSERT_EQ(symlink(QFile::encodeName(tmp.file("outside")).constData(),
                      QFile::encodeName(src + "/linkdir").constData()), 0);
    ASSERT_EQ(mkfifo(QFile::encodeName(src + "/pipe").constData(), 0600), 0);

    // The archive inside the folder it backs up, backed up twice: the
    // second run must not store the first run's archive in itself.
    const QString archive = src + "/sub/backup.zip";
    TZipper().AddFolder(archive, src);
    TZipper().AddFolder(archive, src);
    std::vector<std::string> names;
    for (const auto& [n, d] : ReadArchive(archive))
        names.push_back(n);
    EXPECT_EQ(names, std::vector<std::string>{"keep.txt"});
}

TEST(Zipper, ExistingArchiveKeepsOtherEntriesAndReplacesSamePaths)
{
    TempDir tmp;
    const QString archive = tmp.file("b.zip");
    MakeArchive(archive, {{"old/only.txt", "stays"}, {"dir\\same.txt", "old backslash"}, {"top.txt", "old"}});
    const QString src = tmp.file("src");
    Put(src + "/dir/same.txt", "new");
    Put(src + "/top.txt", "new top");
    TZipper().AddFolder(archive, src);

    const auto entries = ReadArchive(archive);
    std::map<std::string, std::string> m(entries.begin(), entries.end());
    EXPECT_EQ(entries.size(), 3u);
    EXPECT_EQ(m["old/only.txt"], "stays");
    EXPECT_EQ(m["dir/same.txt"], "new");
    EXPECT_EQ(m["top.txt"], "new top");
}

TEST(Zipper, EmptyFolderStillGivesAnArchive)
{
    TempDir tmp;
    QDir().mkpath(tmp.file("empty"));
    TZipper().AddFolder(tmp.file("e.zip"), tmp.file("empty"));
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(tmp.file("e.zip")).constData(), ZIP_RDONLY, &err);
    ASSERT_NE(za, nullptr) << err;
    EXPECT_EQ(zip_get_num_entries(za, 0), 0);
    zip_discard(za);
}

// A cancelled run and a run that fails half-way both leave the archive
// exactly as it was, with no half-written file beside it.
TEST(Zipper, CancelOrFailureKeepsTheOldArchive)
{
    TempDir tmp;
    const QString archive = tmp.file("zips/b.zip");
    QDir().mkpath(tmp.file("zips"));
    MakeArchive(archive, {{"old.txt", "old contents"}});
    const QByteArray before = testsupport::readAll(archive);
    const QString src = tmp.file("src");
    for (int i = 0; i < 5; ++i)
        Put(src + QStringLiteral("/f%1.bin").arg(i), Random(100000, unsigned(i)));
    // Big enough to be read only when the writer gets to it.
    Put(src + "/f3.bin", QByteArray(17 * 1024 * 1024, 'b'));

    {
        TZipper z;
        bool stop = false;
        z.OnArchiveItemProgress = [&](const QString& e, int) { stop = stop || e == "f2.bin"; };
        z.Cancelled = [&] { return stop; };
        EXPECT_THROW(z.AddFolder(archive, src), EZipCancelled);
    }
    {
        // A file that disappears after it was listed.
        TZipper z;
        z.OnArchiveItemProgress = [&](const QString& e, int) {
            if (e == "f1.bin")
                QFile::remove(src + "/f3.bin");
        };
        EXPECT_THROW(z.AddFolder(archive, src), EZipError);
    }
    EXPECT_EQ(testsupport::readAll(archive), before);
    EXPECT_EQ(QDir(tmp.file("zips")).entryList(QDir::Files | QDir::Hidden), QStringList{"b.zip"});
}

TEST(Zipper, HostileEntriesAreNotWrittenAndLinksAreNotFollowed)
{
    TempDir tmp;
    const QString outside = tmp.file("outside");
    Put(outside + "/victim.txt", "untouched");
    const QString dst = tmp.file("dst");
    QDir().mkpath(dst);
    // Links already in the target: a folder link and a file link, both
    // pointing out of it.
    ASSERT_EQ(symlink(QFile::encodeName(outside).constData(), QFile::encodeName(dst + "/via").constData()), 0);
    ASSERT_EQ(symlink(QFile::encodeName(outside + "/victim.txt").constData(),
                      QFile::encodeName(dst + "/over.txt").constData()), 0);

    const QString archive = tmp.file("hostile.zip");
    MakeArchive(archive, {
                             {"ok/fine.txt", "fine"},
                             {"../up.txt", "x"},
                             {"a/../../up2.txt", "x"},
                             {"..\\win.txt", "x"},
                             {"/tmp/abs.txt", "x"},
                             {"C:/drive.txt", "x"},
                             {"lnk", outside.toStdString(), true},
                             {"lnk/through.txt", "x"},
                             {"via/victim.txt", "overwritten"},
                             {"over.txt", "replaced"},
                         });
    try {
        TZipper().ExtractAll(archive, dst);
        FAIL() << "refused entries must fail the run";
    } catch (const EZipError& e) {
        const QString msg = QString::fromUtf8(e.what());
        for (const char* n : {"../up.txt", "a/../../up2.txt", "..\\win.txt", "/tmp/abs.txt", "C:/drive.txt", "lnk",
                              "via/victim.txt"})
            EXPECT_TRUE(msg.contains(QString::fromUtf8(n))) << n << " in " << msg.toStdString();
        EXPECT_FALSE(msg.contains("ok/fine.txt"));
    }
    EXPECT_EQ(testsupport::readAll(dst + "/ok/fine.txt"), "fine");
    EXPECT_EQ(Snapshot(outside), (QMap<QString, QByteArray>{{"victim.txt", "untouched"}}));
    EXPECT_FALSE(QFileInfo::exists(tmp.file("up.txt")));
    EXPECT_FALSE(QFileInfo::exists(tmp.file("up2.txt")));
    EXPECT_FALSE(QFileInfo::exists(tmp.file("win.txt")));
    EXPECT_FALSE(QFileInfo(dst + "/lnk").isSymLink());
    // The file link itself was replaced by the entry, not written through.
    EXPECT_FALSE(QFileInfo(dst + "/over.txt").isSymLink());
    EXPECT_EQ(testsupport::readAll(dst + "/over.txt"), "replaced");
}

TEST(Zipper, ExtractFailuresNameTheArchive)
{
    TempDir tmp;
    Put(tmp.file("not.zip"), "this is no archive");
    for (const QString& archive : {tmp.file("missing.zip"), tmp.file("not.zip")}) {
        try {
            TZipper().ExtractAll(archive, tmp.file("dst"));
            ADD_FAILURE() << archive.toStdString();
        } catch (const EZipError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(archive)) << e.what();
        }
    }
}
