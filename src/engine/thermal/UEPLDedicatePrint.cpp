#include "UEPLDedicatePrint.h"

#include "UBarCodeObjs.h"
#include "UBasicObjs.h"
#include "UConst.h"
#include "UFuncs.h"
#include "UPictureObj.h"
#include "UThermalObjectKind.h"
#include "pelmZebraUtils.h"

#include "IniFile.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kSection = QStringLiteral("EPL2");
const char* const kSpeedTexts[] = {"0.0", "1.0", "2.0", "3.0", "4.0", "5.0", "6.0"};
constexpr int kSpeedCount = 7;
constexpr int kHeatCount = 16;
constexpr int kModeCount = 3;

bool eplNativeKind(int kind)
{
    switch (kind) {
    case bkIndustrial_25:
    case bkMatrix_25:
    case bkUPC_E1:
    case bkEAN128A:
    case bkEAN128B:
    case bkEAN128C:
    case bkDUN14:
    case bkITF14: return false;
    default: return true;
    }
}

QString defaultIniPath() { return UserDataFolder() + QStringLiteral("epl.ini"); }

} // namespace

bool IsEplNativeObject(TBasicObject& object)
{
    const TThermalObjectKind k = ClassifyThermalObject(object);
    if (k.Text)
        return false;
    if (k.IsBarcode())
        return eplNativeKind(k.BarcodeKind());
    const QString cls = object.ClassName();
    if (cls == QLatin1String("TFreeHandObject"))
        return false;
    // A line answers no EPL2 command exactly when it is diagonal.
    if (cls == QLatin1String("TLineObject"))
        return !object.GetEPL2Commands({203, ZeroOrigin(), 0}).isEmpty();
    return true;
}

// ---------------------------------------------------------------- settings

int TEPLPrintSettings::Mode() const
{
    switch (ModeIndex) {
    case 1: return 1;
    case 2: return 3;
    default: return 2;
    }
}

QChar TEPLPrintSettings::SpeedChar() const
{
    return SpeedIndex >= 0 && SpeedIndex < kSpeedCount ? QChar(u'0' + SpeedIndex) : QLatin1Char('2');
}

QString TEPLPrintSettings::HeatText() const
{
    return QString::number(HeatIndex >= 0 && HeatIndex < kHeatCount ? HeatIndex : 7);
}

void TEPLPrintSettings::Load(const plat::IniFile& ini)
{
    LoadPrinterIndex(ini, kSection);
    SpeedIndex = std::clamp(ini.ReadInteger(kSection, QStringLiteral("speed"), 2), -1, kSpeedCount - 1);
    DpiText = QString::number(ini.ReadInteger(kSection, QStringLiteral("dpi"), 203));
    HeatIndex = std::clamp(ini.ReadInteger(kSection, QStringLiteral("heat"), 7), -1, kHeatCount - 1);
    Copies = std::clamp(ini.ReadInteger(kSection, QStringLiteral("copies"), 1), 1, 99);
    ModeIndex = std::clamp(ini.ReadInteger(kSection, QStringLiteral("mode"), 0), 0, kModeCount - 1);
}

void TEPLPrintSettings::Save(plat::IniFile& ini) const
{
    ini.WriteInteger(kSection, QStringLiteral("printer"), PrinterIndex);
    ini.WriteInteger(kSection, QStringLiteral("speed"), SpeedIndex);
    ini.WriteInteger(kSection, QStringLiteral("dpi"), DpiFromText(DpiText));
    ini.WriteInteger(kSection, QStringLiteral("heat"), HeatIndex);
    ini.WriteInteger(kSection, QStringLiteral("copies"), Copies);
    ini.WriteInteger(kSection, QStringLiteral("mode"), ModeIndex);
}

