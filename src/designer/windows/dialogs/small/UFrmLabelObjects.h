#pragma once

// "Objetos": the live list of the label's objects in drawing order, its
// selection kept in step with the design surface's both ways.

#include "UObjectPool.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

class QListWidget;
class QListWidgetItem;
class TBasicObject;
class TGLabel;
class TUIHandler;

class TFrmLabelObjects : public QDialog {
    Q_OBJECT
public:
    explicit TFrmLabelObjects(QWidget* parent = nullptr);
    ~TFrmLabelObjects() override;

    // Binds the label and its design surface and fills the list. While the
    // window shows it hears the body's changes and the selection's.
    void BindLabel(TGLabel* label, TUIHandler* surface);
    TGLabel* Label() const { return FLabel; }
    void FillList();
    void AddItem(TBasicObject* object);
    void RemoveItem(TBasicObject* object);
    void SyncSelection();
    // The format dialog closed: captions may have changed.
    void OnFormatDialogClose();
    // The object an item carries.
    static TBasicObject* ItemObject(const QListWidgetItem* item);

    QListWidget* lsvObjs;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void hook();
    void unhook();
    void OnBodyChanged(TBasicObject* object, TBodyChange kind);
    void OnSelectionChanged(TObjectPool& sender);
    void lsvObjsSelectionChanged();
    // The label was freed while the window showed.
    void labelGone();

    TGLabel* FLabel = nullptr;
    TUIHandler* FSurface = nullptr;
    bool FUpdating = false;
    // The hooks live inside the body and the selection; each holds a token
    // whose lapse tells that its owner is gone, so nothing is ever written
    // into a body or selection freed with the label.
    int FBodyObserver = 0;
    struct TBodyToken;
    std::weak_ptr<TBodyToken> FBodyAlive;
    std::weak_ptr<int> FSelectionAlive;
    std::function<void(TObjectPool&)> FSavedSelectionChange;
};
