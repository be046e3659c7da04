#pragma once

// The designer's windows as the data module sees them: creates them in
// the program's window order, implements the module's UI interface with
// them and binds the commands that open windows.

#include "UDesignerUi.h"

#include <memory>

class TFrmConDrivers;
class TFrmConnections;
class TFrmFormatDialog;
class TDesignerDialogs;
class TFrmGeneralSettings;
class TFrmMain;
class TFrmPrinting;
class TFrmPrintPreview;
class TMainDataModule;
class TQtPrintDialog;
class TSettings;

// What the program does once its application exists and before any
// window: icon theme, Portuguese button texts, the values fixed at start
// and the object classes.
void PrepareDesignerProgram();

class TDesignerWindows : public THeadlessDesignerUi {
public:
    explicit TDesignerWindows(TSettings* settings);
    ~TDesignerWindows() override;

    TFrmMain& FrmMain() const { return *FFrmMain; }
    TMainDataModule& Module() const { return *FModule; }
    TFrmConDrivers& FrmConDrivers() const { return *FFrmConDrivers; }
    TFrmConnections& FrmConnections() const { return *FFrmConnections; }
    TFrmGeneralSettings& FrmGeneralSettings() const { return *FFrmGeneralSettings; }
    TFrmPrintPreview& FrmPrintPreview() const { return *FFrmPrintPreview; }
    TFrmPrinting& FrmPrinting() const { return *FFrmPrinting; }

    QString PickOpenFile(const QString& title, const QString& filter) override;
    QString PickSaveFile(const QString& title, const QString& filter, const QString& defaultSuffix) override;
    // The page settings window is not part of this build: a new label
    // takes the default page, and the page of an open label stays.
    bool RunPageSettings(TPage& page) override;
    bool RunLabelSettings(TLabelSettingsValues& values) override;
    bool RunSingleTableSelect(const QStringList& tables, QString& chosen) override;
    void ShowObjectList() override;
    bool ChoosePictureCheck(bool& advanced) override;
    void ShowPictureCheckResult(const QStringList& lines) override;
    bool RunFormatDialog(TFormatDialogData& data) override;
    std::unique_ptr<TQueryBuilderLink> CreateQueryBuilder(TResultSetManager* manager) override;
    void RunQueryBuilder(TQueryBuilderLink& builder) override;
    bool RunConnectionSetup(TSqlConnection& connection) override;
    void SetStatusText(int panel, const QString& text) override;
    void SetCaption(const QString& caption) override;
    void ShowStartPage() override;
    void ShowEditor(TUIHandler& surface) override;
    void RefreshEditorFields() override;
    void FillContextMenu(QMenu& menu, const std::vector<TContextMenuEntry>& entries) override;
    QPoint DesignPointer() const override;
    void ShowProgress(TPrintProgressModel& progress) override;
    void CloseProgress() override;
    TPrintDialogLink* PrintDialog() override;
    TPreviewPageSink& PreviewPages() override;
    void ShowPreview() override;
    void ClearPreviewPages() override;

    void RunGeneralSettings();
    void RunDriverSettings();
    void RunUpdateSettings();

private:
    TSettings* FSettings;
    TFrmMain* FFrmMain;
    std::unique_ptr<TMainDataModule> FModule;
    // The rest belong to the main window.
    TFrmConDrivers* FFrmConDrivers;
    TFrmConnections* FFrmConnections;
    TFrmGeneralSettings* FFrmGeneralSettings;
    TDesignerDialogs* FSettingsDialogs;
    TFrmFormatDialog* FFrmFormatDialog;
    TFrmPrintPreview* FFrmPrintPreview;
    TFrmPrinting* FFrmPrinting;
    std::unique_ptr<TQtPrintDialog> FPrintDialog;
    std::unique_ptr<TFrmMain> FOwnMain;
};
