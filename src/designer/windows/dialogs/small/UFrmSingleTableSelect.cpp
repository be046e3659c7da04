#include "UFrmSingleTableSelect.h"

#include "UDialogParts.h"
#include "USmallDialogModels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TFrmSingleTableSelect::TFrmSingleTableSelect(const QStringList& tables, QWidget* parent)
    : QDialog(parent)
    , FTables(tables)
{
    setWindowTitle(QStringLiteral("Selecionar Tabela"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* hint = new QLabel(QStringLiteral("Ao selecionar uma tabela e clicar em OK uma consulta SQL será "
                                           "automaticamente gerada e executada utilizando todos os campos dessa "
                                           "tabela."),
                            this);
    hint->setWordWrap(true);
    edtFilter = new QLineEdit(this);
    edtFilter->setToolTip(QStringLiteral("Filtrar tabelas"));
    edtFilter->setPlaceholderText(QStringLiteral("Filtrar tabelas"));
    sbtnClearFilter = new QToolButton(this);
    sbtnClearFilter->setToolTip(QStringLiteral("Remover filtro"));
    sbtnClearFilter->setIcon(QIcon::fromTheme(QStringLiteral("edit-clear")));
    sbtnClearFilter->setAutoRaise(true);
    lsbTables = new QListWidget(this);
    MakeOkCancel(this, btnOk, btnCancel);

    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(edtFilter, 1);
    filterRow->addWidget(sbtnClearFilter);
    auto* buttons = ButtonRow({btnOk, btnCancel});
    auto* main = new QVBoxLayout(this);
    main->addWidget(hint);
    main->addLayout(filterRow);
    main->addWidget(lsbTables, 1);
    main->addLayout(buttons);
    resize(340, 400);

    connect(edtFilter, &QLineEdit::textChanged, this, [this](const QString& t) { FillTables(t); });
    connect(sbtnClearFilter, &QToolButton::clicked, edtFilter, &QLineEdit::clear);
    connect(lsbTables, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    FillTables(QString());
}

void TFrmSingleTableSelect::FillTables(const QString& filter)
{
    lsbTables->clear();
    lsbTables->addItems(FilterTables(FTables, filter));
}

QString TFrmSingleTableSelect::SelectedTable() const
{
    const QListWidgetItem* item = lsbTables->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}
