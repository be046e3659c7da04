#include "UFrmMainZutCheckVersion.h"

#include "UFrmMainWexfold.h"
#include "zutUtils.h"

#include "AppFolders.h"
#include "Cp1252.h"
#include "IniFile.h"
#include "MessageBox.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QLocale>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <QVBoxLayout>

#include <climits>

namespace zut {

namespace {

const QString kDllsPackage = QStringLiteral("Tandrel-DllsLocais");
const QString kDllsAppName = QStringLiteral("TANDRELDLLSLOCAIS");
const QString kMainPackage = QStringLiteral("Tandrel");
const QString kMainAppName = QStringLiteral("Tandrel");
const QString kLogClosed = QStringLiteral("Log closed.");
const QString kInstallDone = QStringLiteral("Pós-instalação completa!");
const QString kUnknown = QStringLiteral("desconhecido");

QString localNumber(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', 2);
}

// Text of a shell word that the shell takes literally.
QByteArray shellQuoted(const QString& text)
{
    QByteArray bytes = QFile::encodeName(text);
    bytes.replace('\'', "'\\''");
    return '\'' + bytes + '\'';
}

} // namespace

QString GetParamValue(const QStringList& arguments, const QString& name)
{
    const QString lead = u'/' + name + u'=';
    QString value;
    for (const QString& arg : arguments) {
        if (!arg.startsWith(lead, Qt::CaseInsensitive))
            continue;
        // The argument read as a list delimited by "=" and blanks, where
        // double quotes group; the value is its second item.
        QStringList items;
        QString item;
        bool inItem = false;
        for (qsizetype i = 0; i < arg.size();) {
            const QChar c = arg.at(i);
            if (c == u'"') {
                ++i;
                while (i < arg.size()) {
                    if (arg.at(i) == u'"') {
                        if (i + 1 < arg.size() && arg.at(i + 1) == u'"') {
                            item += u'"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    item += arg.at(i++);
                }
                inItem = true;
            } else if (c == u'=') {
                items << item;
                item.clear();
                inItem = false;
                ++i;
            } else if (c.unicode() <= u' ') {
                if (inItem) {
                    items << item;
                    item.clear();
                    inItem = false;
                }
                while (i < arg.size() && arg.at(i).unicode() <= u' ')
                    ++i;
                // A blank before "=" does not make an extra empty item.
                if (i < arg.size() && arg.at(i) == u'=')
                    ++i;
            } else {
                item += c;
                inItem = true;
                ++i;
            }
        }
        if (inItem || !item.isEmpty() || arg.endsWith(u'='))
            items << item;
        value = items.value(1);
    }
    return value;
}

QString FormatDuration(int64_t seconds)
{
    const auto two = [](int64_t v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    if (seconds < 3600)
        return two(seconds / 60) + u':' + two(seconds % 60);
    return two(seconds / 3600) + u':' + two(seconds / 60 % 60) + u':' + two(seconds % 60);
}

QString FormatProgressText(int64_t total, int64_t current)
{
    // A server that does not say the size gives no total.
    const QString totalText = total < 0 ? kUnknown : localNumber(double(total) / 1048576.0) + QStringLiteral(" MB");
    return localNumber(double(current) / 1048576.0) + QStringLiteral(" MB (total: ") + totalText + u')';
}

QString FormatSpeedText(int64_t elapsedSeconds, int64_t estimatedSeconds, double avgSpeed)
{
    return QStringLiteral("Decorrido: ") + FormatDuration(elapsedSeconds) + QStringLiteral(" Restante: ")
           + (estimatedSeconds < 0 ? kUnknown : FormatDuration(estimatedSeconds)) + QStringLiteral(" (")
           + localNumber(avgSpeed / 1024.0) + QStringLiteral(" KB/s)");
}

bool ReadInstallerLog(const QString& path, QString& text)
{
    text.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    // Installers write either UTF-8 or the Windows code page.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString decoded = utf8.decode(bytes);
    if (utf8.hasError())
        decoded = plat::fromCp1252(bytes);
    decoded.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    decoded.replace(u'\r', u'\n');
    text = decoded.trimmed();
    return true;
}

QString WriteUpdateScript(const QString& folder, qint64 pid)
{
    const QString dir = AddTrailingBackslash(folder);
    QTemporaryFile file(dir + QStringLiteral("_update-XXXXXX.sh"));
    file.setAutoRemove(false);
    if (!file.open())
        return {};
    QByteArray script;
    script += "#!/bin/sh\n";
    script += "# Puts the updater's new files in place once the updater has ended.\n";
    script += "pid=" + QByteArray::number(pid) + "\n";
    script += "while kill -0 \"$pid\" 2>/dev/null; do sleep 1; done\n";
    script += "replace() {\n";
    script += "  [ -f \"$1\" ] || return 0\n";
    script += "  cp -p -- \"$1\" \"$2.novo.$$\" && mv -f -- \"$2.novo.$$\" \"$2\"\n";
    script += "}\n";
    script += "replace " + shellQuoted(dir + QStringLiteral("wexfoldNovo")) + ' '
              + shellQuoted(dir + QStringLiteral("wexfold")) + '\n';
    script += "rm -f -- \"$0\"\n";
    const bool written = file.write(script) == script.size() && file.flush()
                         && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                | QFileDevice::ExeOwner);
    const QString path = file.fileName();
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
        QFile::remove(path);
        return {};
    }
    return path;
}

// ------------------------------------------------------------------ window

TfrmMainChecarVersao::TfrmMainChecarVersao(TfrmMain* backdrop, TWexfoldSite site)
    : QWidget(backdrop), backdrop_(backdrop), site_(std::move(site))
{
    programFolder_ = AddTrailingBackslash(site_.programFolder.isEmpty() ? plat::programFolder() : site_.programFolder);
    if (site_.arguments.isEmpty())
        site_.arguments = QCoreApplication::arguments();

    setWindowTitle(QStringLiteral("wexfold - Atualizador Automático"));
    setFixedSize(476, 334);
    TfrmMain::SetBackground(this, TfrmMain::BackdropColour());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(6);

    pnlPrincipal = new QWidget(this);
    pnlPrincipal->setObjectName(QStringLiteral("pnlPrincipal"));
    TfrmMain::SetBackground(pnlPrincipal, Qt::white);
    pnlPrincipal->setFixedHeight(48);
    auto* panelLayout = new QHBoxLayout(pnlPrincipal);
    auto* caption = new QLabel(QStringLiteral("Atualizador Automático"), pnlPrincipal);
    QFont captionFont = caption->font();
    captionFont.setPointSizeF(captionFont.pointSizeF() * 1.4);
    captionFont.setBold(true);
    caption->setFont(captionFont);
    caption->setAlignment(Qt::AlignCenter);
    panelLayout->addWidget(caption);
    layout->addWidget(pnlPrincipal);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(8, 0, 8, 0);
    mmStatus = new QPlainTextEdit(this);
    mmStatus->setObjectName(QStringLiteral("mmStatus"));
    mmStatus->setReadOnly(true);
    mmStatus->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmStatus->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    body->addWidget(mmStatus, 1);
    // One line each: with an unknown size the two texts no longer fit
    // side by side.
    auto* labels = new QVBoxLayout;
    labels->setSpacing(2);
    lblProgress = new QLabel(QStringLiteral("Esperando"), this);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    lblSpeed = new QLabel(QStringLiteral("Esperando"), this);
    lblSpeed->setObjectName(QStringLiteral("lblSpeed"));
    labels->addWidget(lblProgress);
    labels->addWidget(lblSpeed);
    body->addLayout(labels);
    pbar = new QProgressBar(this);
    pbar->setObjectName(QStringLiteral("pbar"));
    pbar->setRange(0, 100);
    pbar->setValue(0);
    pbar->setTextVisible(false);
    body->addWidget(pbar);
    layout->addLayout(body, 1);

    jvtLogReader = new QTimer(this);
    jvtLogReader->setInterval(1000);
    connect(jvtLogReader, &QTimer::timeout, this, &TfrmMainChecarVersao::jvtLogReaderTimer);
    tmrFechar = new QTimer(this);
    tmrFechar->setInterval(1000);
    connect(tmrFechar, &QTimer::timeout, this, &TfrmMainChecarVersao::tmrFecharTimer);

    if (backdrop_)
        backdrop_->SetCentredChild(this);
    if (site_.runSequence)
        FormCreate();
}

TfrmMainChecarVersao::~TfrmMainChecarVersao()
{
    stopping_.store(true);
    jvtLogReader->stop();
    tmrFechar->stop();
    if (jvtDownload) {
        if (Checker)
            Checker->Abort();
        // The worker may be waiting for this thread to show a line or a box.
        while (!jvtDownload->wait(QDeadlineTimer(20)))
            QCoreApplication::processEvents();
    }
    UnlockInput();
}

bool TfrmMainChecarVersao::IsWorkerRunning() const
{
    return jvtDownload && jvtDownload->isRunning();
}

void TfrmMainChecarVersao::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

void TfrmMainChecarVersao::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!shown_) {
        shown_ = true;
        if (site_.runSequence)
            FormShow();
    }
}

