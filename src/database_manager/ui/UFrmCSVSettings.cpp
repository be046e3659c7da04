#include "UFrmCSVSettings.h"

#include "DobrunUtils.h"
#include "UFrmProgress.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace dobrun {

// The sample text with a 2-pixel line at the right edge of each section in
// fixed-width mode.
class TSampleLine : public QLabel {
public:
    using QLabel::QLabel;
    std::vector<int> edges;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QLabel::paintEvent(e);
        if (edges.empty())
            return;
        QPainter p(this);
        for (int x : edges)
            p.fillRect(x - 1, 1, 2, height() - 2, QColor(0, 90, 200));
    }
};

namespace {

QLabel* wrapped(const QString& text)
{
    auto* l = new QLabel(text);
    l->setWordWrap(true);
    return l;
}

} // namespace

TFrmCSVSettings::TFrmCSVSettings(TfrmProgress& progress, QWidget* parent)
    : QDialog(parent)
    , progress_(progress)
{
    setWindowTitle(QStringLiteral("Importar CSV"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    lblFilePath = new QLabel;
    lblFilePath->setMinimumWidth(100);
    ledtTableName = new QLineEdit;
    ledtTableName->setMaxLength(30);
    connect(ledtTableName, &QLineEdit::editingFinished, this, [this] {
        ledtTableName->setText(NormalizedIdentifier(ledtTableName->text()));
    });
    cboDelimiter = new QComboBox;
    cboDelimiter->setEditable(true);
    cboDelimiter->addItems({QString(), QStringLiteral("\""), QStringLiteral("'")});
    cboDelimiter->lineEdit()->setMaxLength(1);
    cboDelimiter->setFixedWidth(60);
    cboEncoding = new QComboBox;
    cboEncoding->addItem(QStringLiteral("Windows-1252 (ANSI)"));
    cboEncoding->addItem(QStringLiteral("UTF-8"));
    chbTrimFields = new QCheckBox(QStringLiteral("Retirar espaços em branco dos campos"));

    optNonFixedWidth = new QRadioButton(QStringLiteral("Campos com caractere separador"));
    optFixedWidth = new QRadioButton(QStringLiteral("Campos com largura fixa"));
    auto* modes = new QButtonGroup(this);
    modes->addButton(optNonFixedWidth);
    modes->addButton(optFixedWidth);
    optSepTab = new QRadioButton(QStringLiteral("Tabulação"));
    optSepSpace = new QRadioButton(QStringLiteral("Espaço"));
    optSepOther = new QRadioButton(QStringLiteral("Outro:"));
    auto* seps = new QButtonGroup(this);
    for (QRadioButton* b : {optSepTab, optSepSpace, optSepOther})
        seps->addButton(b);
    cboSeparator = new QComboBox;
    cboSeparator->setEditable(true);
    cboSeparator->addItems({QStringLiteral(","), QStringLiteral(";"), QStringLiteral("|"), QStringLiteral("/"),
                            QStringLiteral(":")});
    cboSeparator->lineEdit()->setMaxLength(1);
    cboSeparator->setFixedWidth(60);

    edtWidths = new QLineEdit;
    const QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    CharWidth = qMax(1, QFontMetrics(mono).horizontalAdvance(QLatin1Char('M')));
    sections_ = new QStandardItemModel(0, 0, this);
    auto* sampleHolder = new QWidget;
    hcWidths = new QHeaderView(Qt::Horizontal, sampleHolder);
    hcWidths->setModel(sections_);
    hcWidths->setSectionsClickable(false);
    hcWidths->setMinimumSectionSize(CharWidth);
    hcWidths->setDefaultAlignment(Qt::AlignCenter);
    hcWidths->setStretchLastSection(false);
    hcWidths->setSectionResizeMode(QHeaderView::Interactive);
    lblSampleLine = new TSampleLine(sampleHolder);
    lblSampleLine->setFont(mono);
    lblSampleLine->setTextFormat(Qt::PlainText);
    lblSampleLine->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblSampleLine->setAutoFillBackground(true);
    lblSampleLine->setBackgroundRole(QPalette::Base);
    hcWidths->setFixedHeight(hcWidths->fontMetrics().height() + 8);
    scrollSample = new QScrollArea;
    scrollSample->setWidget(sampleHolder);
    scrollSample->setMinimumHeight(130);
    btnNewSection = new QPushButton(QStringLiteral("Novo Delimitador"));
    btnNewSection->setEnabled(false);

    rdbFirstLineNames = new QRadioButton(QStringLiteral("Usar nomes de campo da primeira linha"));
    rdbManualNames = new QRadioButton(QStringLiteral("Definir nomes dos campos manualmente"));
    auto* names = new QButtonGroup(this);
    names->addButton(rdbFirstLineNames);
    names->addButton(rdbManualNames);
    edtNomesCampos = new QLineEdit;

    gpxPreview = new QGroupBox(QStringLiteral("Previsualizar conversão"));
    gridPreview = new QTableWidget;
    gridPreview->verticalHeader()->setDefaultSectionSize(16);
    gridPreview->verticalHeader()->setMinimumSectionSize(16);
    gridPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    spnLimitRecords = new QSpinBox;
    spnLimitRecords->setRange(2, 1000000);
    spnLimitRecords->setValue(100);
    btnSwitchPreview = new QPushButton(QStringLiteral(">>"));
    btnSwitchPreview->setFixedWidth(40);
    timerPreview = new QTimer(this);
    timerPreview->setInterval(500);
    timerPreview->setSingleShot(true);

    // Left: the options.
    options_ = new QWidget;
    auto* opt = new QVBoxLayout(options_);
    opt->setContentsMargins(0, 0, 0, 0);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("Arquivo:")));
    fileRow->addWidget(lblFilePath, 1);
    opt->addLayout(fileRow);
    auto* form = new QGridLayout;
    auto* lblTable = new QLabel(QStringLiteral("Nome da Tabela:"));
    lblTable->setBuddy(ledtTableName);
    auto* lblDelim = new QLabel(QStringLiteral("Delimitador de texto:"));
    lblDelim->setBuddy(cboDelimiter);
    form->addWidget(lblTable, 0, 0);
    form->addWidget(ledtTableName, 0, 1);
    form->addWidget(lblDelim, 1, 0);
    form->addWidget(cboDelimiter, 1, 1, Qt::AlignLeft);
    auto* lblEncoding = new QLabel(QStringLiteral("Codificação do arquivo:"));
    lblEncoding->setBuddy(cboEncoding);
    form->addWidget(lblEncoding, 2, 0);
    form->addWidget(cboEncoding, 2, 1, Qt::AlignLeft);
    opt->addLayout(form);
    opt->addWidget(chbTrimFields);

    auto* sepBox = new QGroupBox(QStringLiteral("Separação dos campos"));
    auto* sepLayout = new QVBoxLayout(sepBox);
    sepLayout->addWidget(optNonFixedWidth);
    auto* pnlNonFixedLength = new QWidget;
    auto* nf = new QHBoxLayout(pnlNonFixedLength);
    nf->setContentsMargins(20, 0, 0, 0);
    nf->addWidget(optSepTab);
    nf->addWidget(optSepSpace);
    nf->addWidget(optSepOther);
    nf->addWidget(cboSeparator);
    nf->addStretch();
    sepLayout->addWidget(pnlNonFixedLength);
    sepLayout->addWidget(optFixedWidth);
    auto* pnlFixedLength = new QWidget;
    auto* fl = new QVBoxLayout(pnlFixedLength);
    fl->setContentsMargins(20, 0, 0, 0);
    fl->addWidget(wrapped(QStringLiteral("Entre com a largura dos campos (em caracteres) separados por , (vírgula)")));
    fl->addWidget(edtWidths);
    fl->addWidget(wrapped(QStringLiteral("ou utilize o assistente abaixo para ajustar as larguras visualmente.")));
    fl->addWidget(scrollSample, 1);
    auto* sectionRow = new QHBoxLayout;
    sectionRow->addWidget(btnNewSection);
    sectionRow->addStretch();
    fl->addLayout(sectionRow);
    sepLayout->addWidget(pnlFixedLength, 1);
    opt->addWidget(sepBox, 1);

    auto* nameBox = new QGroupBox(QStringLiteral("Nomes dos campos"));
    auto* nl = new QVBoxLayout(nameBox);
    nl->addWidget(rdbFirstLineNames);
    nl->addWidget(rdbManualNames);
    nl->addWidget(wrapped(QStringLiteral("Digite os identificadores dos campos separados por , (vírgula). "
                                         "Não utilize espaços, acentos ou caracteres especiais.")));
    nl->addWidget(edtNomesCampos);
    opt->addWidget(nameBox);

    auto* limitRow = new QHBoxLayout;
    limitRow->addWidget(new QLabel(QStringLiteral("Limitar previsualização a")));
    limitRow->addWidget(spnLimitRecords);
    limitRow->addWidget(new QLabel(QStringLiteral("registros")));
    limitRow->addStretch();
    limitRow->addWidget(btnSwitchPreview);
    opt->addLayout(limitRow);
    auto* ok = new QPushButton(QStringLiteral("&OK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancelar"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    opt->addLayout(buttons);
    options_->setFixedWidth(440);

    auto* pv = new QVBoxLayout(gpxPreview);
    pv->addWidget(gridPreview);

    auto* root = new QHBoxLayout(this);
    root->addWidget(options_);
    root->addWidget(gpxPreview, 1);
    resize(1100, 680);

    // Every setting change schedules a preview.
    connect(timerPreview, &QTimer::timeout, this, [this] {
        if (PreviewDirty) {
            RefreshPreview();
            PreviewDirty = false;
        }
    });
    auto schedule = [this] { SchedulePreview(); };
    connect(cboDelimiter, &QComboBox::currentTextChanged, this, schedule);
    connect(cboSeparator, &QComboBox::currentTextChanged, this, schedule);
    connect(chbTrimFields, &QCheckBox::toggled, this, schedule);
    // Another encoding changes the sample text as well as the preview.
    connect(cboEncoding, &QComboBox::currentIndexChanged, this, [this] {
        if (!PreviewReady || !converter_)
            return;
        converter_->Encoding = GetEncoding();
        SetSampleLine(converter_->SampleText(30));
        SchedulePreview();
    });
    for (QRadioButton* b : {optNonFixedWidth, optFixedWidth, optSepTab, optSepSpace, optSepOther,
                            rdbFirstLineNames, rdbManualNames})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                SchedulePreview();
        });
    connect(spnLimitRecords, &QSpinBox::valueChanged, this, schedule);
    connect(edtWidths, &QLineEdit::textEdited, this, schedule);
    connect(edtNomesCampos, &QLineEdit::textEdited, this, schedule);
    connect(btnNewSection, &QPushButton::clicked, this, [this] {
        NewSection(3);
        optFixedWidth->setChecked(true);
        SchedulePreview();
    });
    connect(hcWidths, &QHeaderView::sectionResized, this, &TFrmCSVSettings::sectionResized);
    connect(scrollSample->horizontalScrollBar(), &QScrollBar::valueChanged, lblSampleLine,
            qOverload<>(&QWidget::update));
    connect(btnSwitchPreview, &QPushButton::clicked, this, &TFrmCSVSettings::switchPreview);
    connect(ok, &QPushButton::clicked, this, [this] {
        if (ValidateSettings())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Using a control of a panel chooses that panel's mode.
    edtNomesCampos->installEventFilter(this);
    for (QWidget* w : {static_cast<QWidget*>(edtWidths), static_cast<QWidget*>(lblSampleLine),
                       static_cast<QWidget*>(hcWidths->viewport()), static_cast<QWidget*>(btnNewSection)})
        w->installEventFilter(this);
    for (QWidget* w : {static_cast<QWidget*>(cboSeparator), static_cast<QWidget*>(cboSeparator->lineEdit()),
                       static_cast<QWidget*>(optSepTab), static_cast<QWidget*>(optSepSpace),
                       static_cast<QWidget*>(optSepOther)})
        w->installEventFilter(this);
    ResetSettings();
}

bool TFrmCSVSettings::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::FocusIn) {
        if (o == edtNomesCampos)
            rdbManualNames->setChecked(true);
        else if (o == edtWidths || o == lblSampleLine || o == hcWidths->viewport() || o == btnNewSection)
            optFixedWidth->setChecked(true);
        else
            optNonFixedWidth->setChecked(true);
    }
    return QDialog::eventFilter(o, e);
}

