#pragma once

// A private CUPS scheduler for integration tests, and a loopback listener
// that plays the printer.
//
// CupsTestServer starts cupsd in the foreground with its own configuration,
// spool, cache, state and log folders in a temporary folder, listening only
// on a local socket there, and stops it through its pid file. Raw queues
// point at a RawCaptureListener ("socket://127.0.0.1:port"), which keeps the
// bytes of each connection, i.e. each printed job. Nothing outside the
// temporary folder is touched. Header-only so every test folder can use it.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace testsupport {

class RawCaptureListener {
public:
    RawCaptureListener()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        socklen_t len = sizeof addr;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 8) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 || ::pipe2(stop_, O_CLOEXEC) != 0) {
            return;
        }
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { run(); });
    }

    ~RawCaptureListener()
    {
        if (thread_.joinable()) {
            const char b = 1;
            [[maybe_unused]] auto n = ::write(stop_[1], &b, 1);
            thread_.join();
        }
        for (int fd : {fd_, stop_[0], stop_[1]})
            if (fd >= 0)
                ::close(fd);
    }

    RawCaptureListener(const RawCaptureListener&) = delete;
    RawCaptureListener& operator=(const RawCaptureListener&) = delete;

    int port() const { return port_; }

    // The bytes of the next finished connection, in arrival order.
    std::optional<QByteArray> waitForJob(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(mutex_);
        if (!cv_.wait_for(lock, timeout, [this] { return !jobs_.empty(); }))
            return std::nullopt;
        QByteArray job = std::move(jobs_.front());
        jobs_.pop_front();
        return job;
    }

    int connections() const
    {
        std::lock_guard lock(mutex_);
        return connections_;
    }

private:
    void run()
    {
        for (;;) {
            pollfd fds[2] = {{fd_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0)
                continue;
            if (fds[1].revents)
                return;
            if (!(fds[0].revents & POLLIN))
                continue;
            const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0)
                continue;
            {
                std::lock_guard lock(mutex_);
                ++connections_;
            }
            QByteArray bytes;
            char buf[65536];
            for (;;) {
                pollfd cf[2] = {{c, POLLIN, 0}, {stop_[0], POLLIN, 0}};
                if (::poll(cf, 2, -1) < 0)
                    continue;
                if (cf[1].revents) {
                    ::close(c);
                    return;
                }
                const ssize_t n = ::read(c, buf, sizeof buf);
                if (n <= 0)
                    break;
                bytes.append(buf, n);
            }
            ::close(c);
            {
                std::lock_guard lock(mutex_);
                jobs_.push_back(std::move(bytes));
            }
            cv_.notify_all();
        }
    }

    int fd_ = -1;
    int stop_[2] = {-1, -1};
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<QByteArray> jobs_;
    int connections_ = 0;
};

class CupsTestServer {
public:
    // A private folder under the temporary location ($TMPDIR when set), so
    // runs side by side never share or guess each other's paths.
    CupsTestServer() : dir_(QDir::tempPath() + QStringLiteral("/ravuna-cupsd-XXXXXX")) { start(); }

    ~CupsTestServer() { stop(); }

    CupsTestServer(const CupsTestServer&) = delete;
    CupsTestServer& operator=(const CupsTestServer&) = delete;

    bool ok() const { return ok_; }
    // Why the server is not running, for a skip message.
    QString error() const { return error_; }
    QString socketPath() const { return dir_.filePath(QStringLiteral("cups.sock")); }

    // A raw queue (no driver, bytes passed through) on the device URI.
    bool addRawQueue(const QString& name, const QString& deviceUri, QString* error)
    {
        return runTool(QStringLiteral("lpadmin"),
                       {QStringLiteral("-h"), socketPath(), QStringLiteral("-p"), name, QStringLiteral("-E"),
                        QStringLiteral("-v"), deviceUri, QStringLiteral("-m"), QStringLiteral("raw")},
                       error);
    }

