#include "UPPLADedicatePrint.h"

#include "UBarCodeObjs.h"
#include "UBasicObjs.h"
#include "UConst.h"
#include "UFuncs.h"
#include "UPictureObj.h"
#include "UThermalObjectKind.h"
#include "pelmZebraUtils.h"

#include "IniFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGroupBox>
#include <QPainter>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QString kSection = QStringLiteral("ppla");
constexpr int kSpeedCount = 13;
constexpr int kHeatCount = 21;
constexpr int kModeCount = 3;

QString defaultIniPath() { return UserDataFolder() + QStringLiteral("ppla.ini"); }

bool isPictureFromData(const TBasicObject& o)
{
    const TThermalObjectKind k = ClassifyThermalObject(o);
    return k.Picture && k.ContentFromData();
}

bool kindWithoutPplaCode(int kind)
{
    return kind == bkIndustrial_25 || kind == bkMatrix_25 || kind == bkMSI || kind == bkEAN128B ||
           kind == bkEAN128C;
}

// A line answers no PPLA command exactly when it is diagonal.
bool isDiagonalLine(TBasicObject& o)
{
    return o.ClassName() == QLatin1String("TLineObject") &&
           o.GetPPLACommands({203, ZeroOrigin(), 1}, QString()).isEmpty();
}

const TShapeObject* plainShape(const TBasicObject& o)
{
    return o.ClassName() == QLatin1String("TShapeObject") ? static_cast<const TShapeObject*>(&o) : nullptr;
}

// A field number never goes below zero: the fields have no sign.
QString field(double mm) { return PrinterNumber(std::max(0.0, mm)); }

} // namespace

bool PplaNeedsImage(TBasicObject& o)
{
    if (isPictureFromData(o) || o.ClassName() == QLatin1String("TFreeHandObject") || isDiagonalLine(o))
        return true;
    if (const TShapeObject* s = plainShape(o))
        return s->Shape == TShapeType::stRoundRect || s->Shape == TShapeType::stRoundSquare ||
               s->Shape == TShapeType::stEllipse || s->Shape == TShapeType::stCircle;
    return kindWithoutPplaCode(ClassifyThermalObject(o).BarcodeKind());
}

bool PplaIsVariable(const TBasicObject& o)
{
    const TThermalObjectKind k = ClassifyThermalObject(o);
    if (k.Picture || k.IsBarcode())
        return k.ContentFromData();
    if (const TTextObject* t = k.Text)
        return t->Text.contains(QLatin1String("{$"), Qt::CaseInsensitive) ||
               t->Text.contains(QLatin1String("[["), Qt::CaseInsensitive) ||
               t->Text.contains(QLatin1String("]]"), Qt::CaseInsensitive);
    return false;
}

bool PplaPrefersImageMode(TBasicObject& o)
{
    if (isPictureFromData(o) || o.ClassName() == QLatin1String("TFreeHandObject") || isDiagonalLine(o))
        return true;
    if (const TShapeObject* s = plainShape(o))
        return s->Shape == TShapeType::stEllipse || s->Shape == TShapeType::stCircle;
    return kindWithoutPplaCode(ClassifyThermalObject(o).BarcodeKind());
}

// ---------------------------------------------------------------- settings

int TPPLAPrintSettings::Mode() const
{
    switch (ModeIndex) {
    case 1: return 1;
    case 2: return 3;
    default: return 0;
    }
}

QChar TPPLAPrintSettings::SpeedCode() const
{
    // "7.0" continues the letters: "M".
    return SpeedIndex >= 0 && SpeedIndex < kSpeedCount ? QChar(u'A' + SpeedIndex) : QLatin1Char('C');
}

QString TPPLAPrintSettings::HeatText() const
{
    const int heat = HeatIndex >= 0 && HeatIndex < kHeatCount ? HeatIndex : 10;
    return QStringLiteral("%1").arg(heat, 2, 10, QLatin1Char('0'));
}

