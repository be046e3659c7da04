#include "UFrmFormatDialog.h"
#include "USizeUpDown.h"

#include "UBarCodeObjs.h"
#include "UBasicObjs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCursor>
#include <QDoubleSpinBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScreen>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace fmtdlg;

// A button that shows and picks one colour.
class TColorButton : public QToolButton {
public:
    explicit TColorButton(QWidget* parent) : QToolButton(parent)
    {
        setMinimumSize(64, 24);
        setToolButtonStyle(Qt::ToolButtonIconOnly);
        setIconSize(QSize(48, 14));
        connect(this, &QToolButton::clicked, this, [this] {
            QColorDialog d(ColorToQColor(FColor), this);
            d.setOption(QColorDialog::DontUseNativeDialog, false);
            if (d.exec() == QDialog::Accepted) {
                const QColor c = d.selectedColor();
                SetColor(TColor(c.red() | (c.green() << 8) | (c.blue() << 16)));
            }
        });
    }
    TColor Color() const { return FColor; }
    void SetColor(TColor color)
    {
        FColor = color;
        QPixmap swatch(iconSize());
        swatch.fill(ColorToQColor(color));
        QPainter p(&swatch);
        p.setPen(Qt::gray);
        p.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
        setIcon(QIcon(swatch));
    }

private:
    TColor FColor = 0;
};

namespace {

// Where a family is installed from several foundries the font box lists
// it as "Family [Foundry]"; labels keep the plain family name, which is
// what other machines can look up.
QString fontFamilyOf(const QString& boxText)
{
    const qsizetype tag = boxText.lastIndexOf(QStringLiteral(" ["));
    return tag > 0 && boxText.endsWith(u']') ? boxText.left(tag) : boxText;
}


// Selects the stored family in a font box. A family that is not installed
// here is shown as an extra first entry rather than replaced by whatever
// the box would fall back to; the entry goes again on the next opening.
void showFont(QFontComboBox* box, const QString& family)
{
    if (box->property("extraEntry").toBool()) {
        box->removeItem(0);
        box->setProperty("extraEntry", false);
    }
    for (int i = 0; i < box->count(); ++i)
        if (fontFamilyOf(box->itemText(i)) == family) {
            box->setCurrentIndex(i);
            return;
        }
    if (family.isEmpty()) {
        box->setCurrentIndex(-1);
        return;
    }
    box->insertItem(0, family);
    box->setProperty("extraEntry", true);
    box->setCurrentIndex(0);
}

QString u(const char* s) { return QString::fromUtf8(s); }

// The window's size (it grows only while the PPLA hints are open).
constexpr int kFormatWidth = 640;
constexpr int kFormatHeight = 520;

QGroupBox* radioGroup(const QString& title, const QStringList& items, int columns, QButtonGroup*& group,
                      QWidget* owner)
{
    auto* box = new QGroupBox(title);
    auto* grid = new QGridLayout(box);
    group = new QButtonGroup(owner);
    const int rows = (int(items.size()) + columns - 1) / columns;
    for (int i = 0; i < items.size(); ++i) {
        auto* r = new QRadioButton(items[i]);
        group->addButton(r, i);
        grid->addWidget(r, i % rows, i / rows);
    }
    return box;
}

void checkItem(QButtonGroup* group, int item)
{
    if (QAbstractButton* b = group->button(item))
        b->setChecked(true);
}

QDoubleSpinBox* numberEdit(int decimals, double low, double high, double step)
{
    auto* e = new QDoubleSpinBox;
    e->setDecimals(decimals);
    e->setRange(low, high);
    e->setSingleStep(step);
    e->setAlignment(Qt::AlignRight);
    e->setMinimumWidth(96);
    return e;
}

// An edit shows its value rounded; the model's own value stays as it was
// unless the user changed what is shown.
void pushNumber(const QDoubleSpinBox* e, double& value)
{
    const double shown = std::round(value * std::pow(10.0, e->decimals())) / std::pow(10.0, e->decimals());
    if (std::abs(e->value() - std::clamp(shown, e->minimum(), e->maximum())) > 1e-9)
        value = e->value();
}

void pushNumber(const QSpinBox* e, double& value)
{
    if (e->value() != std::clamp(int(std::trunc(value)), e->minimum(), e->maximum()))
        value = e->value();
}

QStringList bc2TypeNames()
{
    QStringList names;
    for (const TBarcodeTypeClass& c : RegisteredBarcodeTypes())
        names << QString::fromLatin1(c.Name.data(), int(c.Name.size()));
    return names;
}

// Digits only, or any text; one validator per edit, made once.
void setDigitsOnly(QLineEdit* edit, bool on)
{
    auto* v = edit->findChild<QRegularExpressionValidator*>();
    if (!v)
        v = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit);
    edit->setValidator(on ? v : nullptr);
}

