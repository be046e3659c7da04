#include "RegularFile.h"

#include "DobrunUtils.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dobrun {

void OpenRegularFile(QFile& file, const QString& path)
{
    if (file.isOpen())
        file.close();
    // Non-blocking, so that opening a FIFO without a writer returns at
    // once; the type is then checked on the open descriptor itself.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int err = errno;
        throw EDbError(QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(err))));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw EDbError(QStringLiteral("%1: não é um arquivo comum").arg(path));
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    file.setFileName(path);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw EDbError(QStringLiteral("%1: %2").arg(path, file.errorString()));
    }
}

} // namespace dobrun
