#pragma once

// Building blocks for test fixtures that run a real server: a child process
// started with fork/exec (optionally as another, unprivileged user) and
// stopped by its pid, a helper that runs a tool to completion, and a free
// loopback port. Plain POSIX underneath, so a fixture kept for the whole
// test program can still stop its server after the application object is
// gone. Header-only so every test folder can use it.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

extern char** environ;

namespace testsupport {

// The identity a child runs as; `change` false keeps the test's own.
struct RunAs {
    bool change = false;
    uid_t uid = 0;
    gid_t gid = 0;
    QString name;
};

// Servers that refuse to run as root (PostgreSQL) get this user when the
// tests run as root; otherwise the test's own identity. Empty `why` means
// success.
inline RunAs unprivilegedUser(const char* account, QString* why)
{
    RunAs r;
    if (::geteuid() != 0)
        return r;
    const passwd* pw = ::getpwnam(account);
    if (!pw) {
        *why = QStringLiteral("running as root and there is no unprivileged user \"%1\" to start the server as")
                   .arg(QString::fromLatin1(account));
        return r;
    }
    r.change = true;
    r.uid = pw->pw_uid;
    r.gid = pw->pw_gid;
    r.name = QString::fromLatin1(account);
    return r;
}

// Gives a file or folder to the user a server runs as.
inline bool handOver(const QString& path, const RunAs& as)
{
    if (!as.change)
        return true;
    return ::chown(QFile::encodeName(path).constData(), as.uid, as.gid) == 0;
}

inline QString fileTail(const QString& path, int bytes = 3000)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(f.readAll().right(bytes)).trimmed();
}

