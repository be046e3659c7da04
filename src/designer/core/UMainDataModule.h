#pragma once

// The designer's command centre: the action-state word and the actions it
// enables, the one open label document with its design surface and query
// builder, the main database connection and the query result, and every
// document, editing, connection and print command. The label engine calls
// back into it through TDesignerCallbacks.
//
// It runs without settings (a null TSettings: every setting reads as its
// default and nothing is written) and without windows (a null TDesignerUi:
// THeadlessDesignerUi answers). The compiler builds it that way too, in
// its own build (TDataModuleBuild).

#include "UActionCatalog.h"
#include "UActionState.h"
#include "UConst.h"
#include "UDesignerCallbacks.h"
#include "UDesignerUi.h"
#include "UQueryResultSet.h"
#include "USqlConnection.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QMenu;
class TBaseDedicatePrint;
class TBasicObject;
class TFileStreamer;
class TGLabel;
struct TLabelFileParts;
class TPrintManager;
class TResultSetManager;
class TScripting;
class TSettings;
class TUIHandler;

inline constexpr char kLabelFileFilter[] = "Arquivos de Etiqueta (*.lfx)";
inline constexpr char kLabelFileSuffix[] = "lfx";

// Where a paste puts the pasted group: the shortcut key pastes at the
// label's origin, a menu item or button at the mouse pointer.
enum class TPasteOrigin { Shortcut, Pointer };

enum class TDrawingOrder { BringToFront, BringUp, SendDown, SendToBack };

enum class TPrintKind { Printer, Preview, EPL2, ZPL2, PPLA };
// How a print command ended: it ran to its end, was left at its settings
// or page-range window, was stopped by the progress window's abort button,
// or failed.
enum class TPrintOutcome { Printed, Cancelled, Aborted, Failed };

// The engine's shift state of Qt's modifier keys and held mouse buttons.
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);

// Who drives the module. The designer's build reads its settings and
// serves the designer's windows. The compiler's build has no settings and
// no designer windows; its caller opens, connects and prints by itself
// and learns of every failure:
//  - opening shows no box and passes the failure on (the exception as it
//    was thrown); an open label is replaced, not refused; no editor,
//    start page, caption, recent list, change of the modified flag or
//    automatic connect;
//  - connecting without a driver is a failure like any other; a
//    successful connect shows no box, loads no table list and marks the
//    label modified; a failed one never opens the connection window;
//  - prints write no log and no debug images; the preview asks for a
//    page range only when it has more than kPreviewRangeAskAbove pages,
//    and is shown once the run is over;
//  - the design surface never draws print results; status texts and
//    editor refreshes go nowhere.
enum class TDataModuleBuild { Designer, Compiler };

// The compiler's previews of at most this many pages show every page
// without asking for a range.
inline constexpr int kPreviewRangeAskAbove = 14;

class TMainDataModule : public QObject, public TDesignerCallbacks {
    Q_OBJECT
public:
    // Neither is owned; both may be null. The module installs itself as the
    // engine's designer callbacks until it is destroyed.
    explicit TMainDataModule(TSettings* settings, TDesignerUi* ui, QObject* parent = nullptr);
    // The given build without settings.
    TMainDataModule(TDataModuleBuild build, TDesignerUi* ui, QObject* parent = nullptr);
    ~TMainDataModule() override;

    TDataModuleBuild Build() const { return FBuild; }

    // ---- state word and actions
    void SetNeedsState(uint32_t word) override;
    uint32_t NeedsState() const override { return FState; }
    bool HasState(uint32_t bits) const { return (FState & bits) == bits; }
    TActionCatalog& Actions() { return *FActions; }
    const TActionsNeedsList& NeedsList() const { return *FNeedsList; }
    // Runs the action's command when the action is enabled.
    bool Trigger(TActionId id);
    bool IsEnabled(TActionId id) const;

    // ---- engine callbacks
    void SetStatusText(int panel, const QString& text) override;
    void BuildObjectContextMenu(QMenu& menu, TBasicObject* object) override;
    void RefreshEditorFields() override;
    void SetModified(bool modified) override { FModified = modified; }
    bool Modified() const override { return FModified; }
    TShiftState ShiftState() const override { return FShiftState; }
    TFormatDialogData& FormatDialog() override { return FFormatData; }
    bool ShowFormatDialog() override;

    // The modifier keys at the last key or left-button event.
    void SetShiftState(TShiftState state) { FShiftState = state; }
    // Installed on the application: keeps the shift state of every key
    // press, key release and left-button press. Never consumes the event.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The design surface's menu for a right click on `object` (nullptr:
    // empty area).
    std::vector<TContextMenuEntry> ContextMenuEntries(const TBasicObject* object) const;
    // Resident size of the process in bytes; 0 when it cannot be read.
    static qint64 GetWorkingSetSize();
    // Where the file dialogs start: the folder of the open label's file,
    // else of the label opened or saved last, else the user's home.
    QString LastLabelFolder() const;

