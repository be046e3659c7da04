// ravuna-logview: receives the print engine's diagnostic log records on the
// local log socket and prints one line per record, indented under its
// parent record:
//   NAME=value<TAB>NAME=value...
// Control characters and backslashes in values are written as escapes so
// that every record stays on one line.
//
// Usage: ravuna-logview [--socket PATH]
// The default socket is the one the engine sends to. The program runs until
// it gets SIGINT or SIGTERM, and then removes its socket.

#include "Logger.Types.Log.h"
#include "Logger.Types.LogSender.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QString>
#include <QtEndian>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <vector>

#include <poll.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

struct Client {
    int fd;
    TLogWireAssembler assembler;
};

// Depths of recent records, so children print under their parents. Bounded:
// a long session forgets its oldest ids.
class Tree {
public:
    int depthOf(const QString& id, const QString& parent)
    {
        int depth = 0;
        if (parent != QLatin1String("0")) {
            const auto it = depth_.constFind(parent);
            if (it != depth_.cend())
                depth = std::min(*it + 1, 32);
        }
        depth_.insert(id, depth);
        order_.push_back(id);
        if (order_.size() > 100000) {
            depth_.remove(order_.front());
            order_.pop_front();
        }
        return depth;
    }

private:
    QHash<QString, int> depth_;
    std::deque<QString> order_;
};

QByteArray escaped(const QString& text)
{
    QByteArray out;
    for (const unsigned char c : text.toUtf8()) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c < 0x20 || c == 0x7F)
            out += "\\x" + QByteArray::number(c, 16).rightJustified(2, '0');
        else
            out += static_cast<char>(c);
    }
    return out;
}

void printRecord(const TLog& log, Tree& tree)
{
    const int depth = tree.depthOf(log.GetField(QStringLiteral("ID")), log.GetField(QStringLiteral("PARENTID")));
    QByteArray line(2 * depth, ' ');
    for (int i = 0; i < log.FieldCount(); ++i) {
        if (i > 0)
            line += '\t';
        const QString name = log.GetFieldName(i);
        line += escaped(name) + '=' + escaped(log.GetField(name));
    }
    line += '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fflush(stdout);
}

bool peerAllowed(int fd)
{
    ucred peer{};
    socklen_t len = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &len) == 0 && (peer.uid == ::getuid() || peer.uid == 0);
}

// Answers one packet: 1 for a well-formed chunk, 0 otherwise. False when
// the client is gone.
bool serve(Client& client, Tree& tree)
{
    char packet[kLogPacketBytes + 1];
    const ssize_t n = ::recv(client.fd, packet, sizeof packet, 0);
    if (n <= 0)
        return n < 0 && (errno == EAGAIN || errno == EINTR);
    std::int32_t answer = 0;
    if (n == kLogPacketBytes && qFromLittleEndian<std::uint32_t>(packet) == kLogCopyDataId) {
        answer = 1;
        const char* text = packet + 4;
        const void* zero = std::memchr(text, 0, kLogChunkBytes);
        const qsizetype len = zero ? static_cast<const char*>(zero) - text : kLogChunkBytes;
        if (std::optional<TLog> log = client.assembler.Feed(QByteArrayView(text, len)))
            printRecord(*log, tree);
    }
    unsigned char reply[4];
    qToLittleEndian(answer, reply);
    return ::send(client.fd, reply, sizeof reply, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof reply);
}

int fail(const QString& message)
{
    std::fprintf(stderr, "ravuna-logview: %s\n", message.toLocal8Bit().constData());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QString path;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--socket") == 0 && i + 1 < argc)
            path = QFile::decodeName(argv[++i]);
        else
            return fail(QStringLiteral("usage: ravuna-logview [--socket PATH]"));
    }
    if (path.isEmpty()) {
        path = LogReceiverSocketPath();
        // The per-user fallback folder is made private before it is used.
        const QString folder = QFileInfo(path).path();
        if (folder == LogFallbackFolder()) {
            ::mkdir(QFile::encodeName(folder).constData(), 0700);
            if (!IsPrivateFolder(folder))
                return fail(folder + QStringLiteral(" is not a private folder"));
        }
    }

    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    if (static_cast<size_t>(native.size()) >= sizeof addr.sun_path)
        return fail(QStringLiteral("socket path too long: ") + path);
    std::memcpy(addr.sun_path, native.constData(), static_cast<size_t>(native.size()));

    const int listener = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (listener < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat st {};
    if (::lstat(native.constData(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode))
            return fail(path + QStringLiteral(" exists and is not a socket"));
        // A socket nobody answers on is left over from an ended viewer.
        if (::connect(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0)
            return fail(QStringLiteral("another viewer is running on ") + path);
        ::unlink(native.constData());
    }
    const mode_t oldMask = ::umask(0177);
    const int bound = ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::umask(oldMask);
    if (bound != 0 || ::listen(listener, 16) != 0)
        return fail(path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)));

    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
    const int sigfd = ::signalfd(-1, &stopSignals, SFD_CLOEXEC);

    std::fprintf(stderr, "ravuna-logview: listening on %s\n", native.constData());
    std::fflush(stderr);

    Tree tree;
    std::vector<Client> clients;
    for (bool running = true; running;) {
        std::vector<pollfd> fds;
        fds.push_back({sigfd, POLLIN, 0});
        fds.push_back({listener, POLLIN, 0});
        for (const Client& c : clients)
            fds.push_back({c.fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[0].revents)
            running = false;
        if (fds[1].revents & POLLIN) {
            const int c = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (c >= 0) {
                if (peerAllowed(c))
                    clients.push_back({c, {}});
                else
                    ::close(c);
            }
        }
        // Clients are served in the order of the poll set; a closed one is
        // removed after the pass.
        std::vector<Client> kept;
        for (size_t i = 0; i < clients.size(); ++i) {
            const short ev = i + 2 < fds.size() ? fds[i + 2].revents : 0;
            bool alive = true;
            if (ev & POLLIN)
                alive = serve(clients[i], tree);
            else if (ev & (POLLHUP | POLLERR))
                alive = false;
            if (alive)
                kept.push_back(std::move(clients[i]));
            else
                ::close(clients[i].fd);
        }
        clients = std::move(kept);
    }
    for (const Client& c : clients)
        ::close(c.fd);
    ::close(listener);
    ::unlink(native.constData());
    return 0;
}
