#include "UpdateServerFixture.h"
#include "zutCheckUpdates.h"

#include "IniFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <csignal>
#include <sys/stat.h>

using namespace zut;
using updtest::UpdateServer;

namespace {

class CheckerTest : public updtest::CheckerServiceTest {
protected:
    void SetUp() override
    {
        CheckerServiceTest::SetUp();
        if (IsSkipped())
            return;
        checker_->PackagesDir = folder_->file("pacotes");
        checker_->Token = QStringLiteral("segredo-do-token");
        checker_->PackageName = QStringLiteral("Tandrel-DllsLocais");
        checker_->onLog = [this](TZutUpdateChecker*, const QString& m) { log_ << m; };
        before_ = server().requests().size();
    }

    QList<updtest::Request> newRequests() { return server().requests().mid(before_); }

    QStringList log_;
    qsizetype before_ = 0;
};


} // namespace

TEST(CheckerConfig, LoadConfigCompletesTheSectionAndReplacesLegacyAddresses)
{
    struct Case {
        QByteArray ini;
        QString urlApi, urlPackages, packageName;
    };
    const QString defApi = QString::fromLatin1(TZutUpdateChecker::DefaultUrlApi);
    const QString defPkg = QString::fromLatin1(TZutUpdateChecker::DefaultUrlPackages);
    const Case cases[] = {
        {"[geral]\nurlApi=http://www.pelmoric.com.br/checarVersao\n", defApi, defPkg, ""},
        {"[GERAL]\nURLAPI=https://www.pelmoric.com.br/checarVersao\nurlPackages=http://www.pelmoric.com.br/zut/\n",
         defApi, defPkg, ""},
        {"[geral]\nurlApi=https://api.example.test/\nurlPackages=https://pkgs.example.test/x/\npackageName=Outro\n",
         "https://api.example.test/", "https://pkgs.example.test/x/", "Outro"},
        {"", defApi, defPkg, ""},
    };
    for (const Case& c : cases) {
        testsupport::TempDir dir;
        const QString ini = dir.file("wexfold.ini");
        if (!c.ini.isEmpty())
            testsupport::writeAll(ini, c.ini);
        TZutUpdateChecker checker(nullptr, dir.path());
        const QString folderName = QDir(dir.path()).dirName();
        checker.LoadConfig(ini);
        const QString package = c.packageName.isEmpty() ? folderName : c.packageName;
        EXPECT_EQ(checker.UrlApi, c.urlApi) << c.ini.toStdString();
        EXPECT_EQ(checker.UrlPackages, c.urlPackages);
        EXPECT_EQ(checker.PackageName, package);
        plat::IniFile file(ini);
        EXPECT_EQ(file.ReadString("geral", "urlApi"), c.urlApi);
        EXPECT_EQ(file.ReadString("geral", "urlPackages"), c.urlPackages);
        EXPECT_EQ(file.ReadString("geral", "packageName"), package);
        EXPECT_EQ(file.ReadString("geral", "iniVersionsFilename"), dir.path() + u'/' + package + ".versions.ini");
        EXPECT_EQ(file.ReadString("geral", "packagesDir"), TZutUpdateChecker::DefaultPackagesDir());
        // The last download is read, never written back here.
        EXPECT_FALSE(file.ValueExists("geral", "ultimoDownload"));
    }
}

