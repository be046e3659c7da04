#include "UFrmSqlBuilder.h"

#include "UDBClasses2.h"
#include "UFraCondition.h"
#include "UFrmTable.h"
#include "UMainDataModule.h"
#include "UQueryResultSet.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

void hint(QWidget* w, const QString& text)
{
    w->setToolTip(text);
    w->setStatusTip(text);
}

// A table's picture, in the palette and on its window; themes name it
// one way or the other.
QIcon tableIcon()
{
    return QIcon::fromTheme(QStringLiteral("view-form-table"), QIcon::fromTheme(QStringLiteral("insert-table")));
}

// The palette: one entry per table, dragged onto the table area.
class TTablePalette : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    void startDrag(Qt::DropActions) override
    {
        QListWidgetItem* item = currentItem();
        if (!item)
            return;
        auto* mime = new QMimeData;
        mime->setData(QString::fromLatin1(kTableMime), item->text().toUtf8());
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        drag->setPixmap(item->icon().pixmap(16, 16));
        drag->exec(Qt::CopyAction);
    }
};

} // namespace

// ---------------------------------------------------------------- table area

TTableArea::TTableArea(TQueryBuilderModel& model, QWidget* parent)
    : QMdiArea(parent)
    , FModel(model)
{
    setObjectName(QStringLiteral("scbFormsContainer"));
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    viewport()->installEventFilter(this);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setBackground(palette().brush(QPalette::Base));
}

void TTableArea::resizeEvent(QResizeEvent* event)
{
    QMdiArea::resizeEvent(event);
    // A new table window is as tall as its columns need, up to the area.
    FModel.SetAreaHeight(viewport()->height());
}

TRelationLineEnd TTableArea::Measure(int window, const QString& field) const
{
    TRelationLineEnd e;
    const QString table = FModel.Window(window).TableName;
    for (QMdiSubWindow* sub : subWindowList()) {
        auto* frm = qobject_cast<TFrmTable*>(sub->widget());
        if (!frm || frm->Table() != table)
            continue;
        TFieldList* list = frm->List();
        e.Window = sub->geometry();
        e.ListTop = list->viewport()->mapTo(viewport(), QPoint(0, 0)).y();
        e.ListHeight = list->viewport()->height();
        e.FrameExtra = sub->height() - frm->height();
        const QList<QListWidgetItem*> items = list->findItems(field, Qt::MatchExactly);
        if (!items.isEmpty()) {
            const QRect r = list->visualItemRect(items.first());
            e.EntryTop = r.top();
            e.EntryHeight = r.height();
        }
        break;
    }
    return e;
}

std::vector<TRelationLine> TTableArea::Lines() const
{
    return FModel.RelationLines([this](int w, const QString& f) { return Measure(w, f); });
}

void TTableArea::paintEvent(QPaintEvent* event)
{
    QMdiArea::paintEvent(event);
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(palette().color(QPalette::WindowText), 2));
    for (const TRelationLine& l : Lines()) {
        p.drawLine(l.Source, l.SourceStub);
        p.drawLine(l.SourceStub, l.TargetStub);
        p.drawLine(l.TargetStub, l.Target);
    }
}

bool TTableArea::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == viewport()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* e = static_cast<QDragMoveEvent*>(event);
            // Only tables from the palette.
            if (e->mimeData()->hasFormat(QString::fromLatin1(kTableMime)))
                e->acceptProposedAction();
            else
                e->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto* e = static_cast<QDropEvent*>(event);
            if (!e->mimeData()->hasFormat(QString::fromLatin1(kTableMime)))
                return false;
            const QPoint at = e->position().toPoint();
            FModel.AddTableWindow(QString::fromUtf8(e->mimeData()->data(QString::fromLatin1(kTableMime))), at.x(),
                                  at.y());
            e->acceptProposedAction();
            return true;
        }
        default:
            break;
        }
    }
    // Every move or resize of a table window moves its lines.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(watched)) {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
            if (auto* frm = qobject_cast<TFrmTable*>(sub->widget()))
                FModel.SetWindowBounds(frm->WindowIndex(), sub->geometry());
            viewport()->update();
        }
    }
    return QMdiArea::eventFilter(watched, event);
}