void TfrmMainChecarVersao::FormCreate()
{
    Checker = std::make_unique<TZutUpdateChecker>(nullptr, programFolder_);
    Checker->CaFile = site_.caFile;
    Checker->onLog = [this](TZutUpdateChecker*, const QString& msg) { CheckerLog(msg); };
    Checker->onDownloadProgress = [this](TZutUpdateChecker*, int64_t total, int64_t current, int64_t el,
                                         int64_t est, double speed) {
        CheckerDownloadProgress(total, current, el, est, speed);
    };
    Checker->onInstallerStillRunning = [this](TZutUpdateChecker*, int64_t runSeconds) {
        return AskKeepWaiting(runSeconds);
    };
    Checker->LoadConfig(programFolder_ + QStringLiteral("wexfold.ini"));
    QFile::remove(programFolder_ + QStringLiteral("protocol-Tandrel.log"));
    QFile::remove(programFolder_ + QStringLiteral("protocol-TANDRELDLLSLOCAIS.log"));

    Checker->Token = site_.environment.value(QStringLiteral("OAUTH_TOKEN"));
    if (Checker->Token.isEmpty()) {
        ShowBox(QStringLiteral("Token de autenticação não informado!"), true);
        ending_ = true;
    }
    Checker->CodLicenca = GetParamValue(site_.arguments, QStringLiteral("codLicenca"));
    if (Checker->CodLicenca.isEmpty()) {
        ShowBox(QStringLiteral("Código da licença não informado!"), true);
        ending_ = true;
    }
    Checker->VersaoId = GetParamValue(site_.arguments, QStringLiteral("versaoId"));
    if (Checker->VersaoId.isEmpty()) {
        ShowBox(QStringLiteral("Id da versão não informado!"), true);
        ending_ = true;
    }
    if (ending_) {
        QMetaObject::invokeMethod(this, [this] { EndProgram(); }, Qt::QueuedConnection);
        return;
    }
    jvtLogReader->start();
    tmrFechar->start();
    QTimer::singleShot(std::chrono::seconds(site_.watchdogSeconds), this, [this] {
        watchdogFired_ = true;
        UnlockInput();
    });
}

