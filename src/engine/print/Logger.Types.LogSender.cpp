#include "Logger.Types.LogSender.h"

#include <QDateTime>
#include <QDir>
#include <QtEndian>

#include <cerrno>
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QString kReceiverName = QStringLiteral("PLogger.LogMsgReceiverWindow");

using Clock = std::chrono::steady_clock;

int remainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for the events on fd until the deadline; false on time-out or error.
bool waitFor(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, remainingMs(deadline));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        return (p.revents & events) != 0;
    }
}

} // namespace

QString LogFallbackFolder()
{
    return QDir::tempPath() + QStringLiteral("/ravuna-log-%1").arg(::getuid());
}

bool IsPrivateFolder(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

QString LogReceiverSocketPath()
{
    const QString overridden = qEnvironmentVariable("RAVUNA_LOG_SOCKET");
    if (!overridden.isEmpty())
        return overridden;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        return runtime + QLatin1Char('/') + kReceiverName;
    return LogFallbackFolder() + QLatin1Char('/') + kReceiverName;
}

const TLogChainItem& EmptyLogChainItem()
{
    static const TLogChainItem empty;
    return empty;
}

// ---------------------------------------------------------------------------

TLogSender::TLogSender(QString socketPath) : socketPath_(std::move(socketPath)) {}

TLogSender::~TLogSender()
{
    disconnect();
}

void TLogSender::disconnect()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool TLogSender::ensureConnected()
{
    if (fd_ >= 0) {
        // A viewer that went away (or left stray data) is looked up again.
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 0) != 0)
            disconnect();
    }
    if (fd_ >= 0)
        return true;

    const QString path = socketPath_.isEmpty() ? LogReceiverSocketPath() : socketPath_;
    if (socketPath_.isEmpty() && qEnvironmentVariableIsEmpty("RAVUNA_LOG_SOCKET") &&
        qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && !IsPrivateFolder(LogFallbackFolder()))
        return false;
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (native.isEmpty() || static_cast<size_t>(native.size()) >= sizeof addr.sun_path)
        return false;
    std::memcpy(addr.sun_path, native.constData(), static_cast<size_t>(native.size()));

    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return false;
    }
    // Records may carry label data: only a viewer of this user (or the
    // administrator) gets them.
    ucred peer{};
    socklen_t len = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0 || (peer.uid != ::getuid() && peer.uid != 0)) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

std::int32_t TLogSender::sendChunk(const char* packet)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs_);
    for (;;) {
        const ssize_t n = ::send(fd_, packet, kLogPacketBytes, MSG_NOSIGNAL);
        if (n == kLogPacketBytes)
            break;
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (waitFor(fd_, POLLOUT, deadline))
                continue;
            stalled_ = remainingMs(deadline) == 0;
        }
        disconnect();
        return 0;
    }
    unsigned char answer[4];
    for (;;) {
        if (!waitFor(fd_, POLLIN, deadline)) {
            // A late answer would be taken for the next chunk's: drop the
            // link; sending resumes on a new one.
            stalled_ = remainingMs(deadline) == 0;
            disconnect();
            return 0;
        }
        const ssize_t n = ::recv(fd_, answer, sizeof answer, 0);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (n != static_cast<ssize_t>(sizeof answer)) {
            disconnect();
            return 0;
        }
        return qFromLittleEndian<std::int32_t>(answer);
    }
}

int TLogSender::SendCopyData(QByteArrayView text)
{
    if (text.isEmpty() || stalled_)
        return 1;
    if (!ensureConnected())
        return 1;
    int result = 1;
    char packet[kLogPacketBytes];
    qToLittleEndian<std::uint32_t>(kLogCopyDataId, packet);
    for (qsizetype pos = 0; pos < text.size(); pos += kLogChunkTextBytes) {
        const qsizetype n = std::min<qsizetype>(kLogChunkTextBytes, text.size() - pos);
        std::memset(packet + 4, 0, kLogChunkBytes);
        std::memcpy(packet + 4, text.data() + pos, static_cast<size_t>(n));
        const std::int32_t answer = fd_ >= 0 ? sendChunk(packet) : 0;
        if (answer == 1) {
            if (result == 1)
                result = 0;
        } else {
            return result == 1 ? 1 : 2;
        }
    }
    return result;
}

int TLogSender::SendRecordToWindow(const TLog* record)
{
    if (!record)
        return 1;
    return SendCopyData(record->ToText());
}

int TLogSender::SendToWindow(std::uint32_t id, std::uint32_t parentId, const QString& sender, const QString& subMsg,
                             const QString& msg)
{
    record_.Clear();
    record_.SetSender(sender);
    record_.SetId(id);
    record_.SetParentId(parentId);
    record_.SetMsg(msg);
    record_.SetSubMsg(subMsg);
    record_.SetDateTime(QDateTime::currentDateTime());
    return SendRecordToWindow(&record_);
}

// ---------------------------------------------------------------------------

TLogChainSender::TLogChainSender(QString socketPath)
    : TLogChainSender(std::move(socketPath),
                      static_cast<std::uint64_t>(Clock::now().time_since_epoch().count()) ^ std::random_device{}())
{
}

TLogChainSender::TLogChainSender(QString socketPath, std::uint64_t seed)
    : TLogSender(std::move(socketPath)), random_(static_cast<std::mt19937::result_type>(seed ^ (seed >> 32)))
{
}

std::uint32_t TLogChainSender::nextId()
{
    std::uniform_int_distribution<std::uint32_t> dist(1, 2147483647u);
    return dist(random_);
}

TLogChainItem TLogChainSender::LogRoot(const QString& msg, const QString& subMsg, const QString& sender)
{
    TLogChainItem item{sender, nextId(), 0};
    ResumeSending();
    if (enabled_)
        SendToWindow(item.id, 0, item.sender, subMsg, msg);
    return item;
}

TLogChainItem TLogChainSender::LogChild(const TLogChainItem& parent, const QString& msg, const QString& subMsg)
{
    TLogChainItem item{parent.sender, nextId(), parent.id};
    if (enabled_)
        SendToWindow(item.id, item.parentId, item.sender, subMsg, msg);
    return item;
}