// ---------------------------------------------------------------- builder

TFrmSqlBuilder::TFrmSqlBuilder(TQueryBuilderModel& model, TMainDataModule* module, QWidget* parent)
    : QDialog(parent)
    , FModel(model)
    , FModule(module)
{
    setObjectName(QStringLiteral("FrmSqlBuilder"));
    setWindowTitle(QStringLiteral("Criar consulta SQL"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinMaxButtonsHint);
    setMinimumSize(TQueryBuilderModel::kMinWidth, TQueryBuilderModel::kMinHeight);
    setSizeGripEnabled(true);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 0);
    FPages = new QTabWidget(this);
    FPages->setTabPosition(QTabWidget::South);
    FPages->addTab(buildWizardPage(), QStringLiteral("Assistente"));
    FPages->addTab(buildQueryPage(), QStringLiteral("Consulta"));
    FPages->addTab(buildResultPage(), QStringLiteral("Resultado"));
    root->addWidget(FPages, 1);

    auto* bottom = new QHBoxLayout;
    FStatus = new QStatusBar(this);
    FStatus->setSizeGripEnabled(false);
    bottom->addWidget(FStatus, 1);
    chkAlpha = new QCheckBox(QStringLiteral("Transparência"), this);
    connect(chkAlpha, &QCheckBox::toggled, this, [this](bool on) { setWindowOpacity(on ? 180 / 255.0 : 1.0); });
    bottom->addWidget(chkAlpha);
    auto* btnClose = new QPushButton(QIcon::fromTheme(QStringLiteral("application-exit")), QStringLiteral("&Sair"), this);
    hint(btnClose, QStringLiteral("Sair deste assistente"));
    btnClose->setAutoDefault(false);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    bottom->addWidget(btnClose);
    root->addLayout(bottom);

    FConstantsMenu = new QMenu(this);

    // The designer's shortcuts work while this window is active.
    if (FModule)
        for (QAction* a : FModule->Actions().findChildren<QAction*>())
            if (!a->shortcut().isEmpty())
                addAction(a);

    connect(&FModel, &TQueryBuilderModel::PaletteChanged, this, &TFrmSqlBuilder::refreshPalette);
    connect(&FModel, &TQueryBuilderModel::WindowAdded, this, &TFrmSqlBuilder::addWindow);
    connect(&FModel, &TQueryBuilderModel::WindowAboutToClose, this, &TFrmSqlBuilder::removeWindow);
    connect(&FModel, &TQueryBuilderModel::WindowMoved, this, [this](int w) {
        if (w < int(FTables.size())) {
            QMdiSubWindow* sub = SubWindow(FModel.Window(w).TableName);
            if (sub && sub->geometry() != FModel.Window(w).Bounds)
                sub->setGeometry(FModel.Window(w).Bounds);
        }
        scbFormsContainer->viewport()->update();
    });
    connect(&FModel, &TQueryBuilderModel::TicksChanged, this, [this](int w) {
        if (w >= 0 && w < FModel.WindowCount())
            if (TFrmTable* t = TableWindow(FModel.Window(w).TableName))
                t->Refill();
    });
    connect(&FModel, &TQueryBuilderModel::RowsChanged, this, &TFrmSqlBuilder::rebuildRows);
    connect(&FModel, &TQueryBuilderModel::RowChanged, this, [this](int r) {
        for (TFraCondition* w : FRowWidgets)
            if (r >= 0 && r < FModel.RowCount() && w->Condition() == FModel.Row(r).Condition)
                w->RefreshControls();
    });
    connect(&FModel, &TQueryBuilderModel::RelationsChanged, this, [this] { scbFormsContainer->viewport()->update(); });
    connect(&FModel, &TQueryBuilderModel::OptionsChanged, this, [this] {
        chkSortedFields->setChecked(FModel.SortedFields());
        chkPrefixTableAlias->setChecked(FModel.TablePrefix());
    });
    connect(&FModel, &TQueryBuilderModel::QueryTextChanged, this, [this] {
        if (FSettingText || redtQuery->toPlainText() == FModel.QueryText())
            return;
        FSettingText = true;
        redtQuery->setPlainText(FModel.QueryText());
        FSettingText = false;
    });
    connect(&FModel, &TQueryBuilderModel::ResultButtonsChanged, this, &TFrmSqlBuilder::refreshResult);
    connect(&FModel, &TQueryBuilderModel::WindowStateChanged, this, [this] {
        resize(std::max(FModel.Width(), minimumWidth()), std::max(FModel.Height(), minimumHeight()));
        if (FModel.Maximized())
            setWindowState(windowState() | Qt::WindowMaximized);
    });
    connect(&FModel, &TQueryBuilderModel::PageRequested, this,
            [this](TQueryBuilderModel::TPage page) { FPages->setCurrentIndex(int(page)); });
    connect(&FModel, &TQueryBuilderModel::FlashRow, this, [this](int r) {
        for (TFraCondition* w : FRowWidgets)
            if (r >= 0 && r < FModel.RowCount() && w->Condition() == FModel.Row(r).Condition) {
                scbConditions->ensureWidgetVisible(w);
                w->Flash();
            }
    });

    resize(std::max(FModel.Width(), minimumWidth()), std::max(FModel.Height(), minimumHeight()));
    redtQuery->setPlainText(FModel.QueryText());
    for (int i = 0; i < FModel.WindowCount(); ++i)
        addWindow(i);
    rebuildRows();
    refreshPalette();
    refreshResult();
}

