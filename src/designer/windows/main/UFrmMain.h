#pragma once

// The designer's main window: the menu of the data module's actions, the
// three status panels, and either the start page or the editor of the
// open label.

#include <QMainWindow>
#include <QString>

class QLabel;
class QStackedWidget;
class TActionCatalog;
class TFraEditor;
class TFraSplash;
class TMainDataModule;
class TSettings;
class TUIHandler;

inline constexpr char kExitPrompt[] = "Existem modificações não salvas.\r\nSalvar antes de sair?";

class TFrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFrmMain(TSettings* settings, QWidget* parent = nullptr);
    ~TFrmMain() override;

    // The data module comes second in the window order.
    void SetModule(TMainDataModule* module);
    // Maximises and opens the first argument when it names a file.
    void FormShow(const QStringList& arguments);

    void ShowStartPage();
    void ShowEditor(TUIHandler& surface);
    void SetStatusText(int panel, const QString& text);
    QString StatusText(int panel) const;

    TFraEditor* Editor() const { return FEditor; }
    TFraSplash* Splash() const { return FSplash; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void buildMenu(TActionCatalog& actions);
    void releaseEditor();

    TSettings* FSettings;
    TMainDataModule* FModule = nullptr;
    QStackedWidget* FPages;
    TFraEditor* FEditor = nullptr;
    TFraSplash* FSplash = nullptr;
    QLabel* FPanels[3];
    QString FMessage; // the first panel's text while no hint is shown
};