TFrmEPLPrintDialog::TFrmEPLPrintDialog(QString iniPath, const TRawPrinterList& printers, QWidget* parent)
    : TThermalPrintDialog(parent, iniPath.isEmpty() ? defaultIniPath() : std::move(iniPath))
{
    setWindowTitle(QStringLiteral("Configurar Impressão EPL2"));
    auto* layout = new QVBoxLayout(this);

    auto* printerGroup = new QGroupBox(QStringLiteral("Impressora"), this);
    cboPrinter = new QComboBox(printerGroup);
    (new QVBoxLayout(printerGroup))->addWidget(cboPrinter);
    layout->addWidget(printerGroup);

    auto* dpiGroup = new QGroupBox(QStringLiteral("Resolução:"), this);
    MakeDpiBox(dpiGroup);
    cboDPI->setToolTip(QStringLiteral("Resolução da impressora em pontos por polegada"));
    (new QFormLayout(dpiGroup))->addRow(QStringLiteral("DPI"), cboDPI);
    layout->addWidget(dpiGroup);

    auto* copiesGroup = new QGroupBox(QStringLiteral("Cópias"), this);
    MakeCopiesBox(copiesGroup);
    (new QVBoxLayout(copiesGroup))->addWidget(sedtCopies);
    layout->addWidget(copiesGroup);

    auto* modeGroup = new QGroupBox(QStringLiteral("Modo de Impressão:"), this);
    auto* modeLayout = new QVBoxLayout(modeGroup);
    const QString modes[3] = {QStringLiteral("EPL2"), QStringLiteral("Imagem"), QStringLiteral("Automático")};
    for (int i = 0; i < kModeCount; ++i) {
        rdgMode[i] = new QRadioButton(modes[i], modeGroup);
        modeLayout->addWidget(rdgMode[i]);
    }
    rdgMode[0]->setChecked(true);
    layout->addWidget(modeGroup);

    auto* speedGroup = new QGroupBox(QStringLiteral("Velocidade:"), this);
    cboSpeed = new QComboBox(speedGroup);
    for (const char* s : kSpeedTexts)
        cboSpeed->addItem(QString::fromLatin1(s));
    cboSpeed->setCurrentIndex(2);
    cboSpeed->setToolTip(QStringLiteral("Velocidade de impressão em polegadas por segundo"));
    (new QFormLayout(speedGroup))->addRow(QStringLiteral("IPS"), cboSpeed);
    layout->addWidget(speedGroup);

    auto* heatGroup = new QGroupBox(QStringLiteral("Densidade"), this);
    cboHeat = new QComboBox(heatGroup);
    for (int i = 0; i < kHeatCount; ++i)
        cboHeat->addItem(QString::number(i));
    cboHeat->setCurrentIndex(7);
    cboHeat->setToolTip(QStringLiteral("Quanto maior a temperatura mais escura a impressão"));
    (new QVBoxLayout(heatGroup))->addWidget(cboHeat);
    layout->addWidget(heatGroup);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    FinishButtons(*layout, *buttons, [this] { TryAccept(); });

    LoadStored(printers);
}

TEPLPrintSettings TFrmEPLPrintDialog::Values() const
{
    TEPLPrintSettings v;
    ReadCommon(v);
    v.ModeIndex = 0;
    for (int i = 0; i < kModeCount; ++i)
        if (rdgMode[i]->isChecked())
            v.ModeIndex = i;
    v.SpeedIndex = cboSpeed->currentIndex();
    v.HeatIndex = cboHeat->currentIndex();
    return v;
}

void TFrmEPLPrintDialog::SetValues(const TEPLPrintSettings& v)
{
    ShowCommon(v);
    rdgMode[std::clamp(v.ModeIndex, 0, kModeCount - 1)]->setChecked(true);
    cboSpeed->setCurrentIndex(v.SpeedIndex);
    cboHeat->setCurrentIndex(v.HeatIndex);
}

// ---------------------------------------------------------------- target

TEPLDedicatePrint::TEPLDedicatePrint(TThermalPrintServices services)
    : TThermalDedicatePrint(std::move(services)), settings_(std::make_unique<TDialogThermalSettings<TFrmEPLPrintDialog>>())
{
}

TEPLDedicatePrint::~TEPLDedicatePrint() = default;

bool TEPLDedicatePrint::Setup()
{
    const auto accepted = RunSettings(*settings_);
    if (!accepted)
        return false;
    const TEPLPrintSettings& v = *accepted;
    Mode = v.Mode();
    SpeedChar = v.SpeedChar();
    Resolution = DpiFromText(v.DpiText);
    Heat = v.HeatText();
    return true;
}

int TEPLDedicatePrint::LabelDone()
{
    progress_ = PageProgress(++progressCount_, page_);
    return progress_;
}

void TEPLDedicatePrint::Write(const QString& text, bool convert) { job_->Write(text, convert); }

void TEPLDedicatePrint::resetOrigin(const TPage& page)
{
    const TMargins m = page.GetMargins();
    origin_ = TPrintOrigin{};
    origin_.X = PenWidthPixels(Resolution, m.Left);
    origin_.Y = PenWidthPixels(Resolution, m.Top);
}