void TFrmCSVSettings::switchPreview()
{
    gpxPreview->setVisible(!gpxPreview->isVisible());
    if (!isMaximized())
        resize(gpxPreview->isVisible() ? options_->width() + 332 + 40 : options_->width() + 24, height());
    if (gpxPreview->isVisible())
        SchedulePreview();
}

// ---- Setters and getters ----------------------------------------------------------------

void TFrmCSVSettings::SetFilePath(const QString& path)
{
    filePath_ = path;
    lblFilePath->setText(lblFilePath->fontMetrics().elidedText(path, Qt::ElideMiddle, 330));
    lblFilePath->setToolTip(path);
}

void TFrmCSVSettings::SetTableName(const QString& name)
{
    ledtTableName->setText(name);
}

void TFrmCSVSettings::SetQuoteChar(std::optional<QChar> c)
{
    cboDelimiter->setCurrentText(c ? QString(*c) : QString());
}

void TFrmCSVSettings::SetSeparator(QChar c)
{
    if (c == u'\t') {
        optSepTab->setChecked(true);
    } else if (c == u' ') {
        optSepSpace->setChecked(true);
    } else {
        optSepOther->setChecked(true);
        cboSeparator->setCurrentText(QString(c));
    }
}

void TFrmCSVSettings::SetEncoding(TCsvEncoding e)
{
    cboEncoding->setCurrentIndex(e == TCsvEncoding::Utf8 ? 1 : 0);
}

