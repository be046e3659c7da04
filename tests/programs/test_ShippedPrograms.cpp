// The six shipped programs started as a user or a script starts them, on a
// real X server: each case waits for the windows the program must show,
// finds them through the X server, answers them with real key presses and
// checks how the program ended and what it wrote. A box that never shows,
// or one answered without being shown, fails the case.

#include "CompilerFixture.h"
#include "DbFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <optional>

using namespace comptest;

namespace {

constexpr int kWindowTimeoutMs = 30000;
constexpr int kEndTimeoutMs = 20000;

// "@name" stands for the file or folder `name` of the case's folder.
QString expand(const QString& text, const QString& folder)
{
    return text.startsWith(u'@') ? folder + u'/' + text.mid(1) : text;
}

QByteArray xdotool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(2000);
        return {};
    }
    return p.readAllStandardOutput();
}

QString windowName(const QString& window)
{
    return QString::fromUtf8(xdotool({QStringLiteral("getwindowname"), window}).trimmed());
}

// The visible windows of the process whose title matches `title` (a
// regular expression), as the X server knows them.
QStringList windowsOf(qint64 pid, const QString& title)
{
    const QByteArray out = xdotool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                                    QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--name"),
                                    QStringLiteral(".*")});
    const QRegularExpression match(title);
    QStringList ids;
    for (const QByteArray& line : out.split('\n')) {
        const QString id = QString::fromLatin1(line.trimmed());
        if (!id.isEmpty() && match.match(windowName(id)).hasMatch())
            ids << id;
    }
    return ids;
}

// What a user does in one window: it must show; then keys are pressed in
// it, in order ("=text" types the text, "@name" as in the arguments).
struct Step {
    QString title;
    QStringList keys;
};

struct ProgramCase {
    const char* name;
    const char* program;
    QStringList args;
    std::vector<Step> steps;
    // Sent once the steps are done, to a program that stays open.
    int endSignal = 0;
    // How the program must end: an exit code, or the signal that ended it.
    std::optional<int> exitCode;
    std::optional<int> endedBySignal;
    // Further checks on the case's folder, the program's own per-user
    // data folder and its output.
    std::function<void(const QString& folder, const QString& data, const QByteArray& out)> check;
    // Set in the program's environment.
    std::vector<std::pair<QString, QString>> env = {};
};

void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.name; }

