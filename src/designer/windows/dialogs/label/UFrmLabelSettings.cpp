#include "UFrmLabelSettings.h"

#include "UDialogParts.h"
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

using M = TLabelSettingsModel;

QComboBox* choiceBox(QWidget* parent, const QString& hint)
{
    auto* b = new QComboBox(parent);
    b->setEditable(false);
    b->setMinimumWidth(170);
    b->setToolTip(hint);
    return b;
}

QSpinBox* countField(QWidget* parent, int min, int max)
{
    auto* s = new QSpinBox(parent);
    s->setRange(min, max);
    s->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    s->setAlignment(Qt::AlignRight);
    s->setMinimumWidth(90);
    return s;
}

void showBox(QComboBox* combo, const TChoiceBox& box)
{
    combo->clear();
    combo->addItems(box.Items);
    combo->setCurrentIndex(box.Index);
    combo->setEnabled(box.Enabled);
}

// Small drawings of the two fill orders: cells numbered in the order
// they are printed.
QLabel* orderPicture(QWidget* parent, bool topBottom)
{
    QPixmap pm(46, 46);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    QFont f = p.font();
    f.setPixelSize(10);
    p.setFont(f);
    for (int i = 0; i < 4; ++i) {
        const int col = topBottom ? i / 2 : i % 2;
        const int row = topBottom ? i % 2 : i / 2;
        const QRect r(2 + col * 22, 2 + row * 22, 20, 20);
        p.fillRect(r, Qt::white);
        p.setPen(QColor(128, 128, 128));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(Qt::black);
        p.drawText(r, Qt::AlignCenter, QString::number(i + 1));
    }
    p.end();
    auto* l = new QLabel(parent);
    l->setPixmap(pm);
    return l;
}

} // namespace

