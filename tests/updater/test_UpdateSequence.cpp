#include "UFrmMainWexfold.h"
#include "UFrmMainZutCheckVersion.h"
#include "SilentListener.h"
#include "UpdateServerFixture.h"

#include "IniFile.h"
#include "MessageBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

using namespace zut;
using updtest::UpdateServer;

// ------------------------------------------------------------ small pieces

TEST(UpdaterParams, GetParamValue)
{
    struct Case {
        QStringList args;
        QString name, value;
    };
    const Case cases[] = {
        {{"/opt/wexfold", "/codLicenca=123", "/versaoId=9"}, "codLicenca", "123"},
        {{"/opt/wexfold", "/CODLICENCA=123"}, "codLicenca", "123"},
        {{"/codLicenca=1", "/codlicenca=2"}, "codLicenca", "2"},
        {{"/codLicenca=1", "/codLicencaX=2"}, "codLicenca", "1"},
        {{"codLicenca=1", "-codLicenca=2", "/codLicenca"}, "codLicenca", ""},
        {{"/codLicenca="}, "codLicenca", ""},
        {{"/versaoId=\"7 8\""}, "versaoId", "7 8"},
        {{"/versaoId=7 8"}, "versaoId", "7"},
        {{"/versaoId=a=b"}, "versaoId", "a"},
        {{}, "versaoId", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetParamValue(c.args, c.name), c.value) << c.args.join(' ').toStdString();
}

TEST(UpdaterParams, ProgressTexts)
{
    struct Duration {
        int64_t seconds;
        const char* text;
    };
    for (const Duration& d : {Duration{0, "00:00"}, Duration{125, "02:05"}, Duration{3599, "59:59"},
                              Duration{3600, "01:00:00"}, Duration{3725, "01:02:05"}, Duration{90000, "25:00:00"}})
        EXPECT_EQ(FormatDuration(d.seconds), d.text) << d.seconds;

    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    EXPECT_EQ(FormatProgressText(12582912, 1572864), "1,50 MB (total: 12,00 MB)");
    EXPECT_EQ(FormatProgressText(5000LL * 1048576, 0), "0,00 MB (total: 5000,00 MB)");
    EXPECT_EQ(FormatSpeedText(125, 3600, 1536000.0), "Decorrido: 02:05 Restante: 01:00:00 (1500,00 KB/s)");
    // A server that gives no size: the total and the rest are unknown.
    EXPECT_EQ(FormatProgressText(-1, 1572864), "1,50 MB (total: desconhecido)");
    EXPECT_EQ(FormatSpeedText(5, -1, 1024.0), "Decorrido: 00:05 Restante: desconhecido (1,00 KB/s)");
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(FormatSpeedText(0, 0, 0.0), "Decorrido: 00:00 Restante: 00:00 (0.00 KB/s)");
    QLocale::setDefault(saved);
}

TEST(UpdaterScript, ReplacesTheProgramOnlyAfterItEnded)
{
    testsupport::TempDir dir;
    // A folder name that a careless script would split or expand.
    const QString folder = dir.file("pasta 'x' $HOME");
    ASSERT_TRUE(QDir().mkpath(folder));
    testsupport::writeAll(folder + "/wexfold", "velho");
    testsupport::writeAll(folder + "/wexfoldNovo", "novo");

    QProcess running;
    running.start("sleep", {"30"});
    ASSERT_TRUE(running.waitForStarted());
    const QString script = WriteUpdateScript(folder, running.processId());
    ASSERT_FALSE(script.isEmpty());
    EXPECT_TRUE(QFileInfo(script).fileName().startsWith("_update-"));
    EXPECT_NE(QFileInfo(script).fileName(), "_update-XXXXXX.sh");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(script).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    QProcess sh;
    sh.setProcessEnvironment(ChildEnvironment());
    sh.start("/bin/sh", {script});
    ASSERT_TRUE(sh.waitForStarted());
    EXPECT_FALSE(sh.waitForFinished(1500));
    EXPECT_EQ(testsupport::readAll(folder + "/wexfold"), "velho");
    running.kill();
    running.waitForFinished();
    ASSERT_TRUE(sh.waitForFinished(10000));
    EXPECT_EQ(sh.exitCode(), 0) << sh.readAllStandardError().toStdString();
    EXPECT_EQ(testsupport::readAll(folder + "/wexfold"), "novo");
    EXPECT_FALSE(QFile::exists(script));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), (QStringList{"wexfold", "wexfoldNovo"}));
}

