#include "MessageBox.h"
#include "TestSupport.h"
#include "ToolsTestSupport.h"
#include "UFrmMainBokzan.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace bokzan;

using testsupport::TempDir;
using toolstest::Program;
using toolstest::Put;
using toolstest::Snapshot;

TEST(BokzanProcess, BadCommandLinesEndWithOneAndWriteNothing)
{
    TempDir tmp;
    const QStringList cases[] = {
        {},
        {"/backup", tmp.path()},
        {"/BACKUP", tmp.path(), tmp.file("a.zip")},
        {"/backup", tmp.file("no such folder"), tmp.file("new/a.zip")},
    };
    for (const QStringList& args : cases) {
        const auto r = toolstest::Run(Program("bokzan"), args);
        ASSERT_TRUE(r.finished) << args.join(' ').toStdString();
        EXPECT_EQ(r.exitCode, 1) << args.join(' ').toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(tmp.file("a.zip")));
    EXPECT_FALSE(QFileInfo::exists(tmp.file("new/a.zip")));
}

TEST(BokzanProcess, BackupAndExtractRoundTrip)
{
    TempDir tmp;
    const QString src = tmp.file("origem");
    Put(src + "/a/b/c/d.txt", "fundo");
    Put(src + "/a/x.bin", QByteArray(70000, '\x7f'));
    Put(src + "/raiz.txt", "raiz");

    const QString archive = tmp.file("pasta/que/falta/b.zip");
    auto r = toolstest::Run(Program("bokzan"), {"/backupUpdate", src, archive});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();

    const QString dst = tmp.file("destino/novo");
    r = toolstest::Run(Program("bokzan"), {"/extract", archive, dst});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(Snapshot(dst), Snapshot(src));
}

// Nobody can press "Cancelar" before an update: the failure must end the
// tool, and the calling program must be able to read why.
TEST(BokzanProcess, BackupUpdateFailureEndsWithTheErrorOnStderr)
{
    TempDir tmp;
    Put(tmp.file("src/f.txt"), "f");
    Put(tmp.file("bad.zip"), "not a zip file at all");
    const auto r = toolstest::Run(Program("bokzan"), {"/backupUpdate", tmp.file("src"), tmp.file("bad.zip")}, 30000);
    ASSERT_TRUE(r.finished) << "bokzan did not end";
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QFile::encodeName(tmp.file("bad.zip")))) << r.err.toStdString();
}

// A backup killed half-way leaves the old archive and a temporary one
// beside it; the next backup to that archive takes the temporary one away.
TEST(BokzanProcess, TemporaryArchiveOfAKilledBackupIsRemovedByTheNextRun)
{
    TempDir tmp;
    const QString src = tmp.file("src");
    Put(src + "/a.txt", "first");
    const QString zips = tmp.file("zips");
    const QString archive = zips + "/b.zip";
    auto r = toolstest::Run(Program("bokzan"), {"/backup", src, archive});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QByteArray before = testsupport::readAll(archive);

    // Random data compresses slowly: time enough to be killed while the
    // archive is being written.
    QByteArray big(64 * 1024 * 1024, Qt::Uninitialized);
    std::mt19937_64 rng(5);
    for (qsizetype i = 0; i + 8 <= big.size(); i += 8) {
        const quint64 v = rng();
        memcpy(big.data() + i, &v, 8);
    }
    Put(src + "/big.bin", big);
    const auto others = [&] {
        QStringList l = QDir(zips).entryList(QDir::Files | QDir::Hidden);
        l.removeAll("b.zip");
        return l;
    };
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(Program("bokzan"), {"/backup", src, archive});
    ASSERT_TRUE(p.waitForStarted());
    QElapsedTimer t;
    t.start();
    while (others().isEmpty() && p.state() == QProcess::Running && t.elapsed() < 60000)
        QThread::msleep(2);
    p.kill();
    p.waitForFinished();
    ASSERT_FALSE(others().isEmpty()) << "the backup ended before it could be killed";
    EXPECT_EQ(testsupport::readAll(archive), before);

    QFile::remove(src + "/big.bin");
    Put(src + "/a.txt", "second");
    r = toolstest::Run(Program("bokzan"), {"/backup", src, archive});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(others(), QStringList());
    TZipper().ExtractAll(archive, tmp.file("check"));
    EXPECT_EQ(Snapshot(tmp.file("check")), (QMap<QString, QByteArray>{{"a.txt", "second"}}));
}

namespace {

// Exit codes the window asked to end with.
struct FinishedSpy {
    std::vector<int> codes;
    explicit FinishedSpy(TfrmMainBokzan& w)
    {
        QObject::connect(&w, &TfrmMainBokzan::Finished, [this](int c) { codes.push_back(c); });
    }
};

template <class Pred>
bool WaitFor(Pred done, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace

class BokzanWindow : public ::testing::Test {
protected:
    void SetUp() override { previous = plat::setMessageBoxHandler(boxes); }
    void TearDown() override { plat::setMessageBoxHandler(previous); }

    std::shared_ptr<plat::ScriptedMessageBoxHandler> boxes = std::make_shared<plat::ScriptedMessageBoxHandler>();
    std::shared_ptr<plat::MessageBoxHandler> previous;
};

TEST_F(BokzanWindow, ShowsTheTargetAndEndsWithZeroWhenDone)
{
    TempDir tmp;
    Put(tmp.file("src/f.txt"), "f");
    TfrmMainBokzan w({TBokzanMode::Backup, tmp.file("src"), tmp.file("b.zip")});
    EXPECT_EQ(w.windowTitle(), "Zipador de Backup");
    EXPECT_EQ(w.size(), QSize(385, 139));
    EXPECT_EQ(w.lblDestino->toolTip(), tmp.file("b.zip"));
    EXPECT_EQ(w.lblTempo->text(), "00:00");
    EXPECT_TRUE(w.Button1->isEnabled());
    EXPECT_EQ(w.ExitCode(), 1);
    FinishedSpy done(w);
    w.show();
    ASSERT_TRUE(WaitFor([&] { return !done.codes.empty(); }));
    EXPECT_EQ(done.codes, std::vector<int>{0});
    EXPECT_EQ(w.pbarTotal->value(), 100);
    EXPECT_EQ(w.lblOrigem->toolTip(), "f.txt");
    EXPECT_TRUE(boxes->shown.empty());

    TfrmMainBokzan update({TBokzanMode::BackupUpdate, tmp.file("src"), tmp.file("b.zip")}, false);
    EXPECT_FALSE(update.Button1->isEnabled());
}

// A failed backup shows the error and keeps the window, exit code 1, until
// "Cancelar" is pressed; the window cannot be closed otherwise.
TEST_F(BokzanWindow, FailureWaitsForCancel)
{
    TempDir tmp;
    Put(tmp.file("src/f.txt"), "f");
    Put(tmp.file("bad.zip"), "not a zip");
    TfrmMainBokzan w({TBokzanMode::Backup, tmp.file("src"), tmp.file("bad.zip")});
    FinishedSpy done(w);
    w.show();
    ASSERT_TRUE(WaitFor([&] { return !boxes->shown.empty(); }));
    ASSERT_EQ(boxes->shown.size(), 1u);
    EXPECT_TRUE(boxes->shown[0].text.contains(tmp.file("bad.zip")));
    EXPECT_EQ(boxes->shown[0].flags, plat::MB_OK | plat::MB_ICONERROR);
    EXPECT_FALSE(w.close());
    QCoreApplication::processEvents();
    EXPECT_TRUE(done.codes.empty());
    w.Button1->click();
    EXPECT_EQ(done.codes, std::vector<int>{1});
}