// Editor text with the line breaks the objects keep.
QString editorText(const QPlainTextEdit* e) { return e->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")); }
QString shownText(QString text) { return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

} // namespace

TFrmFormatDialog::TFrmFormatDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(u("Formatação e Estilos"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    pgcStyles = new QTabWidget;
    pgcStyles->addTab(buildText(), PageCaption(pgText));
    pgcStyles->addTab(buildFont(), PageCaption(pgFont));
    pgcStyles->addTab(buildPicture(), PageCaption(pgPicture));
    pgcStyles->addTab(buildFill(), PageCaption(pgFill));
    pgcStyles->addTab(buildBorders(), PageCaption(pgBorders));
    pgcStyles->addTab(buildPosition(), PageCaption(pgPosition));
    pgcStyles->addTab(buildShape(), PageCaption(pgShape));
    pgcStyles->addTab(buildBarcode(), PageCaption(pgBarcode));
    pgcStyles->addTab(buildBC2(), PageCaption(pgBC2));

    btnOK = new QPushButton(u("&OK"));
    btnOK->setDefault(true);
    btnApply = new QPushButton(u("&Aplicar"));
    btnCancel = new QPushButton(u("&Cancelar"));
    for (QPushButton* b : {btnOK, btnApply, btnCancel})
        b->setMinimumWidth(90);
    connect(btnOK, &QPushButton::clicked, this, [this] { okClicked(); });
    connect(btnApply, &QPushButton::clicked, this, [this] { applyClicked(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnApply);
    buttons->addWidget(btnCancel);
    auto* main = new QVBoxLayout(this);
    main->addWidget(pgcStyles);
    main->addLayout(buttons);
    setFixedSize(kFormatWidth, kFormatHeight);
}

TFrmFormatDialog::~TFrmFormatDialog() = default;

// ---- pages ---------------------------------------------------------------------

QWidget* TFrmFormatDialog::buildText()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    jvREdtText = new QPlainTextEdit;
    jvREdtText->setLineWrapMode(QPlainTextEdit::NoWrap);
    jvREdtText->setTabChangesFocus(false);
    QFont f(QStringLiteral("Calibri"));
    f.setPixelSize(15);
    jvREdtText->setFont(f);
    connect(jvREdtText, &QPlainTextEdit::textChanged, this, [this] {
        // The editor holds at most 65535 characters.
        if (jvREdtText->document()->characterCount() > 65536) {
            QTextCursor c(jvREdtText->document());
            c.setPosition(65535);
            c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            c.removeSelectedText();
        }
    });
    auto* bar = new QToolBar;
    bar->setObjectName(QStringLiteral("tbScript"));
    auto button = [this, bar](const char* caption, QMenu*& menu) {
        auto* b = new QToolButton;
        b->setText(u(caption));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        menu = new QMenu(this);
        bar->addWidget(b);
        QMenu* m = menu;
        connect(b, &QToolButton::clicked, this, [m] { m->popup(QCursor::pos()); });
        return b;
    };
    tbtnFunctions = button("Funções...", mnuFunctions);
    tbtnFields = button("Campos...", mnuFields);
    tbtnConstants = button("Constantes...", mnuConstants);
    for (const TFunctionEntry& e : FunctionMenu()) {
        QMenu* m = mnuFunctions;
        for (int i = 0; i + 1 < e.Path.size(); ++i) {
            QMenu* sub = nullptr;
            for (QAction* a : m->actions())
                if (a->menu() && a->text() == e.Path[i])
                    sub = a->menu();
            if (!sub)
                sub = m->addMenu(e.Path[i]);
            m = sub;
        }
        const QString text = e.Insert;
        m->addAction(e.Path.last(), this, [this, text] { insertText(text); });
    }
    v->addWidget(jvREdtText);
    v->addWidget(bar);
    return page;
}

QWidget* TFrmFormatDialog::buildFont()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    auto* name = new QGroupBox(u("Nome da Fonte"));
    auto* nl = new QVBoxLayout(name);
    cboFontName = new QFontComboBox;
    cboFontName->setFontFilters(QFontComboBox::ScalableFonts);
    nl->addWidget(cboFontName);
    auto* sample = new QLabel(QStringLiteral("AaBbZzYy"));
    sample->setAlignment(Qt::AlignCenter);
    sample->setMinimumHeight(40);
    sample->setFrameShape(QFrame::StyledPanel);
    nl->addWidget(sample);
    connect(cboFontName, &QFontComboBox::currentFontChanged, sample, [sample](const QFont& f) {
        QFont s = f;
        s.setPointSize(16);
        sample->setFont(s);
    });
    grid->addWidget(name, 0, 0, 1, 2);

    auto* size = new QGroupBox(u("Tamanho"));
    auto* sl = new QHBoxLayout(size);
    cboFontSize = new QComboBox;
    cboFontSize->setEditable(true);
    cboFontSize->addItems(FontSizeEntries());
    cboFontSize->lineEdit()->setMaxLength(3);
    updFontSize = new TSizeUpDown(cboFontSize, 3, 200);
    sl->addWidget(cboFontSize, 1);
    sl->addWidget(updFontSize);
    grid->addWidget(size, 1, 0);

    auto* color = new QGroupBox(u("Cor"));
    auto* cl = new QHBoxLayout(color);
    btnFontColor = new TColorButton(color);
    cl->addWidget(btnFontColor);
    cl->addStretch();
    grid->addWidget(color, 1, 1);

    auto* style = new QGroupBox(u("Estilo"));
    auto* stl = new QVBoxLayout(style);
    for (int i = 0; i < 4; ++i) {
        chkFontStyle[i] = new QCheckBox(u(FontStyleItems()[size_t(i)].Caption));
        stl->addWidget(chkFontStyle[i]);
    }
    grid->addWidget(style, 2, 0);

    auto* format = new QGroupBox(u("Alinhamento e Formatação"));
    auto* fl = new QGridLayout(format);
    for (int i = 0; i < 10; ++i) {
        chkFontFormat[i] = new QCheckBox(u(FontFormatItems()[size_t(i)].Caption));
        fl->addWidget(chkFontFormat[i], i % 5, i / 5);
    }
    grid->addWidget(format, 2, 1);

    auto* hint = new QPushButton(u("Dicas PPLA (Argox)"));
    hint->setToolTip(u("Clique para dicas sobre a fonte em PPLA (Argox)"));
    pnlHintPPLA = new QFrame;
    pnlHintPPLA->setFrameShape(QFrame::StyledPanel);
    auto* hl = new QVBoxLayout(pnlHintPPLA);
    FHintText = new QLabel(u(kPplaHint).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    FHintText->setWordWrap(true);
    FHintText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FHintScroll = new QScrollArea;
    FHintScroll->setWidget(FHintText);
    FHintScroll->setWidgetResizable(true);
    FHintScroll->setFrameShape(QFrame::NoFrame);
    FHintScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* ok = new QPushButton(QStringLiteral("OK"));
    hl->addWidget(FHintScroll, 1);
    hl->addWidget(ok, 0, Qt::AlignRight);
    pnlHintPPLA->hide();
    connect(hint, &QPushButton::clicked, this, [this] { showHintPPLA(!pnlHintPPLA->isVisible()); });
    connect(ok, &QPushButton::clicked, this, [this] { showHintPPLA(false); });
    grid->addWidget(hint, 3, 0, Qt::AlignLeft);
    grid->addWidget(pnlHintPPLA, 4, 0, 1, 2);
    grid->setRowStretch(4, 1);
    grid->setRowStretch(5, 1);
    return page;
}

QWidget* TFrmFormatDialog::buildPicture()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    auto* preview = new QGroupBox(u("Prever Imagem"));
    auto* pl = new QVBoxLayout(preview);
    imgPicture = new QLabel;
    imgPicture->setMinimumSize(220, 220);
    imgPicture->setAlignment(Qt::AlignCenter);
    imgPicture->setFrameShape(QFrame::Box);
    pl->addWidget(imgPicture);
    grid->addWidget(preview, 0, 0, 3, 1);

    auto* select = new QGroupBox(u("Selecionar Imagem"));
    auto* sl = new QGridLayout(select);
    optPictureFromFS = new QRadioButton(u("No computador"));
    optPictureFromDB = new QRadioButton(u("Do Banco de Dados"));
    optPictureFromScript = new QRadioButton(u("Script (na área de texto)"));
    btnSelPicture = new QPushButton(u("Procurar..."));
    cboPictureDB = new QComboBox;
    cboPictureDB->setMinimumWidth(160);
    sl->addWidget(optPictureFromFS, 0, 0);
    sl->addWidget(btnSelPicture, 0, 1);
    sl->addWidget(optPictureFromDB, 1, 0);
    sl->addWidget(cboPictureDB, 1, 1);
    sl->addWidget(optPictureFromScript, 2, 0, 1, 2);
    grid->addWidget(select, 0, 1);
    auto* group = new QButtonGroup(this);
    group->addButton(optPictureFromFS, psFromFile);
    group->addButton(optPictureFromDB, psFromDB);
    group->addButton(optPictureFromScript, psFromScript);
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { act([this, id] { FModel->SetPictureSource(id); }); });
    connect(btnSelPicture, &QPushButton::clicked, this, [this] { act([this] { FModel->BrowsePicture(); }); });

    btnExportPic = new QPushButton(u("Exportar..."));
    connect(btnExportPic, &QPushButton::clicked, this, [this] { act([this] { FModel->ExportPicture(); }); });
    grid->addWidget(btnExportPic, 1, 1, Qt::AlignLeft);

    auto* format = new QGroupBox(u("Formatação"));
    auto* fl = new QVBoxLayout(format);
    chkProportional = new QCheckBox(u("Proporcional"));
    chkCenter = new QCheckBox(u("Centralizada"));
    chkRealSize = new QCheckBox(u("Tamanho real"));
    for (QCheckBox* c : {chkProportional, chkCenter, chkRealSize}) {
        fl->addWidget(c);
        connect(c, &QCheckBox::clicked, this, [this] { act([] {}); });
    }
    grid->addWidget(format, 2, 1);
    grid->setColumnStretch(0, 1);
    return page;
}

QWidget* TFrmFormatDialog::buildFill()
{
    auto* page = new QWidget;
    auto* h = new QHBoxLayout(page);
    auto* color = new QGroupBox(u("Cor"));
    auto* cl = new QVBoxLayout(color);
    btnFillColor = new TColorButton(color);
    cl->addWidget(btnFillColor);
    cl->addStretch();
    h->addWidget(color, 0, Qt::AlignTop);
    h->addWidget(radioGroup(u("Estilo"), Captions(FillStyleItems()), 1, rdgFillStyle, this), 1, Qt::AlignTop);
    return page;
}

QWidget* TFrmFormatDialog::buildBorders()
{
    auto* page = new QWidget;
    auto* h = new QHBoxLayout(page);
    h->addWidget(radioGroup(u("Estilo"), Captions(BorderStyleItems()), 1, rdgBorderStyle, this), 0, Qt::AlignTop);
    auto* side = new QVBoxLayout;
    auto* color = new QGroupBox(u("Cor"));
    auto* cl = new QHBoxLayout(color);
    btnBorderColor = new TColorButton(color);
    cl->addWidget(btnBorderColor);
    cl->addStretch();
    side->addWidget(color);
    auto* width = new QGroupBox(u("Largura"));
    auto* wl = new QHBoxLayout(width);
    edtBorderWidth = new QSpinBox;
    edtBorderWidth->setRange(1, 9);
    edtBorderWidth->setAlignment(Qt::AlignCenter);
    edtBorderWidth->setMinimumWidth(64);
    wl->addWidget(edtBorderWidth);
    wl->addStretch();
    side->addWidget(width);
    side->addStretch();
    h->addLayout(side, 1);
    return page;
}

QWidget* TFrmFormatDialog::buildPosition()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    auto* anchors = new QGroupBox(u("Âncoras"));
    auto* al = new QVBoxLayout(anchors);
    for (int i = 0; i < 4; ++i) {
        chkAnchor[i] = new QCheckBox(u(AnchorItems()[size_t(i)].Caption));
        al->addWidget(chkAnchor[i]);
    }
    grid->addWidget(anchors, 0, 0, Qt::AlignTop);

    auto* place = new QGroupBox(u("Posição e Tamanho"));
    auto* pl = new QGridLayout(place);
    edtLeft = numberEdit(3, -99999, 99999, 1);
    edtTop = numberEdit(3, -99999, 99999, 1);
    edtWidth = numberEdit(3, 0, 99999, 1);
    edtHeight = numberEdit(3, 0, 99999, 1);
    const char* labels[] = {"Esquerda:", "Topo:", "Largura:", "Altura:"};
    QDoubleSpinBox* edits[] = {edtLeft, edtTop, edtWidth, edtHeight};
    for (int i = 0; i < 4; ++i) {
        pl->addWidget(new QLabel(u(labels[i])), i, 0);
        pl->addWidget(edits[i], i, 1);
    }
    optPosMilimeters = new QRadioButton(u("milímetros"));
    optPosPixels = new QRadioButton(u("pixels"));
    pl->addWidget(optPosMilimeters, 0, 2);
    pl->addWidget(optPosPixels, 1, 2);
    auto* units = new QButtonGroup(this);
    units->addButton(optPosMilimeters, 0);
    units->addButton(optPosPixels, 1);
    connect(units, &QButtonGroup::idClicked, this, [this](int id) { act([this, id] { FModel->SetInPixels(id == 1); }); });
    grid->addWidget(place, 0, 1, Qt::AlignTop);

    grpRotation = radioGroup(u("Rotação"), Captions(RotationItems()), 4, rdgRotation, this);
    // Only a choice by the user turns the angle of the barcode tab.
    connect(rdgRotation, &QButtonGroup::idClicked, this, [this](int id) { act([this, id] { FModel->RotationClicked(id); }); });
    grid->addWidget(grpRotation, 1, 0, 1, 2, Qt::AlignTop);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(1, 1);
    return page;
}