// -------------------------------------------------------- the whole update

namespace {

// Records each box with whether input was blocked when it showed.
class BoxRecorder : public plat::MessageBoxHandler {
public:
    explicit BoxRecorder(const bool& locked) : locked_(locked) {}
    int show(const QString& text, const QString& caption, unsigned flags) override
    {
        shown.push_back({text, caption, flags, locked_});
        if ((flags & 0xF) != plat::MB_YESNO)
            return plat::IDOK;
        if (answers.empty())
            return plat::IDNO;
        const int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    // The answers to Yes/No questions, in order; No once they run out.
    std::vector<int> answers;
    struct Box {
        QString text, caption;
        unsigned flags;
        bool locked;
    };
    std::vector<Box> shown;

private:
    const bool& locked_;
};

enum class Installer { Good, NoMarker, NoLog, Slow, Hang };

class SequenceTest : public updtest::ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        if (IsSkipped())
            return;
        dir_ = std::make_unique<testsupport::TempDir>();
        quits_ = 0;
        locked_ = false;
        lockCalls_.clear();
        state_ = 0;
        site_ = TWexfoldSite{};
        prog_ = dir_->file("prog") + "/";
        QDir().mkpath(prog_);
        calls_ = dir_->file("calls.txt");
        testsupport::writeAll(prog_ + "wexfold.ini",
                              "[geral]\nurlApi=" + server().base().toUtf8() + "\nurlPackages=" + server().base().toUtf8()
                                  + "pkgs/\npackagesDir=" + dir_->file("pacotes").toUtf8()
                                  + "\ninstallerPublicKey=" + env_->key.publicKeyBase64.toUtf8() + "\n");
        testsupport::writeAll(dir_->file("machine.ini"),
                              "[Software\\Pelmoric\\Tandrel-DllsLocais]\nversionIniFilename=" + dir_->file("dlls.ini").toUtf8()
                                  + "\n[Software\\Pelmoric\\Tandrel]\nversionIniFilename=" + dir_->file("tandrel.ini").toUtf8()
                                  + "\n");
        testsupport::writeAll(dir_->file("dlls.ini"), "[Tandrel-DllsLocais]\nAppVersion=3.0.0.0\n");
        testsupport::writeAll(dir_->file("tandrel.ini"), "[Tandrel]\nappversion=4.0\n");
        // Old logs of an earlier run must not count as this run's.
        testsupport::writeAll(prog_ + "protocol-Tandrel.log", "Pós-instalação completa!\nLog closed.\n");

        routes_ = {
            {"POST /wxf/versoes/checar", UpdateServer::reply(200, "3.1.0.7\n")},
            {"GET /wxf/nova-versao/123", UpdateServer::reply(200, R"({"novaVersao":{"versao":{"versao":"5.0.0.1"}}})")},
            {"POST /wxf/versao-atualizada", UpdateServer::reply(200, "")},
        };
        server().setRoutes(routes_);
        before_ = server().requests().size();
        publish("Tandrel-DllsLocais", "3.1.0.7", Installer::Good, env_->key);
        publish("Tandrel", "5.0.0.1", Installer::Good, env_->key);

        site_.programFolder = prog_;
        site_.machineConfigFile = dir_->file("machine.ini");
        site_.arguments = QStringList{"/opt/wexfold/wexfold", "/codLicenca=123", "/versaoId=77"};
        site_.environment = QProcessEnvironment();
        site_.environment.insert("OAUTH_TOKEN", kToken);
        site_.caFile = env_->trusted.caCert;
        site_.setInputLocked = [this](bool locked) {
            locked_ = locked;
            lockCalls_.push_back(locked);
        };
        site_.quit = [this] { ++quits_; };
        site_.logWaitSeconds = 2;
        boxes_ = std::make_shared<BoxRecorder>(locked_);
        previousBoxes_ = plat::setMessageBoxHandler(boxes_);
    }