TCsvEncoding TFrmCSVSettings::GetEncoding() const
{
    return cboEncoding->currentIndex() == 1 ? TCsvEncoding::Utf8 : TCsvEncoding::Cp1252;
}

void TFrmCSVSettings::SetFirstLineNames(bool v)
{
    (v ? rdbFirstLineNames : rdbManualNames)->setChecked(true);
}

void TFrmCSVSettings::SetTrimFields(bool v)
{
    chbTrimFields->setChecked(v);
}

void TFrmCSVSettings::SetFixedWidth(bool v)
{
    (v ? optFixedWidth : optNonFixedWidth)->setChecked(true);
    rewriteWidthsText();
}

void TFrmCSVSettings::NewSection(int chars)
{
    const int n = sections_->columnCount();
    sections_->insertColumn(n);
    sections_->setHorizontalHeaderItem(n, new QStandardItem(QString::number(chars)));
    snapping_ = true;
    hcWidths->resizeSection(n, chars * CharWidth);
    snapping_ = false;
    rewriteWidthsText();
}

void TFrmCSVSettings::SetColumnWidths(const TCSVFileColumnsWidth& widths)
{
    sections_->setColumnCount(0);
    for (int w : widths)
        NewSection(qMax(1, w));
    rewriteWidthsText();
}

