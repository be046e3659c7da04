#include "ToolsTestSupport.h"
#include "TestSupport.h"
#include "UZipper.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <zip.h>
#include <zlib.h>

#include <dirent.h>
#include <fcntl.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace bokzan;

using testsupport::TempDir;
using toolstest::Put;
using toolstest::Snapshot;

namespace {

struct Entry {
    std::string name;
    std::string data;
    bool symlink = false;
    bool dos = false; // made on a system other than Unix
    zip_uint32_t unixMode = 0;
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
        if (e.unixMode)
            zip_file_set_external_attributes(za, zip_uint64_t(idx), 0, ZIP_OPSYS_UNIX, e.unixMode << 16);
        if (e.dos)
            zip_file_set_external_attributes(za, zip_uint64_t(idx), 0, ZIP_OPSYS_DOS, 0);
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

TEST(Zipper, RestoredPath)
{
    struct Case {
        const char* stored;
        bool unix;
        const char* want;
    };
    const Case cases[] = {
        {"a/b/c.txt", true, "a/b/c.txt"},
        {"a\\b\\c.txt", false, "a/b/c.txt"}, // older Windows archives
        {"a\\b\\c.txt", true, "a\\b\\c.txt"}, // a Linux name
        {"./a//b/", true, "a/b"},
        {"../evil.txt", true, ""},
        {"a/../../evil.txt", true, ""},
        {"a\\..\\..\\evil.txt", false, ""},
        {"..\\evil.txt", true, "..\\evil.txt"}, // one name, inside the folder
        {"a/..", true, ""},
        {"/etc/passwd", true, ""},
        {"/etc/passwd", false, ""},
        {"\\abs.txt", false, ""},
        {"C:/drive.txt", false, ""},
        {"c:drive.txt", false, ""},
        {"c:olon.txt", true, "c:olon.txt"},
        {"..foo/bar..", true, "..foo/bar.."}, // only whole ".." parts climb
    };
    for (const Case& c : cases)
        EXPECT_EQ(TZipper::RestoredPath(c.stored, c.unix), QByteArray(c.want)) << c.stored << " unix " << c.unix;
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
    MakeArchive(archive,
                {{"old/only.txt", "stays"}, {"dir\\same.txt", "old backslash", false, true}, {"top.txt", "old"}});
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
                             {"..\\win.txt", "x", false, true},
                             {"/tmp/abs.txt", "x"},
                             {"C:/drive.txt", "x", false, true},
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

namespace {

struct RawFile {
    std::string data;
    mode_t mode;
    time_t mtime;
    bool operator==(const RawFile&) const = default;
};

// Every file below `root` by its name bytes, with its permission bits and
// modification time; names that aren't UTF-8 stay apart.
void RawTree(const std::string& root, const std::string& prefix, std::map<std::string, RawFile>& out)
{
    DIR* d = opendir(root.c_str());
    if (!d)
        return;
    while (dirent* e = readdir(d)) {
        const std::string n = e->d_name;
        if (n == "." || n == "..")
            continue;
        const std::string full = root + "/" + n;
        struct stat st;
        lstat(full.c_str(), &st);
        if (S_ISDIR(st.st_mode)) {
            RawTree(full, prefix + n + "/", out);
        } else {
            std::string bytes;
            if (FILE* f = fopen(full.c_str(), "rb")) {
                char buf[4096];
                for (size_t k; (k = fread(buf, 1, sizeof buf, f)) > 0;)
                    bytes.append(buf, k);
                fclose(f);
            }
            out[prefix + n] = {bytes, st.st_mode & 07777, st.st_mtime};
        }
    }
    closedir(d);
}

std::map<std::string, RawFile> RawTree(const QString& root)
{
    std::map<std::string, RawFile> out;
    RawTree(QFile::encodeName(root).toStdString(), "", out);
    return out;
}

void PutRaw(const std::string& path, const std::string& data, mode_t mode, time_t mtime)
{
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    fwrite(data.data(), 1, data.size(), f);
    fclose(f);
    chmod(path.c_str(), mode);
    const timespec times[2] = {{mtime, 0}, {mtime, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

} // namespace

// What Linux allows in a name, the permission bits and the time to the
// second all come back; names that aren't UTF-8 are kept byte for byte.
TEST(Zipper, NamesModesAndTimesRoundTrip)
{
    TempDir tmp;
    const std::string src = QFile::encodeName(tmp.file("src")).toStdString();
    QDir().mkpath(tmp.file("src/bin"));
    PutRaw(src + "/\xe9.txt", "latin-1 e acute", 0644, 1234567891);
    PutRaw(src + "/\xe8.txt", "latin-1 e grave", 0644, 1234567893);
    PutRaw(src + "/back\\slash.txt", "backslash", 0644, 1600000001);
    PutRaw(src + "/c:olon.txt", "colon", 0644, 1600000003);
    PutRaw(src + "/privado.txt", "only mine", 0600, 1700000005);
    PutRaw(src + "/bin/programa", "#!/bin/sh\n", 0755, 1700000007);
    PutRaw(src + "/bin/grupo.txt", "group", 0640, 1700000009);

    const QString archive = tmp.file("b.zip");
    TZipper().AddFolder(archive, tmp.file("src"));

    // One entry per file; only UTF-8 names carry the UTF-8 flag, the
    // others keep their bytes.
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &err);
    ASSERT_NE(za, nullptr);
    EXPECT_EQ(zip_get_num_entries(za, 0), 7);
    std::map<std::string, std::string> strict; // raw name -> name as the zip rules read it
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i)
        strict[zip_get_name(za, zip_uint64_t(i), ZIP_FL_ENC_RAW)] = zip_get_name(za, zip_uint64_t(i), ZIP_FL_ENC_STRICT);
    zip_discard(za);
    EXPECT_EQ(strict["\xe9.txt"], "\xce\x98.txt"); // read as CP437: no UTF-8 flag
    EXPECT_EQ(strict["\xe8.txt"], "\xce\xa6.txt");

    const QString dst = tmp.file("dst");
    TZipper().ExtractAll(archive, dst);
    EXPECT_EQ(RawTree(dst), RawTree(tmp.file("src")));
    // Qt can't name these files to remove them.
    std::filesystem::remove_all(QFile::encodeName(tmp.path()).toStdString());
}

// Archives of other tools: names without the UTF-8 flag from Windows are
// code page 850 unless they are UTF-8; set-user and set-group bits are
// never restored; a file without stored bits gets the usual ones.
TEST(Zipper, NamesAndModesOfOtherArchives)
{
    TempDir tmp;
    const QString archive = tmp.file("outros.zip");
    MakeArchive(archive, {
                             {"a\x87\xc6o.txt", "cp850", false, true},
                             {"j\xc3\xa1.txt", "utf-8", false, true},
                             {"pasta\\dentro.txt", "dos folder", false, true},
                             {"\xe9t\xe9.txt", "unix bytes", false, false, S_IFREG | 0644},
                             {"suid", "x", false, false, S_IFREG | 06755},
                         });
    const QString dst = tmp.file("dst");
    TZipper().ExtractAll(archive, dst);
    const auto tree = RawTree(dst);
    std::vector<std::string> names;
    for (const auto& [n, f] : tree)
        names.push_back(n);
    EXPECT_EQ(names, (std::vector<std::string>{"a\xc3\xa7\xc3\xa3o.txt", "j\xc3\xa1.txt", "pasta/dentro.txt", "suid",
                                               "\xe9t\xe9.txt"}));
    EXPECT_EQ(tree.at("suid").mode, mode_t(0755));
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(tree.at("pasta/dentro.txt").mode, mode_t(0666 & ~mask));
    std::filesystem::remove_all(QFile::encodeName(tmp.path()).toStdString());
}

namespace {

void le(QByteArray& b, quint64 v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b += char(v >> (8 * i));
}

// A stored archive written by hand: one local entry, named by every
// central record, all pointing at the same bytes.
QByteArray SharedBytesArchive(const QByteArray& data, const std::vector<std::string>& names)
{
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
    QByteArray z;
    auto header = [&](quint32 sig, const std::string& name, bool central) {
        le(z, sig, 4);
        if (central)
            le(z, 20 | (3 << 8), 2); // made on Unix
        le(z, 20, 2);
        le(z, 0, 2);  // flags
        le(z, 0, 2);  // stored
        le(z, 0, 4);  // DOS time and date
        le(z, crc, 4);
        le(z, quint64(data.size()), 4);
        le(z, quint64(data.size()), 4);
        le(z, name.size(), 2);
        le(z, 0, 2); // extra
        if (central) {
            le(z, 0, 2);                        // comment
            le(z, 0, 2);                        // disk
            le(z, 0, 2);                        // internal attributes
            le(z, quint64(S_IFREG | 0644) << 16, 4);
            le(z, 0, 4);                        // local header at 0
        }
        z += QByteArray::fromStdString(name);
    };
    header(0x04034b50, names[0], false);
    z += data;
    const quint64 cd = quint64(z.size());
    for (const std::string& n : names)
        header(0x02014b50, n, true);
    le(z, 0x06054b50, 4);
    le(z, 0, 4);
    le(z, names.size(), 2);
    le(z, names.size(), 2);
    le(z, quint64(z.size()) - cd - 12, 4);
    le(z, cd, 4);
    le(z, 0, 2);
    return z;
}

// An entry handed to libzip already deflated, declaring the size given.
struct Predeflated {
    QByteArray data;
    zip_uint64_t declared = 0;
    zip_uint32_t crc = 0;
    zip_uint64_t pos = 0;
    zip_error_t error;

    static zip_int64_t cb(void* ud, void* data, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        auto* s = static_cast<Predeflated*>(ud);
        switch (cmd) {
        case ZIP_SOURCE_OPEN:
            s->pos = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            const zip_uint64_t n = std::min<zip_uint64_t>(len, zip_uint64_t(s->data.size()) - s->pos);
            memcpy(data, s->data.constData() + s->pos, n);
            s->pos += n;
            return zip_int64_t(n);
        }
        case ZIP_SOURCE_STAT: {
            auto* st = static_cast<zip_stat_t*>(data);
            zip_stat_init(st);
            st->size = s->declared;
            st->comp_size = zip_uint64_t(s->data.size());
            st->crc = s->crc;
            st->comp_method = ZIP_CM_DEFLATE;
            st->valid |= ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&s->error, data, len);
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                  ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            return 0;
        }
    }
};

void PredeflatedArchive(const QString& path, const QByteArray& content, zip_uint64_t declared)
{
    QByteArray deflated(int(compressBound(uLong(content.size()))), '\0');
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.constData()));
    z.avail_in = uInt(content.size());
    z.next_out = reinterpret_cast<Bytef*>(deflated.data());
    z.avail_out = uInt(deflated.size());
    deflate(&z, Z_FINISH);
    deflated.resize(int(z.total_out));
    deflateEnd(&z);
    Predeflated p;
    p.data = deflated;
    p.declared = declared;
    p.crc = zip_uint32_t(crc32(0, reinterpret_cast<const Bytef*>(content.constData()), uInt(content.size())));
    zip_error_init(&p.error);
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(za, nullptr);
    zip_source_t* src = zip_source_function(za, &Predeflated::cb, &p);
    ASSERT_GE(zip_file_add(za, "grande.bin", src, 0), 0);
    ASSERT_EQ(zip_close(za), 0) << zip_strerror(za);
}

} // namespace

// Archives that unpack to far more than they hold: entries sharing bytes,
// data past the declared size, and declared sizes past the free space.
// Each fails naming why, and nothing is left in the folder.
TEST(Zipper, HostileSizesAreRefused)
{
    TempDir tmp;
    const QString shared = tmp.file("shared.zip");
    Put(shared, SharedBytesArchive(QByteArray(100000, 'z'), {"a.txt", "b.txt", "c.txt"}));
    const QString longer = tmp.file("longer.zip");
    PredeflatedArchive(longer, QByteArray(4 * 1024 * 1024, 'y'), 1000);
    const QString huge = tmp.file("huge.zip");
    PredeflatedArchive(huge, QByteArray(1000, 'x'), zip_uint64_t(1) << 50);

    const std::pair<QString, const char*> cases[] = {
        {shared, "sobrepostas"},
        {longer, "maior que o tamanho declarado"},
        {huge, "Espaço livre insuficiente"},
    };
    for (const auto& [archive, why] : cases) {
        const QString dst = tmp.file("dst");
        QDir(dst).removeRecursively();
        try {
            TZipper().ExtractAll(archive, dst);
            ADD_FAILURE() << archive.toStdString();
        } catch (const EZipError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(why))) << e.what();
        }
        EXPECT_TRUE(QDir(dst).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) << archive.toStdString();
    }
}