class ShippedPrograms : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X server (the test runs under scripts/with-xvfb)";
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "xdotool is missing (scripts/install-deps installs it)";
    }

    void SetUp() override
    {
        // One lock folder for the embedded databases of the test and the
        // programs it starts, so they can open one database file in turn.
        QDir(shared.path()).mkpath(QStringLiteral("firebird-lock"));
        qputenv("FIREBIRD_LOCK", QFile::encodeName(shared.file(QStringLiteral("firebird-lock"))));
    }

    // Starts the program with a per-user folder and configuration of its
    // own, plays the steps and waits for its end.
    void play(const ProgramCase& c)
    {
        SCOPED_TRACE(c.name);
        testsupport::TempDir home;
        const QString folder = work.path();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* sub : {"data", "config", "cache"})
            QDir(home.path()).mkpath(QString::fromLatin1(sub));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.file(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.file(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.file(QStringLiteral("cache")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("OAUTH_TOKEN"));
        for (const auto& [name, value] : c.env)
            env.insert(name, value);
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(folder);
        QStringList args;
        for (const QString& a : c.args)
            args << expand(a, folder);
        p.start(QCoreApplication::applicationDirPath() + u'/' + QString::fromLatin1(c.program), args);
        ASSERT_TRUE(p.waitForStarted(10000));
        const qint64 pid = p.processId();

        QString previousTitle, previousWindow;
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.title.toStdString());
            QString window;
            QElapsedTimer t;
            t.start();
            while (window.isEmpty() && t.elapsed() < kWindowTimeoutMs && p.state() == QProcess::Running) {
                // A second box of the same title is another window; the
                // answered one may not be gone yet.
                for (const QString& w : windowsOf(pid, step.title))
                    if (step.title != previousTitle || w != previousWindow)
                        window = w;
                if (window.isEmpty())
                    p.waitForFinished(100);
            }
            previousTitle = step.title;
            previousWindow = window;
            if (window.isEmpty()) {
                QStringList shown;
                for (const QString& w : windowsOf(pid, QStringLiteral(".*")))
                    shown << windowName(w);
                ADD_FAILURE() << "the window never showed; the program "
                              << (p.state() == QProcess::Running ? "is still running" : "ended")
                              << ", its windows: [" << shown.join(QStringLiteral("], [")).toStdString()
                              << "], stderr: " << p.readAllStandardError().toStdString();
                p.kill();
                p.waitForFinished(5000);
                return;
            }
            // Let the window take its focus before the keys arrive.
            QThread::msleep(300);
            xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
            for (const QString& key : step.keys) {
                if (key.startsWith(u'='))
                    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                             expand(key.mid(1), folder)});
                else
                    xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), key});
            }
        }

        if (c.endSignal) {
            // The program is left waiting in its window, with whatever
            // libraries it attached meanwhile.
            QThread::msleep(500);
            ::kill(pid_t(pid), c.endSignal);
        }
        const bool ended = p.waitForFinished(kEndTimeoutMs);
        if (!ended) {
            p.kill();
            p.waitForFinished(5000);
        }
        const QByteArray out = p.readAllStandardOutput();
        ASSERT_TRUE(ended) << "the program did not end; stdout: " << out.toStdString();
        if (c.exitCode) {
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "ended by signal " << p.exitCode();
            EXPECT_EQ(p.exitCode(), *c.exitCode);
        } else if (c.endedBySignal) {
            EXPECT_EQ(p.exitStatus(), QProcess::CrashExit) << "exit code " << p.exitCode();
            EXPECT_EQ(p.exitCode(), *c.endedBySignal);
        } else {
            // Only that it ended on its own, not by a crash or an abort.
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "ended by signal " << p.exitCode();
        }
        if (c.check)
            c.check(folder, home.file(QStringLiteral("data")), out);
    }

    QString file(const QString& name) const { return work.file(name); }

    testsupport::TempDir shared;
    testsupport::TempDir work;
};

// A label whose field shows one row of the given embedded database.
void writeRowLabel(const QString& path, TSqlConnection* connection)
{
    LabelSample sample;
    sample.fieldObject = true;
    sample.text = QStringLiteral("N");
    sample.sql = QStringLiteral("SELECT RDB$RELATION_ID AS N FROM RDB$DATABASE");
    sample.connection = connection;
    writeLabel(path, sample);
}

const QString kNoDriver = QStringLiteral("Driver de banco de dados não suportado: \"user_custom\".\r\n");

} // namespace

