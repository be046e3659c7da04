#include "UFrmPrintPreviewDialog.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

void TPageRangeModel::SetLimits(int minimum, int maximum)
{
    minimum_ = minimum;
    maximum_ = std::max(minimum, maximum);
}

void TPageRangeModel::Accept()
{
    if (ToPage < FromPage)
        FromPage = ToPage;
}

TFrmPrintPreviewDialog::TFrmPrintPreviewDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Previsualizar Impressão"));
    auto* group = new QGroupBox(QStringLiteral("Intervalo de Impressão"), this);
    optAllPages = new QRadioButton(QStringLiteral("Tudo"), group);
    optAllPages->setChecked(true);
    optInterval = new QRadioButton(QStringLiteral("Páginas"), group);
    sedtFromPage = new QSpinBox(group);
    sedtToPage = new QSpinBox(group);
    for (QSpinBox* s : {sedtFromPage, sedtToPage}) {
        s->setMinimum(1);
        s->installEventFilter(this);
    }
    auto* range = new QHBoxLayout;
    range->addWidget(optInterval);
    range->addWidget(new QLabel(QStringLiteral("de"), group));
    range->addWidget(sedtFromPage);
    range->addWidget(new QLabel(QStringLiteral("até"), group));
    range->addWidget(sedtToPage);
    auto* inner = new QVBoxLayout(group);
    inner->addWidget(optAllPages);
    inner->addLayout(range);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(group);
    outer->addWidget(buttons);
}

bool TFrmPrintPreviewDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (auto* box = qobject_cast<QSpinBox*>(watched)) {
            optInterval->setChecked(true);
            // After the focus change has placed the cursor.
            QTimer::singleShot(0, box, [box] { box->selectAll(); });
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmPrintPreviewDialog::Load(const TPageRangeModel& model)
{
    for (QSpinBox* s : {sedtFromPage, sedtToPage})
        s->setRange(model.Minimum(), model.Maximum());
    sedtFromPage->setValue(model.FromPage);
    sedtToPage->setValue(model.ToPage);
    (model.AllPages ? optAllPages : optInterval)->setChecked(true);
}

void TFrmPrintPreviewDialog::Store(TPageRangeModel& model) const
{
    model.AllPages = optAllPages->isChecked();
    model.FromPage = sedtFromPage->value();
    model.ToPage = sedtToPage->value();
    model.Accept();
}

bool TPageRangeDialog::Execute(TPageRangeModel& model)
{
    TFrmPrintPreviewDialog dialog(parent_);
    dialog.Load(model);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.Store(model);
    return true;
}