void TfrmMainChecarVersao::FormShow()
{
    if (ending_)
        return;
    LockInput();
    jvtDownload.reset(QThread::create([this] { jvtDownloadExecute(); }));
    jvtDownload->start();
}

int TfrmMainChecarVersao::ExitCode() const
{
    if (ending_)
        return 2;
    const int code = exitCode_.load();
    return code >= 0 ? code : 3;
}

bool TfrmMainChecarVersao::AskKeepWaiting(int64_t runSeconds)
{
    bool keep = false;
    RunOnMain([this, runSeconds, &keep] {
        if (stopping_.load())
            return;
        // Nobody can answer with input locked, and the answer may take
        // any time.
        askingUser_ = true;
        UnlockInput();
        const int answer = plat::messageBoxHandler().show(
            QStringLiteral("O instalador está em execução há %1. Continuar aguardando?").arg(FormatDuration(runSeconds)),
            QStringLiteral("Confirmação"), plat::MB_YESNO | plat::MB_ICONQUESTION);
        askingUser_ = false;
        keep = answer == plat::IDYES && !stopping_.load();
        if (keep)
            LockInput();
    });
    return keep;
}

void TfrmMainChecarVersao::LockInput()
{
    if (watchdogFired_ || askingUser_)
        return;
    if (site_.setInputLocked)
        site_.setInputLocked(true);
    else if (backdrop_)
        backdrop_->LockInput();
}

void TfrmMainChecarVersao::UnlockInput()
{
    if (site_.setInputLocked)
        site_.setInputLocked(false);
    else if (backdrop_)
        backdrop_->UnlockInput();
}

