#pragma once

// The progress window of one print: mirrors the progress model and
// forwards the abort button. It cannot be closed by the user.

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class TPrintProgressModel;

class TFrmPrinting : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPrinting(QWidget* parent = nullptr);
    void Follow(TPrintProgressModel* model);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void mirror();
    TPrintProgressModel* FModel = nullptr;
    QLabel* FText;
    QProgressBar* FBar;
    QPushButton* FAbort;
};
