#include "SurfaceFixture.h"

namespace {

// The X positions of the body's objects, in list order.
std::vector<double> xsOf(TLabelBody& body)
{
    std::vector<double> out;
    for (int i = 0; i < body.Count(); ++i)
        out.push_back(body.GetObject(i)->GetX());
    return out;
}

} // namespace

class PoolTest : public SurfaceTest {};

TEST_F(PoolTest, SelectionBitsAndStatusPanels)
{
    auto* a = add<TShapeObject>({1.5, 2.25, 11.5, 7.25});
    auto* b = add<TTextObject>({20, 5, 30, 10});
    TObjectPool& sel = ui->Selection();
    int changes = 0;
    sel.OnChange = [&](TObjectPool&) { ++changes; };

    EXPECT_EQ(sel.Add(a), 0);
    EXPECT_EQ(callbacks().NeedsState() & (anSelection | anNoSelection), uint32_t(anSelection));
    EXPECT_EQ(callbacks().status[0], QStringLiteral("1 objeto(s) selecionado(s)"));
    EXPECT_EQ(callbacks().status[2], QStringLiteral("Forma"));
    EXPECT_EQ(callbacks().status[1], QStringLiteral("X: 1.50 mm, Y 2.25 mm / L: 10.00 mm, A: 5.00 mm"));
    sel.Add(b);
    EXPECT_EQ(callbacks().status[0], QStringLiteral("2 objeto(s) selecionado(s)"));
    EXPECT_EQ(sel.Focused(), b);

    EXPECT_EQ(sel.Remove(b), 1);
    EXPECT_EQ(sel.Focused(), a); // the one selected before becomes focused
    EXPECT_EQ(sel.Remove(b), -1);
    callbacks().statusOrder.clear();
    EXPECT_EQ(sel.Remove(a), 0);
    EXPECT_EQ(callbacks().NeedsState() & (anSelection | anNoSelection), uint32_t(anNoSelection));
    EXPECT_EQ(callbacks().statusOrder, (std::vector<int>{0, 2, 1}));
    EXPECT_TRUE(callbacks().status[0].isEmpty() && callbacks().status[1].isEmpty() && callbacks().status[2].isEmpty());
    EXPECT_EQ(changes, 5);
    EXPECT_EQ(sel.Focused(), nullptr);
    EXPECT_EQ(sel.LeftMost(), nullptr);
    EXPECT_EQ(sel.TopMost(), nullptr);
}

TEST_F(PoolTest, LeftMostAndTopMostPreferTheFirstAmongEquals)
{
    auto* a = add<TShapeObject>({5, 9, 10, 12});
    auto* b = add<TShapeObject>({5, 3, 10, 6});
    auto* c = add<TShapeObject>({7, 3, 10, 6});
    TObjectPool& sel = ui->Selection();
    sel.Add(c);
    sel.Add(a);
    sel.Add(b);
    EXPECT_EQ(sel.LeftMost(), a);
    EXPECT_EQ(sel.TopMost(), c);
}

TEST_F(PoolTest, MoveResizeFallsBackToGridStepWhenSizeVanishes)
{
    auto* a = add<TShapeObject>({10, 10, 20, 20});
    TObjectPool& sel = ui->Selection();
    sel.Add(a);
    sel.MoveResize(false, 0, 0, -12, 0);
    EXPECT_DOUBLE_EQ(a->GetWidth(), 0.0);
    EXPECT_TRUE(callbacks().Modified());
    ui->SetGrid({true, 2.0, 4.0, false});
    sel.MoveResize(false, 0, 0, -1, -15);
    EXPECT_DOUBLE_EQ(a->GetWidth(), 2.0);
    EXPECT_DOUBLE_EQ(a->GetHeight(), 4.0);
    sel.MoveResize(true, 1, 2, 1, 2);
    EXPECT_DOUBLE_EQ(a->GetX(), 11.0);
    EXPECT_DOUBLE_EQ(a->GetY(), 12.0);
    EXPECT_DOUBLE_EQ(a->GetWidth(), 2.0);
}

TEST_F(PoolTest, ClipboardCopiesAreIndependentAndKeepTheBits)
{
    auto* a = add<TTextObject>({10, 10, 20, 20});
    a->Text = QStringLiteral("abc");
    TObjectsClipboard& clip = GetObjectsClipboard();
    TBasicObject* copy = clip.AddCopy(*a);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->ClassName(), QStringLiteral("TTextObject"));
    EXPECT_EQ(static_cast<TTextObject*>(copy)->Text, QStringLiteral("abc"));
    EXPECT_DOUBLE_EQ(copy->GetX(), 10.0);
    EXPECT_EQ(doc->Body().Count(), 1); // not in the body
    EXPECT_EQ(clip.Last(), copy);
    EXPECT_EQ(callbacks().NeedsState() & (anClipboardEmpty | anClipboardFull), uint32_t(anClipboardFull));
    a->Text = QStringLiteral("changed");
    EXPECT_EQ(static_cast<TTextObject*>(copy)->Text, QStringLiteral("abc"));
    clip.Clear();
    EXPECT_EQ(clip.Count(), 0);
    EXPECT_EQ(callbacks().NeedsState() & (anClipboardEmpty | anClipboardFull), uint32_t(anClipboardEmpty));
}