void TEPLDedicatePrint::StartJob()
{
    if (!Manager() || !Manager()->Label())
        throw std::logic_error("EPL2 job without label");
    TGLabel& label = *Manager()->Label();
    page_ = &label.Page();
    const TPage& page = *page_;
    jobMode_ = Mode;
    if (jobMode_ == 3) {
        jobMode_ = 2;
        TLabelBody& body = label.Body();
        for (int i = 0; i < body.Count(); ++i)
            if (!IsEplNativeObject(*body.GetObject(i)))
                jobMode_ = 1;
    }
    firstLabelPending_ = true;
    pictures_.clear();
    labelsPrinted_ = progressCount_ = 0;
    progress_ = 0;
    job_ = std::make_unique<TRawPrintJob>(services_.NewTransport());
    job_->Open(PrinterName, TRawLanguage::EPL2);
    job_->StartPage();
    column_ = 1;
    const int R = Resolution;
    Write(QStringLiteral("I8,A<LF>q%1<LF>S%2<LF>D%3<LF>JF<LF>ZB<LF>R0,0<LF>Q%4,%5<LF>")
              .arg(PenWidthPixels(R, page.GetPageWidth()))
              .arg(SpeedChar)
              .arg(Heat)
              .arg(PenWidthPixels(R, page.GetLabelHeight()))
              .arg(PenWidthPixels(R, page.GetSpacingVert())),
          true);
    // The buffer is cleared before anything can print it: jump labels may
    // print a row before the first label, and the printer still holds the
    // last row of the previous job.
    Write(QStringLiteral("N<LF>"), true);
    resetOrigin(page);
    for (int i = EffectiveJumpLabels(Manager()); i > 0; --i)
        AdvanceCell(page);
}

void TEPLDedicatePrint::PrintLabel(TLabelBody& body)
{
    TBaseDedicatePrint::PrintLabel(body);
    const TPage& page = body.Document().Page();
    for (int i = 0, n = body.Count(); i < n; ++i) {
        TBasicObject& obj = *body.GetObject(i);
        auto* picture = dynamic_cast<TPictureObject*>(&obj);
        if (picture && picture->PictureIsFixed())
            writeFixedPicture(*picture);
        else if (jobMode_ == 2 || IsEplNativeObject(obj))
            // The objects' texts carry their line ends and graphic bytes
            // already; converting would strip them.
            Write(obj.GetEPL2Commands({Resolution, origin_, 0}), false);
        else
            writeGraphic(obj);
    }
    firstLabelPending_ = false;
    ++labelsPrinted_;
    AdvanceCell(page);
}

void TEPLDedicatePrint::writeFixedPicture(TPictureObject& picture)
{
    TConvertedPicture& c = pictures_[&picture];
    if (c.rows.rows == 0 || c.width != picture.GetWidth() || c.height != picture.GetHeight()) {
        c.width = picture.GetWidth();
        c.height = picture.GetHeight();
        c.rows = picture.EplMonoRows(Resolution);
    }
    const QString header = picture.EplGraphicHeader(c.rows, {Resolution, origin_, 0});
    if (header.isEmpty())
        return;
    Write(header, false);
    job_->WriteBytes(c.rows.data, false);
    job_->WriteBytes("\n", false);
}

void TEPLDedicatePrint::writeGraphic(TBasicObject& obj)
{
    QImage image = RenderObjectAlone(obj, Resolution, Manager());
    long long x = (long long)PenWidthPixels(Resolution, obj.GetX()) + origin_.X;
    long long y = (long long)PenWidthPixels(Resolution, obj.GetY()) + origin_.Y;
    // The fields are unsigned: what lies before the label's edge is cut
    // off instead.
    if (x < 0 || y < 0) {
        const int cutX = int(std::min<long long>(-std::min(0LL, x), image.width()));
        const int cutY = int(std::min<long long>(-std::min(0LL, y), image.height()));
        if (cutX >= image.width() || cutY >= image.height())
            return;
        image = image.copy(cutX, cutY, image.width() - cutX, image.height() - cutY);
        x = std::max(0LL, x);
        y = std::max(0LL, y);
    }
    const TMonoRows rows = BitmapToMonoRows(image);
    Write(QStringLiteral("GW%1,%2,%3,%4,").arg(x).arg(y).arg(rows.bytesPerRow).arg(rows.rows), true);
    job_->WriteBytes(rows.data, false);
    Write(QStringLiteral("<LF>"), true);
}

void TEPLDedicatePrint::AdvanceCell(const TPage& page)
{
    ++column_;
    if (column_ > std::max(1, page.GetLabelsAcross())) {
        Write(QStringLiteral("P1<LF>"), true);
        column_ = 1;
        resetOrigin(page);
        job_->EndPage();
        job_->StartPage();
        Write(QStringLiteral("N<LF>"), true);
    } else {
        origin_.X += PenWidthPixels(Resolution, page.GetLabelWidth() + page.GetSpacingHorz());
    }
}

void TEPLDedicatePrint::EndJob()
{
    if (!job_ || !job_->IsOpen())
        return;
    if (Manager() && Manager()->JobFailed()) {
        // Nothing of this job stays in the printer; the rest is dropped.
        job_->Cancel();
        return;
    }
    if (column_ > 1)
        Write(QStringLiteral("P1<LF>"), true);
    job_->Close();
}
