#include "zutCheckUpdates.h"

#include "InstallerSignature.h"
#include "zutUtils.h"

#include "AppFolders.h"
#include "IniFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStorageInfo>
#include <QThread>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace zut {

namespace {

const QString kGeral = QStringLiteral("geral");

// Old addresses that earlier releases wrote into "wexfold.ini"; they are
// replaced by the current ones when the file is read.
const char* const kLegacyUrlPackages[] = {"http://www.pelmoric.com.br/zut/", "https://www.pelmoric.com.br/zut/"};
const char* const kLegacyUrlApi[] = {"http://www.pelmoric.com.br/checarVersao",
                                     "https://www.pelmoric.com.br/checarVersao"};

// Between two progress events the transfer runs on; the main thread would
// otherwise be asked to repaint for every piece of a fast download.
constexpr qint64 kProgressIntervalMs = 50;

// A detached signature is 64 bytes; anything much larger is not one.
constexpr qint64 kMaxSignatureBytes = 64 * 1024;

qint64 steadyMs()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

bool onThreadOf(const QObject* o)
{
    return QThread::currentThread() == o->thread();
}

// A text fit for one log line: control characters become blanks.
QString oneLine(const QByteArray& bytes)
{
    QString s = QString::fromUtf8(bytes);
    for (QChar& c : s)
        if (c.category() == QChar::Other_Control)
            c = u' ';
    return s;
}

bool isPlainFileName(const QString& name)
{
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    for (QChar c : name)
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control)
            return false;
    return true;
}

} // namespace

double NowDateTime()
{
    // Days since 1899-12-30, the epoch of day-based date-times.
    return double(QDateTime::currentMSecsSinceEpoch()) / 86400000.0 + 25569.0;
}

bool IsAcceptableVersionText(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("\\A[0-9]{1,9}(\\.[0-9]{1,9}){0,3}\\z"));
    return re.match(text).hasMatch();
}

QString VersionOfNewVersionReply(const QByteArray& reply)
{
    const nlohmann::json doc = nlohmann::json::parse(reply.constData(), reply.constData() + reply.size(),
                                                     nullptr, false);
    // A reply that is not JSON is no answer to the question.
    if (doc.is_discarded())
        throw EZutError("Exception", QStringLiteral("A api não retornou um JSON válido."));
    const auto missing = [] {
        return EZutError("Exception", QStringLiteral("A api não retornou uma versão válida."));
    };
    if (!doc.is_object() || !doc.contains("novaVersao") || !doc["novaVersao"].is_object())
        throw missing();
    const nlohmann::json& nova = doc["novaVersao"];
    if (!nova.contains("versao") || !nova["versao"].is_object())
        throw missing();
    const nlohmann::json& versao = nova["versao"];
    if (!versao.contains("versao"))
        throw missing();
    const nlohmann::json& value = versao["versao"];
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_number())
        return QString::fromStdString(value.dump());
    throw missing();
}

QProcessEnvironment ChildEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("OAUTH_TOKEN"));
    return env;
}

// ---------------------------------------------------------------- download

TZutUpdateCheckerDownloadThread::TZutUpdateCheckerDownloadThread(TZutUpdateChecker* checker) : Checker(checker) {}

void TZutUpdateCheckerDownloadThread::Execute()
{
    {
        std::lock_guard lock(clientLock_);
        client_ = std::make_unique<HttpsClient>(TZutUpdateChecker::UserAgent, Checker->CaFile);
        client_->SetTimeLimits(Checker->RequestTimeoutSeconds, Checker->DownloadTimeoutSeconds);
        if (Cancelled.load())
            client_->Cancel();
    }
    try {
        DownloadFile();
    } catch (const std::exception& e) {
        Log(QStringLiteral("Exception: ") + QString::fromUtf8(e.what()));
    }
    {
        std::lock_guard lock(clientLock_);
        client_.reset();
    }
    if (Cancelled.load()) {
        if (OnCanceled)
            SyncEvent(1);
    } else if (OnDone) {
        SyncEvent(0);
    }
}

void TZutUpdateCheckerDownloadThread::Cancel()
{
    Cancelled.store(true);
    std::lock_guard lock(clientLock_);
    if (client_)
        client_->Cancel();
}

