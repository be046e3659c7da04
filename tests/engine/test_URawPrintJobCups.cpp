// Raw jobs through a real CUPS scheduler to a loopback "printer".

#include "URawPrintJob.h"

#include "CupsTestServer.h"

#include <gtest/gtest.h>

#include <cups/cups.h>

using namespace std::chrono_literals;

namespace {

struct JobInfo {
    QString title;
    ipp_jstate_t state = IPP_JSTATE_PENDING;
    bool found = false;
};

class CupsRawJob : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!server.ok())
            GTEST_SKIP() << "no private CUPS scheduler here: " << server.error().toStdString();
        ASSERT_GT(listener.port(), 0);
        QString error;
        ASSERT_TRUE(server.addRawQueue(QStringLiteral("cap"),
                                       QStringLiteral("socket://127.0.0.1:%1").arg(listener.port()), &error))
            << error.toStdString();
    }

    std::unique_ptr<TRawPrintJob> newJob() const
    {
        return std::make_unique<TRawPrintJob>(std::make_unique<TCupsTransport>(server.socketPath()));
    }

    JobInfo jobInfo(int id) const
    {
        JobInfo info;
        http_t* http = httpConnect2(server.socketPath().toLocal8Bit().constData(), 0, nullptr, AF_UNSPEC,
                                    HTTP_ENCRYPTION_IF_REQUESTED, 1, 5000, nullptr);
        if (!http)
            return info;
        cups_job_t* jobs = nullptr;
        const int n = cupsGetJobs2(http, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
        for (int i = 0; i < n; ++i) {
            if (jobs[i].id == id) {
                info.title = QString::fromUtf8(jobs[i].title);
                info.state = jobs[i].state;
                info.found = true;
            }
        }
        cupsFreeJobs(n, jobs);
        httpClose(http);
        return info;
    }

    JobInfo waitForState(int id, ipp_jstate_t state) const
    {
        JobInfo info;
        for (int i = 0; i < 250; ++i) {
            info = jobInfo(id);
            if (info.found && info.state == state)
                break;
            QThread::msleep(20);
        }
        return info;
    }

    testsupport::RawCaptureListener listener;
    testsupport::CupsTestServer server;
};

QByteArray everyByte()
{
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    return all;
}

} // namespace

TEST_F(CupsRawJob, PrinterBytesArriveUnchanged)
{
    const TRawPrinterList printers = CupsPrinterList(server.socketPath());
    EXPECT_TRUE(printers.names.contains(QStringLiteral("cap")));

    // EPL2: tokens become control bytes, image data passes as it is, and
    // rows go out as pages.
    {
        auto* transport = new TCupsTransport(server.socketPath());
        TRawPrintJob job{std::unique_ptr<IRawTransport>(transport)};
        job.Open(QStringLiteral("cap"), TRawLanguage::EPL2);
        const int id = transport->JobId();
        job.Write(QStringLiteral("<STX>q800<LF>\r\n"));
        for (int row = 0; row < 2; ++row) {
            job.StartPage();
            job.Write(QStringLiteral("N<LF>GW10,10,2,2,"));
            job.WriteBytes(everyByte(), false);
            job.Write(QStringLiteral("<LF><ESC>P1<LF>"));
            job.EndPage();
        }
        job.Close();

        const QByteArray row = "N\nGW10,10,2,2," + everyByte() + "\n\x1B" "P1\n";
        const auto got = listener.waitForJob(10s);
        ASSERT_TRUE(got.has_value()) << server.errorLogTail().toStdString();
        EXPECT_EQ(*got, "\x02q800\n" + row + row);
        const JobInfo info = waitForState(id, IPP_JSTATE_COMPLETED);
        EXPECT_EQ(info.title, "Ravuna Etiquetas");
        EXPECT_EQ(info.state, IPP_JSTATE_COMPLETED);
    }

    // ZPL II, large enough to be sent in several pieces.
    {
        auto* transport = new TCupsTransport(server.socketPath());
        TRawPrintJob job{std::unique_ptr<IRawTransport>(transport)};
        job.Open(QStringLiteral("cap"), TRawLanguage::ZPL2);
        const int id = transport->JobId();
        QByteArray expected;
        job.StartPage();
        for (int i = 0; i < 3000; ++i) {
            const QByteArray chunk = "~DGR:T.GRF,1024,8," + everyByte().repeated(4) + "<CR>\r\n";
            job.WriteBytes(chunk, true);
            expected += chunk;
        }
        job.EndPage();
        job.Close();
        const auto got = listener.waitForJob(20s);
        ASSERT_TRUE(got.has_value()) << server.errorLogTail().toStdString();
        EXPECT_EQ(got->size(), expected.size());
        EXPECT_TRUE(*got == expected);
        EXPECT_EQ(waitForState(id, IPP_JSTATE_COMPLETED).title, "PelmoricEtiquetas");
    }
}

TEST_F(CupsRawJob, FailuresRaiseTheSchedulersMessage)
{
    auto job = newJob();
    try {
        job->Open(QStringLiteral("no-such-printer"), TRawLanguage::EPL2);
        FAIL() << "opened a missing printer";
    } catch (const ERawPrintError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("no-such-printer: "))) << e.what();
        EXPECT_GT(e.message().size(), 17) << e.what();
    }
    EXPECT_FALSE(job->IsOpen());

    QString error;
    ASSERT_TRUE(server.runTool(QStringLiteral("cupsreject"), {QStringLiteral("-h"), server.socketPath(),
                                                              QStringLiteral("cap")}, &error))
        << error.toStdString();
    try {
        job->Open(QStringLiteral("cap"), TRawLanguage::PPLA);
        ADD_FAILURE() << "a rejecting queue took a job";
    } catch (const ERawPrintError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("cap: "))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("accept"), Qt::CaseInsensitive)) << e.what();
    }
    EXPECT_FALSE(job->IsOpen());

    // No server at all.
    TRawPrintJob unreachable(std::make_unique<TCupsTransport>(server.socketPath() + QStringLiteral(".none")));
    EXPECT_THROW(unreachable.Open(QStringLiteral("cap"), TRawLanguage::ZPL2), ERawPrintError);
    EXPECT_EQ(listener.connections(), 0);
}

TEST_F(CupsRawJob, AnAbandonedJobIsCancelledAndNeverPrints)
{
    int id = 0;
    {
        auto* transport = new TCupsTransport(server.socketPath());
        TRawPrintJob job{std::unique_ptr<IRawTransport>(transport)};
        job.Open(QStringLiteral("cap"), TRawLanguage::ZPL2);
        id = transport->JobId();
        job.StartPage();
        job.Write(QStringLiteral("^XA^FDhalf a label"));
        job.EndPage();  // these bytes already reached the scheduler
    }
    ASSERT_GT(id, 0);
    EXPECT_EQ(waitForState(id, IPP_JSTATE_CANCELED).state, IPP_JSTATE_CANCELED);
    EXPECT_FALSE(listener.waitForJob(300ms).has_value());
}
