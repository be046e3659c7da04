#include "UZipper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <zip.h>
#include <zlib.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace bokzan {

EZipCancelled::EZipCancelled() : EZipError("Operação cancelada.") {}

namespace {

// zlib's usual level, the one other zip tools use by default.
constexpr zip_uint32_t kDeflateLevel = 6;
constexpr size_t kChunk = 256 * 1024;
// Extended timestamp: a flags byte, then the modification time in
// seconds since 1970 (signed, 32 bits).
constexpr zip_uint16_t kExtendedTimestamp = 0x5455;
// Temporary archives: "." + archive name + "." + six letters + this.
const std::string kTempSuffix = ".bokzan-tmp";

QString sysError(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

QString zipError(const zip_error_t& e)
{
    zip_error_t copy;
    zip_error_init_with_code(&copy, zip_error_code_zip(&e));
    copy.sys_err = zip_error_code_system(&e);
    const QString text = QString::fromUtf8(zip_error_strerror(&copy));
    zip_error_fini(&copy);
    return text;
}

std::string nativePath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

bool validUtf8(const QByteArray& s)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s.constData());
    const auto* end = p + s.size();
    while (p < end) {
        const unsigned c = *p;
        int more;
        unsigned cp;
        if (c < 0x80) {
            ++p;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (end - p <= more)
            return false;
        for (int i = 1; i <= more; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF.
        if ((more == 2 && cp < 0x800) || (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += more + 1;
    }
    return true;
}

// A name for messages: UTF-8 as it is; otherwise every byte that is not
// plain ASCII is shown as \xNN, so names that differ look different.
QString shownName(const QByteArray& raw)
{
    if (validUtf8(raw))
        return QString::fromUtf8(raw);
    QString out;
    for (char ch : raw) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c < 0x7F)
            out += QLatin1Char(char(c));
        else
            out += QStringLiteral("\\x") + QString::number(c, 16).toUpper().rightJustified(2, QLatin1Char('0'));
    }
    return out;
}

// Code page 850, the one zip tools on Western European Windows wrote
// names in: 0x80-0xFF.
const char16_t kCp850[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

// The name a Linux file gets for an entry's stored name bytes.
QByteArray fileSystemName(const QByteArray& raw, bool madeOnUnix)
{
    if (madeOnUnix || validUtf8(raw))
        return raw;
    QString s;
    s.reserve(raw.size());
    for (char ch : raw) {
        const auto c = static_cast<unsigned char>(ch);
        s += c < 0x80 ? QChar(c) : QChar(kCp850[c - 0x80]);
    }
    return s.toUtf8();
}

QByteArray rawName(zip_t* za, zip_uint64_t i)
{
    const char* n = zip_get_name(za, i, ZIP_FL_ENC_RAW);
    return n ? QByteArray(n) : QByteArray();
}

bool madeOnUnix(zip_t* za, zip_uint64_t i, zip_uint32_t* attributes = nullptr)
{
    zip_uint8_t opsys = 0;
    zip_uint32_t attr = 0;
    zip_file_get_external_attributes(za, i, 0, &opsys, &attr);
    if (attributes)
        *attributes = attr;
    return opsys == ZIP_OPSYS_UNIX;
}

// Closes a descriptor when it goes out of scope.
struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& o) noexcept : fd(o.fd) { o.fd = -1; }
    Fd& operator=(Fd&& o) noexcept
    {
        std::swap(fd, o.fd);
        return *this;
    }
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Discards an archive still open (an unfinished write leaves the old file).
struct ZipHandle {
    zip_t* za = nullptr;
    ZipHandle() = default;
    ZipHandle(const ZipHandle&) = delete;
    ZipHandle& operator=(const ZipHandle&) = delete;
    ~ZipHandle()
    {
        if (za)
            zip_discard(za);
    }
};

bool writeAll(int fd, const char* p, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += w;
        n -= size_t(w);
    }
    return true;
}

bool readAt(int fd, void* buf, size_t n, zip_uint64_t offset)
{
    auto* p = static_cast<char*>(buf);
    while (n > 0) {
        const ssize_t r = ::pread(fd, p, n, off_t(offset));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        p += r;
        n -= size_t(r);
        offset += zip_uint64_t(r);
    }
    return true;
}

std::string randomLetters(int n)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static thread_local std::mt19937 rng{std::random_device{}()};
    std::string out;
    for (int i = 0; i < n; ++i)
        out += letters[rng() % (sizeof letters - 1)];
    return out;
}

std::string tempPrefix(const std::string& base)
{
    return "." + base.substr(0, 200) + ".";
}

// A new archive being written beside the one it replaces. It is locked
// while its writer lives, so a later run can tell a file left by a killed
// run (unlocked) from one still being written.
class TempArchive {
public:
    TempArchive() = default;
    TempArchive(const TempArchive&) = delete;
    TempArchive& operator=(const TempArchive&) = delete;
    ~TempArchive() { Discard(); }

    bool Create(int dirFd, const std::string& base, std::optional<mode_t> mode)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            name_ = tempPrefix(base) + randomLetters(6) + kTempSuffix;
            fd_ = Fd(::openat(dirFd, name_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
            if (fd_.fd >= 0)
                break;
            if (errno != EEXIST)
                return false;
        }
        if (fd_.fd < 0 || ::flock(fd_.fd, LOCK_EX | LOCK_NB) != 0 || (mode && ::fchmod(fd_.fd, *mode) != 0)) {
            const int e = errno;
            Discard();
            errno = e;
            return false;
        }
        dirFd_ = dirFd;
        return true;
    }

    int fd() const { return fd_.fd; }

    // Moves the finished archive over `base`.
    bool Commit(const std::string& base)
    {
        if (fd_.fd < 0 || ::renameat(dirFd_, name_.c_str(), dirFd_, base.c_str()) != 0)
            return false;
        name_.clear();
        fd_ = Fd();
        return true;
    }

    void Discard()
    {
        if (fd_.fd >= 0 && !name_.empty())
            ::unlinkat(dirFd_, name_.c_str(), 0);
        name_.clear();
        fd_ = Fd();
    }

private:
    int dirFd_ = -1;
    Fd fd_;
    std::string name_;
};

