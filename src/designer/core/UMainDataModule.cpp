#include "UMainDataModule.h"

#include "UFileStreamer.h"
#include "ULabel.h"
#include "UPrintManQuorvel.h"
#include "UResultsetMan.h"
#include "UScript.h"
#include "USettings.h"
#include "UUIHandler.h"

#include <QAction>
#include <QCoreApplication>
#include <QInputEvent>
#include <QMouseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

TMainDataModule::TMainDataModule(TSettings* settings, TDesignerUi* ui, QObject* parent)
    : TMainDataModule(settings, ui, parent, TDataModuleBuild::Designer)
{
}

TMainDataModule::TMainDataModule(TDataModuleBuild build, TDesignerUi* ui, QObject* parent)
    : TMainDataModule(nullptr, ui, parent, build)
{
}

TMainDataModule::TMainDataModule(TSettings* settings, TDesignerUi* ui, QObject* parent, TDataModuleBuild build)
    : QObject(parent)
    , FBuild(build)
    , FSettings(settings)
    , FOwnUi(ui ? nullptr : std::make_unique<THeadlessDesignerUi>())
    , FUi(ui ? ui : FOwnUi.get())
    , FActions(new TActionCatalog(this))
    , FStreamer(&GetFileStreamer())
    , FScripting(&GetScripting())
    , FPrintManager(&GetPrintManager())
{
    FDataSet.Connection = &FConnection;
    // Each document takes the program's result-set manager over the main
    // data set and gives it back when it is destroyed.
    TGLabel::SetResultSetManagerHooks([this] { return GetResultSetManager(&FDataSet); },
                                      [](TResultSetManager*) { FreeResultSetManager(); });
    SetDesignerCallbacks(this);

    FNeedsList = std::make_unique<TActionsNeedsList>();
    for (int i = 0; i < kRegisteredActionCount; ++i)
        FNeedsList->Add(FActions->Action(TActionId(i)), ActionDef(TActionId(i)).Needs);
    connectActions();
    FAlive = true;
    SetNeedsState(kInitialNeedsState);
    // The design surface asks for the modifiers of the last key or click
    // (Alt-drag and friends), wherever in the program that input went.
    if (FBuild == TDataModuleBuild::Designer && QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

TMainDataModule::~TMainDataModule()
{
    FAlive = false;
    // The open document goes as a close would take it: its constants
    // with it.
    if (FLabel)
        FScripting->ClearConstants();
    FBuilder.reset();
    FLabel.reset();
    FConnection.Close();
    TGLabel::SetResultSetManagerHooks({}, {});
    SetDesignerCallbacks(nullptr);
}

// ---------------------------------------------------------------- state word

void TMainDataModule::SetNeedsState(uint32_t word)
{
    FState = word & 0xFFFF;
    if (!FNeedsList)
        return;
    for (int i = 0; i < FNeedsList->Count(); ++i) {
        const TActionNeeds& n = FNeedsList->GetItem(i);
        n.Action->setEnabled(ActionEnabledFor(FState, n.Needs));
    }
}

void TMainDataModule::setBits(uint32_t bits, bool on) { SetNeedsState(WithBits(FState, bits, on)); }

bool TMainDataModule::IsEnabled(TActionId id) const { return FActions->Action(id)->isEnabled(); }

bool TMainDataModule::Trigger(TActionId id)
{
    QAction* a = FActions->Action(id);
    if (!a->isEnabled())
        return false;
    a->trigger();
    return true;
}

void TMainDataModule::connectActions()
{
    using A = TActionId;
    const auto on = [this](A id, auto fn) { connect(FActions->Action(id), &QAction::triggered, this, fn); };
    on(A::ActionPageSettings, [this] { PageSettings(); });
    on(A::ActionNewFile, [this] { NewFile(); });
    on(A::ActionCloseFile, [this] { CloseFile(); });
    on(A::ActionSaveFile, [this] { SaveFile(); });
    on(A::ActionSaveFileAs, [this] { SaveFileAs(); });
    on(A::ActionFileOpen, [this] { FileOpen(); });
    on(A::ActionFormatObject, [this] { FormatObject(); });
    on(A::ActionDelSelObjects, [this] { DelSelObjects(); });
    on(A::ActionObjCut, [this] { ObjCut(); });
    on(A::ActionObjCopy, [this] { ObjCopy(); });
    on(A::ActionObjPaste, [this] { ObjPaste(TPasteOrigin::Pointer); });
    on(A::ActionDelSingleobj, [this] { DelSingleObj(); });
    on(A::ActionCancelSel, [this] { CancelSelection(); });
    on(A::ActionObjPasteStyle, [this] { ObjPasteStyle(); });
    on(A::ActionSelAllObj, [this] { SelectAll(); });
    on(A::ActionUndo, [this] { Undo(); });
    on(A::ActionRedo, [this] { Redo(); });
    on(A::ActionAlignToGrid, [this] { AlignToGrid(); });
    on(A::ActionZoomIn, [this] { ZoomBy(0.25); });
    on(A::ActionZoomOut, [this] { ZoomBy(-0.25); });
    on(A::ActionBringToFront, [this] { ChangeDrawingOrder(TDrawingOrder::BringToFront); });
    on(A::ActionBringUp, [this] { ChangeDrawingOrder(TDrawingOrder::BringUp); });
    on(A::ActionSendDown, [this] { ChangeDrawingOrder(TDrawingOrder::SendDown); });
    on(A::ActionSendToBack, [this] { ChangeDrawingOrder(TDrawingOrder::SendToBack); });
    const A align[] = {A::ActionAlignLeft,       A::ActionAlignRight,      A::ActionAlignTop,
                       A::ActionAlignBottom,     A::ActionAlignCenterHorz, A::ActionAlignCenterVert,
                       A::ActionAlignWidths,     A::ActionAlignHeights,    A::ActionAlignSizes};
    for (int mode = 0; mode < 9; ++mode)
        on(align[mode], [this, mode] { AlignSelection(mode); });
    on(A::ActionScreenShot, [this] { ScreenShot(); });
    on(A::ActionLabelSettings, [this] { LabelSettings(); });
    on(A::ActionPrint, [this] { PrintLabel(TPrintKind::Printer); });
    on(A::ActionPreview, [this] { PrintLabel(TPrintKind::Preview); });
    on(A::ActionPrintEPL, [this] { PrintLabel(TPrintKind::EPL2); });
    on(A::actionPrintZpl2, [this] { PrintLabel(TPrintKind::ZPL2); });
    on(A::ActionPrintPPLA, [this] { PrintLabel(TPrintKind::PPLA); });
    on(A::ActionCheckPictures, [this] { CheckPictures(); });
    on(A::ActionTryConnect, [this] { TryConnect(true); });
    on(A::ActionDisconnect, [this] { Disconnect(); });
    on(A::ActionSetupConnection, [this] { SetupConnection(); });
    on(A::ActionGetDB, [this] { GetDB(); });
    on(A::ActionConvertDB, [this] { ConvertDB(); });
    on(A::ActionSqlBuilder, [this] { SqlBuilder(); });
    on(A::ActionExecSQL, [this] { ExecSQL(); });
    on(A::ActionSingleTableQuery, [this] { SingleTableQuery(); });
    on(A::ActionDragRight, [this] { MoveByStep(1, 0); });
    on(A::ActionDragLeft, [this] { MoveByStep(-1, 0); });
    on(A::ActionDragTop, [this] { MoveByStep(0, -1); });
    on(A::ActionDragBottom, [this] { MoveByStep(0, 1); });
    on(A::ActionRotateZero, [this] { RotateSelection(0); });
    on(A::ActionRotate90, [this] { RotateSelection(1); });
    on(A::ActionRotate180, [this] { RotateSelection(2); });
    on(A::ActionRotate270, [this] { RotateSelection(3); });
    on(A::ActionDesignPreview, [this] { DesignPreview(); });
    on(A::actionDPNextRecord, [this] { DesignPreviewStep(true); });
    on(A::actionDPPrevRecord, [this] { DesignPreviewStep(false); });
    on(A::ActionLabelObjects, [this] { LabelObjects(); });
    // ActionUpdate has no command. The label information, constants,
    // settings, driver, update-settings and About windows attach their own
    // handlers; ActionExit belongs to the main window.
}

// ---------------------------------------------------------------- callbacks

void TMainDataModule::SetStatusText(int panel, const QString& text)
{
    if (FAlive && !compilerBuild())
        FUi->SetStatusText(panel, text);
}

void TMainDataModule::RefreshEditorFields()
{
    if (!compilerBuild())
        FUi->RefreshEditorFields();
}

bool TMainDataModule::ShowFormatDialog() { return FUi->RunFormatDialog(FFormatData); }

void TMainDataModule::BuildObjectContextMenu(QMenu& menu, TBasicObject* object)
{
    FUi->FillContextMenu(menu, ContextMenuEntries(object));
}

std::vector<TContextMenuEntry> TMainDataModule::ContextMenuEntries(const TBasicObject* object) const
{
    using A = TActionId;
    using E = TContextMenuEntry;
    const bool hit = object != nullptr;
    const auto item = [this](A id, bool needsObject) {
        E e;
        e.Action = id;
        e.Enabled = IsEnabled(id) && needsObject;
        return e;
    };
    const E separator{E::Separator, {}, {}, true, {}};
    E order{E::SubMenu, {}, QStringLiteral("Ordem"), hit, {}};
    for (A id : {A::ActionBringToFront, A::ActionBringUp, A::ActionSendDown, A::ActionSendToBack})
        order.Children.push_back(item(id, true));
    return {item(A::ActionFormatObject, hit),
            separator,
            item(A::ActionObjCut, hit),
            item(A::ActionObjCopy, hit),
            item(A::ActionObjPaste, true),
            item(A::ActionObjPasteStyle, hit),
            item(A::ActionAlignToGrid, hit),
            separator,
            order,
            item(A::ActionDelSelObjects, hit),
            separator,
            item(A::ActionSelAllObj, true),
            item(A::ActionCancelSel, true)};
}

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    TShiftState s = 0;
    if (modifiers & Qt::ShiftModifier)
        s |= ssShift;
    if (modifiers & Qt::AltModifier)
        s |= ssAlt;
    if (modifiers & Qt::ControlModifier)
        s |= ssCtrl;
    if (buttons & Qt::LeftButton)
        s |= ssLeft;
    if (buttons & Qt::RightButton)
        s |= ssRight;
    if (buttons & Qt::MiddleButton)
        s |= ssMiddle;
    return s;
}

bool TMainDataModule::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type t = event->type();
    const bool leftPress =
        t == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    if (t == QEvent::KeyPress || t == QEvent::KeyRelease || leftPress) {
        const auto* input = static_cast<QInputEvent*>(event);
        FShiftState = ShiftStateOf(input->modifiers(), leftPress ? Qt::LeftButton : Qt::NoButton);
    }
    return QObject::eventFilter(watched, event);
}

