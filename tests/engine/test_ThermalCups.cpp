// Whole data jobs of the three thermal targets through a real print
// scheduler to a loopback "printer": the printer must receive exactly the
// stream the target produces, and a failing job must never stay open on the
// scheduler.

#include "UEPLDedicatePrint.h"
#include "UPPLADedicatePrint.h"
#include "UZPL2DedicatePrint.h"

#include "CupsTestServer.h"
#include "TestSupport.h"
#include "ThermalDataFixture.h"
#include "ThermalFixture.h"

#include <gtest/gtest.h>

#include <cups/cups.h>

#include <functional>

using namespace std::chrono_literals;

namespace {

const QString kQueue = QStringLiteral("cap");

using TargetFactory = std::function<std::unique_ptr<TBaseDedicatePrint>(TThermalPrintServices)>;

// Throws while printing the second label, after the first row went out.
template <class Target>
class FailsOnSecondLabel : public Target {
public:
    using Target::Target;
    void PrintLabel(TLabelBody& body) override
    {
        if (++labels_ == 2)
            throw std::runtime_error("falha no segundo rótulo");
        Target::PrintLabel(body);
    }

private:
    int labels_ = 0;
};

struct TargetCase {
    const char* name;
    TargetFactory make;
    TargetFactory makeFailing;
    // The language's marks of a whole job.
    std::function<void(const QByteArray&)> checkStream;
};

void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.name; }

template <class T>
TargetCase targetCase(const char* name, std::function<void(const QByteArray&)> check)
{
    return {name, [](TThermalPrintServices s) -> std::unique_ptr<TBaseDedicatePrint> {
                return std::make_unique<T>(std::move(s));
            },
            [](TThermalPrintServices s) -> std::unique_ptr<TBaseDedicatePrint> {
                return std::make_unique<FailsOnSecondLabel<T>>(std::move(s));
            },
            std::move(check)};
}

std::vector<TargetCase> targets()
{
    return {
        targetCase<TZPL2DedicatePrint>("ZPL2", [](const QByteArray& out) {
            EXPECT_TRUE(out.startsWith("^XA")) << out.left(40).toStdString();
            EXPECT_EQ(thermaltest::count(out, "^XA\r\n^LH0,0\r\n^FO0,0^XGpgtmplt,1,1^FS"), 3);
            // The static layer is stored once, before the first label, and
            // deleted at the end with everything else the job stored.
            EXPECT_EQ(thermaltest::count(out, "~DGtemplate,"), 1);
            EXPECT_LT(out.indexOf("~DGpgtmplt,"), out.indexOf("^XGpgtmplt"));
            const qsizetype deletions = out.lastIndexOf("^XA\r\n^IDR:");
            ASSERT_GT(deletions, 0);
            EXPECT_TRUE(out.mid(deletions).contains("^IDR:template^FS\r\n^IDR:pgtmplt^FS\r\n"));
            EXPECT_TRUE(out.endsWith("^XZ\r\n"));
        }),
        targetCase<TEPLDedicatePrint>("EPL2", [](const QByteArray& out) {
            // The image buffer is cleared before the first label is printed,
            // and each label is printed once.
            const qsizetype clear = out.indexOf("\nN\n");
            ASSERT_GE(clear, 0) << out.left(200).toStdString();
            EXPECT_LT(clear, out.indexOf("P1\n"));
            EXPECT_EQ(thermaltest::count(out, "P1\n"), 3);
        }),
        targetCase<TPPLADedicatePrint>("PPLA", [](const QByteArray& out) {
            // Commands are framed by STX bytes, never the "<STX>" token text.
            EXPECT_TRUE(out.startsWith('\x02')) << out.left(40).toStdString();
            EXPECT_FALSE(out.contains("<STX>"));
            // One label format per record, each opened by STX L.
            EXPECT_EQ(thermaltest::count(out, "\x02L\r"), 3);
        }),
    };
}

class ThermalCups : public ::testing::TestWithParam<TargetCase> {
protected:
    void SetUp() override
    {
        if (!server.ok())
            GTEST_SKIP() << "no private CUPS scheduler here: " << server.error().toStdString();
        ASSERT_GT(listener.port(), 0);
        QString error;
        ASSERT_TRUE(server.addRawQueue(kQueue, QStringLiteral("socket://127.0.0.1:%1").arg(listener.port()), &error))
            << error.toStdString();
        qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    }

    TThermalPrintServices cupsServices() const
    {
        const QString socket = server.socketPath();
        return thermaltest::Services(kQueue, [socket]() -> std::unique_ptr<IRawTransport> {
            return std::make_unique<TCupsTransport>(socket);
        });
    }

