#include "UDesignerWindows.h"

#include "UBasicObjs.h"
#include "UCoClasses.h"
#include "UConst.h"
#include "UDesignerLook.h"
#include "UFraEditor.h"
#include "UFraSplash.h"
#include "UFrmConDrivers.h"
#include "UFrmConnections.h"
#include "UFrmFormatDialog.h"
#include "UFrmSqlBuilder.h"
#include "UDesignerDialogs.h"
#include "UFrmGeneralSettings.h"
#include "UFrmMain.h"
#include "UFrmPrintPreview.h"
#include "UFrmPrinting.h"
#include "UFrmUpdateSettings.h"
#include "ULabel.h"
#include "UMainDataModule.h"
#include "UPageView.h"
#include "UPrinterDedicatePrint.h"
#include "UResultsetMan.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>

void PrepareDesignerProgram()
{
    UseDesignerLook();
    InitializeProgramValues();
    RegisterObjectClasses();
}

TDesignerWindows::TDesignerWindows(TSettings* settings)
    : FSettings(settings)
    , FOwnMain(std::make_unique<TFrmMain>(settings))
{
    FFrmMain = FOwnMain.get();
    FModule = std::make_unique<TMainDataModule>(settings, this);
    FFrmMain->SetModule(FModule.get());

    TConDrivers& drivers = GetConDrivers(true);
    TRptConnections& connections = GetRptConnections(true);
    connections.SqlConnection = &FModule->MainConnection();
    connections.SqlDataSet = &FModule->MainDataSet();
    FFrmConDrivers = new TFrmConDrivers(drivers, FFrmMain);
    FFrmConnections = new TFrmConnections(connections, drivers, settings, FFrmMain);
    FFrmConnections->Connect = [this, &connections](int index) {
        connections.Apply(index);
        FModule->Trigger(TActionId::ActionTryConnect);
        return FModule->MainConnection().Connected();
    };
    FFrmConnections->SingleTableQuery = [this] { FModule->Trigger(TActionId::ActionSingleTableQuery); };
    FFrmConnections->ConfigureDrivers = [this] { FModule->Trigger(TActionId::ActionConfigDrivers); };
    if (settings) {
        FFrmGeneralSettings = new TFrmGeneralSettings(*settings, *FModule, FFrmMain);
        FFrmGeneralSettings->RecentCleared = [this] {
            if (TFraSplash* s = FFrmMain->Splash())
                s->ClearRecentFileLinks();
        };
    } else {
        FFrmGeneralSettings = nullptr;
    }
    FSettingsDialogs = new TDesignerDialogs(*FModule, FFrmMain);
    FSettingsDialogs->AttachCommands();
    FFrmFormatDialog = new TFrmFormatDialog(FFrmMain);
    FFrmPrintPreview = new TFrmPrintPreview(&FModule->Actions(), FFrmMain);
    FFrmPrintPreview->Printing = [this] { return FModule->Printing(); };
    FFrmPrinting = new TFrmPrinting(FFrmMain);
    FPrintDialog = std::make_unique<TQtPrintDialog>(FFrmMain);

    using A = TActionId;
    TActionCatalog& a = FModule->Actions();
    QObject::connect(a.Action(A::ActionGeneralSettings), &QAction::triggered, FFrmMain, [this] { RunGeneralSettings(); });
    QObject::connect(a.Action(A::ActionConfigDrivers), &QAction::triggered, FFrmMain, [this] { RunDriverSettings(); });
    QObject::connect(a.Action(A::ActionUpdateSettings), &QAction::triggered, FFrmMain, [this] { RunUpdateSettings(); });
}

TDesignerWindows::~TDesignerWindows()
{
    // The windows let go of the document's surface before it goes.
    FFrmMain->ShowStartPage();
    FModule.reset();
    FOwnMain.reset();
}

QString TDesignerWindows::PickOpenFile(const QString& title, const QString& filter)
{
    return QFileDialog::getOpenFileName(FFrmMain, title, FModule->LastLabelFolder(), filter);
}

QString TDesignerWindows::PickSaveFile(const QString& title, const QString& filter, const QString& defaultSuffix)
{
    QFileDialog d(FFrmMain, title, FModule->LastLabelFolder(), filter);
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setDefaultSuffix(defaultSuffix);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return {};
    return d.selectedFiles().first();
}

bool TDesignerWindows::RunPageSettings(TPage& page) { return FSettingsDialogs->RunPageSettings(page); }

bool TDesignerWindows::RunLabelSettings(TLabelSettingsValues& values)
{
    return FSettingsDialogs->RunLabelSettings(values);
}

bool TDesignerWindows::RunSingleTableSelect(const QStringList& tables, QString& chosen)
{
    return FSettingsDialogs->RunSingleTableSelect(tables, chosen);
}

void TDesignerWindows::ShowObjectList() { FSettingsDialogs->ShowObjectList(); }

