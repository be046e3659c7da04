#include "DesignerFixture.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>

using namespace designertest;
using A = TActionId;

namespace {

QStringList enabledNames(TMainDataModule& dm)
{
    QStringList out;
    for (QAction* a : dm.Actions().All())
        if (a->isEnabled())
            out << a->objectName();
    return out;
}

} // namespace

TEST(ActionCatalog, RegistrationOrderAndTheUnregisteredPair)
{
    const QStringList expected = QStringLiteral(
        "ActionPageSettings actionInfoEtiqueta ActionNewFile ActionCloseFile ActionSaveFile ActionSaveFileAs "
        "ActionFileOpen ActionFormatObject ActionDelSelObjects ActionObjCut ActionObjCopy ActionObjPaste "
        "ActionDelSingleobj ActionCancelSel ActionObjPasteStyle ActionSelAllObj ActionUndo ActionRedo "
        "ActionAlignToGrid ActionZoomIn ActionZoomOut ActionBringToFront ActionBringUp ActionSendDown "
        "ActionSendToBack ActionAlignLeft ActionAlignRight ActionAlignTop ActionAlignBottom ActionAlignCenterHorz "
        "ActionAlignCenterVert ActionAlignSizes ActionAlignWidths ActionAlignHeights ActionScreenShot "
        "ActionLabelSettings ActionPrint ActionPreview ActionPrintEPL actionPrintZpl2 ActionPrintPPLA "
        "ActionCheckPictures ActionGlobalConsts ActionTryConnect ActionDisconnect ActionSetupConnection ActionGetDB "
        "ActionGeneralSettings ActionConvertDB ActionConfigDrivers ActionSqlBuilder ActionExecSQL "
        "ActionSingleTableQuery ActionDragRight ActionDragLeft ActionDragTop ActionDragBottom ActionRotateZero "
        "ActionRotate90 ActionRotate180 ActionRotate270 ActionDesignPreview actionDPNextRecord actionDPPrevRecord "
        "ActionUpdate ActionUpdateSettings ActionLabelObjects")
                                   .split(u' ');
    TMainDataModule dm(nullptr, nullptr);
    ASSERT_EQ(dm.NeedsList().Count(), expected.size());
    for (int i = 0; i < dm.NeedsList().Count(); ++i)
        EXPECT_EQ(dm.NeedsList().GetItem(i).Action->objectName(), expected[i]) << i;
    EXPECT_EQ(dm.Actions().Action(A::ActionAbout)->text(), QStringLiteral("&Sobre..."));
    EXPECT_EQ(dm.Actions().Action(A::ActionExit)->text(), QStringLiteral("Sai&r"));
}

TEST(ActionCatalog, RowsKeepCaptionShortcutImageAndMask)
{
    struct Row {
        A id;
        const char* category;
        const char* caption;
        const char* shortcut;
        int image;
        uint16_t mask;
    };
    const Row rows[] = {
        {A::ActionPageSettings, "Arquivo", "Configurar &Página", "Ctrl+M", 0, 0x0001},
        {A::actionInfoEtiqueta, "Arquivo", "Informações da Etiqueta", "", 107, 0x0001},
        {A::ActionFileOpen, "Arquivo", "A&brir", "Ctrl+O", 36, 0x0002},
        {A::ActionDelSelObjects, "Editar", "Remover Objetos", "Shift+Del", 42, 0x0021},
        {A::ActionObjPaste, "Editar", "Colar", "Ctrl+V", 39, 0x0081},
        {A::ActionObjPasteStyle, "Editar", "Colar Estilo", "Ctrl+E", 40, 0x00A1},
        {A::ActionUndo, "Editar", "Desfazer", "Ctrl+Z", 44, 0x0400},
        {A::ActionRedo, "Editar", "Refazer", "Ctrl+Q", 45, 0x0800},
        {A::ActionAlignToGrid, "Editar", "Alinhar á Grade", "Ctrl+I", 41, 0x1021},
        {A::ActionZoomIn, "UI", "Mais Zoom", "F3", 1, 0x0001},
        {A::ActionSendToBack, "Ordem", "Enviar para Trás", "Shift+L", 51, 0x0021},
        {A::ActionAlignCenterVert, "Alinhar", "Alinhar ao Centro Vertical", "Shift+S", 53, 0x0021},
        {A::actionPrintZpl2, "Etiqueta", "Imprimir em ZPL II", "Ctrl+F7", 109, 0x0001},
        {A::ActionTryConnect, "Banco de Dados", "&Conectar", "", 72, 0x0009},
        {A::ActionDisconnect, "Banco de Dados", "&Desconectar", "", 74, 0x0005},
        {A::ActionGetDB, "Banco de Dados", "Atualizar", "", 76, 0x0004},
        {A::ActionConvertDB, "Ferramentas", "&Gerenciador Interbase / Firebird", "", 102, 0x0000},
        {A::ActionDragTop, "Mover", "Mover para cima", "Up", -1, 0x0021},
        {A::ActionRotateZero, "Girar", "0º", "Shift+0", 115, 0x0021},
        {A::ActionRotate270, "Girar", "270º", "Shift+7", 114, 0x0021},
        {A::actionDPPrevRecord, "Etiqueta", "Registro Anterior", "", 86, 0x0005},
        {A::ActionUpdate, "Ajuda", "&Procurar atualizações...", "", 105, 0x0000},
        {A::ActionLabelObjects, "Etiqueta", "Objetos", "", 116, 0x0001},
    };
    TMainDataModule dm(nullptr, nullptr);
    for (const Row& r : rows) {
        QAction* a = dm.Actions().Action(r.id);
        SCOPED_TRACE(a->objectName().toStdString());
        EXPECT_EQ(a->text(), QString::fromUtf8(r.caption));
        EXPECT_EQ(a->property("category").toString(), QString::fromUtf8(r.category));
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(r.shortcut), QKeySequence::PortableText));
        EXPECT_EQ(a->property("imageIndex").toInt(), r.image);
        EXPECT_EQ(ActionDef(r.id).Needs, r.mask);
    }
}