TFrmSqlBuilder::~TFrmSqlBuilder()
{
    // The model outlives the window in some hosts: stop hearing from it.
    disconnect(&FModel, nullptr, this, nullptr);
}

QWidget* TFrmSqlBuilder::buildWizardPage()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(2, 2, 2, 2);
    auto* split = new QSplitter(Qt::Horizontal, page);

    auto* left = new QGroupBox(QStringLiteral("Tabelas Disponíveis"), split);
    auto* lv = new QVBoxLayout(left);
    lv->setContentsMargins(4, 4, 4, 4);
    catTables = new TTablePalette(left);
    catTables->setObjectName(QStringLiteral("catTables"));
    catTables->setDragEnabled(true);
    catTables->setDragDropMode(QAbstractItemView::DragOnly);
    hint(catTables, QStringLiteral("Arraste as tabelas daqui para à direita para utilizá-las"));
    lv->addWidget(catTables, 1);
    auto* filterRow = new QHBoxLayout;
    edtFilter = new QLineEdit(left);
    edtFilter->setObjectName(QStringLiteral("edtFilter"));
    edtFilter->setPlaceholderText(QStringLiteral("Filtrar tabelas"));
    hint(edtFilter, QStringLiteral("Filtrar tabelas"));
    auto* clear = new QToolButton(left);
    clear->setIcon(QIcon::fromTheme(QStringLiteral("edit-clear")));
    clear->setText(QStringLiteral("x"));
    hint(clear, QStringLiteral("Remover filtro"));
    filterRow->addWidget(edtFilter, 1);
    filterRow->addWidget(clear);
    lv->addLayout(filterRow);
    connect(edtFilter, &QLineEdit::textChanged, &FModel, &TQueryBuilderModel::SetFilter);
    connect(clear, &QToolButton::clicked, edtFilter, &QLineEdit::clear);

    auto* right = new QSplitter(Qt::Vertical, split);
    scbFormsContainer = new TTableArea(FModel, right);

    auto* conditions = new QWidget(right);
    auto* cv = new QVBoxLayout(conditions);
    cv->setContentsMargins(0, 0, 0, 0);
    cv->setSpacing(0);
    scbConditions = new QScrollArea(conditions);
    scbConditions->setObjectName(QStringLiteral("scbConditions"));
    scbConditions->setWidgetResizable(true);
    // The rows fit the area's width (the condition box takes what is
    // left), so only the rows scroll, up and down, under a header that
    // keeps their columns.
    scbConditions->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scbConditions->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* header = new QWidget(conditions);
    header->setObjectName(QStringLiteral("conditionHeader"));
    FHeaderLayout = new QHBoxLayout(header);
    auto* hh = FHeaderLayout;
    hh->setSpacing(TFraCondition::kSpacing);
    auto column = [&](const char* text, int width) {
        auto* l = new QLabel(QString::fromUtf8(text), header);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        if (width > 0)
            l->setFixedWidth(width);
        else
            l->setMinimumWidth(TFraCondition::kConditionMinWidth);
        hh->addWidget(l, width > 0 ? 0 : 1);
    };
    // Room for the row's small buttons; a spacer gets no spacing of the
    // layout's own, so it carries the gap before its button.
    const auto buttons = [&](int n) {
        for (int i = 0; i < n; ++i)
            hh->addSpacing(TFraCondition::kSpacing + TFraCondition::kButtonWidth);
    };
    // Each header column stands over the row's controls below it.
    column("Tabela", TFraCondition::kTableWidth);
    column("Campo", TFraCondition::kFieldWidth);
    column("Apelido", TFraCondition::kAliasWidth);
    column("Condição", 0);
    buttons(3);
    column("Classificação", TFraCondition::kOrderWidth);
    column("Agrupar", TFraCondition::kGroupWidth);
    buttons(2);
    cv->addWidget(header);
    FRowsHost = new QWidget;
    FRowsLayout = new QVBoxLayout(FRowsHost);
    FRowsLayout->setContentsMargins(0, 0, 0, 0);
    FRowsLayout->setSpacing(0);
    FRowsLayout->addStretch(1);
    scbConditions->setWidget(FRowsHost);
    cv->addWidget(scbConditions, 1);
    FConditionArea = conditions;
    scbConditions->viewport()->installEventFilter(this);
    alignConditionHeader();
    right->setStretchFactor(0, 3);
    right->setStretchFactor(1, 2);
    right->setSizes({280, 220});
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setCollapsible(0, false);
    split->setCollapsible(1, false);
    left->setMinimumWidth(120);
    split->setSizes({150, 850});
    v->addWidget(split, 1);

    auto* bar = new QHBoxLayout;
    auto* gen = new QPushButton(QIcon::fromTheme(QStringLiteral("run-build")), QStringLiteral("&Gerar consulta SQL"), page);
    gen->setObjectName(QStringLiteral("btnWizardSqlGen"));
    gen->setAutoDefault(false);
    connect(gen, &QPushButton::clicked, &FModel, [this] { FModel.GenerateSql(); });
    chkSortedFields = new QCheckBox(QStringLiteral("Campos em ordem alfabética"), page);
    connect(chkSortedFields, &QCheckBox::clicked, &FModel, &TQueryBuilderModel::SetSorted);
    chkPrefixTableAlias = new QCheckBox(QStringLiteral("Usar tabela no Apelido"), page);
    connect(chkPrefixTableAlias, &QCheckBox::clicked, &FModel, &TQueryBuilderModel::SetTablePrefix);
    bar->addWidget(gen);
    bar->addSpacing(12);
    bar->addWidget(chkSortedFields);
    bar->addWidget(chkPrefixTableAlias);
    bar->addStretch(1);
    v->addLayout(bar);
    chkSortedFields->setChecked(FModel.SortedFields());
    chkPrefixTableAlias->setChecked(FModel.TablePrefix());
    return page;
}

