#pragma once

// The updater's client of the maker's update service and the download of
// one installer.
//
// TZutUpdateChecker keeps "wexfold.ini" beside the program and a package's
// versions file, asks the service for a package's newest version, tells it
// which version was installed, downloads installers and runs a verified
// installer silently. Everything it does is reported as log lines through
// onLog. Service calls and the installer run on the caller's thread (the
// update worker); the download's events always reach the checker's own
// (main) thread, and the transfer waits until each handler has returned.

#include "HttpsClient.h"

#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace zut {

class TZutUpdateChecker;

// The days-based clock reading the speed sampling works on.
double NowDateTime();

// True for 1 to 4 dot-separated groups of digits: the only version texts
// that may become part of a file name, an address or the ini file.
bool IsAcceptableVersionText(const QString& text);

// The version text of the service's reply to "nova-versao":
// novaVersao.versao.versao, a string or a number. Throws EZutError when
// the reply is not JSON or holds no such value.
QString VersionOfNewVersionReply(const QByteArray& reply);

// The environment handed to every program the updater starts: its own,
// without the service token.
QProcessEnvironment ChildEnvironment();

class TZutUpdateCheckerDownloadThread {
public:
    explicit TZutUpdateCheckerDownloadThread(TZutUpdateChecker* checker);
    TZutUpdateCheckerDownloadThread(const TZutUpdateCheckerDownloadThread&) = delete;
    TZutUpdateCheckerDownloadThread& operator=(const TZutUpdateCheckerDownloadThread&) = delete;

    // Runs the download on the calling thread and delivers done or cancelled.
    void Execute();
    // Ends a running transfer at once; callable from any thread.
    void Cancel();
    void DownloadFile();
    void TransferWorkBegin(int64_t total);
    void TransferWork(int64_t current);
    // TransferWork with the clock reading given.
    void TransferWorkAt(int64_t current, double now);
    void Log(const QString& text);
    void SyncEvent(uint8_t kind);
    void DispatchEvent();

    TZutUpdateChecker* Checker;
    std::atomic<bool> Cancelled{false};
    uint8_t EventKind = 0;
    QString LogText;
    int64_t Total = 0;
    int64_t Current = 0;
    double StartTime = 0;
    int64_t BytesAtSample = 0;
    double AvgSpeed = 0;
    double SampleTime = 0;
    double NowTime = 0;
    int64_t ElapsedSeconds = 0;
    int64_t EstimatedSeconds = 0;
    // True once the installer stands under its final name.
    bool Succeeded = false;

    std::function<void(TZutUpdateCheckerDownloadThread*)> OnCanceled;
    std::function<void(TZutUpdateCheckerDownloadThread*)> OnDone;
    std::function<void(TZutUpdateCheckerDownloadThread*, const QString&)> OnLog;
    std::function<void(TZutUpdateCheckerDownloadThread*, int64_t total, int64_t current, int64_t elapsedSeconds,
                       int64_t estimatedSeconds, double avgSpeed)>
        OnProgress;

private:
    // Fetches url into target through target + ".tmp"; true when target
    // holds the complete body. The body may be no larger than maxBytes
    // (negative: no limit of its own), than the size the server announced
    // and than the free space of the folder; the ".tmp" is removed
    // whenever the fetch fails.
    bool FetchInto(const QString& url, const QString& target, bool reportProgress, qint64 maxBytes);
    void DeliverProgress(bool force);

    std::mutex clientLock_;
    std::unique_ptr<HttpsClient> client_;
    qint64 lastDelivery_ = -1; // steady milliseconds of the last progress event
};

class TZutUpdateChecker : public QObject {
    Q_OBJECT
public:
    // programFolder: where "wexfold.ini" and the installers' logs live
    // (default: the running program's folder).
    explicit TZutUpdateChecker(QObject* owner = nullptr, QString programFolder = {});
    ~TZutUpdateChecker() override;

