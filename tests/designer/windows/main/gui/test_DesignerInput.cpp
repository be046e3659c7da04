// The designer as a user drives it on a real X server: its shortcuts,
// the palette drop, dragging objects, typing in the zoom box, the close
// question, the start page and a connect to the embedded sample database.

#include "MessageBox.h"
#include "TestSupport.h"
#include "UActionCatalog.h"
#include "UBarCodeObjs.h"
#include "UBasicObjs.h"
#include "UConst.h"
#include "UDesignerWindows.h"
#include "UFraEditor.h"
#include "UFraSplash.h"
#include "UFrmConnections.h"
#include "UFrmMain.h"
#include "UFrmPrintPreview.h"
#include "ULabel.h"
#include "UMainDataModule.h"
#include "UPageView.h"
#include "UResultsetMan.h"
#include "USettings.h"
#include "UUIHandler.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QMimeData>
#include <QMouseEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include "ModalAnswer.h"

namespace {

class DesignerInputTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // A first run in a private user folder: the seed (sample database,
        // its saved connection and driver) is copied in.
        static QTemporaryDir home;
        qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
        // The program's own start-up, icon theme included.
        PrepareDesignerProgram();
    }

    void SetUp() override
    {
        previous = plat::setMessageBoxHandler(boxes);
        windows = std::make_unique<TDesignerWindows>(&InitSettings());
        main().resize(1000, 700);
        main().show();
        main().ShowStartPage();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main()));
        main().activateWindow();
        QTest::qWait(50);
    }

    void TearDown() override
    {
        module().SetModified(false);
        module().CloseFile();
        windows.reset();
        plat::setMessageBoxHandler(previous);
    }

    TFrmMain& main() { return windows->FrmMain(); }
    TMainDataModule& module() { return windows->Module(); }
    TPageView& page() { return *main().Editor()->PageView(); }
    TLabelBody& body() { return module().Label()->Body(); }

    void newLabel()
    {
        AcceptNextModalDialog();
        ASSERT_TRUE(module().Trigger(TActionId::ActionNewFile));
        ASSERT_NE(main().Editor(), nullptr);
        // Without a window manager nobody gives the main window the focus
        // back once the page dialog is gone.
        main().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main()));
        QTest::qWait(50);
    }

    // What a drag from the palette leaves on the page.
    void dropOnPage(const QString& cls, const QString& caption, QPoint at)
    {
        const std::unique_ptr<QMimeData> mime = PaletteMimeData({cls, caption});
        QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&page(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&page(), &move);
        ASSERT_TRUE(move.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&page(), &drop);
    }

    // Input through the X server arrives when it arrives: a check that
    // something happened waits for it a while.
    static bool waitFor(const std::function<bool()>& done, int ms = 3000)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms)
            QTest::qWait(20);
        return done();
    }

    // Types keys through the X server when xdotool is there, else as Qt
    // key events to the focused widget.
    static void typeKeys(std::initializer_list<std::tuple<const char*, Qt::Key, Qt::KeyboardModifiers>> keys)
    {
        const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        for (const auto& [xname, key, mods] : keys) {
            if (!xdotool.isEmpty())
                QProcess::execute(xdotool, {QStringLiteral("key"), QString::fromLatin1(xname)});
            else
                QTest::keyClick(QApplication::focusWidget(), key, mods);
            QTest::qWait(60);
        }
    }

    // A left-button drag in ten steps, with the X server's own pointer
    // when xdotool is there.
    static void dragPointer(QWidget& w, QPoint from, QPoint to)
    {
        const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        const auto step = [&](int i) { return from + (to - from) * i / 10; };
        if (xdotool.isEmpty()) {
            QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, from);
            for (int i = 1; i <= 10; ++i)
                QTest::mouseMove(&w, step(i));
            QTest::mouseRelease(&w, Qt::LeftButton, Qt::NoModifier, to);
            return;
        }
        const auto xdo = [&](QStringList args) {
            QProcess::execute(xdotool, args);
            QTest::qWait(30);
        };
        const auto at = [&](QPoint local) {
            const QPoint g = w.mapToGlobal(local);
            return QStringList{QStringLiteral("mousemove"), QString::number(g.x()), QString::number(g.y())};
        };
        xdo(at(from));
        xdo({QStringLiteral("mousedown"), QStringLiteral("1")});
        for (int i = 1; i <= 10; ++i)
            xdo(at(step(i)));
        xdo({QStringLiteral("mouseup"), QStringLiteral("1")});
    }

    std::shared_ptr<plat::ScriptedMessageBoxHandler> boxes = std::make_shared<plat::ScriptedMessageBoxHandler>();
    std::shared_ptr<plat::MessageBoxHandler> previous;
    std::unique_ptr<TDesignerWindows> windows;
    double before = 1.0;
};

} // namespace