QWidget* TFrmSqlBuilder::buildQueryPage()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(2, 2, 2, 2);
    redtQuery = new QPlainTextEdit(page);
    redtQuery->setObjectName(QStringLiteral("redtQuery"));
    QFont mono(QStringLiteral("Courier New"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPointSize(10);
    redtQuery->setFont(mono);
    redtQuery->setLineWrapMode(QPlainTextEdit::NoWrap);
    redtQuery->setTabChangesFocus(false);
    connect(redtQuery, &QPlainTextEdit::textChanged, this, [this] {
        if (FSettingText)
            return;
        FSettingText = true;
        FModel.SetQueryText(redtQuery->toPlainText());
        FSettingText = false;
    });
    v->addWidget(redtQuery);
    return page;
}

QWidget* TFrmSqlBuilder::buildResultPage()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(2, 2, 2, 2);
    auto* info = new QHBoxLayout;
    info->addWidget(new QLabel(QStringLiteral("Quantidade de etiquetas:"), page));
    lblLabelCount = new QLabel(QStringLiteral("0"), page);
    lblLabelCount->setObjectName(QStringLiteral("lblLabelCount"));
    QFont bold = lblLabelCount->font();
    bold.setBold(true);
    lblLabelCount->setFont(bold);
    info->addWidget(lblLabelCount);
    auto* update = new QPushButton(QIcon::fromTheme(QStringLiteral("view-refresh")), QStringLiteral("Atualizar"), page);
    update->setAutoDefault(false);
    connect(update, &QPushButton::clicked, this, [this] {
        try {
            lblLabelCount->setText(QString::number(FModel.LabelCount()));
        } catch (const std::exception& e) {
            if (FModule)
                FModule->Ui().Message(QString::fromUtf8(e.what()), {}, TMessageIcon::Error);
        }
    });
    info->addWidget(update);
    info->addStretch(1);
    v->addLayout(info);

    FGrid = new QTableWidget(page);
    FGrid->setObjectName(QStringLiteral("grdResult"));
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FGrid->horizontalHeader()->setSectionsMovable(true);
    FGrid->verticalHeader()->setDefaultSectionSize(20);
    hint(FGrid, QStringLiteral("Você pode reordenar as colunas para melhor visualizá-las"));
    v->addWidget(FGrid, 1);

    // Two rows: the query's own commands, then what is done with the
    // selected rows; in one row the captions would not fit the window.
    auto* queryBar = new QHBoxLayout;
    auto* rowsBar = new QHBoxLayout;
    auto button = [&](QHBoxLayout* bar, const QString& text, const char* icon) {
        auto* b = new QPushButton(QIcon::fromTheme(QString::fromLatin1(icon)), text, page);
        b->setAutoDefault(false);
        b->setMinimumWidth(b->sizeHint().width());
        bar->addWidget(b);
        return b;
    };
    btnExecute = button(queryBar, QStringLiteral("Executar consulta SQL"), "system-run");
    btnCloseResQuery = button(queryBar, QStringLiteral("&Fechar resultado"), "window-close");
    btnDesignPreview = button(queryBar, QStringLiteral("Prever em Design"), "view-preview");
    btnGenSelCondition = button(rowsBar, QStringLiteral("Criar condição"), "view-filter");
    btnPrintSelection = button(rowsBar, QStringLiteral("Marcar registros para impressão"), "document-print");
    btnRemovePrintSel = button(rowsBar, QStringLiteral("Remover seleção de impressão"), "edit-clear");
    queryBar->addStretch(1);
    rowsBar->addStretch(1);
    v->addLayout(queryBar);
    v->addLayout(rowsBar);

    connect(btnExecute, &QPushButton::clicked, this, [this] {
        if (FModule)
            FModule->Trigger(TActionId::ActionExecSQL);
        else if (FModel.ExecuteQuery)
            FModel.ExecuteQuery();
    });
    connect(btnCloseResQuery, &QPushButton::clicked, &FModel, &TQueryBuilderModel::CloseResult);
    connect(btnGenSelCondition, &QPushButton::clicked, this, [this] {
        const int column = FGrid->currentColumn();
        if (column >= 0)
            FModel.CreateInCondition(column, selectedRows());
    });
    connect(btnPrintSelection, &QPushButton::clicked, this, [this] { FModel.MarkForPrinting(selectedRows()); });
    connect(btnRemovePrintSel, &QPushButton::clicked, &FModel, &TQueryBuilderModel::RemovePrintSelection);
    connect(btnDesignPreview, &QPushButton::clicked, this, [this] {
        if (FModule)
            FModule->Trigger(TActionId::ActionDesignPreview);
    });
    return page;
}

