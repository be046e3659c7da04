#pragma once

// The visual query builder without its window: the table windows with
// their ticks and places, the condition rows, the relation rules, the
// alias rule, the layout element "sql-builder-wizard", the IN condition
// made of result rows and the geometry of the relation lines. Every edit
// goes into the label's data structure; the window only renders this model
// and forwards the user's gestures, so the designer and the compiler use
// the same rules with or without a display.

#include "UDesignerModels.h"
#include "UDesignerUi.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <pugixml.hpp>

#include <functional>
#include <vector>

class TCacheTable;
class TCondition;
class TDBStructure;
class TGLabel;
class TQueryResultSet;
class TResultSetManager;
class TScripting;

// One table window: its chosen table, its columns and their ticks, and its
// bounds inside the table area.
struct TQueryTableWindow {
    QString TableName;
    QStringList Columns;       // in the connection's order
    std::vector<bool> Ticked;  // one per column
    QRect Bounds;
};

// One condition row: the field's condition and the text typed into its
// condition box but not yet added.
struct TQueryConditionRow {
    TCondition* Condition = nullptr;
    QString Name;    // "TFraCondition" + counter
    QString BoxText;
};

// Where one end of a relation line starts, as the window measures it.
struct TRelationLineEnd {
    QRect Window;         // outer bounds of the table window, table-area pixels
    int ListTop = 0;      // the list's top edge, table-area pixels
    int EntryTop = 0;     // the entry's top, list pixels (negative when scrolled away above)
    int EntryHeight = 16;
    int ListHeight = 0;   // visible height of the list
    int FrameExtra = 0;   // outer height minus client height of the window
};

// A relation line: two points on the windows' sides, each with a stub.
struct TRelationLine {
    QPoint Source, SourceStub, TargetStub, Target;
};

class TQueryBuilderModel : public QObject, public TQueryBuilderLink {
    Q_OBJECT
public:
    static constexpr int kEntryHeight = 16;
    static constexpr int kMinTableWidth = 146;
    static constexpr int kMinTableHeight = 101;
    static constexpr int kDefaultTableWidth = 170;
    static constexpr int kMinWidth = 840;
    static constexpr int kMinHeight = 480;

    enum class TPage { Wizard, Query, Result };
    enum class TGenerateResult { Generated, TablesNotRelated, NothingChosen };

    // `manager` is the label's result-set manager (not owned, may be null).
    explicit TQueryBuilderModel(TResultSetManager* manager, QObject* parent = nullptr);
    ~TQueryBuilderModel() override;

    // What the builder reads besides the structure; none is owned and each
    // may be absent. Messages without a UI go nowhere.
    void SetUi(TDesignerUi* ui) { FUi = ui; }
    void SetResult(TQueryResultSet* result) { FResult = result; }
    void SetScripting(TScripting* scripting) { FScripting = scripting; }
    void SetLabel(TGLabel* label) { FLabel = label; }
    // Runs the designer's query (the "Executar consulta SQL" action).
    std::function<void()> ExecuteQuery;

    TDBStructure* Structure() const;
    TResultSetManager* Manager() const { return FManager; }
    TQueryResultSet* Result() const { return FResult; }

    // ---- window
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    bool Maximized() const { return FMaximized; }
    void SetWindowState(int width, int height, bool maximized);
    // The table area's height caps a new window's height.
    void SetAreaHeight(int height) { FAreaHeight = height; }

    // ---- palette
    QStringList PaletteTables() const;
    QString Filter() const { return FFilter; }
    void SetFilter(const QString& filter);
    void LoadTableList();

    // ---- table windows
    int WindowCount() const { return int(FWindows.size()); }
    const TQueryTableWindow& Window(int i) const { return FWindows.at(size_t(i)); }
    // The new window's index, or -1 when the connection has no such table.
    int AddTableWindow(const QString& table, int x, int y);
    int FindTableWindow(const QString& table) const;
    void CloseTableWindow(int window);
    void SetWindowBounds(int window, const QRect& bounds);
    // The window's entries as its list shows them.
    QStringList ListEntries(int window) const;
    bool IsTicked(int window, const QString& field) const;
    // The user's tick or untick; a related field stays ticked. Returns the
    // entry's state afterwards.
    bool SetTicked(int window, const QString& field, bool ticked);
    void MarkAll(int window);
    // A column dragged from one window onto another's column: refused
    // (false) onto the same window or when no entry lies under the drop.
    bool CanDrop(int sourceWindow, int targetWindow) const;
    bool DropColumn(int sourceWindow, const QString& draggedField, int targetWindow, const QString& dropField);
    // "Remover relacionamento": false when nothing was removed.
    bool RemoveRelation(int window, const QString& field);
    bool AllTablesRelated() const;

