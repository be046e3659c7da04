#pragma once

// "Formatação e Estilos": the window over TFormatDialogModel. Every control
// mirrors the model's state; a user action writes the controls into the
// model, runs the model's handler and shows the result.

#include "UFormatDialogModel.h"

#include <QDialog>
#include <QString>

#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QTabWidget;
class QToolButton;
class TColorButton;
class TSizeUpDown;

class TFrmFormatDialog : public QDialog {
public:
    explicit TFrmFormatDialog(QWidget* parent = nullptr);
    ~TFrmFormatDialog() override;

    // Opens modally on the objects' data fields: 1 after "&OK", 2 after
    // "&Cancelar" or closing the window.
    int ShowModal(TFormatDialogData& data);
    // The opening without the modal show: the lists from the edited
    // object's document, or the ones given.
    void Prepare(TFormatDialogData& data);
    void Prepare(TFormatDialogData& data, const QStringList& queryFields, const QStringList& constants);

    fmtdlg::TFormatDialogModel& Model() const { return *FModel; }
    // Where the picture dialogs start (the designer gives its last label's
    // folder).
    QString PictureFolder;

    // The controls the tests and the screenshots reach.
    QTabWidget* pgcStyles;
    QPlainTextEdit* jvREdtText;
    QToolButton* tbtnFunctions;
    QToolButton* tbtnFields;
    QToolButton* tbtnConstants;
    QMenu* mnuFunctions;
    QMenu* mnuFields;
    QMenu* mnuConstants;
    QRadioButton* optPosMilimeters;
    QRadioButton* optPosPixels;
    QDoubleSpinBox* edtLeft;
    QDoubleSpinBox* edtTop;
    QDoubleSpinBox* edtWidth;
    QDoubleSpinBox* edtHeight;
    QButtonGroup* rdgRotation;
    QComboBox* cboBC2Type;
    QComboBox* cboBC2InputKind;
    QLineEdit* edtBC2InputPlain;
    QComboBox* cboBC2InputDB;
    QPushButton* btnBC2InputScript;
    QDoubleSpinBox* edtBC2Angle;
    QComboBox* cboFontSize;
    QFontComboBox* cboFontName;
    QPushButton* btnOK;
    QPushButton* btnApply;
    QPushButton* btnCancel;

    // Closing the window or Escape: as "&Cancelar".
    void reject() override { done(2); }

private:
    QWidget* buildText();
    QWidget* buildFont();
    QWidget* buildPicture();
    QWidget* buildFill();
    QWidget* buildBorders();
    QWidget* buildPosition();
    QWidget* buildShape();
    QWidget* buildBarcode();
    QWidget* buildBC2();
    void ensureModel(TFormatDialogData& data);
    // Model -> controls, and controls -> model.
    void pull();
    void push();
    // A user action: controls into the model, the handler, back.
    template <class F>
    void act(F&& handler);
    void okClicked();
    void applyClicked();
    void insertText(const QString& text);
    void refillMenus();
    void showPreview();
    void showHintPPLA(bool on);

    std::unique_ptr<fmtdlg::TFormatDialogModel> FModel;
    bool FPulling = false;
    // The model text the editor was last set from, and the editor's text
    // right after: an editor still showing it was not edited.
    QString FPulledText;
    QString FShownText;

    // Font
    TSizeUpDown* updFontSize;
    TColorButton* btnFontColor;
    QCheckBox* chkFontStyle[4];
    QCheckBox* chkFontFormat[10];
    QFrame* pnlHintPPLA;
    QScrollArea* FHintScroll;
    QLabel* FHintText;
    // Picture
    QLabel* imgPicture;
    QRadioButton* optPictureFromFS;
    QRadioButton* optPictureFromDB;
    QRadioButton* optPictureFromScript;
    QPushButton* btnSelPicture;
    QComboBox* cboPictureDB;
    QPushButton* btnExportPic;
    QCheckBox* chkProportional;
    QCheckBox* chkCenter;
    QCheckBox* chkRealSize;
    // Fill, borders, shape
    TColorButton* btnFillColor;
    QButtonGroup* rdgFillStyle;
    TColorButton* btnBorderColor;
    QButtonGroup* rdgBorderStyle;
    QSpinBox* edtBorderWidth;
    QButtonGroup* rdgShape;
    QSpinBox* edtCurvature;
    // Position
    QCheckBox* chkAnchor[4];
    QWidget* grpRotation;
    // Old barcode
    QComboBox* cboBarcodeTypes;
    QRadioButton* optBarcodeValueStatic;
    QRadioButton* optBarcodeValueDB;
    QRadioButton* optBarcodeValueScript;
    QLineEdit* edtBarcodeValueStatic;
    QLabel* imgTextSymbol;
    QComboBox* cboBarcodeValueDB;
    QCheckBox* chkBarcodeCheckSum;
    QDoubleSpinBox* edtBarcodeRatio;
    QSpinBox* edtBarcodeModul;
    QCheckBox* chkBarcodeAutomaticModul;
    QCheckBox* chkBarcodeAutomaticWidth;
    TColorButton* btnBarcodeColor;
    QCheckBox* chkBarcodeThickLines;
    QCheckBox* chkBarcodeShowText;
    QComboBox* cboBarcodeTextPosition;
    QFontComboBox* cboBarcodeFont;
    QComboBox* cboBarcodeFontSize;
    TSizeUpDown* updBarcodeFontSize;
    QCheckBox* chkBarcodeFontStyle[4];
    QCheckBox* chkBarcodeAutomaticFontSize;
    // New barcode
    QCheckBox* chkBC2CheckSum;
    QDoubleSpinBox* edtBC2Module;
    QDoubleSpinBox* edtBC2Ratio;
    QDoubleSpinBox* edtBC2CharSpacing;
    QDoubleSpinBox* edtBC2TextSpacing;
    QDoubleSpinBox* edtBC2FontHeight;
    QDoubleSpinBox* edtBC2LeftQuietZone;
    QDoubleSpinBox* edtBC2RightQuietZone;
    QCheckBox* chkBC2ShowText;
    QCheckBox* chkBC2WidthStretch;
    QCheckBox* chkBC2FontBold;
    TColorButton* btnBC2BarColor;
    TColorButton* btnBC2SpaceColor;
};
