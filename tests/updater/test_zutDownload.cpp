#include "UpdateServerFixture.h"
#include "zutCheckUpdates.h"
#include "zutUtils.h"

#include "IniFile.h"
#include "TinyFilesystem.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStorageInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace zut;
using updtest::UpdateServer;

namespace {

struct Progress {
    int64_t total, current, elapsed, estimated;
    double speed;
};

class DownloadTest : public updtest::CheckerServiceTest {
protected:
    void SetUp() override
    {
        CheckerServiceTest::SetUp();
        if (IsSkipped())
            return;
        checker_->PackagesDir = folder_->file("pacotes/sub");
        checker_->PackageName = "Tandrel";
        checker_->LatestVersion = "5.0.0.1";
        checker_->InstallerFile = "Tandrel-update-5.0.0.1.exe";
        target_ = checker_->PackagesDir + "/" + checker_->InstallerFile;
        const QThread* main = QThread::currentThread();
        checker_->onLog = [this, main](TZutUpdateChecker*, const QString& m) {
            log_ << m;
            offMain_ |= QThread::currentThread() != main;
        };
        checker_->onDownloadDone = [this, main](TZutUpdateChecker*) {
            ++done_;
            offMain_ |= QThread::currentThread() != main;
        };
        checker_->onDownloadCanceled = [this, main](TZutUpdateChecker*) {
            ++canceled_;
            offMain_ |= QThread::currentThread() != main;
        };
        checker_->onDownloadProgress = [this, main](TZutUpdateChecker*, int64_t t, int64_t c, int64_t e, int64_t est,
                                                    double s) {
            progress_.push_back({t, c, e, est, s});
            offMain_ |= QThread::currentThread() != main;
            if (onProgress_)
                onProgress_();
        };
        testsupport::writeAll(folder_->file("wexfold.ini"), "[geral]\nultimoDownload=antigo.exe\n"
                                                            "versaoUltimoDownload=1.0\n");
    }


    // Serves `bytes` as the installer (and a signature beside it) at `rate`
    // bytes per second (0: as fast as possible).
    void serveInstaller(const QByteArray& bytes, int rate)
    {
        const QString file = folder_->file("served.bin");
        testsupport::writeAll(file, bytes);
        testsupport::writeAll(file + ".sig", QByteArray(64, 's'));
        const QString path = "/pkgs/Tandrel/" + checker_->InstallerFile;
        server().setRoutes({{"GET " + path, QJsonObject{{"file", file}, {"rate", rate}}},
                            {"GET " + path + ".sig", QJsonObject{{"file", file + ".sig"}}}});
    }