std::vector<int> TFrmSqlBuilder::selectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& i : FGrid->selectionModel()->selectedRows())
        rows.push_back(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

TFrmTable* TFrmSqlBuilder::TableWindow(const QString& table) const
{
    for (TFrmTable* t : FTables)
        if (t->Table().compare(table, Qt::CaseInsensitive) == 0)
            return t;
    return nullptr;
}

QMdiSubWindow* TFrmSqlBuilder::SubWindow(const QString& table) const
{
    TFrmTable* t = TableWindow(table);
    return t ? qobject_cast<QMdiSubWindow*>(t->parentWidget()) : nullptr;
}

void TFrmSqlBuilder::addWindow(int window)
{
    const TQueryTableWindow& w = FModel.Window(window);
    auto* frm = new TFrmTable(FModel, w.TableName);
    // The system menu gives the window its close box, the menu's "Fechar"
    // and Ctrl+F4: a table added by mistake must be removable.
    QMdiSubWindow* sub = scbFormsContainer->addSubWindow(frm, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                                                   | Qt::WindowSystemMenuHint
                                                                   | Qt::WindowCloseButtonHint);
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    // Ctrl+F4 closes the table window that has the focus, whatever key the
    // desktop gives the standard close.
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4), sub, sub, &QWidget::close, Qt::WidgetWithChildrenShortcut);
    sub->setWindowIcon(tableIcon());
    sub->setMinimumSize(TQueryBuilderModel::kMinTableWidth, TQueryBuilderModel::kMinTableHeight);
    sub->setGeometry(w.Bounds);
    sub->installEventFilter(scbFormsContainer);
    sub->installEventFilter(this);
    connect(frm, &TFrmTable::FindCondition, this, &TFrmSqlBuilder::findCondition);
    FTables.push_back(frm);
    sub->show();
    FModel.SetWindowBounds(window, sub->geometry());
    scbFormsContainer->viewport()->update();
}