void TPPLAPrintSettings::Load(const plat::IniFile& ini)
{
    Copies = std::clamp(ini.ReadInteger(kSection, QStringLiteral("copies"), 1), 1, 99);
    SpeedIndex = std::clamp(ini.ReadInteger(kSection, QStringLiteral("speed"), 2), -1, kSpeedCount - 1);
    DpiText = ini.ReadString(kSection, QStringLiteral("dpi"), QStringLiteral("203"));
    HeatIndex = std::clamp(ini.ReadInteger(kSection, QStringLiteral("heat"), 10), -1, kHeatCount - 1);
    ModeIndex = std::clamp(ini.ReadInteger(kSection, QStringLiteral("mode"), 0), 0, kModeCount - 1);
    OptXorChecked = ini.ReadBool(kSection, QStringLiteral("optXorChecked"), true);
    EndFeed = ini.ReadBool(kSection, QStringLiteral("endFeed"), true);
    LoadPrinterIndex(ini, kSection);
}

void TPPLAPrintSettings::Save(plat::IniFile& ini) const
{
    ini.WriteInteger(kSection, QStringLiteral("copies"), Copies);
    ini.WriteInteger(kSection, QStringLiteral("speed"), SpeedIndex);
    ini.WriteString(kSection, QStringLiteral("dpi"), DpiText);
    ini.WriteInteger(kSection, QStringLiteral("heat"), HeatIndex);
    ini.WriteInteger(kSection, QStringLiteral("mode"), ModeIndex);
    ini.WriteBool(kSection, QStringLiteral("optXorChecked"), OptXorChecked);
    ini.WriteBool(kSection, QStringLiteral("endFeed"), EndFeed);
    ini.WriteInteger(kSection, QStringLiteral("printer"), PrinterIndex);
}

TFrmPPLAPrintDialog::TFrmPPLAPrintDialog(QString iniPath, const TRawPrinterList& printers, QWidget* parent)
    : TThermalPrintDialog(parent, iniPath.isEmpty() ? defaultIniPath() : std::move(iniPath))
{
    setWindowTitle(QStringLiteral("Configurar Impressão PPLA"));
    auto* layout = new QVBoxLayout(this);

    auto* printerGroup = new QGroupBox(QStringLiteral("Impressora"), this);
    cboPrinter = new QComboBox(printerGroup);
    (new QVBoxLayout(printerGroup))->addWidget(cboPrinter);
    layout->addWidget(printerGroup);

    auto* speedGroup = new QGroupBox(QStringLiteral("Velocidade:"), this);
    cboSpeed = new QComboBox(speedGroup);
    for (int i = 0; i < kSpeedCount; ++i)
        cboSpeed->addItem(QString::number(1.0 + 0.5 * i, 'f', 1));
    cboSpeed->setToolTip(QStringLiteral("Velocidade de impressão em polegadas por segundo"));
    (new QFormLayout(speedGroup))->addRow(QStringLiteral("IPS"), cboSpeed);
    layout->addWidget(speedGroup);

    auto* modeGroup = new QGroupBox(QStringLiteral("Modo de Impressão:"), this);
    auto* modeLayout = new QVBoxLayout(modeGroup);
    const QString modes[3] = {QStringLiteral("PPLA"), QStringLiteral("Imagem"), QStringLiteral("Automático")};
    for (int i = 0; i < kModeCount; ++i) {
        rdgMode[i] = new QRadioButton(modes[i], modeGroup);
        modeLayout->addWidget(rdgMode[i]);
    }
    layout->addWidget(modeGroup);

    auto* copiesGroup = new QGroupBox(QStringLiteral("Cópias"), this);
    MakeCopiesBox(copiesGroup);
    (new QVBoxLayout(copiesGroup))->addWidget(sedtCopies);
    layout->addWidget(copiesGroup);

    auto* overlayGroup = new QGroupBox(QStringLiteral("Lógica de Sobreposição:"), this);
    auto* overlayLayout = new QVBoxLayout(overlayGroup);
    optOpXOR = new QRadioButton(QStringLiteral("Exclusiva"), overlayGroup);
    optOpOR = new QRadioButton(QStringLiteral("Inclusiva"), overlayGroup);
    optOpXOR->setChecked(true);
    overlayLayout->addWidget(optOpXOR);
    overlayLayout->addWidget(optOpOR);
    layout->addWidget(overlayGroup);

    auto* dpiGroup = new QGroupBox(QStringLiteral("Resolução:"), this);
    MakeDpiBox(dpiGroup);
    cboDPI->setToolTip(QStringLiteral("Resolução da impressora em pontos por polegada"));
    (new QFormLayout(dpiGroup))->addRow(QStringLiteral("DPI"), cboDPI);
    layout->addWidget(dpiGroup);

    auto* heatGroup = new QGroupBox(QStringLiteral("Temperatura"), this);
    cboHeat = new QComboBox(heatGroup);
    for (int i = 0; i < kHeatCount; ++i)
        cboHeat->addItem(QString::number(i));
    cboHeat->setToolTip(QStringLiteral("Quanto maior a temperatura mais escura a impressão"));
    (new QVBoxLayout(heatGroup))->addWidget(cboHeat);
    layout->addWidget(heatGroup);

    auto* otherGroup = new QGroupBox(QStringLiteral("Outras"), this);
    chkEndFeed = new QCheckBox(QStringLiteral("Liberar mais papel ao terminar a impressão"), otherGroup);
    (new QVBoxLayout(otherGroup))->addWidget(chkEndFeed);
    layout->addWidget(otherGroup);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    FinishButtons(*layout, *buttons, [this] { TryAccept(); });

    LoadStored(printers);
}