bool TZutUpdateCheckerDownloadThread::FetchInto(const QString& url, const QString& target, bool reportProgress,
                                                qint64 maxBytes)
{
    const QString temp = target + QStringLiteral(".tmp");
    if (QFile::exists(temp)) {
        Log(QStringLiteral("Excluindo arquivo existente ") + temp);
        QFile::remove(temp);
    }
    QFile file(temp);
    // A failed or cancelled fetch leaves no partial file behind to fill
    // the disk or be mistaken for an installer.
    bool complete = false;
    const auto removeTemp = qScopeGuard([&] {
        if (!complete) {
            file.close();
            QFile::remove(temp);
        }
    });
    // Only this user may read or change what will be run.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        Log(QStringLiteral("EWriteError: ") + temp + QStringLiteral(": ") + file.errorString());
        return false;
    }
    if (reportProgress) {
        StartTime = NowDateTime();
        SampleTime = StartTime;
    }
    Log(QStringLiteral("Tentando fazer download de ") + url);
    try {
        const QString folder = QFileInfo(temp).absolutePath();
        const auto mb = [](qint64 bytes) { return QString::number(bytes / (1024 * 1024)); };
        qint64 limit = -1;
        qint64 written = 0;
        QString overLimit;
        const auto begin = [&](int64_t announced) {
            const qint64 free = QStorageInfo(folder).bytesAvailable() - TZutUpdateChecker::DiskReserveBytes;
            if (announced >= 0 && announced > free)
                throw EWriteError(QStringLiteral("Espaço em disco insuficiente em %1: o download tem %2 MB e há %3 MB "
                                                 "livres.")
                                      .arg(folder, mb(announced), mb(std::max<qint64>(free, 0))));
            if (announced >= 0) {
                limit = announced;
                overLimit = QStringLiteral("O servidor enviou mais dados do que anunciou.");
            } else {
                limit = std::max<qint64>(free, 0);
                overLimit = QStringLiteral("O download excede o espaço livre em %1 (%2 MB).").arg(folder, mb(limit));
            }
            if (maxBytes >= 0 && maxBytes < limit) {
                limit = maxBytes;
                overLimit = QStringLiteral("O arquivo excede o limite de %1 KB.").arg(maxBytes / 1024);
            }
            if (reportProgress)
                TransferWorkBegin(announced);
        };
        const auto sink = [&](const char* data, size_t size) {
            if (written + qint64(size) > limit)
                throw EReplyTooLarge(overLimit);
            written += qint64(size);
            return file.write(data, qint64(size)) == qint64(size);
        };
        std::function<void(int64_t)> work;
        if (reportProgress)
            work = [this](int64_t current) { TransferWork(current); };
        client_->Download(url, sink, begin, work);
        if (reportProgress)
            DeliverProgress(true);
    } catch (const EZutError& e) {
        Log(QString::fromLatin1(e.kindName()) + QStringLiteral(": ") + e.message());
        return false;
    }
    if (!file.flush() || (file.close(), file.error() != QFileDevice::NoError)) {
        Log(QStringLiteral("EWriteError: ") + temp + QStringLiteral(": ") + file.errorString());
        return false;
    }
    if (reportProgress)
        QThread::msleep(1000);
    if (QFile::exists(target))
        Log(QStringLiteral("Excluindo arquivo existente ") + target);
    Log(QStringLiteral("Renomeando ") + temp + QStringLiteral(" para ") + target);
    // One rename replaces the old file, so there is never a moment without
    // a complete installer of this name.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0) {
        Log(LastErrorMessage());
        return false;
    }
    complete = true;
    return true;
}

void TZutUpdateCheckerDownloadThread::DownloadFile()
{
    const QString dir = AddTrailingBackslash(Checker->PackagesDir);
    const QString target = dir + Checker->InstallerFile;
    plat::makeUserFolder(dir);
    const QString url = Checker->UrlPackages + Checker->PackageName + u'/' + Checker->InstallerFile;
    // An old signature must never vouch for a new file.
    QFile::remove(target + QStringLiteral(".sig"));
    if (!FetchInto(url, target, true, -1))
        return;
    Succeeded = true;
    if (!FetchInto(url + QStringLiteral(".sig"), target + QStringLiteral(".sig"), false, kMaxSignatureBytes))
        QFile::remove(target + QStringLiteral(".sig"));
}

void TZutUpdateCheckerDownloadThread::TransferWorkBegin(int64_t total)
{
    Total = total;
    // Without a size there is nothing to estimate the rest from.
    if (Total < 0)
        EstimatedSeconds = -1;
}

void TZutUpdateCheckerDownloadThread::TransferWork(int64_t current)
{
    TransferWorkAt(current, NowDateTime());
}

