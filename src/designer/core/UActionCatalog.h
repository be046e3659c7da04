#pragma once

// Every designer command as a QAction, built from one table: name,
// category, caption, shortcut, image index, needs mask and a theme icon.
// The table's order is the registration order of the needs list; the last
// two entries (About, Exit) are not registered and stay enabled.

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QAction;

enum class TActionId : int {
    ActionPageSettings,
    actionInfoEtiqueta,
    ActionNewFile,
    ActionCloseFile,
    ActionSaveFile,
    ActionSaveFileAs,
    ActionFileOpen,
    ActionFormatObject,
    ActionDelSelObjects,
    ActionObjCut,
    ActionObjCopy,
    ActionObjPaste,
    ActionDelSingleobj,
    ActionCancelSel,
    ActionObjPasteStyle,
    ActionSelAllObj,
    ActionUndo,
    ActionRedo,
    ActionAlignToGrid,
    ActionZoomIn,
    ActionZoomOut,
    ActionBringToFront,
    ActionBringUp,
    ActionSendDown,
    ActionSendToBack,
    ActionAlignLeft,
    ActionAlignRight,
    ActionAlignTop,
    ActionAlignBottom,
    ActionAlignCenterHorz,
    ActionAlignCenterVert,
    ActionAlignSizes,
    ActionAlignWidths,
    ActionAlignHeights,
    ActionScreenShot,
    ActionLabelSettings,
    ActionPrint,
    ActionPreview,
    ActionPrintEPL,
    actionPrintZpl2,
    ActionPrintPPLA,
    ActionCheckPictures,
    ActionGlobalConsts,
    ActionTryConnect,
    ActionDisconnect,
    ActionSetupConnection,
    ActionGetDB,
    ActionGeneralSettings,
    ActionConvertDB,
    ActionConfigDrivers,
    ActionSqlBuilder,
    ActionExecSQL,
    ActionSingleTableQuery,
    ActionDragRight,
    ActionDragLeft,
    ActionDragTop,
    ActionDragBottom,
    ActionRotateZero,
    ActionRotate90,
    ActionRotate180,
    ActionRotate270,
    ActionDesignPreview,
    actionDPNextRecord,
    actionDPPrevRecord,
    ActionUpdate,
    ActionUpdateSettings,
    ActionLabelObjects,
    // Not registered: never disabled by the state word.
    ActionAbout,
    ActionExit,
};

inline constexpr int kRegisteredActionCount = int(TActionId::ActionLabelObjects) + 1;
inline constexpr int kActionCount = int(TActionId::ActionExit) + 1;

struct TActionDef {
    TActionId Id;
    const char* Name;     // object name of the action
    const char* Category; // category in menus and tool bars
    const char* Caption;  // with the "&" accelerator
    const char* Shortcut; // portable key text, empty for none
    int Image;            // index of the command image, -1 for none
    uint16_t Needs;       // needs mask
    const char* Icon;     // freedesktop icon name standing in for the image
};

// The whole table, in registration order, About and Exit last.
const std::array<TActionDef, kActionCount>& ActionTable();
const TActionDef& ActionDef(TActionId id);

class TActionCatalog : public QObject {
    Q_OBJECT
public:
    explicit TActionCatalog(QObject* parent = nullptr);
    ~TActionCatalog() override;

    QAction* Action(TActionId id) const { return FActions[size_t(id)]; }
    // The action of that object name, or nullptr.
    QAction* Find(const QString& name) const;
    TActionId IdOf(const QAction* action) const;
    const std::array<QAction*, kActionCount>& All() const { return FActions; }

private:
    std::array<QAction*, kActionCount> FActions{};
};

// ---- needs list -----------------------------------------------------------------

struct TActionNeeds {
    QAction* Action = nullptr;
    uint16_t Needs = 0;
};

class TActionsNeedsList {
public:
    void Add(QAction* action, uint16_t needs);
    int Count() const { return int(FItems.size()); }
    const TActionNeeds& GetItem(int index) const { return *FItems.at(size_t(index)); }

private:
    std::vector<std::unique_ptr<TActionNeeds>> FItems;
};
