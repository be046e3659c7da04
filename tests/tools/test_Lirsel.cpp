#include "MessageBox.h"
#include "TestSupport.h"
#include "ToolsTestSupport.h"
#include "UFrmLirsel.h"
#include "UXdgAssociation.h"

#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace lirsel;

using testsupport::TempDir;
using toolstest::Put;

namespace {

const QString kType = QStringLiteral("application/pelmoric-quorvel");
const QString kId = QStringLiteral("Ravuna.LabelFile.desktop");

QString Tool(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// Runs a desktop tool in the test's folders; its standard output, trimmed.
QString Query(const QString& exe, const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The desktop-neutral path of xdg-mime asks file(1), which knows no
    // globs; the GNOME path asks the shared MIME database.
    env.insert("XDG_CURRENT_DESKTOP", "GNOME");
    p.setProcessEnvironment(env);
    p.start(exe, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QString MakeProgram(const QString& path)
{
    Put(path, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"$LIRSEL_TEST_OUT\"\n");
    chmod(QFile::encodeName(path).constData(), 0755);
    return path;
}

} // namespace

class Lirsel : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* v : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"})
            saved.emplace_back(v, qgetenv(v));
        qputenv("XDG_DATA_HOME", QFile::encodeName(tmp.file("data")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(tmp.file("config")));
        previous = plat::setMessageBoxHandler(boxes);
    }
    void TearDown() override
    {
        plat::setMessageBoxHandler(previous);
        for (const auto& [name, value] : saved)
            value.isNull() ? qunsetenv(name) : qputenv(name, value);
    }

    QStringList Texts() const
    {
        QStringList t;
        for (const auto& b : boxes->shown) {
            EXPECT_EQ(b.caption, "Ravuna Etiquetas");
            t << b.text;
        }
        return t;
    }

    TempDir tmp;
    std::vector<std::pair<const char*, QByteArray>> saved;
    std::shared_ptr<plat::ScriptedMessageBoxHandler> boxes = std::make_shared<plat::ScriptedMessageBoxHandler>();
    std::shared_ptr<plat::MessageBoxHandler> previous;
};

TEST_F(Lirsel, RegistersTheLabelTypeForTheDesktop)
{
    for (const char* t : {"xdg-mime", "desktop-file-validate", "update-mime-database", "gio"})
        if (Tool(t).isEmpty())
            GTEST_SKIP() << t << " is not installed (scripts/install-deps installs it)";

    // Characters the Exec line must quote, in a real program path given
    // in quotes, the way a caller may pass it.
    const QString app = MakeProgram(tmp.file("Meus Programas/ravuna \"v2\" $HOME `id` a\\b"));
    EXPECT_EQ(TFrmLirsel().Run({"-DO", "\"" + app + "\""}), 0);
    EXPECT_EQ(Texts(), QStringList{QString::fromUtf8(kLirselSuccess)});

    Put(tmp.file("x.lfx"), "<label/>");
    EXPECT_EQ(Query(Tool("xdg-mime"), {"query", "filetype", tmp.file("x.lfx")}), kType);
    EXPECT_EQ(Query(Tool("xdg-mime"), {"query", "default", kType}), kId);

    QProcess validate;
    validate.start(Tool("desktop-file-validate"), {DesktopFilePath({".lfx", "Ravuna.LabelFile", kType, "", ""})});
    validate.waitForFinished(30000);
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();

    // Opening a label file the desktop's way starts the program with the
    // file as its first argument.
    const QString out = tmp.file("args.txt");
    qputenv("LIRSEL_TEST_OUT", QFile::encodeName(out));
    QProcess open;
    open.start(Tool("gio"), {"open", tmp.file("x.lfx")});
    open.waitForFinished(30000);
    for (int i = 0; i < 100 && !QFileInfo::exists(out); ++i)
        QThread::msleep(20);
    qunsetenv("LIRSEL_TEST_OUT");
    EXPECT_EQ(QString::fromUtf8(testsupport::readAll(out)), app + "\n" + tmp.file("x.lfx") + "\n")
        << open.readAllStandardError().toStdString();
}

TEST_F(Lirsel, ExecArgumentQuoting)
{
    const std::pair<QString, QString> cases[] = {
        {"/opt/ravuna/ravuna", "\"/opt/ravuna/ravuna\""},
        {"/a b/c", "\"/a b/c\""},
        {"/a\"b", "\"/a\\\\\"b\""},
        {"/a`b$c", "\"/a\\\\`b\\\\$c\""},
        {"/a\\b", "\"/a\\\\\\\\b\""},
        {"/100%/x", "\"/100%%/x\""},
        {"/a\nb", "\"/a\\nb\""},
    };
    for (const auto& [path, exec] : cases)
        EXPECT_EQ(DesktopExecArgument(path), exec) << path.toStdString();
}

TEST_F(Lirsel, UndoRemovesOnlyItsOwnRegistration)
{
    const QString app = MakeProgram(tmp.file("bin/ravuna"));
    // Another program's entries, for our type and for others.
    Put(tmp.file("config/mimeapps.list"), "[Default Applications]\n"
                                          "text/plain=editor.desktop\n"
                                          "\n"
                                          "[Added Associations]\n"
                                          "application/pelmoric-quorvel=other.desktop;\n");
    Put(tmp.file("data/applications/other.desktop"), "[Desktop Entry]\nType=Application\nName=O\nExec=o %f\n");
    Put(tmp.file("data/mime/packages/other.xml"), "<mime-info/>");

    ASSERT_EQ(TFrmLirsel().Run({"-do", app}), 0);
    const QString list = QString::fromUtf8(testsupport::readAll(tmp.file("config/mimeapps.list")));
    EXPECT_TRUE(list.contains("application/pelmoric-quorvel=" + kId + "\n")) << list.toStdString();
    EXPECT_TRUE(list.contains("text/plain=editor.desktop\n"));

    boxes->shown.clear();
    EXPECT_EQ(TFrmLirsel().Run({"-undo"}), 0);
    EXPECT_TRUE(boxes->shown.empty());
    EXPECT_EQ(QString::fromUtf8(testsupport::readAll(tmp.file("config/mimeapps.list"))),
              "[Default Applications]\n"
              "text/plain=editor.desktop\n"
              "\n"
              "[Added Associations]\n"
              "application/pelmoric-quorvel=other.desktop;\n");
    const TXdgFileType ours{".lfx", "Ravuna.LabelFile", kType, "", ""};
    for (const QString& p : {DesktopFilePath(ours), MimePackagePath(ours), MimeIconPath(ours)})
        EXPECT_FALSE(QFileInfo::exists(p)) << p.toStdString();
    EXPECT_TRUE(QFileInfo::exists(tmp.file("data/applications/other.desktop")));
    EXPECT_TRUE(QFileInfo::exists(tmp.file("data/mime/packages/other.xml")));

    // Again, with nothing left to remove: quiet, and nothing changes.
    const auto before = toolstest::Snapshot(tmp.path());
    EXPECT_EQ(TFrmLirsel().Run({"-undo"}), 0);
    EXPECT_TRUE(boxes->shown.empty());
    EXPECT_EQ(toolstest::Snapshot(tmp.path()), before);
}

TEST_F(Lirsel, MimeAppsListEdits)
{
    const std::tuple<QString, QString, QString> cases[] = {
        // text before, after setting our default, after taking ours out
        {"", "[Default Applications]\nt/x=me.desktop\n", "[Default Applications]\n"},
        {"[Default Applications]\na/b=z.desktop\n[Added Associations]\nt/x=o.desktop;me.desktop;\n",
         "[Default Applications]\na/b=z.desktop\nt/x=me.desktop\n[Added Associations]\nt/x=o.desktop;me.desktop;\n",
         "[Default Applications]\na/b=z.desktop\n[Added Associations]\nt/x=o.desktop;\n"},
        {"[Default Applications]\nt/x=o.desktop\n\n[Other]\nt/x=me.desktop\n",
         "[Default Applications]\nt/x=me.desktop\n\n[Other]\nt/x=me.desktop\n",
         "[Default Applications]\n\n[Other]\nt/x=me.desktop\n"},
        {"# comment\n[Added Associations]\nt/x=me.desktop\n",
         "# comment\n[Added Associations]\nt/x=me.desktop\n\n[Default Applications]\nt/x=me.desktop\n",
         "# comment\n[Added Associations]\n\n[Default Applications]\n"},
    };
    for (const auto& [before, set, removed] : cases) {
        const QString s = SetDefaultApplication(before, "t/x", "me.desktop");
        EXPECT_EQ(s, set) << before.toStdString();
        EXPECT_EQ(RemoveApplication(s, "t/x", "me.desktop"), removed) << before.toStdString();
    }
}

TEST_F(Lirsel, CommandLine)
{
    const QString app = MakeProgram(tmp.file("bin/ravuna"));
    Put(tmp.file("bin/plain.txt"), "no program");
    const QString usage = QString::fromUtf8(kLirselUsage);
    const QString failure = QString::fromUtf8(kLirselFailure);
    struct Case {
        QStringList args;
        int exitCode;
        QStringList boxes;
    };
    const Case cases[] = {
        {{}, 0, {usage}},
        {{"-do"}, 0, {}},
        {{"-undo"}, 0, {}},
        {{"-register", app}, 1, {usage}},
        {{"-do", tmp.file("bin/missing")}, 1, {failure}},
        {{"-do", tmp.file("bin/plain.txt")}, 1, {failure}},
        // A desktop entry for this path could never start the program.
        {{"-do", MakeProgram(tmp.file("bin/100%/ravuna"))}, 1, {failure}},
    };
    for (const Case& c : cases) {
        boxes->shown.clear();
        EXPECT_EQ(TFrmLirsel().Run(c.args), c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_EQ(Texts(), c.boxes) << c.args.join(' ').toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(tmp.file("data/applications")));
    EXPECT_FALSE(QFileInfo::exists(tmp.file("config/mimeapps.list")));
}

TEST_F(Lirsel, UnwritableFoldersGiveTheFailureText)
{
    const QString app = MakeProgram(tmp.file("bin/ravuna"));
    // A folder path that runs through a file cannot be written by anyone;
    // a read-only folder only stops users other than root.
    Put(tmp.file("blocker"), "file");
    std::vector<std::pair<QString, QString>> homes = {{tmp.file("blocker/data"), tmp.file("config")},
                                                      {tmp.file("data"), tmp.file("blocker/config")}};
    if (geteuid() != 0) {
        QDir().mkpath(tmp.file("ro"));
        chmod(QFile::encodeName(tmp.file("ro")).constData(), 0555);
        homes.emplace_back(tmp.file("ro/data"), tmp.file("config"));
    }
    for (const auto& [data, config] : homes) {
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
        boxes->shown.clear();
        EXPECT_EQ(TFrmLirsel().Run({"-do", app}), 1) << data.toStdString();
        EXPECT_EQ(Texts(), QStringList{QString::fromUtf8(kLirselFailure)});
    }
}

// The built program ends by itself, also for a call it does not know.
TEST(LirselProcess, EndsForEveryCommandLine)
{
    TempDir tmp;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", tmp.file("data"));
    env.insert("XDG_CONFIG_HOME", tmp.file("config"));
    const std::pair<QStringList, int> cases[] = {{{}, 0}, {{"-undo"}, 0}, {{"/x"}, 1}, {{"-do"}, 0}};
    for (const auto& [args, code] : cases) {
        const auto r = toolstest::Run(toolstest::Program("lirsel"), args, 30000, env);
        ASSERT_TRUE(r.finished) << args.join(' ').toStdString();
        EXPECT_EQ(r.exitCode, code) << args.join(' ').toStdString();
    }
}

// What the shipped program does when a registration can't work: the
// failure, exit 1, and the user's files as they were. Root reads a file
// of mode 0200, so as root the program runs without the capabilities
// that bypass file permissions.
TEST(LirselProcess, RegistrationThatCannotWorkFailsAndKeepsTheUsersFiles)
{
    TempDir tmp;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", tmp.file("data"));
    env.insert("XDG_CONFIG_HOME", tmp.file("config"));
    const QString list = tmp.file("config/mimeapps.list");
    const QByteArray userDefaults = "[Default Applications]\ntext/plain=editor.desktop\nimage/png=viewer.desktop\n";
    const QString good = MakeProgram(tmp.file("bin/ravuna"));

    QString setpriv = Tool("setpriv");
    struct Case {
        const char* what;
        QString app;
        bool unreadableList;
    };
    const Case cases[] = {
        {"program path with %", MakeProgram(tmp.file("bin/50%/ravuna")), false},
        {"unreadable mimeapps.list", good, true},
    };
    for (const Case& c : cases) {
        QDir(tmp.file("data")).removeRecursively();
        Put(list, userDefaults);
        QString program = toolstest::Program("lirsel");
        QStringList args = {"-do", c.app};
        if (c.unreadableList) {
            chmod(QFile::encodeName(list).constData(), 0200);
            if (geteuid() == 0) {
                if (setpriv.isEmpty() ||
                    QProcess::execute(setpriv, {"--bounding-set=-dac_override,-dac_read_search", "true"}) != 0) {
                    ADD_FAILURE() << "setpriv cannot drop capabilities here; the unreadable case is not reached";
                    continue;
                }
                args.prepend(program);
                args.prepend("--bounding-set=-dac_override,-dac_read_search");
                program = setpriv;
            }
        }
        const auto r = toolstest::Run(program, args, 30000, env);
        chmod(QFile::encodeName(list).constData(), 0644);
        ASSERT_TRUE(r.finished) << c.what;
        EXPECT_EQ(r.exitCode, 1) << c.what << ": " << r.err.toStdString();
        EXPECT_EQ(testsupport::readAll(list), userDefaults) << c.what;
        EXPECT_FALSE(QFileInfo::exists(tmp.file("data/applications/Ravuna.LabelFile.desktop"))) << c.what;
    }
}