void TZutUpdateCheckerDownloadThread::TransferWorkAt(int64_t current, double now)
{
    Current = current;
    NowTime = now;
    if (DateTimeToSeconds(NowTime) - DateTimeToSeconds(SampleTime) >= 2) {
        // The clock counts milliseconds; rounding the day fraction back to
        // them keeps 2 s from coming out a hair longer, which would turn an
        // estimate of 8 s into 7.
        const double seconds = std::round((NowTime - SampleTime) * 86400000.0) / 1000.0;
        AvgSpeed = double(Current - BytesAtSample) / seconds;
        BytesAtSample = Current;
        SampleTime = NowTime;
    }
    if (AvgSpeed > 0) {
        ElapsedSeconds = DateTimeToSeconds(NowTime - StartTime);
        EstimatedSeconds = Total < 0 ? -1 : static_cast<int64_t>(double(Total - Current) / AvgSpeed);
    }
    DeliverProgress(false);
}

void TZutUpdateCheckerDownloadThread::DeliverProgress(bool force)
{
    if (!OnProgress)
        return;
    const qint64 now = steadyMs();
    if (!force && lastDelivery_ >= 0 && now - lastDelivery_ < kProgressIntervalMs && Current != Total)
        return;
    lastDelivery_ = now;
    SyncEvent(3);
}

void TZutUpdateCheckerDownloadThread::Log(const QString& text)
{
    if (!OnLog)
        return;
    LogText = text;
    SyncEvent(2);
}

void TZutUpdateCheckerDownloadThread::SyncEvent(uint8_t kind)
{
    EventKind = kind;
    if (onThreadOf(Checker))
        DispatchEvent();
    else
        QMetaObject::invokeMethod(Checker, [this] { DispatchEvent(); }, Qt::BlockingQueuedConnection);
}

void TZutUpdateCheckerDownloadThread::DispatchEvent()
{
    switch (EventKind) {
    case 0:
        OnDone(this);
        break;
    case 1:
        OnCanceled(this);
        break;
    case 2:
        OnLog(this, LogText);
        break;
    case 3:
        OnProgress(this, Total, Current, ElapsedSeconds, EstimatedSeconds, AvgSpeed);
        break;
    default:
        break;
    }
}

// ----------------------------------------------------------------- checker

const char* const TZutUpdateChecker::UserAgent =
    "Mozilla/5.0 (Windows NT 6.1; WOW64; rv:12.0) Gecko/20100101 Firefox/12.0";
const char* const TZutUpdateChecker::DefaultUrlPackages = "https://pacotes.pelmoric.com.br/";
const char* const TZutUpdateChecker::DefaultUrlApi = "https://api.pelmoric.com.br/";
const char* const TZutUpdateChecker::InstallerSwitches =
    "/ALLUSERS /NORESTART /NOCLOSEAPPLICATIONS /NOCANCEL /VERYSILENT /SP /SUPPRESSMSGBOXES";

QString TZutUpdateChecker::DefaultPackagesDir()
{
    // A folder of this user's own: installers waiting there are run, so
    // nobody else may put files in it.
    return plat::userDataHome() + QStringLiteral("/pelmoric/_pacotes");
}

TZutUpdateChecker::TZutUpdateChecker(QObject* owner, QString programFolder) : QObject(owner)
{
    ProgramFolder = AddTrailingBackslash(programFolder.isEmpty() ? plat::programFolder() : programFolder);
    UrlApi = QString::fromLatin1(DefaultUrlApi);
    UrlPackages = QString::fromLatin1(DefaultUrlPackages);
    PackagesDir = DefaultPackagesDir();
    PackageName = QDir(ProgramFolder).dirName();
}

TZutUpdateChecker::~TZutUpdateChecker() = default;

QString TZutUpdateChecker::AppName() const
{
    std::lock_guard lock(appNameLock_);
    return appName_;
}

void TZutUpdateChecker::SetAppName(const QString& name)
{
    std::lock_guard lock(appNameLock_);
    appName_ = name;
}

QString TZutUpdateChecker::InstallerLogPath() const
{
    return ProgramFolder + QStringLiteral("protocol-") + AppName() + QStringLiteral(".log");
}

void TZutUpdateChecker::DoLog(const QString& msg)
{
    if (onLog)
        onLog(this, msg);
}

