#include "UFraCondition.h"

#include "UDBClasses2.h"
#include "UQueryBuilderModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QToolButton>

namespace {

// A name that does not fit its column ends in "…" instead of being cut.
class TElidedLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QRect r = contentsRect();
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(r, Qt::AlignVCenter | Qt::AlignLeft, fontMetrics().elidedText(text(), Qt::ElideRight, r.width()));
    }
};

} // namespace

TFraCondition::TFraCondition(TQueryBuilderModel& model, TCondition* condition, QWidget* parent)
    : QFrame(parent)
    , FModel(model)
{
    setFixedHeight(kHeight);
    setAutoFillBackground(true);
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(kMargin, 2, kMargin, 2);
    h->setSpacing(kSpacing);
    auto tip = [](QWidget* w, const char* text) {
        w->setToolTip(QString::fromUtf8(text));
        w->setStatusTip(QString::fromUtf8(text));
    };
    lblTable = new TElidedLabel(this);
    lblTable->setFixedWidth(kTableWidth);
    tip(lblTable, "Tabela à qual esta condição pertence");
    lblField = new TElidedLabel(this);
    lblField->setFixedWidth(kFieldWidth);
    tip(lblField, "Campo da tabela usado na condição");
    edtAlias = new QLineEdit(this);
    edtAlias->setObjectName(QStringLiteral("edtAlias"));
    edtAlias->setMaxLength(30);
    edtAlias->setFixedWidth(kAliasWidth);
    tip(edtAlias, "Apelido do campo");
    cboCondition = new QComboBox(this);
    cboCondition->setObjectName(QStringLiteral("cboCondition"));
    cboCondition->setEditable(true);
    cboCondition->setInsertPolicy(QComboBox::NoInsert);
    cboCondition->setMinimumWidth(kConditionMinWidth);
    cboCondition->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    tip(cboCondition, "Condição deste campo na consulta");
    auto tool = [&](const char* text, const char* icon, const char* hint) {
        auto* b = new QToolButton(this);
        b->setText(QString::fromUtf8(text));
        b->setIcon(QIcon::fromTheme(QString::fromLatin1(icon)));
        b->setAutoRaise(true);
        b->setFixedSize(kButtonWidth, kButtonWidth);
        tip(b, hint);
        return b;
    };
    btnAddCondition = tool("+", "list-add", "Adicionar condição à este campo");
    btnDelCondition = tool("-", "list-remove", "Remover a condição deste campo");
    btnConstant = tool("$", "insert-text", "Inserir uma constante");
    cboOrder = new QComboBox(this);
    cboOrder->addItems({QStringLiteral("ASC"), QStringLiteral("DESC")});
    cboOrder->setFixedWidth(kOrderWidth);
    tip(cboOrder, "Ordem deste campo no resultado da consulta");
    chkGroup = new QCheckBox(this);
    chkGroup->setFixedWidth(kGroupWidth);
    tip(chkGroup, "Agrupar resultados por este campo");
    imgUp = tool("▲", "go-up", "Mover para cima");
    imgDown = tool("▼", "go-down", "Mover para baixo");
    for (QWidget* w : std::initializer_list<QWidget*>{lblTable, lblField, edtAlias, cboCondition, btnAddCondition,
                                                      btnDelCondition, btnConstant, cboOrder, chkGroup, imgUp, imgDown})
        h->addWidget(w, w == cboCondition ? 1 : 0);

    connect(edtAlias, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Aliases are upper case as they are typed.
        const int at = edtAlias->cursorPosition();
        edtAlias->setText(text.toUpper());
        edtAlias->setCursorPosition(at);
        FModel.SetAlias(row(), edtAlias->text());
    });
    edtAlias->installEventFilter(this);
    connect(cboCondition, &QComboBox::editTextChanged, this, [this](const QString& text) {
        if (!FRefreshing)
            FModel.SetBoxText(row(), text);
    });
    connect(btnAddCondition, &QToolButton::clicked, this, [this] {
        FModel.SetBoxText(row(), cboCondition->currentText());
        FModel.AddConditionText(row());
    });
    connect(btnDelCondition, &QToolButton::clicked, this, [this] {
        const int entry = cboCondition->currentIndex();
        if (entry >= 0 && cboCondition->currentText() == cboCondition->itemText(entry))
            FModel.DeleteConditionText(row(), entry);
    });
    connect(btnConstant, &QToolButton::clicked, this, [this] { emit InsertConstantRequested(this); });
    connect(cboOrder, &QComboBox::activated, this, [this](int index) { FModel.SetOrder(row(), index); });
    connect(chkGroup, &QCheckBox::clicked, this, [this](bool on) { FModel.SetGroup(row(), on); });
    connect(imgUp, &QToolButton::clicked, this, [this] { FModel.MoveUp(row()); });
    connect(imgDown, &QToolButton::clicked, this, [this] { FModel.MoveDown(row()); });
    SetCondition(condition);
}

int TFraCondition::row() const { return FModel.RowOf(FCondition); }

void TFraCondition::SetCondition(TCondition* condition)
{
    FCondition = condition;
    RefreshControls();
}

void TFraCondition::RefreshControls()
{
    if (!FCondition || !FCondition->Field)
        return;
    FRefreshing = true;
    cboCondition->clear();
    cboCondition->addItems(FCondition->Texts);
    cboCondition->setCurrentIndex(FCondition->Texts.isEmpty() ? -1 : 0);
    const int r = row();
    const QString box = r >= 0 ? FModel.Row(r).BoxText : QString();
    if (!box.isEmpty() || FCondition->Texts.isEmpty())
        cboCondition->setEditText(box);
    lblTable->setText(FCondition->GetTableName());
    lblField->setText(FCondition->GetFieldName());
    if (edtAlias->text() != FCondition->Field->Alias)
        edtAlias->setText(FCondition->Field->Alias);
    cboOrder->setCurrentIndex(FCondition->Field->Order == 0 ? 0 : 1);
    chkGroup->setChecked(FCondition->Field->GroupBy);
    FRefreshing = false;
}

bool TFraCondition::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edtAlias && event->type() == QEvent::FocusOut && row() >= 0)
        edtAlias->setText(FModel.AliasExit(row()));
    return QFrame::eventFilter(watched, event);
}

void TFraCondition::Flash()
{
    // Highlight, face, highlight, face, 400 ms apart, without blocking.
    auto paint = [this](bool on) {
        QPalette p = palette();
        p.setColor(QPalette::Window, on ? p.color(QPalette::Highlight) : QPalette().color(QPalette::Button));
        setPalette(p);
        update();
    };
    paint(true);
    QTimer::singleShot(400, this, [paint] { paint(false); });
    QTimer::singleShot(800, this, [paint] { paint(true); });
    QTimer::singleShot(1200, this, [paint] { paint(false); });
}