TEST_F(ShippedPrograms, ShowTheirBoxesAndEndAsAnswered)
{
    writeLabel(file(QStringLiteral("plain.lfx")), LabelSample{});
    testsupport::writeAll(file(QStringLiteral("bad.lfx")), "not a label file");
    QDir(work.path()).mkpath(QStringLiteral("-platform"));
    testsupport::writeAll(file(QStringLiteral("-platform/kept.txt")), "kept");
    testsupport::writeAll(file(QStringLiteral("ravuna")), "#!/bin/sh\n");
    QFile::setPermissions(file(QStringLiteral("ravuna")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const auto nothingAt = [](const char* name) {
        return [name](const QString& folder, const QString&, const QByteArray&) {
            EXPECT_FALSE(QFileInfo::exists(folder + u'/' + QString::fromLatin1(name))) << name;
        };
    };
    const std::vector<ProgramCase> cases = {
        {"ravuna: a label file it cannot read",
         "ravuna",
         {"@bad.lfx"},
         {{"^Erro$", {"Return"}}, {"Ravuna", {}}},
         SIGTERM,
         {},
         SIGTERM,
         [](const QString& folder, const QString&, const QByteArray&) {
             EXPECT_EQ(testsupport::readAll(folder + "/bad.lfx"), "not a label file");
         }},
        {"tessik: a failed connection, then No to printing anyway",
         "tessik",
         {"@plain.lfx", "-m", "Z"},
         {{"^Conexão$", {"Return"}}, {"^Pelmoric Ravuna$", {"Return"}}},
         0,
         3,
         {},
         [](const QString&, const QString&, const QByteArray& out) { EXPECT_EQ(QString::fromUtf8(out), kNoDriver); }},
        {"dobrun: testing the connection to a missing database",
         "dobrun",
         {},
         {{"^Dobrun$", {"alt+c"}},
          {"^Localizar Banco de Dados$", {"ctrl+a", "=@missing.fdb", "alt+t"}},
          {"^Erro$", {"Return"}},
          {"^Localizar Banco de Dados$", {"Escape"}}},
         SIGTERM,
         {},
         SIGTERM,
         nothingAt("missing.fdb")},
        // Its exit code is the update sequence's own matter.
        {"wexfold: no version to update to",
         "wexfold",
         {"/codLicenca=123"},
         {{"^Erro$", {"Return"}}},
         0,
         {},
         {},
         {},
         {{"OAUTH_TOKEN", "x"}}},
        {"bokzan: no arguments",
         "bokzan",
         {},
         {{"^bokzan$", {"Return"}}},
         0,
         1,
         {},
         {}},
        {"bokzan: a zip that does not exist",
         "bokzan",
         {"/extract", "@missing.zip", "@restored"},
         {{"^bokzan$", {"Return"}}, {"^Zipador de Backup$", {"space"}}},
         0,
         1,
         {},
         nothingAt("restored/kept.txt")},
        {"bokzan: a folder named like a toolkit option",
         "bokzan",
         {"/backup", "-platform", "@copy.zip"},
         {},
         0,
         0,
         {},
         [](const QString& folder, const QString&, const QByteArray&) {
             EXPECT_TRUE(QFileInfo::exists(folder + "/copy.zip"));
         }},
        {"lirsel: an unknown switch",
         "lirsel",
         {"-x"},
         {{"^Ravuna Etiquetas$", {"Return"}}},
         0,
         1,
         {},
         {}},
        {"lirsel: a registration and its outcome box",
         "lirsel",
         {"-do", "@ravuna"},
         {{"^Ravuna Etiquetas$", {"Return"}}},
         0,
         0,
         {},
         [](const QString&, const QString& data, const QByteArray&) {
             EXPECT_TRUE(QFileInfo::exists(data + "/mime/packages/Ravuna.LabelFile.xml"));
         }},
        {"lirsel: a toolkit option is no option",
         "lirsel",
         {"-undo", "-platform", "nowhere"},
         {},
         0,
         0,
         {},
         {}},
    };
    for (const ProgramCase& c : cases)
        play(c);
}

// The Firebird client puts handlers of its own on SIGTERM and SIGINT once
// a program attached it; the programs still end on them, by the signal,
// and a stopped compiler run never reports success.
TEST_F(ShippedPrograms, EndOnTerminationSignalsWithTheirDatabaseAttached)
{
    testsupport::TempDatabase db(testsupport::TempDatabase::Firebird);
    writeRowLabel(file(QStringLiteral("stored.lfx")), &db.conn);
    db.conn.Close();
    writeRowLabel(file(QStringLiteral("row.lfx")), nullptr);
    const QString conn = "getSQLDriverINTERBASE dbxint.dll fbclient.dll '" + db.path() + "' SYSDBA x";

    const auto nothingWritten = [](const QString&, const QString&, const QByteArray& out) {
        EXPECT_EQ(out.toStdString(), "");
    };
    std::vector<ProgramCase> cases;
    for (const int sig : {SIGTERM, SIGINT}) {
        cases.push_back({"tessik waiting in its preview",
                         "tessik",
                         {"@row.lfx", "-m", "V", "-c", "U", conn},
                         {{"^Previsualizar Impressão$", {}}},
                         sig,
                         {},
                         sig,
                         nothingWritten});
    }
    cases.push_back({"ravuna with the label's database open",
                     "ravuna",
                     {"@stored.lfx"},
                     {{"stored", {}}},
                     SIGTERM,
                     {},
                     SIGTERM,
                     {}});
    cases.push_back({"dobrun after a test of the connection",
                     "dobrun",
                     {},
                     {{"^Dobrun$", {"alt+c"}},
                      {"^Localizar Banco de Dados$", {"ctrl+a", "=" + db.path(), "alt+t"}},
                      {"^Informação$", {"Return"}},
                      {"^Localizar Banco de Dados$", {"Escape"}}},
                     SIGINT,
                     {},
                     SIGINT,
                     {}});
    for (const ProgramCase& c : cases)
        play(c);
}
