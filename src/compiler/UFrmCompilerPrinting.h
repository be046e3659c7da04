#pragma once

// The small window a print shows while it runs: what it is doing, a
// progress bar and a button that stops the job at its next label.

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class TFrmCompilerPrinting : public QDialog {
    Q_OBJECT
public:
    explicit TFrmCompilerPrinting(QWidget* parent = nullptr);

    // The print manager's progress call: percent 0..100, or -1 while it
    // cannot tell; answers through `abort` whether the job is to stop.
    void PrintProgress(bool& abort, int percent);

    QLabel* lblMsg = nullptr;
    QProgressBar* pbWaiting = nullptr;
    QPushButton* btnAbort = nullptr;

private:
    void btnAbortClick();

    bool FAbort = false;
    bool FStarted = false;
};
