#pragma once

// "Configurar Página": the sheet of a label with its presets and a live
// drawing of the sheet.

#include "UPageSettingsModel.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

class TFrmPageSettings : public QDialog {
    Q_OBJECT
public:
    // `presetsFile`: the "pages.ini" the presets are read from and saved to.
    explicit TFrmPageSettings(const QString& presetsFile, QWidget* parent = nullptr);

    TPageSettingsModel& Model() { return FModel; }
    // The command's entry: Working from Page, "< novo >" selected.
    void LoadFromPage();
    void LoadControls();
    void StoreControls();
    // The values as the fields show them now.
    TPageDefaults ControlValues() const;
    void DrawPreview();

    QComboBox* cboDefaults;
    QPushButton* btnNewDefault;
    QPushButton* btnDelDefault;
    QDoubleSpinBox* sedtPageWidth;
    QDoubleSpinBox* sedtPageHeight;
    QRadioButton* optPortrait;
    QRadioButton* optLandscape;
    QSpinBox* sedtHorzLabels;
    QSpinBox* sedtVertLabels;
    QDoubleSpinBox* sedtMarginLeft;
    QDoubleSpinBox* sedtMarginRight;
    QDoubleSpinBox* sedtMarginTop;
    QDoubleSpinBox* sedtMarginBottom;
    QDoubleSpinBox* sedtSpacingHorz;
    QDoubleSpinBox* sedtSpacingVert;
    QLabel* imgPreview;
    QLabel* lblLabelSize;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    // The name prompt; replaced by tests.
    TPageSettingsModel::TAskName AskName;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillBox();
    void btnOKClick();
    void btnNewDefaultClick();
    void btnDelDefaultClick();
    void cboDefaultsSelect(int index);

    TPageSettingsModel FModel;
    bool FLoading = false;
};
