// The installer download against curl: both fetch the same installer from
// the same loopback HTTPS server, one after the other, in one run. The
// server is nginx, started here on a free loopback port with the test CA's
// certificate, so neither side is held back by a test server written for
// checking requests rather than for speed.
//
// Counters: bytes_per_second of each; for the worker "vs_curl" (its
// throughput over curl's in the same run) and "peak_rss_growth_mb" (how far
// the process's peak resident size rose during the download: it must not
// follow the file's size). The worker's time is its transfer, from the
// request to the last byte on disk; the pause before the rename is left out
// and given as "rename_pause_s".

#include "../PeakRss.h"
#include "UpdateServerFixture.h"
#include "zutCheckUpdates.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdio>
#include <memory>

namespace {

// nginx serving `root` over TLS on a free loopback port; stopped by its pid.
class Nginx {
public:
    ~Nginx()
    {
        if (process_.state() != QProcess::NotRunning) {
            ::kill(pid_t(process_.processId()), SIGTERM);
            if (!process_.waitForFinished(5000))
                process_.kill();
            process_.waitForFinished(5000);
        }
    }

    // Empty on success, else why nginx could not serve.
    QString start(const QString& dir, const QString& root, const updtest::Pki& pki)
    {
        const QString nginx = QStandardPaths::findExecutable(QStringLiteral("nginx"), {"/usr/sbin", "/usr/bin"});
        if (nginx.isEmpty())
            return QStringLiteral("nginx is not installed (scripts/install-deps installs it)");
        {
            QTcpServer probe;
            if (!probe.listen(QHostAddress::LocalHost, 0))
                return QStringLiteral("no free loopback port");
            port_ = probe.serverPort();
        }
        const QString conf = dir + QStringLiteral("/nginx.conf");
        QFile f(conf);
        if (!f.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write nginx.conf");
        // Workers run as the user that started the benchmark, so they can read
        // the temporary folder.
        const QByteArray user = ::geteuid() == 0 ? QByteArray("user root;\n") : QByteArray();
        f.write(user + QStringLiteral("worker_processes 1;\npid %1/nginx.pid;\nerror_log %1/error.log;\n"
                                      "events { worker_connections 64; }\n"
                                      "http {\n access_log off;\n sendfile on;\n"
                                      " client_body_temp_path %1/body; proxy_temp_path %1/proxy;\n"
                                      " fastcgi_temp_path %1/fastcgi; uwsgi_temp_path %1/uwsgi; scgi_temp_path %1/scgi;\n"
                                      " server {\n  listen 127.0.0.1:%2 ssl;\n  ssl_certificate %3;\n"
                                      "  ssl_certificate_key %4;\n  root %5;\n }\n}\n")
                           .arg(dir)
                           .arg(port_)
                           .arg(pki.serverCert, pki.serverKey, root)
                           .toUtf8());
        f.close();
        process_.setProcessChannelMode(QProcess::ForwardedChannels);
        process_.start(nginx, {QStringLiteral("-p"), dir, QStringLiteral("-e"), dir + QStringLiteral("/error.log"),
                               QStringLiteral("-c"), conf, QStringLiteral("-g"), QStringLiteral("daemon off;")});
        if (!process_.waitForStarted(10000))
            return QStringLiteral("nginx did not start");
        for (int i = 0; i < 400; ++i) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, quint16(port_));
            if (s.waitForConnected(50))
                return QString();
            if (process_.state() != QProcess::Running)
                return QStringLiteral("nginx ended at start: ") + QString::fromUtf8(testsupport::readAll(dir + "/error.log"));
            QThread::msleep(25);
        }
        return QStringLiteral("nginx does not listen");
    }

    QString base() const { return QStringLiteral("https://127.0.0.1:%1/").arg(port_); }

private:
    QProcess process_;
    int port_ = 0;
};

struct Setup {
    testsupport::TempDir dir;
    updtest::Pki pki;
    Nginx server;
    QString why;
    QString file;
    int64_t size = 0;