TEST_F(DesignerInputTest, CtrlNWorksOnTheStartPage)
{
    ASSERT_EQ(main().Editor(), nullptr);
    AcceptNextModalDialog(); // the new label's page dialog
    QTest::keyClick(&main(), Qt::Key_N, Qt::ControlModifier);
    ASSERT_NE(main().Editor(), nullptr);
    EXPECT_TRUE(module().HasState(anLabelOpen));
}

TEST_F(DesignerInputTest, TheEditorsOwnCloseButtonBringsBackTheStartPage)
{
    newLabel();
    module().SetModified(false);
    QToolButton* close = nullptr;
    for (QToolBar* bar : main().Editor()->ControlBar()->Bars())
        if (QWidget* w = bar->widgetForAction(module().Actions().Action(TActionId::ActionCloseFile)))
            close = qobject_cast<QToolButton*>(w);
    ASSERT_NE(close, nullptr);
    // The button's own editor goes away while the button handles the click.
    QTest::mouseClick(close, Qt::LeftButton);
    QTest::qWait(50);
    EXPECT_EQ(main().Editor(), nullptr);
    ASSERT_NE(main().Splash(), nullptr);
    EXPECT_TRUE(main().Splash()->isVisible());
    EXPECT_EQ(main().windowTitle(), QStringLiteral("Ravuna Etiquetas"));
    EXPECT_TRUE(module().HasState(anNoLabel));
}

TEST_F(DesignerInputTest, PaletteDropCreatesTheObjectAtTheDropPoint)
{
    newLabel();
    const QPoint at(120, 90);
    dropOnPage(QStringLiteral("TBarcodeObject2"), QStringLiteral("Código de Barras"), at);
    ASSERT_EQ(body().Count(), 1);
    TBasicObject* o = body().GetObject(0);
    EXPECT_NE(dynamic_cast<TBarcodeObject2*>(o), nullptr);
    const QPoint corner = body().MmToScreen(o->GetX(), o->GetY());
    EXPECT_LE((corner - at).manhattanLength(), 2) << corner.x() << "," << corner.y();
    EXPECT_TRUE(module().IsEnabled(TActionId::ActionUndo));

    // A field button names the field of the new object.
    dropOnPage(QStringLiteral("TFieldObject"), QStringLiteral("DESCRICAO"), QPoint(200, 200));
    ASSERT_EQ(body().Count(), 2);
    auto* field = dynamic_cast<TFieldObject*>(body().GetObject(1));
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->Text.contains(QStringLiteral("DESCRICAO"))) << field->Text.toStdString();
    // It shows its field at once, on one line and whole.
    EXPECT_EQ(field->ParsedText, field->Text);
    EXPECT_GT(field->GetWidth(), 10.0);
    EXPECT_GE(field->GetWidth() + 1e-9, field->TextWidthMm());
    const QFontMetrics metrics(field->MakeFont(field->GetFontHeightPx(ScreenResolution(), 1.0)));
    EXPECT_LE(metrics.horizontalAdvance(field->Text) + 2, int(field->GetWidth() * ScreenResolution() / kMmPerInch));
}

// The rotation keys as the X server itself sends them (XTEST): Shift with
// a digit reaches the program as the layout's shifted character, and the
// platform's key translation must still find the digit shortcut.
TEST_F(DesignerInputTest, RotationKeysFromTheXServer)
{
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty())
        GTEST_SKIP() << "xdotool is not installed (scripts/install-deps)";
    newLabel();
    dropOnPage(QStringLiteral("TBarcodeObject2"), QString(), QPoint(100, 100));
    auto* bc = dynamic_cast<TBarcodeObject2*>(body().GetObject(0));
    ASSERT_NE(bc, nullptr);
    module().Surface()->Selection().Clear();
    module().Surface()->Selection().Add(bc);
    main().activateWindow();
    page().setFocus();
    QTest::qWait(100);
    const std::pair<const char*, float> keys[] = {{"shift+9", 90}, {"shift+8", 180}, {"shift+7", 270}, {"shift+0", 0}};
    for (const auto& [key, angle] : keys) {
        ASSERT_EQ(QProcess::execute(xdotool, {QStringLiteral("key"), QString::fromLatin1(key)}), 0);
        EXPECT_TRUE(waitFor([&, a = angle] { return bc->Angle() == a; })) << key << " gave " << bc->Angle();
    }
}

