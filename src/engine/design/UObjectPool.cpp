#include "UObjectPool.h"

#include "UConst.h"
#include "UDesignerCallbacks.h"

#include <algorithm>

void SetActionBits(uint32_t bits, bool on)
{
    TDesignerCallbacks& cb = DesignerCallbacks();
    const uint32_t w = cb.NeedsState();
    cb.SetNeedsState(on ? (w | bits) : (w & ~bits));
}

// ---- selection ------------------------------------------------------------------

TObjectPool::TObjectPool(TDesignSurfaceLink* surface) : FSurface(surface) {}

int TObjectPool::Add(TBasicObject* object)
{
    FObjects.push_back(object);
    SetActionBits(anNoSelection, false);
    SetActionBits(anSelection, true);
    UpdateStatus();
    return Count() - 1;
}

int TObjectPool::Remove(TBasicObject* object)
{
    const int i = IndexOf(object);
    if (i >= 0)
        FObjects.erase(FObjects.begin() + i);
    if (FObjects.empty()) {
        SetActionBits(anNoSelection, true);
        SetActionBits(anSelection, false);
    }
    UpdateStatus();
    return i;
}

void TObjectPool::Clear()
{
    FObjects.clear();
    SetActionBits(anNoSelection, true);
    SetActionBits(anSelection, false);
    UpdateStatus();
}

void TObjectPool::Exchange(int a, int b)
{
    if (a < 0 || b < 0 || a >= Count() || b >= Count())
        return;
    std::swap(FObjects[size_t(a)], FObjects[size_t(b)]);
    UpdateStatus();
}

TBasicObject* TObjectPool::GetItem(int index) const
{
    return index >= 0 && index < Count() ? FObjects[size_t(index)] : nullptr;
}

int TObjectPool::IndexOf(const TBasicObject* object) const
{
    const auto it = std::find(FObjects.begin(), FObjects.end(), object);
    return it == FObjects.end() ? -1 : int(it - FObjects.begin());
}

TBasicObject* TObjectPool::Focused() const { return FObjects.empty() ? nullptr : FObjects.back(); }

TBasicObject* TObjectPool::LeftMost() const
{
    TBasicObject* best = nullptr;
    for (TBasicObject* o : FObjects)
        if (o && (!best || o->GetX() < best->GetX()))
            best = o;
    return best;
}

TBasicObject* TObjectPool::TopMost() const
{
    TBasicObject* best = nullptr;
    for (TBasicObject* o : FObjects)
        if (o && (!best || o->GetY() < best->GetY()))
            best = o;
    return best;
}

void TObjectPool::Pack() { FObjects.erase(std::remove(FObjects.begin(), FObjects.end(), nullptr), FObjects.end()); }

void TObjectPool::MoveResize(bool move, double dLeft, double dTop, double dRight, double dBottom)
{
    const bool grid = FSurface && FSurface->GridEnabled();
    for (TBasicObject* o : FObjects) {
        if (!o)
            continue;
        double l = dLeft, t = dTop, r = dRight, b = dBottom;
        if (move)
            o->BeforeMove(l, t, r, b);
        else
            o->BeforeResize(l, t, r, b);
        const TFloatRect& cur = o->Bounds();
        o->SetBounds({cur.Left + l, cur.Top + t, cur.Right + r, cur.Bottom + b});
        if (o->GetWidth() <= 0)
            o->SetWidth(grid ? FSurface->GridX() : 0.0);
        if (o->GetHeight() <= 0)
            o->SetHeight(grid ? FSurface->GridY() : 0.0);
    }
    DesignerCallbacks().SetModified(true);
}

void TObjectPool::UpdateStatus()
{
    TDesignerCallbacks& cb = DesignerCallbacks();
    TBasicObject* f = Focused();
    if (!f) {
        cb.SetStatusText(0, QString());
        cb.SetStatusText(2, QString());
        cb.SetStatusText(1, QString());
    } else {
        cb.SetStatusText(0, QString::asprintf(kStatusSelectionFormat, Count()));
        cb.SetStatusText(2, f->GetDisplayName());
        cb.SetStatusText(1, QString::asprintf(kStatusPositionFormat, f->GetX(), f->GetY(), f->GetWidth(),
                                              f->GetHeight()));
    }
    if (OnChange)
        OnChange(*this);
}