    // ---- condition rows, in the order they were added (the top row is
    // the last one)
    int RowCount() const { return int(FRows.size()); }
    const TQueryConditionRow& Row(int i) const { return FRows.at(size_t(i)); }
    int FindConditionFrame(const QString& table, const QString& field) const;
    int RowOf(const TCondition* condition) const;
    void AddConditionFrame(TCondition* condition);
    void SetBoxText(int row, const QString& text);
    // "+": appends the box's text (when not blank) to the condition.
    bool AddConditionText(int row);
    // "-": deletes one of the condition's texts.
    bool DeleteConditionText(int row, int entry);
    void SetOrder(int row, int order);
    void SetGroup(int row, bool group);
    void SetAlias(int row, const QString& alias);
    // Leaving the alias edit: the alias is made a valid, unique name.
    QString AliasExit(int row);
    void MoveUp(int row);
    void MoveDown(int row);
    // The constants menu: "{$NAME}" per global constant, in list order.
    QStringList ConstantsMenu() const;
    void InsertConstant(int row, const QString& caption);

    // ---- options
    bool SortedFields() const { return FSorted; }
    void SetSorted(bool sorted);
    bool TablePrefix() const;
    void SetTablePrefix(bool prefix);

    // ---- query
    TGenerateResult GenerateSql();
    QString GetSqlText() const { return FQueryText.trimmed(); }

    // ---- result page
    bool CanExecute() const;
    bool ResultOpen() const;
    void CloseResult();
    // "Criar condição": the IN condition of the column's values in the
    // given result rows, put into the box of the row whose alias is the
    // column's name. Empty when nothing was made.
    QString CreateInCondition(int column, std::vector<int> rows);
    // The IN list of values of one column type.
    static QString InCondition(const QVariantList& values, int metaType);
    void MarkForPrinting(std::vector<int> rows);
    void RemovePrintSelection();
    qint64 LabelCount();

    // ---- relation lines
    // The line between two windows' entries.
    static TRelationLine LinePoints(const TRelationLineEnd& source, const TRelationLineEnd& target);
    // Every relation whose two tables have windows, in list order.
    std::vector<TRelationLine>
    RelationLines(const std::function<TRelationLineEnd(int window, const QString& field)>& measure) const;

    // ---- layout
    pugi::xml_node WriteLayout(pugi::xml_node parent) const;
    void RestoreLayout(pugi::xml_node element);
    bool HasPendingLayout() const;
    void ApplyPendingLayout();
    void SnapshotLayout();
    void ClearTables();

    // ---- the designer's interface
    QString QueryText() const override { return FQueryText; }
    void SetQueryText(const QString& sql) override;
    void ApplyKeptLayout() override { ApplyPendingLayout(); }
    void KeepLayoutAndClear() override;
    void ReloadTablePalette() override { LoadTableList(); }
    void UpdateResultButtons() override;
    QString BuildSingleTableQuery(const QString& table) override;
    void ShowResultPage() override { emit PageRequested(TPage::Result); }
    pugi::xml_node WriteXml(pugi::xml_node parent) override;
    void ReadXml(pugi::xml_node root) override;

signals:
    void PaletteChanged();
    void WindowAdded(int window);
    void WindowAboutToClose(int window);
    void WindowMoved(int window);
    void TicksChanged(int window);
    void RowsChanged();
    void RowChanged(int row);
    void RelationsChanged();
    void OptionsChanged();
    void QueryTextChanged();
    void ResultButtonsChanged();
    void WindowStateChanged();
    void PageRequested(TQueryBuilderModel::TPage page);
    void FlashRow(int row);

private:
    TCacheTable* chosenTable(int window) const;
    bool fieldRelated(const QString& table, const QString& field) const;
    void tickField(int window, int column);
    void removeRow(int row);
    void message(const QString& text, TMessageIcon icon) const;

    TResultSetManager* FManager;
    TDesignerUi* FUi = nullptr;
    TQueryResultSet* FResult = nullptr;
    TScripting* FScripting = nullptr;
    TGLabel* FLabel = nullptr;

    std::vector<TQueryTableWindow> FWindows;
    std::vector<TQueryConditionRow> FRows;
    int FFrameCounter = 0;
    bool FSorted = false;
    QString FFilter;
    QString FQueryText;
    int FWidth = 900;
    int FHeight = 600;
    bool FMaximized = false;
    int FAreaHeight = 4000;
    pugi::xml_document FPending;
    // The pending layout stands for tables that are not shown (read from
    // the file, or hidden by a disconnect) and is what a save writes.
    bool FPendingKept = false;
};
