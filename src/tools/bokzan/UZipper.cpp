#include "UZipper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include <zip.h>
#include <zlib.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <cerrno>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

EZipCancelled::EZipCancelled() : EZipError("Operação cancelada.") {}

namespace {

// zlib's usual level, the one other zip tools use by default.
constexpr zip_uint32_t kDeflateLevel = 6;
constexpr size_t kChunk = 256 * 1024;

QString sysError(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

QString zipError(int code)
{
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&e));
    zip_error_fini(&e);
    return text;
}

std::string nativePath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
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
    ~ZipHandle()
    {
        if (za)
            zip_discard(za);
    }
};

struct FileItem {
    std::string path; // native, absolute
    QString name;     // stored name
    zip_uint64_t size;
    time_t mtime;
};

bool hiddenName(const char* name)
{
    return name[0] == '.';
}

// Regular, non-hidden files below `dir`, links never followed, sorted by
// name within each folder; `skip` (device, inode) is the archive itself.
void collect(const std::string& dir, const QString& prefix, dev_t skipDev, ino_t skipIno, bool haveSkip,
             std::vector<FileItem>& out)
{
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        throw EZipError(QStringLiteral("Não foi possível ler a pasta \"%1\": %2")
                            .arg(QFile::decodeName(dir.c_str()), sysError(errno))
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
        const QString name = prefix + QFile::decodeName(n.c_str());
        if (S_ISDIR(st.st_mode)) {
            collect(full, name + QLatin1Char('/'), skipDev, skipIno, haveSkip, out);
        } else if (S_ISREG(st.st_mode)) {
            if (haveSkip && st.st_dev == skipDev && st.st_ino == skipIno)
                continue;
            out.push_back({full, name, zip_uint64_t(st.st_size), st.st_mtime});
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
            owner->OnArchiveItemProgress(item->name, pct);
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

// An archive without entries: only the end-of-central-directory record.
void writeEmptyArchive(const QString& path)
{
    static const char eocd[22] = {'P', 'K', 5, 6};
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(eocd, sizeof eocd) != qint64(sizeof eocd) || !f.commit())
        throw EZipError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(path, f.errorString())
                            .toStdString());
}

QString storedNameOf(zip_t* za, zip_uint64_t i)
{
    const char* n = zip_get_name(za, i, ZIP_FL_ENC_GUESS);
    return n ? QString::fromUtf8(n) : QString();
}

// A name for a file being written, unique in its folder; the file is then
// renamed over the entry's name.
Fd createTemp(int dirFd, const std::string& base, std::string& tmpName)
{
    static thread_local std::mt19937 rng{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        tmpName = "." + base.substr(0, 200) + ".part" + std::to_string(rng() % 1000000);
        Fd fd(::openat(dirFd, tmpName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (fd.fd >= 0 || errno != EEXIST)
            return fd;
    }
    return Fd();
}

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

} // namespace

QString TZipper::SafeRelativePath(const QString& storedName)
{
    QString s = storedName;
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (s.startsWith(QLatin1Char('/')))
        return {};
    if (s.size() >= 2 && s[1] == QLatin1Char(':') && s[0].isLetter())
        return {};
    QStringList out;
    for (const QString& part : s.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            return {};
        if (part != QLatin1String("."))
            out << part;
    }
    return out.join(QLatin1Char('/'));
}

void TZipper::AddFolder(const QString& archivePath, const QString& folder)
{
    const QString archive = QFileInfo(archivePath).absoluteFilePath();
    struct stat ast {};
    const bool archiveExists = ::stat(nativePath(archive).c_str(), &ast) == 0;

    std::vector<FileItem> files;
    QString root = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    collect(nativePath(root), QString(), ast.st_dev, ast.st_ino, archiveExists, files);

    // The writer is discarded first, while what its sources use still
    // stands.
    std::optional<Precompressor> pre;
    std::vector<std::unique_ptr<FileSource>> sources;
    int err = 0;
    ZipHandle h;
    h.za = zip_open(nativePath(archive).c_str(), ZIP_CREATE, &err);
    if (!h.za)
        throw EZipError(QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2").arg(archive, zipError(err))
                            .toStdString());

    // Entries already stored, by their path as read back (older archives
    // wrote "\" between folders).
    QHash<QString, std::vector<zip_uint64_t>> existing;
    const zip_int64_t count = zip_get_num_entries(h.za, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        QString n = storedNameOf(h.za, zip_uint64_t(i));
        n.replace(QLatin1Char('\\'), QLatin1Char('/'));
        existing[n].push_back(zip_uint64_t(i));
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
                    fail(f.name);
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
            fail(f.name);
        const QByteArray utf8 = f.name.toUtf8();
        const zip_int64_t idx = zip_file_add(h.za, utf8.constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (idx < 0) {
            zip_source_free(src);
            fail(f.name);
        }
        sources.push_back(std::move(s));
        if (zip_set_file_compression(h.za, zip_uint64_t(idx), ZIP_CM_DEFLATE, kDeflateLevel) != 0)
            fail(f.name);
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
    // of an empty folder still gives an archive.
    if (empty)
        writeEmptyArchive(archive);
    if (OnArchiveProgress)
        OnArchiveProgress(100);
}

void TZipper::ExtractAll(const QString& archivePath, const QString& folder)
{
    const QString root = QFileInfo(folder).absoluteFilePath();
    if (!QDir().mkpath(root))
        throw EZipError(QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(root).toStdString());
    Fd rootFd(::open(nativePath(root).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (rootFd.fd < 0)
        throw EZipError(QStringLiteral("Não foi possível abrir a pasta \"%1\": %2").arg(root, sysError(errno))
                            .toStdString());

    const QString archive = QFileInfo(archivePath).absoluteFilePath();
    int err = 0;
    ZipHandle h;
    h.za = zip_open(nativePath(archive).c_str(), ZIP_RDONLY, &err);
    if (!h.za)
        throw EZipError(QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2").arg(archive, zipError(err))
                            .toStdString());

    const zip_int64_t count = zip_get_num_entries(h.za, 0);
    zip_uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(h.za, zip_uint64_t(i), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
            total += st.size;
    }

    QStringList refused;
    zip_uint64_t doneTotal = 0;
    int lastTotal = -1;
    std::vector<char> buf(kChunk);
    auto reportTotal = [&] {
        const int pct = total ? int(doneTotal * 100 / total) : 100;
        if (pct != lastTotal && OnArchiveProgress) {
            lastTotal = pct;
            OnArchiveProgress(pct);
        }
    };
    auto cancelled = [&] { return Cancelled && Cancelled(); };

    for (zip_int64_t i = 0; i < count; ++i) {
        if (cancelled())
            throw EZipCancelled();
        const zip_uint64_t idx = zip_uint64_t(i);
        const QString stored = storedNameOf(h.za, idx);
        zip_stat_t st;
        if (zip_stat_index(h.za, idx, 0, &st) != 0)
            throw EZipError(QString::fromUtf8(zip_strerror(h.za)).toStdString());

        zip_uint8_t opsys = 0;
        zip_uint32_t attr = 0;
        zip_file_get_external_attributes(h.za, idx, 0, &opsys, &attr);
        const bool link = opsys == ZIP_OPSYS_UNIX && S_ISLNK(attr >> 16);
        const QString rel = SafeRelativePath(stored);
        if (link || rel.isEmpty()) {
            refused << stored;
            continue;
        }
        const bool isDir = stored.endsWith(QLatin1Char('/')) || stored.endsWith(QLatin1Char('\\'));
        QStringList parts = rel.split(QLatin1Char('/'));
        const QString base = isDir ? QString() : parts.takeLast();

        // Walk down one folder at a time, never through a link.
        Fd dir(::dup(rootFd.fd));
        bool ok = dir.fd >= 0;
        for (const QString& p : parts) {
            const std::string n = nativePath(p);
            if (::mkdirat(dir.fd, n.c_str(), 0777) != 0 && errno != EEXIST) {
                ok = false;
                break;
            }
            Fd next(::openat(dir.fd, n.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (next.fd < 0) {
                ok = false;
                break;
            }
            dir = std::move(next);
        }
        if (!ok) {
            refused << stored;
            continue;
        }
        if (isDir)
            continue;

        if (OnArchiveItemProgress)
            OnArchiveItemProgress(stored, 0);
        const std::string baseName = nativePath(base);
        std::string tmp;
        Fd out = createTemp(dir.fd, baseName, tmp);
        if (out.fd < 0)
            throw EZipError(QStringLiteral("Não foi possível gravar \"%1\": %2").arg(rel, sysError(errno)).toStdString());
        auto dropTemp = [&] { ::unlinkat(dir.fd, tmp.c_str(), 0); };

        zip_file_t* zf = zip_fopen_index(h.za, idx, 0);
        if (!zf) {
            dropTemp();
            throw EZipError(QStringLiteral("Falha ao ler \"%1\": %2").arg(stored, QString::fromUtf8(zip_strerror(h.za)))
                                .toStdString());
        }
        std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> zfGuard(zf, zip_fclose);
        zip_uint64_t done = 0;
        int lastItem = 0;
        for (;;) {
            const zip_int64_t n = zip_fread(zf, buf.data(), buf.size());
            if (n < 0) {
                const QString why = QString::fromUtf8(zip_file_strerror(zf));
                dropTemp();
                throw EZipError(QStringLiteral("Falha ao ler \"%1\": %2").arg(stored, why).toStdString());
            }
            if (n == 0)
                break;
            if (!writeAll(out.fd, buf.data(), size_t(n))) {
                const int e = errno;
                dropTemp();
                throw EZipError(QStringLiteral("Não foi possível gravar \"%1\": %2").arg(rel, sysError(e)).toStdString());
            }
            done += zip_uint64_t(n);
            doneTotal += zip_uint64_t(n);
            const int pct = st.size ? int(done * 100 / st.size) : 100;
            if (pct != lastItem && OnArchiveItemProgress) {
                lastItem = pct;
                OnArchiveItemProgress(stored, pct);
            }
            reportTotal();
            if (cancelled()) {
                dropTemp();
                throw EZipCancelled();
            }
        }
        if (st.valid & ZIP_STAT_MTIME) {
            const timespec times[2] = {{0, UTIME_OMIT}, {st.mtime, 0}};
            ::futimens(out.fd, times);
        }
        const int closed = ::close(out.fd);
        out.fd = -1;
        // The rename replaces a file or a link of that name; a link is
        // replaced, not followed.
        if (closed != 0 || ::renameat(dir.fd, tmp.c_str(), dir.fd, baseName.c_str()) != 0) {
            const int e = errno;
            dropTemp();
            throw EZipError(QStringLiteral("Não foi possível gravar \"%1\": %2").arg(rel, sysError(e)).toStdString());
        }
        if (OnArchiveItemProgress && lastItem != 100)
            OnArchiveItemProgress(stored, 100);
    }
    doneTotal = total;
    reportTotal();
    if (!refused.isEmpty())
        throw EZipError(QStringLiteral("Entradas recusadas (fora da pasta de destino ou links simbólicos): %1")
                            .arg(refused.join(QStringLiteral(", ")))
                            .toStdString());
}