    void TearDown() override
    {
        if (boxes_)
            plat::setMessageBoxHandler(previousBoxes_);
    }


    // Puts a signed stub installer for `package` on the package server.
    void publish(const QString& package, const QString& version, Installer kind, const updtest::SigningKey& key)
    {
        const QString folder = server().root() + "/pkgs/" + package;
        QDir().mkpath(folder);
        const QString file = folder + "/" + package + "-update-" + version + ".exe";
        QByteArray s = "#!/bin/sh\nlog=\nfor a in \"$@\"; do case \"$a\" in /log=*) log=\"${a#/log=}\";; esac; done\n"
                       "echo \"$log token=${OAUTH_TOKEN-unset} cwd=$(pwd)\" >> '" + calls_.toUtf8() + "'\n";
        if (kind == Installer::Slow)
            s += "sleep 4\n";
        if (kind == Installer::Hang)
            s += "echo $$ > '" + pidFile().toUtf8() + "'\nprintf 'Instalando arquivos...\\n' > \"$log\"\nexec sleep 60\n";
        if (kind == Installer::Good || kind == Installer::Slow)
            s += "printf '\\n\\n  \\nInstalando arquivos...\\nPós-instalação completa!\\nLog closed.\\n' > \"$log\"\n"
                 "echo novo > wexfoldNovo\n";
        else if (kind == Installer::NoMarker)
            s += "printf 'Instalando arquivos...\\nErro 5\\nLog closed.\\n' > \"$log\"\n";
        testsupport::writeAll(file, s);
        ASSERT_TRUE(key.sign(file));
    }

    // Runs the updater until it asks to end or its worker has ended and
    // the closing timer has seen it.
    void runUpdater()
    {
        TfrmMain backdrop;
        auto* window = new TfrmMainChecarVersao(&backdrop, site_);
        backdrop.resize(1024, 768);
        backdrop.show();
        window->show();
        QElapsedTimer clock;
        clock.start();
        qint64 endedAt = -1;
        while (clock.elapsed() < 90000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            if (quits_ > 0)
                break;
            if (endedAt < 0 && window->UpdateState.load() == 2 && !window->IsWorkerRunning())
                endedAt = clock.elapsed();
            if (endedAt >= 0 && clock.elapsed() - endedAt > 1500)
                break;
        }
        state_ = window->UpdateState.load();
        exitCode_ = window->ExitCode();
        quitRequested_ = window->QuitRequested.load();
        status_ = window->mmStatus->toPlainText().split('\n');
        const QPoint centre = window->geometry().center();
        centred_ = std::abs(centre.x() - 512) <= 1 && std::abs(centre.y() - 384) <= 1;
    }

    QStringList requestPaths()
    {
        QStringList paths;
        for (const auto& r : server().requests().mid(before_))
            paths << r.method + " " + r.path;
        return paths;
    }

    QStringList calls()
    {
        if (!QFile::exists(calls_))
            return {};
        return QString::fromUtf8(testsupport::readAll(calls_)).split('\n', Qt::SkipEmptyParts);
    }

    QStringList scripts() { return QDir(prog_).entryList({"_update-*"}, QDir::Files); }

    QString pidFile() const { return dir_->file("installer.pid"); }
    // The hanging installer's process, 0 before it started.
    pid_t installerPid() const
    {
        QFile f(pidFile());
        return f.open(QIODevice::ReadOnly) ? pid_t(f.readAll().trimmed().toInt()) : 0;
    }

    QStringList boxTexts()
    {
        QStringList t;
        for (const auto& b : boxes_->shown)
            t << b.text;
        return t;
    }