TEST(CheckerConfig, LoadConfigReadsTheLastDownloadAndTheVersionsFile)
{
    testsupport::TempDir dir;
    const QString versions = dir.file("v.ini");
    testsupport::writeAll(dir.file("wexfold.ini"), "[geral]\npackageName=Pac\niniVersionsFilename=" + versions.toUtf8()
                                                       + "\nultimoDownload=Pac-update-1.2.exe\nversaoUltimoDownload=1.2\n"
                                                         "packagesDir=" + dir.file("p").toUtf8() + "\n");
    struct Case {
        QByteArray versionsIni;
        QString localVersion, appName;
    };
    const Case cases[] = {
        {"[Pac]\nappVersion=1.1.0.3\nappName=PacApp\n", "1.1.0.3", "PacApp"},
        {"[Pac]\nappVersion=2.0\n", "2.0", "PAC"},
        // The name becomes part of a path: anything but a plain name is refused.
        {"[Pac]\nappName=../../x\n", "", "PAC"},
        {"[Outro]\nappVersion=9\n", "", "PAC"},
    };
    for (const Case& c : cases) {
        testsupport::writeAll(versions, c.versionsIni);
        TZutUpdateChecker checker(nullptr, dir.path());
        checker.LoadConfig(dir.file("wexfold.ini"));
        EXPECT_EQ(checker.LocalVersion, c.localVersion) << c.versionsIni.toStdString();
        EXPECT_EQ(checker.AppName(), c.appName) << c.versionsIni.toStdString();
        EXPECT_EQ(checker.InstallerFile, "Pac-update-1.2.exe");
        EXPECT_EQ(checker.LatestVersion, "1.2");
        EXPECT_EQ(checker.PackagesDir, dir.file("p"));
    }
}

TEST(CheckerConfig, NewerAndInstallerAvailable)
{
    testsupport::TempDir dir;
    TZutUpdateChecker checker(nullptr, dir.path());
    checker.PackagesDir = dir.path();
    checker.InstallerFile = "x.exe";
    struct Case {
        QString latest, local;
        bool newer;
    };
    const Case cases[] = {
        {"3.1.0.7", "", false}, {"3.1.0.7", "3.1.0.6", true}, {"3.1", "3.1.0.0", false},
        {"", "1.0", false},     {"10.0", "9.9.9.9", true},
    };
    for (const Case& c : cases) {
        checker.LatestVersion = c.latest;
        checker.LocalVersion = c.local;
        EXPECT_EQ(checker.IsNewerAvailable(), c.newer) << c.latest.toStdString() << " " << c.local.toStdString();
        EXPECT_FALSE(checker.IsInstallerAvailable());
        testsupport::writeAll(dir.file("x.exe"), "x");
        EXPECT_EQ(checker.IsInstallerAvailable(), c.newer);
        QFile::remove(dir.file("x.exe"));
    }
}

TEST(CheckerConfig, AcceptableVersionTexts)
{
    for (const char* good : {"1", "3.1.0.7", "10.20", "0.0.0.0"})
        EXPECT_TRUE(IsAcceptableVersionText(good)) << good;
    for (const char* bad : {"", "1.2.3.4.5", "1..2", ".1", "1.", "1.2 beta", "../1", "1/2", "1.2\r\nX: y", "v1.2",
                            "1.2\n", "1234567890"})
        EXPECT_FALSE(IsAcceptableVersionText(bad)) << bad;
}

TEST_F(CheckerTest, CheckVersionsSendsExactlyTheRequestAndReadsTheTrimmedBody)
{
    server().setRoutes({{"POST /wxf/versoes/checar", UpdateServer::reply(200, "3.1.0.7\n")}});
    checker_->LocalVersion = "3.0.9";
    ASSERT_TRUE(checker_->CheckVersions());
    EXPECT_EQ(checker_->LatestVersion, "3.1.0.7");
    EXPECT_EQ(checker_->InstallerFile, "Tandrel-DllsLocais-update-3.1.0.7.exe");
    EXPECT_EQ(log_, (QStringList{"Tentando obter lista de arquivos de " + server().base() + " pacote=Tandrel-DllsLocais",
                                 "Última versão encontrada: 3.1.0.7", "Versão disponível é maior que a versão atual!"}));
    // A second call of the same checker carries the token once, too.
    checker_->LocalVersion = "3.1.0.7";
    log_.clear();
    ASSERT_TRUE(checker_->CheckVersions());
    EXPECT_EQ(log_.last(), "Versão atual já está atualizada!");

    const auto requests = newRequests();
    ASSERT_EQ(requests.size(), 2);
    for (const updtest::Request& r : requests) {
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.path, "/wxf/versoes/checar");
        EXPECT_EQ(r.body, R"({"pacote_pelmbuild":"Tandrel-DllsLocais"})");
        EXPECT_EQ(r.header("Authorization"), QStringList{"Bearer segredo-do-token"});
        EXPECT_EQ(r.header("Content-Type"), QStringList{"application/json; charset=utf-8"});
        EXPECT_EQ(r.header("Accept"), QStringList{"application/json"});
        EXPECT_EQ(r.header("Accept-Charset"), QStringList{"utf-8"});
        EXPECT_EQ(r.header("User-Agent"), QStringList{TZutUpdateChecker::UserAgent});
    }
    EXPECT_FALSE(log_.join('\n').contains("segredo"));
}

