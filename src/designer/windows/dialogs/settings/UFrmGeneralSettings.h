#pragma once

// The general settings window: grid, undo and file settings, clearing the
// undo steps and the recent-file list, and the file association.

#include "USettingsForms.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QDoubleSpinBox;
class QPushButton;
class QSpinBox;
class TMainDataModule;
class TSettings;

class TFrmGeneralSettings : public QDialog {
    Q_OBJECT
public:
    TFrmGeneralSettings(TSettings& settings, TMainDataModule& module, QWidget* parent = nullptr);

    // Called after the recent-file list was emptied (the start page's rows).
    std::function<void()> RecentCleared;

    void LoadSettings();
    void SaveSettings();
    TGeneralSettingsForm FormValues() const;
    void btnOkClick();
    void btnClearRedoUndoClick();
    void btnClearRecentClick();
    void btnLirselFilesClick();

    QDoubleSpinBox* spnGridX;
    QDoubleSpinBox* spnGridY;
    QCheckBox* chkGridEnabled;
    QCheckBox* chkNoDrawGridLines;
    QSpinBox* jspedtUndoSteps;
    QPushButton* btnClearRedoUndo;
    QCheckBox* chkDesignPrintResults;
    QCheckBox* chkDontConnectOnOpen;
    QCheckBox* chkDesignPrevOnConn;
    QCheckBox* chkLogPrint;
    QCheckBox* chbDebugBufferImgs;
    QPushButton* btnLirselFiles;
    QPushButton* btnClearRecent;
    QPushButton* btnOk;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TSettings& FSettings;
    TMainDataModule& FModule;
};
