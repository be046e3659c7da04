#include "SurfaceFixture.h"

#include "FixedFormat.h"
#include "UFuncs.h"

#include <QGuiApplication>
#include <QPalette>

#include <sstream>

namespace {

int px1mm() { return MmToDevice(ScreenResolution(), 1.0, 1.0); }

// Pixels compared as 8-bit RGB, the depth of the design bitmap.
QColor at(const QImage& img, QPoint p) { return QColor(img.pixel(p)); }
QColor rgb(const QColor& c) { return QColor(c.rgb()); }

} // namespace

// ---- painting ------------------------------------------------------------------

TEST_F(SurfaceTest, PaintsBackgroundShadowLabelGridObjectsAndHandles)
{
    const QPalette pal = QGuiApplication::palette();
    ui->SetGrid({true, 10.0, 10.0, false});
    auto* shape = add<TShapeObject>({20, 20, 40, 30});
    shape->FillColor = 0x0000FF; // red
    ui->Selection().Add(shape);
    ui->Repaint();
    const QImage& img = image.shown;
    ASSERT_EQ(img.size(), image.size);

    const QPoint br = px(100, 50);
    EXPECT_EQ(at(img, br + QPoint(20, 20)), rgb(pal.color(QPalette::Dark)));        // workspace
    EXPECT_EQ(at(img, br + QPoint(2, 2)), rgb(pal.color(QPalette::Shadow)));        // shadow
    EXPECT_EQ(at(img, px(5, 5)), QColor(Qt::white));                           // label
    EXPECT_EQ(at(img, QPoint(px(10, 0).x(), px(0, 5).y())), QColor(166, 202, 240)); // grid line x = 10 mm
    EXPECT_EQ(at(img, QPoint(px(5, 0).x(), px(0, 10).y())), QColor(166, 202, 240)); // grid line y = 10 mm
    EXPECT_EQ(at(img, px(30, 25)), QColor(Qt::red));                           // object fill
    // A single selected object has all eight handles in the highlight colour.
    const QPoint c = px(30, 25);
    for (QPoint h : {px(20, 20), px(40, 20), px(20, 30), px(40, 30), QPoint(c.x(), px(0, 20).y()),
                     QPoint(px(20, 0).x(), c.y())})
        EXPECT_EQ(at(img, h + QPoint(2, 2)), rgb(pal.color(QPalette::Highlight))) << h.x() << "," << h.y();
}

TEST_F(SurfaceTest, SeveralSelectedShowCornerHandlesOnlyAndFocusInHighlight)
{
    const QPalette pal = QGuiApplication::palette();
    auto* a = add<TShapeObject>({10, 10, 30, 20});
    auto* b = add<TShapeObject>({50, 10, 70, 20});
    ui->Selection().Add(a);
    ui->Selection().Add(b);
    ui->Repaint();
    const QImage& img = image.shown;
    EXPECT_EQ(at(img, px(10, 10) + QPoint(2, 2)), rgb(pal.color(QPalette::Light)));
    EXPECT_EQ(at(img, px(50, 10) + QPoint(2, 2)), rgb(pal.color(QPalette::Highlight)));
    // No middle handle: the object's own white fill shows there.
    EXPECT_EQ(at(img, QPoint(px(20, 0).x(), px(0, 10).y()) + QPoint(0, 3)), QColor(Qt::white));
}

TEST_F(SurfaceTest, NothingIsPaintedWhileLockedOrDetached)
{
    const int before = image.pictures;
    ui->PaintingLocked = true;
    ui->Repaint();
    ui->ResizeView();
    EXPECT_EQ(image.pictures, before);
    ui->PaintingLocked = false;
    ui->Detach();
    ui->Repaint();
    EXPECT_EQ(image.pictures, before);
    EXPECT_EQ(ui->DesignCanvas(), nullptr);
}