TEST_F(CheckerTest, RequestBodiesAreEscapedJson)
{
    server().setRoutes({{"POST /wxf/versoes/checar", UpdateServer::reply(200, "1.0")},
                        {"POST /wxf/versao-atualizada", UpdateServer::reply(200, "")}});
    checker_->PackageName = QStringLiteral("Pa\"c\\ão\n");
    checker_->VersaoId = QStringLiteral("7\"}, \"x\": {");
    ASSERT_TRUE(checker_->CheckVersions());
    checker_->ConfirmVersionUpdated();
    const auto requests = newRequests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(QJsonDocument::fromJson(requests[0].body.toUtf8()).object(),
              QJsonObject({{"pacote_pelmbuild", checker_->PackageName}}));
    EXPECT_EQ(requests[1].path, "/wxf/versao-atualizada");
    EXPECT_EQ(QJsonDocument::fromJson(requests[1].body.toUtf8()).object(), QJsonObject({{"id", checker_->VersaoId}}));
}

TEST_F(CheckerTest, VersionRepliesAreReadOnlyWhenTheyAreVersionNumbers)
{
    struct Case {
        bool json; // FetchNewVersion (JSON) or CheckVersions (text)
        QString body;
        bool ok;
        QString latest;
        QString lastLog;
    };
    const QString invalid = "Exception: A api não retornou uma versão válida.";
    const Case cases[] = {
        {false, "3.1.0.7\r\n", true, "3.1.0.7", "Última versão encontrada: 3.1.0.7"},
        {false, "  2.0  ", true, "2.0", "Última versão encontrada: 2.0"},
        {false, "../../../etc/passwd", false, "", invalid},
        {false, "1.0\r\nultimoDownload=x", false, "", invalid},
        {false, "1.2.3.4.5", false, "", invalid},
        {false, "", false, "", invalid},
        {true, R"({"novaVersao":{"versao":{"versao":"5.0.0.1","id":3}}})", true, "5.0.0.1",
         "Última versão encontrada: 5.0.0.1"},
        {true, R"({"novaVersao":{"versao":{"versao":4}}})", true, "4", "Última versão encontrada: 4"},
        {true, R"({"novaVersao":{}})", false, "", invalid},
        {true, R"({"novaVersao":{"versao":{}}})", false, "", invalid},
        {true, R"({"novaVersao":{"versao":"5.0"}})", false, "", invalid},
        {true, R"({"outra":1})", false, "", invalid},
        {true, R"({"novaVersao":{"versao":{"versao":"5.0/../../x"}}})", false, "", invalid},
        {true, "<html>5.0.0.1</html>", false, "", "Exception: A api não retornou um JSON válido."},
    };
    for (const Case& c : cases) {
        log_.clear();
        checker_->CodLicenca = "123";
        checker_->InstallerFile = "antes.exe";
        server().setRoutes({{"POST /wxf/versoes/checar", UpdateServer::reply(200, c.body)},
                            {"GET /wxf/nova-versao/123", UpdateServer::reply(200, c.body)}});
        const bool ok = c.json ? checker_->FetchNewVersion() : checker_->CheckVersions();
        EXPECT_EQ(ok, c.ok) << c.body.toStdString();
        EXPECT_EQ(checker_->LatestVersion, c.latest) << c.body.toStdString();
        ASSERT_FALSE(log_.isEmpty());
        EXPECT_EQ(log_.last(), c.lastLog) << c.body.toStdString();
        if (!c.ok) {
            EXPECT_EQ(checker_->InstallerFile, "antes.exe") << c.body.toStdString();
        }
    }
}

