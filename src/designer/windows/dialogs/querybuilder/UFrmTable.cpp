#include "UFrmTable.h"

#include "UQueryBuilderModel.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QVBoxLayout>

namespace {
// The dragged column: its table and its name.
QByteArray fieldPayload(const QString& table, const QString& field) { return (table + u'\n' + field).toUtf8(); }
} // namespace

TFieldList::TFieldList(TQueryBuilderModel& model, QString table, QWidget* parent)
    : QListWidget(parent)
    , FModel(model)
    , FTable(std::move(table))
{
    setAcceptDrops(true);
    setDragEnabled(false); // the drag below carries the column, not the item
    setSelectionMode(QAbstractItemView::SingleSelection);
    QFont f(QStringLiteral("Verdana"));
    f.setPixelSize(13);
    setFont(f);
    setUniformItemSizes(true);
    setToolTip(QStringLiteral("Arraste um campo para outra tabela para criar um relacionamento"));
    setStatusTip(toolTip());
}

void TFieldList::mousePressEvent(QMouseEvent* event)
{
    // A right press selects the entry under it, so the menu acts on it.
    if (QListWidgetItem* item = itemAt(event->position().toPoint()))
        setCurrentItem(item);
    FPressed = event->button() == Qt::LeftButton;
    FPressAt = event->position().toPoint();
    QListWidget::mousePressEvent(event);
}

void TFieldList::mouseMoveEvent(QMouseEvent* event)
{
    if (!FPressed || !(event->buttons() & Qt::LeftButton)
        || (event->position().toPoint() - FPressAt).manhattanLength() < QApplication::startDragDistance()) {
        QListWidget::mouseMoveEvent(event);
        return;
    }
    FPressed = false;
    QListWidgetItem* item = itemAt(FPressAt);
    if (!item)
        return;
    setCurrentItem(item);
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(kFieldMime), fieldPayload(FTable, item->text()));
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->exec(Qt::LinkAction | Qt::CopyAction, Qt::LinkAction);
}

void TFieldList::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete) {
        emit DeletePressed();
        return;
    }
    QListWidget::keyPressEvent(event);
}

bool TFieldList::acceptsDrag(const QMimeData* mime) const
{
    if (!mime->hasFormat(QString::fromLatin1(kFieldMime)))
        return false;
    const QString source = QString::fromUtf8(mime->data(QString::fromLatin1(kFieldMime))).section(u'\n', 0, 0);
    return FModel.CanDrop(FModel.FindTableWindow(source), FModel.FindTableWindow(FTable));
}

void TFieldList::dragEnterEvent(QDragEnterEvent* event)
{
    if (acceptsDrag(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TFieldList::dragMoveEvent(QDragMoveEvent* event)
{
    if (!acceptsDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    if (QListWidgetItem* item = itemAt(event->position().toPoint()))
        setCurrentItem(item);
    event->acceptProposedAction();
}

void TFieldList::dropEvent(QDropEvent* event)
{
    if (!acceptsDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    QListWidgetItem* under = itemAt(event->position().toPoint());
    if (!under) {
        event->ignore();
        return;
    }
    const QString payload = QString::fromUtf8(event->mimeData()->data(QString::fromLatin1(kFieldMime)));
    const QString dropField = under->text();
    event->acceptProposedAction();
    FModel.DropColumn(FModel.FindTableWindow(payload.section(u'\n', 0, 0)), payload.section(u'\n', 1),
                      FModel.FindTableWindow(FTable), dropField);
}

// ---------------------------------------------------------------- window

TFrmTable::TFrmTable(TQueryBuilderModel& model, const QString& table, QWidget* parent)
    : QWidget(parent)
    , FModel(model)
    , FTable(table)
{
    setObjectName(QStringLiteral("TFrmTable_") + table);
    setWindowTitle(table);
    setMinimumSize(120, 60);
    lsrFields = new TFieldList(model, table, this);
    lsrFields->setObjectName(QStringLiteral("lsrFields"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lsrFields);

    FMenu = new QMenu(this);
    QAction* all = FMenu->addAction(QStringLiteral("Marcar todos"));
    all->setStatusTip(QStringLiteral("Marcar todos os campos desta tabela"));
    FMenu->addSeparator();
    QAction* remove = FMenu->addAction(QStringLiteral("Remover relacionamento"));
    remove->setStatusTip(QStringLiteral("Remover (se houver) um relacionamento com o campo selecionado"));
    QAction* find = FMenu->addAction(QStringLiteral("Encontrar condição"));
    find->setStatusTip(QStringLiteral("Realçar o item correspondente na lista de condições de campo"));
    lsrFields->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lsrFields, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { FMenu->popup(lsrFields->viewport()->mapToGlobal(at)); });
    connect(all, &QAction::triggered, this, [this] { FModel.MarkAll(WindowIndex()); });
    connect(remove, &QAction::triggered, this, &TFrmTable::removeRelation);
    connect(lsrFields, &TFieldList::DeletePressed, this, &TFrmTable::removeRelation);
    connect(find, &QAction::triggered, this, [this] {
        if (QListWidgetItem* item = lsrFields->currentItem())
            emit FindCondition(FTable, item->text());
    });
    connect(lsrFields, &QListWidget::itemChanged, this, &TFrmTable::itemChanged);
    connect(lsrFields, &QListWidget::itemClicked, lsrFields, [this] { lsrFields->viewport()->update(); });
    Refill();
}

int TFrmTable::WindowIndex() const { return FModel.FindTableWindow(FTable); }

void TFrmTable::Refill()
{
    const int w = WindowIndex();
    if (w < 0)
        return;
    FFilling = true;
    const QString current = lsrFields->currentItem() ? lsrFields->currentItem()->text() : QString();
    const QStringList entries = FModel.ListEntries(w);
    if (lsrFields->count() != entries.size())
        lsrFields->clear();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        QListWidgetItem* item = lsrFields->item(int(i));
        if (!item) {
            item = new QListWidgetItem(lsrFields);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setSizeHint(QSize(0, TQueryBuilderModel::kEntryHeight));
        }
        item->setText(entries[i]);
        item->setCheckState(FModel.IsTicked(w, entries[i]) ? Qt::Checked : Qt::Unchecked);
        if (entries[i] == current)
            lsrFields->setCurrentItem(item);
    }
    FFilling = false;
}

void TFrmTable::itemChanged(QListWidgetItem* item)
{
    if (FFilling)
        return;
    FModel.SetTicked(WindowIndex(), item->text(), item->checkState() == Qt::Checked);
    Refill();
}

void TFrmTable::removeRelation()
{
    if (QListWidgetItem* item = lsrFields->currentItem())
        FModel.RemoveRelation(WindowIndex(), item->text());
}
