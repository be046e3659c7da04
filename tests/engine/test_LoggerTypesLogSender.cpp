#include "Logger.Types.LogSender.h"

#include "FakeLogViewer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QtEndian>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using logtest::FakeViewer;
using logtest::chunkText;
using logtest::onlyRecord;

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value) : name_(name), had_(qEnvironmentVariableIsSet(name)),
                                                            old_(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

} // namespace

TEST(LogSender, LongTextGoesOutInZeroPaddedChunks)
{
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("viewer"));
    FakeViewer viewer(path);
    TLogSender sender(path);

    QByteArray text;
    for (int i = 0; i < 2500; ++i)
        text += static_cast<char>('a' + i % 26);
    EXPECT_EQ(sender.SendCopyData(text), 0);

    const std::vector<QByteArray> packets = viewer.packets();
    ASSERT_EQ(packets.size(), 3u);
    const int sizes[] = {1024, 1024, 452};
    qsizetype pos = 0;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(packets[i].size(), 4 + 1028);
        EXPECT_EQ(qFromLittleEndian<std::uint32_t>(packets[i].constData()), 0x000B0923u);
        EXPECT_EQ(packets[i].mid(4, sizes[i]), text.mid(pos, sizes[i]));
        EXPECT_EQ(packets[i].mid(4 + sizes[i]), QByteArray(1028 - sizes[i], '\0'));
        pos += sizes[i];
    }
    EXPECT_EQ(sender.SendCopyData(QByteArray()), 1);
    EXPECT_EQ(sender.SendRecordToWindow(nullptr), 1);
}

TEST(LogSender, RefusedChunksStopTheSend)
{
    struct Case { std::vector<int> answers; int result; size_t packets; };
    const Case cases[] = {
        {{0}, 1, 1},        // first chunk refused: nothing more of that record
        {{5}, 1, 1},        // anything but 1 is a refusal
        {{1, 0}, 2, 2},     // a later chunk refused
        {{1, 1, 2}, 2, 3},
        {{1, 1, 1}, 0, 3},
    };
    for (const Case& c : cases) {
        testsupport::TempDir dir;
        const QString path = dir.file(QStringLiteral("viewer"));
        FakeViewer viewer(path, c.answers);
        TLogSender sender(path);
        EXPECT_EQ(sender.SendCopyData(QByteArray(2500, 'x')), c.result);
        EXPECT_EQ(viewer.packets().size(), c.packets);
    }
}

TEST(LogSender, MissingViewerCostsNothingAndIsLookedForAgain)
{
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("viewer"));
    TLogSender sender(path);

    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(sender.SendToWindow(i + 1, 0, QStringLiteral("ravuna"), QString(), QStringLiteral("msg")), 1);
    EXPECT_LT(timer.elapsed(), 500);

    {
        FakeViewer viewer(path);
        EXPECT_EQ(sender.SendToWindow(1, 0, QStringLiteral("ravuna"), QString(), QStringLiteral("found")), 0);
        EXPECT_EQ(viewer.packets().size(), 1u);
    }
    // The viewer is gone but its socket file stays behind.
    ASSERT_TRUE(QFile::exists(path));
    timer.restart();
    EXPECT_EQ(sender.SendToWindow(2, 0, QStringLiteral("ravuna"), QString(), QStringLiteral("lost")), 1);
    EXPECT_EQ(sender.SendToWindow(3, 0, QStringLiteral("ravuna"), QString(), QStringLiteral("lost")), 1);
    EXPECT_LT(timer.elapsed(), 200);

    // A new viewer on the same name gets the next record.
    FakeViewer again(path);
    EXPECT_EQ(sender.SendToWindow(4, 0, QStringLiteral("ravuna"), QString(), QStringLiteral("back")), 0);
    ASSERT_TRUE(onlyRecord(again).has_value());
    EXPECT_EQ(onlyRecord(again)->GetField(QStringLiteral("MSG")), "back");
}

TEST(LogSender, SilentViewerTimesOutPerChunk)
{
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("viewer"));
    FakeViewer viewer(path, {-1});
    TLogSender sender(path);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(sender.SendCopyData(QByteArray(2500, 'x')), 1);
    const qint64 elapsed = timer.elapsed();
    EXPECT_GE(elapsed, 1450);
    EXPECT_LT(elapsed, 3000);
    EXPECT_EQ(viewer.packets().size(), 1u);

    // A stalled viewer gets nothing more until sending resumes.
    timer.restart();
    EXPECT_EQ(sender.SendCopyData("\x1D" "ID\x1F" "1\x1D"), 1);
    EXPECT_LT(timer.elapsed(), 500);
    EXPECT_EQ(viewer.packets().size(), 1u);

    // The late answer cannot be mistaken for the next one: a new link.
    sender.ResumeSending();
    EXPECT_EQ(sender.SendCopyData("\x1D" "ID\x1F" "1\x1D"), 0);
    EXPECT_EQ(viewer.connections(), 2);
}