TEST_F(CheckerTest, FetchNewVersionPutsTheLicenceCodeIntoOnePathSegment)
{
    checker_->CodLicenca = QStringLiteral("12 3/4?x");
    server().setRoutes({{"GET /wxf/nova-versao/12%203%2F4%3Fx",
                         UpdateServer::reply(200, R"({"novaVersao":{"versao":{"versao":"1.0"}}})")}});
    ASSERT_TRUE(checker_->FetchNewVersion());
    const auto requests = newRequests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].body, "");
    EXPECT_EQ(requests[0].header("Authorization"), QStringList{"Bearer segredo-do-token"});
}

TEST_F(CheckerTest, AnErrorStatusLogsTheReplyAndFails)
{
    server().setRoutes({{"POST /wxf/versoes/checar", UpdateServer::reply(500, "pacote desconhecido")}});
    EXPECT_FALSE(checker_->CheckVersions());
    EXPECT_EQ(checker_->LatestVersion, "");
    EXPECT_EQ(log_.mid(1), (QStringList{"Protocol Exception", "EHttpProtocolException: HTTP/1.1 500 Internal Server Error",
                                        "Dados da resposta:", "pacote desconhecido"}));
    server().setRoutes({{"POST /wxf/versao-atualizada", UpdateServer::reply(403, "")}});
    EXPECT_THROW(checker_->ConfirmVersionUpdated(), EHttpProtocolException);
}

TEST_F(CheckerTest, AServerThatDoesNotVerifyIsAFailure)
{
    server().setRoutes({{"POST /wxf/versoes/checar", UpdateServer::reply(200, "9.9")}});
    for (const QString& ca : {env_->untrusted.caCert, QString()}) {
        log_.clear();
        checker_->CaFile = ca;
        EXPECT_FALSE(checker_->CheckVersions());
        EXPECT_EQ(checker_->LatestVersion, "");
        ASSERT_EQ(log_.size(), 2);
        EXPECT_TRUE(log_[1].startsWith("ETlsError: ")) << log_[1].toStdString();
        EXPECT_THROW(checker_->ConfirmVersionUpdated(), ETlsError);
    }
    // The host name is checked as well as the chain.
    checker_->CaFile = env_->trusted.caCert;
    checker_->UrlApi = QStringLiteral("https://127.0.0.2:%1/").arg(server().port());
    log_.clear();
    EXPECT_FALSE(checker_->CheckVersions());
    EXPECT_TRUE(log_.join('\n').contains("ETlsError") || log_.join('\n').contains("ENetworkError"));
    EXPECT_TRUE(newRequests().isEmpty());
}

TEST_F(CheckerTest, RedirectsStayOnHttpsAndTheTokenStaysWithItsHost)
{
    const QString plain = QStringLiteral("http://127.0.0.1:%1/wxf/versoes/checar-http").arg(server().port());
    server().setRoutes({
        {"POST /wxf/versoes/checar", QJsonObject{{"status", 302}, {"headers", QJsonObject{{"Location", plain}}}}},
        {"GET /wxf/nova-versao/1",
         QJsonObject{{"status", 302},
                     {"headers", QJsonObject{{"Location", server().base("localhost") + "moved"}}}}},
        {"GET /moved", UpdateServer::reply(200, R"({"novaVersao":{"versao":{"versao":"2.0"}}})")},
        {"GET /wxf/nova-versao/2",
         QJsonObject{{"status", 301}, {"headers", QJsonObject{{"Location", server().base() + "same"}}}}},
        {"GET /same", UpdateServer::reply(200, R"({"novaVersao":{"versao":{"versao":"3.0"}}})")},
    });
    EXPECT_FALSE(checker_->CheckVersions());
    EXPECT_TRUE(log_.last().startsWith("ENetworkError: ")) << log_.last().toStdString();

    checker_->CodLicenca = "1";
    ASSERT_TRUE(checker_->FetchNewVersion());
    EXPECT_EQ(checker_->LatestVersion, "2.0");
    checker_->CodLicenca = "2";
    ASSERT_TRUE(checker_->FetchNewVersion());
    EXPECT_EQ(checker_->LatestVersion, "3.0");

    const auto requests = newRequests();
    QStringList paths;
    for (const auto& r : requests)
        paths << r.path;
    EXPECT_EQ(paths, (QStringList{"/wxf/versoes/checar", "/wxf/nova-versao/1", "/moved", "/wxf/nova-versao/2", "/same"}));
    ASSERT_EQ(requests.size(), 5);
    EXPECT_EQ(requests[1].header("Authorization").size(), 1);
    EXPECT_TRUE(requests[2].header("Authorization").isEmpty());
    EXPECT_EQ(requests[4].header("Authorization"), QStringList{"Bearer segredo-do-token"});
}

