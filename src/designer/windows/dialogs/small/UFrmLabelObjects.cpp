#include "UFrmLabelObjects.h"

#include "ULabel.h"
#include "USmallDialogModels.h"
#include "UUIHandler.h"

#include <QIcon>
#include <QListWidget>
#include <QVBoxLayout>

namespace {
QIcon objectIcon(TObjectImage image)
{
    const char* name = "draw-rectangle";
    switch (image) {
    case imgBarcode: name = "view-barcode"; break;
    case imgFreeHand: name = "draw-freehand"; break;
    case imgLine: name = "draw-line"; break;
    case imgPicture: name = "insert-image"; break;
    case imgText: name = "draw-text"; break;
    case imgOther: break;
    }
    return QIcon::fromTheme(QString::fromLatin1(name), QIcon::fromTheme(QStringLiteral("draw-rectangle")));
}
} // namespace

// Lives in the body's observer: it goes when the body goes, and then tells
// the window, unless the window let go of the hook itself first.
struct TFrmLabelObjects::TBodyToken {
    QPointer<TFrmLabelObjects> Window;
    ~TBodyToken()
    {
        if (Window)
            Window->labelGone();
    }
};

TFrmLabelObjects::TFrmLabelObjects(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Objetos"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    lsvObjs = new QListWidget(this);
    lsvObjs->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lsvObjs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lsvObjs->setIconSize(QSize(16, 16));
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->addWidget(lsvObjs);
    resize(260, 320);
    connect(lsvObjs, &QListWidget::itemSelectionChanged, this, [this] { lsvObjsSelectionChanged(); });
}

TFrmLabelObjects::~TFrmLabelObjects() { unhook(); }

TBasicObject* TFrmLabelObjects::ItemObject(const QListWidgetItem* item)
{
    return item ? static_cast<TBasicObject*>(item->data(Qt::UserRole).value<void*>()) : nullptr;
}

void TFrmLabelObjects::BindLabel(TGLabel* label, TUIHandler* surface)
{
    const bool shown = isVisible();
    unhook();
    FLabel = label;
    FSurface = surface;
    FillList();
    if (shown) {
        hook();
        SyncSelection();
    }
}

void TFrmLabelObjects::FillList()
{
    const bool was = FUpdating;
    FUpdating = true;
    lsvObjs->setUpdatesEnabled(false);
    lsvObjs->clear();
    if (FLabel)
        for (int i = 0; i < FLabel->Body().Count(); ++i)
            AddItem(FLabel->Body().GetObject(i));
    lsvObjs->setUpdatesEnabled(true);
    FUpdating = was;
}

void TFrmLabelObjects::AddItem(TBasicObject* object)
{
    auto* item = new QListWidgetItem(objectIcon(LabelObjectImage(*object)), LabelObjectCaption(*object));
    item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(object)));
    const bool was = FUpdating;
    FUpdating = true;
    // A moved object comes back at its new place in the drawing order.
    const int at = FLabel ? FLabel->Body().IndexOf(object) : -1;
    if (at >= 0 && at <= lsvObjs->count())
        lsvObjs->insertItem(at, item);
    else
        lsvObjs->addItem(item);
    FUpdating = was;
}

void TFrmLabelObjects::RemoveItem(TBasicObject* object)
{
    for (int i = 0; i < lsvObjs->count(); ++i)
        if (ItemObject(lsvObjs->item(i)) == object) {
            const bool was = FUpdating;
            FUpdating = true;
            delete lsvObjs->takeItem(i);
            FUpdating = was;
            return;
        }
}

void TFrmLabelObjects::SyncSelection()
{
    if (!FSurface)
        return;
    const bool was = FUpdating;
    FUpdating = true;
    for (int i = 0; i < lsvObjs->count(); ++i) {
        QListWidgetItem* item = lsvObjs->item(i);
        item->setSelected(FSurface->Selection().IndexOf(ItemObject(item)) >= 0);
    }
    FUpdating = was;
}

void TFrmLabelObjects::OnFormatDialogClose()
{
    if (!isVisible())
        return;
    FillList();
    SyncSelection();
}

void TFrmLabelObjects::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    hook();
    SyncSelection();
}

void TFrmLabelObjects::hideEvent(QHideEvent* event)
{
    unhook();
    QDialog::hideEvent(event);
}

void TFrmLabelObjects::hook()
{
    if (!FLabel || !FSurface || !FBodyAlive.expired() || !FSelectionAlive.expired())
        return;
    auto bodyToken = std::make_shared<TBodyToken>();
    bodyToken->Window = this;
    FBodyAlive = bodyToken;
    FBodyObserver = FLabel->Body().AddObserver(
        [this, bodyToken](TLabelBody&, TBasicObject* object, TBodyChange kind) { OnBodyChanged(object, kind); });

    TObjectPool& pool = FSurface->Selection();
    FSavedSelectionChange = pool.OnChange;
    auto selectionToken = std::make_shared<int>(0);
    FSelectionAlive = selectionToken;
    pool.OnChange = [this, selectionToken](TObjectPool& sender) { OnSelectionChanged(sender); };
}

void TFrmLabelObjects::unhook()
{
    // An expired token: the label went first and took the hook with it.
    if (std::shared_ptr<TBodyToken> token = FBodyAlive.lock()) {
        token->Window = nullptr;
        token.reset();
        if (FLabel)
            FLabel->Body().RemoveObserver(FBodyObserver);
    }
    if (!FSelectionAlive.expired() && FSurface)
        FSurface->Selection().OnChange = FSavedSelectionChange;
    FBodyAlive.reset();
    FSelectionAlive.reset();
    FSavedSelectionChange = nullptr;
    FBodyObserver = 0;
}

void TFrmLabelObjects::labelGone()
{
    // Nothing of the label may be touched any more: its objects, body and
    // perhaps its selection are gone.
    FBodyAlive.reset();
    FSelectionAlive.reset();
    FSavedSelectionChange = nullptr;
    FLabel = nullptr;
    FSurface = nullptr;
    const bool was = FUpdating;
    FUpdating = true;
    lsvObjs->clear();
    FUpdating = was;
    hide();
}

void TFrmLabelObjects::OnBodyChanged(TBasicObject* object, TBodyChange kind)
{
    switch (kind) {
    case bcAdded: AddItem(object); break;
    case bcRemoved: RemoveItem(object); break;
    case bcCleared: {
        const bool was = FUpdating;
        FUpdating = true;
        lsvObjs->clear();
        FUpdating = was;
        break;
    }
    }
}

void TFrmLabelObjects::OnSelectionChanged(TObjectPool& sender)
{
    if (!FUpdating)
        SyncSelection();
    if (FSavedSelectionChange)
        FSavedSelectionChange(sender);
}

void TFrmLabelObjects::lsvObjsSelectionChanged()
{
    if (FUpdating || !FSurface || !isActiveWindow())
        return;
    FUpdating = true;
    TObjectPool& pool = FSurface->Selection();
    for (int i = 0; i < lsvObjs->count(); ++i) {
        QListWidgetItem* item = lsvObjs->item(i);
        TBasicObject* o = ItemObject(item);
        const bool inPool = pool.IndexOf(o) >= 0;
        if (item->isSelected() && !inPool)
            pool.Add(o);
        else if (!item->isSelected() && inPool)
            pool.Remove(o);
    }
    FUpdating = false;
    FSurface->Repaint();
}