void TZutUpdateChecker::LoadConfig(const QString& iniPath)
{
    plat::IniFile ini(iniPath);
    UrlPackages = ini.ReadString(kGeral, QStringLiteral("urlPackages"), UrlPackages);
    UrlApi = ini.ReadString(kGeral, QStringLiteral("urlApi"), UrlApi);
    PackageName = ini.ReadString(kGeral, QStringLiteral("packageName"), PackageName);
    const QString versionsFile = ini.ReadString(kGeral, QStringLiteral("iniVersionsFilename"),
                                                ProgramFolder + PackageName + QStringLiteral(".versions.ini"));
    PackagesDir = ini.ReadString(kGeral, QStringLiteral("packagesDir"), PackagesDir);
    InstallerFile = ini.ReadString(kGeral, QStringLiteral("ultimoDownload"));
    LatestVersion = ini.ReadString(kGeral, QStringLiteral("versaoUltimoDownload"));
    InstallerPublicKey = ini.ReadString(kGeral, QStringLiteral("installerPublicKey"));
    // A limit that is not a positive number of seconds keeps its default.
    const auto seconds = [&ini](const char* key, int fallback) {
        bool ok = false;
        const int value = ini.ReadString(kGeral, QLatin1String(key)).trimmed().toInt(&ok);
        return ok && value > 0 ? value : fallback;
    };
    RequestTimeoutSeconds = seconds("requestTimeoutSeconds", DefaultRequestTimeoutSeconds);
    DownloadTimeoutSeconds = seconds("downloadTimeoutSeconds", DefaultDownloadTimeoutSeconds);
    InstallerTimeoutSeconds = seconds("installerTimeoutSeconds", DefaultInstallerTimeoutSeconds);

    for (const char* legacy : kLegacyUrlPackages)
        if (UrlPackages.compare(QLatin1String(legacy), Qt::CaseInsensitive) == 0)
            UrlPackages = QString::fromLatin1(DefaultUrlPackages);
    for (const char* legacy : kLegacyUrlApi)
        if (UrlApi.compare(QLatin1String(legacy), Qt::CaseInsensitive) == 0)
            UrlApi = QString::fromLatin1(DefaultUrlApi);

    try {
        ini.WriteString(kGeral, QStringLiteral("urlPackages"), UrlPackages);
        ini.WriteString(kGeral, QStringLiteral("urlApi"), UrlApi);
        ini.WriteString(kGeral, QStringLiteral("packageName"), PackageName);
        ini.WriteString(kGeral, QStringLiteral("iniVersionsFilename"), versionsFile);
        ini.WriteString(kGeral, QStringLiteral("packagesDir"), PackagesDir);
    } catch (const plat::IniFileError& e) {
        DoLog(QStringLiteral("IniFileError: ") + QString::fromUtf8(e.what()));
    }

    if (QFile::exists(versionsFile)) {
        plat::IniFile versions(versionsFile);
        LocalVersion = versions.ReadString(PackageName, QStringLiteral("appVersion"));
        const QString name = versions.ReadString(PackageName, QStringLiteral("appName"), PackageName.toUpper());
        // The name becomes part of the installer log's path.
        SetAppName(isPlainFileName(name) ? name : PackageName.toUpper());
    }
}

HttpsClient& TZutUpdateChecker::Client()
{
    std::lock_guard lock(clientLock_);
    if (!client_ || clientCaFile_ != CaFile) {
        client_ = std::make_unique<HttpsClient>(UserAgent, CaFile);
        clientCaFile_ = CaFile;
    }
    client_->SetTimeLimits(RequestTimeoutSeconds, DownloadTimeoutSeconds);
    if (aborted_.load())
        client_->Cancel();
    return *client_;
}

void TZutUpdateChecker::Abort()
{
    aborted_.store(true);
    {
        std::lock_guard lock(clientLock_);
        if (client_)
            client_->Cancel();
    }
    CancelDownload();
}

QList<HttpHeader> TZutUpdateChecker::ServiceHeaders() const
{
    // A line break in the token would let it write headers of its own.
    for (QChar c : Token)
        if (c.category() == QChar::Other_Control)
            throw EZutError("Exception", QStringLiteral("Token de autenticação inválido."));
    return {
        {"Authorization", "Bearer " + Token.toUtf8()},
        {"Content-Type", "application/json; charset=utf-8"},
        {"Accept-Charset", "utf-8"},
        {"Accept", "application/json"},
    };
}

void TZutUpdateChecker::TakeVersion(const QString& text)
{
    if (!IsAcceptableVersionText(text))
        throw EZutError("Exception", QStringLiteral("A api não retornou uma versão válida."));
    LatestVersion = text;
}