TEST_F(CheckerTest, ATokenWithALineBreakIsNeverSent)
{
    server().setRoutes({{"POST /wxf/versoes/checar", UpdateServer::reply(200, "1.0")}});
    checker_->Token = QStringLiteral("abc\r\nX-Injected: 1");
    EXPECT_FALSE(checker_->CheckVersions());
    EXPECT_TRUE(newRequests().isEmpty());
    EXPECT_FALSE(log_.join('\n').contains("abc"));
}

// ----------------------------------------------------------- the installer

namespace {

// An installer that records how it was started and writes its log.
QByteArray stubInstaller(const QString& record)
{
    return "#!/bin/sh\n"
           "{ echo \"cwd=$(pwd)\"; for a in \"$@\"; do echo \"arg=$a\"; done;"
           " echo \"token=${OAUTH_TOKEN-unset}\"; } > '" + record.toUtf8() + "'\n"
           "exit 3\n";
}

} // namespace

TEST_F(CheckerTest, RunInstallerRunsOnlyAVerifiedInstaller)
{
    const QString dir = checker_->PackagesDir;
    QDir().mkpath(dir);
    ::chmod(QFile::encodeName(dir).constData(), 0700);
    checker_->InstallerFile = "Tandrel-update-5.0.exe";
    checker_->SetAppName("TANDREL");
    const QString path = dir + "/" + checker_->InstallerFile;
    const QString record = folder_->file("record.txt");
    qputenv("OAUTH_TOKEN", "segredo-do-token");

    enum Setup { Missing, Unsigned, OtherKey, Tampered, NoKey, GroupWritableFolder, GroupWritableFile, Good };
    struct Case {
        Setup setup;
        bool ok;
        QString logStart;
    };
    const Case cases[] = {
        {Missing, false, "Arquivo não existe: " + path},
        {Unsigned, false, "Instalador recusado: " + path},
        {OtherKey, false, "Instalador recusado: " + path},
        {Tampered, false, "Instalador recusado: " + path},
        {NoKey, false, "Instalador recusado: " + path},
        {GroupWritableFolder, false, "Instalador recusado: " + path},
        {GroupWritableFile, false, "Instalador recusado: " + path},
        {Good, true, ""},
    };
    for (const Case& c : cases) {
        QFile::remove(path);
        QFile::remove(path + ".sig");
        QFile::remove(record);
        ::chmod(QFile::encodeName(dir).constData(), 0700);
        checker_->InstallerPublicKey = env_->key.publicKeyBase64;
        if (c.setup != Missing) {
            testsupport::writeAll(path, stubInstaller(record));
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            if (c.setup != Unsigned) {
                ASSERT_TRUE((c.setup == OtherKey ? env_->otherKey : env_->key).sign(path));
            }
        }
        if (c.setup == Tampered) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::Append));
            f.write("touch /tmp/owned\n");
        }
        if (c.setup == NoKey)
            checker_->InstallerPublicKey.clear();
        if (c.setup == GroupWritableFolder)
            ::chmod(QFile::encodeName(dir).constData(), 0770);
        if (c.setup == GroupWritableFile)
            ::chmod(QFile::encodeName(path).constData(), 0660);
        log_.clear();
        EXPECT_EQ(checker_->RunInstaller(), c.ok) << int(c.setup);
        if (!c.ok) {
            ASSERT_EQ(log_.size(), 1) << int(c.setup);
            EXPECT_TRUE(log_[0].startsWith(c.logStart)) << log_[0].toStdString();
            EXPECT_FALSE(QFile::exists(record)) << "ran an unverified installer, case " << int(c.setup);
        }
    }
    ASSERT_TRUE(QFile::exists(record));
    const QStringList lines = QString::fromUtf8(testsupport::readAll(record)).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines, (QStringList{"cwd=" + QDir(folder_->path()).canonicalPath(), "arg=/ALLUSERS", "arg=/NORESTART",
                                  "arg=/NOCLOSEAPPLICATIONS", "arg=/NOCANCEL", "arg=/VERYSILENT", "arg=/SP",
                                  "arg=/SUPPRESSMSGBOXES", "arg=/log=protocol-TANDREL.log", "token=unset"}));
    qunsetenv("OAUTH_TOKEN");
}

