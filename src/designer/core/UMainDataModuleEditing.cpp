// The editing commands of the data module: alignment, rotation, moving,
// drawing order, removal, the object clipboard, undo, zoom and selection.

#include "UMainDataModule.h"

#include "UBarCodeObjs.h"
#include "UBasicObjs.h"
#include "UFuncs.h"
#include "ULabel.h"
#include "UUIHandler.h"

#include <algorithm>
#include <limits>

namespace {

// Suppresses the design surface's repaints while several objects change.
class TPaintLock {
public:
    explicit TPaintLock(TUIHandler& s) : FSurface(s) { FSurface.PaintingLocked = true; }
    ~TPaintLock() { FSurface.PaintingLocked = false; }
    TPaintLock(const TPaintLock&) = delete;
    TPaintLock& operator=(const TPaintLock&) = delete;

private:
    TUIHandler& FSurface;
};

} // namespace

void TMainDataModule::AlignSelection(int mode)
{
    TUIHandler* s = Surface();
    if (!s || s->Selection().Count() < 2 || mode < 0 || mode > 8)
        return;
    TObjectPool& sel = s->Selection();
    TBasicObject* ref = sel.Focused();
    {
        TPaintLock lock(*s);
        for (int i = 0; i < sel.Count(); ++i) {
            TBasicObject* o = sel.GetItem(i);
            if (!o || o == ref)
                continue;
            switch (mode) {
            case 0: o->SetX(ref->GetX()); break;
            case 1: o->SetX(ref->GetX() + ref->GetWidth() - o->GetWidth()); break;
            case 2: o->SetY(ref->GetY()); break;
            case 3: o->SetY(ref->GetY() + ref->GetHeight() - o->GetHeight()); break;
            case 4: o->SetX(ref->GetX() + ref->GetWidth() / 2 - o->GetWidth() / 2); break;
            case 5: o->SetY(ref->GetY() + ref->GetHeight() / 2 - o->GetHeight() / 2); break;
            case 6: o->SetWidth(ref->GetWidth()); break;
            case 7: o->SetHeight(ref->GetHeight()); break;
            case 8:
                o->SetWidth(ref->GetWidth());
                o->SetHeight(ref->GetHeight());
                break;
            }
        }
    }
    s->Repaint();
    saveSnapshot();
    FModified = true;
}

void TMainDataModule::RotateSelection(int angle)
{
    TUIHandler* s = Surface();
    if (!s || s->Selection().Count() == 0 || angle < 0 || angle > 3)
        return;
    TObjectPool& sel = s->Selection();
    sel.Pack();
    {
        TPaintLock lock(*s);
        for (int i = 0; i < sel.Count(); ++i) {
            TBasicObject* o = sel.GetItem(i);
            if (auto* bc2 = dynamic_cast<TBarcodeObject2*>(o))
                bc2->SetAngle(float(angle * 90));
            else if (auto* shape = dynamic_cast<TShapeObject*>(o))
                shape->Rotation = TRotationAngle(angle);
        }
    }
    s->Repaint();
    saveSnapshot();
    FModified = true;
}

void TMainDataModule::MoveSelection(double dx, double dy)
{
    TUIHandler* s = Surface();
    if (!s || s->Selection().Count() == 0)
        return;
    s->Selection().MoveResize(true, dx, dy, dx, dy);
    s->Repaint();
    showFocusedStatus();
    // Moves by keyboard are not undo steps.
}

void TMainDataModule::MoveByStep(int horizontal, int vertical)
{
    TUIHandler* s = Surface();
    if (!s)
        return;
    const bool grid = s->GridEnabled();
    MoveSelection(horizontal * (grid ? s->GridX() : 1.0), vertical * (grid ? s->GridY() : 1.0));
}

void TMainDataModule::showFocusedStatus()
{
    TUIHandler* s = Surface();
    TBasicObject* f = s ? s->Selection().Focused() : nullptr;
    if (!f)
        return;
    SetStatusText(1, QString::asprintf("X: %.2f mm, Y %.2f mm / L: %.2f mm, A: %.2f mm", f->GetX(), f->GetY(),
                                       f->GetWidth(), f->GetHeight()));
}

void TMainDataModule::ChangeDrawingOrder(TDrawingOrder order)
{
    TUIHandler* s = Surface();
    if (!s || s->Selection().Count() == 0)
        return;
    TObjectPool& sel = s->Selection();
    sel.Pack();
    TLabelBody& body = FLabel->Body();
    {
        TPaintLock lock(*s);
        for (int i = 0; i < sel.Count(); ++i) {
            TBasicObject* o = sel.GetItem(i);
            switch (order) {
            case TDrawingOrder::BringToFront: body.BringToFront(o); break;
            case TDrawingOrder::BringUp: body.BringForward(o); break;
            case TDrawingOrder::SendDown: body.SendBackward(o); break;
            case TDrawingOrder::SendToBack: body.SendToBack(o); break;
            }
        }
    }
    s->Repaint();
    saveSnapshot();
    FModified = true;
}

void TMainDataModule::AlignToGrid()
{
    TUIHandler* s = Surface();
    if (!s || s->Selection().Count() == 0)
        return;
    TObjectPool& sel = s->Selection();
    for (int i = 0; i < sel.Count(); ++i)
        if (TBasicObject* o = sel.GetItem(i))
            o->SetBounds(SnapRectToGrid(o->Bounds(), s->GridX(), s->GridY()));
    // It moves and resizes objects: one step the user can undo.
    saveSnapshot();
    s->Repaint();
    FModified = true;
}