// The data module hears every key and click of the program, so the
// surface knows the modifiers of a click on the page.
TEST_F(DesignerInputTest, TheShiftStateOfAClickReachesTheDataModule)
{
    newLabel();
    module().SetShiftState(0);
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    const QPoint at = page().mapToGlobal(QPoint(30, 30));
    if (xdotool.isEmpty())
        QTest::mouseClick(&page(), Qt::LeftButton, Qt::ShiftModifier, QPoint(30, 30));
    else
        QProcess::execute(xdotool, {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                                    QStringLiteral("keydown"), QStringLiteral("shift"), QStringLiteral("click"),
                                    QStringLiteral("1")});
    EXPECT_TRUE(waitFor([&] { return module().ShiftState() == TShiftState(ssShift | ssLeft); }))
        << module().ShiftState();
    if (!xdotool.isEmpty())
        QProcess::execute(xdotool, {QStringLiteral("keyup"), QStringLiteral("shift")});
}

// Open and Save start where the last label was, not in the folder the
// program was started from.
TEST_F(DesignerInputTest, FileDialogsStartInTheLastLabelsFolder)
{
    QTemporaryDir labels;
    const QString folder = QDir(labels.path()).canonicalPath();
    newLabel();
    ASSERT_TRUE(module().SaveLabelFile(QDir(folder).filePath(QStringLiteral("caixa.lfx"))));
    const auto startOf = [&](TActionId action) {
        QString start;
        QTimer::singleShot(300, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) {
                    start = QDir(d->directory().absolutePath()).canonicalPath();
                    d->reject();
                }
        });
        module().Trigger(action);
        return start;
    };
    EXPECT_EQ(startOf(TActionId::ActionSaveFileAs), folder);
    module().SetModified(false);
    ASSERT_TRUE(module().CloseFile());
    // With no label open, the one saved last.
    EXPECT_EQ(startOf(TActionId::ActionFileOpen), folder);
}

TEST_F(DesignerInputTest, MouseDragMovesTheObject)
{
    newLabel();
    dropOnPage(QStringLiteral("TShapeObject"), QString(), QPoint(60, 60));
    TBasicObject* o = body().GetObject(0);
    const double x0 = o->GetX(), y0 = o->GetY();
    const QPoint grab = body().MmToScreen(o->GetX() + o->GetWidth() / 2, o->GetY() + o->GetHeight() / 2);
    dragPointer(page(), grab, grab + QPoint(40, 30));
    waitFor([&] { return o->GetY() - y0 > 0.5 && module().Surface()->DragState() == dsIdle; });
    const double mmPerPixel = kMmPerInch / ScreenResolution();
    EXPECT_NEAR(o->GetX() - x0, 40 * mmPerPixel, 0.5);
    EXPECT_NEAR(o->GetY() - y0, 30 * mmPerPixel, 0.5);
    EXPECT_TRUE(main().StatusText(1).startsWith(QStringLiteral("X: ")));
    // One undo step brings it back.
    ASSERT_TRUE(module().Trigger(TActionId::ActionUndo));
    EXPECT_NEAR(body().GetObject(0)->GetX(), x0, 0.01);
}

TEST_F(DesignerInputTest, DraggingAToolBarStoresThePositionsAtOnce)
{
    newLabel();
    TControlBar& bars = *main().Editor()->ControlBar();
    QToolBar* undo = bars.Bars()[2];
    const QPoint before = undo->pos();
    // The grip is the bar's first widget.
    QWidget* grip = undo->widgetForAction(undo->actions().first());
    ASSERT_NE(grip, nullptr);
    const QPoint from = grip->mapTo(&bars, QPoint(4, grip->height() / 2));
    dragPointer(bars, from, from + QPoint(60, bars.RowHeight()));
    EXPECT_TRUE(waitFor([&] { return undo->pos() != before; }));
    QTest::qWait(100);
    InitSettings().SelectSection();
    const QString stored = InitSettings().ReadString(QStringLiteral("toolbar-pos"));
    EXPECT_EQ(stored, FormatToolbarPositions(bars.Positions()));
    EXPECT_EQ(ParseToolbarPositions(stored)[2], undo->pos());

    // The next editor puts the bars where they were left.
    module().SetModified(false);
    ASSERT_TRUE(module().CloseFile());
    newLabel();
    EXPECT_EQ(main().Editor()->ControlBar()->Bars()[2]->pos(), ParseToolbarPositions(stored)[2]);
    InitSettings().WriteString(QStringLiteral("toolbar-pos"), QString());
}