    explicit Setup(int64_t bytes) : size(bytes)
    {
        if (!pki.make(dir.path(), QStringLiteral("bench")))
            why = QStringLiteral("openssl could not make the test keys");
        const QString root = dir.file(QStringLiteral("www"));
        if (why.isEmpty())
            why = server.start(dir.path(), root, pki);
        if (!why.isEmpty())
            return;
        const QString folder = root + "/pkgs/Tandrel";
        QDir().mkpath(folder);
        file = folder + "/Tandrel-update-9.0.exe";
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly)) {
            why = "cannot write the installer";
            return;
        }
        QByteArray block(1 << 20, '\0');
        for (int i = 0; i < block.size(); ++i)
            block[i] = char(i * 131 % 251);
        for (int64_t done = 0; done < bytes; done += block.size())
            f.write(block.constData(), std::min<int64_t>(block.size(), bytes - done));
    }
};

void BM_InstallerDownload(benchmark::State& state)
{
    const int64_t bytes = state.range(0) << 20;
    Setup setup(bytes);
    if (!setup.why.isEmpty()) {
        state.SkipWithError(setup.why.toStdString().c_str());
        return;
    }
    testsupport::TempDir out;
    const QString url = setup.server.base() + "pkgs/Tandrel/Tandrel-update-9.0.exe";
    double workerSeconds = 0, curlSeconds = 0, pause = 0;
    long rssGrowthKb = 0;
    for (auto _ : state) {
        // curl first, so the file is in the page cache for both.
        QElapsedTimer curlClock;
        curlClock.start();
        if (!updtest::run("curl", {"-s", "-f", "--cacert", setup.pki.caCert, "-o", out.file("curl.bin"), url})) {
            state.SkipWithError("curl failed");
            return;
        }
        curlSeconds += curlClock.elapsed() / 1000.0;
        QFile::remove(out.file("curl.bin"));

        zut::TZutUpdateChecker checker(nullptr, out.path());
        checker.CaFile = setup.pki.caCert;
        checker.UrlPackages = setup.server.base() + "pkgs/";
        checker.PackageName = "Tandrel";
        checker.PackagesDir = out.file("pacotes");
        checker.InstallerFile = "Tandrel-update-9.0.exe";
        int events = 0;
        QElapsedTimer clock;
        qint64 requestAt = 0, lastByteAt = 0;
        // The worker logs the address just before it sends the request (and
        // waits until the log is taken): the installer's transfer starts at
        // the first such line, after the thread's start-up pause (the second
        // is the signature's request).
        checker.onLog = [&](zut::TZutUpdateChecker*, const QString& text) {
            if (requestAt == 0 && text.startsWith(QStringLiteral("Tentando fazer download de")))
                requestAt = clock.nsecsElapsed();
        };
        checker.onDownloadProgress = [&](zut::TZutUpdateChecker*, int64_t total, int64_t current, int64_t, int64_t,
                                         double) {
            ++events;
            if (current == total)
                lastByteAt = clock.nsecsElapsed();
        };
        const long rssBefore = bench::PeakRssKb();
        clock.start();
        // The main thread runs its event loop, as the program's does, so the
        // worker's progress reports (delivered to the checker's thread and
        // waited for) are taken at once rather than at a polling interval.
        std::unique_ptr<QThread> worker(QThread::create([&] { checker.StartDownload(); }));
        QEventLoop loop;
        QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
        worker->start();
        loop.exec();
        worker->wait();
        const qint64 total = clock.nsecsElapsed();
        rssGrowthKb = std::max(rssGrowthKb, bench::PeakRssKb() - rssBefore);
        if (QFileInfo(out.file("pacotes/Tandrel-update-9.0.exe")).size() != bytes || events == 0) {
            state.SkipWithError("the worker's download is incomplete");
            return;
        }
        workerSeconds += double(lastByteAt - requestAt) / 1e9;
        pause = double(total - lastByteAt) / 1e9;
        QFile::remove(out.file("pacotes/Tandrel-update-9.0.exe"));
        state.SetIterationTime(double(lastByteAt - requestAt) / 1e9);
    }
    const double n = double(state.iterations());
    state.counters["worker_MBps"] = double(bytes) / (workerSeconds / n) / 1048576.0;
    state.counters["curl_MBps"] = double(bytes) / (curlSeconds / n) / 1048576.0;
    // Target: vs_curl >= 1.0 (the worker at least as fast as curl).
    state.counters["vs_curl"] = curlSeconds / workerSeconds;
    state.counters["peak_rss_growth_mb"] = double(rssGrowthKb) / 1024.0;
    state.counters["rename_pause_s"] = pause;
}

BENCHMARK(BM_InstallerDownload)->Arg(64)->Arg(512)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