    // ---- what the module holds
    TGLabel* Label() const { return FLabel.get(); }
    TUIHandler* Surface() const;
    TQueryBuilderLink* QueryBuilder() const { return FBuilder.get(); }
    TSqlConnection& MainConnection() { return FConnection; }
    TSqlDataSet& MainDataSet() { return FDataSet; }
    TQueryResultSet& QueryResult() { return FResult; }
    TFileStreamer& Streamer() const { return *FStreamer; }
    TScripting& Scripting() const { return *FScripting; }
    TPrintManager& PrintManager() const { return *FPrintManager; }
    TSettings* Settings() const { return FSettings; }
    TDesignerUi& Ui() const { return *FUi; }

    // ---- document commands
    void NewFile();
    void FileOpen();
    // False when the file could not be opened (the message was shown).
    // The compiler's build throws instead and always returns true.
    bool OpenLabelFile(const QString& path);
    // An empty name asks for one. False when nothing was saved.
    bool SaveLabelFile(const QString& name);
    void SaveFile();
    void SaveFileAs();
    // False when the label stays open (cancelled, failed save, printing).
    bool CloseFile();
    // The main window's close: asks with `prompt` when modified. False when
    // the program must keep running.
    bool QueryCloseProgram(const QString& prompt);
    void PageSettings();
    void LabelSettings();
    // The saved file's path, empty when nothing was saved.
    QString ScreenShot();

    // ---- editing commands
    void AlignSelection(int mode);
    void RotateSelection(int angle);
    void MoveSelection(double dx, double dy);
    // One grid step (or 1 mm without grid) in a direction: -1, 0 or +1.
    void MoveByStep(int horizontal, int vertical);
    void ChangeDrawingOrder(TDrawingOrder order);
    void AlignToGrid();
    void DelSelObjects();
    void DelSingleObj();
    void ObjCopy();
    void ObjCut();
    void ObjPaste(TPasteOrigin origin);
    void ObjPasteStyle();
    void Undo();
    void Redo();
    void ZoomBy(double delta);
    void SelectAll();
    void CancelSelection();
    void FormatObject();
    void LabelObjects();

    // ---- connection and query commands
    // The user's connect warns when no connection is configured; the
    // automatic one after opening a label stays quiet. The failure's
    // message when no connection was opened; nothing once connected.
    std::optional<QString> TryConnect(bool userStarted = true);
    void GetDB();
    void Disconnect();
    void ExecSQL();
    void SqlBuilder();
    void SingleTableQuery();
    void DesignPreview();
    void DesignPreviewStep(bool next);
    void ConvertDB();
    void SetupConnection();
    void ResetConnection();

    // ---- print commands
    // The failure's message when the print failed (its box was shown);
    // nothing when it ran, was cancelled or could not start.
    std::optional<QString> PrintLabel(TPrintKind kind);
    // How the last print command that ended went; a print started from
    // the preview of another does not replace the outer one's outcome.
    TPrintOutcome LastPrintOutcome() const { return FLastPrintOutcome; }
    void CheckPictures();
    bool Printing() const { return (FState & anPrinting) != 0; }

private:
    TMainDataModule(TSettings* settings, TDesignerUi* ui, QObject* parent, TDataModuleBuild build);
    bool compilerBuild() const { return FBuild == TDataModuleBuild::Compiler; }
    void connectActions();
    void setBits(uint32_t bits, bool on);
    template <class T, class Read>
    T readSetting(const char* section, const char* key, T def, Read read) const;
    bool readBool(const char* section, const char* key, bool def) const;
    int readInt(const char* section, const char* key, int def) const;
    double readFloat(const char* section, const char* key, double def) const;
    void rememberRecentFile(const QString& path);
    void setDocumentCaption();
    void createDocument();
    void discardDocument();
    // Discards the document with all it brought: constants, connection,
    // and the container's file name.
    void releaseDocument();
    TLabelFileParts fileParts() const;
    void saveSnapshot();
    void stepUndoList(bool back);
    void repaint();
    void showFocusedStatus();
    QString queryText() const;
    void reportPrintFailure(const QString& failure);
    // The print pattern: the failure's message when the run failed.
    // `onRan` runs after a run that was not cancelled, while the target
    // still exists. `outcome` tells how the run ended.
    std::optional<QString> runPrint(std::unique_ptr<TBaseDedicatePrint> target, bool countPrint,
                                    const std::function<void(TBaseDedicatePrint& target)>& onRan,
                                    TPrintOutcome& outcome);

    TDataModuleBuild FBuild;
    TSettings* FSettings;
    std::unique_ptr<TDesignerUi> FOwnUi;
    TDesignerUi* FUi;
    TActionCatalog* FActions; // child of the module
    std::unique_ptr<TActionsNeedsList> FNeedsList;
    uint32_t FState = 0;
    TShiftState FShiftState = 0;
    bool FModified = false;
    bool FAlive = false; // false while creating and destroying
    TPrintOutcome FLastPrintOutcome = TPrintOutcome::Printed;

    TFileStreamer* FStreamer;
    TScripting* FScripting;
    TPrintManager* FPrintManager;
    TSqlConnection FConnection;
    TSqlDataSet FDataSet;
    TQueryResultSet FResult;
    std::unique_ptr<TGLabel> FLabel;
    std::unique_ptr<TQueryBuilderLink> FBuilder;
    TFormatDialogData FFormatData;
};
