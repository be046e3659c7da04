#pragma once

// The page settings, label settings and small dialogs as the designer's
// windows use them. The windows' TDesignerUi forwards its dialog calls
// here; AttachCommands binds the commands that have no core command of
// their own (constants, label information, About).

#include "UDesignerUi.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;
class TFrmAbout;
class TFrmLabelObjects;
class TFrmLabelSettings;
class TFrmPageSettings;
class TFrmPictureCheck;
class TMainDataModule;
class TfrmEtiqInfo;

class TDesignerDialogs : public QObject {
    Q_OBJECT
public:
    // `parent` owns the windows; `presetsFile` is the "pages.ini" of the
    // page presets (empty: the one in the per-user data folder).
    TDesignerDialogs(TMainDataModule& module, QWidget* parent, const QString& presetsFile = {});
    ~TDesignerDialogs() override;

    // Connects the constants, label information and About actions.
    void AttachCommands();

    // ---- the UI interface's dialogs
    // With a label open the dialog starts from `page` ("Configurar Página");
    // without one (a new label) it keeps its last values.
    bool RunPageSettings(TPage& page);
    bool RunLabelSettings(TLabelSettingsValues& values);
    bool RunSingleTableSelect(const QStringList& tables, QString& chosen);
    bool ChoosePictureCheck(bool& advanced);
    void ShowPictureCheckResult(const QStringList& lines);
    // Creates the object list on first use for the open label and shows it.
    void ShowObjectList();
    // Tell after the format dialog closed: the list's captions follow.
    void FormatDialogClosed();

    // ---- commands
    void GlobalConsts();
    void LabelInformation();
    void About();

    TFrmPageSettings& FrmPageSettings() const { return *FPageSettings; }
    TFrmLabelSettings& FrmLabelSettings() const { return *FLabelSettings; }
    TfrmEtiqInfo& FrmEtiqInfo() const { return *FEtiqInfo; }
    TFrmAbout& FrmAbout() const { return *FAbout; }
    TFrmPictureCheck& FrmPictureCheck() const { return *FPictureCheck; }
    // Null until the list was first shown.
    TFrmLabelObjects* FrmLabelObjects() const;

private:
    TMainDataModule& FModule;
    QWidget* FParent;
    TFrmPageSettings* FPageSettings;
    TFrmLabelSettings* FLabelSettings;
    TfrmEtiqInfo* FEtiqInfo;
    TFrmAbout* FAbout;
    TFrmPictureCheck* FPictureCheck;
    QPointer<TFrmLabelObjects> FLabelObjects;
};