QWidget* TFrmFormatDialog::buildShape()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->addWidget(radioGroup(u("Forma"), Captions(ShapeItems()), 2, rdgShape, this), 0, 0, Qt::AlignTop);
    auto* curve = new QGroupBox(u("Curvatura"));
    auto* cl = new QHBoxLayout(curve);
    edtCurvature = new QSpinBox;
    edtCurvature->setRange(0, 99);
    edtCurvature->setMinimumWidth(64);
    cl->addWidget(edtCurvature);
    cl->addStretch();
    grid->addWidget(curve, 0, 1, Qt::AlignTop);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(1, 1);
    return page;
}

QWidget* TFrmFormatDialog::buildBarcode()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    auto* type = new QHBoxLayout;
    type->addWidget(new QLabel(u("Tipo:")));
    cboBarcodeTypes = new QComboBox;
    cboBarcodeTypes->setToolTip(u("Tipo de código de barras"));
    cboBarcodeTypes->setMaxVisibleItems(20);
    for (const TBCdata& t : BCdata)
        cboBarcodeTypes->addItem(QString::fromLatin1(t.Name));
    connect(cboBarcodeTypes, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { act([this, i] { FModel->BcTypeSelected(i); }); });
    type->addWidget(cboBarcodeTypes, 1);
    grid->addLayout(type, 0, 0, 1, 2);

    auto* value = new QGroupBox(u("Valor do Código"));
    auto* vl = new QGridLayout(value);
    optBarcodeValueStatic = new QRadioButton(u("Estático:"));
    optBarcodeValueDB = new QRadioButton(u("Banco de Dados:"));
    optBarcodeValueScript = new QRadioButton(u("Texto de Script"));
    edtBarcodeValueStatic = new QLineEdit;
    edtBarcodeValueStatic->setToolTip(u("Valor estático do código de barras"));
    imgTextSymbol = new QLabel;
    imgTextSymbol->setFixedWidth(28);
    imgTextSymbol->setAlignment(Qt::AlignCenter);
    cboBarcodeValueDB = new QComboBox;
    cboBarcodeValueDB->setToolTip(u("Campo"));
    vl->addWidget(optBarcodeValueStatic, 0, 0);
    vl->addWidget(edtBarcodeValueStatic, 0, 1);
    vl->addWidget(imgTextSymbol, 0, 2);
    vl->addWidget(optBarcodeValueDB, 1, 0);
    vl->addWidget(cboBarcodeValueDB, 1, 1, 1, 2);
    vl->addWidget(optBarcodeValueScript, 2, 0, 1, 3);
    auto* sources = new QButtonGroup(this);
    sources->addButton(optBarcodeValueStatic, vsStatic);
    sources->addButton(optBarcodeValueDB, vsDB);
    sources->addButton(optBarcodeValueScript, vsScript);
    connect(sources, &QButtonGroup::idClicked, this, [this](int id) { act([this, id] { FModel->SetBcSource(id); }); });
    chkBarcodeCheckSum = new QCheckBox(u("Adicionar Dígito verificador"));
    chkBarcodeCheckSum->setToolTip(u("Calcular dígito verificador nos tipos apropriados"));
    vl->addWidget(chkBarcodeCheckSum, 3, 0, 1, 3);
    grid->addWidget(value, 1, 0, 1, 2);

    auto* look = new QGroupBox(u("Aspecto"));
    auto* ll = new QGridLayout(look);
    edtBarcodeRatio = numberEdit(2, 1.01, 6, 0.1);
    edtBarcodeRatio->setToolTip(u("Proporção entre linhas largas e linhas finas"));
    edtBarcodeModul = new QSpinBox;
    edtBarcodeModul->setRange(1, 10);
    edtBarcodeModul->setToolTip(u("Largura da menor linha no código de barras"));
    chkBarcodeAutomaticModul = new QCheckBox(u("Módulo pela Largura"));
    chkBarcodeAutomaticWidth = new QCheckBox(u("Largura pelo Módulo"));
    btnBarcodeColor = new TColorButton(look);
    btnBarcodeColor->setToolTip(u("Cor das barras e do texto"));
    chkBarcodeThickLines = new QCheckBox(u("Barras mais escuras"));
    ll->addWidget(new QLabel(u("Proporção:")), 0, 0);
    ll->addWidget(edtBarcodeRatio, 0, 1);
    ll->addWidget(new QLabel(u("Módulo:")), 1, 0);
    ll->addWidget(edtBarcodeModul, 1, 1);
    ll->addWidget(chkBarcodeAutomaticModul, 2, 0, 1, 2);
    ll->addWidget(chkBarcodeAutomaticWidth, 3, 0, 1, 2);
    ll->addWidget(new QLabel(u("Cor:")), 4, 0);
    ll->addWidget(btnBarcodeColor, 4, 1, Qt::AlignLeft);
    ll->addWidget(chkBarcodeThickLines, 5, 0, 1, 2);
    connect(chkBarcodeAutomaticModul, &QCheckBox::clicked, this,
            [this](bool on) { act([this, on] { FModel->BcAutoModulClicked(on); }); });
    connect(chkBarcodeAutomaticWidth, &QCheckBox::clicked, this,
            [this](bool on) { act([this, on] { FModel->BcAutoWidthClicked(on); }); });
    grid->addWidget(look, 2, 0, Qt::AlignTop);

    auto* text = new QGroupBox(u("Texto e Fonte"));
    auto* tl = new QGridLayout(text);
    chkBarcodeShowText = new QCheckBox(u("Mostrar texto, alinhado:"));
    cboBarcodeTextPosition = new QComboBox;
    cboBarcodeTextPosition->addItems(Captions(TextPositionItems()));
    cboBarcodeFont = new QFontComboBox;
    cboBarcodeFont->setFontFilters(QFontComboBox::ScalableFonts);
    cboBarcodeFontSize = new QComboBox;
    cboBarcodeFontSize->setEditable(true);
    cboBarcodeFontSize->addItems(FontSizeEntries());
    cboBarcodeFontSize->lineEdit()->setMaxLength(3);
    updBarcodeFontSize = new TSizeUpDown(cboBarcodeFontSize, 3, 200);
    tl->addWidget(chkBarcodeShowText, 0, 0, 1, 2);
    tl->addWidget(cboBarcodeTextPosition, 1, 0, 1, 2);
    tl->addWidget(cboBarcodeFont, 2, 0, 1, 2);
    auto* size = new QHBoxLayout;
    size->addWidget(cboBarcodeFontSize, 1);
    size->addWidget(updBarcodeFontSize);
    tl->addLayout(size, 3, 0, 1, 2);
    for (int i = 0; i < 4; ++i) {
        chkBarcodeFontStyle[i] = new QCheckBox(u(FontStyleItems()[size_t(i)].Caption));
        tl->addWidget(chkBarcodeFontStyle[i], 4 + i / 2, i % 2);
    }
    chkBarcodeAutomaticFontSize = new QCheckBox(u("Travar tamanho da fonte ao tamanho do Módulo"));
    chkBarcodeAutomaticFontSize->setToolTip(u("Trave o tamanho da fonte somente após encontrar o tamanho ideal"));
    tl->addWidget(chkBarcodeAutomaticFontSize, 6, 0, 1, 2);
    grid->addWidget(text, 2, 1, Qt::AlignTop);
    grid->setRowStretch(3, 1);
    return page;
}

