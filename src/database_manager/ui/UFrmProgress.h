#pragma once

// The small window shown while a preview is computed.

#include <QDialog>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace dobrun {

class TfrmProgress : public QDialog {
    Q_OBJECT
public:
    explicit TfrmProgress(QWidget* parent = nullptr);

    QLabel* lblMsg;
    QProgressBar* pbWaiting;
    QPushButton* btnAbort;
    std::function<void()> OnAbort;
    bool Aborted = false;

    void StartProgress(const QString& caption, const QString& message, int maximum);
    void StepProgress(int position, int maximum);
};

} // namespace dobrun