    // Runs a CUPS administration tool (lpadmin, cupsreject, ...).
    bool runTool(const QString& tool, const QStringList& args, QString* error)
    {
        const QString exe = findTool(tool);
        if (exe.isEmpty()) {
            *error = tool + QStringLiteral(" not found");
            return false;
        }
        QProcess p;
        p.start(exe, args);
        if (!p.waitForFinished(15000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            *error = tool + QStringLiteral(" failed: ") + QString::fromLocal8Bit(p.readAllStandardError());
            return false;
        }
        return true;
    }

    QString errorLogTail() const
    {
        QFile f(dir_.filePath(QStringLiteral("log/error_log")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QByteArray all = f.readAll();
        return QString::fromLocal8Bit(all.right(4000));
    }

private:
    static QString findTool(const QString& name)
    {
        QString exe = QStandardPaths::findExecutable(name);
        if (exe.isEmpty())
            exe = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
        return exe;
    }

    bool writeFile(const QString& rel, const QByteArray& text)
    {
        QFile f(dir_.filePath(rel));
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    }

    void start()
    {
        const QString cupsd = findTool(QStringLiteral("cupsd"));
        if (cupsd.isEmpty()) {
            error_ = QStringLiteral("cupsd is not installed");
            return;
        }
        if (!dir_.isValid()) {
            error_ = QStringLiteral("no temporary folder");
            return;
        }
        if (socketPath().toLocal8Bit().size() >= qsizetype(sizeof(sockaddr_un::sun_path))) {
            error_ = QStringLiteral("the temporary folder's path is too long for a local socket: ") + socketPath();
            return;
        }
        // Filters and backends run as an unprivileged user (when the server
        // runs as root) and must reach the spool through the temporary folder
        // and every folder above it.
        if (::geteuid() == 0) {
            for (QDir up(QFileInfo(dir_.path()).absolutePath()); !up.isRoot(); up.cdUp()) {
                if (!(QFile::permissions(up.path()) & QFile::ExeOther)) {
                    error_ = QStringLiteral("the scheduler's filters cannot reach the temporary folder through ") +
                             up.path() + QStringLiteral(" (set TMPDIR to a folder others may enter)");
                    return;
                }
            }
        }
        QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                               QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                               QFile::ExeOther);
        QDir root(dir_.path());
        for (const char* sub : {"etc", "spool", "spool/tmp", "cache", "state", "log"})
            root.mkpath(QString::fromLatin1(sub));

        const QByteArray base = dir_.path().toLocal8Bit();
        const QByteArray conf =
            "Listen " + base + "/cups.sock\n"
            "LogLevel debug\n"
            "MaxLogSize 0\n"
            "Browsing Off\n"
            "BrowseLocalProtocols none\n"
            "DefaultAuthType None\n"
            "WebInterface No\n"
            "JobRetryInterval 1\n"
            "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
            "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
        const QByteArray files =
            "ServerRoot " + base + "/etc\n"
            "RequestRoot " + base + "/spool\n"
            "TempDir " + base + "/spool/tmp\n"
            "CacheDir " + base + "/cache\n"
            "StateDir " + base + "/state\n"
            "AccessLog " + base + "/log/access_log\n"
            "ErrorLog " + base + "/log/error_log\n"
            "PageLog " + base + "/log/page_log\n"
            "Printcap " + base + "/printcap\n"
            "SystemGroup root\n"
            "FileDevice No\n";
        if (!writeFile(QStringLiteral("etc/cupsd.conf"), conf) ||
            !writeFile(QStringLiteral("etc/cups-files.conf"), files)) {
            error_ = QStringLiteral("cannot write the cupsd configuration");
            return;
        }

        process_.setProgram(cupsd);
        process_.setArguments({QStringLiteral("-f"), QStringLiteral("-c"), dir_.filePath(QStringLiteral("etc/cupsd.conf")),
                               QStringLiteral("-s"), dir_.filePath(QStringLiteral("etc/cups-files.conf"))});
        process_.setStandardOutputFile(QProcess::nullDevice());
        process_.setStandardErrorFile(dir_.filePath(QStringLiteral("log/stderr")));
        process_.start();
        if (!process_.waitForStarted(5000)) {
            error_ = QStringLiteral("cupsd did not start: ") + process_.errorString();
            return;
        }
        const QByteArray sock = socketPath().toLocal8Bit();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (process_.state() != QProcess::Running) {
                QFile err(dir_.filePath(QStringLiteral("log/stderr")));
                err.open(QIODevice::ReadOnly);
                error_ = QStringLiteral("cupsd ended at start: ") + QString::fromLocal8Bit(err.readAll()) +
                         errorLogTail();
                return;
            }
            if (canConnect(sock)) {
                ok_ = true;
                return;
            }
            QThread::msleep(20);
        }
        error_ = QStringLiteral("cupsd did not open its socket in time: ") + errorLogTail();
    }

    static bool canConnect(const QByteArray& path)
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        if (static_cast<size_t>(path.size()) >= sizeof addr.sun_path) {
            ::close(fd);
            return false;
        }
        std::memcpy(addr.sun_path, path.constData(), static_cast<size_t>(path.size()));
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        ::close(fd);
        return ok;
    }

    void stop()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        // cupsd writes its pid into the state folder; stop exactly that one.
        QFile pidFile(dir_.filePath(QStringLiteral("state/cupsd.pid")));
        qint64 pid = 0;
        if (pidFile.open(QIODevice::ReadOnly))
            pid = pidFile.readAll().trimmed().toLongLong();
        if (pid <= 0 || pid != process_.processId())
            pid = process_.processId();
        ::kill(static_cast<pid_t>(pid), SIGTERM);
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(2000);
        }
    }

    QTemporaryDir dir_;
    QProcess process_;
    bool ok_ = false;
    QString error_;
};

} // namespace testsupport
