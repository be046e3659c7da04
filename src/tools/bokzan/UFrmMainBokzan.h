#pragma once

// The backup tool's only window: the archive, the entry being processed,
// two progress bars and the elapsed time. It starts the work a moment
// after it shows and reports the end through Finished(exit code).

#include "UBokzanCommand.h"
#include "UZipper.h"

#include <QElapsedTimer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace bokzan {

class TfrmMainBokzan : public QWidget {
    Q_OBJECT
public:
    // With `start` false the window only shows itself (pictures of it).
    explicit TfrmMainBokzan(const TBokzanCommand& command, bool start = true, QWidget* parent = nullptr);

    int ExitCode() const { return ExitCode_; }

    QLabel* Label1;
    QLabel* lblDestino;
    QLabel* Label2;
    QLabel* lblOrigem;
    QLabel* Label3;
    QLabel* lblTempo;
    QProgressBar* pbarItem;
    QProgressBar* pbarTotal;
    QPushButton* Button1;
    QTimer* timerStart;
    QTimer* timerSec;

signals:
    // The program should end with this exit code.
    void Finished(int exitCode);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void timerStartTimer();
    void timerSecTimer();
    void Button1Click();
    void zipperArchiveItemProgress(const QString& entry, int percent);
    void zipperArchiveProgress(int percent);
    void RunWork();
    void ShowFailure(const QString& text);
    void PumpMessages();
    void ShowProgress();

    TBokzanCommand Command;
    TZipper zipper;
    int ExitCode_ = 1;
    bool Working = false;
    bool CancelAsked = false;
    QElapsedTimer StartTime; // invalid until the work starts
    QElapsedTimer LastPump;
    QString PendingEntry;
    int PendingItem = 0;
    int PendingTotal = 0;
};

} // namespace bokzan
