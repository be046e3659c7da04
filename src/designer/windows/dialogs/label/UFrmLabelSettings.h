#pragma once

// "Configurações de Etiqueta": the print settings of the open label and
// the design surface's grid, mirroring a TLabelSettingsModel.

#include "ULabelSettingsModel.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QRadioButton;
class QSpinBox;

class TFrmLabelSettings : public QDialog {
    Q_OBJECT
public:
    explicit TFrmLabelSettings(QWidget* parent = nullptr);

    TLabelSettingsModel& Model() { return FModel; }
    // Shows the model in the controls.
    void LoadControls();
    // The controls into the model (what OK does before it closes).
    void StoreControls();
    // Fills from the command's values, runs modally and, after OK, writes
    // every setting back. False when cancelled.
    bool Execute(TLabelSettingsValues& values);

    QCheckBox* chkGridEnabled;
    QDoubleSpinBox* spnGridX;
    QDoubleSpinBox* spnGridY;
    QCheckBox* chkNoDrawGridLines;
    QRadioButton* optPrintLeftRight;
    QRadioButton* optPrintTopBottom;
    QRadioButton* optPrintDirConstant;
    QComboBox* cboConstantDirPrint;
    QRadioButton* optRepeatFixed;
    QSpinBox* sedtRepeatTimes;
    QRadioButton* optRepeatField;
    QComboBox* cboRepeatFields;
    QRadioButton* optRepeatPrintConstant;
    QComboBox* cboConstants;
    QRadioButton* optJumpLabelsFixed;
    QSpinBox* sedtJumpLabels;
    QRadioButton* optJumpLabelsConstant;
    QComboBox* cboConstantJumpLabels;
    QCheckBox* chkUseMaxPrint;
    QSpinBox* sedtMaxPrint;
    QCheckBox* chkGroupLabels;
    QPushButton* btnOk;
    QPushButton* btnCancel;

private:
    void btnOkClick();

    TLabelSettingsModel FModel;
    QButtonGroup* FDirection;
    QButtonGroup* FRepeat;
    QButtonGroup* FJump;
    bool FLoading = false;
};
