#pragma once

// "Verificar imagens": first the choice of method, then the list of the
// files with problems.

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QGroupBox;

inline constexpr int kPictureCheckChoiceHeight = 155;
inline constexpr int kPictureCheckResultHeight = 350;

class TFrmPictureCheck : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPictureCheck(QWidget* parent = nullptr);

    QStringList GetProblemLines() const;
    void SetProblemLines(const QStringList& lines);
    bool IsAdvanced() const;
    // On: the results (taller, method fixed, no Cancel); off: the choice.
    void SetResultMode(bool on);
    bool ResultMode() const { return FResultMode; }

    QGroupBox* rdgCheckType;
    QRadioButton* optFast;
    QRadioButton* optAdvanced;
    QGroupBox* grpFailFiles;
    QPlainTextEdit* memFailFiles;
    QPushButton* btnOk;
    QPushButton* btnCancel;

private:
    bool FResultMode = false;
};
