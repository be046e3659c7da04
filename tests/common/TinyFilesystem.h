#pragma once

// Disk trouble for tests that save files.
//
// TinyFilesystem mounts a small tmpfs of its own on a temporary folder and
// can fill it to the last byte, so a save meets a real full disk (ENOSPC
// from the kernel, wherever in the write path it comes). Mounting needs
// root or CAP_SYS_ADMIN; without it ok() is false and error() says why, for
// the skip message. The filesystem is unmounted when the object goes.
//
// WithoutFileOverride takes away, for the calling thread, the
// capabilities that let root read and write any file, so a file with mode
// 000 is unreadable to root as well. A no-op for other users, whom the
// mode already stops.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>

namespace testsupport {

class TinyFilesystem {
public:
    explicit TinyFilesystem(int kib = 64)
    {
        if (!dir_.isValid()) {
            error_ = QStringLiteral("no temporary folder for the small filesystem");
            return;
        }
        const QByteArray target = QFile::encodeName(dir_.path());
        const QByteArray options = "size=" + QByteArray::number(kib) + "k,mode=0700";
        if (::mount("ravuna-test", target.constData(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC,
                    options.constData()) != 0) {
            error_ = QStringLiteral("cannot mount a small tmpfs (needs root or CAP_SYS_ADMIN): ") +
                     QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        mounted_ = true;
    }

    ~TinyFilesystem()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
    }

    TinyFilesystem(const TinyFilesystem&) = delete;
    TinyFilesystem& operator=(const TinyFilesystem&) = delete;

    bool ok() const { return mounted_; }
    QString error() const { return error_; }
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

    // Writes a filler file until the filesystem has no byte left. True
    // when it is full.
    bool fill()
    {
        const QByteArray path = QFile::encodeName(file(QStringLiteral(".filler")));
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        static const char block[4096] = {};
        while (::write(fd, block, sizeof block) > 0) {
        }
        bool full = errno == ENOSPC;
        while (full && ::write(fd, block, 1) > 0) {
        }
        full = full && errno == ENOSPC;
        ::close(fd);
        return full;
    }

    // Gives the filler's space back.
    void release() { QFile::remove(file(QStringLiteral(".filler"))); }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
    QString error_;
};

class WithoutFileOverride {
public:
    WithoutFileOverride()
    {
        if (::syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct reduced[2];
        std::memcpy(reduced, saved_, sizeof reduced);
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
            reduced[cap / 32].effective &= ~(1u << (cap % 32));
        active_ = ::syscall(SYS_capset, &header_, reduced) == 0;
    }

    ~WithoutFileOverride()
    {
        if (active_)
            ::syscall(SYS_capset, &header_, saved_);
    }

    WithoutFileOverride(const WithoutFileOverride&) = delete;
    WithoutFileOverride& operator=(const WithoutFileOverride&) = delete;

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool active_ = false;
};

} // namespace testsupport