TEST(ActionState, EnablingFollowsTheMaskAndThePrintingBit)
{
    struct Case {
        uint32_t word;
        std::vector<A> on;
        std::vector<A> off;
    };
    const Case cases[] = {
        // Start: only new, open and the mask-0 commands.
        {0x005A,
         {A::ActionNewFile, A::ActionFileOpen, A::ActionGeneralSettings, A::ActionConvertDB, A::ActionConfigDrivers,
          A::ActionUpdate, A::ActionUpdateSettings},
         {A::ActionSaveFile, A::ActionPrint, A::ActionObjCopy, A::ActionZoomIn, A::ActionTryConnect, A::ActionUndo}},
        // A label open, not connected, stored query pending.
        {0x0159,
         {A::ActionSaveFile, A::ActionPrint, A::ActionTryConnect, A::ActionSetupConnection, A::ActionZoomIn,
          A::ActionSelAllObj, A::ActionGeneralSettings},
         {A::ActionNewFile, A::ActionObjCopy, A::ActionObjPaste, A::ActionExecSQL, A::ActionAlignToGrid,
          A::ActionDisconnect}},
        // Selection and grid: the grid snap; paste style still waits for the clipboard.
        {0x1139,
         {A::ActionAlignToGrid, A::ActionObjCopy, A::ActionRotate90},
         {A::ActionObjPasteStyle, A::ActionObjPaste}},
        // Clipboard full, nothing selected: paste yes, paste style no.
        {0x0199, {A::ActionObjPaste}, {A::ActionObjPasteStyle, A::ActionObjCopy}},
        {0x01A9, {A::ActionObjPaste, A::ActionObjPasteStyle}, {}},
        // Connected.
        {0x0155, {A::ActionDisconnect, A::ActionExecSQL, A::ActionSqlBuilder, A::ActionGetDB, A::ActionDesignPreview},
         {A::ActionTryConnect, A::ActionSetupConnection}},
        {0x0559, {A::ActionUndo}, {A::ActionRedo}},
        // Printing blocks every registered command, mask 0 included.
        {0x0359, {}, {A::ActionGeneralSettings, A::ActionConvertDB, A::ActionSaveFile, A::ActionUpdate}},
    };
    TMainDataModule dm(nullptr, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::number(c.word, 16).toStdString());
        dm.SetNeedsState(c.word);
        for (A id : c.on)
            EXPECT_TRUE(dm.IsEnabled(id)) << ActionDef(id).Name;
        for (A id : c.off)
            EXPECT_FALSE(dm.IsEnabled(id)) << ActionDef(id).Name;
        EXPECT_TRUE(dm.IsEnabled(A::ActionAbout));
        EXPECT_TRUE(dm.IsEnabled(A::ActionExit));
    }
}

TEST(ActionState, StartUpEnablesExactlyNewOpenAndTheAlwaysCommands)
{
    TMainDataModule dm(nullptr, nullptr);
    EXPECT_EQ(dm.NeedsState(), 0x005Au);
    EXPECT_EQ(enabledNames(dm),
              QStringLiteral("ActionNewFile ActionFileOpen ActionGeneralSettings ActionConvertDB ActionConfigDrivers "
                             "ActionUpdate ActionUpdateSettings ActionAbout ActionExit")
                  .split(u' '));
    // A disabled action's command does not run.
    EXPECT_FALSE(dm.Trigger(A::ActionSaveFile));
}