TEST_F(SurfaceTest, ObjectsOffScreenAreNotPainted)
{
    ui->SetZoom(8.0);
    auto* far = add<TShapeObject>({90, 40, 99, 49});
    far->FillColor = 0x0000FF;
    ui->Repaint();
    for (int y = 0; y < image.shown.height(); y += 7)
        for (int x = 0; x < image.shown.width(); x += 7)
            ASSERT_NE(at(image.shown, {x, y}), QColor(Qt::red));
}

// ---- zoom, grid and scroll bars ----------------------------------------------------

TEST_F(SurfaceTest, ZoomBoxAcceptsOnlyDigitsAndClamps)
{
    struct Case {
        const char* text;
        double zoom;
    };
    const Case cases[] = {{"900", 8.0},  {"10", 0.25},   {"150", 1.5}, {"1e2", 1.5},
                          {"", 1.5},     {"150%", 1.5},  {"-50", 1.5}, {"99999999999999999999", 8.0}};
    for (const Case& c : cases) {
        zoomBox.text = QString::fromLatin1(c.text);
        ui->ZoomComboChange();
        EXPECT_DOUBLE_EQ(ui->Zoom(), c.zoom) << c.text;
    }
    ui->SetZoom(0);
    EXPECT_DOUBLE_EQ(ui->Zoom(), 0.25);
    EXPECT_EQ(zoomBox.text, QStringLiteral("25"));
}

TEST_F(SurfaceTest, ScrollBarsShowVisiblePartAndScrollMovesTheLabel)
{
    TFakeScrollBar h, v;
    h.length = MmToDevice(ScreenResolution(), 1.0, 50); // half the label's width at zoom 1
    v.length = MmToDevice(ScreenResolution(), 1.0, 100);
    ui->Attach(&image, &h, &v, &zoomBox);
    ui->SetZoom(1.0);
    EXPECT_EQ(h.page, 50);
    EXPECT_EQ(v.page, 100); // more than the label: clamped to the range
    ui->SetZoom(2.0);
    EXPECT_EQ(h.page, 25);

    ui->ScrollBarScroll(&h, 500);
    EXPECT_EQ(ui->ScrollX(), 100 - 25 + 1);
    ui->ScrollBarScroll(&h, -3);
    EXPECT_EQ(ui->ScrollX(), 0);
    ui->ScrollBarScroll(&h, 20); // 20 % of 100 mm
    const TFloatPoint p = doc->Body().ScreenToMm(0, 0);
    EXPECT_NEAR(p.X, 20.0, 1e-9);
}

TEST_F(SurfaceTest, GridSwitchesItsActionBitAndUnusableStepsFallBack)
{
    ui->SetGrid({true, 0.0, -2.0, false});
    EXPECT_TRUE(callbacks().NeedsState() & anGridOn);
    EXPECT_DOUBLE_EQ(ui->GridX(), 3.0);
    EXPECT_DOUBLE_EQ(ui->GridY(), 3.0);
    ui->Repaint(); // must end
    ui->SetGrid({false, 5.0, 5.0, false});
    EXPECT_FALSE(callbacks().NeedsState() & anGridOn);
    EXPECT_DOUBLE_EQ(ui->GridX(), 5.0);
}

// ---- mouse: selection ----------------------------------------------------------------

TEST_F(SurfaceTest, PlainAndShiftClicksChangeSelectionAndFocus)
{
    auto* a = add<TShapeObject>({10, 10, 20, 20});
    auto* b = add<TShapeObject>({30, 10, 40, 20});
    auto* c = add<TShapeObject>({50, 10, 60, 20});
    TObjectPool& sel = ui->Selection();
    const auto click = [&](double x, TShiftState s = 0) {
        press(x, 15, TMouseButton::mbLeft, s);
        releasePx(px(x, 15));
    };
    click(15);
    EXPECT_EQ(sel.Count(), 1);
    click(35, ssShift);
    click(55, ssShift);
    ASSERT_EQ(sel.Count(), 3);
    EXPECT_EQ(sel.Focused(), c);
    click(15); // plain click on a selected object: focus, keep the others
    EXPECT_EQ(sel.Count(), 3);
    EXPECT_EQ(sel.Focused(), a);
    click(15, ssShift); // shift on the focused one removes it
    EXPECT_EQ(sel.Count(), 2);
    EXPECT_EQ(sel.IndexOf(a), -1);
    EXPECT_NE(sel.Focused(), nullptr);
    click(35); // plain click on an unselected... b is selected: stays 2
    EXPECT_EQ(sel.Count(), 2);
    EXPECT_EQ(sel.Focused(), b);
    click(15); // a is not selected: selection becomes a alone
    EXPECT_EQ(sel.Count(), 1);
    EXPECT_EQ(sel.Focused(), a);
    EXPECT_EQ(callbacks().status[0], QStringLiteral("1 objeto(s) selecionado(s)"));
}