TEST_F(DesignerInputTest, AToolBarIsNeverDroppedOnAnother)
{
    newLabel();
    TControlBar& bars = *main().Editor()->ControlBar();
    const auto overlaps = [&] {
        QStringList out;
        for (QToolBar* a : bars.Bars())
            for (QToolBar* b : bars.Bars())
                if (a < b && a->geometry().intersects(b->geometry()))
                    out << a->objectName() + QLatin1Char('/') + b->objectName();
        return out.join(u' ');
    };
    // Dragged by its grip onto the middle of the edit bar.
    QToolBar* undo = bars.Bars()[2];
    QToolBar* edit = bars.Bars()[3];
    QWidget* grip = undo->widgetForAction(undo->actions().first());
    const QPoint from = grip->mapTo(&bars, QPoint(4, grip->height() / 2));
    const QPoint onto = edit->geometry().center();
    dragPointer(bars, from, onto);
    QTest::qWait(100);
    EXPECT_TRUE(overlaps().isEmpty()) << overlaps().toStdString();

    // Wherever a bar is let go, even below every row.
    const int below = bars.height() + 2 * bars.RowHeight();
    for (QToolBar* bar : bars.Bars())
        for (int y = 0; y < below; y += 9)
            for (int x = 0; x < bars.width(); x += 37) {
                bars.MoveBar(bar, QPoint(x, y));
                ASSERT_TRUE(overlaps().isEmpty()) << bar->objectName().toStdString() << " at " << x << "," << y
                                                  << ": " << overlaps().toStdString();
                // At most one new row below the others.
                int lowest = 0;
                for (QToolBar* other : bars.Bars())
                    if (other != bar)
                        lowest = std::max(lowest, other->y());
                ASSERT_LE(bar->y(), lowest + bars.RowHeight()) << bar->objectName().toStdString();
            }
    InitSettings().WriteString(QStringLiteral("toolbar-pos"), QString());
}

// Buttons side by side can be told apart: each command has a picture and
// a tooltip of its own, and a longer hint for the status bar.
TEST_F(DesignerInputTest, EachCommandHasItsOwnPictureTooltipAndHint)
{
    newLabel();
    std::vector<QAction*> shown;
    for (QToolButton* b : main().Editor()->findChildren<QToolButton*>())
        if (QAction* a = b->defaultAction(); a && module().Actions().Find(a->objectName()))
            shown.push_back(a);
    ASSERT_GT(shown.size(), 45u) << "the tool bars and the tool groups";
    for (QAction* a : module().Actions().All()) {
        EXPECT_FALSE(a->toolTip().isEmpty()) << a->objectName().toStdString();
        EXPECT_FALSE(a->statusTip().isEmpty()) << a->objectName().toStdString();
    }
    std::vector<QAction*> all(module().Actions().All().begin(), module().Actions().All().end());
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t k = i + 1; k < all.size(); ++k) {
            QAction* a = all[i];
            QAction* b = all[k];
            EXPECT_NE(a->toolTip(), b->toolTip()) << a->objectName().toStdString() << " / " << b->objectName().toStdString();
            if (a->icon().isNull() || b->icon().isNull())
                continue;
            EXPECT_NE(a->icon().pixmap(16, 16).toImage(), b->icon().pixmap(16, 16).toImage())
                << a->objectName().toStdString() << " / " << b->objectName().toStdString();
        }
    for (QAction* a : shown)
        EXPECT_FALSE(a->icon().isNull()) << a->objectName().toStdString();
}