bool TDesignerWindows::ChoosePictureCheck(bool& advanced) { return FSettingsDialogs->ChoosePictureCheck(advanced); }

void TDesignerWindows::ShowPictureCheckResult(const QStringList& lines)
{
    FSettingsDialogs->ShowPictureCheckResult(lines);
}

bool TDesignerWindows::RunFormatDialog(TFormatDialogData& data)
{
    FFrmFormatDialog->PictureFolder = FModule->LastLabelFolder();
    const bool ok = FFrmFormatDialog->ShowModal(data) == 1;
    // The object list shows the objects' captions, which the dialog may
    // have changed.
    FSettingsDialogs->FormatDialogClosed();
    return ok;
}

std::unique_ptr<TQueryBuilderLink> TDesignerWindows::CreateQueryBuilder(TResultSetManager* manager)
{
    return CreateSqlBuilderWindow(manager, FModule.get(), FFrmMain);
}

void TDesignerWindows::RunQueryBuilder(TQueryBuilderLink& builder) { RunSqlBuilderWindow(builder); }

bool TDesignerWindows::RunConnectionSetup(TSqlConnection&)
{
    if (FFrmConnections->isVisible())
        return false;
    return FFrmConnections->exec() == QDialog::Accepted;
}

void TDesignerWindows::SetStatusText(int panel, const QString& text) { FFrmMain->SetStatusText(panel, text); }

void TDesignerWindows::SetCaption(const QString& caption) { FFrmMain->setWindowTitle(caption); }

void TDesignerWindows::ShowStartPage() { FFrmMain->ShowStartPage(); }

void TDesignerWindows::ShowEditor(TUIHandler& surface) { FFrmMain->ShowEditor(surface); }

void TDesignerWindows::RefreshEditorFields()
{
    TFraEditor* e = FFrmMain->Editor();
    if (!e)
        return;
    TResultSetManager* m = FModule->Label() ? FModule->Label()->Manager() : nullptr;
    e->RefreshFieldPalette(m ? m->FieldNames() : QStringList());
}

void TDesignerWindows::FillContextMenu(QMenu& menu, const std::vector<TContextMenuEntry>& entries)
{
    // The entries' enabling is their own (a click on empty space disables
    // what needs an object), so the menu holds stand-ins of the actions.
    const std::function<void(QMenu&, const std::vector<TContextMenuEntry>&)> fill = [&](QMenu& m, const auto& list) {
        for (const TContextMenuEntry& e : list) {
            switch (e.EntryKind) {
            case TContextMenuEntry::Separator: m.addSeparator(); break;
            case TContextMenuEntry::SubMenu: {
                QMenu* sub = m.addMenu(e.Caption);
                sub->setEnabled(e.Enabled);
                fill(*sub, e.Children);
                break;
            }
            case TContextMenuEntry::Item: {
                QAction* real = FModule->Actions().Action(e.Action);
                QString text = real->text();
                if (!real->shortcut().isEmpty())
                    text += QLatin1Char('\t') + real->shortcut().toString(QKeySequence::NativeText);
                QAction* item = m.addAction(real->icon(), text);
                item->setEnabled(e.Enabled);
                const TActionId id = e.Action;
                QObject::connect(item, &QAction::triggered, FFrmMain, [this, id] { FModule->Trigger(id); });
                break;
            }
            }
        }
    };
    fill(menu, entries);
}

QPoint TDesignerWindows::DesignPointer() const
{
    TFraEditor* e = FFrmMain->Editor();
    return e ? e->PageView()->LastMousePos() : QPoint();
}

void TDesignerWindows::ShowProgress(TPrintProgressModel& progress)
{
    FFrmPrinting->Follow(&progress);
    FFrmPrinting->show();
    FFrmPrinting->raise();
}

void TDesignerWindows::CloseProgress()
{
    FFrmPrinting->Follow(nullptr);
    FFrmPrinting->hide();
}

TPrintDialogLink* TDesignerWindows::PrintDialog() { return FPrintDialog.get(); }

TPreviewPageSink& TDesignerWindows::PreviewPages() { return FFrmPrintPreview->PageSink(); }

void TDesignerWindows::ShowPreview() { FFrmPrintPreview->ShowPages(); }

void TDesignerWindows::ClearPreviewPages() { FFrmPrintPreview->ClearPages(); }

void TDesignerWindows::RunGeneralSettings()
{
    if (FFrmGeneralSettings)
        FFrmGeneralSettings->exec();
}

void TDesignerWindows::RunDriverSettings()
{
    FFrmConDrivers->FillDrivers();
    FFrmConDrivers->exec();
}

void TDesignerWindows::RunUpdateSettings()
{
    if (!FSettings)
        return;
    TFrmUpdateSettings window(*FSettings, FFrmMain);
    window.exec();
}
