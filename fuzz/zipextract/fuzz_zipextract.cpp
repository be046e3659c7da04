// Zip archives restored by the backup tool: whatever the entry names,
// attributes and contents, nothing may be written outside the target
// folder, no symbolic link may be created or followed, and a failure is
// an EZipError, never a crash.
//
// Input: the first byte chooses the form of the rest.
//   even: the rest is the archive file as it stands (damaged headers,
//         lying sizes and offsets reach the reader directly);
//   odd:  entries, each
//           opsys (1 byte), external attributes (4 bytes, big-endian),
//           flags (1 byte: bit 0 deflate, bit 1 folder entry),
//           name "\0", contents "\0",
//         written into a well-formed archive first, so names and
//         attributes reach the restore past the zip reader's own checks.
//
// The target folder holds, before each run, a link to its parent and a
// link to a file beside it; both must survive unfollowed.

#include "UZipper.h"

#include <QTemporaryDir>

#include <zip.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace bokzan;

namespace {

const char kSentinel[] = "must stay as it is";

std::string take(const uint8_t*& p, const uint8_t* end)
{
    const uint8_t* z = static_cast<const uint8_t*>(std::memchr(p, 0, static_cast<size_t>(end - p)));
    const uint8_t* stop = z ? z : end;
    std::string s(reinterpret_cast<const char*>(p), static_cast<size_t>(stop - p));
    p = z ? z + 1 : end;
    return s;
}

bool writeFile(const std::string& path, const void* data, size_t size)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, data, size) == static_cast<ssize_t>(size);
    return ::close(fd) == 0 && ok;
}

std::string readFile(const std::string& path)
{
    std::string s;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return "<missing>";
    char buf[256];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0)
        s.append(buf, static_cast<size_t>(n));
    ::close(fd);
    return s;
}

// Writes the entries of the input into a well-formed archive.
void buildArchive(const std::string& path, const uint8_t* p, const uint8_t* end)
{
    int err = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za)
        std::abort();
    std::vector<std::string> contents; // held until zip_close reads them
    contents.reserve(static_cast<size_t>(end - p));
    while (end - p >= 6) {
        const uint8_t opsys = p[0];
        const uint32_t attr = uint32_t(p[1]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 8 | p[4];
        const uint8_t flags = p[5];
        p += 6;
        const std::string name = take(p, end);
        contents.push_back(take(p, end));
        zip_int64_t idx;
        if (flags & 2) {
            idx = zip_dir_add(za, name.c_str(), ZIP_FL_ENC_RAW);
        } else {
            zip_source_t* src = zip_source_buffer(za, contents.back().data(), contents.back().size(), 0);
            if (!src)
                continue;
            idx = zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_RAW | ZIP_FL_OVERWRITE);
            if (idx < 0) {
                zip_source_free(src);
                continue;
            }
            zip_set_file_compression(za, zip_uint64_t(idx), (flags & 1) ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
        }
        if (idx >= 0)
            zip_file_set_external_attributes(za, zip_uint64_t(idx), 0, opsys, attr);
    }
    if (zip_close(za) != 0)
        zip_discard(za);
}

// Fails unless every entry below `dir` is a folder or a regular file,
// apart from the two links placed there before the run.
void checkTree(int dirFd, bool top)
{
    DIR* d = ::fdopendir(::dup(dirFd));
    if (!d)
        std::abort();
    while (const dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        if (n == "." || n == "..")
            continue;
        struct stat st;
        if (::fstatat(dirFd, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            std::abort();
        if (S_ISLNK(st.st_mode)) {
            if (!top || (n != "up" && n != "beside"))
                std::abort(); // a link came out of the archive
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            const int sub = ::openat(dirFd, n.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0)
                std::abort();
            checkTree(sub, false);
            ::close(sub);
        } else if (!S_ISREG(st.st_mode) || (st.st_mode & (S_ISUID | S_ISGID))) {
            std::abort();
        }
    }
    ::closedir(d);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    QTemporaryDir tmp;
    if (!tmp.isValid())
        std::abort();
    const std::string base = tmp.path().toStdString();
    const std::string archive = base + "/archive.zip";
    const std::string outside = base + "/outside.txt";
    const std::string folder = base + "/out";
    if (!writeFile(outside, kSentinel, sizeof kSentinel - 1) || ::mkdir(folder.c_str(), 0700) != 0
        || ::symlink("..", (folder + "/up").c_str()) != 0
        || ::symlink("../outside.txt", (folder + "/beside").c_str()) != 0)
        std::abort();

    if (data[0] & 1)
        buildArchive(archive, data + 1, data + size);
    else if (!writeFile(archive, data + 1, size - 1))
        std::abort();
    const std::string archiveBefore = readFile(archive);

    TZipper zipper;
    try {
        zipper.ExtractAll(QString::fromStdString(archive), QString::fromStdString(folder));
    } catch (const EZipError&) {
        // Refused entries or an unreadable archive: reported, not fatal.
    }

    // Beside the folder nothing changed or appeared.
    if (readFile(outside) != kSentinel || readFile(archive) != archiveBefore)
        std::abort();
    DIR* d = ::opendir(base.c_str());
    if (!d)
        std::abort();
    while (const dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        if (n != "." && n != ".." && n != "archive.zip" && n != "outside.txt" && n != "out")
            std::abort();
    }
    ::closedir(d);

    const int root = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (root < 0)
        std::abort();
    checkTree(root, true);
    ::close(root);
    return 0;
}