// ---- object clipboard -------------------------------------------------------------

void TObjectsClipboard::Add(std::unique_ptr<TBasicObject> object)
{
    if (!object)
        return;
    FObjects.push_back(std::move(object));
    SetActionBits(anClipboardEmpty, false);
    SetActionBits(anClipboardFull, true);
}

TBasicObject* TObjectsClipboard::AddCopy(TBasicObject& source)
{
    const TObjectClass* cls = FindObjectClass(source.ClassName());
    if (!cls || !cls->Create)
        return nullptr;
    std::unique_ptr<TBasicObject> copy = cls->Create(source.Body());
    if (!copy)
        return nullptr;
    TBasicObject* p = copy.get();
    Add(std::move(copy));
    p->StyleOnly = false;
    p->AssignFrom(source);
    return p;
}

void TObjectsClipboard::Clear()
{
    FObjects.clear();
    SetActionBits(anClipboardEmpty, true);
    SetActionBits(anClipboardFull, false);
}

TBasicObject* TObjectsClipboard::GetItem(int index) const
{
    return index >= 0 && index < Count() ? FObjects[size_t(index)].get() : nullptr;
}

TBasicObject* TObjectsClipboard::Last() const { return FObjects.empty() ? nullptr : FObjects.back().get(); }

TObjectsClipboard& GetObjectsClipboard()
{
    static TObjectsClipboard instance;
    return instance;
}

// ---- undo history -------------------------------------------------------------------

void TRedoUndoSteps::SaveStep(TLabelBody& body)
{
    auto snapshot = std::make_unique<TLabelBody>(body.Document());
    snapshot->SetDesignSurface(body.DesignSurface());
    // Copying into a snapshot is no change of the label.
    TDesignerCallbacks& cb = DesignerCallbacks();
    const bool modified = cb.Modified();
    snapshot->Assign(&body);
    if (cb.Modified() != modified)
        cb.SetModified(modified);
    FSnapshots.insert(FSnapshots.begin(), std::move(snapshot));
    FIndex = 0;
    SetMaxSteps(FMaximum);
}

void TRedoUndoSteps::Undo(int n) { SetIndex(FIndex + n); }

void TRedoUndoSteps::Redo(int n) { SetIndex(FIndex - n); }

void TRedoUndoSteps::SetIndex(int index)
{
    FIndex = FSnapshots.empty() ? -1 : std::clamp(index, 0, Count() - 1);
    UpdateActions();
}

TLabelBody* TRedoUndoSteps::Current() const { return GetItem(FIndex); }

bool TRedoUndoSteps::CannotUndo() const { return !(Count() > 1 && FIndex < Count() - 1); }

bool TRedoUndoSteps::CannotRedo() const { return Count() < 2 || FIndex < 1; }

void TRedoUndoSteps::SetMaxSteps(int n)
{
    FMaximum = std::max(1, n);
    while (Count() > FMaximum)
        FSnapshots.pop_back();
    // The current snapshot may have been among those dropped.
    SetIndex(FIndex);
}

void TRedoUndoSteps::Clear()
{
    FSnapshots.clear();
    SetIndex(0);
}

TLabelBody* TRedoUndoSteps::GetItem(int index) const
{
    return index >= 0 && index < Count() ? FSnapshots[size_t(index)].get() : nullptr;
}

void TRedoUndoSteps::UpdateActions()
{
    SetActionBits(anCanUndo, !CannotUndo());
    SetActionBits(anCanRedo, !CannotRedo());
}

TRedoUndoSteps& GetRedoUndoSteps()
{
    static TRedoUndoSteps instance;
    return instance;
}