void TfrmMainChecarVersao::AddStatusLine(const QString& text)
{
    RunOnMain([this, text] { mmStatus->appendPlainText(text); });
}

void TfrmMainChecarVersao::RunOnMain(const std::function<void()>& work)
{
    if (QThread::currentThread() == thread())
        work();
    else
        QMetaObject::invokeMethod(this, work, Qt::BlockingQueuedConnection);
}

void TfrmMainChecarVersao::ShowBox(const QString& text, bool error)
{
    RunOnMain([this, text, error] {
        // A box after the sequence has ended is answered with input free.
        if (UpdateState.load() == 2)
            UnlockInput();
        plat::messageBoxHandler().show(text, error ? QStringLiteral("Erro") : QStringLiteral("Informação"),
                                       plat::MB_OK | (error ? plat::MB_ICONERROR : plat::MB_ICONINFORMATION));
    });
}

void TfrmMainChecarVersao::CheckerLog(const QString& msg)
{
    AddStatusLine(msg);
}

void TfrmMainChecarVersao::CheckerDownloadProgress(int64_t total, int64_t current, int64_t elapsedSeconds,
                                                   int64_t estimatedSeconds, double avgSpeed)
{
    if (total < 0) {
        // No size: the bar only shows that bytes arrive.
        pbar->setRange(0, 0);
        lblSpeed->setText(FormatSpeedText(elapsedSeconds, estimatedSeconds, avgSpeed));
        lblProgress->setText(FormatProgressText(total, current));
        QCoreApplication::processEvents();
        return;
    }
    // The bar counts in whole units that fit its integer range.
    int64_t unit = 1;
    while (total / unit > INT_MAX)
        unit *= 1024;
    pbar->setMaximum(int(std::max<int64_t>(total, 0) / unit));
    pbar->setValue(int(std::clamp<int64_t>(current, 0, std::max<int64_t>(total, current)) / unit));
    lblSpeed->setText(FormatSpeedText(elapsedSeconds, estimatedSeconds, avgSpeed));
    lblProgress->setText(FormatProgressText(total, current));
    QCoreApplication::processEvents();
}

QString TfrmMainChecarVersao::ReadHklmString(const QString& key, const QString& valueName) const
{
    if (!QFile::exists(site_.machineConfigFile))
        return {};
    return plat::IniFile(site_.machineConfigFile).ReadString(key, valueName);
}

QString TfrmMainChecarVersao::ReadLocalVersion(const QString& package) const
{
    const QString file = ReadHklmString(QStringLiteral("Software\\Pelmoric\\") + package,
                                        QStringLiteral("versionIniFilename"));
    if (file.isEmpty() || !QFile::exists(file))
        return {};
    return plat::IniFile(file).ReadString(package, QStringLiteral("AppVersion"));
}

bool TfrmMainChecarVersao::PauseOneSecond()
{
    for (int i = 0; i < 10; ++i) {
        if (stopping_.load())
            return false;
        QThread::msleep(100);
    }
    return !stopping_.load();
}

int TfrmMainChecarVersao::InstallAndFollowLog(QString& log)
{
    log.clear();
    if (!Checker->RunInstaller())
        return 1;
    const QString path = Checker->InstallerLogPath();
    // The installer has ended: its log closes soon or never.
    bool readable = false;
    for (int waited = 0;; ++waited) {
        readable = ReadInstallerLog(path, log);
        if (readable && log.contains(kLogClosed))
            return 0;
        if (waited >= site_.logWaitSeconds || !PauseOneSecond())
            break;
    }
    return readable ? 1 : 2;
}

void TfrmMainChecarVersao::jvtDownloadExecute()
{
    struct StateGuard {
        std::atomic<int>& state;
        ~StateGuard() { state.store(2); }
    } guard{UpdateState};
    UpdateState.store(1);
    int code = 1;
    try {
        code = RunSequence();
    } catch (...) {
        // The status lines already show what went wrong.
    }
    exitCode_.store(code);
}

bool TfrmMainChecarVersao::PreparePackage(const QString& appName, const QString& package, const QString& label,
                                          const std::function<void()>& ask)
{
    TZutUpdateChecker& c = *Checker;
    c.SetAppName(appName);
    c.PackageName = package;
    c.LocalVersion = ReadLocalVersion(package);
    AddStatusLine(label + QStringLiteral(" [Local] ") + c.LocalVersion);
    ask();
    AddStatusLine(label + QStringLiteral(" [wexfold] ") + c.LatestVersion);
    if (!c.IsNewerAvailable())
        return false;
    c.StartDownload();
    return c.IsInstallerAvailable();
}

