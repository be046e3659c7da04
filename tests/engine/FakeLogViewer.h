#pragma once

// A stand-in for the outside log viewer: listens on a local SEQPACKET
// socket, records every packet and answers each one like the real viewer.

#include "Logger.Types.LogSender.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace logtest {

inline sockaddr_un unixAddress(const QString& path)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    std::memcpy(addr.sun_path, native.constData(), std::min(sizeof addr.sun_path - 1, size_t(native.size())));
    return addr;
}

// A viewer stand-in: records every packet and answers the i-th packet with
// answers[i] (1 past the end; -1 means never answer).
class FakeViewer {
public:
    explicit FakeViewer(const QString& path, std::vector<int> answers = {})
        : answers_(std::move(answers))
    {
        fd_ = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        const sockaddr_un addr = unixAddress(path);
        ::unlink(addr.sun_path);
        if (::bind(fd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 8) != 0 ||
            ::pipe(stop_) != 0)
            ADD_FAILURE() << "fake viewer cannot listen on " << path.toStdString();
        thread_ = std::thread([this] { run(); });
    }

    ~FakeViewer()
    {
        const char b = 1;
        [[maybe_unused]] auto n = ::write(stop_[1], &b, 1);
        thread_.join();
        for (int fd : clients_)
            ::close(fd);
        ::close(fd_);  // the socket file stays, as after a crashed viewer
        ::close(stop_[0]);
        ::close(stop_[1]);
    }

    std::vector<QByteArray> packets() const
    {
        std::lock_guard lock(mutex_);
        return packets_;
    }
    int connections() const { return connections_; }

private:
    void run()
    {
        for (;;) {
            std::vector<pollfd> fds{{stop_[0], POLLIN, 0}, {fd_, POLLIN, 0}};
            for (int c : clients_)
                fds.push_back({c, POLLIN, 0});
            ::poll(fds.data(), fds.size(), -1);
            if (fds[0].revents)
                return;
            if (fds[1].revents & POLLIN) {
                clients_.push_back(::accept(fd_, nullptr, nullptr));
                ++connections_;
            }
            for (size_t i = 2; i < fds.size(); ++i) {
                if (!(fds[i].revents & POLLIN))
                    continue;
                char buf[4096];
                const ssize_t n = ::recv(fds[i].fd, buf, sizeof buf, 0);
                if (n <= 0)
                    continue;
                size_t index;
                {
                    std::lock_guard lock(mutex_);
                    packets_.emplace_back(buf, n);
                    index = packets_.size() - 1;
                }
                const int answer = index < answers_.size() ? answers_[index] : 1;
                if (answer >= 0) {
                    unsigned char reply[4];
                    qToLittleEndian<std::int32_t>(answer, reply);
                    [[maybe_unused]] auto w = ::send(fds[i].fd, reply, 4, MSG_NOSIGNAL);
                }
            }
        }
    }

    std::vector<int> answers_;
    int fd_ = -1;
    int stop_[2] = {-1, -1};
    std::thread thread_;
    std::vector<int> clients_;
    std::atomic<int> connections_{0};
    mutable std::mutex mutex_;
    std::vector<QByteArray> packets_;
};

inline QByteArray chunkText(const QByteArray& packet)
{
    const QByteArray buffer = packet.mid(4);
    const qsizetype zero = buffer.indexOf('\0');
    return zero < 0 ? buffer : buffer.left(zero);
}

inline std::optional<TLog> onlyRecord(const FakeViewer& viewer)
{
    TLogWireAssembler a;
    std::optional<TLog> last;
    for (const QByteArray& p : viewer.packets())
        if (auto r = a.Feed(chunkText(p)))
            last = r;
    return last;
}

// Every whole record the viewer received, in order.
inline std::vector<TLog> allRecords(const FakeViewer& viewer)
{
    TLogWireAssembler a;
    std::vector<TLog> out;
    for (const QByteArray& p : viewer.packets())
        if (auto r = a.Feed(chunkText(p)))
            out.push_back(*r);
    return out;
}

} // namespace logtest
