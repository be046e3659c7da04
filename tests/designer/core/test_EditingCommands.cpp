#include "DesignerFixture.h"

#include "UBarCodeObjs.h"

using namespace designertest;
using A = TActionId;

namespace {
struct Rect {
    double x, y, w, h;
};
Rect rectOf(const TBasicObject* o) { return {o->GetX(), o->GetY(), o->GetWidth(), o->GetHeight()}; }
} // namespace

class EditingTest : public DesignerTest {
protected:
    void SetUp() override
    {
        DesignerTest::SetUp();
        newLabel(100, 60);
    }
    void expectRect(const TBasicObject* o, Rect r)
    {
        EXPECT_NEAR(o->GetX(), r.x, 1e-9);
        EXPECT_NEAR(o->GetY(), r.y, 1e-9);
        EXPECT_NEAR(o->GetWidth(), r.w, 1e-9);
        EXPECT_NEAR(o->GetHeight(), r.h, 1e-9);
    }
};

TEST_F(EditingTest, AlignModesFollowTheLastSelectedObject)
{
    struct Case {
        A action;
        Rect a, b;
    };
    // Reference (focused): 50, 5, 30 x 20; right edge 80, bottom 25.
    const Case cases[] = {
        {A::ActionAlignLeft, {50, 10, 20, 10}, {50, 30, 10, 6}},
        {A::ActionAlignRight, {60, 10, 20, 10}, {70, 30, 10, 6}},
        {A::ActionAlignTop, {10, 5, 20, 10}, {40, 5, 10, 6}},
        {A::ActionAlignBottom, {10, 15, 20, 10}, {40, 19, 10, 6}},
        {A::ActionAlignCenterHorz, {55, 10, 20, 10}, {60, 30, 10, 6}},
        {A::ActionAlignCenterVert, {10, 10, 20, 10}, {40, 12, 10, 6}},
        {A::ActionAlignWidths, {10, 10, 30, 10}, {40, 30, 30, 6}},
        {A::ActionAlignHeights, {10, 10, 20, 20}, {40, 30, 10, 20}},
        {A::ActionAlignSizes, {10, 10, 30, 20}, {40, 30, 30, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ActionDef(c.action).Name);
        dm->Label()->Body().Clear();
        TBasicObject* a = add(10, 10, 20, 10);
        TBasicObject* b = add(40, 30, 10, 6);
        TBasicObject* ref = add(50, 5, 30, 20);
        select({a, b, ref});
        const int steps = GetRedoUndoSteps().Count();
        dm->SetModified(false);
        ASSERT_TRUE(dm->Trigger(c.action));
        expectRect(a, c.a);
        expectRect(b, c.b);
        expectRect(ref, {50, 5, 30, 20});
        EXPECT_EQ(GetRedoUndoSteps().Count(), steps + 1);
        EXPECT_TRUE(dm->Modified());
    }
    // One selected object: nothing changes, no step.
    TBasicObject* only = dm->Label()->Body().GetObject(0);
    select({only});
    const Rect before = rectOf(only);
    const int steps = GetRedoUndoSteps().Count();
    dm->AlignSelection(1);
    expectRect(only, before);
    EXPECT_EQ(GetRedoUndoSteps().Count(), steps);
}

TEST_F(EditingTest, ArrowsMoveByTheGridStepOrOneMillimetreWithoutUndoSteps)
{
    TBasicObject* o = add(10, 10, 20, 5);
    select({o});
    const int steps = GetRedoUndoSteps().Count();
    dm->Trigger(A::ActionDragRight);
    dm->Trigger(A::ActionDragBottom);
    expectRect(o, {11, 11, 20, 5});
    surface().SetGrid({true, 2.5, 4, false});
    dm->Trigger(A::ActionDragRight);
    dm->Trigger(A::ActionDragTop);
    dm->Trigger(A::ActionDragLeft);
    dm->Trigger(A::ActionDragLeft);
    expectRect(o, {8.5, 7, 20, 5});
    EXPECT_EQ(GetRedoUndoSteps().Count(), steps);
    EXPECT_EQ(ui->status[1], QStringLiteral("X: 8.50 mm, Y 7.00 mm / L: 20.00 mm, A: 5.00 mm"));
}

TEST_F(EditingTest, PasteByShortcutGoesToTheOriginAndByMenuToThePointer)
{
    TBasicObject* a = add(20, 10, 10, 10);
    TBasicObject* b = add(30, 25, 5, 5);
    select({a, b});
    dm->ObjCopy();
    EXPECT_TRUE(dm->HasState(anClipboardFull));

    dm->ObjPaste(TPasteOrigin::Shortcut);
    ASSERT_EQ(dm->Label()->Body().Count(), 4);
    ASSERT_EQ(selection().Count(), 2);
    expectRect(selection().GetItem(0), {0, 0, 10, 10});
    expectRect(selection().GetItem(1), {10, 15, 5, 5});

    // The menu's paste (the action) goes to the pointer.
    ui->pointer = dm->Label()->Body().MmToScreen(40, 20);
    ASSERT_TRUE(dm->Trigger(A::ActionObjPaste));
    ASSERT_EQ(dm->Label()->Body().Count(), 6);
    EXPECT_NEAR(selection().GetItem(0)->GetX(), 40, 0.5);
    EXPECT_NEAR(selection().GetItem(0)->GetY(), 20, 0.5);
    EXPECT_NEAR(selection().GetItem(1)->GetX() - selection().GetItem(0)->GetX(), 10, 1e-9);

    // A pointer left of or above the label pastes at 0.
    ui->pointer = dm->Label()->Body().MmToScreen(-30, -30);
    dm->ObjPaste(TPasteOrigin::Pointer);
    expectRect(selection().GetItem(0), {0, 0, 10, 10});
}

TEST_F(EditingTest, PasteStyleKeepsTextAndRectangle)
{
    auto* source = add<TTextObject>(0, 0, 10, 10);
    source->Text = QStringLiteral("modelo");
    source->FontSize = 20;
    source->FontColor = 0x0000FF;
    source->BorderColor = 0x00FF00;
    auto* target = add<TTextObject>(30, 20, 40, 8);
    target->Text = QStringLiteral("preço");
    select({source});
    dm->ObjCopy();
    select({target});
    ASSERT_TRUE(dm->Trigger(A::ActionObjPasteStyle));
    EXPECT_EQ(target->Text, QStringLiteral("preço"));
    expectRect(target, {30, 20, 40, 8});
    EXPECT_EQ(target->FontSize, 20);
    EXPECT_EQ(target->FontColor, TColor(0x0000FF));
    EXPECT_EQ(target->BorderColor, TColor(0x00FF00));
}

TEST_F(EditingTest, UndoAndRedoRestoreWholeBodies)
{
    const QString path = dir.file(QStringLiteral("u.lfx"));
    add(10, 10, 20, 10);
    add(50, 30, 10, 10);
    ASSERT_TRUE(dm->SaveLabelFile(path));
    ASSERT_TRUE(dm->CloseFile());
    ASSERT_TRUE(dm->OpenLabelFile(path));
    // Right after open there is only one snapshot.
    EXPECT_FALSE(dm->IsEnabled(A::ActionUndo));
    EXPECT_FALSE(dm->Trigger(A::ActionUndo));

    TLabelBody& body = dm->Label()->Body();
    select({body.GetObject(0), body.GetObject(1)});
    dm->AlignSelection(0);
    EXPECT_DOUBLE_EQ(body.GetObject(0)->GetX(), 50);
    ASSERT_TRUE(dm->Trigger(A::ActionUndo));
    EXPECT_DOUBLE_EQ(body.GetObject(0)->GetX(), 10);
    EXPECT_EQ(selection().Count(), 0);
    EXPECT_FALSE(dm->IsEnabled(A::ActionUndo));
    ASSERT_TRUE(dm->Trigger(A::ActionRedo));
    EXPECT_DOUBLE_EQ(body.GetObject(0)->GetX(), 50);
    EXPECT_FALSE(dm->IsEnabled(A::ActionRedo));
}

TEST_F(EditingTest, ZoomStepsStayWithinTheLimits)
{
    EXPECT_DOUBLE_EQ(surface().Zoom(), 1.0);
    dm->Trigger(A::ActionZoomIn);
    EXPECT_DOUBLE_EQ(surface().Zoom(), 1.25);
    surface().SetZoom(8.0);
    dm->Trigger(A::ActionZoomIn);
    EXPECT_DOUBLE_EQ(surface().Zoom(), 8.0);
    surface().SetZoom(0.25);
    dm->Trigger(A::ActionZoomOut);
    EXPECT_DOUBLE_EQ(surface().Zoom(), 0.25);
}

TEST_F(EditingTest, DrawingOrderFollowsTheSelectionOrder)
{
    TBasicObject* o1 = add(0, 0, 5, 5);
    TBasicObject* o2 = add(0, 0, 5, 5);
    TBasicObject* o3 = add(0, 0, 5, 5);
    TLabelBody& body = dm->Label()->Body();
    select({o2, o1}); // o1 focused
    dm->Trigger(A::ActionBringToFront);
    EXPECT_EQ(body.IndexOf(o1), 2);
    EXPECT_EQ(body.IndexOf(o2), 1);
    select({o1, o3});
    dm->Trigger(A::ActionSendToBack);
    EXPECT_EQ(body.IndexOf(o3), 0);
    select({o2}); // order now o3, o1, o2
    dm->Trigger(A::ActionSendDown);
    EXPECT_EQ(body.IndexOf(o2), 1);
    dm->Trigger(A::ActionBringUp);
    EXPECT_EQ(body.IndexOf(o2), 2);
}

TEST_F(EditingTest, RotationGoesToTheShapeOrTheBarcodeAngle)
{
    auto* text = add<TTextObject>(0, 0, 20, 5);
    auto* bc = add<TBarcodeObject2>(0, 10, 30, 15);
    select({text, bc});
    ASSERT_TRUE(dm->Trigger(A::ActionRotate270));
    EXPECT_EQ(text->Rotation, TRotationAngle::ra270);
    EXPECT_FLOAT_EQ(bc->Angle(), 270.f);
    dm->Trigger(A::ActionRotate90);
    EXPECT_EQ(text->Rotation, TRotationAngle::ra90);
    EXPECT_FLOAT_EQ(bc->Angle(), 90.f);
}

TEST_F(EditingTest, RemoveCutSelectAllAndGridSnap)
{
    TBasicObject* a = add(1, 1, 5, 5);
    TBasicObject* b = add(10, 1, 5, 5);
    TBasicObject* c = add(20, 1, 5, 5);
    TLabelBody& body = dm->Label()->Body();

    dm->Trigger(A::ActionSelAllObj);
    EXPECT_EQ(selection().Count(), 3);
    EXPECT_EQ(selection().Focused(), c);

    select({a, c});
    dm->Trigger(A::ActionDelSingleobj);
    EXPECT_EQ(body.Count(), 2);
    EXPECT_EQ(body.IndexOf(a), 0);
    EXPECT_EQ(selection().Count(), 1);

    select({a, b});
    dm->Trigger(A::ActionObjCut);
    EXPECT_EQ(body.Count(), 0);
    EXPECT_EQ(selection().Count(), 0);
    EXPECT_EQ(surface().Clipboard().Count(), 2);
    EXPECT_TRUE(dm->HasState(anNoSelection | anClipboardFull));

    TBasicObject* d = add(3.2, 4.1, 7.7, 2.2);
    surface().SetGrid({true, 2, 2, false});
    GetRedoUndoSteps().SaveStep(body); // as a drop from the palette does
    select({d});
    const int steps = GetRedoUndoSteps().Count();
    ASSERT_TRUE(dm->Trigger(A::ActionAlignToGrid));
    const TFloatRect r = d->Bounds();
    EXPECT_DOUBLE_EQ(std::fmod(r.Left, 2.0), 0.0);
    EXPECT_DOUBLE_EQ(std::fmod(r.Top, 2.0), 0.0);
    EXPECT_GE(d->GetHeight(), 2.0);
    // One undo step, and undoing it puts the rectangle back.
    EXPECT_EQ(GetRedoUndoSteps().Count(), steps + 1);
    ASSERT_TRUE(dm->Trigger(A::ActionUndo));
    ASSERT_EQ(body.Count(), 1);
    EXPECT_DOUBLE_EQ(body.GetObject(0)->GetX(), 3.2);
    EXPECT_DOUBLE_EQ(body.GetObject(0)->GetWidth(), 7.7);
    d = body.GetObject(0);

    select({d});
    dm->Trigger(A::ActionDelSelObjects);
    EXPECT_EQ(body.Count(), 0);
    dm->Trigger(A::ActionCancelSel);
    EXPECT_TRUE(dm->HasState(anNoSelection));
}

TEST_F(EditingTest, FormatShowsTheDialogAndMarksModified)
{
    dm->SetModified(false);
    dm->FormatObject();
    EXPECT_TRUE(dm->Modified()); // also without a selection
    EXPECT_EQ(ui->formatDialogs, 0);
    select({add<TTextObject>(0, 0, 10, 5)});
    dm->Trigger(A::ActionFormatObject);
    EXPECT_EQ(ui->formatDialogs, 1);
}
