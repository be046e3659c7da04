#include "UDesignerDialogs.h"

#include "UConst.h"
#include "UFrmAbout.h"
#include "UFrmConsts.h"
#include "UFrmLabelObjects.h"
#include "UFrmLabelSettings.h"
#include "UFrmPageSettings.h"
#include "UFrmPictureCheck.h"
#include "UFrmSingleTableSelect.h"
#include "ULabel.h"
#include "UMainDataModule.h"
#include "UfrmEtiqInformations.h"

#include <QAction>

TDesignerDialogs::TDesignerDialogs(TMainDataModule& module, QWidget* parent, const QString& presetsFile)
    : QObject(parent)
    , FModule(module)
    , FParent(parent)
{
    const QString pages = presetsFile.isEmpty() ? UserDataFolder() + QString::fromLatin1(kPagesFile) : presetsFile;
    FPageSettings = new TFrmPageSettings(pages, parent);
    FLabelSettings = new TFrmLabelSettings(parent);
    FEtiqInfo = new TfrmEtiqInfo(parent);
    FAbout = new TFrmAbout(parent);
    FPictureCheck = new TFrmPictureCheck(parent);
}

TDesignerDialogs::~TDesignerDialogs() = default;

TFrmLabelObjects* TDesignerDialogs::FrmLabelObjects() const { return FLabelObjects; }

void TDesignerDialogs::AttachCommands()
{
    using A = TActionId;
    TActionCatalog& a = FModule.Actions();
    connect(a.Action(A::ActionGlobalConsts), &QAction::triggered, this, [this] { GlobalConsts(); });
    connect(a.Action(A::actionInfoEtiqueta), &QAction::triggered, this, [this] { LabelInformation(); });
    connect(a.Action(A::ActionAbout), &QAction::triggered, this, [this] { About(); });
}

bool TDesignerDialogs::RunPageSettings(TPage& page)
{
    if (FModule.Label()) {
        FPageSettings->Model().Page().Assign(&page);
        FPageSettings->LoadFromPage();
    }
    if (FPageSettings->exec() != QDialog::Accepted)
        return false;
    page.Assign(&FPageSettings->Model().Page());
    return true;
}

bool TDesignerDialogs::RunLabelSettings(TLabelSettingsValues& values) { return FLabelSettings->Execute(values); }

bool TDesignerDialogs::RunSingleTableSelect(const QStringList& tables, QString& chosen)
{
    TFrmSingleTableSelect window(tables, FParent);
    if (window.exec() != QDialog::Accepted)
        return false;
    chosen = window.SelectedTable();
    return true;
}

bool TDesignerDialogs::ChoosePictureCheck(bool& advanced)
{
    FPictureCheck->SetProblemLines({});
    FPictureCheck->SetResultMode(false);
    if (FPictureCheck->exec() != QDialog::Accepted)
        return false;
    advanced = FPictureCheck->IsAdvanced();
    return true;
}

void TDesignerDialogs::ShowPictureCheckResult(const QStringList& lines)
{
    FPictureCheck->SetProblemLines(lines);
    FPictureCheck->SetResultMode(true);
    FPictureCheck->exec();
}

void TDesignerDialogs::ShowObjectList()
{
    TGLabel* label = FModule.Label();
    if (!label)
        return;
    if (!FLabelObjects)
        FLabelObjects = new TFrmLabelObjects(FParent);
    // A label opened since the last show: the list follows it.
    if (FLabelObjects->Label() != label || !FLabelObjects->isVisible())
        FLabelObjects->BindLabel(label, FModule.Surface());
    FLabelObjects->show();
    FLabelObjects->raise();
}

void TDesignerDialogs::FormatDialogClosed()
{
    if (FLabelObjects)
        FLabelObjects->OnFormatDialogClose();
}

void TDesignerDialogs::GlobalConsts()
{
    TFrmConsts window(FModule.Scripting(), FParent);
    window.exec();
    FModule.SetModified(true);
}

void TDesignerDialogs::LabelInformation()
{
    TGLabel* label = FModule.Label();
    if (!label)
        return;
    FEtiqInfo->LoadInfo(label->Information());
    if (FEtiqInfo->exec() != QDialog::Accepted)
        return;
    // An edited block is an edit of the label: the close prompt must
    // protect it.
    if (FEtiqInfo->StoreInfo(label->Information()))
        FModule.SetModified(true);
}

void TDesignerDialogs::About() { FAbout->exec(); }
