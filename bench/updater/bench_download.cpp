// The installer download against curl: both fetch the same installer from
// the same loopback HTTPS server, one after the other, in one run.
//
// Counters: bytes_per_second of each; for the worker "vs_curl" (its
// throughput over curl's in the same run) and "peak_rss_growth_mb" (how far
// the process's peak resident size rose during the download: it must not
// follow the file's size). The worker's time is its transfer, from the
// request to the last byte on disk; the pause before the rename is left out
// and given as "rename_pause_s".

#include "UpdateServerFixture.h"
#include "zutCheckUpdates.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

long peakRssKb()
{
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

struct Setup {
    updtest::ServiceEnvironment env;
    QString why;
    QString file;
    int64_t size = 0;

    explicit Setup(int64_t bytes) : size(bytes)
    {
        why = env.setUp();
        if (!why.isEmpty())
            return;
        const QString folder = env.server.root() + "/pkgs/Tandrel";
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
    const QString url = setup.env.server.base() + "pkgs/Tandrel/Tandrel-update-9.0.exe";
    double workerSeconds = 0, curlSeconds = 0, pause = 0;
    long rssGrowthKb = 0;
    for (auto _ : state) {
        // curl first, so the file is in the page cache for both.
        QElapsedTimer curlClock;
        curlClock.start();
        if (!updtest::run("curl", {"-s", "-f", "--cacert", setup.env.trusted.caCert, "-o", out.file("curl.bin"), url})) {
            state.SkipWithError("curl failed");
            return;
        }
        curlSeconds += curlClock.elapsed() / 1000.0;
        QFile::remove(out.file("curl.bin"));

        zut::TZutUpdateChecker checker(nullptr, out.path());
        checker.CaFile = setup.env.trusted.caCert;
        checker.UrlPackages = setup.env.server.base() + "pkgs/";
        checker.PackageName = "Tandrel";
        checker.PackagesDir = out.file("pacotes");
        checker.InstallerFile = "Tandrel-update-9.0.exe";
        int events = 0;
        QElapsedTimer clock;
        qint64 lastByteAt = 0;
        checker.onDownloadProgress = [&](zut::TZutUpdateChecker*, int64_t total, int64_t current, int64_t, int64_t,
                                         double) {
            ++events;
            if (current == total)
                lastByteAt = clock.elapsed();
        };
        const long rssBefore = peakRssKb();
        clock.start();
        std::unique_ptr<QThread> worker(QThread::create([&] { checker.StartDownload(); }));
        worker->start();
        while (!worker->wait(QDeadlineTimer(5)))
            QCoreApplication::processEvents();
        const qint64 total = clock.elapsed();
        rssGrowthKb = std::max(rssGrowthKb, peakRssKb() - rssBefore);
        if (QFileInfo(out.file("pacotes/Tandrel-update-9.0.exe")).size() != bytes || events == 0) {
            state.SkipWithError("the worker's download is incomplete");
            return;
        }
        workerSeconds += lastByteAt / 1000.0;
        pause = (total - lastByteAt) / 1000.0;
        QFile::remove(out.file("pacotes/Tandrel-update-9.0.exe"));
        state.SetIterationTime(lastByteAt / 1000.0);
    }
    const double n = double(state.iterations());
    state.counters["worker_MBps"] = double(bytes) / (workerSeconds / n) / 1048576.0;
    state.counters["curl_MBps"] = double(bytes) / (curlSeconds / n) / 1048576.0;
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