TEST_F(CheckerTest, AnInstallerThatCannotStartIsAFailure)
{
    const QString dir = checker_->PackagesDir;
    QDir().mkpath(dir);
    checker_->InstallerFile = "x-update-1.exe";
    checker_->InstallerPublicKey = env_->key.publicKeyBase64;
    const QString path = dir + "/" + checker_->InstallerFile;
    testsupport::writeAll(path, "#!/nonexistent/interpreter\n");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_TRUE(env_->key.sign(path));
    EXPECT_FALSE(checker_->RunInstaller());
    ASSERT_EQ(log_.size(), 1);
    EXPECT_TRUE(log_[0].startsWith("Falha ao executar " + path)) << log_[0].toStdString();
}

TEST(CheckerConfig, TimeLimitsComeFromTheSettingsOrTheirDefaults)
{
    struct Case {
        QByteArray ini;
        int request, download, installer;
    };
    const Case cases[] = {
        {"[geral]\n", TZutUpdateChecker::DefaultRequestTimeoutSeconds, TZutUpdateChecker::DefaultDownloadTimeoutSeconds,
         TZutUpdateChecker::DefaultInstallerTimeoutSeconds},
        {"[geral]\nrequestTimeoutSeconds=5\ndownloadTimeoutSeconds= 600 \ninstallerTimeoutSeconds=90\n", 5, 600, 90},
        // Nothing that would turn a limit off or make it meaningless.
        {"[geral]\nrequestTimeoutSeconds=0\ndownloadTimeoutSeconds=-3\ninstallerTimeoutSeconds=muito\n",
         TZutUpdateChecker::DefaultRequestTimeoutSeconds, TZutUpdateChecker::DefaultDownloadTimeoutSeconds,
         TZutUpdateChecker::DefaultInstallerTimeoutSeconds},
    };
    for (const Case& c : cases) {
        testsupport::TempDir dir;
        testsupport::writeAll(dir.file("wexfold.ini"), c.ini);
        TZutUpdateChecker checker(nullptr, dir.path());
        checker.LoadConfig(dir.file("wexfold.ini"));
        EXPECT_EQ(checker.RequestTimeoutSeconds, c.request) << c.ini.toStdString();
        EXPECT_EQ(checker.DownloadTimeoutSeconds, c.download) << c.ini.toStdString();
        EXPECT_EQ(checker.InstallerTimeoutSeconds, c.installer) << c.ini.toStdString();
    }
}