void TFrmSqlBuilder::removeWindow(int window)
{
    const QString table = FModel.Window(window).TableName;
    TFrmTable* frm = TableWindow(table);
    if (!frm)
        return;
    FTables.erase(std::find(FTables.begin(), FTables.end(), frm));
    QWidget* sub = frm->parentWidget();
    scbFormsContainer->removeSubWindow(sub);
    sub->hide();
    sub->deleteLater();
    scbFormsContainer->viewport()->update();
}

void TFrmSqlBuilder::refreshPalette()
{
    catTables->clear();
    for (const QString& t : FModel.PaletteTables())
        new QListWidgetItem(tableIcon(), t, catTables);
}

void TFrmSqlBuilder::rebuildRows()
{
    // The rows stand top to bottom in the reverse of the order they were
    // added, which is the order of the select list.
    // A row may be the sender of the change (its arrows): it goes from the
    // area now and is freed once its handler has returned.
    for (TFraCondition* w : FRowWidgets) {
        FRowsLayout->removeWidget(w);
        w->hide();
        w->deleteLater();
    }
    FRowWidgets.clear();
    for (int i = FModel.RowCount() - 1; i >= 0; --i) {
        auto* row = new TFraCondition(FModel, FModel.Row(i).Condition, FRowsHost);
        row->setObjectName(FModel.Row(i).Name);
        connect(row, &TFraCondition::InsertConstantRequested, this, &TFrmSqlBuilder::popupConstants);
        FRowsLayout->insertWidget(FRowsLayout->count() - 1, row);
        FRowWidgets.push_back(row);
    }
}

void TFrmSqlBuilder::refreshResult()
{
    const bool open = FModel.ResultOpen();
    btnExecute->setEnabled(!open);
    btnCloseResQuery->setEnabled(open);
    btnGenSelCondition->setEnabled(open);
    btnPrintSelection->setEnabled(open);
    FGrid->clear();
    FGrid->setRowCount(0);
    FGrid->setColumnCount(0);
    if (!open)
        return;
    const TQueryResultSet& r = *FModel.Result();
    FGrid->setColumnCount(int(r.FieldNames().size()));
    FGrid->setHorizontalHeaderLabels(r.FieldNames());
    FGrid->setRowCount(r.RowCount());
    for (int row = 0; row < r.RowCount(); ++row)
        for (int c = 0; c < r.FieldNames().size(); ++c)
            FGrid->setItem(row, c, new QTableWidgetItem(r.Value(row, c).toString()));
    FGrid->resizeColumnsToContents();
    for (int c = 0; c < FGrid->columnCount(); ++c)
        if (FGrid->columnWidth(c) > 80)
            FGrid->setColumnWidth(c, 80);
}