class UndoTest : public SurfaceTest {
protected:
    TRedoUndoSteps& steps() { return GetRedoUndoSteps(); }
    // Moves the one object to x and saves a step, as an editing command does.
    void change(double x)
    {
        doc->Body().GetObject(0)->SetX(x);
        steps().SaveStep(doc->Body());
    }
    // What the undo and redo commands do after moving the index.
    void show() { doc->Body().Assign(steps().Current()); }
    uint32_t undoBits() { return callbacks().NeedsState() & (anCanUndo | anCanRedo); }
};

TEST_F(UndoTest, BitsFollowTheHistory)
{
    add<TShapeObject>({0, 0, 5, 5});
    steps().SaveStep(doc->Body()); // opening a label
    EXPECT_EQ(undoBits(), 0u);
    change(1);
    change(2);
    change(3);
    EXPECT_EQ(steps().Count(), 4);
    EXPECT_EQ(undoBits(), uint32_t(anCanUndo));
    steps().Undo(1);
    EXPECT_EQ(undoBits(), uint32_t(anCanUndo | anCanRedo));
    steps().Undo(2);
    EXPECT_EQ(undoBits(), uint32_t(anCanRedo));
    steps().Undo(5); // beyond the oldest: stays there
    EXPECT_EQ(steps().Index(), 3);
    steps().Redo(9);
    EXPECT_EQ(steps().Index(), 0);
    steps().Clear();
    EXPECT_EQ(steps().Index(), -1);
    EXPECT_EQ(steps().Current(), nullptr);
    EXPECT_EQ(undoBits(), 0u);
}

TEST_F(UndoTest, UndoAfterChangePassesBackThroughUndoneStates)
{
    add<TShapeObject>({0, 0, 5, 5});
    steps().SaveStep(doc->Body());
    change(1);
    change(2);
    change(3);
    steps().Undo(1);
    steps().Undo(1);
    show();
    EXPECT_DOUBLE_EQ(doc->Body().GetObject(0)->GetX(), 1.0);
    change(7);
    steps().Undo(1);
    show();
    EXPECT_DOUBLE_EQ(doc->Body().GetObject(0)->GetX(), 3.0); // the state before the two undos
    steps().Undo(1);
    show();
    EXPECT_DOUBLE_EQ(doc->Body().GetObject(0)->GetX(), 2.0);
}

TEST_F(UndoTest, MaximumDropsOldestAndKeepsTheIndexValid)
{
    add<TShapeObject>({0, 0, 5, 5});
    for (int i = 0; i < 16; ++i)
        change(i);
    EXPECT_EQ(steps().Count(), 15);
    EXPECT_DOUBLE_EQ(steps().GetItem(14)->GetObject(0)->GetX(), 1.0); // 0 was dropped

    steps().Undo(12);
    steps().SetMaxSteps(5);
    EXPECT_EQ(steps().Count(), 5);
    EXPECT_EQ(steps().Index(), 4);
    ASSERT_NE(steps().Current(), nullptr);
    EXPECT_DOUBLE_EQ(steps().Current()->GetObject(0)->GetX(), 11.0);
    EXPECT_EQ(undoBits(), uint32_t(anCanRedo));

    steps().SetMaxSteps(0); // treated as 1: the newest stays
    EXPECT_EQ(steps().MaxSteps(), 1);
    change(20);
    EXPECT_EQ(steps().Count(), 1);
    EXPECT_DOUBLE_EQ(steps().Current()->GetObject(0)->GetX(), 20.0);
}

TEST_F(UndoTest, SnapshotsAreFullCopiesAndSavingIsNoChange)
{
    auto* line = add<TLineObject>({0, 0, 5, 5});
    line->LineType = TLineType::ltVertical;
    add<TTextObject>({10, 0, 15, 5});
    callbacks().SetModified(false);
    steps().SaveStep(doc->Body());
    EXPECT_FALSE(callbacks().Modified());
    TLabelBody* snap = steps().Current();
    ASSERT_EQ(snap->Count(), 2);
    EXPECT_NE(snap->GetObject(0), doc->Body().GetObject(0));
    EXPECT_EQ(static_cast<TLineObject*>(snap->GetObject(0))->LineType, TLineType::ltVertical);
    EXPECT_EQ(snap->DesignSurface(), doc->Body().DesignSurface());
    doc->Body().Clear();
    EXPECT_EQ(xsOf(*snap), (std::vector<double>{0.0, 10.0}));
}