int TFrmCSVSettings::sampleChars() const
{
    int longest = 0;
    for (const QString& l : lblSampleLine->text().split(u'\n'))
        longest = qMax(longest, int(l.size()));
    return longest;
}

QString TFrmCSVSettings::sectionText(int start, int count) const
{
    return QString::number(qMax(0, qMin(count, sampleChars() - start)));
}

void TFrmCSVSettings::SetSampleLine(const QString& sample)
{
    QString shown = sample;
    shown.remove(u'\r');
    lblSampleLine->setText(shown);
    btnNewSection->setEnabled(!sample.isEmpty());
    // The header strip sits on top of the sample and is as wide as it.
    const int width = qMax(380, sampleChars() * CharWidth + 4);
    const int lines = qMax(1, int(shown.count(u'\n')) + (shown.endsWith(u'\n') ? 0 : 1));
    const int height = lines * lblSampleLine->fontMetrics().lineSpacing() + 6;
    hcWidths->setGeometry(0, 0, width, hcWidths->height());
    lblSampleLine->setGeometry(0, hcWidths->height(), width, height);
    lblSampleLine->parentWidget()->setFixedSize(width, hcWidths->height() + height);
}

void TFrmCSVSettings::SetConverter(TCSVToFDBConverter* c)
{
    converter_ = c;
    if (c)
        c->OnProgress = [this](int pos, int max) { progress_.StepProgress(pos, max); };
}