// One time-out costs one wait per job, not one per record: the rest of
// the job's records are dropped, and the next job (a new root) tries the
// viewer again.
TEST(LogChainSender, AStalledViewerIsSkippedForTheRestOfTheJob)
{
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("viewer"));
    FakeViewer viewer(path, {-1});
    TLogChainSender chain(path, 7);
    chain.SetEnabled(true);
    QElapsedTimer timer;
    timer.start();
    const TLogChainItem root = chain.LogRoot(QStringLiteral("job 1"), QString(), QStringLiteral("ravuna"));
    for (int i = 0; i < 5; ++i)
        chain.LogChild(root, QStringLiteral("record"), QString());
    EXPECT_LT(timer.elapsed(), 3000);
    EXPECT_EQ(viewer.packets().size(), 1u);

    chain.LogRoot(QStringLiteral("job 2"), QString(), QStringLiteral("ravuna"));
    ASSERT_EQ(viewer.packets().size(), 2u);
    EXPECT_EQ(viewer.connections(), 2);
}

TEST(LogChainSender, ChainsIdsIntoATree)
{
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("viewer"));
    TLogChainSender chain(path, 42);
    chain.SetEnabled(true);

    std::optional<TLog> root, child;
    TLogChainItem rootItem, childItem;
    {
        FakeViewer viewer(path);
        rootItem = chain.LogRoot(QStringLiteral("Impressão iniciada"), QStringLiteral("TZPL2DedicatePrint"),
                                 QStringLiteral("ravuna"));
        root = onlyRecord(viewer);
    }
    {
        FakeViewer viewer(path);
        childItem = chain.LogChild(rootItem, QStringLiteral("Preparando TTextObject"), QString());
        child = onlyRecord(viewer);
    }
    ASSERT_TRUE(root && child);
    const QStringList order = {"SENDER", "ID", "PARENTID", "MSG", "SUBMSG", "DATETIME"};
    ASSERT_EQ(root->FieldCount(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(root->GetFieldName(i), order[i]);
    EXPECT_EQ(root->GetField(QStringLiteral("SENDER")), "ravuna");
    EXPECT_EQ(root->GetField(QStringLiteral("ID")), QString::number(rootItem.id));
    EXPECT_EQ(root->GetField(QStringLiteral("PARENTID")), "0");
    EXPECT_EQ(root->GetField(QStringLiteral("MSG")), "Impressão iniciada");
    EXPECT_EQ(root->GetField(QStringLiteral("SUBMSG")), "TZPL2DedicatePrint");
    EXPECT_FALSE(root->GetField(QStringLiteral("DATETIME")).isEmpty());

    EXPECT_EQ(childItem.parentId, rootItem.id);
    EXPECT_EQ(childItem.sender, "ravuna");
    EXPECT_EQ(child->GetField(QStringLiteral("PARENTID")), QString::number(rootItem.id));
    EXPECT_EQ(child->GetField(QStringLiteral("SENDER")), "ravuna");
    EXPECT_NE(childItem.id, rootItem.id);
}

TEST(LogChainSender, DisabledChainsStillDrawIdsButSendNothing)
{
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("viewer"));
    FakeViewer viewer(path);
    TLogChainSender chain(path, 7);
    ASSERT_FALSE(chain.Enabled());
    TLogChainItem item = chain.LogRoot(QStringLiteral("m"), QString(), QStringLiteral("ravuna"));
    for (int i = 0; i < 100000; ++i) {
        const TLogChainItem next = chain.LogChild(item, QStringLiteral("m"), QString());
        ASSERT_GE(next.id, 1u);
        ASSERT_LE(next.id, 2147483647u);
        ASSERT_EQ(next.parentId, item.id);
        item = next;
    }
    EXPECT_EQ(item.sender, "ravuna");
    EXPECT_TRUE(viewer.packets().empty());

    const TLogChainItem outside = chain.LogChild(EmptyLogChainItem(), QStringLiteral("m"), QString());
    EXPECT_EQ(outside.parentId, 0u);
    EXPECT_EQ(outside.sender, "");
}