bool TZutUpdateChecker::AskVersion(const std::function<QString()>& call)
{
    LatestVersion.clear();
    DoLog(QStringLiteral("Tentando obter lista de arquivos de ") + UrlApi + QStringLiteral(" pacote=") + PackageName);
    try {
        TakeVersion(call());
        InstallerFile = PackageName + QStringLiteral("-update-") + LatestVersion + QStringLiteral(".exe");
        DoLog(QStringLiteral("Última versão encontrada: ") + LatestVersion);
        if (!LocalVersion.isEmpty())
            DoLog(IsNewerVersion(LatestVersion, LocalVersion) ? QStringLiteral("Versão disponível é maior que a versão atual!")
                                                              : QStringLiteral("Versão atual já está atualizada!"));
        return true;
    } catch (const EHttpProtocolException& e) {
        DoLog(QStringLiteral("Protocol Exception"));
        DoLog(QString::fromLatin1(e.kindName()) + QStringLiteral(": ") + e.message());
        DoLog(QStringLiteral("Dados da resposta:"));
        DoLog(oneLine(e.body()));
    } catch (const EZutError& e) {
        DoLog(QString::fromLatin1(e.kindName()) + QStringLiteral(": ") + e.message());
    } catch (const std::exception& e) {
        DoLog(QStringLiteral("Exception: ") + QString::fromUtf8(e.what()));
    }
    return false;
}

bool TZutUpdateChecker::CheckVersions()
{
    return AskVersion([this] {
        const nlohmann::json body = {{"pacote_pelmbuild", PackageName.toStdString()}};
        const QByteArray reply = Client().Request("POST", UrlApi + QStringLiteral("wxf/versoes/checar"),
                                                  ServiceHeaders(), QByteArray::fromStdString(body.dump()));
        return QString::fromUtf8(reply).trimmed();
    });
}

bool TZutUpdateChecker::FetchNewVersion()
{
    return AskVersion([this] {
        const QString url = UrlApi + QStringLiteral("wxf/nova-versao/")
                            + QString::fromLatin1(QUrl::toPercentEncoding(CodLicenca));
        const QByteArray reply = Client().Request("GET", url, ServiceHeaders());
        return VersionOfNewVersionReply(reply);
    });
}

void TZutUpdateChecker::ConfirmVersionUpdated()
{
    const nlohmann::json body = {{"id", VersaoId.toStdString()}};
    Client().Request("POST", UrlApi + QStringLiteral("wxf/versao-atualizada"), ServiceHeaders(),
                     QByteArray::fromStdString(body.dump()));
}

bool TZutUpdateChecker::IsNewerAvailable() const
{
    return !LocalVersion.isEmpty() && IsNewerVersion(LatestVersion, LocalVersion);
}

bool TZutUpdateChecker::IsInstallerAvailable() const
{
    return IsNewerAvailable() && QFile::exists(AddTrailingBackslash(PackagesDir) + InstallerFile);
}

void TZutUpdateChecker::StartDownload()
{
    {
        std::lock_guard lock(downloadLock_);
        if (Download)
            Download->Cancel();
    }
    QThread::msleep(10);
    if (onThreadOf(this))
        QCoreApplication::processEvents();

    TZutUpdateCheckerDownloadThread download(this);
    download.OnDone = [this](TZutUpdateCheckerDownloadThread* d) { ThreadDone(d); };
    download.OnCanceled = [this](TZutUpdateCheckerDownloadThread* d) { ThreadCanceled(d); };
    download.OnLog = [this](TZutUpdateCheckerDownloadThread* d, const QString& t) { ThreadLog(d, t); };
    download.OnProgress = [this](TZutUpdateCheckerDownloadThread* d, int64_t total, int64_t current, int64_t el,
                                 int64_t est, double speed) { ThreadProgress(d, total, current, el, est, speed); };
    {
        std::lock_guard lock(downloadLock_);
        Download = &download;
        if (aborted_.load())
            download.Cancel();
    }
    download.Execute();
    std::lock_guard lock(downloadLock_);
    Download = nullptr;
}

void TZutUpdateChecker::CancelDownload()
{
    std::lock_guard lock(downloadLock_);
    if (Download)
        Download->Cancel();
}