TFrmLabelSettings::TFrmLabelSettings(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Configurações de Etiqueta"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // ---- grid
    auto* grid = new QGroupBox(QStringLiteral("Grade"), this);
    chkGridEnabled = new QCheckBox(QStringLiteral("Grade ativa"), grid);
    spnGridX = new QDoubleSpinBox(grid);
    spnGridY = new QDoubleSpinBox(grid);
    for (QDoubleSpinBox* s : {spnGridX, spnGridY}) {
        s->setRange(kMinGridStep, kMaxGridStep);
        s->setDecimals(2);
        s->setValue(5);
        s->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
        s->setAlignment(Qt::AlignRight);
        s->setSuffix(QStringLiteral(" mm"));
    }
    chkNoDrawGridLines = new QCheckBox(QStringLiteral("Não exibir linhas da grade"), grid);
    auto* gridLayout = new QGridLayout(grid);
    gridLayout->addWidget(chkGridEnabled, 0, 0, 1, 4);
    gridLayout->addWidget(new QLabel(QStringLiteral("Largura:"), grid), 1, 0);
    gridLayout->addWidget(spnGridX, 1, 1);
    gridLayout->addWidget(new QLabel(QStringLiteral("Altura:"), grid), 1, 2);
    gridLayout->addWidget(spnGridY, 1, 3);
    gridLayout->addWidget(chkNoDrawGridLines, 2, 0, 1, 4);

    // ---- direction
    auto* direction = new QGroupBox(QStringLiteral("Direção da Impressão"), this);
    optPrintLeftRight = new QRadioButton(QStringLiteral("Horizontal -> Vertical"), direction);
    optPrintLeftRight->setToolTip(
        QStringLiteral("As etiquetas serão impressas à direita da anterior enquanto existir espaço"));
    optPrintTopBottom = new QRadioButton(QStringLiteral("Vertical -> Horizontal"), direction);
    optPrintTopBottom->setToolTip(
        QStringLiteral("As etiquetas serão impressas em baixo da anterior enquanto existir espaço"));
    optPrintDirConstant = new QRadioButton(QStringLiteral("Constante"), direction);
    optPrintDirConstant->setToolTip(QStringLiteral("Uma constante será utilizada para selecionar o modo de impressão"));
    cboConstantDirPrint = choiceBox(direction, QStringLiteral("Selecione uma constante com o valor horizontal ou vertical"));
    auto* directionLayout = new QGridLayout(direction);
    directionLayout->addWidget(optPrintLeftRight, 0, 0);
    directionLayout->addWidget(orderPicture(direction, false), 0, 1);
    directionLayout->addWidget(optPrintTopBottom, 1, 0);
    directionLayout->addWidget(orderPicture(direction, true), 1, 1);
    directionLayout->addWidget(optPrintDirConstant, 2, 0);
    directionLayout->addWidget(cboConstantDirPrint, 2, 1);

    // ---- repeat
    auto* repeat = new QGroupBox(QStringLiteral("Repetição de Impressão"), this);
    optRepeatFixed = new QRadioButton(QStringLiteral("Imprimir cada etiqueta"), repeat);
    // The label keeps a signed 32-bit count.
    sedtRepeatTimes = countField(repeat, 1, int(kMaxRepeatTimes));
    optRepeatField = new QRadioButton(QStringLiteral("Repetir impressão por um valor de campo"), repeat);
    optRepeatField->setToolTip(QStringLiteral("O número de repetições será lido do campo selecionado"));
    cboRepeatFields = choiceBox(repeat, QString());
    optRepeatPrintConstant = new QRadioButton(QStringLiteral("Repetir impressão por um valor de constante"), repeat);
    optRepeatPrintConstant->setToolTip(QStringLiteral("O número de repetições será lido do campo selecionado"));
    cboConstants = choiceBox(repeat, QStringLiteral("O valor da constante deve ser um número, ou será assumido uma "
                                                    "impressão por etiqueta"));
    auto* repeatLayout = new QGridLayout(repeat);
    auto* timesRow = new QHBoxLayout;
    timesRow->addWidget(sedtRepeatTimes);
    timesRow->addWidget(new QLabel(QStringLiteral("vez(es)"), repeat));
    timesRow->addStretch();
    repeatLayout->addWidget(optRepeatFixed, 0, 0);
    repeatLayout->addLayout(timesRow, 0, 1);
    repeatLayout->addWidget(optRepeatField, 1, 0);
    repeatLayout->addWidget(cboRepeatFields, 1, 1);
    repeatLayout->addWidget(optRepeatPrintConstant, 2, 0);
    repeatLayout->addWidget(cboConstants, 2, 1);

    // ---- skipped labels
    auto* jump = new QGroupBox(QStringLiteral("Pular Etiquetas em branco"), this);
    optJumpLabelsFixed = new QRadioButton(QStringLiteral("Quantidade Fixa"), jump);
    sedtJumpLabels = countField(jump, 0, kDefaultJumpLabelsMax);
    optJumpLabelsConstant = new QRadioButton(QStringLiteral("Constante"), jump);
    optJumpLabelsConstant->setToolTip(QStringLiteral("Uma constante será utilizada para selecionar o modo de impressão"));
    cboConstantJumpLabels = choiceBox(jump, QStringLiteral("O valor da constante deve ser um número que represente a "
                                                           "quantidade de etiquetas que devem ser puladas"));
    auto* jumpLayout = new QGridLayout(jump);
    jumpLayout->addWidget(optJumpLabelsFixed, 0, 0);
    jumpLayout->addWidget(sedtJumpLabels, 0, 1, Qt::AlignLeft);
    jumpLayout->addWidget(optJumpLabelsConstant, 1, 0);
    jumpLayout->addWidget(cboConstantJumpLabels, 1, 1);

    // ---- print adjustments
    auto* adjust = new QGroupBox(QStringLiteral("Ajustes de Impressão"), this);
    chkUseMaxPrint = new QCheckBox(QStringLiteral("Imprimir no máximo"), adjust);
    sedtMaxPrint = countField(adjust, 1, kMaxPrintLimit);
    chkGroupLabels = new QCheckBox(QStringLiteral("Empilhar etiquetas"), adjust);
    auto* adjustLayout = new QGridLayout(adjust);
    auto* maxRow = new QHBoxLayout;
    maxRow->addWidget(chkUseMaxPrint);
    maxRow->addWidget(sedtMaxPrint);
    maxRow->addWidget(new QLabel(QStringLiteral("etiqueta(s)."), adjust));
    maxRow->addStretch();
    adjustLayout->addLayout(maxRow, 0, 0);
    adjustLayout->addWidget(chkGroupLabels, 1, 0);

    MakeOkCancel(this, btnOk, btnCancel);
    auto* buttons = ButtonRow({btnOk, btnCancel});

    auto* main = new QVBoxLayout(this);
    for (QWidget* g : {static_cast<QWidget*>(grid), static_cast<QWidget*>(direction), static_cast<QWidget*>(repeat),
                       static_cast<QWidget*>(jump), static_cast<QWidget*>(adjust)})
        main->addWidget(g);
    main->addLayout(buttons);

    FDirection = new QButtonGroup(this);
    FDirection->addButton(optPrintLeftRight, M::dirLeftRight);
    FDirection->addButton(optPrintTopBottom, M::dirTopBottom);
    FDirection->addButton(optPrintDirConstant, M::dirConstant);
    FRepeat = new QButtonGroup(this);
    FRepeat->addButton(optRepeatFixed, M::repFixed);
    FRepeat->addButton(optRepeatField, M::repField);
    FRepeat->addButton(optRepeatPrintConstant, M::repConstant);
    FJump = new QButtonGroup(this);
    FJump->addButton(optJumpLabelsFixed, M::jumpFixed);
    FJump->addButton(optJumpLabelsConstant, M::jumpConstant);

    // A click on an option runs its handler; the controls then follow.
    const auto clicked = [this](QButtonGroup* group, void (M::*select)(int)) {
        connect(group, &QButtonGroup::idClicked, this, [this, select](int id) {
            if (FLoading)
                return;
            StoreControls();
            (FModel.*select)(id);
            LoadControls();
        });
    };
    clicked(FDirection, &M::SelectDirection);
    clicked(FRepeat, &M::SelectRepeat);
    clicked(FJump, &M::SelectJump);
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    FModel.SelectDirection(M::dirLeftRight);
    FModel.SelectRepeat(M::repFixed);
    FModel.SelectJump(M::jumpFixed);
    LoadControls();
    setFixedSize(sizeHint());
}