void TfrmMainChecarVersao::EndSequence(const QString& message, bool error)
{
    // Known before the program is asked to end.
    exitCode_.store(error ? 1 : 0);
    UpdateState.store(2);
    ShowBox(message, error);
    if (!error)
        StartUpdateScript();
    QuitRequested.store(true);
}

void TfrmMainChecarVersao::CopyRestOfLog(const QString& nextAppName)
{
    // On the main thread, so that no tick of the log reader falls between
    // the last copy and the switch to the next package's log.
    RunOnMain([this, nextAppName] {
        jvtLogReaderTimer();
        if (!nextAppName.isEmpty()) {
            LogLineCount.store(0);
            Checker->SetAppName(nextAppName);
        }
    });
}

int TfrmMainChecarVersao::RunSequence()
{
    TZutUpdateChecker& c = *Checker;
    QString log;
    // A service call or download that failed leaves the caller without an
    // update it may need.
    bool failed = false;
    if (PreparePackage(kDllsAppName, kDllsPackage, QStringLiteral("Versão Dlls-Locais"),
                       [&c, &failed] { failed |= !c.CheckVersions(); })) {
        const int outcome = InstallAndFollowLog(log);
        // The installer's last lines are the ones that say how it went.
        CopyRestOfLog();
        if (outcome != 0 || !log.contains(kInstallDone)) {
            EndSequence(QStringLiteral("Houve um erro na atualização das Dlls Locais!"), true);
            return 1;
        }
    } else if (c.IsNewerAvailable()) {
        failed = true;
    }
    CopyRestOfLog(kMainAppName);

    if (!PreparePackage(kMainAppName, kMainPackage, QStringLiteral("Tandrel"),
                        [&c, &failed] { failed |= !c.FetchNewVersion(); }))
        return failed || c.IsNewerAvailable() ? 1 : 0;
    const int outcome = InstallAndFollowLog(log);
    CopyRestOfLog();
    if (outcome == 2)
        return 1;
    if (outcome != 0 || !log.contains(kInstallDone)) {
        EndSequence(QStringLiteral("Houve um erro na atualização do Tandrel!"), true);
        return 1;
    }
    try {
        c.ConfirmVersionUpdated();
    } catch (const EZutError& e) {
        AddStatusLine(QString::fromLatin1(e.kindName()) + QStringLiteral(": ") + e.message());
        return 1;
    }
    EndSequence(QStringLiteral("Atualização realizada com sucesso."), false);
    return 0;
}

void TfrmMainChecarVersao::StartUpdateScript()
{
    const QString script = WriteUpdateScript(programFolder_, QCoreApplication::applicationPid());
    if (script.isEmpty()) {
        AddStatusLine(QStringLiteral("Falha ao gravar o script de atualização: ") + LastErrorMessage());
        return;
    }
    int code = 0;
    QString error;
    if (!Checker->ExecuteProcess(QStringLiteral("/bin/sh"), {script}, code, error, false, false, false,
                                 programFolder_))
        AddStatusLine(QStringLiteral("Falha ao executar ") + script + QStringLiteral(": ") + error);
}

void TfrmMainChecarVersao::jvtLogReaderTimer()
{
    if (!Checker)
        return;
    LogFileName = Checker->InstallerLogPath();
    if (!QFile::exists(LogFileName))
        return;
    QString text;
    if (!ReadInstallerLog(LogFileName, text) || text.isEmpty())
        return;
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = LogLineCount.load(); i < lines.size(); ++i)
        mmStatus->appendPlainText(lines.at(i));
    LogLineCount.store(int(lines.size()));
}

void TfrmMainChecarVersao::EndProgram()
{
    if (site_.quit) {
        site_.quit();
        return;
    }
    // Not quit(): that asks the windows first, and these refuse to close.
    QCoreApplication::exit(0);
}

void TfrmMainChecarVersao::tmrFecharTimer()
{
    const int state = UpdateState.load();
    if (state == 1)
        LockInput();
    else if (state == 2)
        UnlockInput();
    if (QuitRequested.load()) {
        tmrFechar->stop();
        EndProgram();
    }
}

} // namespace zut