TEST_F(DesignerInputTest, TheHintOfTheButtonUnderThePointerShowsInTheStatusBar)
{
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty())
        GTEST_SKIP() << "xdotool is not installed (scripts/install-deps)";
    newLabel();
    main().SetStatusText(0, QStringLiteral("Arquivo salvo"));
    QAction* epl = module().Actions().Action(TActionId::ActionPrintEPL);
    QWidget* button = nullptr;
    for (QToolBar* bar : main().Editor()->ControlBar()->Bars())
        if (QWidget* w = bar->widgetForAction(epl))
            button = w;
    ASSERT_NE(button, nullptr);
    const auto pointAt = [&](QPoint global) {
        QProcess::execute(xdotool, {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
    };
    pointAt(button->mapToGlobal(button->rect().center()));
    EXPECT_TRUE(waitFor([&] { return main().StatusText(0) == epl->statusTip(); })) << main().StatusText(0).toStdString();
    pointAt(page().mapToGlobal(QPoint(20, 20)));
    EXPECT_TRUE(waitFor([&] { return main().StatusText(0) == QStringLiteral("Arquivo salvo"); }))
        << main().StatusText(0).toStdString();
}

TEST_F(DesignerInputTest, KeysTypedInTheZoomBoxNeverReachTheObjects)
{
    newLabel();
    dropOnPage(QStringLiteral("TShapeObject"), QString(), QPoint(60, 60));
    auto& sel = module().Surface()->Selection();
    sel.Clear();
    sel.Add(body().GetObject(0));
    const double x0 = body().GetObject(0)->GetX();
    QComboBox* zoom = main().Editor()->ZoomBox();
    zoom->setFocus();
    QTest::qWait(20);
    ASSERT_TRUE(QApplication::focusWidget() == zoom || QApplication::focusWidget() == zoom->lineEdit());
    typeKeys({{"Delete", Qt::Key_Delete, Qt::NoModifier},
              {"Left", Qt::Key_Left, Qt::NoModifier},
              {"ctrl+c", Qt::Key_C, Qt::ControlModifier},
              {"ctrl+x", Qt::Key_X, Qt::ControlModifier}});
    QTest::qWait(200);
    EXPECT_EQ(body().Count(), 1);
    EXPECT_DOUBLE_EQ(body().GetObject(0)->GetX(), x0);
    EXPECT_TRUE(module().HasState(anClipboardEmpty));

    // The same keys on the page act on the selection.
    page().setFocus();
    QTest::qWait(20);
    typeKeys({{"Right", Qt::Key_Right, Qt::NoModifier}});
    EXPECT_TRUE(waitFor([&] { return body().GetObject(0)->GetX() > x0; }));
    typeKeys({{"Delete", Qt::Key_Delete, Qt::NoModifier}});
    EXPECT_TRUE(waitFor([&] { return body().Count() == 0; }));
}

TEST_F(DesignerInputTest, TheZoomBoxAppliesWhatWasTypedOnEnterOrFocusOut)
{
    newLabel();
    QComboBox* zoom = main().Editor()->ZoomBox();
    const auto typeInto = [&](const char* digits, const char* finish, Qt::Key finishKey) {
        zoom->setFocus();
        QTest::qWait(20);
        zoom->lineEdit()->selectAll();
        for (const char* d = digits; *d; ++d) {
            const char name[2] = {*d, 0};
            typeKeys({{name, Qt::Key(Qt::Key_0 + (*d - '0')), Qt::NoModifier}});
        }
        // Nothing applies while typing: the digits stand as typed.
        EXPECT_TRUE(waitFor([&] { return zoom->currentText() == QString::fromLatin1(digits); }))
            << "typed " << digits << ", box reads " << zoom->currentText().toStdString();
        EXPECT_DOUBLE_EQ(module().Surface()->Zoom(), before);
        typeKeys({{finish, finishKey, Qt::NoModifier}});
    };
    struct Case {
        const char* typed;
        const char* finish;
        Qt::Key key;
        double zoom;
        const char* shown;
    } cases[] = {
        {"150", "Return", Qt::Key_Return, 1.5, "150"},
        {"5", "Return", Qt::Key_Return, 0.25, "25"},
        {"999", "Tab", Qt::Key_Tab, 8.0, "800"},
        {"75", "Tab", Qt::Key_Tab, 0.75, "75"},
    };
    for (const Case& c : cases) {
        before = module().Surface()->Zoom();
        typeInto(c.typed, c.finish, c.key);
        EXPECT_TRUE(waitFor([&] { return module().Surface()->Zoom() == c.zoom; }))
            << c.typed << " gave " << module().Surface()->Zoom();
        EXPECT_EQ(zoom->currentText(), QString::fromLatin1(c.shown)) << c.typed;
    }
}

TEST_F(DesignerInputTest, ThePasteKeyPastesAtTheOriginAndTheMenuAtThePointer)
{
    newLabel();
    dropOnPage(QStringLiteral("TShapeObject"), QString(), QPoint(150, 120));
    auto& sel = module().Surface()->Selection();
    sel.Clear();
    sel.Add(body().GetObject(0));
    page().setFocus();
    QTest::qWait(20);
    typeKeys({{"ctrl+c", Qt::Key_C, Qt::ControlModifier}, {"ctrl+v", Qt::Key_V, Qt::ControlModifier}});
    ASSERT_TRUE(waitFor([&] { return body().Count() == 2; }));
    EXPECT_NEAR(body().GetObject(1)->GetX(), 0.0, 0.01);
    EXPECT_NEAR(body().GetObject(1)->GetY(), 0.0, 0.01);

    QMouseEvent move(QEvent::MouseMove, QPointF(80, 70), page().mapToGlobal(QPointF(80, 70)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&page(), &move);
    module().Actions().Action(TActionId::ActionObjPaste)->trigger(); // the menu item
    ASSERT_EQ(body().Count(), 3);
    const QPoint corner = body().MmToScreen(body().GetObject(2)->GetX(), body().GetObject(2)->GetY());
    EXPECT_LE((corner - QPoint(80, 70)).manhattanLength(), 3) << corner.x() << "," << corner.y();
}

TEST_F(DesignerInputTest, TheContextMenuIsBuiltPerClickFromTheActionState)
{
    newLabel();
    dropOnPage(QStringLiteral("TShapeObject"), QString(), QPoint(60, 60));
    TBasicObject* o = body().GetObject(0);
    const QPoint inside = body().MmToScreen(o->GetX() + 1, o->GetY() + 1);
    // Reads the popped-up menu and closes it again.
    const auto rightClick = [&](QPoint at) {
        QStringList seen;
        QTimer::singleShot(200, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* a : menu->actions())
                    seen << (a->isSeparator() ? QStringLiteral("-")
                                              : a->text().section(QLatin1Char('\t'), 0, 0) + (a->isEnabled() ? "" : "*"));
                menu->close();
            }
        });
        QTest::mouseClick(&page(), Qt::RightButton, Qt::NoModifier, at);
        return seen;
    };
    const QStringList onObject = rightClick(inside);
    ASSERT_GE(onObject.size(), 13) << onObject.join(u'|').toStdString();
    EXPECT_EQ(onObject.mid(0, 13).join(u'|'),
              QStringLiteral("Formatar Objeto|-|Cortar|Copiar|Colar*|Colar Estilo*|Alinhar á Grade*|-|Ordem|"
                             "Remover Objetos|-|Selecionar Tudo|Cancelar Seleção"));
    const QStringList onEmpty = rightClick(QPoint(400, 300));
    ASSERT_GE(onEmpty.size(), 13) << onEmpty.join(u'|').toStdString();
    EXPECT_EQ(onEmpty.mid(0, 13).join(u'|'),
              QStringLiteral("Formatar Objeto*|-|Cortar*|Copiar*|Colar*|Colar Estilo*|Alinhar á Grade*|-|Ordem*|"
                             "Remover Objetos*|-|Selecionar Tudo|Cancelar Seleção"));
}

