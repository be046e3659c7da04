#include "UFraField.h"

#include "DobrunUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>

namespace dobrun {

TFraField::TFraField(QWidget* parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    ledtFieldName = new QLineEdit;
    ledtFieldName->setMaxLength(30);
    auto* lblName = new QLabel(QStringLiteral("Nome do campo:"));
    lblName->setBuddy(ledtFieldName);
    lblFieldType = new QLabel(QStringLiteral("Tipo de dados:"));
    cboFieldType = new QComboBox;
    for (int i = 0; i < int(FieldTypes().size()); ++i)
        cboFieldType->addItem(FieldTypeCaption(i), FieldTypeSql(i));
    lblFieldType->setBuddy(cboFieldType);
    lblMaxChar = new QLabel(QStringLiteral("Tamanho:"));
    sedtMaxChar = new QSpinBox;
    sedtMaxChar->setRange(kMinVarcharSize, kMaxVarcharSize);
    sedtMaxChar->setValue(kDefaultVarcharSize);
    sedtMaxChar->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    lblMaxChar->setBuddy(sedtMaxChar);
    sbtnDelMe = new QToolButton;
    sbtnDelMe->setAutoRaise(true);
    sbtnDelMe->setIcon(style()->standardIcon(QStyle::SP_DialogDiscardButton));
    sbtnDelMe->setToolTip(QStringLiteral("Remover este campo"));
    chkMarkDel = new QCheckBox(QStringLiteral("Remover"));
    chkMarkDel->setToolTip(QStringLiteral("Marcar este campo para ser removido"));
    chkMarkDel->setVisible(false);
    // Rows keep their columns aligned whichever parts are hidden.
    for (QWidget* w : {static_cast<QWidget*>(lblMaxChar), static_cast<QWidget*>(sedtMaxChar),
                       static_cast<QWidget*>(sbtnDelMe), static_cast<QWidget*>(chkMarkDel)}) {
        QSizePolicy sp = w->sizePolicy();
        sp.setRetainSizeWhenHidden(true);
        w->setSizePolicy(sp);
    }

    auto* g = new QGridLayout(this);
    g->setContentsMargins(8, 4, 8, 6);
    g->addWidget(lblName, 0, 0);
    g->addWidget(lblFieldType, 0, 1);
    g->addWidget(lblMaxChar, 0, 2);
    g->addWidget(ledtFieldName, 1, 0);
    g->addWidget(cboFieldType, 1, 1);
    g->addWidget(sedtMaxChar, 1, 2);
    g->addWidget(sbtnDelMe, 1, 3);
    g->addWidget(chkMarkDel, 1, 4);
    g->setColumnStretch(0, 3);
    g->setColumnStretch(1, 2);
    g->setColumnMinimumWidth(2, 80);

    connect(ledtFieldName, &QLineEdit::textChanged, this, [this](const QString& t) {
        row_.name = t;
        DefValuesChange();
    });
    connect(ledtFieldName, &QLineEdit::editingFinished, this, [this] {
        const QString n = NormalizedIdentifier(ledtFieldName->text());
        if (n != ledtFieldName->text())
            ledtFieldName->setText(n);
    });
    connect(sedtMaxChar, &QSpinBox::valueChanged, this, [this](int v) {
        row_.size = v;
        DefValuesChange();
    });
    connect(cboFieldType, &QComboBox::activated, this, &TFraField::cboFieldTypeSelect);
    connect(chkMarkDel, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            row_.state |= fsRemove;
        else
            row_.state &= ~fsRemove;
    });
    connect(sbtnDelMe, &QToolButton::clicked, this, [this] {
        if (row_.Has(fsExisting)) {
            row_.state |= fsRemove;
            chkMarkDel->setChecked(true);
        } else {
            emit removeRequested(this);
        }
    });
}

void TFraField::DefValuesChange()
{
    if (!loading_)
        row_.DefValuesChange();
}

void TFraField::cboFieldTypeSelect(int index)
{
    row_.typeIndex = index;
    SetSizeVisible(FieldTypeSql(index) == u"VARCHAR");
    DefValuesChange();
}

void TFraField::SetFieldName(const QString& name)
{
    loading_ = true;
    ledtFieldName->setText(name);
    row_.SetFieldName(name);
    loading_ = false;
}

void TFraField::SelectFieldType(const QString& typeText)
{
    row_.typeIndex = FindFieldType(typeText);
    cboFieldType->setCurrentIndex(row_.typeIndex);
}

void TFraField::SetSizeVisible(bool visible)
{
    lblMaxChar->setVisible(visible);
    sedtMaxChar->setVisible(visible);
}

void TFraField::SetMaxChars(const QString& text)
{
    loading_ = true;
    row_.SetMaxChars(text);
    sedtMaxChar->setValue(row_.size);
    loading_ = false;
}

void TFraField::SetFieldState(std::uint8_t state)
{
    row_.state = state;
    if (state != 0) {
        sbtnDelMe->setVisible(!(state & fsExisting));
        chkMarkDel->setVisible(state & fsExisting);
    }
}

void TFraField::SetReadOnlyType(const QString& sqlType)
{
    row_.readOnly = true;
    ledtFieldName->setReadOnly(true);
    cboFieldType->clear();
    cboFieldType->addItem(sqlType);
    cboFieldType->setEnabled(false);
    cboFieldType->setToolTip(QStringLiteral("Tipo de dados não editável: %1").arg(sqlType));
    SetSizeVisible(false);
}

void TFraField::LoadRow(const TFieldRow& row)
{
    loading_ = true;
    row_ = row;
    ledtFieldName->setText(row.name);
    cboFieldType->setCurrentIndex(row.typeIndex);
    sedtMaxChar->setValue(row.size);
    SetSizeVisible(FieldTypeSql(row.typeIndex) == u"VARCHAR");
    SetFieldState(row.state);
    if (row.readOnly)
        SetReadOnlyType(row.dbSqlType);
    loading_ = false;
}

TFieldRow TFraField::Row() const
{
    TFieldRow r = row_;
    r.name = ledtFieldName->text();
    return r;
}

} // namespace dobrun