void TFrmCSVSettings::ResetSettings()
{
    SetFilePath(QString());
    ledtTableName->clear();
    cboDelimiter->setCurrentText(QStringLiteral("\""));
    cboEncoding->setCurrentIndex(0);
    chbTrimFields->setChecked(true);
    optNonFixedWidth->setChecked(true);
    optSepOther->setChecked(true);
    cboSeparator->setCurrentText(QStringLiteral(";"));
    edtWidths->clear();
    sections_->setColumnCount(0);
    rdbFirstLineNames->setChecked(true);
    edtNomesCampos->clear();
    SetSampleLine(QString());
    gridPreview->clear();
    gridPreview->setRowCount(0);
    gridPreview->setColumnCount(0);
}

QString TFrmCSVSettings::GetTableName()
{
    ledtTableName->setText(NormalizedIdentifier(ledtTableName->text()));
    return ledtTableName->text();
}

std::optional<QChar> TFrmCSVSettings::GetQuoteChar() const
{
    const QString t = cboDelimiter->currentText();
    if (t.isEmpty())
        return std::nullopt;
    return t[0];
}

QChar TFrmCSVSettings::GetSeparator() const
{
    if (optSepTab->isChecked())
        return u'\t';
    if (optSepSpace->isChecked())
        return u' ';
    const QString t = cboSeparator->currentText();
    return t.isEmpty() ? QChar(u',') : t[0];
}

bool TFrmCSVSettings::GetFixedWidth() const
{
    return optFixedWidth->isChecked();
}

bool TFrmCSVSettings::GetFirstLineNames() const
{
    return rdbFirstLineNames->isChecked();
}

bool TFrmCSVSettings::GetTrimFields() const
{
    return chbTrimFields->isChecked();
}

TCSVFileColumnsWidth TFrmCSVSettings::GetColumnWidths()
{
    QString t = edtWidths->text();
    if (!CleanWidthsText(t))
        return converter_ ? converter_->ColumnWidths : TCSVFileColumnsWidth{};
    edtWidths->setText(t);
    return ParseColumnWidths(t);
}

TCSVFieldNames TFrmCSVSettings::GetManualFieldNames() const
{
    return ParseManualFieldNames(edtNomesCampos->text());
}

// ---- Width wizard -------------------------------------------------------------------------

void TFrmCSVSettings::rewriteWidthsText()
{
    QStringList texts;
    std::vector<int> edges;
    int x = 0;
    for (int i = 0; i < sections_->columnCount(); ++i) {
        texts << sections_->headerData(i, Qt::Horizontal).toString();
        x += hcWidths->sectionSize(i);
        edges.push_back(x);
    }
    if (sections_->columnCount() > 0)
        edtWidths->setText(texts.join(u','));
    lblSampleLine->edges = GetFixedWidth() ? edges : std::vector<int>{};
    lblSampleLine->update();
}

void TFrmCSVSettings::sectionResized(int logical, int, int newSize)
{
    if (snapping_)
        return;
    snapping_ = true;
    const bool wasReady = PreviewReady;
    PreviewReady = false;
    const int start = hcWidths->sectionPosition(logical) / CharWidth;
    const int count = qMax(1, newSize / CharWidth);
    hcWidths->resizeSection(logical, count * CharWidth);
    sections_->setHeaderData(logical, Qt::Horizontal, sectionText(start, count));
    // The last section ends at the strip's right edge at the latest.
    const int last = sections_->columnCount() - 1;
    if (last >= 0) {
        const int lastStart = hcWidths->sectionPosition(last) / CharWidth;
        const int room = qMax(1, sampleChars() - lastStart);
        const int lastCount = qMin(hcWidths->sectionSize(last) / CharWidth, room);
        hcWidths->resizeSection(last, qMax(1, lastCount) * CharWidth);
        sections_->setHeaderData(last, Qt::Horizontal, sectionText(lastStart, qMax(1, lastCount)));
    }
    snapping_ = false;
    PreviewReady = wasReady;
    optFixedWidth->setChecked(true);
    rewriteWidthsText();
    SchedulePreview();
}