QWidget* TFrmFormatDialog::buildBC2()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    auto* type = new QHBoxLayout;
    type->addWidget(new QLabel(u("Tipo:")));
    cboBC2Type = new QComboBox;
    cboBC2Type->setToolTip(u("Tipo do código de barras"));
    cboBC2Type->addItems(bc2TypeNames());
    cboBC2Type->setMaxVisibleItems(20);
    connect(cboBC2Type, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { act([this, i] { FModel->Bc2TypeSelected(i); }); });
    type->addWidget(cboBC2Type, 1);
    grid->addLayout(type, 0, 0, 1, 2);

    auto* value = new QGroupBox(u("Valor"));
    auto* vl = new QGridLayout(value);
    cboBC2InputKind = new QComboBox;
    cboBC2InputKind->addItems({u("Estático"), u("Do Banco de Dados"), u("De um Script")});
    connect(cboBC2InputKind, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { act([this, i] { FModel->Bc2InputKindSelected(i); }); });
    edtBC2InputPlain = new QLineEdit;
    edtBC2InputPlain->setToolTip(u("Digite o valor do código de barras"));
    connect(edtBC2InputPlain, &QLineEdit::textEdited, this,
            [this](const QString& t) { act([this, t] { FModel->Bc2PlainChanged(t); }); });
    cboBC2InputDB = new QComboBox;
    cboBC2InputDB->setToolTip(u("Selecione um campo"));
    btnBC2InputScript = new QPushButton(u("Editar Script"));
    connect(btnBC2InputScript, &QPushButton::clicked, this, [this] { act([this] { FModel->Bc2EditScript(); }); });
    // The three share one place; one shows at a time.
    auto* place = new QHBoxLayout;
    place->addWidget(edtBC2InputPlain, 1);
    place->addWidget(cboBC2InputDB, 1);
    place->addWidget(btnBC2InputScript);
    vl->addWidget(cboBC2InputKind, 0, 0);
    vl->addLayout(place, 0, 1);
    chkBC2CheckSum = new QCheckBox(u("Adicionar Dígito Verificador"));
    chkBC2CheckSum->setToolTip(u("Marque para adicionar automaticamente um dígito verificador nos tipos onde for necessário"));
    connect(chkBC2CheckSum, &QCheckBox::clicked, this, [this](bool on) { act([this, on] { FModel->Bc2CheckSumClicked(on); }); });
    vl->addWidget(chkBC2CheckSum, 1, 0, 1, 2);
    vl->setColumnStretch(1, 1);
    grid->addWidget(value, 1, 0, 1, 2);

    auto* look = new QGroupBox(u("Aspecto"));
    auto* ll = new QGridLayout(look);
    edtBC2Module = numberEdit(3, 0, 100, 0.01);
    edtBC2Ratio = numberEdit(2, 0, 10, 0.1);
    edtBC2Angle = numberEdit(2, 0, 360, 1);
    edtBC2CharSpacing = numberEdit(2, 0, 100, 0.1);
    edtBC2TextSpacing = numberEdit(2, 0, 100, 0.1);
    edtBC2FontHeight = numberEdit(2, 0, 100, 0.1);
    edtBC2LeftQuietZone = numberEdit(2, 0, 100, 0.1);
    edtBC2RightQuietZone = numberEdit(2, 0, 100, 0.1);
    const char* left[] = {"Módulo (mm):", "Proporção:", "Ângulo:", "Espaçamento Caracter (mm)"};
    QDoubleSpinBox* leftEdits[] = {edtBC2Module, edtBC2Ratio, edtBC2Angle, edtBC2CharSpacing};
    const char* right[] = {"Espaçamento do Texto (mm)", "Altura da Fonte (mm)", "Zona à Esq. (mm)", "Zona à Direita (mm)"};
    QDoubleSpinBox* rightEdits[] = {edtBC2TextSpacing, edtBC2FontHeight, edtBC2LeftQuietZone, edtBC2RightQuietZone};
    for (int i = 0; i < 4; ++i) {
        ll->addWidget(new QLabel(u(left[i])), i, 0);
        ll->addWidget(leftEdits[i], i, 1);
        ll->addWidget(new QLabel(u(right[i])), i, 2);
        ll->addWidget(rightEdits[i], i, 3);
    }
    chkBC2ShowText = new QCheckBox(u("Exibir Texto"));
    chkBC2WidthStretch = new QCheckBox(u("Módulo pela Largura"));
    chkBC2FontBold = new QCheckBox(u("Fonte em Negrito"));
    ll->addWidget(chkBC2ShowText, 4, 0, 1, 2);
    ll->addWidget(chkBC2WidthStretch, 5, 0, 1, 2);
    ll->addWidget(chkBC2FontBold, 6, 0, 1, 2);
    btnBC2BarColor = new TColorButton(look);
    btnBC2SpaceColor = new TColorButton(look);
    ll->addWidget(new QLabel(u("Cor das Barras:")), 4, 2);
    ll->addWidget(btnBC2BarColor, 4, 3, Qt::AlignLeft);
    ll->addWidget(new QLabel(u("Cor de Fundo:")), 5, 2);
    ll->addWidget(btnBC2SpaceColor, 5, 3, Qt::AlignLeft);
    grid->addWidget(look, 2, 0, 1, 2);
    grid->setRowStretch(3, 1);
    return page;
}