void TFrmLabelSettings::LoadControls()
{
    FLoading = true;
    chkGridEnabled->setChecked(FModel.GridEnabled);
    spnGridX->setValue(FModel.GridX);
    spnGridY->setValue(FModel.GridY);
    chkNoDrawGridLines->setChecked(FModel.NoGridLines);

    // Groups without a selected option show none.
    for (QButtonGroup* g : {FDirection, FRepeat, FJump})
        g->setExclusive(false);
    for (QAbstractButton* b : FDirection->buttons())
        b->setChecked(FDirection->id(b) == FModel.Direction);
    for (QAbstractButton* b : FRepeat->buttons())
        b->setChecked(FRepeat->id(b) == FModel.Repeat);
    for (QAbstractButton* b : FJump->buttons())
        b->setChecked(FJump->id(b) == FModel.Jump);
    for (QButtonGroup* g : {FDirection, FRepeat, FJump})
        g->setExclusive(true);

    showBox(cboConstantDirPrint, FModel.DirConstant);
    showBox(cboRepeatFields, FModel.RepeatField);
    showBox(cboConstants, FModel.RepeatConstant);
    showBox(cboConstantJumpLabels, FModel.JumpConstant);
    sedtRepeatTimes->setValue(int(FModel.GetRepeatTimes()));
    sedtRepeatTimes->setEnabled(FModel.RepeatTimesEnabled);
    sedtJumpLabels->setMaximum(FModel.JumpLabelsMax);
    sedtJumpLabels->setValue(FModel.GetJumpLabels());
    sedtJumpLabels->setEnabled(FModel.JumpLabelsEnabled);
    chkUseMaxPrint->setChecked(FModel.UseMaxPrint);
    sedtMaxPrint->setValue(FModel.GetMaxPrint());
    chkGroupLabels->setChecked(FModel.GroupLabels);
    FLoading = false;
}

void TFrmLabelSettings::StoreControls()
{
    for (QAbstractSpinBox* s : findChildren<QAbstractSpinBox*>())
        s->interpretText();
    FModel.GridEnabled = chkGridEnabled->isChecked();
    FModel.GridX = spnGridX->value();
    FModel.GridY = spnGridY->value();
    FModel.NoGridLines = chkNoDrawGridLines->isChecked();
    FModel.Direction = FDirection->checkedId();
    FModel.Repeat = FRepeat->checkedId();
    FModel.Jump = FJump->checkedId();
    FModel.DirConstant.Index = cboConstantDirPrint->currentIndex();
    FModel.RepeatField.Index = cboRepeatFields->currentIndex();
    FModel.RepeatConstant.Index = cboConstants->currentIndex();
    FModel.JumpConstant.Index = cboConstantJumpLabels->currentIndex();
    FModel.RepeatTimes = sedtRepeatTimes->value();
    FModel.JumpLabels = sedtJumpLabels->value();
    FModel.UseMaxPrint = chkUseMaxPrint->isChecked();
    FModel.MaxPrint = sedtMaxPrint->value();
    FModel.GroupLabels = chkGroupLabels->isChecked();
}

void TFrmLabelSettings::btnOkClick()
{
    StoreControls();
    accept();
}

bool TFrmLabelSettings::Execute(TLabelSettingsValues& values)
{
    FModel.Fill(values);
    LoadControls();
    if (exec() != QDialog::Accepted)
        return false;
    FModel.Read(values);
    return true;
}