TPPLAPrintSettings TFrmPPLAPrintDialog::Values() const
{
    TPPLAPrintSettings v;
    ReadCommon(v);
    v.SpeedIndex = cboSpeed->currentIndex();
    v.HeatIndex = cboHeat->currentIndex();
    v.ModeIndex = 0;
    for (int i = 0; i < kModeCount; ++i)
        if (rdgMode[i]->isChecked())
            v.ModeIndex = i;
    v.OptXorChecked = !optOpOR->isChecked();
    v.EndFeed = chkEndFeed->isChecked();
    return v;
}

void TFrmPPLAPrintDialog::SetValues(const TPPLAPrintSettings& v)
{
    ShowCommon(v);
    cboSpeed->setCurrentIndex(v.SpeedIndex);
    cboHeat->setCurrentIndex(v.HeatIndex);
    rdgMode[std::clamp(v.ModeIndex, 0, kModeCount - 1)]->setChecked(true);
    (v.OptXorChecked ? optOpXOR : optOpOR)->setChecked(true);
    chkEndFeed->setChecked(v.EndFeed);
}

// ---------------------------------------------------------------- target

TPPLADedicatePrint::TPPLADedicatePrint(TThermalPrintServices services)
    : TThermalDedicatePrint(std::move(services)), settings_(std::make_unique<TDialogThermalSettings<TFrmPPLAPrintDialog>>())
{
}

TPPLADedicatePrint::~TPPLADedicatePrint() = default;

bool TPPLADedicatePrint::Setup()
{
    const auto accepted = RunSettings(*settings_);
    if (!accepted)
        return false;
    const TPPLAPrintSettings& v = *accepted;
    Mode = v.Mode();
    SpeedCode = v.SpeedCode();
    Overlay = v.OptXorChecked ? 0 : 1;
    Resolution = DpiFromText(v.DpiText);
    Heat = v.HeatText();
    EndFeed = v.EndFeed;
    return true;
}

int TPPLADedicatePrint::LabelDone()
{
    progress_ = PageProgress(++progressCount_, page_);
    return progress_;
}

void TPPLADedicatePrint::Write(const QString& text, bool convert) { job_->Write(text, convert); }