TEST(LogReceiverSocketPath, OverrideThenRuntimeFolderThenPrivateTemp)
{
    {
        ScopedEnv a("RAVUNA_LOG_SOCKET", "/somewhere/log.sock");
        ScopedEnv b("XDG_RUNTIME_DIR", "/run/user/1000");
        EXPECT_EQ(LogReceiverSocketPath(), "/somewhere/log.sock");
    }
    {
        ScopedEnv a("RAVUNA_LOG_SOCKET", QByteArray());
        ScopedEnv b("XDG_RUNTIME_DIR", "/run/user/1000");
        EXPECT_EQ(LogReceiverSocketPath(), "/run/user/1000/PLogger.LogMsgReceiverWindow");
    }
    {
        ScopedEnv a("RAVUNA_LOG_SOCKET", QByteArray());
        ScopedEnv b("XDG_RUNTIME_DIR", QByteArray());
        EXPECT_EQ(LogReceiverSocketPath(), LogFallbackFolder() + "/PLogger.LogMsgReceiverWindow");
        EXPECT_TRUE(LogFallbackFolder().endsWith(QStringLiteral("ravuna-log-%1").arg(::getuid())));
    }
    testsupport::TempDir dir;
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(IsPrivateFolder(dir.path()));
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::WriteOther |
                                          QFile::ExeOther);
    EXPECT_FALSE(IsPrivateFolder(dir.path()));
    EXPECT_FALSE(IsPrivateFolder(dir.file(QStringLiteral("missing"))));
}

TEST(LogViewer, PrintsTheRecordsItReceives)
{
    const QString exe = QCoreApplication::applicationDirPath() + QStringLiteral("/ravuna-logview");
    ASSERT_TRUE(QFile::exists(exe)) << exe.toStdString();
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("PLogger.LogMsgReceiverWindow"));

    QProcess viewer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RAVUNA_LOG_SOCKET"), path);
    viewer.setProcessEnvironment(env);
    viewer.start(exe, {});
    ASSERT_TRUE(viewer.waitForStarted(5000));
    for (int i = 0; i < 250 && !QFile::exists(path); ++i)
        QThread::msleep(20);
    ASSERT_TRUE(QFile::exists(path)) << viewer.readAllStandardError().toStdString();

    {
        ScopedEnv e("RAVUNA_LOG_SOCKET", QFile::encodeName(path));
        TLogChainSender chain;  // finds the viewer through the environment
        chain.SetEnabled(true);
        const TLogChainItem root = chain.LogRoot(QStringLiteral("Início"), QStringLiteral("job"),
                                                 QStringLiteral("ravuna"));
        const TLogChainItem child = chain.LogChild(root, QStringLiteral("label"), QStringLiteral("a\tb\nc"));
        chain.LogChild(child, QString(2500, QLatin1Char('z')), QString::fromLatin1("x\x1Ey"));
        chain.LogRoot(QStringLiteral("second"), QString(), QStringLiteral("tessik"));
    }
    // A second viewer on the same name is refused while this one runs.
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(exe, {});
    ASSERT_TRUE(second.waitForFinished(5000));
    EXPECT_EQ(second.exitCode(), 1);

    viewer.terminate();
    ASSERT_TRUE(viewer.waitForFinished(5000));
    EXPECT_EQ(viewer.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(path));

    const QList<QByteArray> lines = viewer.readAllStandardOutput().split('\n');
    ASSERT_GE(lines.size(), 4);
    auto fields = [](const QByteArray& line) {
        QMap<QByteArray, QByteArray> map;
        for (const QByteArray& f : line.trimmed().split('\t'))
            map.insert(f.left(f.indexOf('=')), f.mid(f.indexOf('=') + 1));
        return map;
    };
    const auto r0 = fields(lines[0]), r1 = fields(lines[1]), r2 = fields(lines[2]), r3 = fields(lines[3]);
    EXPECT_FALSE(lines[0].startsWith(' '));
    EXPECT_TRUE(lines[1].startsWith("  ") && !lines[1].startsWith("   "));
    EXPECT_TRUE(lines[2].startsWith("    ") && !lines[2].startsWith("     "));
    EXPECT_FALSE(lines[3].startsWith(' '));
    EXPECT_EQ(r0["MSG"], "Início");
    EXPECT_EQ(r0["SENDER"], "ravuna");
    EXPECT_EQ(r0["PARENTID"], "0");
    EXPECT_EQ(r1["PARENTID"], r0["ID"]);
    EXPECT_EQ(r1["SUBMSG"], "a\\tb\\nc");
    EXPECT_EQ(r2["PARENTID"], r1["ID"]);
    EXPECT_EQ(r2["MSG"], QByteArray(2500, 'z'));
    EXPECT_EQ(r2["SUBMSG"], "x y");
    EXPECT_EQ(r3["SENDER"], "tessik");
}