    static constexpr const char* kToken = "tok-3f9a-segredo";
    std::unique_ptr<testsupport::TempDir> dir_;
    QString prog_, calls_;
    QJsonObject routes_;
    qsizetype before_ = 0;
    TWexfoldSite site_;
    bool locked_ = false;
    std::vector<bool> lockCalls_;
    int quits_ = 0;
    std::shared_ptr<BoxRecorder> boxes_;
    std::shared_ptr<plat::MessageBoxHandler> previousBoxes_;
    int state_ = 0;
    int exitCode_ = -1;
    bool quitRequested_ = false;
    bool centred_ = false;
    QStringList status_;
};


} // namespace

TEST_F(SequenceTest, UpdatesBothPackagesAndHandsOverToTheScript)
{
    runUpdater();
    EXPECT_EQ(requestPaths(), (QStringList{
                                  "POST /wxf/versoes/checar",
                                  "GET /pkgs/Tandrel-DllsLocais/Tandrel-DllsLocais-update-3.1.0.7.exe",
                                  "GET /pkgs/Tandrel-DllsLocais/Tandrel-DllsLocais-update-3.1.0.7.exe.sig",
                                  "GET /wxf/nova-versao/123",
                                  "GET /pkgs/Tandrel/Tandrel-update-5.0.0.1.exe",
                                  "GET /pkgs/Tandrel/Tandrel-update-5.0.0.1.exe.sig",
                                  "POST /wxf/versao-atualizada",
                              }));
    const auto requests = server().requests().mid(before_);
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_EQ(requests.last().body, R"({"id":"77"})");
    EXPECT_EQ(requests.first().body, R"({"pacote_pelmbuild":"Tandrel-DllsLocais"})");
    for (const auto& r : requests)
        EXPECT_EQ(r.header("Authorization"), r.path.startsWith("/wxf/") ? QStringList{QString("Bearer ") + kToken}
                                                                         : QStringList{})
            << r.path.toStdString();

    const QString cwd = QDir(prog_).canonicalPath();
    EXPECT_EQ(calls(), (QStringList{"protocol-TANDRELDLLSLOCAIS.log token=unset cwd=" + cwd,
                                    "protocol-Tandrel.log token=unset cwd=" + cwd}));
    EXPECT_EQ(boxTexts(), QStringList{"Atualização realizada com sucesso."});
    ASSERT_EQ(boxes_->shown.size(), 1u);
    EXPECT_FALSE(boxes_->shown[0].locked);
    EXPECT_EQ(boxes_->shown[0].caption, "Informação");
    EXPECT_EQ(quits_, 1);
    EXPECT_EQ(state_, 2);
    EXPECT_EQ(exitCode_, 0);
    EXPECT_TRUE(centred_);
    ASSERT_FALSE(lockCalls_.empty());
    EXPECT_TRUE(lockCalls_.front());

    for (const char* line : {"Versão Dlls-Locais [Local] 3.0.0.0", "Versão Dlls-Locais [wexfold] 3.1.0.7",
                             "Tandrel [Local] 4.0", "Tandrel [wexfold] 5.0.0.1"})
        EXPECT_TRUE(status_.contains(line)) << line;
    EXPECT_LT(status_.indexOf("Versão Dlls-Locais [wexfold] 3.1.0.7"), status_.indexOf("Tandrel [Local] 4.0"));
    // Each installer's log is in the box to its last line, the first one's
    // before the second package starts.
    for (const char* line : {"Instalando arquivos...", "Pós-instalação completa!", "Log closed."})
        EXPECT_EQ(status_.count(line), 2) << line;
    EXPECT_LT(status_.indexOf("Log closed."), status_.indexOf("Tandrel [Local] 4.0"));
    EXPECT_FALSE(status_.join('\n').contains(kToken));
    for (const auto& r : requests) {
        EXPECT_FALSE(r.body.contains(kToken)) << r.path.toStdString();
        EXPECT_FALSE(r.path.contains(kToken));
    }

    ASSERT_EQ(scripts().size(), 1);
    const QString script = prog_ + scripts().first();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(script).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const QByteArray text = testsupport::readAll(script);
    EXPECT_TRUE(text.contains("pid=" + QByteArray::number(QCoreApplication::applicationPid())));
    EXPECT_TRUE(text.contains("'" + QFile::encodeName(prog_) + "wexfoldNovo' '" + QFile::encodeName(prog_) + "wexfold'"));
    EXPECT_FALSE(text.contains(kToken));

    plat::IniFile ini(prog_ + "wexfold.ini");
    EXPECT_EQ(ini.ReadString("geral", "ultimoDownload"), "Tandrel-update-5.0.0.1.exe");
    EXPECT_EQ(ini.ReadString("geral", "versaoUltimoDownload"), "5.0.0.1");
}