TEST_F(SurfaceTest, PressOutsideLabelDoesNothing)
{
    auto* a = add<TShapeObject>({10, 10, 20, 20});
    ui->Selection().Add(a);
    press(120, 10);
    EXPECT_EQ(ui->Selection().Count(), 1);
    EXPECT_EQ(ui->DragState(), dsIdle);
}

TEST_F(SurfaceTest, RubberBandSpansPressToCurrentAndSelectsTouchingObjects)
{
    auto* a = add<TShapeObject>({10, 10, 20, 20});
    auto* b = add<TShapeObject>({30, 10, 40, 20});
    add<TShapeObject>({60, 30, 70, 40});
    const QPoint start = px(50, 25);
    pressPx(start);
    EXPECT_EQ(ui->DragState(), dsBand);
    movePx(px(5, 5)); // right to left
    EXPECT_EQ(ui->BandRect(), QRect(px(5, 5), QSize(start.x() - px(5, 5).x(), start.y() - px(5, 5).y())));
    movePx(px(80, 45)); // back past the press point
    EXPECT_EQ(ui->BandRect().topLeft(), start);
    movePx(px(150, 5)); // outside: clamped to the label
    EXPECT_EQ(ui->BandRect().left() + ui->BandRect().width(), px(100, 0).x());
    EXPECT_EQ(ui->BandRect().top(), px(0, 5).y());
    // Back to a band whose right edge only touches object b's right edge.
    movePx(QPoint(px(20, 0).x(), px(0, 5).y()));
    EXPECT_TRUE(image.bandVisible);
    const TFloatPoint edge = doc->Body().ScreenToMm(px(20, 0).x(), 0);
    a->SetBounds({edge.X - 10, 10, edge.X, 20}); // right edge exactly on the band
    releasePx(px(20, 5));
    EXPECT_FALSE(image.bandVisible);
    EXPECT_EQ(ui->Selection().Count(), 2);
    EXPECT_EQ(ui->Selection().Focused(), b); // last in list order
}

TEST_F(SurfaceTest, AltPressOnObjectStartsBand)
{
    add<TShapeObject>({10, 10, 20, 20});
    callbacks().shift = ssAlt;
    press(15, 15);
    EXPECT_EQ(ui->DragState(), dsBand);
    EXPECT_EQ(ui->Selection().Count(), 0);
}

// ---- mouse: move and resize ------------------------------------------------------------

TEST_F(SurfaceTest, GridMovesAccumulateUntilAWholeStep)
{
    ui->SetGrid({true, 3.0, 3.0, false});
    auto* a = add<TShapeObject>({10, 10, 20, 20});
    const QPoint start = px(15, 15);
    pressPx(start);
    // Steps of 4 pixels: just over 1 mm each at 96 dpi.
    const int step = 4;
    std::vector<double> xs;
    for (int i = 1; i <= 4; ++i) {
        movePx(start + QPoint(i * step, 0));
        xs.push_back(a->GetX());
    }
    EXPECT_DOUBLE_EQ(xs[0], 10.0);
    EXPECT_DOUBLE_EQ(xs[1], 10.0);
    EXPECT_DOUBLE_EQ(xs[2], 13.0);
    EXPECT_DOUBLE_EQ(xs[3], 13.0);
    EXPECT_DOUBLE_EQ(a->GetY(), 10.0);
    EXPECT_EQ(callbacks().status[1], QStringLiteral("X: 13.00 mm, Y 10.00 mm / L: 10.00 mm, A: 10.00 mm"));
    releasePx(start + QPoint(4 * step, 0));
    EXPECT_EQ(GetRedoUndoSteps().Count(), 1);
    EXPECT_TRUE(callbacks().Modified());
}

