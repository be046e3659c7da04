#include "UFrmMain.h"

#include "DobrunUtils.h"
#include "UControlTree.h"
#include "ImportTable.h"
#include "UCsvToFdbConverter.h"
#include "UFrmAddEditTable.h"
#include "UFrmCSVSettings.h"
#include "UFrmConexao.h"
#include "UFrmProgress.h"
#include "UMainDataModule.h"
#include "dbfFdbConverter.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>

#include <optional>
#include <QToolButton>
#include <QLineEdit>
#include <QVBoxLayout>

namespace dobrun {

namespace {

// The open table's entry: bold italic, its text 14 pixels further right,
// with the table icon at the item's left edge.
class TTableListDelegate : public QStyledItemDelegate {
public:
    TTableListDelegate(const TFrmMain& w, QObject* parent)
        : QStyledItemDelegate(parent)
        , w_(w)
    {
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const bool open = !w_.CurrentTable().isEmpty()
                       && index.data().toString().compare(w_.CurrentTable(), Qt::CaseInsensitive) == 0;
        if (!open) {
            QStyledItemDelegate::paint(p, opt, index);
            return;
        }
        opt.font.setBold(true);
        opt.font.setItalic(true);
        const QString text = opt.text;
        opt.text.clear();
        QStyle* st = opt.widget ? opt.widget->style() : QApplication::style();
        st->drawControl(QStyle::CE_ItemViewItem, &opt, p, opt.widget);
        const QIcon icon = st->standardIcon(QStyle::SP_FileDialogDetailedView);
        const int h = opt.rect.height();
        icon.paint(p, QRect(opt.rect.left(), opt.rect.top(), qMin(16, h), qMin(16, h)));
        p->save();
        p->setFont(opt.font);
        p->setPen(opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        p->drawText(opt.rect.adjusted(16 + 2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(o, i);
        s.setHeight(qMax(s.height(), 18));
        return s;
    }

private:
    const TFrmMain& w_;
};

QLabel* picture(QStyle::StandardPixmap which, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setPixmap(parent->style()->standardIcon(which).pixmap(32, 32));
    l->setAlignment(Qt::AlignCenter);
    return l;
}

} // namespace

TFrmMain::TFrmMain(TMainDataModule& dm, QWidget* parent)
    : QWidget(parent)
    , dm_(dm)
{
    setWindowTitle(QStringLiteral("Dobrun"));
    setMinimumSize(792, 380);
    resize(1000, 600);

    // Connection box.
    grbConnexao = new QGroupBox(QStringLiteral("Conexão"));
    imgMonitor = picture(QStyle::SP_ComputerIcon, this);
    imgArrConn = picture(QStyle::SP_ArrowRight, this);
    imgServer = picture(QStyle::SP_DriveNetIcon, this);
    btnConectar = new QPushButton(QStringLiteral("&Conectar"));
    auto* pics = new QHBoxLayout;
    pics->addWidget(imgMonitor);
    pics->addWidget(imgArrConn);
    pics->addWidget(imgServer);
    auto* cl = new QVBoxLayout(grbConnexao);
    cl->addLayout(pics);
    cl->addWidget(btnConectar);
    // The arrow keeps its room while hidden, so the pictures do not jump.
    QSizePolicy keep = imgArrConn->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    imgArrConn->setSizePolicy(keep);

    // Tools.
    grbTools = new QGroupBox(QStringLiteral("Ferramentas"));
    tbTableTools = new QToolBar;
    tbTableTools->setOrientation(Qt::Vertical);
    tbTableTools->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tbTableTools->setIconSize(QSize(16, 16));
    auto tool = [this](QStyle::StandardPixmap icon, const char* caption, const char* hint) {
        QAction* a = tbTableTools->addAction(style()->standardIcon(icon), QString::fromUtf8(caption));
        a->setToolTip(QString::fromUtf8(hint));
        a->setStatusTip(QString::fromUtf8(hint));
        if (auto* b = qobject_cast<QToolButton*>(tbTableTools->widgetForAction(a)))
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        return a;
    };
    tbtnAbrirTabela = tool(QStyle::SP_DialogOpenButton, "&Abrir tabela", "Abrir tabela selecionada");
    tbtnFecharTabela = tool(QStyle::SP_DialogCloseButton, "&Fechar tabela", "Fechar tabela aberta");
    tbtnNewTable = tool(QStyle::SP_FileIcon, "&Nova tabela", "Adicionar nova tabela");
    tbtnAlterTable = tool(QStyle::SP_FileDialogDetailedView, "Alterar &estrutura", "Alterar estrutura da tabela aberta");
    tbtnTruncTable = tool(QStyle::SP_DialogResetButton, "&Limpar tabela", "Limpar tabela aberta");
    tbtnDelTabela = tool(QStyle::SP_TrashIcon, "Apa&gar tabela(s)", "Apagar tabelas selecionadas");
    tbtnImportarDBF = tool(QStyle::SP_ArrowDown, "Importar D&BF", "Importar DBF");
    tbtnImportarCSV = tool(QStyle::SP_ArrowDown, "Importar C&SV", "Importar CSV");
    auto* tl = new QVBoxLayout(grbTools);
    tl->addWidget(tbTableTools);
    tl->addStretch();

    leftPanel_ = new QWidget;
    auto* left = new QVBoxLayout(leftPanel_);
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(grbConnexao);
    left->addWidget(grbTools, 1);
    leftPanel_->setFixedWidth(190);

    // Tables.
    grbTableEdit = new QGroupBox(QStringLiteral("Tabelas"));
    lstTables = new QListWidget;
    lstTables->setSortingEnabled(true);
    lstTables->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstTables->setItemDelegate(new TTableListDelegate(*this, lstTables));
    lstTables->setContextMenuPolicy(Qt::CustomContextMenu);
    lstTables->installEventFilter(this);
    lstTables->viewport()->installEventFilter(this);
    PopMenuTables = new QMenu(this);
    popItemAbrirTabela = PopMenuTables->addAction(QStringLiteral("Abrir tabela"));
    popItemAbrirTabela->setStatusTip(QStringLiteral("Abrir tabela selecionada"));
    popItemDelTabela = PopMenuTables->addAction(QStringLiteral("Apagar tabela"));
    popItemDelTabela->setStatusTip(QStringLiteral("Apagar tabela selecionada"));

    lblCurrentTable = new QLabel;
    QFont bold = lblCurrentTable->font();
    bold.setBold(true);
    lblCurrentTable->setFont(bold);
    lblCurrentTable->setMinimumWidth(50);
    lblCurrentTable->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    DBGridTable = new QTableView;
    DBGridTable->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                 | QAbstractItemView::AnyKeyPressed);
    DBGridTable->setTabKeyNavigation(true);
    DBGridTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    DBGridTable->verticalHeader()->setDefaultSectionSize(20);

    DBNavigatorTable = new QToolBar;
    DBNavigatorTable->setIconSize(QSize(16, 16));
    auto nav = [this](QStyle::StandardPixmap icon, const char* hint) {
        QAction* a = DBNavigatorTable->addAction(style()->standardIcon(icon), QString());
        a->setToolTip(QString::fromUtf8(hint));
        return a;
    };
    QAction* navFirst = nav(QStyle::SP_MediaSkipBackward, "Primeiro registro");
    QAction* navPrior = nav(QStyle::SP_MediaSeekBackward, "Registro anterior");
    QAction* navNext = nav(QStyle::SP_MediaSeekForward, "Próximo registro");
    QAction* navLast = nav(QStyle::SP_MediaSkipForward, "Último registro");
    QAction* navInsert = nav(QStyle::SP_FileDialogNewFolder, "Inserir registro");
    QAction* navDelete = nav(QStyle::SP_DialogDiscardButton, "Remover registro");
    QAction* navEdit = nav(QStyle::SP_FileDialogContentsView, "Editar registro");
    QAction* navPost = nav(QStyle::SP_DialogApplyButton, "Confirmar registro");
    QAction* navCancel = nav(QStyle::SP_DialogCancelButton, "Cancelar edição do registro");
    btnCommit = new QPushButton(QStringLiteral("C&onfirmar alterações"));
    btnCommit->setEnabled(false);

    auto* gridSide = new QWidget;
    auto* gl = new QVBoxLayout(gridSide);
    gl->setContentsMargins(0, 0, 0, 0);
    gl->addWidget(lblCurrentTable);
    gl->addWidget(DBGridTable, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(DBNavigatorTable);
    bottom->addStretch();
    bottom->addWidget(btnCommit);
    gl->addLayout(bottom);
    auto* splitter = new QSplitter;
    splitter->addWidget(lstTables);
    splitter->addWidget(gridSide);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({180, 600});
    auto* el = new QVBoxLayout(grbTableEdit);
    el->addWidget(splitter);

    auto* root = new QHBoxLayout(this);
    root->addWidget(leftPanel_);
    root->addWidget(grbTableEdit, 1);

    frmConexao = new TfrmConexao(dm_, this);
    frmCSVSettings = nullptr;
    frmProgress = new TfrmProgress(this);
    frmCSVSettings = new TFrmCSVSettings(*frmProgress, this);
    frmAddEditTable = new TFrmAddEditTable(this);
    frmAddEditTable->TableExists = [this](const QString& n) { return TableExists(n); };
    frmAddEditTable->GetColumns = [this](const QString& t) { return dm_.GetColumnInfos(t); };

    ChooseImportFile = [this](const QString& filter) {
        return QFileDialog::getOpenFileName(this, QString(), QString(), filter);
    };

    // Handlers.
    connect(btnConectar, &QPushButton::clicked, this, &TFrmMain::btnConectarClick);
    connect(btnCommit, &QPushButton::clicked, this, &TFrmMain::btnCommitClick);
    connect(lstTables, &QListWidget::itemDoubleClicked, this, [this] { OpenSelectedTable(); });
    connect(tbtnAbrirTabela, &QAction::triggered, this, &TFrmMain::OpenSelectedTable);
    connect(popItemAbrirTabela, &QAction::triggered, this, &TFrmMain::OpenSelectedTable);
    connect(tbtnFecharTabela, &QAction::triggered, this, [this] { CloseTable(); });
    connect(tbtnDelTabela, &QAction::triggered, this, [this] { DropSelectedTables(true); });
    connect(popItemDelTabela, &QAction::triggered, this, [this] { DropSelectedTables(true); });
    connect(tbtnTruncTable, &QAction::triggered, this, &TFrmMain::tbtnTruncTableClick);
    connect(tbtnNewTable, &QAction::triggered, this, &TFrmMain::tbtnNewTableClick);
    connect(tbtnAlterTable, &QAction::triggered, this, &TFrmMain::tbtnAlterTableClick);
    connect(tbtnImportarCSV, &QAction::triggered, this, &TFrmMain::tbtnImportarCSVClick);
    connect(tbtnImportarDBF, &QAction::triggered, this, &TFrmMain::tbtnImportarDBFClick);
    connect(lstTables, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const bool enabled = dm_.Connected() && !lstTables->selectedItems().isEmpty();
        popItemAbrirTabela->setEnabled(enabled);
        popItemDelTabela->setEnabled(enabled);
        PopMenuTables->popup(lstTables->viewport()->mapToGlobal(pos));
    });

    auto current = [this] { return DBGridTable->currentIndex(); };
    auto model = [this] { return DBGridTable->model(); };
    auto go = [this, model](int row) {
        if (!model() || model()->rowCount() == 0)
            return;
        const int col = qMax(0, DBGridTable->currentIndex().column());
        DBGridTable->setCurrentIndex(model()->index(qBound(0, row, model()->rowCount() - 1), col));
    };
    connect(navFirst, &QAction::triggered, this, [go] { go(0); });
    connect(navPrior, &QAction::triggered, this, [go, current] { go(current().row() - 1); });
    connect(navNext, &QAction::triggered, this, [go, current] { go(current().row() + 1); });
    connect(navLast, &QAction::triggered, this, [go, model] {
        if (model())
            go(model()->rowCount() - 1);
    });
    connect(navInsert, &QAction::triggered, this, [this, model, current, go] {
        if (!model())
            return;
        const int row = current().isValid() ? current().row() : 0;
        if (model()->insertRows(row, 1))
            go(row);
    });
    connect(navDelete, &QAction::triggered, this, [model, current] {
        if (model() && current().isValid())
            model()->removeRows(current().row(), 1);
    });
    connect(navEdit, &QAction::triggered, this, [this, current] {
        if (current().isValid())
            DBGridTable->edit(current());
    });
    connect(navPost, &QAction::triggered, this, [this] {
        // Leaving the editor hands its value to the table.
        DBGridTable->setFocus();
    });
    connect(navCancel, &QAction::triggered, this, [this, current] {
        if (DBGridTable->model() == &dm_.ClientDataSet() && current().isValid())
            dm_.ClientDataSet().RevertRow(current().row());
    });

    // FormCreate.
    BindTableGrid(false);
    updateConnectionState();
}

TFrmMain::~TFrmMain() = default;

QString TFrmMain::CurrentTable() const
{
    return lblCurrentTable->property("table").toString();
}

void TFrmMain::BindTableGrid(bool bind)
{
    DBGridTable->setModel(bind ? &dm_.ClientDataSet() : nullptr);
    btnCommit->setEnabled(bind);
    DBNavigatorTable->setEnabled(bind);
}

void TFrmMain::ResetTableView()
{
    BindTableGrid(false);
    lstTables->clear();
    lblCurrentTable->setProperty("table", QString());
    lblCurrentTable->clear();
}

void TFrmMain::updateConnectionState()
{
    const bool on = dm_.Connected();
    btnConectar->setText(on ? QStringLiteral("&Desconectar") : QStringLiteral("&Conectar"));
    imgArrConn->setVisible(on);
    SetControlTreeEnabled(grbTools, on);
}

void TFrmMain::refillTables()
{
    QStringList names;
    dm_.GetTableNames(names);
    lstTables->clear();
    lstTables->addItems(names);
}

void TFrmMain::setLeftEnabled(bool enabled)
{
    leftPanel_->setEnabled(enabled);
    grbTableEdit->setEnabled(enabled);
}

void TFrmMain::selectTable(const QString& name)
{
    lstTables->clearSelection();
    for (int i = 0; i < lstTables->count(); ++i)
        if (lstTables->item(i)->text().compare(name, Qt::CaseInsensitive) == 0) {
            lstTables->item(i)->setSelected(true);
            lstTables->setCurrentRow(i, QItemSelectionModel::Select);
            return;
        }
}

// Failures the commands do not handle themselves are shown with the
// driver's text; the window stays usable.
template <class F>
void TFrmMain::guarded(F&& f)
{
    try {
        f();
    } catch (const EDbError& e) {
        ShowError(e.message());
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}

bool TFrmMain::CloseTable()
{
    if (dm_.ConfirmPendingChanges())
        return true;
    dm_.CloseDataSets();
    BindTableGrid(false);
    lblCurrentTable->setProperty("table", QString());
    lblCurrentTable->clear();
    lstTables->viewport()->update();
    return false;
}

void TFrmMain::CapColumnWidths(int limit)
{
    auto* h = DBGridTable->horizontalHeader();
    DBGridTable->resizeColumnsToContents();
    for (int i = 0; i < h->count(); ++i)
        if (h->sectionSize(i) > limit)
            h->resizeSection(i, limit);
}

void TFrmMain::OpenSelectedTable()
{
    const auto sel = lstTables->selectedItems();
    if (sel.isEmpty() || dm_.ConfirmPendingChanges())
        return;
    QListWidgetItem* item = lstTables->currentItem() && lstTables->currentItem()->isSelected() ? lstTables->currentItem()
                                                                                                : sel.first();
    const QString name = item->text();
    guarded([&] {
        dm_.CloseDataSets();
        BindTableGrid(false);
        lblCurrentTable->setProperty("table", name);
        lblCurrentTable->setText(
            lblCurrentTable->fontMetrics().elidedText(name, Qt::ElideRight, qMax(50, lblCurrentTable->width())));
        BindTableGrid(true);
        dm_.OpenTable(name);
        if (dm_.ClientDataSet().rowCount() > 0)
            DBGridTable->setCurrentIndex(dm_.ClientDataSet().index(0, 0));
        lstTables->viewport()->update();
        CapColumnWidths(80);
    });
}

void TFrmMain::DropSelectedTables(bool ask)
{
    const auto sel = lstTables->selectedItems();
    if (sel.isEmpty() || dm_.ConfirmPendingChanges())
        return;
    if (ask && !AskYesNo(QStringLiteral("Deseja realmente apagar a tabela selecionada? Isto não poderá ser desfeito.")))
        return;
    dm_.CloseDataSets();
    BindTableGrid(false);
    QStringList names;
    for (int i = 0; i < lstTables->count(); ++i)
        if (lstTables->item(i)->isSelected())
            names << lstTables->item(i)->text();
    try {
        for (const QString& n : names)
            dm_.DropTable(n);
    } catch (const EDbError& e) {
        // Some tables may be gone already: show what the database holds.
        lblCurrentTable->setProperty("table", QString());
        lblCurrentTable->clear();
        guarded([this] { refillTables(); });
        ShowError(e.message());
        return;
    }
    lblCurrentTable->setProperty("table", QString());
    lblCurrentTable->clear();
    for (QListWidgetItem* it : lstTables->selectedItems())
        delete it;
    lstTables->viewport()->update();
}

bool TFrmMain::TableExists(const QString& name) const
{
    for (int i = 0; i < lstTables->count(); ++i)
        if (lstTables->item(i)->text().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TFrmMain::btnConectarClick()
{
    if (dm_.ConfirmPendingChanges())
        return;
    if (dm_.Connected()) {
        dm_.Close();
        ResetTableView();
    } else {
        if (frmConexao->exec() != QDialog::Accepted)
            return;
        guarded([this] {
            dm_.Open();
            btnConectar->setText(QStringLiteral("&Desconectar"));
            // An import cut off by a crash or a kill is finished or undone.
            RecoverInterruptedImports(dm_.Database());
            refillTables();
            BindTableGrid(true);
        });
    }
    updateConnectionState();
}

void TFrmMain::btnCommitClick()
{
    guarded([this] { dm_.ApplyPendingChanges(); });
    DBGridTable->viewport()->update();
}

void TFrmMain::tbtnTruncTableClick()
{
    if (!dm_.ClientDataSet().IsOpen())
        return;
    if (!AskYesNo(QStringLiteral("Deseja realmente apagar todos os registros da tabela aberta?\r\nIsto não poderá ser desfeito.")))
        return;
    const QString table = CurrentTable();
    guarded([&] {
        BindTableGrid(false);
        dm_.CloseDataSets();
        dm_.DeleteAllRows(table);
        BindTableGrid(true);
        dm_.OpenTable(table);
        lstTables->viewport()->update();
        CapColumnWidths(80);
    });
}

void TFrmMain::tbtnNewTableClick()
{
    if (dm_.ConfirmPendingChanges())
        return;
    frmAddEditTable->ResetForm();
    frmAddEditTable->TableToAlter.clear();
    frmAddEditTable->LoadColumnsPending = false;
    while (frmAddEditTable->exec() == QDialog::Accepted) {
        try {
            QString sql;
            if (!frmAddEditTable->BuildCreateTableSql(sql))
                continue;
            dm_.CloseDataSets();
            dm_.ExecuteSql(sql);
            const QString name = frmAddEditTable->ledtNTName->text().trimmed().toUpper();
            lstTables->addItem(name);
            selectTable(name);
            OpenSelectedTable();
            frmAddEditTable->ResetForm();
            return;
        } catch (const EDbError& e) {
            ShowError(ErrorBoxText(e.message()));
        }
    }
}

void TFrmMain::tbtnAlterTableClick()
{
    const QString table = CurrentTable();
    if (table.isEmpty()) {
        ShowInfo(QStringLiteral("Nenhuma tabela aberta."));
        return;
    }
    if (CloseTable())
        return;
    frmAddEditTable->ResetForm();
    frmAddEditTable->TableToAlter = table;
    frmAddEditTable->LoadColumnsPending = true;
    dm_.CloseDataSets();
    BindTableGrid(false);
    while (frmAddEditTable->exec() == QDialog::Accepted) {
        try {
            QString script;
            if (!frmAddEditTable->BuildAlterScript(script))
                continue;
            dm_.ExecuteScript(script);
            break;
        } catch (const EDbError& e) {
            ShowError(ErrorBoxText(e.message()));
        }
    }
    frmAddEditTable->TableToAlter.clear();
    selectTable(table);
    OpenSelectedTable();
}

namespace {

// The imports ask before they replace a table of the same name.
bool confirmReplace(const QString& table)
{
    return AskYesNo(
        QStringLiteral("A tabela \"%1\" já existe.\r\nDeseja substituí-la? Os dados atuais serão perdidos.").arg(table));
}

// The progress window while an import runs: it alone takes input, so that
// "Abortar" works and nothing else starts meanwhile.
class TImportProgress {
public:
    TImportProgress(TfrmProgress& w, const QString& caption, const QString& message, int maximum)
        : w_(w)
    {
        w_.setWindowModality(Qt::ApplicationModal);
        w_.StartProgress(caption, message, maximum);
    }
    ~TImportProgress()
    {
        w_.hide();
        w_.setWindowModality(Qt::NonModal);
    }
    void Step(int position, int maximum) { w_.StepProgress(position, maximum); }
    bool Aborted() const { return w_.Aborted; }

private:
    TfrmProgress& w_;
};

} // namespace

void TFrmMain::runImport(const QString& filter, const std::function<void(const QString&)>& import)
{
    if (CloseTable())
        return;
    const QString file = ChooseImportFile(filter);
    if (file.isEmpty())
        return;
    setLeftEnabled(false);
    BindTableGrid(true);
    DBGridTable->setModel(nullptr);
    import(file);
    DBGridTable->setModel(nullptr);
    BindTableGrid(false);
    setLeftEnabled(true);
    guarded([this] { refillTables(); });
}

void TFrmMain::tbtnImportarCSVClick()
{
    runImport(QStringLiteral("Arquivos CSV (*.csv *.txt *.CSV *.TXT);;Todos os arquivos (*)"), [this](const QString& file) {
        TCSVToFDBConverter conv(dm_.Database());
        conv.ConfirmReplace = confirmReplace;
        conv.SetFileName(file);
        while (frmCSVSettings->ShowSettings(conv) == QDialog::Accepted) {
            std::optional<TImportProgress> progress;
            progress.emplace(*frmProgress, QStringLiteral("Importar CSV"),
                             QStringLiteral("Importando as linhas do arquivo..."), 1000);
            conv.OnProgress = [&](int pos, int max) { progress->Step(pos, max); };
            conv.Aborted = [&] { return progress->Aborted(); };
            try {
                const bool done = conv.Execute();
                progress.reset();
                if (done) {
                    ShowInfo(QStringLiteral("Importação concluída com sucesso."));
                    break;
                }
            } catch (const std::exception& e) {
                progress.reset();
                ShowError(ErrorBoxText(QString::fromUtf8(e.what())) + QStringLiteral("\r\nCSVLineNum=")
                          + QString::number(conv.LineNumber));
            }
        }
    });
}

void TFrmMain::tbtnImportarDBFClick()
{
    runImport(QStringLiteral("Arquivos DBF (*.dbf *.DBF)"), [this](const QString& file) {
        TDbfFdbConverter conv(dm_.Database());
        conv.ConfirmReplace = confirmReplace;
        std::optional<TImportProgress> progress;
        // The grid follows the record being written.
        conv.OnRecord = [this, &conv, &progress](int rec) {
            if (DBGridTable->model() != conv.GetDbf())
                DBGridTable->setModel(conv.GetDbf());
            if (rec % 200 == 0) {
                DBGridTable->selectRow(rec);
                if (!progress)
                    progress.emplace(*frmProgress, QStringLiteral("Importar DBF"),
                                     QStringLiteral("Importando os registros do arquivo..."),
                                     conv.GetDbf()->rowCount());
                progress->Step(rec, conv.GetDbf()->rowCount());
            }
        };
        conv.Aborted = [&progress] { return progress && progress->Aborted(); };
        try {
            const bool done = conv.ImportFile(file);
            progress.reset();
            if (done)
                ShowInfo(QStringLiteral("Importação concluída com sucesso."));
        } catch (const std::exception& e) {
            progress.reset();
            ShowError(ErrorBoxText(QString::fromUtf8(e.what())));
        }
        DBGridTable->setModel(nullptr);
    });
}

void TFrmMain::closeEvent(QCloseEvent* e)
{
    if (dm_.ConfirmPendingChanges())
        e->ignore();
    else
        e->accept();
}

bool TFrmMain::eventFilter(QObject* o, QEvent* e)
{
    if (o == lstTables && e->type() == QEvent::KeyRelease) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            OpenSelectedTable();
            return true;
        }
        if (k->key() == Qt::Key_Delete) {
            DropSelectedTables(!(k->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    if (o == lstTables->viewport() && e->type() == QEvent::MouseButtonPress) {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() == Qt::RightButton) {
            QListWidgetItem* it = lstTables->itemAt(m->position().toPoint());
            lstTables->clearSelection();
            if (it) {
                it->setSelected(true);
                lstTables->setCurrentItem(it, QItemSelectionModel::Select);
            }
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

} // namespace dobrun