void TFrmSqlBuilder::fillConstantsMenu()
{
    FConstantsMenu->clear();
    for (const QString& caption : FModel.ConstantsMenu()) {
        QAction* a = FConstantsMenu->addAction(caption);
        connect(a, &QAction::triggered, this, [this, caption] {
            if (FConstantsTarget) {
                const int r = FModel.RowOf(FConstantsTarget->Condition());
                if (r >= 0)
                    FModel.InsertConstant(r, caption);
            }
        });
    }
}

void TFrmSqlBuilder::popupConstants(TFraCondition* row)
{
    FConstantsTarget = row;
    FConstantsMenu->popup(QCursor::pos());
}

void TFrmSqlBuilder::findCondition(const QString& table, const QString& field)
{
    const int r = FModel.FindConditionFrame(table, field);
    if (r >= 0)
        emit FModel.FlashRow(r);
}

void TFrmSqlBuilder::showEvent(QShowEvent* event)
{
    fillConstantsMenu();
    refreshResult();
    QDialog::showEvent(event);
}

void TFrmSqlBuilder::syncWindowState()
{
    const bool maximized = isMaximized();
    const QSize s = maximized ? normalGeometry().size() : size();
    FModel.SetWindowState(s.width(), s.height(), maximized);
}

void TFrmSqlBuilder::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (isVisible())
        syncWindowState();
}

void TFrmSqlBuilder::done(int result)
{
    syncWindowState();
    FModel.SnapshotLayout();
    QDialog::done(result);
}

void TFrmSqlBuilder::alignConditionHeader()
{
    // The header's margins are the rows' viewport edges, wherever the
    // frame and the scroll bar put them, so its columns stand over the
    // rows' controls.
    QWidget* viewport = scbConditions->viewport();
    const int left = viewport->mapTo(FConditionArea, QPoint(0, 0)).x();
    const int overhead = std::max(0, scbConditions->width() - viewport->width());
    const int right = std::max(0, FConditionArea->width() - left - viewport->width());
    FHeaderLayout->setContentsMargins(left + TFraCondition::kMargin, 2, right + TFraCondition::kMargin, 2);
    // Narrower than its rows the area would cut them.
    FConditionArea->setMinimumWidth(TFraCondition::kMinimumWidth + overhead);
}

bool TFrmSqlBuilder::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == scbConditions->viewport() && event->type() == QEvent::Resize)
        alignConditionHeader();
    // A table window's close box closes it in the model, which then takes
    // the window away here.
    if (event->type() == QEvent::Close)
        if (auto* sub = qobject_cast<QMdiSubWindow*>(watched))
            if (auto* frm = qobject_cast<TFrmTable*>(sub->widget())) {
                event->ignore();
                FModel.CloseTableWindow(frm->WindowIndex());
                return true;
            }
    return QDialog::eventFilter(watched, event);
}

bool TFrmSqlBuilder::event(QEvent* event)
{
    if (event->type() == QEvent::StatusTip) {
        FStatus->showMessage(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QDialog::event(event);
}

// ---------------------------------------------------------------- document

TSqlBuilderDocument::TSqlBuilderDocument(TResultSetManager* manager, TMainDataModule* module, QWidget* parent)
    : TQueryBuilderModel(manager)
{
    if (module) {
        SetUi(&module->Ui());
        SetResult(&module->QueryResult());
        SetScripting(&module->Scripting());
        SetLabel(module->Label());
    }
    FWindow = std::make_unique<TFrmSqlBuilder>(*this, module, nullptr);
    if (parent)
        FWindow->setWindowModality(Qt::ApplicationModal);
}

TSqlBuilderDocument::~TSqlBuilderDocument() { FWindow.reset(); }

void TSqlBuilderDocument::Run()
{
    if (FWindow->isVisible())
        return;
    FWindow->exec();
}

std::unique_ptr<TQueryBuilderLink> CreateSqlBuilderWindow(TResultSetManager* manager, TMainDataModule* module,
                                                          QWidget* parent)
{
    return std::make_unique<TSqlBuilderDocument>(manager, module, parent);
}

void RunSqlBuilderWindow(TQueryBuilderLink& builder)
{
    if (auto* doc = dynamic_cast<TSqlBuilderDocument*>(&builder))
        doc->Run();
}
