#pragma once

// "Criar consulta SQL": the window over the query builder model. The
// palette of tables, the table area with its windows and relation lines,
// the condition rows, the query editor and the result grid.

#include "UQueryBuilderModel.h"

#include <QDialog>
#include <QMdiArea>

#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMdiSubWindow;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QVBoxLayout;
class TFraCondition;
class TFrmTable;
class TMainDataModule;

inline constexpr char kTableMime[] = "application/x-ravuna-query-table";

// The table area: takes tables dropped from the palette and draws the
// relation lines under the table windows.
class TTableArea : public QMdiArea {
    Q_OBJECT
public:
    TTableArea(TQueryBuilderModel& model, QWidget* parent = nullptr);
    // The end of a relation line at a window's field.
    TRelationLineEnd Measure(int window, const QString& field) const;
    std::vector<TRelationLine> Lines() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TQueryBuilderModel& FModel;
};

class TFrmSqlBuilder : public QDialog {
    Q_OBJECT
public:
    // `module` gives the designer's actions, result and constants.
    TFrmSqlBuilder(TQueryBuilderModel& model, TMainDataModule* module, QWidget* parent = nullptr);
    ~TFrmSqlBuilder() override;

    TQueryBuilderModel& Model() const { return FModel; }
    TTableArea* TableArea() const { return scbFormsContainer; }
    TFrmTable* TableWindow(const QString& table) const;
    QMdiSubWindow* SubWindow(const QString& table) const;
    const std::vector<TFraCondition*>& ConditionRows() const { return FRowWidgets; }
    QTabWidget* Pages() const { return FPages; }
    QTableWidget* ResultGrid() const { return FGrid; }
    QListWidget* Palette() const { return catTables; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    QWidget* buildWizardPage();
    QWidget* buildQueryPage();
    QWidget* buildResultPage();
    void addWindow(int window);
    void removeWindow(int window);
    void refreshPalette();
    void rebuildRows();
    void refreshResult();
    void fillConstantsMenu();
    void popupConstants(TFraCondition* row);
    void findCondition(const QString& table, const QString& field);
    std::vector<int> selectedRows() const;
    void syncWindowState();
    void alignConditionHeader();

    TQueryBuilderModel& FModel;
    TMainDataModule* FModule;
    QTabWidget* FPages;
    QListWidget* catTables;
    QLineEdit* edtFilter;
    TTableArea* scbFormsContainer;
    QScrollArea* scbConditions;
    QWidget* FConditionArea;
    class QHBoxLayout* FHeaderLayout;
    QWidget* FRowsHost;
    QVBoxLayout* FRowsLayout;
    QCheckBox* chkSortedFields;
    QCheckBox* chkPrefixTableAlias;
    QPlainTextEdit* redtQuery;
    QLabel* lblLabelCount;
    QTableWidget* FGrid;
    QPushButton* btnExecute;
    QPushButton* btnCloseResQuery;
    QPushButton* btnGenSelCondition;
    QPushButton* btnPrintSelection;
    QPushButton* btnRemovePrintSel;
    QPushButton* btnDesignPreview;
    QCheckBox* chkAlpha;
    class QStatusBar* FStatus;
    QMenu* FConstantsMenu;
    TFraCondition* FConstantsTarget = nullptr;
    std::vector<TFrmTable*> FTables;
    std::vector<TFraCondition*> FRowWidgets;
    bool FSettingText = false;
};

// The builder of one label document: the model the data module drives and
// the window that shows it, freed together.
class TSqlBuilderDocument : public TQueryBuilderModel {
    Q_OBJECT
public:
    TSqlBuilderDocument(TResultSetManager* manager, TMainDataModule* module, QWidget* parent);
    ~TSqlBuilderDocument() override;
    TFrmSqlBuilder& Window() const { return *FWindow; }
    // Shows the window modally; nothing when it already shows.
    void Run();

private:
    std::unique_ptr<TFrmSqlBuilder> FWindow;
};

// The two calls the designer's UI makes: a new document's builder, and
// showing it.
std::unique_ptr<TQueryBuilderLink> CreateSqlBuilderWindow(TResultSetManager* manager, TMainDataModule* module,
                                                          QWidget* parent);
void RunSqlBuilderWindow(TQueryBuilderLink& builder);