// Temporary archives of `base` whose writer is gone: a run killed before
// its rename leaves one.
void removeLeftTemps(int dirFd, const std::string& base)
{
    const int copy = ::dup(dirFd);
    DIR* d = copy >= 0 ? ::fdopendir(copy) : nullptr;
    if (!d) {
        if (copy >= 0)
            ::close(copy);
        return;
    }
    std::unique_ptr<DIR, int (*)(DIR*)> guard(d, ::closedir);
    const std::string prefix = tempPrefix(base);
    std::vector<std::string> left;
    while (dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        if (n.size() == prefix.size() + 6 + kTempSuffix.size() && n.compare(0, prefix.size(), prefix) == 0 &&
            n.compare(n.size() - kTempSuffix.size(), kTempSuffix.size(), kTempSuffix) == 0)
            left.push_back(n);
    }
    for (const std::string& n : left) {
        Fd fd(::openat(dirFd, n.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st;
        if (fd.fd >= 0 && ::fstat(fd.fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd.fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(dirFd, n.c_str(), 0);
    }
}

// The archive file as libzip sees it: read with pread (so several readers
// can share one descriptor) and, for a backup, written to a temporary
// archive that replaces it on commit.
class ArchiveFile {
public:
    // Read only.
    explicit ArchiveFile(int fd, zip_uint64_t size) : in_(fd), size_(size) { zip_error_init(&error_); }
    // Read (when `in` is open) and write `base` in `dirFd`.
    ArchiveFile(int dirFd, std::string base, int in, zip_uint64_t size, std::optional<mode_t> mode)
        : in_(in), size_(size), dirFd_(dirFd), base_(std::move(base)), mode_(mode)
    {
        zip_error_init(&error_);
    }
    ArchiveFile(const ArchiveFile&) = delete;
    ArchiveFile& operator=(const ArchiveFile&) = delete;
    ~ArchiveFile() { zip_error_fini(&error_); }

    // A libzip source over this file; libzip owns it once an archive is
    // opened on it.
    zip_source_t* Source()
    {
        return zip_source_function_create(&ArchiveFile::callback, this, &error_);
    }

    const zip_error_t& Error() const { return error_; }

private:
    static zip_int64_t callback(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        return static_cast<ArchiveFile*>(state)->handle(data, len, cmd);
    }

    zip_int64_t fail(int ze, int se)
    {
        zip_error_set(&error_, ze, se);
        return -1;
    }

    zip_int64_t handle(void* data, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        switch (cmd) {
        case ZIP_SOURCE_OPEN:
            pos_ = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            if (in_ < 0)
                return fail(ZIP_ER_READ, EBADF);
            const zip_uint64_t n = std::min(len, size_ > pos_ ? size_ - pos_ : 0);
            if (n > kReadAhead) {
                if (!readAt(in_, data, size_t(n), pos_))
                    return fail(ZIP_ER_READ, errno ? errno : EIO);
            } else if (n) {
                // libzip reads headers and data in small pieces; one
                // read serves many of them.
                if (pos_ < bufAt_ || pos_ + n > bufAt_ + buf_.size()) {
                    buf_.resize(size_t(std::min<zip_uint64_t>(kReadAhead, size_ - pos_)));
                    if (!readAt(in_, buf_.data(), buf_.size(), pos_)) {
                        buf_.clear();
                        return fail(ZIP_ER_READ, errno ? errno : EIO);
                    }
                    bufAt_ = pos_;
                }
                std::memcpy(data, buf_.data() + (pos_ - bufAt_), size_t(n));
            }
            pos_ += n;
            return zip_int64_t(n);
        }
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_SEEK: {
            const zip_int64_t p = zip_source_seek_compute_offset(pos_, size_, data, len, &error_);
            if (p < 0)
                return -1;
            pos_ = zip_uint64_t(p);
            return 0;
        }
        case ZIP_SOURCE_TELL:
            return zip_int64_t(pos_);
        case ZIP_SOURCE_STAT: {
            auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &error_);
            if (!st)
                return -1;
            // No archive yet: libzip starts a new one.
            if (in_ < 0)
                return fail(ZIP_ER_READ, ENOENT);
            zip_stat_init(st);
            st->size = size_;
            st->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_BEGIN_WRITE:
            wpos_ = wsize_ = 0;
            return out_.Create(dirFd_, base_, mode_) ? 0 : fail(ZIP_ER_TMPOPEN, errno);
        case ZIP_SOURCE_WRITE: {
            const char* p = static_cast<const char*>(data);
            zip_uint64_t left = len;
            while (left > 0) {
                const ssize_t w = ::pwrite(out_.fd(), p, size_t(left), off_t(wpos_));
                if (w < 0 && errno == EINTR)
                    continue;
                if (w < 0)
                    return fail(ZIP_ER_WRITE, errno);
                p += w;
                left -= zip_uint64_t(w);
                wpos_ += zip_uint64_t(w);
            }
            wsize_ = std::max(wsize_, wpos_);
            return zip_int64_t(len);
        }
        case ZIP_SOURCE_SEEK_WRITE: {
            auto* a = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, len, &error_);
            if (!a)
                return -1;
            const zip_int64_t from = a->whence == SEEK_SET ? 0 : a->whence == SEEK_CUR ? zip_int64_t(wpos_)
                                                                                       : zip_int64_t(wsize_);
            if (from + a->offset < 0)
                return fail(ZIP_ER_INVAL, 0);
            wpos_ = zip_uint64_t(from + a->offset);
            return 0;
        }
        case ZIP_SOURCE_TELL_WRITE:
            return zip_int64_t(wpos_);
        case ZIP_SOURCE_COMMIT_WRITE:
            return out_.Commit(base_) ? 0 : fail(ZIP_ER_RENAME, errno);
        case ZIP_SOURCE_ROLLBACK_WRITE:
            out_.Discard();
            return 0;
        case ZIP_SOURCE_REMOVE:
            if (::unlinkat(dirFd_, base_.c_str(), 0) != 0 && errno != ENOENT)
                return fail(ZIP_ER_REMOVE, errno);
            return 0;
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&error_, data, len);
        case ZIP_SOURCE_FREE:
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return dirFd_ >= 0 ? ZIP_SOURCE_SUPPORTS_WRITABLE : ZIP_SOURCE_SUPPORTS_SEEKABLE;
        default:
            return fail(ZIP_ER_OPNOTSUPP, 0);
        }
    }

    static constexpr zip_uint64_t kReadAhead = 64 * 1024;
    int in_ = -1;
    zip_uint64_t size_ = 0;
    zip_uint64_t pos_ = 0;
    std::vector<char> buf_;
    zip_uint64_t bufAt_ = 0;
    int dirFd_ = -1;
    std::string base_;
    std::optional<mode_t> mode_;
    TempArchive out_;
    zip_uint64_t wpos_ = 0;
    zip_uint64_t wsize_ = 0;
    zip_error_t error_;
};

// An archive opened on `file`; throws naming `archive`.
zip_t* openArchive(ArchiveFile& file, int flags, const QString& archive)
{
    zip_source_t* src = file.Source();
    zip_error_t err;
    zip_error_init(&err);
    zip_t* za = src ? zip_open_from_source(src, flags, &err) : nullptr;
    const QString why = src ? zipError(err) : zipError(file.Error());
    zip_error_fini(&err);
    if (!za) {
        if (src)
            zip_source_free(src);
        throw EZipError(QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2").arg(archive, why).toStdString());
    }
    return za;
}

struct FileItem {
    std::string path;  // native, absolute
    QByteArray name;   // stored name
    QString shown;     // the name in progress and messages
    zip_uint64_t size;
    time_t mtime;
    mode_t mode;
};

bool hiddenName(const char* name)
{
    return name[0] == '.';
}

// Regular, non-hidden files below `dir`, links never followed, sorted by
// name within each folder; `skip` (device, inode) is the archive itself.
void collect(const std::string& dir, const QByteArray& prefix, dev_t skipDev, ino_t skipIno, bool haveSkip,
             std::vector<FileItem>& out)
{
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        throw EZipError(QStringLiteral("Não foi possível ler a pasta \"%1\": %2")
                            .arg(shownName(QByteArray::fromStdString(dir)), sysError(errno))
                            .toStdString());
    std::unique_ptr<DIR, int (*)(DIR*)> guard(d, ::closedir);
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d)) {
        if (!hiddenName(e->d_name))
            names.emplace_back(e->d_name);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) {
        const std::string full = dir + "/" + n;
        struct stat st;
        if (::fstatat(dirfd(d), n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue; // vanished meanwhile
        const QByteArray name = prefix + QByteArray::fromStdString(n);
        if (S_ISDIR(st.st_mode)) {
            collect(full, name + '/', skipDev, skipIno, haveSkip, out);
        } else if (S_ISREG(st.st_mode)) {
            if (haveSkip && st.st_dev == skipDev && st.st_ino == skipIno)
                continue;
            out.push_back({full, name, shownName(name), zip_uint64_t(st.st_size), st.st_mtime, st.st_mode});
        }
    }
}

// Files are deflated ahead of the archive writer on several threads, a
// few files ahead of it, and handed to it already compressed; big files
// are left to the writer, which streams them.
class Precompressor {
public:
    struct Result {
        bool ready = false;
        bool stream = false; // too big to hold: the writer compresses it
        int error = 0;       // errno of a failed read
        QByteArray data;     // raw deflate data
        zip_uint64_t size = 0;
        zip_uint32_t crc = 0;
        zip_uint64_t compSize = 0;
    };

    explicit Precompressor(const std::vector<FileItem>& files) : files_(files), slots_(files.size())
    {
        const int n = std::clamp(int(std::thread::hardware_concurrency()), 1, 8);
        window_ = size_t(n) * 4;
        for (int i = 0; i < n; ++i)
            threads_.emplace_back([this] { work(); });
    }

    ~Precompressor()
    {
        {
            std::lock_guard<std::mutex> g(m_);
            stop_ = true;
        }
        cv_.notify_all();
        for (std::thread& t : threads_)
            t.join();
    }

    // Waits for file i; the files after it within the window go on.
    const Result& Wait(size_t i)
    {
        std::unique_lock<std::mutex> g(m_);
        if (i + 1 > wanted_) {
            wanted_ = i + 1;
            cv_.notify_all();
        }
        cv_.wait(g, [&] { return slots_[i].ready; });
        return slots_[i];
    }

    // The writer has the data; only the figures stay.
    void Release(size_t i)
    {
        std::lock_guard<std::mutex> g(m_);
        slots_[i].data = QByteArray();
    }

    static constexpr zip_uint64_t kStreamAbove = 16 * 1024 * 1024;

private:
    void work()
    {
        z_stream z{};
        const bool zok = deflateInit2(&z, int(kDeflateLevel), Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
        QByteArray in;
        for (;;) {
            size_t i;
            {
                std::unique_lock<std::mutex> g(m_);
                cv_.wait(g, [&] { return stop_ || (next_ < files_.size() && next_ < wanted_ + window_); });
                if (stop_)
                    break;
                i = next_++;
            }
            Result r;
            if (!zok || files_[i].size > kStreamAbove)
                r.stream = true;
            else
                compress(files_[i], z, in, r);
            {
                std::lock_guard<std::mutex> g(m_);
                r.ready = true;
                slots_[i] = std::move(r);
            }
            cv_.notify_all();
        }
        if (zok)
            deflateEnd(&z);
    }

    static void compress(const FileItem& f, z_stream& z, QByteArray& in, Result& r)
    {
        // The file was a regular file when listed; a link put there since
        // is not followed.
        Fd fd(::open(f.path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        struct stat st;
        if (fd.fd < 0 || ::fstat(fd.fd, &st) != 0) {
            r.error = errno;
            return;
        }
        if (!S_ISREG(st.st_mode) || zip_uint64_t(st.st_size) > kStreamAbove) {
            r.stream = true;
            return;
        }
        in.resize(qsizetype(st.st_size) + 1);
        qsizetype have = 0;
        for (;;) {
            if (have == in.size())
                in.resize(in.size() * 2);
            const ssize_t n = ::read(fd.fd, in.data() + have, size_t(in.size() - have));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                r.error = errno;
                return;
            }
            if (n == 0)
                break;
            have += n;
        }
        if (zip_uint64_t(have) > kStreamAbove) {
            r.stream = true;
            return;
        }
        r.size = zip_uint64_t(have);
        r.crc = zip_uint32_t(crc32(0, reinterpret_cast<const Bytef*>(in.constData()), uInt(have)));
        deflateReset(&z);
        r.data.resize(qsizetype(deflateBound(&z, uLong(have))));
        z.next_in = reinterpret_cast<Bytef*>(in.data());
        z.avail_in = uInt(have);
        z.next_out = reinterpret_cast<Bytef*>(r.data.data());
        z.avail_out = uInt(r.data.size());
        if (deflate(&z, Z_FINISH) != Z_STREAM_END) {
            r.stream = true;
            r.data = QByteArray();
            return;
        }
        r.data.resize(qsizetype(z.total_out));
        r.compSize = zip_uint64_t(z.total_out);
    }

    const std::vector<FileItem>& files_;
    std::vector<Result> slots_;
    std::vector<std::thread> threads_;
    std::mutex m_;
    std::condition_variable cv_;
    size_t next_ = 0;
    size_t wanted_ = 0;
    size_t window_ = 4;
    bool stop_ = false;
};

// One file for the archive writer, compressed ahead or read as it goes;
// reports progress and honours cancel.
struct FileSource {
    const FileItem* item;
    size_t index;
    Precompressor* pre;
    TZipper* owner;
    Fd fd;
    const Precompressor::Result* ready = nullptr;
    zip_uint64_t done = 0;
    zip_uint64_t length = 0;
    int lastPercent = -1;
    zip_error_t error;

    void progress()
    {
        const int pct = length ? int(done * 100 / length) : 100;
        if (pct != lastPercent && owner->OnArchiveItemProgress) {
            lastPercent = pct;
            owner->OnArchiveItemProgress(item->shown, pct);
        }
    }

    const Precompressor::Result& result()
    {
        if (!ready)
            ready = &pre->Wait(index);
        return *ready;
    }

    static zip_int64_t callback(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        auto* s = static_cast<FileSource*>(state);
        switch (cmd) {
        case ZIP_SOURCE_OPEN: {
            const Precompressor::Result& r = s->result();
            if (r.error) {
                zip_error_set(&s->error, ZIP_ER_OPEN, r.error);
                return -1;
            }
            if (r.stream) {
                s->fd = Fd(::open(s->item->path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
                if (s->fd.fd < 0) {
                    zip_error_set(&s->error, ZIP_ER_OPEN, errno);
                    return -1;
                }
                s->length = s->item->size;
            } else {
                s->length = r.compSize;
            }
            s->done = 0;
            s->lastPercent = -1;
            s->progress();
            return 0;
        }
        case ZIP_SOURCE_READ: {
            if (s->owner->Cancelled && s->owner->Cancelled()) {
                zip_error_set(&s->error, ZIP_ER_CANCELLED, 0);
                return -1;
            }
            zip_int64_t n;
            if (s->fd.fd >= 0) {
                ssize_t got;
                do
                    got = ::read(s->fd.fd, data, len);
                while (got < 0 && errno == EINTR);
                if (got < 0) {
                    zip_error_set(&s->error, ZIP_ER_READ, errno);
                    return -1;
                }
                n = got;
            } else {
                const QByteArray& d = s->result().data;
                n = zip_int64_t(std::min<zip_uint64_t>(len, zip_uint64_t(d.size()) - s->done));
                std::memcpy(data, d.constData() + s->done, size_t(n));
            }
            s->done += zip_uint64_t(n);
            s->progress();
            return n;
        }
        case ZIP_SOURCE_CLOSE:
            s->fd = Fd();
            if (s->ready && !s->ready->stream)
                s->pre->Release(s->index);
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &s->error);
            if (!st)
                return -1;
            const Precompressor::Result& r = s->result();
            zip_stat_init(st);
            st->mtime = s->item->mtime;
            st->valid |= ZIP_STAT_MTIME;
            if (r.stream || r.error) {
                st->size = s->item->size;
                st->valid |= ZIP_STAT_SIZE;
            } else {
                st->size = r.size;
                st->comp_size = r.compSize;
                st->crc = r.crc;
                st->comp_method = ZIP_CM_DEFLATE;
                st->valid |= ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD;
            }
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&s->error, data, len);
        case ZIP_SOURCE_FREE:
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                  ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }
};

zip_uint16_t le16(const unsigned char* p)
{
    return zip_uint16_t(p[0] | (p[1] << 8));
}

zip_uint32_t le32(const unsigned char* p)
{
    return zip_uint32_t(p[0]) | (zip_uint32_t(p[1]) << 8) | (zip_uint32_t(p[2]) << 16) | (zip_uint32_t(p[3]) << 24);
}

zip_uint64_t le64(const unsigned char* p)
{
    return zip_uint64_t(le32(p)) | (zip_uint64_t(le32(p + 4)) << 32);
}

// Where an entry's bytes lie in the archive file, from its central record.
struct EntryExtent {
    zip_uint64_t offset = 0;   // of its local header
    zip_uint64_t compSize = 0;
    zip_uint32_t crc = 0;
};

// The central directory's records, read as libzip reads them; empty when
// the directory at `eocd` is not a consistent one.
std::optional<std::vector<EntryExtent>> centralRecords(int fd, zip_uint64_t fileSize, zip_uint64_t eocd,
                                                       zip_uint64_t& cdOffset)
{
    unsigned char e[22];
    if (!readAt(fd, e, sizeof e, eocd))
        return std::nullopt;
    zip_uint64_t count = le16(e + 10);
    zip_uint64_t cdSize = le32(e + 12);
    cdOffset = le32(e + 16);
    unsigned char loc[20];
    if (eocd >= 20 && readAt(fd, loc, sizeof loc, eocd - 20) && le32(loc) == 0x07064b50) {
        unsigned char z[56];
        if (!readAt(fd, z, sizeof z, le64(loc + 8)) || le32(z) != 0x06064b50)
            return std::nullopt;
        count = le64(z + 32);
        cdSize = le64(z + 40);
        cdOffset = le64(z + 48);
    }
    if (cdOffset > fileSize || cdSize > fileSize - cdOffset || count > cdSize / 46)
        return std::nullopt;
    std::vector<unsigned char> cd(static_cast<size_t>(cdSize));
    if (cdSize && !readAt(fd, cd.data(), cd.size(), cdOffset))
        return std::nullopt;
    std::vector<EntryExtent> out;
    out.reserve(size_t(count));
    size_t p = 0;
    for (zip_uint64_t i = 0; i < count; ++i) {
        if (cd.size() - p < 46 || le32(&cd[p]) != 0x02014b50)
            return std::nullopt;
        const unsigned char* r = &cd[p];
        EntryExtent x;
        x.crc = le32(r + 16);
        x.compSize = le32(r + 20);
        zip_uint64_t size = le32(r + 24);
        x.offset = le32(r + 42);
        const size_t nameLen = le16(r + 28), extraLen = le16(r + 30), commentLen = le16(r + 32);
        if (cd.size() - p - 46 < nameLen + extraLen + commentLen)
            return std::nullopt;
        // Zip64 sizes and offset, in this order, for the fields set to
        // all ones.
        for (size_t q = p + 46 + nameLen, end = q + extraLen; q + 4 <= end;) {
            const zip_uint16_t id = le16(&cd[q]), n = le16(&cd[q + 2]);
            if (q + 4 + n > end)
                break;
            if (id == 0x0001) {
                const unsigned char* z = &cd[q + 4];
                size_t left = n;
                for (zip_uint64_t* v : {&size, &x.compSize, &x.offset}) {
                    if (*v != 0xFFFFFFFFu)
                        continue;
                    if (left < 8)
                        break;
                    *v = le64(z);
                    z += 8;
                    left -= 8;
                }
            }
            q += 4 + n;
        }
        out.push_back(x);
        p += 46 + nameLen + extraLen + commentLen;
    }
    return out;
}

// Refuses an archive whose entries share bytes (one stretch of data named
// by many entries is how small archives unpack into huge trees) or lie past
// the central directory; and one whose directory libzip reads differently.
void checkLayout(int fd, zip_uint64_t fileSize, zip_t* za, const QString& archive)
{
    auto damaged = [&](const QString& why) {
        return EZipError(QStringLiteral("O arquivo \"%1\" está danificado: %2").arg(archive, why).toStdString());
    };
    const zip_int64_t count = zip_get_num_entries(za, 0);
    std::optional<std::vector<EntryExtent>> records;
    zip_uint64_t cdOffset = 0;
    // The end record is found from the end, past a comment of up to 64 KB.
    const zip_uint64_t tail = std::min<zip_uint64_t>(fileSize, 22 + 65535);
    std::vector<unsigned char> buf(static_cast<size_t>(tail));
    if (tail >= 22 && readAt(fd, buf.data(), buf.size(), fileSize - tail)) {
        for (zip_uint64_t i = tail - 22 + 1; i-- > 0 && !records;) {
            if (le32(&buf[size_t(i)]) != 0x06054b50)
                continue;
            records = centralRecords(fd, fileSize, fileSize - tail + i, cdOffset);
            if (records && zip_int64_t(records->size()) != count)
                records.reset();
        }
    }
    if (!records)
        throw damaged(QStringLiteral("diretório central inconsistente."));

    std::vector<std::pair<zip_uint64_t, zip_uint64_t>> spans; // [start, end) of header and data
    spans.reserve(records->size());
    for (zip_uint64_t i = 0; i < records->size(); ++i) {
        const EntryExtent& x = (*records)[size_t(i)];
        zip_stat_t st;
        if (zip_stat_index(za, i, 0, &st) != 0 || !(st.valid & ZIP_STAT_COMP_SIZE) || st.comp_size != x.compSize ||
            ((st.valid & ZIP_STAT_CRC) && st.crc != x.crc))
            throw damaged(QStringLiteral("diretório central inconsistente."));
        unsigned char h[30];
        if (x.offset > fileSize || !readAt(fd, h, sizeof h, x.offset) || le32(h) != 0x04034b50)
            throw damaged(QStringLiteral("cabeçalho local ausente em \"%1\".").arg(shownName(rawName(za, i))));
        const zip_uint64_t data = x.offset + 30 + le16(h + 26) + le16(h + 28);
        if (x.compSize > cdOffset || data > cdOffset - x.compSize)
            throw damaged(QStringLiteral("os dados de \"%1\" passam do fim.").arg(shownName(rawName(za, i))));
        spans.emplace_back(x.offset, data + x.compSize);
    }
    std::sort(spans.begin(), spans.end());
    for (size_t i = 1; i < spans.size(); ++i)
        if (spans[i].first < spans[i - 1].second)
            throw damaged(QStringLiteral("entradas sobrepostas."));
}

// One entry to write: its stored name, where it goes and what to restore.
struct Job {
    zip_uint64_t index = 0;
    QString shown;
    QByteArray path; // below the folder, "/" between parts
    bool isDir = false;
    zip_uint64_t size = 0;
    std::optional<mode_t> mode;
    std::optional<time_t> mtime;
};

std::optional<time_t> extendedTime(zip_t* za, zip_uint64_t i)
{
    for (zip_flags_t where : {ZIP_FL_CENTRAL, ZIP_FL_LOCAL}) {
        zip_uint16_t len = 0;
        const zip_uint8_t* d = zip_file_extra_field_get_by_id(za, i, kExtendedTimestamp, 0, &len, where);
        if (d && len >= 5 && (d[0] & 1))
            return time_t(zip_int32_t(le32(d + 1)));
    }
    return std::nullopt;
}

// The work shared by the extracting threads and the one watching them.
struct Extraction {
    const std::vector<Job>* jobs = nullptr;
    int rootFd = -1;
    std::atomic<size_t> next{0};
    std::atomic<bool> stop{false};
    std::atomic<zip_uint64_t> bytes{0};
    // Entry most recently started and its bytes written so far.
    std::atomic<size_t> current{SIZE_MAX};
    std::atomic<zip_uint64_t> currentDone{0};

    std::mutex m;
    std::condition_variable cv;
    int running = 0;
    QString error;
    std::vector<size_t> refused;

    void Fail(const QString& why)
    {
        std::lock_guard<std::mutex> g(m);
        if (error.isEmpty())
            error = why;
        stop = true;
    }
    void Refuse(size_t job)
    {
        std::lock_guard<std::mutex> g(m);
        refused.push_back(job);
    }
};

// A name for a file being written, unique in its folder; the file is then
// renamed over the entry's name.
Fd createPart(int dirFd, const std::string& base, mode_t mode, std::string& tmpName)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        tmpName = "." + base.substr(0, 200) + ".part" + randomLetters(6);
        Fd fd(::openat(dirFd, tmpName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (fd.fd >= 0 || errno != EEXIST)
            return fd;
    }
    return Fd();
}

void extractOne(zip_t* za, size_t jobIndex, Extraction& x, std::vector<char>& buf)
{
    const Job& j = (*x.jobs)[jobIndex];
    QList<QByteArray> parts = j.path.split('/');
    const QByteArray base = j.isDir ? QByteArray() : parts.takeLast();

    // Walk down one folder at a time, never through a link.
    Fd dir(::dup(x.rootFd));
    bool ok = dir.fd >= 0;
    for (const QByteArray& p : parts) {
        if (::mkdirat(dir.fd, p.constData(), 0777) != 0 && errno != EEXIST) {
            ok = false;
            break;
        }
        Fd next(::openat(dir.fd, p.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.fd < 0) {
            ok = false;
            break;
        }
        dir = std::move(next);
    }
    if (!ok) {
        x.Refuse(jobIndex);
        return;
    }
    if (j.isDir)
        return;

    const QString shownPath = shownName(j.path);
    auto cannotWrite = [&](int e) {
        x.Fail(QStringLiteral("Não foi possível gravar \"%1\": %2").arg(shownPath, sysError(e)));
    };
    const std::string baseName = base.toStdString();
    std::string tmp;
    // Created private; the stored permissions are set once it is complete.
    Fd out = createPart(dir.fd, baseName, j.mode ? 0600 : 0666, tmp);
    if (out.fd < 0)
        return cannotWrite(errno);
    auto dropPart = [&] { ::unlinkat(dir.fd, tmp.c_str(), 0); };

    zip_file_t* zf = zip_fopen_index(za, j.index, 0);
    if (!zf) {
        dropPart();
        return x.Fail(QStringLiteral("Falha ao ler \"%1\": %2").arg(j.shown, QString::fromUtf8(zip_strerror(za))));
    }
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> zfGuard(zf, zip_fclose);
    x.currentDone = 0;
    x.current = jobIndex;
    zip_uint64_t done = 0;
    for (;;) {
        if (x.stop) {
            dropPart();
            return;
        }
        const zip_int64_t n = zip_fread(zf, buf.data(), buf.size());
        if (n < 0) {
            const QString why = QString::fromUtf8(zip_file_strerror(zf));
            dropPart();
            return x.Fail(QStringLiteral("Falha ao ler \"%1\": %2").arg(j.shown, why));
        }
        if (n == 0)
            break;
        // The declared size bounds what is written, whatever the data
        // unpacks to.
        if (zip_uint64_t(n) > j.size - done) {
            dropPart();
            return x.Fail(QStringLiteral("O conteúdo de \"%1\" é maior que o tamanho declarado no arquivo.").arg(j.shown));
        }
        if (!writeAll(out.fd, buf.data(), size_t(n))) {
            const int e = errno;
            dropPart();
            return cannotWrite(e);
        }
        done += zip_uint64_t(n);
        x.bytes += zip_uint64_t(n);
        if (x.current == jobIndex)
            x.currentDone = done;
    }
    if (done != j.size) {
        dropPart();
        return x.Fail(QStringLiteral("O conteúdo de \"%1\" é menor que o tamanho declarado no arquivo.").arg(j.shown));
    }
    if (j.mode && ::fchmod(out.fd, *j.mode) != 0) {
        const int e = errno;
        dropPart();
        return cannotWrite(e);
    }
    if (j.mtime) {
        const timespec times[2] = {{0, UTIME_OMIT}, {*j.mtime, 0}};
        ::futimens(out.fd, times);
    }
    const int closed = ::close(out.fd);
    out.fd = -1;
    // The rename replaces a file or a link of that name; a link is
    // replaced, not followed.
    if (closed != 0 || ::renameat(dir.fd, tmp.c_str(), dir.fd, baseName.c_str()) != 0) {
        const int e = errno;
        dropPart();
        return cannotWrite(e);
    }
}

// An extracting thread: its own archive handle over the shared file.
void extractWorker(int archiveFd, zip_uint64_t archiveSize, const QString& archive, Extraction& x)
{
    ArchiveFile file(archiveFd, archiveSize);
    ZipHandle h;
    try {
        h.za = openArchive(file, ZIP_RDONLY, archive);
    } catch (const EZipError& e) {
        x.Fail(QString::fromUtf8(e.what()));
    }
    std::vector<char> buf(kChunk);
    while (h.za && !x.stop) {
        const size_t i = x.next++;
        if (i >= x.jobs->size())
            break;
        extractOne(h.za, i, x, buf);
    }
    std::lock_guard<std::mutex> g(x.m);
    --x.running;
    x.cv.notify_all();
}

QString cannotStore(const QString& name)
{
    return QStringLiteral("O nome \"%1\" não pode ser guardado no arquivo.").arg(name);
}

} // namespace

QByteArray TZipper::RestoredPath(const QByteArray& storedName, bool madeOnUnix)
{
    QByteArray s = storedName;
    if (!madeOnUnix)
        s.replace('\\', '/');
    if (s.startsWith('/'))
        return {};
    if (!madeOnUnix && s.size() >= 2 && s[1] == ':' && std::isalpha(static_cast<unsigned char>(s[0])))
        return {};
    QByteArray out;
    for (const QByteArray& part : s.split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        if (part == "..")
            return {};
        if (!out.isEmpty())
            out += '/';
        out += part;
    }
    return out;
}

void TZipper::AddFolder(const QString& archivePath, const QString& folder)
{
    const QFileInfo archiveInfo(archivePath);
    const QString archive = archiveInfo.absoluteFilePath();
    const std::string base = nativePath(archiveInfo.fileName());
    Fd dirFd(::open(nativePath(archiveInfo.absolutePath()).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.fd < 0)
        throw EZipError(QStringLiteral("Não foi possível abrir a pasta \"%1\": %2")
                            .arg(archiveInfo.absolutePath(), sysError(errno))
                            .toStdString());
    removeLeftTemps(dirFd.fd, base);

    Fd in(::openat(dirFd.fd, base.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.fd < 0 && errno != ENOENT)
        throw EZipError(QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2").arg(archive, sysError(errno))
                            .toStdString());
    struct stat ast {};
    if (in.fd >= 0 && ::fstat(in.fd, &ast) != 0)
        throw EZipError(QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2").arg(archive, sysError(errno))
                            .toStdString());

    std::vector<FileItem> files;
    const QString root = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    collect(nativePath(root), QByteArray(), ast.st_dev, ast.st_ino, in.fd >= 0, files);
    // What the restore would refuse or change is refused here, before a
    // backup that can't be restored is reported good.
    for (const FileItem& f : files)
        if (f.name.size() > 0xFFFF || TZipper::RestoredPath(f.name, true) != f.name)
            throw EZipError(cannotStore(f.shown).toStdString());

    // The writer is discarded first, while what its sources use still
    // stands.
    ArchiveFile file(dirFd.fd, base, in.fd, zip_uint64_t(ast.st_size),
                     in.fd >= 0 ? std::optional<mode_t>(ast.st_mode & 07777) : std::nullopt);
    std::optional<Precompressor> pre;
    std::vector<std::unique_ptr<FileSource>> sources;
    ZipHandle h;
    h.za = openArchive(file, ZIP_CREATE, archive);

    // Entries already stored, by the path they restore to.
    QHash<QByteArray, std::vector<zip_uint64_t>> existing;
    const zip_int64_t count = zip_get_num_entries(h.za, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const bool unix = madeOnUnix(h.za, zip_uint64_t(i));
        const QByteArray path = TZipper::RestoredPath(fileSystemName(rawName(h.za, zip_uint64_t(i)), unix), unix);
        if (!path.isEmpty())
            existing[path].push_back(zip_uint64_t(i));
    }

    pre.emplace(files);
    sources.reserve(files.size());
    auto fail = [&](const QString& what) {
        throw EZipError(QStringLiteral("Falha ao adicionar \"%1\": %2").arg(what, QString::fromUtf8(zip_strerror(h.za)))
                            .toStdString());
    };
    for (const FileItem& f : files) {
        auto it = existing.find(f.name);
        if (it != existing.end()) {
            for (zip_uint64_t i : it.value())
                if (zip_delete(h.za, i) != 0)
                    fail(f.shown);
            existing.erase(it);
        }
        auto s = std::make_unique<FileSource>();
        s->item = &f;
        s->index = sources.size();
        s->pre = &*pre;
        s->owner = this;
        zip_error_init(&s->error);
        zip_source_t* src = zip_source_function(h.za, &FileSource::callback, s.get());
        if (!src)
            fail(f.shown);
        // Other bytes are stored as they are, without the UTF-8 flag.
        const zip_flags_t encoding = validUtf8(f.name) ? ZIP_FL_ENC_UTF_8 : ZIP_FL_ENC_CP437;
        const zip_int64_t idx = zip_file_add(h.za, f.name.constData(), src, encoding | ZIP_FL_OVERWRITE);
        if (idx < 0) {
            zip_source_free(src);
            fail(f.shown);
        }
        sources.push_back(std::move(s));
        const auto i = zip_uint64_t(idx);
        if (zip_set_file_compression(h.za, i, ZIP_CM_DEFLATE, kDeflateLevel) != 0 ||
            zip_file_set_external_attributes(h.za, i, 0, ZIP_OPSYS_UNIX, zip_uint32_t(S_IFREG | (f.mode & 0777)) << 16) !=
                0)
            fail(f.shown);
        if (f.mtime >= INT32_MIN && f.mtime <= INT32_MAX) {
            const auto t = zip_uint32_t(zip_int32_t(f.mtime));
            const zip_uint8_t ut[5] = {1, zip_uint8_t(t), zip_uint8_t(t >> 8), zip_uint8_t(t >> 16),
                                       zip_uint8_t(t >> 24)};
            if (zip_file_extra_field_set(h.za, i, kExtendedTimestamp, ZIP_EXTRA_FIELD_NEW, ut, sizeof ut,
                                         ZIP_FL_LOCAL | ZIP_FL_CENTRAL) != 0)
                fail(f.shown);
        }
    }

    zip_register_progress_callback_with_state(
        h.za, 0.001,
        [](zip_t*, double p, void* ud) {
            auto* self = static_cast<TZipper*>(ud);
            if (self->OnArchiveProgress)
                self->OnArchiveProgress(int(p * 100));
        },
        nullptr, this);
    zip_register_cancel_callback_with_state(
        h.za,
        [](zip_t*, void* ud) {
            auto* self = static_cast<TZipper*>(ud);
            return self->Cancelled && self->Cancelled() ? 1 : 0;
        },
        nullptr, this);

    const bool empty = count == 0 && files.empty();
    if (zip_close(h.za) != 0) {
        const zip_error_t* ze = zip_get_error(h.za);
        const bool cancelled = zip_error_code_zip(ze) == ZIP_ER_CANCELLED || (Cancelled && Cancelled());
        const QString why = QString::fromUtf8(zip_strerror(h.za));
        for (auto& s : sources)
            s->fd = Fd();
        if (cancelled)
            throw EZipCancelled();
        throw EZipError(QStringLiteral("Falha ao gravar o arquivo \"%1\": %2").arg(archive, why).toStdString());
    }
    h.za = nullptr;
    // An archive left without entries is not written at all; the backup
    // of an empty folder still gives an archive: only the end record.
    if (empty) {
        static const char eocd[22] = {'P', 'K', 5, 6};
        TempArchive t;
        if (!t.Create(dirFd.fd, base, std::nullopt) || !writeAll(t.fd(), eocd, sizeof eocd) || !t.Commit(base))
            throw EZipError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(archive, sysError(errno))
                                .toStdString());
    }
    if (OnArchiveProgress)
        OnArchiveProgress(100);
}

void TZipper::ExtractAll(const QString& archivePath, const QString& folder)
{
    const QString archive = QFileInfo(archivePath).absoluteFilePath();
    Fd archiveFd(::open(nativePath(archive).c_str(), O_RDONLY | O_CLOEXEC));
    struct stat ast {};
    if (archiveFd.fd < 0 || ::fstat(archiveFd.fd, &ast) != 0 || !S_ISREG(ast.st_mode))
        throw EZipError(QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2")
                            .arg(archive, sysError(archiveFd.fd < 0 ? errno : EINVAL))
                            .toStdString());
    const auto archiveSize = zip_uint64_t(ast.st_size);
    ArchiveFile file(archiveFd.fd, archiveSize);
    ZipHandle h;
    h.za = openArchive(file, ZIP_RDONLY, archive);
    checkLayout(archiveFd.fd, archiveSize, h.za, archive);

    // Every entry is looked at before anything is written.
    const zip_int64_t count = zip_get_num_entries(h.za, 0);
    std::vector<Job> jobs;
    QStringList refused;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto idx = zip_uint64_t(i);
        zip_stat_t st;
        if (zip_stat_index(h.za, idx, 0, &st) != 0)
            throw EZipError(QString::fromUtf8(zip_strerror(h.za)).toStdString());
        zip_uint32_t attr = 0;
        const bool unix = madeOnUnix(h.za, idx, &attr);
        const QByteArray raw = rawName(h.za, idx);
        Job j;
        j.index = idx;
        j.shown = shownName(raw);
        const mode_t type = unix ? mode_t(attr >> 16) & S_IFMT : 0;
        j.path = TZipper::RestoredPath(fileSystemName(raw, unix), unix);
        if (type == S_IFLNK || j.path.isEmpty()) {
            refused << j.shown;
            continue;
        }
        j.isDir = type == S_IFDIR || raw.endsWith('/') || (!unix && raw.endsWith('\\'));
        j.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        if (unix && (attr >> 16) != 0)
            j.mode = mode_t(attr >> 16) & 0777;
        j.mtime = extendedTime(h.za, idx);
        if (!j.mtime && (st.valid & ZIP_STAT_MTIME))
            j.mtime = st.mtime;
        jobs.push_back(std::move(j));
    }

    // Entries of one path: the last one is written, as when written one
    // after another. A file whose path is also another entry's folder
    // can't be both.
    QHash<QByteArray, size_t> lastOfPath;
    QSet<QByteArray> folders;
    for (size_t i = 0; i < jobs.size(); ++i) {
        if (!jobs[i].isDir)
            lastOfPath[jobs[i].path] = i;
        const QByteArray& p = jobs[i].path;
        for (qsizetype at = p.indexOf('/'); at >= 0; at = p.indexOf('/', at + 1))
            folders.insert(p.left(at));
        if (jobs[i].isDir)
            folders.insert(p);
    }
    std::vector<Job> work;
    zip_uint64_t total = 0;
    zip_uint64_t needed = 0;
    for (size_t i = 0; i < jobs.size(); ++i) {
        Job& j = jobs[i];
        if (!j.isDir && folders.contains(j.path)) {
            refused << j.shown;
            continue;
        }
        if (!j.isDir && lastOfPath.value(j.path) != i)
            continue;
        // Whole blocks, and one more for the file's own records; declared
        // sizes may be anything, so the sums stop at the largest value.
        const auto add = [](zip_uint64_t a, zip_uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; };
        total = add(total, j.size);
        needed = add(needed, add(j.size / 4096 * 4096, 2 * 4096));
        work.push_back(std::move(j));
    }

    // The free space of the folder's file system, before the folder is
    // made: a refused archive leaves nothing behind.
    const QString root = QFileInfo(folder).absoluteFilePath();
    QString existingPart = root;
    while (!QFileInfo::exists(existingPart) && !QFileInfo(existingPart).isRoot())
        existingPart = QFileInfo(existingPart).absolutePath();
    struct statvfs vfs;
    if (::statvfs(nativePath(existingPart).c_str(), &vfs) == 0) {
        const zip_uint64_t avail = zip_uint64_t(vfs.f_bavail) * vfs.f_frsize;
        if (needed > avail)
            throw EZipError(QStringLiteral("Espaço livre insuficiente para extrair \"%1\" em \"%2\": são necessários "
                                           "%3 MB e há %4 MB livres.")
                                .arg(archive, root)
                                .arg((needed + 1048575) / 1048576)
                                .arg(avail / 1048576)
                                .toStdString());
    }
    if (!QDir().mkpath(root))
        throw EZipError(QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(root).toStdString());
    Fd rootFd(::open(nativePath(root).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (rootFd.fd < 0)
        throw EZipError(QStringLiteral("Não foi possível abrir a pasta \"%1\": %2").arg(root, sysError(errno))
                            .toStdString());

    // Every thread's libzip turns each entry's DOS time into seconds with
    // mktime, which re-reads the zone file under a lock shared by all
    // threads unless TZ names it; naming the system's default zone file
    // keeps the same local time.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");

    Extraction x;
    x.jobs = &work;
    x.rootFd = rootFd.fd;
    const int threads = int(std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8));
    const int workers = int(std::min<size_t>(size_t(threads), std::max<size_t>(work.size(), 1)));
    x.running = workers;
    std::vector<std::thread> pool;
    for (int i = 0; i < workers; ++i)
        pool.emplace_back(extractWorker, archiveFd.fd, archiveSize, std::cref(archive), std::ref(x));

    int lastTotal = -1;
    int lastItem = -1;
    size_t lastCurrent = SIZE_MAX;
    bool cancelled = false;
    auto report = [&] {
        const size_t c = x.current;
        if (c < work.size() && OnArchiveItemProgress) {
            const zip_uint64_t size = work[c].size;
            const int pct = size ? int(std::min<zip_uint64_t>(x.currentDone, size) * 100 / size) : 100;
            if (c != lastCurrent || pct != lastItem) {
                lastCurrent = c;
                lastItem = pct;
                OnArchiveItemProgress(work[c].shown, pct);
            }
        }
        const int pct = total ? int(std::min<zip_uint64_t>(x.bytes, total) * 100 / total) : 100;
        if (pct != lastTotal && OnArchiveProgress) {
            lastTotal = pct;
            OnArchiveProgress(pct);
        }
    };
    for (;;) {
        {
            std::unique_lock<std::mutex> g(x.m);
            if (x.cv.wait_for(g, std::chrono::milliseconds(30), [&] { return x.running == 0; }))
                break;
        }
        report();
        if (!cancelled && Cancelled && Cancelled()) {
            cancelled = true;
            x.stop = true;
        }
    }
    for (std::thread& t : pool)
        t.join();
    if (cancelled)
        throw EZipCancelled();
    if (!x.error.isEmpty())
        throw EZipError(x.error.toStdString());
    report();
    if (OnArchiveProgress && lastTotal != 100)
        OnArchiveProgress(100);

    std::sort(x.refused.begin(), x.refused.end());
    for (size_t i : x.refused)
        refused << work[i].shown;
    if (!refused.isEmpty())
        throw EZipError(QStringLiteral("Entradas recusadas (fora da pasta de destino ou links simbólicos): %1")
                            .arg(refused.join(QStringLiteral(", ")))
                            .toStdString());
}

} // namespace bokzan
