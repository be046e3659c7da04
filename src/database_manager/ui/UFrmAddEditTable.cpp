#include "UFrmAddEditTable.h"

#include "DobrunUtils.h"
#include "UFraField.h"
#include "UMainDataModule.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace dobrun {

TFrmAddEditTable::TFrmAddEditTable(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Nova Tabela"));
    setMinimumSize(445, 200);
    resize(640, 460);

    ledtNTName = new QLineEdit;
    ledtNTName->setMaxLength(30);
    auto* lblName = new QLabel(QStringLiteral("&Nome:"));
    lblName->setBuddy(ledtNTName);
    connect(ledtNTName, &QLineEdit::editingFinished, this, [this] {
        const QString n = NormalizedIdentifier(ledtNTName->text());
        if (n != ledtNTName->text())
            ledtNTName->setText(n);
    });

    tbtnAddCampo = new QToolButton;
    tbtnAddCampo->setText(QStringLiteral("&Adicionar campo"));
    tbtnAddCampo->setToolTip(QStringLiteral("Adicionar campo"));
    tbtnAddCampo->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    tbtnAddCampo->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tbtnClearCampos = new QToolButton;
    tbtnClearCampos->setText(QStringLiteral("&Remover todos campos"));
    tbtnClearCampos->setToolTip(QStringLiteral("Remover todos campos"));
    tbtnClearCampos->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    tbtnClearCampos->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(tbtnAddCampo, &QToolButton::clicked, this, [this] {
        TFraField* r = AddFieldRow();
        r->SetFieldState(fsAdded);
        r->ledtFieldName->setFocus();
        QTimer::singleShot(0, this, [this] {
            ScrollBoxFields->verticalScrollBar()->setValue(ScrollBoxFields->verticalScrollBar()->maximum());
        });
    });
    connect(tbtnClearCampos, &QToolButton::clicked, this, &TFrmAddEditTable::ClearFieldRows);

    auto* holder = new QWidget;
    rowsLayout_ = new QVBoxLayout(holder);
    rowsLayout_->setContentsMargins(4, 4, 4, 4);
    rowsLayout_->addStretch();
    ScrollBoxFields = new QScrollArea;
    ScrollBoxFields->setWidgetResizable(true);
    ScrollBoxFields->setWidget(holder);

    auto* ok = new QPushButton(QStringLiteral("&OK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancelar"));
    connect(ok, &QPushButton::clicked, this, [this] {
        NormalizeAllNames();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(lblName);
    top->addWidget(ledtNTName, 1);
    top->addSpacing(12);
    top->addWidget(tbtnAddCampo);
    top->addWidget(tbtnClearCampos);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* root = new QVBoxLayout(this);
    root->addLayout(top);
    root->addWidget(ScrollBoxFields, 1);
    root->addLayout(buttons);
}

TFraField* TFrmAddEditTable::AddFieldRow()
{
    auto* r = new TFraField;
    rowsLayout_->insertWidget(rowsLayout_->count() - 1, r);
    rows_.push_back(r);
    r->SetSizeVisible(true);
    connect(r, &TFraField::removeRequested, this, &TFrmAddEditTable::removeRow);
    return r;
}

void TFrmAddEditTable::removeRow(TFraField* row)
{
    std::erase(rows_, row);
    row->hide();
    row->deleteLater();
}

void TFrmAddEditTable::ClearFieldRows()
{
    for (TFraField* r : rows_) {
        r->hide();
        r->deleteLater();
    }
    rows_.clear();
}

void TFrmAddEditTable::ResetForm()
{
    ledtNTName->clear();
    ClearFieldRows();
}

void TFrmAddEditTable::NormalizeAllNames()
{
    ledtNTName->setText(NormalizedIdentifier(ledtNTName->text()));
    for (TFraField* r : rows_)
        if (!r->Row().readOnly)
            r->ledtFieldName->setText(NormalizedIdentifier(r->ledtFieldName->text()));
}

void TFrmAddEditTable::LoadTableColumns()
{
    if (!LoadColumnsPending)
        return;
    LoadColumnsPending = false;
    if (!GetColumns)
        return;
    for (const TColumnInfo& c : GetColumns(TableToAlter))
        AddFieldRow()->LoadRow(RowForColumn(c));
}

void TFrmAddEditTable::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!TableToAlter.isEmpty()) {
        setWindowTitle(QStringLiteral("Alterar Estrutura"));
        ledtNTName->setText(TableToAlter);
        ledtNTName->setEnabled(false);
        tbtnClearCampos->hide();
        try {
            LoadTableColumns();
        } catch (const EDbError& err) {
            ShowError(err.message());
        }
    } else {
        setWindowTitle(QStringLiteral("Nova Tabela"));
        ledtNTName->setEnabled(true);
        tbtnClearCampos->show();
        ledtNTName->setFocus();
    }
}

TTableDesign TFrmAddEditTable::design() const
{
    TTableDesign d;
    d.tableName = TableToAlter.isEmpty() ? ledtNTName->text() : TableToAlter;
    d.tableToAlter = TableToAlter;
    d.tableExists = TableExists;
    for (TFraField* r : rows_)
        d.rows.push_back(r->Row());
    return d;
}

bool TFrmAddEditTable::BuildCreateTableSql(QString& statement)
{
    QString error;
    if (design().BuildCreateTableSql(statement, error))
        return true;
    ShowError(error);
    return false;
}

bool TFrmAddEditTable::BuildAlterScript(QString& script)
{
    QString error;
    if (design().BuildAlterScript(script, error))
        return true;
    ShowError(error);
    return false;
}

} // namespace dobrun