TEST(DataModule, KeepsTheShiftStateOfKeysAndLeftClicks)
{
    TMainDataModule dm(nullptr, nullptr);
    QObject target;
    QKeyEvent shiftCtrl(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_FALSE(dm.eventFilter(&target, &shiftCtrl));
    EXPECT_EQ(dm.ShiftState(), TShiftState(ssShift | ssCtrl));
    QMouseEvent left(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                     Qt::AltModifier);
    dm.eventFilter(&target, &left);
    EXPECT_EQ(dm.ShiftState(), TShiftState(ssAlt | ssLeft));
    // A right click leaves it as it was.
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    dm.eventFilter(&target, &right);
    EXPECT_EQ(dm.ShiftState(), TShiftState(ssAlt | ssLeft));
    EXPECT_GT(TMainDataModule::GetWorkingSetSize(), 0);
}

class StateWordTest : public DesignerTest {};

TEST_F(StateWordTest, WordAfterNewOpenSelectCopyAndClose)
{
    const QString path = savedLabel();
    EXPECT_EQ(dm->NeedsState(), 0x005Au);

    ASSERT_TRUE(dm->OpenLabelFile(path));
    EXPECT_EQ(dm->NeedsState(), 0x0159u);

    select({dm->Label()->Body().GetObject(0)});
    EXPECT_EQ(dm->NeedsState(), 0x0169u);
    dm->ObjCopy();
    EXPECT_EQ(dm->NeedsState(), 0x01A9u);
    dm->AlignSelection(0); // only one object: no undo step
    dm->RotateSelection(1);
    EXPECT_EQ(dm->NeedsState(), 0x05A9u);

    // Freeing the document empties selection, clipboard and undo list
    // first; the mask then drops label, connection and stored query.
    ui->answers = {TAskAnswer::No};
    ASSERT_TRUE(dm->CloseFile());
    EXPECT_EQ(dm->NeedsState(), 0x005Au);

    // The grid bit is kept by a close.
    ASSERT_TRUE(dm->OpenLabelFile(path));
    surface().SetGrid({true, 3, 3, false});
    ASSERT_TRUE(dm->CloseFile());
    EXPECT_EQ(dm->NeedsState(), 0x105Au);
}

TEST_F(StateWordTest, OpeningALabelWithTheGridOnSetsTheGridBit)
{
    newLabel();
    surface().SetGrid({true, 2.5, 2.5, false});
    const QString path = dir.file(QStringLiteral("grade.lfx"));
    ASSERT_TRUE(dm->SaveLabelFile(path));
    ASSERT_TRUE(dm->CloseFile());
    ASSERT_TRUE(dm->OpenLabelFile(path));
    EXPECT_EQ(dm->NeedsState(), 0x1159u);
    EXPECT_FALSE(dm->IsEnabled(A::ActionAlignToGrid));
    select({dm->Label()->Body().GetObject(0)});
    EXPECT_TRUE(dm->IsEnabled(A::ActionAlignToGrid));
}

TEST_F(StateWordTest, ContextMenuOnEmptyAreaAndOnAnObject)
{
    newLabel();
    TBasicObject* o = add(10, 10, 20, 10);
    select({o});
    dm->ObjCopy();
    const auto flags = [](const std::vector<TContextMenuEntry>& entries) {
        QStringList out;
        for (const TContextMenuEntry& e : entries) {
            if (e.EntryKind == TContextMenuEntry::Separator)
                out << QStringLiteral("-");
            else if (e.EntryKind == TContextMenuEntry::SubMenu)
                out << e.Caption + (e.Enabled ? QStringLiteral("+") : QStringLiteral("0"));
            else
                out << QString::fromLatin1(ActionDef(e.Action).Name).mid(6) + (e.Enabled ? u'+' : u'0');
        }
        return out.join(u' ');
    };
    EXPECT_EQ(flags(dm->ContextMenuEntries(nullptr)),
              QStringLiteral("FormatObject0 - ObjCut0 ObjCopy0 ObjPaste+ ObjPasteStyle0 AlignToGrid0 - Ordem0 "
                             "DelSelObjects0 - SelAllObj+ CancelSel+"));
    EXPECT_EQ(flags(dm->ContextMenuEntries(o)),
              QStringLiteral("FormatObject+ - ObjCut+ ObjCopy+ ObjPaste+ ObjPasteStyle+ AlignToGrid0 - Ordem+ "
                             "DelSelObjects+ - SelAllObj+ CancelSel+"));

    // The design surface's right click asks the module for its entries.
    const QPoint p = dm->Label()->Body().MmToScreen(15, 15);
    surface().ImageMouseDown(TMouseButton::mbRight, 0, p.x(), p.y());
    ASSERT_EQ(ui->menuEntries.size(), 13u);
    EXPECT_TRUE(ui->menuEntries[0].Enabled);
    const QPoint empty = dm->Label()->Body().MmToScreen(80, 40);
    surface().ImageMouseDown(TMouseButton::mbRight, 0, empty.x(), empty.y());
    EXPECT_FALSE(ui->menuEntries[0].Enabled);
}

TEST_F(StateWordTest, StatusTextIsDroppedOnceTheModuleIsGone)
{
    EXPECT_TRUE(ui->status.empty());
    dm->SetStatusText(0, QStringLiteral("x"));
    EXPECT_EQ(ui->status[0], QStringLiteral("x"));
    dm.reset();
    // The engine's callbacks are back to the do-nothing ones.
    DesignerCallbacks().SetStatusText(0, QStringLiteral("y"));
    EXPECT_EQ(ui->status[0], QStringLiteral("x"));
}
