#include "AtomicFile.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace plat {

AtomicFile::AtomicFile(const QString& path)
    : file_(path)
{
    // Writing straight into the old file would lose it on a failure.
    file_.setDirectWriteFallback(false);
}

AtomicFile::~AtomicFile()
{
    if (file_.isOpen())
        file_.cancelWriting();
}

bool AtomicFile::open()
{
    if (file_.open(QIODevice::WriteOnly))
        return true;
    fail(file_.errorString());
    return false;
}

void AtomicFile::fail(const QString& why)
{
    if (!failed_)
        error_ = why;
    failed_ = true;
    if (file_.isOpen())
        file_.cancelWriting();
}

bool AtomicFile::write(const char* data, qint64 size)
{
    if (failed_ || !file_.isOpen())
        return false;
    if (file_.write(data, size) != size) {
        fail(file_.errorString());
        return false;
    }
    return true;
}

bool AtomicFile::write(const QByteArray& bytes)
{
    return write(bytes.constData(), bytes.size());
}

bool AtomicFile::commit()
{
    if (failed_ || !file_.isOpen()) {
        if (!failed_)
            error_ = QStringLiteral("file not open");
        failed_ = true;
        return false;
    }
    // A writer that took device() may have failed on its own.
    if (file_.error() != QFileDevice::NoError) {
        fail(file_.errorString());
        return false;
    }
    if (!file_.flush()) {
        fail(file_.errorString());
        return false;
    }
    if (::fsync(file_.handle()) != 0) {
        fail(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (!file_.commit()) {
        failed_ = true;
        error_ = file_.errorString();
        return false;
    }
    // The rename itself is only durable once the folder is synced.
    const QByteArray folder = QFile::encodeName(QFileInfo(file_.fileName()).absolutePath());
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void AtomicFile::cancel()
{
    fail(QStringLiteral("cancelled"));
}

QString AtomicFile::errorString() const
{
    return error_;
}

bool replaceFile(const QString& path, const QByteArray& bytes, QString* error)
{
    AtomicFile f(path);
    const bool ok = f.open() && f.write(bytes) && f.commit();
    if (!ok && error)
        *error = f.errorString();
    return ok;
}

} // namespace plat