void TFrmFormatDialog::showHintPPLA(bool on)
{
    // The window has a fixed size: it grows by what the whole hint needs
    // below the font groups rather than squeezing them, as far as the
    // screen allows; beyond that the hint scrolls.
    pnlHintPPLA->setVisible(on);
    int extra = 0;
    if (on) {
        const QMargins m = pnlHintPPLA->contentsMargins() + pnlHintPPLA->layout()->contentsMargins();
        const int textWidth = std::max(200, pgcStyles->width() - 40 - m.left() - m.right());
        const int full = FHintText->heightForWidth(textWidth);
        FHintScroll->setMinimumHeight(full);
        QWidget* page = pgcStyles->widget(pgFont);
        extra = std::max(0, page->sizeHint().height() - page->height());
        const QScreen* screen = this->screen();
        const int room = screen ? std::max(0, screen->availableGeometry().height() - kFormatHeight - 60) : extra;
        if (extra > room) {
            FHintScroll->setMinimumHeight(std::max(3 * FHintText->fontMetrics().lineSpacing(), full - (extra - room)));
            extra = room;
        }
    }
    setFixedSize(kFormatWidth, kFormatHeight + extra);
}

// ---- opening and closing ----------------------------------------------------------

void TFrmFormatDialog::ensureModel(TFormatDialogData& data)
{
    if (!FModel || &FModel->Data() != &data) {
        FModel = std::make_unique<TFormatDialogModel>(data);
        FModel->Ui.PickOpenPicture = [this](const QString& filter) {
            QFileDialog d(this, QString(), PictureFolder, DialogFilter(filter));
            d.setFileMode(QFileDialog::ExistingFile);
            d.setOption(QFileDialog::ReadOnly, false);
            return d.exec() == QDialog::Accepted ? d.selectedFiles().value(0) : QString();
        };
        FModel->Ui.PickSavePicture = [this](const QString& filter, const QString& ext, const QString& proposed) {
            const QString start = QFileInfo(proposed).isRelative() ? QDir(PictureFolder).filePath(proposed) : proposed;
            QFileDialog d(this, QString(), start, DialogFilter(filter));
            d.setAcceptMode(QFileDialog::AcceptSave);
            d.setDefaultSuffix(ext);
            return d.exec() == QDialog::Accepted ? d.selectedFiles().value(0) : QString();
        };
    }
}