TEST_F(CheckerTest, HostileRepliesAreRefusedWithinTheirBounds)
{
    // A piece of JSON that never closes, in 64 KiB parts.
    const QString piece = "{\"novaVersao\":\"" + QString(64 * 1024 - 15, 'x');
    const auto route = [](QJsonObject r, const QJsonObject& extra) {
        for (auto it = extra.begin(); it != extra.end(); ++it)
            r[it.key()] = *it;
        return r;
    };
    struct Case {
        const char* name;
        QJsonObject reply;
        QStringList logEnd;
    };
    const QString tooLarge = "EReplyTooLarge: A resposta do servidor excede o limite de 4 MB.";
    const QString timedOut = "ETimeoutError: A transferência excedeu o tempo limite de 2 s.";
    const Case cases[] = {
        {"endless reply", route(UpdateServer::reply(200, piece), {{"repeat", -1}}), {tooLarge}},
        {"announced 64 MB", route(UpdateServer::reply(200, piece), {{"repeat", 1024}}), {tooLarge}},
        {"endless error page", route(UpdateServer::reply(500, piece), {{"repeat", -1}}),
         {"Protocol Exception", "EHttpProtocolException: HTTP/1.1 500 Internal Server Error", "Dados da resposta:",
          piece + piece.left(HttpsClient::MaxErrorBodyBytes - piece.size())}},
        // Two bytes a second never trip the stalled-server check.
        {"two bytes a second", route(UpdateServer::reply(200, "{\"novaVersao\":{}}  "), {{"rate", 2}}), {timedOut}},
        {"an answer that never starts", route(UpdateServer::reply(200, "{}"), {{"delay", 6}}), {timedOut}},
    };
    checker_->RequestTimeoutSeconds = 2;
    checker_->CodLicenca = "123";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server().setRoutes({{"GET /wxf/nova-versao/123", c.reply}});
        log_.clear();
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(checker_->FetchNewVersion());
        EXPECT_LT(clock.elapsed(), 6000);
        EXPECT_EQ(checker_->LatestVersion, "");
        ASSERT_GE(log_.size(), c.logEnd.size() + 1);
        EXPECT_EQ(log_.mid(log_.size() - c.logEnd.size()), c.logEnd);
    }
}

TEST_F(CheckerTest, AnInstallerThatRunsLongIsStoppedWhenTheUserSaysSo)
{
    const QString dir = checker_->PackagesDir;
    QDir().mkpath(dir);
    ::chmod(QFile::encodeName(dir).constData(), 0700);
    checker_->InstallerFile = "Tandrel-update-5.0.exe";
    checker_->SetAppName("TANDREL");
    checker_->InstallerPublicKey = env_->key.publicKeyBase64;
    checker_->InstallerTimeoutSeconds = 1;
    const QString path = dir + "/" + checker_->InstallerFile;
    const QString pidFile = folder_->file("pid");
    testsupport::writeAll(path, "#!/bin/sh\necho $$ > '" + pidFile.toUtf8() + "'\nexec sleep 60\n");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_TRUE(env_->key.sign(path));

    struct Case {
        const char* name;
        QList<bool> answers; // to the question, in order
        bool abortAfterASecond;
        int asked;
        QString reason;
    };
    const Case cases[] = {
        {"keep waiting once, then stop", {true, false}, false, 2, "encerrado após "},
        {"the updater is being ended", {}, true, 0, "o atualizador está sendo encerrado"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(pidFile);
        log_.clear();
        int asked = 0;
        checker_->onInstallerStillRunning = [&](TZutUpdateChecker*, int64_t) {
            return asked < c.answers.size() ? c.answers[asked++] : true;
        };
        if (c.abortAfterASecond)
            checker_->InstallerTimeoutSeconds = 30;
        std::unique_ptr<QThread> aborter(QThread::create([&] {
            if (c.abortAfterASecond) {
                QThread::msleep(1000);
                checker_->Abort();
            }
        }));
        aborter->start();
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(checker_->RunInstaller());
        EXPECT_LT(clock.elapsed(), 8000);
        aborter->wait();
        EXPECT_EQ(asked, c.asked);
        ASSERT_EQ(log_.size(), 1);
        EXPECT_TRUE(log_[0].startsWith("Falha ao executar " + path + ": " + c.reason)) << log_[0].toStdString();
        const pid_t pid = testsupport::readAll(pidFile).trimmed().toInt();
        ASSERT_GT(pid, 0);
        EXPECT_NE(::kill(pid, 0), 0) << "the installer still runs";
    }
}