    // StartDownload on a worker thread, the way the update sequence runs
    // it, while this thread handles the download's events.
    void downloadOnWorker()
    {
        std::unique_ptr<QThread> worker(QThread::create([this] { checker_->StartDownload(); }));
        worker->start();
        while (!worker->wait(QDeadlineTimer(10)))
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    QString iniValue(const QString& key) { return plat::IniFile(folder_->file("wexfold.ini")).ReadString("geral", key); }

    QString target_;
    QStringList log_;
    std::vector<Progress> progress_;
    std::function<void()> onProgress_;
    int done_ = 0, canceled_ = 0;
    bool offMain_ = false;
};


} // namespace

TEST_F(DownloadTest, ReplacesTheOldInstallerOnlyAfterACompleteDownload)
{
    QByteArray bytes(600 * 1024, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 31 % 251);
    serveInstaller(bytes, 400 * 1024);
    QDir().mkpath(checker_->PackagesDir);
    testsupport::writeAll(target_, "instalador antigo");
    testsupport::writeAll(target_ + ".sig", "assinatura antiga");

    // While bytes arrive the old installer is still whole.
    bool sawPartial = false, oldIntactWhilePartial = true;
    onProgress_ = [&] {
        if (progress_.back().current > 0 && progress_.back().current < progress_.back().total) {
            sawPartial = true;
            oldIntactWhilePartial &= testsupport::readAll(target_) == "instalador antigo";
            oldIntactWhilePartial &= !QFile::exists(target_ + ".sig");
        }
    };
    downloadOnWorker();

    EXPECT_TRUE(sawPartial);
    EXPECT_TRUE(oldIntactWhilePartial);
    EXPECT_EQ(testsupport::readAll(target_), bytes);
    EXPECT_EQ(testsupport::readAll(target_ + ".sig"), QByteArray(64, 's'));
    EXPECT_FALSE(QFile::exists(target_ + ".tmp"));
    EXPECT_EQ(QFile::permissions(target_) & (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::WriteGroup),
              QFileDevice::Permissions());
    EXPECT_EQ(done_, 1);
    EXPECT_EQ(canceled_, 0);
    EXPECT_FALSE(offMain_) << "an event reached a handler off the main thread";
    ASSERT_FALSE(progress_.empty());
    EXPECT_EQ(progress_.back().total, bytes.size());
    EXPECT_EQ(progress_.back().current, bytes.size());

    const QString url = server().base() + "pkgs/Tandrel/" + checker_->InstallerFile;
    const QStringList expected = {
        "Tentando fazer download de " + url,
        "Excluindo arquivo existente " + target_,
        "Renomeando " + target_ + ".tmp para " + target_,
        "Tentando fazer download de " + url + ".sig",
        "Renomeando " + target_ + ".sig.tmp para " + target_ + ".sig",
    };
    EXPECT_EQ(log_, expected);
    EXPECT_EQ(iniValue("ultimoDownload"), checker_->InstallerFile);
    EXPECT_EQ(iniValue("versaoUltimoDownload"), "5.0.0.1");
}

TEST_F(DownloadTest, AnErrorStatusRemovesTheTempFileAndRecordsNothing)
{
    QDir().mkpath(checker_->PackagesDir);
    testsupport::writeAll(target_ + ".tmp", "resto de antes");
    downloadOnWorker();
    EXPECT_FALSE(QFile::exists(target_ + ".tmp"));
    EXPECT_FALSE(QFile::exists(target_));
    EXPECT_EQ(done_, 1);
    EXPECT_EQ(canceled_, 0);
    ASSERT_EQ(log_.size(), 3);
    EXPECT_EQ(log_[0], "Excluindo arquivo existente " + target_ + ".tmp");
    EXPECT_EQ(log_[2], "EHttpProtocolException: HTTP/1.1 404 Not Found");
    // A failed download is not the last download.
    EXPECT_EQ(iniValue("ultimoDownload"), "antigo.exe");
    EXPECT_EQ(iniValue("versaoUltimoDownload"), "1.0");
    EXPECT_FALSE(checker_->IsInstallerAvailable());
}

TEST_F(DownloadTest, AnUntrustedServerIsAFailedDownload)
{
    serveInstaller("x", 0);
    checker_->CaFile = env_->untrusted.caCert;
    downloadOnWorker();
    EXPECT_FALSE(QFile::exists(target_));
    EXPECT_EQ(done_, 1);
    ASSERT_EQ(log_.size(), 2);
    EXPECT_TRUE(log_[1].startsWith("ETlsError: ")) << log_[1].toStdString();
    EXPECT_EQ(iniValue("ultimoDownload"), "antigo.exe");
}

TEST_F(DownloadTest, CancelAbortsTheRunningTransfer)
{
    // Twenty seconds' worth of installer.
    serveInstaller(QByteArray(4 * 1024 * 1024, 'x'), 200 * 1024);
    onProgress_ = [&] {
        if (progress_.back().current > 0)
            checker_->CancelDownload();
    };
    QElapsedTimer clock;
    clock.start();
    downloadOnWorker();
    EXPECT_LT(clock.elapsed(), 5000) << "the transfer went on after Cancel";
    EXPECT_EQ(canceled_, 1);
    EXPECT_EQ(done_, 0);
    EXPECT_FALSE(QFile::exists(target_));
    EXPECT_FALSE(QFile::exists(target_ + ".tmp"));
    EXPECT_TRUE(log_.last().startsWith("ECancelled: ")) << log_.last().toStdString();
    EXPECT_EQ(iniValue("ultimoDownload"), "antigo.exe");
    EXPECT_EQ(iniValue("versaoUltimoDownload"), "1.0");
}

TEST_F(DownloadTest, AShortDownloadReportsNoSpeed)
{
    serveInstaller(QByteArray(300 * 1024, 'y'), 0);
    downloadOnWorker();
    ASSERT_FALSE(progress_.empty());
    for (const Progress& p : progress_) {
        EXPECT_EQ(p.speed, 0.0);
        EXPECT_EQ(p.elapsed, 0);
        EXPECT_EQ(p.estimated, 0);
        EXPECT_EQ(p.total, 300 * 1024);
    }
}

TEST_F(DownloadTest, ASizeTheServerDoesNotGiveStaysUnknown)
{
    const QString path = "/pkgs/Tandrel/" + checker_->InstallerFile;
    // 300 KiB in three seconds, without a Content-Length.
    server().setRoutes({{"GET " + path, QJsonObject{{"body", QString(1024, 'z')}, {"repeat", 300}, {"length", false},
                                                    {"rate", 100 * 1024}}},
                        {"GET " + path + ".sig", QJsonObject{{"body", QString(64, 's')}}}});
    downloadOnWorker();
    EXPECT_EQ(testsupport::readAll(target_), QByteArray(300 * 1024, 'z'));
    ASSERT_FALSE(progress_.empty());
    bool sampled = false;
    for (const Progress& p : progress_) {
        EXPECT_EQ(p.total, -1);
        EXPECT_EQ(p.estimated, -1);
        sampled |= p.speed > 0;
    }
    EXPECT_TRUE(sampled) << "no speed was measured, so no estimate was made";
}

TEST_F(DownloadTest, ASlowDownloadEndsAtItsTimeLimit)
{
    // Twenty seconds' worth of installer, and two seconds allowed.
    serveInstaller(QByteArray(4 * 1024 * 1024, 'x'), 200 * 1024);
    checker_->DownloadTimeoutSeconds = 2;
    QElapsedTimer clock;
    clock.start();
    downloadOnWorker();
    EXPECT_LT(clock.elapsed(), 8000);
    EXPECT_FALSE(QFile::exists(target_));
    EXPECT_FALSE(QFile::exists(target_ + ".tmp"));
    EXPECT_EQ(done_, 1);
    ASSERT_FALSE(log_.isEmpty());
    EXPECT_EQ(log_.last(), "ETimeoutError: A transferência excedeu o tempo limite de 2 s.");
    EXPECT_EQ(iniValue("ultimoDownload"), "antigo.exe");
}

TEST_F(DownloadTest, ADownloadNeverFillsTheDisk)
{
    testsupport::TinyFilesystem disk(24 * 1024);
    if (!disk.ok())
        GTEST_SKIP() << disk.error().toStdString();
    checker_->PackagesDir = disk.file("pacotes");
    target_ = checker_->PackagesDir + "/" + checker_->InstallerFile;
    const QString path = "/pkgs/Tandrel/" + checker_->InstallerFile;
    const QString piece(64 * 1024, 'e');
    struct Case {
        const char* name;
        QJsonObject reply;
        QString logStart;
    };
    const Case cases[] = {
        {"endless, no size given", QJsonObject{{"body", piece}, {"repeat", -1}},
         "EReplyTooLarge: O download excede o espaço livre em " + checker_->PackagesDir},
        {"announced larger than the free space", QJsonObject{{"body", piece}, {"repeat", 512}},
         "EWriteError: Espaço em disco insuficiente em " + checker_->PackagesDir},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server().setRoutes({{"GET " + path, c.reply}});
        log_.clear();
        done_ = 0;
        downloadOnWorker();
        EXPECT_EQ(done_, 1);
        ASSERT_FALSE(log_.isEmpty());
        EXPECT_TRUE(log_.last().startsWith(c.logStart)) << log_.last().toStdString();
        EXPECT_FALSE(QFile::exists(target_));
        EXPECT_FALSE(QFile::exists(target_ + ".tmp"));
        EXPECT_GE(QStorageInfo(checker_->PackagesDir).bytesAvailable(), 20 * 1024 * 1024);
    }
}

TEST(DownloadSpeed, SampledOverWholeClockSeconds)
{
    TZutUpdateChecker checker;
    const double day = 46000.0;
    const auto at = [&](double seconds) { return day + seconds / 86400.0; };
    struct Case {
        double sampleAt, nowAt;
        int64_t bytesAtSample, current;
        bool sampled;
        double speed;
        int64_t elapsed, estimated;
    };
    const Case cases[] = {
        // 4.5 MB in 3 s: 1.5 MB/s, 6 MB still to come: 4 s.
        {10.0, 13.0, 1500000, 6000000, true, 1500000.0, 13, 4},
        // 1.2 s apart but across two clock seconds: a sample.
        {10.9, 12.1, 0, 1200000, true, 1000000.0, 12, 10},
        // 1.9 s apart within one clock second boundary: no sample yet.
        {10.0, 11.9, 0, 1900000, false, 0.0, 0, 0},
        {0.0, 0.5, 0, 100, false, 0.0, 0, 0},
    };
    for (const Case& c : cases) {
        TZutUpdateCheckerDownloadThread d(&checker);
        d.StartTime = at(0);
        d.SampleTime = at(c.sampleAt);
        d.BytesAtSample = c.bytesAtSample;
        d.TransferWorkBegin(12000000);
        d.TransferWorkAt(c.current, at(c.nowAt));
        EXPECT_EQ(d.Current, c.current);
        EXPECT_NEAR(d.AvgSpeed, c.speed, 1e-3 * std::max(1.0, c.speed)) << c.sampleAt << " " << c.nowAt;
        EXPECT_EQ(d.ElapsedSeconds, c.elapsed) << c.sampleAt << " " << c.nowAt;
        EXPECT_EQ(d.EstimatedSeconds, c.estimated) << c.sampleAt << " " << c.nowAt;
        EXPECT_EQ(d.BytesAtSample, c.sampled ? c.current : c.bytesAtSample);
        EXPECT_DOUBLE_EQ(d.SampleTime, c.sampled ? at(c.nowAt) : at(c.sampleAt));
    }
}

TEST(DownloadSpeed, TheEstimateKeepsTheLastSpeedBetweenSamples)
{
    TZutUpdateChecker checker;
    const auto at = [](double seconds) { return 46000.0 + seconds / 86400.0; };
    TZutUpdateCheckerDownloadThread d(&checker);
    d.StartTime = d.SampleTime = at(0);
    d.TransferWorkBegin(10000);
    d.TransferWorkAt(2000, at(2));
    EXPECT_DOUBLE_EQ(d.AvgSpeed, 1000.0);
    EXPECT_EQ(d.EstimatedSeconds, 8);
    d.TransferWorkAt(3000, at(3));
    EXPECT_DOUBLE_EQ(d.AvgSpeed, 1000.0);
    EXPECT_EQ(d.EstimatedSeconds, 7);
    EXPECT_EQ(d.ElapsedSeconds, 3);
}