void TPPLADedicatePrint::resetOrigin()
{
    const TMargins m = page_->GetMargins();
    origin_ = TPrintOrigin{};
    origin_.X = int(std::lround(m.Left));
    origin_.Y = int(std::lround(m.Bottom));
}

void TPPLADedicatePrint::advanceOrigin()
{
    // From the margin each time: adding a rounded pitch per column would
    // drift by up to half a millimetre per label.
    const TMargins m = page_->GetMargins();
    const double pitch = page_->GetLabelWidth() + page_->GetSpacingHorz();
    origin_.X = int(std::lround(m.Left + (column_ - 1) * pitch));
}

void TPPLADedicatePrint::StartJob()
{
    if (!Manager() || !Manager()->Label())
        throw std::logic_error("PPLA job without label");
    TGLabel& label = *Manager()->Label();
    page_ = &label.Page();
    labelHeight_ = page_->GetLabelHeight();
    TLabelBody& body = label.Body();
    jobMode_ = Mode;
    if (jobMode_ == 3) {
        jobMode_ = 0;
        for (int i = 0; i < body.Count(); ++i)
            if (PplaPrefersImageMode(*body.GetObject(i)))
                jobMode_ = 1;
    }
    objects_.clear();
    for (int i = 0; i < body.Count(); ++i)
        objects_.push_back(body.GetObject(i));
    firstLabelPending_ = true;
    graphics_.clear();
    graphicCounter_ = 0;
    templatePresent_ = false;
    rowText_.clear();
    labelsPrinted_ = progressCount_ = 0;
    progress_ = 0;

    TPrintManager* pm = Manager();
    job_ = std::make_unique<TRawPrintJob>(services_.NewTransport());
    job_->Open(PrinterName, TRawLanguage::PPLA,
               pm->DebugImages() ? pm->DebugFolder() + QStringLiteral("ppla-prog.txt") : QString());
    job_->StartPage();
    column_ = 1;
    Write(QStringLiteral("<STX>n<CR><STX>O0220<CR><STX>V0<CR><STX>f220<CR><SOH>D<CR><STX>e<CR><STX>m<CR>") +
              QStringLiteral("<STX>M") + field(page_->GetPageHeight()) + QStringLiteral("<CR>") +
              QStringLiteral("<STX>KI<2<CR>"),
          true);
    resetOrigin();
    for (int i = EffectiveJumpLabels(pm); i > 0; --i)
        AdvanceCell();
}

QString TPPLADedicatePrint::FormatHeader() const
{
    return QStringLiteral("<STX>L<CR>P") + SpeedCode + QStringLiteral("<CR>A") + QString::number(Overlay + 1) +
           QStringLiteral("<CR>H") + Heat + QStringLiteral("<CR>D11<CR>C0000<CR>");
}

void TPPLADedicatePrint::StoreImage(TBasicObject& object, const QString& prefix, int kind)
{
    int extraW = 0, extraH = 0, shiftX = 0, shiftY = 0;
    if (const TBarcodeObject* b = ClassifyThermalObject(object).Barcode; b && b->BarcodeType() == bcCodeEAN13) {
        // Room for the leading digit, which the symbol draws outside its
        // own rectangle.
        QFont font(b->FontName());
        font.setPointSize(std::clamp(b->FontSize(), 3, 200));
        const QFontMetrics fm(font);
        const int sdpi = ScreenResolution();
        const int extra = MulDivInt(fm.horizontalAdvance(QLatin1Char('0')) +
                                        int(std::lround(b->Modul() * std::clamp(b->Ratio(), 2.0, 3.0))),
                                    Resolution, sdpi);
        const int halfText = MulDivInt(fm.height(), Resolution, sdpi) / 2;
        switch (b->Rotation) {
        case TRotationAngle::raZero: extraW = extra; shiftX = extra; break;
        case TRotationAngle::ra90: extraH = extra; break;
        case TRotationAngle::ra180: extraW = extra; shiftY = halfText; break;
        case TRotationAngle::ra270: extraH = extra; shiftX = halfText; shiftY = extra; break;
        }
    }
    const QImage image = RenderObjectAlone(object, Resolution, Manager(), extraW, extraH, shiftX, shiftY);
    const QString name = prefix + QString::number(++graphicCounter_);
    TPrintManager* pm = Manager();
    if (pm)
        pm->SaveDebugImage(image, name + QStringLiteral(".bmp"));
    QByteArray data;
    bool cropped = false;
    if (!PplaImageData(image, true, data, &cropped))
        return; // an all-white image is neither stored nor placed
    if (cropped && pm)
        pm->Logger().LogChild(pm->ObjectsLogItem(),
                              QStringLiteral("Imagem cortada: mais de %1 bytes por linha").arg(kPplaMaxBytesPerRow),
                              pm->ObjectId(&object));
    graphics_.push_back({name, &object, kind, true});
    Write(QStringLiteral("<STX>ICF") + name + QStringLiteral("<CR>"), true);
    job_->WriteBytes(data, false);
}