    static TThermalPrintServices memoryServices(const std::shared_ptr<TRawCapture>& capture)
    {
        return thermaltest::Services(kQueue, [capture]() -> std::unique_ptr<IRawTransport> {
            return std::make_unique<TMemoryRawTransport>(capture);
        });
    }

    // Jobs of the queue that are not finished (pending, held, processing).
    int activeJobs() const
    {
        http_t* http = httpConnect2(server.socketPath().toLocal8Bit().constData(), 0, nullptr, AF_UNSPEC,
                                    HTTP_ENCRYPTION_IF_REQUESTED, 1, 5000, nullptr);
        if (!http)
            return -1;
        cups_job_t* jobs = nullptr;
        const int n = cupsGetJobs2(http, &jobs, kQueue.toUtf8().constData(), 0, CUPS_WHICHJOBS_ACTIVE);
        cupsFreeJobs(n, jobs);
        httpClose(http);
        return n;
    }

    bool waitUntilNoActiveJob() const
    {
        for (int i = 0; i < 250; ++i) {
            if (activeJobs() == 0)
                return true;
            QThread::msleep(20);
        }
        return false;
    }

    testsupport::RawCaptureListener listener;
    testsupport::CupsTestServer server;
    testsupport::TempDir home;
};

} // namespace

TEST_P(ThermalCups, PrinterReceivesExactlyTheTargetsStream)
{
    const TargetCase& c = GetParam();
    auto memory = std::make_shared<TRawCapture>();
    {
        thermaltest::DataLabel label;
        ASSERT_EQ(label.print(c.make(memoryServices(memory))), 1);
    }
    ASSERT_EQ(memory->finished, 1);
    c.checkStream(memory->data);

    {
        thermaltest::DataLabel label;
        ASSERT_EQ(label.print(c.make(cupsServices())), 1);
    }
    const auto got = listener.waitForJob(20s);
    ASSERT_TRUE(got.has_value()) << server.errorLogTail().toStdString();
    EXPECT_EQ(got->size(), memory->data.size());
    EXPECT_TRUE(*got == memory->data) << "first difference at byte "
                                      << std::mismatch(got->begin(), got->end(), memory->data.begin(),
                                                       memory->data.end())
                                                 .first -
                                             got->begin();
    EXPECT_TRUE(waitUntilNoActiveJob());
}

TEST_P(ThermalCups, FailingJobNeverStaysOpenOnTheScheduler)
{
    const TargetCase& c = GetParam();
    // The same failure into memory tells what the printer must get: the
    // target either completes the job with its clean-up or cancels it.
    auto memory = std::make_shared<TRawCapture>();
    {
        thermaltest::DataLabel label;
        EXPECT_THROW(label.print(c.makeFailing(memoryServices(memory))), std::runtime_error);
    }
    EXPECT_FALSE(memory->open);
    EXPECT_EQ(memory->finished + memory->cancelled, 1);

    {
        thermaltest::DataLabel label;
        EXPECT_THROW(label.print(c.makeFailing(cupsServices())), std::runtime_error);
    }
    EXPECT_TRUE(waitUntilNoActiveJob()) << "a failed job was left open";
    const auto got = listener.waitForJob(memory->finished ? 20s : 500ms);
    if (memory->finished) {
        ASSERT_TRUE(got.has_value()) << server.errorLogTail().toStdString();
        EXPECT_TRUE(*got == memory->data);
    } else {
        EXPECT_FALSE(got.has_value()) << "a cancelled job reached the printer";
    }

    // A queue that rejects jobs: the job never starts, the scheduler's
    // reason is raised with the printer's name.
    QString error;
    ASSERT_TRUE(server.runTool(QStringLiteral("cupsreject"), {QStringLiteral("-h"), server.socketPath(), kQueue},
                               &error))
        << error.toStdString();
    thermaltest::DataLabel label;
    try {
        label.print(c.make(cupsServices()));
        ADD_FAILURE() << "a rejecting queue took the job";
    } catch (const ERawPrintError& e) {
        EXPECT_TRUE(e.message().startsWith(kQueue + QStringLiteral(": "))) << e.what();
    }
    EXPECT_EQ(activeJobs(), 0);
    EXPECT_FALSE(listener.waitForJob(300ms).has_value());
}

INSTANTIATE_TEST_SUITE_P(Targets, ThermalCups, ::testing::ValuesIn(targets()),
                         [](const auto& info) { return std::string(info.param.name); });