    void LoadConfig(const QString& iniPath);
    bool CheckVersions();
    bool FetchNewVersion();
    // Throws EZutError on failure.
    void ConfirmVersionUpdated();
    bool IsNewerAvailable() const;
    bool IsInstallerAvailable() const;
    void StartDownload();
    void CancelDownload();
    // Ends the running service call or download at once and makes every
    // later one fail: the program is being taken down. Any thread.
    void Abort();
    bool RunInstaller();
    // Starts `file` with `parameters` (no shell) in `folder` (empty: the
    // file's own folder), with the token removed from its environment.
    // There are no minimised windows or input-idle waits here; the two flags
    // are accepted and ignored. With waitForEnd the call returns when the
    // process has ended (handling window events meanwhile on the main
    // thread); every InstallerTimeoutSeconds of waiting it asks
    // onInstallerStillRunning whether to go on, and stops the process when
    // told not to or when Abort() was called. False with errorCode and
    // errorText set when it cannot start or was stopped.
    bool ExecuteProcess(const QString& file, const QStringList& parameters, int& errorCode, QString& errorText,
                        bool minimised, bool waitUntilIdle, bool waitForEnd, const QString& folder);
    void DoLog(const QString& msg);

    // The installer's log: ProgramFolder + "protocol-" + AppName + ".log".
    QString InstallerLogPath() const;
    QString AppName() const;
    void SetAppName(const QString& name);

    // Download callbacks, run on the checker's thread.
    void ThreadDone(TZutUpdateCheckerDownloadThread* sender);
    void ThreadCanceled(TZutUpdateCheckerDownloadThread* sender);
    void ThreadLog(TZutUpdateCheckerDownloadThread* sender, const QString& text);
    void ThreadProgress(TZutUpdateCheckerDownloadThread* sender, int64_t total, int64_t current,
                        int64_t elapsedSeconds, int64_t estimatedSeconds, double avgSpeed);

    std::function<void(TZutUpdateChecker*, const QString&)> onLog;
    std::function<void(TZutUpdateChecker*)> onDownloadDone;
    std::function<void(TZutUpdateChecker*)> onDownloadCanceled;
    std::function<void(TZutUpdateChecker*, int64_t total, int64_t current, int64_t elapsedSeconds,
                       int64_t estimatedSeconds, double avgSpeed)>
        onDownloadProgress;
    // Asked on the waiting thread when a process waited for has run for
    // another InstallerTimeoutSeconds: true keeps waiting. Unset: wait.
    std::function<bool(TZutUpdateChecker*, int64_t runSeconds)> onInstallerStillRunning;

    // Time limits in seconds ("requestTimeoutSeconds",
    // "downloadTimeoutSeconds" and "installerTimeoutSeconds" in
    // "wexfold.ini"): a whole service call, a whole download, and the run
    // of an installer before the user is asked whether to keep waiting.
    static constexpr int DefaultRequestTimeoutSeconds = 60;
    static constexpr int DefaultDownloadTimeoutSeconds = 3600;
    static constexpr int DefaultInstallerTimeoutSeconds = 1800;
    int RequestTimeoutSeconds = DefaultRequestTimeoutSeconds;
    int DownloadTimeoutSeconds = DefaultDownloadTimeoutSeconds;
    int InstallerTimeoutSeconds = DefaultInstallerTimeoutSeconds;
    // Free space a download always leaves on the installers' disk.
    static constexpr qint64 DiskReserveBytes = 16 * 1024 * 1024;

    QString VersaoId;
    QString CodLicenca;
    QString Token;
    QString UrlPackages;
    QString LatestVersion;
    QString LocalVersion;
    QString PackageName;
    QString InstallerFile;
    QString UrlApi;
    QString PackagesDir;
    // Ends in "/".
    QString ProgramFolder;
    // The maker's Ed25519 public key (base64 of its 32 bytes) that
    // installers must be signed with; "installerPublicKey" in "wexfold.ini".
    QString InstallerPublicKey;
    // Trust anchors used instead of the system's roots (empty: the system's).
    QString CaFile;

    static const char* const UserAgent;
    static const char* const DefaultUrlPackages;
    static const char* const DefaultUrlApi;
    static QString DefaultPackagesDir();
    static const char* const InstallerSwitches;

private:
    QList<HttpHeader> ServiceHeaders() const;
    HttpsClient& Client();
    // Runs a service call that sets LatestVersion from the reply.
    bool AskVersion(const std::function<QString()>& call);
    void TakeVersion(const QString& text);

    mutable std::mutex appNameLock_;
    QString appName_;
    std::mutex clientLock_;
    std::unique_ptr<HttpsClient> client_;
    QString clientCaFile_;
    std::atomic<bool> aborted_{false};
    std::mutex downloadLock_;
    TZutUpdateCheckerDownloadThread* Download = nullptr;
};

} // namespace zut