// ---- Preview and settings -----------------------------------------------------------------

void TFrmCSVSettings::SchedulePreview()
{
    PreviewDirty = true;
    timerPreview->start();
    if (PreviewReady)
        rewriteWidthsText();
}

void TFrmCSVSettings::LoadSettings()
{
    if (!converter_)
        return;
    converter_->TableName = GetTableName();
    converter_->QuoteChar = GetQuoteChar();
    converter_->Encoding = GetEncoding();
    converter_->FirstLineNames = GetFirstLineNames();
    converter_->FixedWidth = GetFixedWidth();
    converter_->Separator = GetSeparator();
    converter_->ColumnWidths = GetColumnWidths();
    converter_->TrimFields = GetTrimFields();
    converter_->ManualFieldNames = GetManualFieldNames();
}

void TFrmCSVSettings::RefreshPreview()
{
    if (!gpxPreview->isVisible() || !PreviewReady || !converter_)
        return;
    PreviewReady = false;
    try {
        progress_.StartProgress(QStringLiteral("Preview"), QStringLiteral("Calculando preview dos dados"),
                                converter_->CountLines());
        LoadSettings();
        const auto p = converter_->FillPreview(spnLimitRecords->value());
        gridPreview->setUpdatesEnabled(false);
        gridPreview->clear();
        gridPreview->setColumnCount(p.columns);
        gridPreview->setRowCount(int(p.rows.size()));
        gridPreview->setHorizontalHeaderLabels(p.header);
        for (int r = 0; r < int(p.rows.size()); ++r)
            for (int c = 0; c < int(p.rows[r].size()); ++c)
                gridPreview->setItem(r, c, new QTableWidgetItem(p.rows[r][c]));
        gridPreview->resizeColumnsToContents();
        gridPreview->setUpdatesEnabled(true);
    } catch (const std::exception& e) {
        progress_.hide();
        PreviewReady = true;
        ShowError(QString::fromUtf8(e.what()));
        return;
    }
    progress_.hide();
    PreviewReady = true;
}

bool TFrmCSVSettings::ValidateSettings()
{
    TCsvWizardInput in;
    in.tableName = ledtTableName->text();
    in.fixedWidth = GetFixedWidth();
    in.otherSeparator = optSepOther->isChecked();
    in.separatorText = cboSeparator->currentText();
    in.widthsText = edtWidths->text();
    const QString error = ValidateCsvSettings(in);
    edtWidths->setText(in.widthsText);
    if (!error.isEmpty()) {
        ShowError(error);
        return false;
    }
    return true;
}

int TFrmCSVSettings::ShowSettings(TCSVToFDBConverter& c)
{
    const QString sample = c.SampleText(30);
    PreviewReady = false;
    SetConverter(&c);
    ResetSettings();
    SetSampleLine(sample);
    SetColumnWidths(c.ColumnWidths);
    SetTableName(c.TableName);
    SetQuoteChar(c.QuoteChar);
    SetEncoding(c.Encoding);
    SetFirstLineNames(c.FirstLineNames);
    SetSeparator(c.Separator);
    SetFilePath(c.FileName);
    SetTrimFields(c.TrimFields);
    SetFixedWidth(c.FixedWidth);
    edtNomesCampos->setText(c.ManualFieldNames.join(u','));
    PreviewReady = true;
    SchedulePreview();
    if (MaximizeOnShow)
        setWindowState(windowState() | Qt::WindowMaximized);
    const int result = exec();
    timerPreview->stop();
    if (result == QDialog::Accepted)
        LoadSettings();
    return result;
}

} // namespace dobrun