TObjectRecord* TPPLADedicatePrint::firstInUse(const TBasicObject* owner)
{
    for (TObjectRecord& r : graphics_)
        if (r.Owner == owner && r.InUse)
            return &r;
    return nullptr;
}

QString TPPLADedicatePrint::PlaceRecord(TObjectRecord& record)
{
    const TBasicObject& o = *record.Owner;
    const double x = o.GetX() + origin_.X;
    // Rows count from the label's lower edge; the bottom margin lifts the
    // label as it lifts the template.
    const double y = labelHeight_ - o.GetHeight() - o.GetY() + origin_.Y;
    if (record.Kind == 1)
        record.InUse = false;
    return QStringLiteral("1Y11000") + field(y) + field(x) + record.Name + QLatin1Char('\r');
}

void TPPLADedicatePrint::DeleteImages(int kind)
{
    QString text;
    std::vector<TObjectRecord> kept;
    for (TObjectRecord& r : graphics_) {
        if (r.Kind == kind)
            text += QStringLiteral("<STX>xCG") + r.Name + QStringLiteral("<CR>");
        else
            kept.push_back(std::move(r));
    }
    graphics_ = std::move(kept);
    Write(text, true);
}

void TPPLADedicatePrint::PrintLabel(TLabelBody& body)
{
    TBaseDedicatePrint::PrintLabel(body);
    TPrintManager* pm = Manager();
    const int n = body.Count();
    if (jobMode_ == 0) {
        if (firstLabelPending_)
            for (int i = 0; i < n; ++i) {
                TBasicObject& o = *body.GetObject(i);
                if (ClassifyThermalObject(o).Picture && !isPictureFromData(o))
                    StoreImage(o, QStringLiteral("GRAP"), 0);
            }
        for (int i = 0; i < n; ++i)
            if (isPictureFromData(*body.GetObject(i)))
                StoreImage(*body.GetObject(i), QStringLiteral("GRAP"), 1);
        for (int i = 0; i < n; ++i) {
            TBasicObject& o = *body.GetObject(i);
            if (!isPictureFromData(o) && PplaNeedsImage(o))
                StoreImage(o, QStringLiteral("VARG"), 1);
        }
        for (int i = 0; i < n; ++i) {
            TBasicObject& o = *body.GetObject(i);
            if (TObjectRecord* r = firstInUse(&o))
                rowText_ += PlaceRecord(*r);
            else if (!ClassifyThermalObject(o).Picture && !PplaNeedsImage(o))
                // Pictures and drawings exist only as stored images; one
                // that was all white has nothing to place.
                rowText_ += o.GetPPLACommands({Resolution, origin_, 1}, QString());
        }
    } else {
        if (firstLabelPending_) {
            const int w = std::max(1, MmToDevice(Resolution, 1, page_->GetLabelWidth()));
            const int h = std::max(1, MmToDevice(Resolution, 1, labelHeight_));
            QImage tmpl = NewPrintBitmap(w, h, QImage::Format_RGB888);
            int drawn = 0;
            for (int i = 0; i < n; ++i) {
                TBasicObject& o = *body.GetObject(i);
                if (PplaIsVariable(o))
                    continue;
                QPainter p(&tmpl);
                p.setClipRect(QRect(0, 0, w, h));
                LogRenderObject(pm, o);
                o.Render(p, Resolution, ZeroOrigin(), nullptr);
                ++drawn;
            }
            if (pm)
                pm->SaveDebugImage(tmpl, QStringLiteral("tmplt.bmp"));
            QByteArray data;
            bool cropped = false;
            if (drawn > 0 && PplaImageData(tmpl, true, data, &cropped)) {
                if (cropped && pm)
                    pm->Logger().LogChild(
                        pm->ObjectsLogItem(),
                        QStringLiteral("Imagem cortada: mais de %1 bytes por linha").arg(kPplaMaxBytesPerRow),
                        QStringLiteral("TMPL"));
                Write(QStringLiteral("<STX>ICFTMPL<CR>"), true);
                job_->WriteBytes(data, false);
                templatePresent_ = true;
            }
        }
        for (int i = 0; i < n; ++i)
            if (PplaIsVariable(*body.GetObject(i)))
                StoreImage(*body.GetObject(i), QStringLiteral("VARG"), 1);
    }
    firstLabelPending_ = false;
    ++labelsPrinted_;
    AdvanceCell();
}