void TFrmFormatDialog::Prepare(TFormatDialogData& data)
{
    ensureModel(data);
    FModel->Open();
    pull();
}

void TFrmFormatDialog::Prepare(TFormatDialogData& data, const QStringList& queryFields, const QStringList& constants)
{
    ensureModel(data);
    FModel->Open(queryFields, constants);
    pull();
}

int TFrmFormatDialog::ShowModal(TFormatDialogData& data)
{
    Prepare(data);
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
    return exec();
}

void TFrmFormatDialog::okClicked()
{
    push();
    if (!FModel->Apply()) {
        pull();
        return;
    }
    FModel->Closed();
    done(1);
}

void TFrmFormatDialog::applyClicked()
{
    push();
    FModel->Apply();
    pull();
}

template <class F>
void TFrmFormatDialog::act(F&& handler)
{
    if (FPulling || !FModel)
        return;
    push();
    handler();
    pull();
}

void TFrmFormatDialog::insertText(const QString& text)
{
    jvREdtText->textCursor().insertText(text);
    jvREdtText->setFocus();
}

void TFrmFormatDialog::refillMenus()
{
    mnuFields->clear();
    for (const QString& f : FModel->C.Fields)
        mnuFields->addAction(f, this, [this, f] { insertText(f); });
    mnuConstants->clear();
    for (const QString& c : FModel->C.Constants)
        mnuConstants->addAction(c, this, [this, c] { insertText(c); });
}