TEST_F(SurfaceTest, ClickWithoutMovementNeitherModifiesNorSavesStep)
{
    ui->SetGrid({true, 3.0, 3.0, false});
    add<TShapeObject>({10, 10, 20, 20});
    press(15, 15);
    movePx(px(15, 15));
    movePx(px(15, 15) + QPoint(2, 0)); // below one grid step
    releasePx(px(15, 15) + QPoint(2, 0));
    EXPECT_FALSE(callbacks().Modified());
    EXPECT_EQ(GetRedoUndoSteps().Count(), 0);
    EXPECT_EQ(ui->DragState(), dsIdle);
    EXPECT_EQ(ui->Selection().DragHandleCode, 0);
}

TEST_F(SurfaceTest, HandleDragResizesOneObjectButMovesSeveral)
{
    auto* a = add<TShapeObject>({10, 10, 20, 20});
    auto* b = add<TShapeObject>({40, 10, 50, 20});
    press(20, 20); // bottom-right handle
    EXPECT_EQ(image.cursor, Qt::SizeFDiagCursor);
    movePx(px(20, 20) + QPoint(10 * px1mm() / 2, 0));
    releasePx(px(25, 20));
    EXPECT_DOUBLE_EQ(a->GetX(), 10.0);
    EXPECT_GT(a->GetWidth(), 10.0);
    EXPECT_EQ(image.cursor, Qt::ArrowCursor);

    a->SetBounds({10, 10, 20, 20});
    ui->Selection().Add(b);
    press(20, 20);
    EXPECT_EQ(ui->Selection().DragHandleCode, hcInside);
    const QPoint d(8, 4);
    movePx(px(20, 20) + d);
    releasePx(px(20, 20) + d);
    EXPECT_DOUBLE_EQ(a->GetWidth(), 10.0);
    EXPECT_GT(a->GetX(), 10.0);
    EXPECT_NEAR(b->GetX() - 40.0, a->GetX() - 10.0, 1e-9);
    EXPECT_NEAR(b->GetY() - 10.0, a->GetY() - 10.0, 1e-9);
}

TEST_F(SurfaceTest, MiddleClickOpensFormatWithoutDrag)
{
    auto* a = add<TShapeObject>({10, 10, 20, 20});
    press(15, 15, TMouseButton::mbMiddle);
    EXPECT_EQ(callbacks().formats, 1);
    EXPECT_EQ(ui->Selection().Focused(), a);
    EXPECT_EQ(ui->DragState(), dsIdle);
    movePx(px(30, 30));
    EXPECT_DOUBLE_EQ(a->GetX(), 10.0);
}

TEST_F(SurfaceTest, DoubleClickOpensFormatAndSwallowsTheNextPress)
{
    auto* a = add<TShapeObject>({10, 10, 20, 20});
    add<TShapeObject>({30, 10, 40, 20});
    ui->ImageDblClick(); // nothing selected: nothing happens
    EXPECT_EQ(callbacks().formats, 0);
    ui->Selection().Add(a);
    ui->ImageDblClick();
    EXPECT_EQ(callbacks().formats, 1);
    press(35, 15);
    EXPECT_EQ(ui->Selection().Focused(), a);
    press(35, 15);
    EXPECT_NE(ui->Selection().Focused(), a);
}