qint64 TMainDataModule::GetWorkingSetSize()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    if (parts.size() < 2)
        return 0;
    bool ok = false;
    const qint64 pages = parts[1].toLongLong(&ok);
    return ok ? pages * sysconf(_SC_PAGESIZE) : 0;
}

TUIHandler* TMainDataModule::Surface() const
{
    return FLabel ? static_cast<TUIHandler*>(FLabel->DesignSurface()) : nullptr;
}

// ---------------------------------------------------------------- settings

template <class T, class Read>
T TMainDataModule::readSetting(const char* section, const char* key, T def, Read read) const
{
    if (!FSettings)
        return def;
    FSettings->SelectSection(QString::fromLatin1(section));
    const T v = (FSettings->*read)(QString::fromLatin1(key), def);
    FSettings->SelectSection();
    return v;
}

bool TMainDataModule::readBool(const char* section, const char* key, bool def) const
{
    return readSetting(section, key, def, &TSettings::ReadBool);
}

int TMainDataModule::readInt(const char* section, const char* key, int def) const
{
    return readSetting(section, key, def, &TSettings::ReadInteger);
}

double TMainDataModule::readFloat(const char* section, const char* key, double def) const
{
    return readSetting(section, key, def, &TSettings::ReadFloat);
}

QString TMainDataModule::LastLabelFolder() const
{
    QStringList candidates;
    if (FLabel && !FLabel->FileName.isEmpty())
        candidates << FLabel->FileName;
    if (FSettings) {
        FSettings->LoadRecentFiles();
        candidates << FSettings->RecentFiles;
    }
    for (const QString& file : candidates) {
        const QFileInfo info(file);
        if (info.absoluteDir().exists())
            return info.absolutePath();
    }
    return QDir::homePath();
}

void TMainDataModule::rememberRecentFile(const QString& path)
{
    if (!FSettings)
        return;
    // The stored list is the one to extend: saving writes the whole list.
    FSettings->LoadRecentFiles();
    FSettings->AddRecentFile(path);
    FSettings->SaveRecentFiles();
}
