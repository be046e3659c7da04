#pragma once

// The small window a print shows while it runs: what it is doing, a
// progress bar and a button that stops the job at its next label. It
// mirrors the data module's progress model.

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class TPrintProgressModel;

class TFrmCompilerPrinting : public QDialog {
    Q_OBJECT
public:
    explicit TFrmCompilerPrinting(TPrintProgressModel& progress, QWidget* parent = nullptr);

    QLabel* lblMsg = nullptr;
    QProgressBar* pbWaiting = nullptr;
    QPushButton* btnAbort = nullptr;

private:
    void refresh();

    TPrintProgressModel& FProgress;
};