TEST_F(SurfaceTest, RightClickPopsMenuWithDesignerAndObjectEntries)
{
    auto* line = add<TLineObject>({10, 10, 20, 20});
    image.onPopup = [](QMenu& m) {
        for (QAction* a : m.actions())
            if (a->menu())
                a->menu()->actions().at(1)->trigger(); // "Vertical"
    };
    press(15, 15, TMouseButton::mbRight);
    EXPECT_EQ(image.popups, 1);
    EXPECT_EQ(ui->DragState(), dsIdle);
    EXPECT_EQ(image.menuTitles,
              (QStringList{"Designer entry", "", "Direção da linha", "  Horizontal *", "  Vertical",
                           "  Diagonal Esquerda", "  Diagonal Direita"}));
    EXPECT_EQ(line->LineType, TLineType::ltVertical);
    EXPECT_TRUE(callbacks().Modified());
    EXPECT_EQ(callbacks().menuObject, std::optional<TBasicObject*>(line));

    press(80, 40, TMouseButton::mbRight); // empty label area
    EXPECT_EQ(image.popups, 2);
    EXPECT_EQ(image.menuTitles, QStringList{"Designer entry"});
    EXPECT_EQ(callbacks().menuObject, std::optional<TBasicObject*>(nullptr));
}

// ---- palette drops ---------------------------------------------------------------------

TEST_F(SurfaceTest, PaletteDropCreatesObjectInsideLabelOnly)
{
    const TPaletteDrag shape{QStringLiteral("TShapeObject"), QStringLiteral("Forma")};
    const TPaletteDrag field{QStringLiteral("TFieldObject"), QStringLiteral("NOME")};
    const QPoint inside = px(30, 20), outside = px(110, 20);
    EXPECT_TRUE(ui->ImageDragOver(&shape, inside.x(), inside.y()));
    EXPECT_FALSE(ui->ImageDragOver(&shape, outside.x(), outside.y()));
    EXPECT_FALSE(ui->ImageDragOver(nullptr, inside.x(), inside.y()));

    ui->ImageDragDrop(&shape, outside.x(), outside.y());
    EXPECT_EQ(doc->Body().Count(), 0);
    EXPECT_EQ(GetRedoUndoSteps().Count(), 0);

    ui->ImageDragDrop(&field, inside.x(), inside.y());
    ASSERT_EQ(doc->Body().Count(), 1);
    auto* f = dynamic_cast<TFieldObject*>(doc->Body().GetObject(0));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Text, QStringLiteral("[[FieldValue(\"NOME\")]]"));
    EXPECT_NEAR(f->GetX(), 30.0, 0.2);
    EXPECT_EQ(GetRedoUndoSteps().Count(), 1);
}

// ---- "UI" element --------------------------------------------------------------------------

namespace {
pugi::xml_document parse(const char* xml)
{
    pugi::xml_document d;
    d.load_string(xml);
    return d;
}
} // namespace

TEST_F(SurfaceTest, UiElementRoundTrips)
{
    ui->SetZoom(1.0);
    ui->SetScrollX(12);
    ui->SetGrid({true, 2.5, 4.0, true});
    pugi::xml_document d;
    pugi::xml_node root = d.append_child("root");
    ui->WriteXml(root);
    std::ostringstream s;
    root.print(s, "", pugi::format_raw);
    EXPECT_EQ(s.str(), "<root><UI zoom=\"1.0000000\" scroll-x=\"12\" scroll-y=\"0\"><grid cX=\"2.5000000\" "
                       "cY=\"4.0000000\" enabled=\"1\" nolines=\"1\"/></UI></root>");

    TGLabel other;
    TUIHandler copy(other);
    copy.ReadXml(root);
    EXPECT_EQ(copy.ScrollX(), 12);
    EXPECT_DOUBLE_EQ(copy.Grid().X, 2.5);
    EXPECT_TRUE(copy.Grid().Enabled && copy.Grid().NoLines);
}

