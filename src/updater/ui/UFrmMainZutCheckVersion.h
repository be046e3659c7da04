#pragma once

// The updater window and the update sequence it runs.
//
// The window lives inside the backdrop, shows the status lines, the
// download's progress and the installers' log, and cannot be closed. Its
// worker updates the two packages one after the other: ask the service,
// download, verify and run the installer, follow its log, and at the end
// report the installed version and hand over to the script that replaces
// the updater's own files.
//
// Input is blocked while the worker runs and freed on every way out: the
// worker's state guard, a bounded wait for the installer's log, the
// watchdog below, the window's destructor and the program's signal guard;
// it is also freed while the user is asked whether to keep waiting for a
// long installer run.

#include "zutCheckUpdates.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProcessEnvironment>
#include <QProgressBar>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>

namespace zut {

class TfrmMain;

// Where the updater finds its files, its command line and its machine;
// the program uses the defaults, tests point them at their own folders.
struct TWexfoldSite {
    // Ends in "/"; empty: the running program's folder.
    QString programFolder;
    // The machine-wide settings that name each package's versions file: an
    // ini file with one section per package key, such as
    // "Software\Pelmoric\Tandrel", holding "versionIniFilename".
    QString machineConfigFile = QStringLiteral("/etc/pelmoric/machine.ini");
    QStringList arguments;             // empty: the program's own
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QString caFile;                    // trust anchors instead of the system's
    std::function<void(bool locked)> setInputLocked; // empty: the backdrop's grabs
    std::function<void()> quit;        // empty: end the application
    // How long the installer's log may take to close after the installer
    // ended; after that the package counts as failed.
    int logWaitSeconds = 30;
    // After this long with input blocked, input is freed for good.
    int watchdogSeconds = 4 * 3600;
    // False: the window only shows itself (for pictures of it).
    bool runSequence = true;
};

// The value of "/name=value" among the arguments; case ignored, the last
// one wins, empty when none.
QString GetParamValue(const QStringList& arguments, const QString& name);

// "mm:ss" under an hour, "hh:mm:ss" from an hour on.
QString FormatDuration(int64_t seconds);
// The two progress texts, with the user's decimal separator.
QString FormatProgressText(int64_t total, int64_t current);
QString FormatSpeedText(int64_t elapsedSeconds, int64_t estimatedSeconds, double avgSpeed);

// Reads an installer log without locking it: false when it is missing or
// unreadable. The text is trimmed, with line breaks as "\n".
bool ReadInstallerLog(const QString& path, QString& text);

// Writes the script that, once process `pid` has ended, puts "wexfoldNovo"
// in place of "wexfold" in `folder` and removes itself. Returns its path
// (empty on failure). The script has a fresh private name and mode 0700.
QString WriteUpdateScript(const QString& folder, qint64 pid);

class TfrmMainChecarVersao : public QWidget {
    Q_OBJECT
public:
    TfrmMainChecarVersao(TfrmMain* backdrop, TWexfoldSite site = {});
    ~TfrmMainChecarVersao() override;

    void AddStatusLine(const QString& text);
    void LockInput();
    void UnlockInput();

    // True once FormCreate found a missing value: no sequence will run.
    bool IsEnding() const { return ending_; }
    // The program's exit code: 0 when the update was done or there was
    // nothing to do, 1 when a package or a service call failed, 2 when the
    // run could not start (a value missing), 3 when the program was ended
    // before the sequence had finished.
    int ExitCode() const;
    bool IsWorkerRunning() const;
    // Copies the installer log's new lines into the status box.
    void jvtLogReaderTimer();

    QWidget* pnlPrincipal;
    QPlainTextEdit* mmStatus;
    QLabel* lblProgress;
    QLabel* lblSpeed;
    QProgressBar* pbar;
    QTimer* jvtLogReader;
    QTimer* tmrFechar;
    std::unique_ptr<zut::TZutUpdateChecker> Checker;

    std::atomic<int> UpdateState{-1};
    std::atomic<bool> QuitRequested{false};
    std::atomic<int> LogLineCount{0};

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void jvtDownloadExecute();
    // The exit code of the sequence.
    int RunSequence();
    // Sets the checker up for one package, asks for its newest version and
    // downloads a newer one; true when its installer is there to run.
    bool PreparePackage(const QString& appName, const QString& package, const QString& label,
                        const std::function<void()>& ask);
    // Input free, the box, on success the script; then the program ends.
    void EndSequence(const QString& message, bool error);
    // Copies what is left of the current installer log into the status
    // box; with nextAppName, then starts following that package's log.
    void CopyRestOfLog(const QString& nextAppName = {});
    // Asked on the worker while an installer runs long: keep waiting?
    bool AskKeepWaiting(int64_t runSeconds);
    void tmrFecharTimer();
    void EndProgram();
    void CheckerLog(const QString& msg);
    void CheckerDownloadProgress(int64_t total, int64_t current, int64_t elapsedSeconds, int64_t estimatedSeconds,
                                 double avgSpeed);
    QString ReadHklmString(const QString& key, const QString& valueName) const;
    QString ReadLocalVersion(const QString& package) const;
    // Runs the verified installer, then waits for its log to close; the
    // log's text in `log`. 0: closed; 1: installer refused or failed to
    // start, or the log never closed; 2: the log is missing or unreadable.
    int InstallAndFollowLog(QString& log);
    void RunOnMain(const std::function<void()>& work);
    void ShowBox(const QString& text, bool error);
    void StartUpdateScript();
    // Sleeps one second unless the program is being taken down.
    bool PauseOneSecond();

    TfrmMain* backdrop_;
    TWexfoldSite site_;
    QString programFolder_;
    bool ending_ = false;
    bool shown_ = false;
    bool watchdogFired_ = false;
    // A question to the user is open: input stays free until it is answered.
    bool askingUser_ = false;
    std::atomic<int> exitCode_{-1};
    std::atomic<bool> stopping_{false};
    std::unique_ptr<QThread> jvtDownload;
    QString LogFileName;
};

} // namespace zut
