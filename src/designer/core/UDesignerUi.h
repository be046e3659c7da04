#pragma once

// The one way the designer's data module reaches the screen. The designer's
// windows implement it; THeadlessDesignerUi is the implementation without
// windows (the compiler builds on it, tests script it).

#include "UDesignerModels.h"

#include <QPoint>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QMenu;
struct TFormatDialogData;
class TPageRangeDialogLink;
class TPreviewPageSink;
class TPrintDialogLink;
class TPrintProgressModel;
class TSqlConnection;
class TUIHandler;
struct TThermalPrintServices;
enum class TActionId : int;

enum class TAskAnswer { Yes, No, Cancel };
enum class TMessageIcon { Error, Question, Warning, Information };

// One entry of the design surface's context menu.
struct TContextMenuEntry {
    enum Kind { Item, Separator, SubMenu };
    Kind EntryKind = Item;
    TActionId Action{};      // Item
    QString Caption;         // SubMenu
    bool Enabled = true;
    std::vector<TContextMenuEntry> Children; // SubMenu
};

class TDesignerUi {
public:
    virtual ~TDesignerUi() = default;

    // ---- messages
    // An empty caption takes the caption of the icon.
    virtual void Message(const QString& text, const QString& caption, TMessageIcon icon) = 0;
    virtual TAskAnswer AskYesNoCancel(const QString& text, const QString& caption, TAskAnswer defaultButton) = 0;

    // ---- files; an empty result means cancelled
    virtual QString PickOpenFile(const QString& title, const QString& filter) = 0;
    virtual QString PickSaveFile(const QString& title, const QString& filter, const QString& defaultSuffix) = 0;

    // ---- modal dialogs on their models; true when left with OK
    virtual bool RunPageSettings(TPage& page) = 0;
    virtual bool RunLabelSettings(TLabelSettingsValues& values) = 0;
    virtual bool RunFormatDialog(TFormatDialogData& data) = 0;
    // The connection window on the main connection.
    virtual bool RunConnectionSetup(TSqlConnection& connection) = 0;
    virtual bool RunSingleTableSelect(const QStringList& tables, QString& chosen) = 0;
    // The query builder window, modal; nothing when it already shows.
    virtual void RunQueryBuilder(TQueryBuilderLink& builder) = 0;
    // The builder of a new document (its window, when there is one).
    virtual std::unique_ptr<TQueryBuilderLink> CreateQueryBuilder(TResultSetManager* manager) = 0;

    // ---- main window
    virtual void SetStatusText(int panel, const QString& text) = 0;
    virtual void SetCaption(const QString& caption) = 0;
    virtual void ShowStartPage() = 0;
    // Frees the old editor frame, places a new one and attaches the
    // document's design surface to it.
    virtual void ShowEditor(TUIHandler& surface) = 0;
    virtual void RefreshEditorFields() = 0;
    virtual void ShowObjectList() = 0;
    // Renders the context-menu entries into the design surface's menu.
    virtual void FillContextMenu(QMenu& menu, const std::vector<TContextMenuEntry>& entries) = 0;
    // The last mouse position over the page image, in image pixels.
    virtual QPoint DesignPointer() const = 0;
    // Lets pending window events run.
    virtual void ProcessEvents() = 0;
    // Starts a program beside the designer without waiting.
    virtual void StartDetached(const QString& program, const QStringList& arguments) = 0;

    // ---- printing
    // The non-modal progress window of one print, mirroring the model.
    virtual void ShowProgress(TPrintProgressModel& progress) = 0;
    virtual void CloseProgress() = 0;
    virtual TThermalPrintServices ThermalServices() = 0;
    // nullptr: the platform's print dialog.
    virtual TPrintDialogLink* PrintDialog() = 0;
    virtual TPreviewPageSink& PreviewPages() = 0;
    // nullptr: the page-range window of the print preview.
    virtual TPageRangeDialogLink* PageRangeDialog() = 0;
    virtual void ShowPreview() = 0;
    virtual void ClearPreviewPages() = 0;
    // The picture check window in its choosing state; `advanced` is the
    // second method. False when not left with OK.
    virtual bool ChoosePictureCheck(bool& advanced) = 0;
    virtual void ShowPictureCheckResult(const QStringList& lines) = 0;
};

// No windows: messages go through the platform's message box routine
// (which presses the default button when there is no display), dialogs
// are left as cancelled, the main window's parts do nothing, previews are
// kept in memory and printer settings use the targets' own dialogs.
class THeadlessDesignerUi : public TDesignerUi {
public:
    THeadlessDesignerUi();
    ~THeadlessDesignerUi() override;

    void Message(const QString& text, const QString& caption, TMessageIcon icon) override;
    TAskAnswer AskYesNoCancel(const QString& text, const QString& caption, TAskAnswer defaultButton) override;
    QString PickOpenFile(const QString&, const QString&) override { return {}; }
    QString PickSaveFile(const QString&, const QString&, const QString&) override { return {}; }
    bool RunPageSettings(TPage&) override { return false; }
    bool RunLabelSettings(TLabelSettingsValues&) override { return false; }
    bool RunFormatDialog(TFormatDialogData&) override { return false; }
    bool RunConnectionSetup(TSqlConnection&) override { return false; }
    bool RunSingleTableSelect(const QStringList&, QString&) override { return false; }
    void RunQueryBuilder(TQueryBuilderLink&) override {}
    std::unique_ptr<TQueryBuilderLink> CreateQueryBuilder(TResultSetManager* manager) override;
    void SetStatusText(int, const QString&) override {}
    void SetCaption(const QString&) override {}
    void ShowStartPage() override {}
    void ShowEditor(TUIHandler&) override {}
    void RefreshEditorFields() override {}
    void ShowObjectList() override {}
    void FillContextMenu(QMenu&, const std::vector<TContextMenuEntry>&) override {}
    QPoint DesignPointer() const override { return {}; }
    void ProcessEvents() override;
    void StartDetached(const QString& program, const QStringList& arguments) override;
    void ShowProgress(TPrintProgressModel&) override {}
    void CloseProgress() override {}
    TThermalPrintServices ThermalServices() override;
    TPrintDialogLink* PrintDialog() override { return nullptr; }
    TPreviewPageSink& PreviewPages() override;
    TPageRangeDialogLink* PageRangeDialog() override { return nullptr; }
    void ShowPreview() override {}
    void ClearPreviewPages() override;
    bool ChoosePictureCheck(bool&) override { return false; }
    void ShowPictureCheckResult(const QStringList&) override {}

private:
    std::unique_ptr<class TPreviewPageList> FPages;
};