TEST_F(SurfaceTest, UiElementReadRules)
{
    ui->SetGrid({true, 5.0, 5.0, false});
    // Without "grid" the grid stays; zoom 0 and steps 0 are made usable.
    ui->ReadXml(parse(R"(<root><UI zoom="0" scroll-x="3"/></root>)").child("root"));
    EXPECT_DOUBLE_EQ(ui->Zoom(), 0.25);
    EXPECT_DOUBLE_EQ(ui->GridX(), 5.0);
    ui->ReadXml(parse(R"(<root><UI zoom="2"><grid cX="0" cY="1.5" enabled="0"/></UI></root>)").child("root"));
    EXPECT_DOUBLE_EQ(ui->GridX(), 3.0);
    EXPECT_DOUBLE_EQ(ui->GridY(), 1.5);
    EXPECT_FALSE(ui->GridEnabled());
    EXPECT_DOUBLE_EQ(ui->Zoom(), 2.0);

    // Damaged elements fail and change nothing.
    for (const char* bad : {R"(<root><UI scroll-x="1"/></root>)", R"(<root><UI zoom="x1"/></root>)",
                            R"(<root><UI zoom="3"><grid cY="1"/></UI></root>)",
                            R"(<root><UI zoom="3" scroll-y="a"/></root>)"}) {
        EXPECT_THROW(ui->ReadXml(parse(bad).child("root")), plat::ConversionError) << bad;
        EXPECT_DOUBLE_EQ(ui->Zoom(), 2.0) << bad;
    }
    ui->ReadXml(parse("<root/>").child("root")); // no "UI": nothing changes
    EXPECT_DOUBLE_EQ(ui->Zoom(), 2.0);
}

TEST_F(SurfaceTest, SelectionForgetsWhatTheBodyRemovesAndKeepsWhatItReorders)
{
    auto* a = add<TShapeObject>({10, 10, 20, 20});
    auto* b = add<TShapeObject>({30, 10, 40, 20});
    auto* c = add<TShapeObject>({50, 10, 60, 20});
    auto* d = add<TShapeObject>({70, 10, 80, 20});
    TObjectPool& sel = ui->Selection();
    for (TBasicObject* o : {a, b, c, d})
        sel.Add(o);

    // Drawing-order commands walk the selection; moving an object keeps it.
    for (int i = 0; i < sel.Count(); ++i)
        body().BringToFront(sel.GetItem(i));
    body().SendToBack(d);
    ASSERT_EQ(sel.Count(), 4);
    EXPECT_EQ(sel.Focused(), d);

    body().RemoveObject(b);
    EXPECT_EQ(sel.IndexOf(b), -1);
    std::unique_ptr<TBasicObject> out = body().Extract(c);
    EXPECT_EQ(sel.IndexOf(c), -1);
    EXPECT_EQ(sel.Count(), 2);
    EXPECT_TRUE(callbacks().NeedsState() & anSelection);

    // Restoring an undo step replaces every object.
    TLabelBody snapshot(*doc);
    body().Assign(&snapshot);
    EXPECT_EQ(sel.Count(), 0);
    EXPECT_TRUE(callbacks().NeedsState() & anNoSelection);

    // Removing an object that is not selected leaves the status alone.
    auto* e = add<TShapeObject>({0, 0, 5, 5});
    callbacks().status.clear();
    body().RemoveObject(e);
    EXPECT_TRUE(callbacks().status.empty());

    // A surface that goes away stops listening: the body outlives it.
    auto* f = add<TShapeObject>({0, 0, 5, 5});
    doc->SetDesignSurface(nullptr);
    ui = nullptr;
    body().RemoveObject(f);
    EXPECT_EQ(body().Count(), 0);
}

TEST_F(SurfaceTest, ClosingTheDocumentClearsHistorySelectionAndClipboard)
{
    auto* a = add<TShapeObject>({10, 10, 20, 20});
    ui->Selection().Add(a);
    GetObjectsClipboard().AddCopy(*a);
    GetRedoUndoSteps().SaveStep(doc->Body());
    doc.reset();
    EXPECT_EQ(GetObjectsClipboard().Count(), 0);
    EXPECT_EQ(GetRedoUndoSteps().Count(), 0);
    EXPECT_TRUE(callbacks().NeedsState() & anNoSelection);
}

TEST(UIHandlerGlobal, GetUIHandlerLinksIntoTheProgramDocument)
{
    TUIHandler* h = GetUIHandler();
    EXPECT_EQ(GetGLabel()->DesignSurface(), h);
    EXPECT_EQ(GetUIHandler(), h);
    FreeGLabel();
    EXPECT_EQ(CurrentUIHandler(), nullptr);
}