class ServerProcess {
public:
    ServerProcess() = default;
    ~ServerProcess() { stop(SIGTERM); }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Starts argv[0] (a full path) with the test's environment plus `env`
    // ("NAME=value" lines, which win), stdout and stderr appended to
    // `logPath`. The child dies with the test program even when that one
    // crashes.
    bool start(const QStringList& argv, const QStringList& env, const RunAs& as, const QString& logPath,
               QString* error)
    {
        std::vector<QByteArray> args;
        for (const QString& a : argv)
            args.push_back(QFile::encodeName(a));
        std::vector<QByteArray> envs;
        for (const QString& e : env)
            envs.push_back(e.toLocal8Bit());
        for (char** p = environ; *p; ++p) {
            const QByteArray line(*p);
            const QByteArray name = line.left(line.indexOf('=') + 1);
            bool overridden = false;
            for (const QString& e : env)
                overridden = overridden || e.toLocal8Bit().startsWith(name);
            if (!overridden)
                envs.push_back(line);
        }
        std::vector<char*> argp, envp;
        for (QByteArray& a : args)
            argp.push_back(a.data());
        argp.push_back(nullptr);
        for (QByteArray& e : envs)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        const QByteArray log = QFile::encodeName(logPath);
        const int logFd = ::open(log.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (logFd < 0 || !handOver(logPath, as)) {
            *error = QStringLiteral("cannot create the log file ") + logPath;
            if (logFd >= 0)
                ::close(logFd);
            return false;
        }
        const pid_t parent = ::getpid();
        const pid_t pid = ::fork();
        if (pid < 0) {
            ::close(logFd);
            *error = QStringLiteral("fork failed");
            return false;
        }
        if (pid == 0) {
            // Only async-signal-safe calls from here on.
            const int devNull = ::open("/dev/null", O_RDONLY);
            if (devNull >= 0)
                ::dup2(devNull, 0);
            ::dup2(logFd, 1);
            ::dup2(logFd, 2);
            if (as.change && (::setgroups(0, nullptr) != 0 || ::setgid(as.gid) != 0 || ::setuid(as.uid) != 0))
                ::_exit(126);
            // Set after the identity change, which clears it.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent)
                ::_exit(125);
            ::execve(argp[0], argp.data(), envp.data());
            ::_exit(127);
        }
        ::close(logFd);
        pid_ = pid;
        return true;
    }

    pid_t pid() const { return pid_; }

    // False once the child has ended; `status` then holds its wait status.
    bool running()
    {
        if (pid_ <= 0)
            return false;
        const pid_t r = ::waitpid(pid_, &status_, WNOHANG);
        if (r == pid_ || (r < 0 && errno == ECHILD)) {
            pid_ = -1;
            return false;
        }
        return true;
    }

    int status() const { return status_; }

    // Waits for the child to end by itself; false on timeout.
    bool wait(std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (running()) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    // Sends `signal` to exactly this child, then SIGKILL if it has not ended
    // after the grace time.
    void stop(int signal, std::chrono::milliseconds grace = std::chrono::seconds(15))
    {
        if (!running())
            return;
        ::kill(pid_, signal);
        if (!wait(grace)) {
            ::kill(pid_, SIGKILL);
            wait(std::chrono::seconds(5));
        }
    }

private:
    pid_t pid_ = -1;
    int status_ = 0;
};

// Runs a tool to its end; true when it exited with 0. Its output goes to
// `logPath`, whose tail is put into `error` on failure.
inline bool runTool(const QStringList& argv, const QStringList& env, const RunAs& as, const QString& logPath,
                    QString* error, std::chrono::milliseconds timeout = std::chrono::seconds(60))
{
    ServerProcess p;
    if (!p.start(argv, env, as, logPath, error))
        return false;
    if (!p.wait(timeout)) {
        p.stop(SIGKILL);
        *error = QFileInfo(argv.value(0)).fileName() + QStringLiteral(" did not finish in time");
        return false;
    }
    if (!WIFEXITED(p.status()) || WEXITSTATUS(p.status()) != 0) {
        *error = QFileInfo(argv.value(0)).fileName() + QStringLiteral(" failed: ") + fileTail(logPath, 1500);
        return false;
    }
    return true;
}

// A loopback port nobody listens on at the moment of the call. A server
// may still lose the race for it; fixtures retry with another.
inline int freeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

inline bool loopbackAccepts(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

// A random password for a throwaway server: never a built-in one.
inline QString throwawayPassword()
{
    QByteArray raw(12, '\0');
    QFile urandom(QStringLiteral("/dev/urandom"));
    if (urandom.open(QIODevice::ReadOnly))
        raw = urandom.read(12);
    return QString::fromLatin1(raw.toHex());
}

// What the server fixtures share: a private temporary folder, the server
// child, its loopback port and password, and whether it runs (or why not).
class LoopbackServer {
public:
    bool ok() const { return ok_; }
    // Why the server is not running, for the skip message.
    QString error() const { return error_; }
    QString host() const { return QStringLiteral("127.0.0.1"); }
    int port() const { return port_; }
    QString password() const { return password_; }
    qint64 pid() const { return server_.pid(); }

protected:
    explicit LoopbackServer(const QString& folderPrefix) : dir_(QDir::tempPath() + QLatin1Char('/') + folderPrefix + QStringLiteral("-XXXXXX")) {}

    // Starts the server on a free port until it is ready: `launch(port)`
    // starts server_ (false: give up, error_ set), `ready()` waits for it.
    // A server that lost the race for its port is killed and tried again.
    void startOnFreePort(const QString& what, const std::function<bool(int)>& launch,
                         const std::function<bool()>& ready)
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            port_ = freeLoopbackPort();
            error_.clear();
            if (!launch(port_))
                return;
            if (ready()) {
                ok_ = true;
                return;
            }
            server_.stop(SIGKILL);
        }
        if (error_.isEmpty())
            error_ = what + QStringLiteral(" did not start: ") + fileTail(dir_.filePath(QStringLiteral("server.log")));
    }

    // Polls `accepting()` until the deadline while the server runs.
    bool waitUntil(const QString& what, const std::function<bool()>& accepting)
    {
        const QString log = dir_.filePath(QStringLiteral("server.log"));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            if (!server_.running()) {
                error_ = what + QStringLiteral(" ended at start: ") + fileTail(log);
                return false;
            }
            if (accepting())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        error_ = what + QStringLiteral(" did not accept connections in time: ") + fileTail(log);
        return false;
    }

    QTemporaryDir dir_;
    ServerProcess server_; // declared after dir_: stopped before the folder goes
    QString password_;
    int port_ = 0;
    bool ok_ = false;
    QString error_;
};

} // namespace testsupport