void TMainDataModule::DelSelObjects()
{
    TUIHandler* s = Surface();
    if (!s)
        return;
    TObjectPool& sel = s->Selection();
    {
        TPaintLock lock(*s);
        // A copy: removing an object from the body also takes it out of
        // the selection.
        std::vector<TBasicObject*> doomed;
        for (int i = 0; i < sel.Count(); ++i)
            if (TBasicObject* o = sel.GetItem(i))
                doomed.push_back(o);
        sel.Clear();
        for (TBasicObject* o : doomed)
            FLabel->Body().RemoveObject(o);
    }
    saveSnapshot();
    s->Repaint();
    FModified = true;
}

void TMainDataModule::DelSingleObj()
{
    TUIHandler* s = Surface();
    if (!s || s->Selection().Count() == 0)
        return;
    TBasicObject* f = s->Selection().Focused();
    s->Selection().Remove(f);
    if (f)
        FLabel->Body().RemoveObject(f);
    saveSnapshot();
    s->Repaint();
    FModified = true;
}

void TMainDataModule::ObjCopy()
{
    TUIHandler* s = Surface();
    if (!s || s->Selection().Count() == 0)
        return;
    TObjectsClipboard& clip = s->Clipboard();
    clip.Clear();
    for (int i = 0; i < s->Selection().Count(); ++i)
        if (TBasicObject* o = s->Selection().GetItem(i))
            clip.AddCopy(*o);
}

void TMainDataModule::ObjCut()
{
    TUIHandler* s = Surface();
    if (!s || s->Selection().Count() == 0)
        return;
    ObjCopy();
    DelSelObjects();
}

void TMainDataModule::ObjPaste(TPasteOrigin origin)
{
    TUIHandler* s = Surface();
    if (!s || s->Clipboard().Count() == 0)
        return;
    TLabelBody& body = FLabel->Body();
    TObjectPool& sel = s->Selection();
    TFloatPoint target{0, 0};
    if (origin == TPasteOrigin::Pointer) {
        const QPoint p = FUi->DesignPointer();
        target = body.ScreenToMm(p.x(), p.y());
        target.X = std::max(0.0, target.X);
        target.Y = std::max(0.0, target.Y);
    }
    {
        TPaintLock lock(*s);
        sel.Clear();
        double minX = std::numeric_limits<double>::max();
        double minY = std::numeric_limits<double>::max();
        for (int i = 0; i < s->Clipboard().Count(); ++i) {
            TBasicObject* source = s->Clipboard().GetItem(i);
            TBasicObject* o = body.AddCopyOf(*source);
            if (!o)
                continue;
            sel.Add(o);
            if (s->GridEnabled())
                o->SetBounds(SnapRectToGrid(o->Bounds(), s->GridX(), s->GridY()));
            minX = std::min(minX, o->GetX());
            minY = std::min(minY, o->GetY());
        }
        if (sel.Count() > 0)
            sel.MoveResize(true, target.X - minX, target.Y - minY, target.X - minX, target.Y - minY);
    }
    saveSnapshot();
    s->Repaint();
    FModified = true;
}

void TMainDataModule::ObjPasteStyle()
{
    TUIHandler* s = Surface();
    if (!s || s->Clipboard().Count() == 0)
        return;
    TBasicObject* source = s->Clipboard().Last();
    TObjectPool& sel = s->Selection();
    for (int i = 0; i < sel.Count(); ++i) {
        TBasicObject* o = sel.GetItem(i);
        if (!o)
            continue;
        const TFloatRect rect = o->Bounds();
        o->StyleOnly = true;
        o->AssignFrom(*source);
        o->StyleOnly = false;
        o->SetBounds(s->GridEnabled() ? SnapRectToGrid(rect, s->GridX(), s->GridY()) : rect);
    }
    saveSnapshot();
    s->Repaint();
    FModified = true;
}

void TMainDataModule::stepUndoList(bool back)
{
    TUIHandler* s = Surface();
    if (!s)
        return;
    {
        TPaintLock lock(*s);
        if (back)
            s->UndoSteps().Undo(1);
        else
            s->UndoSteps().Redo(1);
        s->Selection().Clear();
        FLabel->Body().Assign(s->UndoSteps().Current());
    }
    s->Repaint();
    FModified = true;
}

void TMainDataModule::Undo() { stepUndoList(true); }

void TMainDataModule::Redo() { stepUndoList(false); }

void TMainDataModule::ZoomBy(double delta)
{
    if (TUIHandler* s = Surface())
        s->SetZoom(s->Zoom() + delta);
}

void TMainDataModule::SelectAll()
{
    TUIHandler* s = Surface();
    if (!s)
        return;
    s->Selection().Clear();
    for (int i = 0; i < FLabel->Body().Count(); ++i)
        s->Selection().Add(FLabel->Body().GetObject(i));
    s->Repaint();
}

void TMainDataModule::CancelSelection()
{
    TUIHandler* s = Surface();
    if (!s)
        return;
    s->Selection().Clear();
    s->Repaint();
}

void TMainDataModule::FormatObject()
{
    TUIHandler* s = Surface();
    if (!s)
        return;
    if (TBasicObject* f = s->Selection().Focused())
        f->EditFormat(true);
    FModified = true;
}

void TMainDataModule::LabelObjects()
{
    if (FLabel)
        FUi->ShowObjectList();
}
