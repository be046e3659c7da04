#pragma once

// The database manager's main window: connect, list the tables, browse and
// edit one table with its edits held until confirmed, and run the table
// commands (open, close, new, alter, clear, drop, CSV and DBF import).

#include <QWidget>

#include <functional>

class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QTableView;
class QToolBar;
class QToolButton;
class QAction;

namespace dobrun {

class TMainDataModule;
class TfrmConexao;
class TFrmAddEditTable;
class TFrmCSVSettings;
class TfrmProgress;

class TFrmMain : public QWidget {
    Q_OBJECT
public:
    TFrmMain(TMainDataModule& dm, QWidget* parent = nullptr);
    ~TFrmMain() override;

    QGroupBox* grbConnexao;
    QLabel* imgMonitor;
    QLabel* imgArrConn;
    QLabel* imgServer;
    QPushButton* btnConectar;
    QGroupBox* grbTools;
    QToolBar* tbTableTools;
    QGroupBox* grbTableEdit;
    QListWidget* lstTables;
    QLabel* lblCurrentTable;
    QTableView* DBGridTable;
    QToolBar* DBNavigatorTable;
    QPushButton* btnCommit;
    QMenu* PopMenuTables;
    QAction* popItemAbrirTabela;
    QAction* popItemDelTabela;
    QAction* tbtnAbrirTabela;
    QAction* tbtnFecharTabela;
    QAction* tbtnNewTable;
    QAction* tbtnAlterTable;
    QAction* tbtnTruncTable;
    QAction* tbtnDelTabela;
    QAction* tbtnImportarDBF;
    QAction* tbtnImportarCSV;

    TfrmConexao* frmConexao;
    TFrmCSVSettings* frmCSVSettings;
    TfrmProgress* frmProgress;
    TFrmAddEditTable* frmAddEditTable;

    QString CurrentTable() const;
    void BindTableGrid(bool bind);
    void ResetTableView();
    bool CloseTable();
    void OpenSelectedTable();
    void DropSelectedTables(bool ask);
    void CapColumnWidths(int limit);
    bool TableExists(const QString& name) const;

    void btnConectarClick();
    void btnCommitClick();
    void tbtnTruncTableClick();
    void tbtnNewTableClick();
    void tbtnAlterTableClick();
    void tbtnImportarCSVClick();
    void tbtnImportarDBFClick();
    // The file the import dialogs would ask for; tests and the screenshot
    // driver answer it.
    std::function<QString(const QString& filter)> ChooseImportFile;

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // Close the table, ask for the file, run the import with the table
    // area disabled, then list the tables again.
    void runImport(const QString& filter, const std::function<void(const QString&)>& import);
    void updateConnectionState();
    void refillTables();
    void setLeftEnabled(bool enabled);
    void selectTable(const QString& name);
    template <class F>
    void guarded(F&& f);

    TMainDataModule& dm_;
    QWidget* leftPanel_;
};

} // namespace dobrun