void TZutUpdateChecker::ThreadDone(TZutUpdateCheckerDownloadThread* sender)
{
    const QString ini = ProgramFolder + QStringLiteral("wexfold.ini");
    // Only a complete installer under its final name counts as downloaded.
    if (sender->Succeeded && QFile::exists(ini)) {
        try {
            plat::IniFile file(ini);
            file.WriteString(kGeral, QStringLiteral("ultimoDownload"), InstallerFile);
            file.WriteString(kGeral, QStringLiteral("versaoUltimoDownload"), LatestVersion);
        } catch (const plat::IniFileError& e) {
            DoLog(QStringLiteral("IniFileError: ") + QString::fromUtf8(e.what()));
        }
    }
    if (onDownloadDone)
        onDownloadDone(this);
}

void TZutUpdateChecker::ThreadCanceled(TZutUpdateCheckerDownloadThread*)
{
    if (onDownloadCanceled)
        onDownloadCanceled(this);
}

void TZutUpdateChecker::ThreadLog(TZutUpdateCheckerDownloadThread*, const QString& text)
{
    DoLog(text);
}

void TZutUpdateChecker::ThreadProgress(TZutUpdateCheckerDownloadThread*, int64_t total, int64_t current,
                                       int64_t elapsedSeconds, int64_t estimatedSeconds, double avgSpeed)
{
    if (onDownloadProgress)
        onDownloadProgress(this, total, current, elapsedSeconds, estimatedSeconds, avgSpeed);
}

bool TZutUpdateChecker::RunInstaller()
{
    const QString path = AddTrailingBackslash(PackagesDir) + InstallerFile;
    if (!QFile::exists(path)) {
        DoLog(QStringLiteral("Arquivo não existe: ") + path);
        return false;
    }
    const SignatureCheck check = VerifyInstaller(path, InstallerPublicKey);
    if (check != SignatureCheck::Ok) {
        DoLog(QStringLiteral("Instalador recusado: ") + path + QStringLiteral(" (") + SignatureCheckText(check)
              + u')');
        return false;
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QStringList parameters = QString::fromLatin1(InstallerSwitches).split(u' ', Qt::SkipEmptyParts);
    parameters << QStringLiteral("/log=protocol-") + AppName() + QStringLiteral(".log");
    int code = 0;
    QString error;
    if (!ExecuteProcess(path, parameters, code, error, true, false, true, ProgramFolder)) {
        DoLog(QStringLiteral("Falha ao executar ") + path + QStringLiteral(": ") + error);
        return false;
    }
    return true;
}

bool TZutUpdateChecker::ExecuteProcess(const QString& file, const QStringList& parameters, int& errorCode,
                                       QString& errorText, bool /*minimised*/, bool /*waitUntilIdle*/,
                                       bool waitForEnd, const QString& folder)
{
    QProcess process;
    process.setProgram(file);
    process.setArguments(parameters);
    process.setWorkingDirectory(folder.isEmpty() ? QFileInfo(file).absolutePath() : folder);
    process.setProcessEnvironment(ChildEnvironment());
    process.setStandardInputFile(QProcess::nullDevice());
    errorCode = 0;
    errorText.clear();
    if (!waitForEnd) {
        qint64 pid = 0;
        if (process.startDetached(&pid))
            return true;
        errorCode = int(process.error());
        errorText = process.errorString();
        return false;
    }
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(-1)) {
        errorCode = int(process.error());
        errorText = process.errorString();
        return false;
    }
    const bool onMain = onThreadOf(this) && QThread::currentThread() == QCoreApplication::instance()->thread();
    const qint64 askEveryMs = qint64(InstallerTimeoutSeconds) * 1000;
    QElapsedTimer running;
    running.start();
    qint64 askAt = askEveryMs;
    QString stopReason;
    // Handling events may already see the end, after which waiting says no.
    while (process.state() != QProcess::NotRunning && !process.waitForFinished(onMain ? 50 : 100)) {
        if (onMain)
            QCoreApplication::processEvents();
        if (aborted_.load()) {
            stopReason = QStringLiteral("o atualizador está sendo encerrado");
            break;
        }
        if (askEveryMs > 0 && running.elapsed() >= askAt) {
            if (onInstallerStillRunning && !onInstallerStillRunning(this, running.elapsed() / 1000)) {
                stopReason = QStringLiteral("encerrado após %1 s em execução").arg(running.elapsed() / 1000);
                break;
            }
            askAt = running.elapsed() + askEveryMs;
        }
    }
    if (stopReason.isEmpty())
        return true;
    // Asked politely first, so that it can undo what it started.
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
    errorCode = -1;
    errorText = stopReason;
    return false;
}

} // namespace zut