void TPPLADedicatePrint::AdvanceCell()
{
    ++column_;
    if (column_ > std::max(1, page_->GetLabelsAcross())) {
        RowEnd();
        column_ = 1;
        resetOrigin();
        job_->EndPage();
        job_->StartPage();
    } else {
        advanceOrigin();
    }
}

void TPPLADedicatePrint::RowEnd()
{
    if (jobMode_ == 0) {
        Write(FormatHeader(), true);
        Write(rowText_, false);
        Write(QStringLiteral("Q0001<CR>E<CR>"), true);
        DeleteImages(1);
        rowText_.clear();
        return;
    }
    const int labels = column_ - 1;
    const int savedColumn = column_;
    for (int c = 1; c <= labels; ++c) {
        column_ = c;
        advanceOrigin();
        Write(FormatHeader(), true);
        QString text;
        if (templatePresent_)
            text += QStringLiteral("1Y11000") + field(origin_.Y) + field(origin_.X) + QStringLiteral("TMPL\r");
        for (const TBasicObject* o : objects_)
            if (TObjectRecord* r = firstInUse(o))
                text += PlaceRecord(*r);
        Write(text, false);
    }
    column_ = savedColumn;
    Write(QStringLiteral("Q0001<CR>E<CR>"), true);
    DeleteImages(1);
}

void TPPLADedicatePrint::EndJob()
{
    if (!job_ || !job_->IsOpen())
        return;
    if (Manager() && Manager()->JobFailed()) {
        abandon();
        return;
    }
    if (column_ > 1)
        RowEnd();
    if (jobMode_ == 0)
        DeleteImages(0);
    else if (templatePresent_)
        Write(QStringLiteral("<STX>xCGTMPL<CR>"), true);
    Write(QStringLiteral("<STX>Q<CR>"), true);
    if (EndFeed)
        Write(QStringLiteral("<STX>F<CR>"), true);
    job_->Close();
}

void TPPLADedicatePrint::abandon() noexcept
{
    // Images already sent stay in the printer's memory unless deleted: once
    // bytes went out, delete them and complete the job; a job that sent
    // nothing is cancelled.
    try {
        if (job_->BytesWritten() == 0) {
            job_->Cancel();
            return;
        }
        QString text;
        for (const TObjectRecord& r : graphics_)
            text += QStringLiteral("<STX>xCG") + r.Name + QStringLiteral("<CR>");
        if (templatePresent_)
            text += QStringLiteral("<STX>xCGTMPL<CR>");
        graphics_.clear();
        Write(text, true);
        job_->Close();
    } catch (...) {
        job_->Cancel();
    }
}