void TFrmFormatDialog::showPreview()
{
    const TPicture& p = FModel->Data().Picture;
    if (p.Image().isNull()) {
        imgPicture->setPixmap(QPixmap());
        return;
    }
    const Qt::AspectRatioMode mode = FModel->C.Proportional ? Qt::KeepAspectRatio : Qt::IgnoreAspectRatio;
    imgPicture->setPixmap(QPixmap::fromImage(p.Image().scaled(imgPicture->contentsRect().size(), mode,
                                                              Qt::SmoothTransformation)));
    imgPicture->setAlignment(FModel->C.Center ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
}

// ---- mirroring --------------------------------------------------------------------------

void TFrmFormatDialog::pull()
{
    // The handlers listen to user actions only (clicked, activated,
    // edited), and act() ignores them while the controls are being set.
    FPulling = true;
    const TFormatControls& c = FModel->C;

    for (int p = 0; p < PageCount; ++p)
        pgcStyles->setTabVisible(p, c.TabVisible[size_t(p)]);
    if (c.CurrentPage >= 0 && c.CurrentPage != pgcStyles->currentIndex())
        pgcStyles->setCurrentIndex(c.CurrentPage);

    // Font
    showFont(cboFontName, c.FontName);
    cboFontSize->setEditText(c.FontSizeText);
    btnFontColor->SetColor(c.FontColor);
    for (int i = 0; i < 4; ++i)
        chkFontStyle[i]->setChecked(c.FontStyle[size_t(i)]);
    for (int i = 0; i < 10; ++i)
        chkFontFormat[i]->setChecked(c.FontFormat[size_t(i)]);
    // Fill, borders, shape
    btnFillColor->SetColor(c.FillColor);
    checkItem(rdgFillStyle, c.FillItem);
    btnBorderColor->SetColor(c.BorderColor);
    checkItem(rdgBorderStyle, c.BorderItem);
    edtBorderWidth->setValue(int(c.BorderWidth));
    checkItem(rdgShape, c.ShapeItem);
    edtCurvature->setValue(int(c.Curvature));
    // Position
    const int decimals = c.InPixels ? 0 : 3;
    for (QDoubleSpinBox* e : {edtLeft, edtTop, edtWidth, edtHeight})
        e->setDecimals(decimals);
    edtLeft->setValue(c.Left);
    edtTop->setValue(c.Top);
    edtWidth->setValue(c.Width);
    edtHeight->setValue(c.Height);
    (c.InPixels ? optPosPixels : optPosMilimeters)->setChecked(true);
    for (int i = 0; i < 4; ++i)
        chkAnchor[i]->setChecked(c.Anchor[size_t(i)]);
    checkItem(rdgRotation, c.RotationItem);
    grpRotation->setEnabled(c.RotationEnabled);
    // Fields and menus
    for (const auto& [b, entries] : {std::pair{cboPictureDB, &c.PictureFields}, std::pair{cboBarcodeValueDB, &c.BcFields},
                                     std::pair{cboBC2InputDB, &c.Bc2Fields}}) {
        QStringList now;
        for (int i = 0; i < b->count(); ++i)
            now << b->itemText(i);
        if (now != *entries) {
            b->clear();
            b->addItems(*entries);
        }
    }
    refillMenus();
    // Picture
    chkProportional->setChecked(c.Proportional);
    chkCenter->setChecked(c.Center);
    chkRealSize->setChecked(c.RealSize);
    (c.PictureSource == psFromDB       ? optPictureFromDB
     : c.PictureSource == psFromScript ? optPictureFromScript
                                       : optPictureFromFS)
        ->setChecked(true);
    optPictureFromDB->setEnabled(c.PictureDBOptionEnabled);
    cboPictureDB->setCurrentIndex(c.PictureField);
    btnSelPicture->setEnabled(c.PictureBrowseEnabled);
    cboPictureDB->setEnabled(c.PictureFieldEnabled);
    btnExportPic->setEnabled(FModel->Data().Picture.HasGraphic());
    showPreview();
    // Text: set again only when the model's text is another one, or the
    // editor holds what an earlier opening left.
    if (c.Text != FPulledText || jvREdtText->toPlainText() != FShownText) {
        jvREdtText->setPlainText(shownText(c.Text));
        FPulledText = c.Text;
        FShownText = jvREdtText->toPlainText();
    }
    // Old barcode
    cboBarcodeTypes->setCurrentIndex(c.BcType);
    edtBarcodeValueStatic->setText(c.BcStatic);
    setDigitsOnly(edtBarcodeValueStatic, c.BcStaticDigitsOnly);
    imgTextSymbol->setText(c.BcStaticDigitsOnly ? QStringLiteral("123") : QStringLiteral("Abc"));
    imgTextSymbol->setToolTip(c.BcSymbolHint);
    (c.BcSource == vsDB ? optBarcodeValueDB : c.BcSource == vsScript ? optBarcodeValueScript : optBarcodeValueStatic)
        ->setChecked(true);
    optBarcodeValueDB->setEnabled(c.BcDBOptionEnabled);
    edtBarcodeValueStatic->setEnabled(c.BcStaticEnabled);
    cboBarcodeValueDB->setEnabled(c.BcFieldEnabled);
    cboBarcodeValueDB->setCurrentIndex(c.BcField);
    chkBarcodeCheckSum->setChecked(c.BcCheckSum);
    edtBarcodeRatio->setValue(c.BcRatio);
    edtBarcodeModul->setValue(int(std::lround(c.BcModul)));
    edtBarcodeModul->setEnabled(c.BcModulEnabled);
    chkBarcodeAutomaticModul->setChecked(c.BcAutoModul);
    chkBarcodeAutomaticModul->setEnabled(c.BcAutoModulEnabled);
    chkBarcodeAutomaticWidth->setChecked(c.BcAutoWidth);
    chkBarcodeAutomaticWidth->setEnabled(c.BcAutoWidthEnabled);
    btnBarcodeColor->SetColor(c.BcColor);
    chkBarcodeThickLines->setChecked(c.BcThickLines);
    chkBarcodeShowText->setChecked(c.BcShowText);
    cboBarcodeTextPosition->setCurrentIndex(c.BcTextPosition);
    showFont(cboBarcodeFont, c.BcFontName);
    cboBarcodeFontSize->setEditText(c.BcFontSizeText);
    for (int i = 0; i < 4; ++i)
        chkBarcodeFontStyle[i]->setChecked(c.BcFontStyle[size_t(i)]);
    chkBarcodeAutomaticFontSize->setChecked(c.BcAutoFontSize);
    // New barcode
    cboBC2Type->setCurrentIndex(c.Bc2Type);
    cboBC2InputKind->setCurrentIndex(c.Bc2InputKind);
    // The limit stops typing past the symbol's length; a longer value as
    // stored stays whole (the check shows it invalid), since a limit below
    // the text's length would cut it.
    const int limit = c.Bc2PlainMaxLength > 0 ? c.Bc2PlainMaxLength : 32767;
    edtBC2InputPlain->setMaxLength(std::max(limit, int(c.Bc2Plain.size())));
    setDigitsOnly(edtBC2InputPlain, c.Bc2PlainDigitsOnly);
    if (edtBC2InputPlain->text() != c.Bc2Plain)
        edtBC2InputPlain->setText(c.Bc2Plain);
    QPalette pal = palette();
    if (c.Bc2PlainInvalid)
        pal.setColor(QPalette::Base, ColorToQColor(kInvalidInputColor));
    edtBC2InputPlain->setPalette(pal);
    edtBC2InputPlain->setVisible(c.Bc2InputKind == int(TBarcodeInputKind::ikPlain));
    cboBC2InputDB->setVisible(c.Bc2InputKind == int(TBarcodeInputKind::ikDB));
    btnBC2InputScript->setVisible(c.Bc2InputKind == int(TBarcodeInputKind::ikScript));
    cboBC2InputDB->setCurrentIndex(c.Bc2Field);
    chkBC2CheckSum->setChecked(c.Bc2CheckSum);
    edtBC2Module->setValue(c.Bc2Module);
    edtBC2Ratio->setValue(c.Bc2Ratio);
    edtBC2Angle->setValue(c.Bc2Angle);
    edtBC2CharSpacing->setValue(c.Bc2CharSpacing);
    edtBC2TextSpacing->setValue(c.Bc2TextSpacing);
    edtBC2FontHeight->setValue(c.Bc2FontHeight);
    edtBC2LeftQuietZone->setValue(c.Bc2LeftQuietZone);
    edtBC2RightQuietZone->setValue(c.Bc2RightQuietZone);
    chkBC2ShowText->setChecked(c.Bc2ShowText);
    chkBC2WidthStretch->setChecked(c.Bc2WidthStretch);
    chkBC2FontBold->setChecked(c.Bc2FontBold);
    btnBC2BarColor->SetColor(c.Bc2BarColor);
    btnBC2SpaceColor->SetColor(c.Bc2SpaceColor);
    FPulling = false;
}

void TFrmFormatDialog::push()
{
    TFormatControls& c = FModel->C;
    c.CurrentPage = pgcStyles->currentIndex();
    // Font
    if (cboFontName->currentIndex() >= 0 && fontFamilyOf(cboFontName->currentText()) != c.FontName)
        c.FontName = fontFamilyOf(cboFontName->currentText());
    c.FontSizeText = cboFontSize->currentText();
    c.FontColor = btnFontColor->Color();
    for (int i = 0; i < 4; ++i)
        c.FontStyle[size_t(i)] = chkFontStyle[i]->isChecked();
    for (int i = 0; i < 10; ++i)
        c.FontFormat[size_t(i)] = chkFontFormat[i]->isChecked();
    // Fill, borders, shape
    c.FillColor = btnFillColor->Color();
    if (rdgFillStyle->checkedId() >= 0)
        c.FillItem = rdgFillStyle->checkedId();
    c.BorderColor = btnBorderColor->Color();
    if (rdgBorderStyle->checkedId() >= 0)
        c.BorderItem = rdgBorderStyle->checkedId();
    pushNumber(edtBorderWidth, c.BorderWidth);
    if (rdgShape->checkedId() >= 0)
        c.ShapeItem = rdgShape->checkedId();
    pushNumber(edtCurvature, c.Curvature);
    // Position
    pushNumber(edtLeft, c.Left);
    pushNumber(edtTop, c.Top);
    pushNumber(edtWidth, c.Width);
    pushNumber(edtHeight, c.Height);
    for (int i = 0; i < 4; ++i)
        c.Anchor[size_t(i)] = chkAnchor[i]->isChecked();
    if (rdgRotation->checkedId() >= 0)
        c.RotationItem = rdgRotation->checkedId();
    // Picture
    c.Proportional = chkProportional->isChecked();
    c.Center = chkCenter->isChecked();
    c.RealSize = chkRealSize->isChecked();
    c.PictureField = cboPictureDB->currentIndex();
    // Text: an editor left as it was shown keeps the stored line ends
    // (a lone CR stays a CR).
    if (jvREdtText->toPlainText() != FShownText) {
        c.Text = editorText(jvREdtText);
        FPulledText = c.Text;
        FShownText = jvREdtText->toPlainText();
    }
    // Old barcode
    c.BcStatic = edtBarcodeValueStatic->text();
    c.BcField = cboBarcodeValueDB->currentIndex();
    c.BcCheckSum = chkBarcodeCheckSum->isChecked();
    pushNumber(edtBarcodeRatio, c.BcRatio);
    pushNumber(edtBarcodeModul, c.BcModul);
    c.BcAutoModul = chkBarcodeAutomaticModul->isChecked();
    c.BcAutoWidth = chkBarcodeAutomaticWidth->isChecked();
    c.BcColor = btnBarcodeColor->Color();
    c.BcThickLines = chkBarcodeThickLines->isChecked();
    c.BcShowText = chkBarcodeShowText->isChecked();
    c.BcTextPosition = cboBarcodeTextPosition->currentIndex();
    if (cboBarcodeFont->currentIndex() >= 0 && fontFamilyOf(cboBarcodeFont->currentText()) != c.BcFontName)
        c.BcFontName = fontFamilyOf(cboBarcodeFont->currentText());
    c.BcFontSizeText = cboBarcodeFontSize->currentText();
    for (int i = 0; i < 4; ++i)
        c.BcFontStyle[size_t(i)] = chkBarcodeFontStyle[i]->isChecked();
    c.BcAutoFontSize = chkBarcodeAutomaticFontSize->isChecked();
    // New barcode
    c.Bc2Plain = edtBC2InputPlain->text();
    c.Bc2Field = cboBC2InputDB->currentIndex();
    pushNumber(edtBC2Module, c.Bc2Module);
    pushNumber(edtBC2Ratio, c.Bc2Ratio);
    pushNumber(edtBC2Angle, c.Bc2Angle);
    pushNumber(edtBC2CharSpacing, c.Bc2CharSpacing);
    pushNumber(edtBC2TextSpacing, c.Bc2TextSpacing);
    pushNumber(edtBC2FontHeight, c.Bc2FontHeight);
    pushNumber(edtBC2LeftQuietZone, c.Bc2LeftQuietZone);
    pushNumber(edtBC2RightQuietZone, c.Bc2RightQuietZone);
    c.Bc2ShowText = chkBC2ShowText->isChecked();
    c.Bc2WidthStretch = chkBC2WidthStretch->isChecked();
    c.Bc2FontBold = chkBC2FontBold->isChecked();
    c.Bc2BarColor = btnBC2BarColor->Color();
    c.Bc2SpaceColor = btnBC2SpaceColor->Color();
}
