#pragma once

// The three collections beside the design surface: the selection, the
// program's own clipboard of copied objects and the undo history of whole
// body copies. Each keeps the designer's action-state word in step with
// its contents so the editing commands are enabled exactly when they can
// work.

#include "ULabel.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Bits of the designer's action-state word that the label engine sets.
enum TActionNeed : uint32_t {
    anNoSelection = 0x0010,
    anSelection = 0x0020,
    anClipboardEmpty = 0x0040,
    anClipboardFull = 0x0080,
    anCanUndo = 0x0400,
    anCanRedo = 0x0800,
    anGridOn = 0x1000,
};

// Reads the state word, sets or clears the bits and hands the word back.
void SetActionBits(uint32_t bits, bool on);

// ---- selection ------------------------------------------------------------------

class TObjectPool {
public:
    // `surface` gives the grid that resizes fall back to; may be null.
    explicit TObjectPool(TDesignSurfaceLink* surface = nullptr);
    TObjectPool(const TObjectPool&) = delete;
    TObjectPool& operator=(const TObjectPool&) = delete;

    int Add(TBasicObject* object);
    int Remove(TBasicObject* object);
    void Clear();
    void Exchange(int a, int b);
    int Count() const { return int(FObjects.size()); }
    TBasicObject* GetItem(int index) const;
    int IndexOf(const TBasicObject* object) const;
    // The last entry: the focused object; nullptr when empty.
    TBasicObject* Focused() const;
    TBasicObject* LeftMost() const;
    TBasicObject* TopMost() const;
    void Pack();
    // Deltas in millimetres; `move` asks each object's BeforeMove, else
    // its BeforeResize, which may change its copies of the deltas.
    void MoveResize(bool move, double dLeft, double dTop, double dRight, double dBottom);
    void UpdateStatus();

    int DragHandleCode = 0;
    bool Moved = false;
    std::function<void(TObjectPool& sender)> OnChange;

private:
    std::vector<TBasicObject*> FObjects;
    TDesignSurfaceLink* FSurface;
};

// ---- object clipboard -------------------------------------------------------------

class TObjectsClipboard {
public:
    TObjectsClipboard() = default;
    TObjectsClipboard(const TObjectsClipboard&) = delete;
    TObjectsClipboard& operator=(const TObjectsClipboard&) = delete;

    void Add(std::unique_ptr<TBasicObject> object);
    // A new object of the source's class on the source's body, holding a
    // full copy of it; nullptr when the class is not registered.
    TBasicObject* AddCopy(TBasicObject& source);
    void Clear();
    int Count() const { return int(FObjects.size()); }
    TBasicObject* GetItem(int index) const;
    TBasicObject* Last() const;

private:
    std::vector<std::unique_ptr<TBasicObject>> FObjects;
};

TObjectsClipboard& GetObjectsClipboard();

// ---- undo history -------------------------------------------------------------------

class TRedoUndoSteps {
public:
    TRedoUndoSteps() = default;
    TRedoUndoSteps(const TRedoUndoSteps&) = delete;
    TRedoUndoSteps& operator=(const TRedoUndoSteps&) = delete;

    // Puts a copy of the body in front of every snapshot (the history is
    // never cut at the current index) and makes it current.
    void SaveStep(TLabelBody& body);
    void Undo(int n);
    void Redo(int n);
    void SetIndex(int index);
    // The snapshot at the current index; nullptr when empty.
    TLabelBody* Current() const;
    bool CannotUndo() const;
    bool CannotRedo() const;
    // Drops the oldest snapshots beyond the maximum; a maximum below 1
    // keeps one, so the step just saved is never lost.
    void SetMaxSteps(int n);
    int MaxSteps() const { return FMaximum; }
    void Clear();
    int Count() const { return int(FSnapshots.size()); }
    int Index() const { return FIndex; }
    TLabelBody* GetItem(int index) const;
    void UpdateActions();

private:
    std::vector<std::unique_ptr<TLabelBody>> FSnapshots;
    int FMaximum = 15;
    int FIndex = -1;
};

TRedoUndoSteps& GetRedoUndoSteps();
