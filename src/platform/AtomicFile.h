#pragma once

// Replacing a file so that it is either the complete new content or the
// old file untouched.
//
// The content goes to a temporary file beside the target; every write is
// checked, the buffer is flushed and the file synced to the disk before it
// is renamed over the old one, and the folder is synced after. Anything
// that fails on the way (a full disk, a write error, a failed sync) leaves
// the old file as it was, removes the temporary one and is reported. The
// buffered write alone is not enough: a small content fits the buffer, so
// on a full disk only the flush fails.
//
// Typical use:
//     QString error;
//     if (!plat::replaceFile(path, bytes, &error)) throw ...(error);
// or, for a writer that streams into a device:
//     plat::AtomicFile f(path);
//     if (!f.open()) ...;
//     image.save(f.device(), "PNG");
//     if (!f.commit()) ... f.errorString() ...

#include <QByteArray>
#include <QSaveFile>
#include <QString>

namespace plat {

class AtomicFile {
public:
    explicit AtomicFile(const QString& path);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool open();
    // The temporary file, for writers that take a device.
    QIODevice* device() { return &file_; }
    // Writes all of `bytes`; false (and the file will not replace the old
    // one) when any of it could not be written.
    bool write(const QByteArray& bytes);
    bool write(const char* data, qint64 size);
    // Flushes, syncs and renames over the old file. False when this or any
    // earlier step failed; the old file then stays.
    bool commit();
    // Drops what was written; the old file stays.
    void cancel();
    QString errorString() const;

private:
    void fail(const QString& why);

    QSaveFile file_;
    bool failed_ = false;
    QString error_;
};

// The whole file in one go.
bool replaceFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

} // namespace plat