TEST_F(SequenceTest, MissingValuesShowTheirBoxesAndNothingElseHappens)
{
    site_.environment = QProcessEnvironment();
    site_.arguments = QStringList{"/opt/wexfold/wexfold", "/codlicenca=123"};
    runUpdater();
    EXPECT_EQ(boxTexts(), (QStringList{"Token de autenticação não informado!", "Id da versão não informado!"}));
    EXPECT_EQ(boxes_->shown[0].caption, "Erro");
    EXPECT_TRUE(requestPaths().isEmpty());
    EXPECT_EQ(std::count(lockCalls_.begin(), lockCalls_.end(), true), 0) << "input was blocked";
    EXPECT_EQ(quits_, 1);
    EXPECT_EQ(state_, -1);
    EXPECT_EQ(exitCode_, 2);
    // The old logs are gone all the same.
    EXPECT_FALSE(QFile::exists(prog_ + "protocol-Tandrel.log"));
}

TEST_F(SequenceTest, AFailedFirstPackageStopsBeforeTheSecond)
{
    struct Case {
        const char* name;
        Installer kind;
        bool otherKey;
        bool runs;
    };
    const Case cases[] = {
        {"no success marker", Installer::NoMarker, false, true},
        {"log never written", Installer::NoLog, false, true},
        {"signed by someone else", Installer::Good, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        publish("Tandrel-DllsLocais", "3.1.0.7", c.kind, c.otherKey ? env_->otherKey : env_->key);
        runUpdater();
        EXPECT_EQ(boxTexts(), QStringList{"Houve um erro na atualização das Dlls Locais!"});
        ASSERT_EQ(boxes_->shown.size(), 1u);
        EXPECT_FALSE(boxes_->shown[0].locked) << "the box came up with input blocked";
        EXPECT_EQ(quits_, 1);
        EXPECT_EQ(calls().size(), c.runs ? 1 : 0);
        EXPECT_EQ(exitCode_, 1);
        if (c.kind == Installer::NoMarker) {
            EXPECT_TRUE(status_.contains("Erro 5") && status_.contains("Log closed.")) << "the log's end is missing";
        }
        EXPECT_FALSE(requestPaths().contains("GET /wxf/nova-versao/123"));
        EXPECT_TRUE(scripts().isEmpty());
    }
}

TEST_F(SequenceTest, AnUntrustedServiceSkipsBothPackages)
{
    site_.caFile = env_->untrusted.caCert;
    runUpdater();
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_TRUE(boxTexts().isEmpty());
    EXPECT_EQ(quits_, 0);
    EXPECT_EQ(state_, 2);
    EXPECT_EQ(exitCode_, 1) << "a run that reached no service reported success";
    ASSERT_FALSE(lockCalls_.empty());
    EXPECT_FALSE(lockCalls_.back()) << "input left blocked";
    EXPECT_TRUE(status_.contains("Versão Dlls-Locais [wexfold] "));
    EXPECT_TRUE(status_.contains("Tandrel [wexfold] "));
    EXPECT_EQ(status_.filter("ETlsError: ").size(), 2);
    EXPECT_TRUE(requestPaths().isEmpty());
}

TEST_F(SequenceTest, PackagesWithoutANewerVersionAreSkipped)
{
    struct Case {
        const char* name;
        QByteArray dlls, tandrel, check;
        int exitCode;
    };
    const Case cases[] = {
        {"up to date", "[Tandrel-DllsLocais]\nAppVersion=3.1.0.7\n", "[Tandrel]\nAppVersion=5.0.0.1\n", "3.1.0.7", 0},
        {"nothing installed", "", "", "3.1.0.7", 0},
        // No usable answer: whether an update was needed is not known.
        {"hostile version text", "[Tandrel-DllsLocais]\nAppVersion=1.0\n", "[Tandrel]\nAppVersion=5.0.0.1\n",
         "9.9/../../../evil", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        testsupport::writeAll(dir_->file("dlls.ini"), c.dlls);
        testsupport::writeAll(dir_->file("tandrel.ini"), c.tandrel);
        routes_["POST /wxf/versoes/checar"] = UpdateServer::reply(200, c.check);
        server().setRoutes(routes_);
        runUpdater();
        EXPECT_EQ(requestPaths(), (QStringList{"POST /wxf/versoes/checar", "GET /wxf/nova-versao/123"}));
        EXPECT_TRUE(calls().isEmpty());
        EXPECT_TRUE(boxTexts().isEmpty());
        EXPECT_EQ(quits_, 0);
        EXPECT_EQ(state_, 2);
        EXPECT_EQ(exitCode_, c.exitCode);
        ASSERT_FALSE(lockCalls_.empty());
        EXPECT_FALSE(lockCalls_.back());
    }
}

TEST_F(SequenceTest, TheSecondPackagesEndings)
{
    struct Case {
        const char* name;
        Installer kind;
        int confirmStatus;
        QStringList boxes;
        int quits;
        bool confirmSent;
    };
    const Case cases[] = {
        {"no success marker", Installer::NoMarker, 200, {"Houve um erro na atualização do Tandrel!"}, 1, false},
        // Without a log there is nothing to say: the worker just ends.
        {"log never written", Installer::NoLog, 200, {}, 0, false},
        {"confirmation refused", Installer::Good, 500, {}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        testsupport::writeAll(dir_->file("dlls.ini"), "[Tandrel-DllsLocais]\nAppVersion=3.1.0.7\n");
        routes_["POST /wxf/versao-atualizada"] = UpdateServer::reply(c.confirmStatus, "falhou");
        server().setRoutes(routes_);
        publish("Tandrel", "5.0.0.1", c.kind, env_->key);
        runUpdater();
        EXPECT_EQ(calls().size(), 1);
        EXPECT_EQ(boxTexts(), c.boxes);
        for (const auto& b : boxes_->shown)
            EXPECT_FALSE(b.locked);
        EXPECT_EQ(quits_, c.quits);
        EXPECT_EQ(requestPaths().contains("POST /wxf/versao-atualizada"), c.confirmSent);
        EXPECT_TRUE(scripts().isEmpty());
        EXPECT_EQ(state_, 2);
        EXPECT_EQ(exitCode_, 1);
        ASSERT_FALSE(lockCalls_.empty());
        EXPECT_FALSE(lockCalls_.back());
    }
}

TEST_F(SequenceTest, ALongInstallerRunAsksWhetherToKeepWaiting)
{
    testsupport::writeAll(prog_ + "wexfold.ini", testsupport::readAll(prog_ + "wexfold.ini") + "installerTimeoutSeconds=1\n");
    publish("Tandrel-DllsLocais", "3.1.0.7", Installer::Hang, env_->key);
    boxes_->answers = {plat::IDYES, plat::IDNO};
    runUpdater();
    const QString question = "O instalador está em execução há 00:0";
    ASSERT_EQ(boxes_->shown.size(), 3u);
    for (int i : {0, 1}) {
        EXPECT_TRUE(boxes_->shown[i].text.startsWith(question)) << boxes_->shown[i].text.toStdString();
        EXPECT_TRUE(boxes_->shown[i].text.endsWith("Continuar aguardando?"));
        EXPECT_FALSE(boxes_->shown[i].locked) << "asked with input locked";
    }
    EXPECT_EQ(boxes_->shown[2].text, "Houve um erro na atualização das Dlls Locais!");
    EXPECT_EQ(exitCode_, 1);
    EXPECT_EQ(quits_, 1);
    EXPECT_TRUE(status_.contains("Instalando arquivos...")) << "the log so far is missing";
    ASSERT_GT(installerPid(), 0);
    EXPECT_NE(::kill(installerPid(), 0), 0) << "the installer still runs";
    // Locked while waiting, free at each question, locked again after Yes.
    const auto firstFree = std::find(lockCalls_.begin(), lockCalls_.end(), false);
    ASSERT_NE(firstFree, lockCalls_.end());
    EXPECT_NE(std::find(firstFree, lockCalls_.end(), true), lockCalls_.end());
}

TEST_F(SequenceTest, EndingTheProgramStopsARunningInstaller)
{
    publish("Tandrel-DllsLocais", "3.1.0.7", Installer::Hang, env_->key);
    auto backdrop = std::make_unique<TfrmMain>();
    auto* window = new TfrmMainChecarVersao(backdrop.get(), site_);
    backdrop->show();
    window->show();
    QElapsedTimer clock;
    clock.start();
    while (installerPid() == 0 && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const pid_t pid = installerPid();
    ASSERT_GT(pid, 0);
    EXPECT_EQ(window->ExitCode(), 3) << "a run ended half-way must not say it finished";
    // What the program does once a signal has ended its event loop.
    clock.restart();
    backdrop.reset();
    EXPECT_LT(clock.elapsed(), 6000) << "the program waited for the installer";
    EXPECT_NE(::kill(pid, 0), 0) << "the installer still runs";
    EXPECT_FALSE(locked_);
}

namespace {

// Runs a command where /etc holds this machine's settings file and trusts
// only the test authority, as an installed updater's machine would, in a
// mount namespace of its own (root only); nothing outside it changes.
const char* const kMachineScript = R"(set -e
t=$1; machine=$2; ca=$3; shift 3
mount -t tmpfs ravuna-test "$t"
mkdir "$t/up" "$t/work"
mount -t overlay ravuna-test -o lowerdir=/etc,upperdir="$t/up",workdir="$t/work" /etc
mkdir -p /etc/pelmoric
cp "$machine" /etc/pelmoric/machine.ini
cp "$ca" /etc/ssl/certs/ca-certificates.crt
exec "$@"
)";

QStringList onThisMachine(const QString& scratch, const QString& machineIni, const QString& ca, const QStringList& command)
{
    return QStringList{"-m", "--propagation", "private", "sh", "-c", kMachineScript, "sh", scratch, machineIni, ca}
           + command;
}

} // namespace

TEST_F(SequenceTest, TheProgramEndsAtOnceWhileAnInstallerRuns)
{
    testsupport::TempDir scratch;
    {
        QProcess probe;
        probe.setProcessChannelMode(QProcess::MergedChannels);
        probe.start("unshare", onThisMachine(scratch.path(), dir_->file("machine.ini"), env_->trusted.caCert, {"true"}));
        if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
            GTEST_SKIP() << "cannot give the program a machine of its own (needs root): "
                         << probe.readAll().trimmed().toStdString();
    }
    publish("Tandrel-DllsLocais", "3.1.0.7", Installer::Hang, env_->key);
    const QString program = prog_ + "wexfold";
    ASSERT_TRUE(QFile::copy(RAVUNA_WEXFOLD_BIN, program));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("OAUTH_TOKEN", kToken);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start("unshare", onThisMachine(scratch.path(), dir_->file("machine.ini"), env_->trusted.caCert,
                                     {program, "/codLicenca=123", "/versaoId=77"}));
    ASSERT_TRUE(p.waitForStarted());
    QElapsedTimer clock;
    clock.start();
    while (installerPid() == 0 && clock.elapsed() < 60000 && p.state() == QProcess::Running)
        QThread::msleep(50);
    const pid_t installer = installerPid();
    ASSERT_GT(installer, 0) << "the installer never ran";
    ::kill(pid_t(p.processId()), SIGTERM);
    clock.restart();
    const bool ended = p.waitForFinished(10000);
    if (!ended) {
        p.kill();
        p.waitForFinished();
        ::kill(installer, SIGKILL);
    }
    ASSERT_TRUE(ended) << "the program waited for the installer";
    EXPECT_LT(clock.elapsed(), 6000) << "the program waited for the installer";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 3);
    EXPECT_NE(::kill(installer, 0), 0) << "the installer still runs";
}

TEST_F(SequenceTest, TheWatchdogFreesInputForGood)
{
    site_.watchdogSeconds = 1;
    testsupport::writeAll(dir_->file("tandrel.ini"), "[Tandrel]\nAppVersion=5.0.0.1\n");
    publish("Tandrel-DllsLocais", "3.1.0.7", Installer::Slow, env_->key);
    runUpdater();
    EXPECT_EQ(calls().size(), 1);
    const auto firstFree = std::find(lockCalls_.begin(), lockCalls_.end(), false);
    ASSERT_NE(firstFree, lockCalls_.end());
    EXPECT_EQ(std::count(firstFree, lockCalls_.end(), true), 0) << "input blocked again after the watchdog";
    // Five seconds of work would otherwise have blocked input every second.
    EXPECT_LE(std::count(lockCalls_.begin(), firstFree, true), 2);
}

TEST_F(SequenceTest, TheLogReaderCopiesEachLineOnce)
{
    TfrmMain backdrop;
    auto* window = new TfrmMainChecarVersao(&backdrop, site_);
    window->Checker->SetAppName("Tandrel");
    const QString log = prog_ + "protocol-Tandrel.log";
    const QStringList steps[] = {
        {"\r\n\r\n   \r\n"},
        {"\r\n\r\n   \r\nlinha 1\r\n"},
        {"\r\n\r\n   \r\nlinha 1\r\nlinha 2\r\n", "\r\n\r\n   \r\nlinha 1\r\nlinha 2\r\nLog closed.\r\n"},
    };
    for (const QStringList& texts : steps)
        for (const QString& t : texts) {
            testsupport::writeAll(log, t.toUtf8());
            window->jvtLogReaderTimer();
        }
    EXPECT_EQ(window->mmStatus->toPlainText().split('\n'), (QStringList{"linha 1", "linha 2", "Log closed."}));
    EXPECT_EQ(window->LogLineCount.load(), 3);
    // A log in the Windows code page reads as well.
    window->LogLineCount = 0;
    window->mmStatus->clear();
    testsupport::writeAll(log, "P\xf3s-instala\xe7\xe3o completa!\r\n");
    window->jvtLogReaderTimer();
    EXPECT_EQ(window->mmStatus->toPlainText(), "Pós-instalação completa!");
}

TEST(UpdaterProgram, ExitCodesTellHowTheRunWent)
{
    // The windows refuse to close, so ending must not depend on them.
    testsupport::TempDir dir;
    const QString program = dir.file("wexfold");
    ASSERT_TRUE(QFile::copy(RAVUNA_WEXFOLD_BIN, program));
    updtest::SilentListener silent;
    ASSERT_GT(silent.port(), 0);
    struct Case {
        const char* name;
        bool token;
        int port;       // of the service
        bool terminate; // after two seconds
        int exitCode;
    };
    const Case cases[] = {
        {"no token", false, 9, false, 2},
        // Both service calls fail at once; the windows stay until ended.
        {"no service", true, 9, true, 1},
        {"ended while the service is asked", true, silent.port(), true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray base = "https://127.0.0.1:" + QByteArray::number(c.port) + "/";
        testsupport::writeAll(dir.file("wexfold.ini"), "[geral]\nurlApi=" + base + "\nurlPackages=" + base + "\n");
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("OAUTH_TOKEN");
        if (c.token)
            env.insert("OAUTH_TOKEN", "t");
        p.setProcessEnvironment(env);
        p.start(program, {"/codLicenca=1", "/versaoId=2"});
        ASSERT_TRUE(p.waitForStarted());
        if (c.terminate) {
            EXPECT_FALSE(p.waitForFinished(2000)) << "ended without being told";
            ::kill(pid_t(p.processId()), SIGTERM);
        }
        const bool ended = p.waitForFinished(15000);
        if (!ended)
            p.kill();
        EXPECT_TRUE(ended);
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), c.exitCode);
        p.waitForFinished();
    }
}