TEST_F(DesignerInputTest, ClosingAskedAboutUnsavedChangesAndRefusedWhilePrinting)
{
    newLabel();
    ASSERT_TRUE(module().Modified());
    boxes->answers = {plat::IDCANCEL};
    EXPECT_FALSE(main().close());
    ASSERT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(boxes->shown[0].text, QString::fromUtf8(kExitPrompt));
    EXPECT_EQ(boxes->shown[0].flags & 0xF, plat::MB_YESNOCANCEL);
    EXPECT_EQ(boxes->shown[0].flags & 0xF00, plat::MB_DEFBUTTON3);
    EXPECT_TRUE(main().isVisible());

    // While a print runs the window stays, without a question.
    module().SetNeedsState(module().NeedsState() | anPrinting);
    EXPECT_FALSE(main().close());
    EXPECT_EQ(boxes->shown.size(), 1u);
    EXPECT_TRUE(module().Printing()); // the print keeps its bit
    module().SetNeedsState(module().NeedsState() & ~anPrinting);

    boxes->answers = {plat::IDNO};
    EXPECT_TRUE(main().close());
}

TEST_F(DesignerInputTest, ThePreviewWindowStaysOpenWhileAPrintRuns)
{
    newLabel();
    ASSERT_TRUE(module().Trigger(TActionId::ActionPreview));
    TFrmPrintPreview& preview = windows->FrmPrintPreview();
    ASSERT_TRUE(waitFor([&] { return preview.isVisible(); }));
    ASSERT_GE(preview.Model().PageCount(), 1);

    // A second preview's target paints into the window's page list.
    module().SetNeedsState(module().NeedsState() | anPrinting);
    EXPECT_FALSE(preview.close());
    EXPECT_TRUE(preview.isVisible());
    EXPECT_GE(preview.Model().PageCount(), 1);
    module().SetNeedsState(module().NeedsState() & ~anPrinting);

    EXPECT_TRUE(preview.close());
    EXPECT_EQ(preview.Model().PageCount(), 0);

    // A user closing it while the next preview renders: the progress pumps
    // events between pages, and the close comes in then.
    ASSERT_TRUE(module().Trigger(TActionId::ActionPreview));
    ASSERT_TRUE(waitFor([&] { return preview.isVisible(); }));
    bool closedDuringRun = false;
    bool closeTaken = true;
    QTimer::singleShot(0, &preview, [&] {
        closedDuringRun = module().Printing();
        closeTaken = preview.close();
    });
    ASSERT_TRUE(module().Trigger(TActionId::ActionPreview));
    ASSERT_TRUE(closedDuringRun) << "the close came after the run";
    EXPECT_FALSE(closeTaken);
    EXPECT_TRUE(preview.isVisible());
    EXPECT_GE(preview.Model().PageCount(), 1);
    EXPECT_TRUE(preview.close());
}

