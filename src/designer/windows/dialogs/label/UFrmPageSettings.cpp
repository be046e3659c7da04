#include "UFrmPageSettings.h"

#include "UDialogParts.h"
#include "UFuncs.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
constexpr double kFieldMax = kMaxPageSize;

QDoubleSpinBox* lengthField(QWidget* parent, double min)
{
    auto* s = new QDoubleSpinBox(parent);
    s->setRange(min, kFieldMax);
    s->setDecimals(2);
    s->setSingleStep(1);
    // A value under the limit is raised to it when the field is left.
    s->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    s->setKeyboardTracking(false);
    s->setAlignment(Qt::AlignRight);
    return s;
}

QSpinBox* countField(QWidget* parent)
{
    auto* s = new QSpinBox(parent);
    s->setRange(kMinLabelCount, kMaxLabelCount);
    s->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    s->setKeyboardTracking(false);
    s->setAlignment(Qt::AlignRight);
    return s;
}

void tell(QWidget*, const QString& text, bool error)
{
    ShowMessageBox(text, QString(), error ? plat::MB_ICONERROR : plat::MB_ICONINFORMATION);
}
} // namespace

TFrmPageSettings::TFrmPageSettings(const QString& presetsFile, QWidget* parent)
    : QDialog(parent)
    , FModel(presetsFile)
{
    setWindowTitle(QStringLiteral("Configurar Página"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* presets = new QGroupBox(QStringLiteral("Padrões"), this);
    cboDefaults = new QComboBox(presets);
    cboDefaults->setToolTip(QStringLiteral("Padrões salvos"));
    cboDefaults->setMinimumWidth(180);
    btnNewDefault = new QPushButton(QStringLiteral("&Salvar"), presets);
    btnNewDefault->setToolTip(QStringLiteral("Salvar as configurações atuais como um novo padrão"));
    btnDelDefault = new QPushButton(QStringLiteral("&Remover"), presets);
    btnDelDefault->setToolTip(QStringLiteral("Remover padrão selecionado"));
    btnDelDefault->setEnabled(false);
    auto* presetRow = new QHBoxLayout(presets);
    presetRow->addWidget(cboDefaults, 1);
    presetRow->addWidget(btnNewDefault);
    presetRow->addWidget(btnDelDefault);

    auto* size = new QGroupBox(QStringLiteral("Tamanho da página (mm)"), this);
    sedtPageWidth = lengthField(size, kMinPageSize);
    sedtPageHeight = lengthField(size, kMinPageSize);
    auto* sizeForm = new QFormLayout(size);
    sizeForm->addRow(QStringLiteral("&Largura:"), sedtPageWidth);
    sizeForm->addRow(QStringLiteral("&Altura:"), sedtPageHeight);

    auto* orientation = new QGroupBox(QStringLiteral("Orientação"), this);
    optPortrait = new QRadioButton(QStringLiteral("&Retrato"), orientation);
    optLandscape = new QRadioButton(QStringLiteral("&Paisagem"), orientation);
    optPortrait->setChecked(true);
    auto* orientationBox = new QVBoxLayout(orientation);
    orientationBox->addWidget(optPortrait);
    orientationBox->addWidget(optLandscape);

    auto* labels = new QGroupBox(QStringLiteral("Etiquetas"), this);
    sedtHorzLabels = countField(labels);
    sedtVertLabels = countField(labels);
    auto* labelsForm = new QFormLayout(labels);
    labelsForm->addRow(QStringLiteral("&Horizontal:"), sedtHorzLabels);
    labelsForm->addRow(QStringLiteral("&Vertical:"), sedtVertLabels);

    auto* margins = new QGroupBox(QStringLiteral("Margens (mm)"), this);
    sedtMarginLeft = lengthField(margins, kMinMargin);
    sedtMarginRight = lengthField(margins, kMinMargin);
    sedtMarginTop = lengthField(margins, kMinMargin);
    sedtMarginBottom = lengthField(margins, kMinMargin);
    auto* marginsGrid = new QGridLayout(margins);
    const auto marginRow = [&](int row, int col, const QString& caption, QDoubleSpinBox* field) {
        auto* l = new QLabel(caption, margins);
        l->setBuddy(field);
        marginsGrid->addWidget(l, row, col * 2);
        marginsGrid->addWidget(field, row, col * 2 + 1);
    };
    marginRow(0, 0, QStringLiteral("&Esquerda:"), sedtMarginLeft);
    marginRow(0, 1, QStringLiteral("&Direita:"), sedtMarginRight);
    marginRow(1, 0, QStringLiteral("&Topo:"), sedtMarginTop);
    marginRow(1, 1, QStringLiteral("&Base:"), sedtMarginBottom);
    marginsGrid->setColumnStretch(1, 1);
    marginsGrid->setColumnStretch(3, 1);

    auto* spacing = new QGroupBox(QStringLiteral("Espaçamento (mm)"), this);
    sedtSpacingHorz = lengthField(spacing, kMinMargin);
    sedtSpacingVert = lengthField(spacing, kMinMargin);
    auto* spacingForm = new QFormLayout(spacing);
    spacingForm->addRow(QStringLiteral("Horizo&ntal:"), sedtSpacingHorz);
    spacingForm->addRow(QStringLiteral("Verti&cal:"), sedtSpacingVert);

    imgPreview = new QLabel(this);
    imgPreview->setFixedSize(kPreviewWidth, kPreviewHeight);
    imgPreview->setFrameShape(QFrame::StyledPanel);
    lblLabelSize = new QLabel(this);
    lblLabelSize->setAlignment(Qt::AlignCenter);

    MakeOkCancel(this, btnOK, btnCancel);

    auto* left = new QVBoxLayout;
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(size);
    sizeRow->addWidget(orientation);
    left->addLayout(sizeRow);
    auto* countRow = new QHBoxLayout;
    countRow->addWidget(labels);
    countRow->addWidget(spacing);
    left->addLayout(countRow);
    left->addWidget(margins);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(imgPreview);
    right->addWidget(lblLabelSize);
    right->addStretch();
    auto* body = new QHBoxLayout;
    body->addLayout(left, 1);
    body->addLayout(right);
    auto* buttons = ButtonRow({btnOK, btnCancel});
    auto* main = new QVBoxLayout(this);
    main->addWidget(presets);
    main->addLayout(body);
    main->addLayout(buttons);
    setFixedSize(sizeHint());

    AskName = [this]() -> std::optional<QString> {
        bool ok = false;
        const QString name = QInputDialog::getText(this, QStringLiteral("Novo padrão"),
                                                   QStringLiteral("Insira o nome do novo padrão"), QLineEdit::Normal,
                                                   QString(), &ok);
        return ok ? std::optional<QString>(name) : std::nullopt;
    };

    for (QDoubleSpinBox* s : {sedtPageWidth, sedtPageHeight, sedtMarginLeft, sedtMarginRight, sedtMarginTop,
                              sedtMarginBottom, sedtSpacingHorz, sedtSpacingVert})
        connect(s, &QDoubleSpinBox::valueChanged, this, [this] { DrawPreview(); });
    for (QSpinBox* s : {sedtHorzLabels, sedtVertLabels})
        connect(s, &QSpinBox::valueChanged, this, [this] { DrawPreview(); });
    connect(optPortrait, &QRadioButton::toggled, this, [this] { DrawPreview(); });
    connect(cboDefaults, &QComboBox::activated, this, [this](int i) { cboDefaultsSelect(i); });
    connect(btnNewDefault, &QPushButton::clicked, this, [this] { btnNewDefaultClick(); });
    connect(btnDelDefault, &QPushButton::clicked, this, [this] { btnDelDefaultClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    fillBox();
    LoadControls();
}

void TFrmPageSettings::fillBox()
{
    cboDefaults->clear();
    cboDefaults->addItems(FModel.BoxItems());
    cboDefaults->setCurrentIndex(FModel.Selected());
    btnDelDefault->setEnabled(FModel.CanRemove());
}

void TFrmPageSettings::LoadFromPage()
{
    FModel.LoadFromPage();
    cboDefaults->setCurrentIndex(0);
    btnDelDefault->setEnabled(false);
    LoadControls();
}

void TFrmPageSettings::LoadControls()
{
    const TPageDefaults& w = FModel.Working();
    FLoading = true;
    sedtPageWidth->setValue(w.Width);
    sedtPageHeight->setValue(w.Height);
    optPortrait->setChecked(w.Orientation == 0);
    optLandscape->setChecked(w.Orientation != 0);
    sedtMarginLeft->setValue(w.Margins.Left);
    sedtMarginRight->setValue(w.Margins.Right);
    sedtMarginTop->setValue(w.Margins.Top);
    sedtMarginBottom->setValue(w.Margins.Bottom);
    sedtHorzLabels->setValue(w.LabelsAcross);
    sedtVertLabels->setValue(w.LabelsDown);
    sedtSpacingHorz->setValue(w.SpacingHorz);
    sedtSpacingVert->setValue(w.SpacingVert);
    FLoading = false;
    DrawPreview();
}

TPageDefaults TFrmPageSettings::ControlValues() const
{
    TPageDefaults v = FModel.Working();
    v.Width = ClampPageSize(sedtPageWidth->value());
    v.Height = ClampPageSize(sedtPageHeight->value());
    v.Orientation = optPortrait->isChecked() ? 0 : 1;
    v.Margins.Left = ClampMargin(sedtMarginLeft->value());
    v.Margins.Right = ClampMargin(sedtMarginRight->value());
    v.Margins.Top = ClampMargin(sedtMarginTop->value());
    v.Margins.Bottom = ClampMargin(sedtMarginBottom->value());
    v.LabelsAcross = ClampLabelCount(sedtHorzLabels->value());
    v.LabelsDown = ClampLabelCount(sedtVertLabels->value());
    v.SpacingHorz = ClampMargin(sedtSpacingHorz->value());
    v.SpacingVert = ClampMargin(sedtSpacingVert->value());
    return v;
}

void TFrmPageSettings::StoreControls()
{
    // Text still being typed counts as entered.
    for (QAbstractSpinBox* s : findChildren<QAbstractSpinBox*>())
        s->interpretText();
    FModel.Working() = ControlValues();
}

void TFrmPageSettings::DrawPreview()
{
    if (FLoading)
        return;
    QImage image(kPreviewWidth, kPreviewHeight, QImage::Format_RGB32);
    const TPagePreviewGeometry g = PagePreviewGeometry(ControlValues(), image.size());
    DrawPagePreview(image, g, palette().color(QPalette::Window));
    imgPreview->setPixmap(QPixmap::fromImage(image));
    if (!g.Empty)
        lblLabelSize->setText(PageSizeCaption(g));
}

void TFrmPageSettings::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    DrawPreview();
}

void TFrmPageSettings::btnOKClick()
{
    StoreControls();
    FModel.ApplyToPage();
    accept();
}

void TFrmPageSettings::btnNewDefaultClick()
{
    StoreControls();
    if (FModel.SavePreset(AskName, [this](const QString& t, bool e) { tell(this, t, e); }))
        fillBox();
}

void TFrmPageSettings::btnDelDefaultClick()
{
    FModel.RemovePreset([this](const QString& t, bool e) { tell(this, t, e); });
    fillBox();
}

void TFrmPageSettings::cboDefaultsSelect(int index)
{
    FModel.Select(index);
    btnDelDefault->setEnabled(FModel.CanRemove());
    if (index > 0)
        LoadControls();
}
