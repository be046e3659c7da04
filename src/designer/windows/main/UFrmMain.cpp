#include "UFrmMain.h"

#include "UActionIcons.h"

#include "UActionCatalog.h"
#include "UConst.h"
#include "UFraEditor.h"
#include "UFraSplash.h"
#include "UMainDataModule.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStatusTipEvent>

#include <algorithm>

namespace {

using A = TActionId;
constexpr A kSep = A(-1);

struct TMenuDef {
    const char* Caption;
    std::initializer_list<A> Items;
};

const TMenuDef kMenus[] = {
    {"&Arquivo",
     {A::ActionNewFile, A::ActionFileOpen, kSep, A::ActionSaveFile, A::ActionSaveFileAs, kSep, A::ActionPageSettings,
      A::actionInfoEtiqueta, kSep, A::ActionCloseFile, A::ActionExit}},
    {"&Editar",
     {A::ActionFormatObject, kSep, A::ActionObjCut, A::ActionObjCopy, A::ActionObjPaste, A::ActionObjPasteStyle,
      A::ActionAlignToGrid, kSep, A::ActionDelSelObjects, A::ActionDelSingleobj, kSep, A::ActionUndo, A::ActionRedo,
      kSep, A::ActionSelAllObj, A::ActionCancelSel}},
    {"E&tiqueta",
     {A::ActionGlobalConsts, A::ActionPreview, A::ActionLabelObjects, A::ActionCheckPictures, kSep, A::ActionPrint,
      A::ActionPrintEPL, A::ActionPrintPPLA, A::actionPrintZpl2, kSep, A::ActionLabelSettings}},
    {"&Banco de Dados", {A::ActionSetupConnection, A::ActionTryConnect, A::ActionDisconnect}},
    {"&Ferramentas", {A::ActionConfigDrivers, A::ActionConvertDB, A::ActionUpdateSettings, kSep, A::ActionGeneralSettings}},
    {"Aj&uda", {A::ActionUpdate, kSep, A::ActionAbout}},
};

} // namespace

TFrmMain::TFrmMain(TSettings* settings, QWidget* parent) : QMainWindow(parent), FSettings(settings)
{
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(QString::fromUtf8(kProgramTitle));
    setMinimumSize(640, 480);
    FPages = new QStackedWidget(this);
    setCentralWidget(FPages);
    const int widths[3] = {470, 325, 50};
    for (int i = 0; i < 3; ++i) {
        FPanels[i] = new QLabel(this);
        // The position panel keeps room for its longest text in the
        // desktop's font.
        const int room = i == 1 ? FPanels[i]->fontMetrics().horizontalAdvance(
                                      QStringLiteral("X: 000.00 mm, Y 000.00 mm / L: 000.00 mm, A: 000.00 mm")) + 12
                                : 0;
        FPanels[i]->setFixedWidth(std::max(widths[i], room));
        FPanels[i]->setIndent(4);
        statusBar()->addWidget(FPanels[i]);
    }
    resize(887, 540 + menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
}

TFrmMain::~TFrmMain() { releaseEditor(); }

void TFrmMain::SetModule(TMainDataModule* module)
{
    FModule = module;
    TActionCatalog& actions = module->Actions();
    buildMenu(actions);
    // Every command's key works anywhere in the window; a focused text
    // input still keeps its own editing keys (Qt asks it first).
    for (QAction* a : actions.All()) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    // The paste key pastes at the label's origin, the menu item and the
    // button at the pointer: the key gets a shortcut of its own, and the
    // action only shows it.
    QAction* paste = actions.Action(A::ActionObjPaste);
    const QKeySequence pasteKey = paste->shortcut();
    paste->setShortcut(QKeySequence());
    paste->setText(paste->text() + QLatin1Char('\t') + pasteKey.toString(QKeySequence::NativeText));
    auto* pasteShortcut = new QShortcut(pasteKey, this);
    connect(pasteShortcut, &QShortcut::activated, this, [this, paste] {
        if (paste->isEnabled())
            FModule->ObjPaste(TPasteOrigin::Shortcut);
    });

    GiveActionsTheirLooks(actions);
    connect(actions.Action(A::ActionExit), &QAction::triggered, this, &QWidget::close);
}

void TFrmMain::buildMenu(TActionCatalog& actions)
{
    for (const TMenuDef& m : kMenus) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(m.Caption));
        for (A id : m.Items) {
            if (id == kSep)
                menu->addSeparator();
            else
                menu->addAction(actions.Action(id));
        }
    }
}

void TFrmMain::FormShow(const QStringList& arguments)
{
    showMaximized();
    if (arguments.isEmpty() || !QFileInfo(arguments.first()).isFile() || !FModule) {
        ShowStartPage();
        return;
    }
    FModule->OpenLabelFile(arguments.first());
}

void TFrmMain::releaseEditor()
{
    if (!FEditor)
        return;
    // The editor may be in the middle of its own event (its close button):
    // it forgets the surface now and goes when the event is over.
    FEditor->DetachUIHandler();
    FEditor->hide();
    FPages->removeWidget(FEditor);
    FEditor->deleteLater();
    FEditor = nullptr;
}

void TFrmMain::ShowStartPage()
{
    releaseEditor();
    if (!FSplash) {
        std::vector<QAction*> buttons;
        if (FModule)
            for (A id : {A::ActionExit, A::ActionFileOpen, A::ActionGeneralSettings, A::ActionNewFile, A::ActionConvertDB})
                buttons.push_back(FModule->Actions().Action(id));
        FSplash = new TFraSplash(buttons, FSettings, FPages);
        FSplash->OpenFile = [this](const QString& path) { return FModule && FModule->OpenLabelFile(path); };
        FPages->addWidget(FSplash);
    }
    FPages->setCurrentWidget(FSplash);
    FSplash->show();
}

void TFrmMain::ShowEditor(TUIHandler& surface)
{
    releaseEditor();
    if (FSplash)
        FSplash->hide();
    FEditor = new TFraEditor(FModule->Actions(), FSettings, FPages);
    FPages->addWidget(FEditor);
    FPages->setCurrentWidget(FEditor);
    FEditor->show();
    FEditor->AttachUIHandler(&surface);
}

void TFrmMain::SetStatusText(int panel, const QString& text)
{
    if (panel == 0)
        FMessage = text;
    if (panel >= 0 && panel < 3)
        FPanels[panel]->setText(text);
}

bool TFrmMain::event(QEvent* event)
{
    // The long part of the hint under the pointer goes to the first panel
    // while it is shown; the panel's message comes back afterwards.
    if (event->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        FPanels[0]->setText(tip.isEmpty() ? FMessage : tip);
        return true;
    }
    return QMainWindow::event(event);
}

QString TFrmMain::StatusText(int panel) const { return panel >= 0 && panel < 3 ? FPanels[panel]->text() : QString(); }

void TFrmMain::closeEvent(QCloseEvent* event)
{
    if (FModule && !FModule->QueryCloseProgram(QString::fromUtf8(kExitPrompt))) {
        event->ignore();
        return;
    }
    event->accept();
}