TEST_F(DesignerInputTest, AClickOnARecentRowOpensTheLabel)
{
    newLabel();
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("prateleira.lfx"));
    ASSERT_TRUE(module().SaveLabelFile(path));
    ASSERT_TRUE(module().CloseFile());
    QTest::qWait(50);
    TFraSplash* start = main().Splash();
    ASSERT_NE(start, nullptr);
    const std::vector<QLabel*> rows = start->RecentLabels();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0]->text(), QStringLiteral("prateleira.lfx"));
    QTest::mouseClick(rows[0], Qt::LeftButton, Qt::NoModifier, QPoint(10, 5));
    QTest::qWait(50);
    ASSERT_NE(main().Editor(), nullptr);
    EXPECT_EQ(main().windowTitle(), QStringLiteral("prateleira.lfx - Ravuna Etiquetas"));
}

TEST_F(DesignerInputTest, TheSavedConnectionReachesTheSampleDatabase)
{
    newLabel();
    TFrmConnections& w = windows->FrmConnections();
    ASSERT_GE(w.cboConnections->count(), 2) << "the seed connection is missing";
    w.cboConnections->setCurrentIndex(w.cboConnections->findText(QStringLiteral("Banco Local")));
    w.btnConnectClick();
    ASSERT_TRUE(module().MainConnection().Connected()) << boxes->shown.back().text.toStdString();
    EXPECT_EQ(boxes->shown.back().text, QStringLiteral("Conectado ao banco de dados."));
    EXPECT_TRUE(module().HasState(anConnected));

    module().QueryBuilder()->SetQueryText(QStringLiteral("SELECT ID, CODIGO, DESCRICAO FROM PRODUTOS ORDER BY ID"));
    module().ExecSQL();
    const TPaletteCategory* fields = main().Editor()->PaletteModel().Find(QString::fromUtf8(kFieldCategory));
    ASSERT_NE(fields, nullptr);
    ASSERT_EQ(fields->Items.size(), 3u);
    EXPECT_EQ(fields->Items[2].Caption.toUpper(), QStringLiteral("DESCRICAO"));
    EXPECT_NE(main().Editor()->Palette()->Button(fields->Items[2].Caption), nullptr);

    module().Disconnect();
    EXPECT_TRUE(main().Editor()->PaletteModel().Find(QString::fromUtf8(kFieldCategory))->Items.empty());
}
