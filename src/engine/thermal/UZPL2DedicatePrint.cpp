#include "UZPL2DedicatePrint.h"

#include "UBarCodeObjs.h"
#include "UBasicObjs.h"
#include "UConst.h"
#include "UFuncs.h"
#include "UPictureObj.h"
#include "UThermalObjectKind.h"
#include "pelmZebraUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTransform>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

constexpr std::array<int, 6> kSpeeds = {2, 3, 4, 5, 6, 8};

QString num(long long v) { return QString::number(v); }

} // namespace

bool IsZpl2DynamicObject(const TBasicObject& object)
{
    const TThermalObjectKind k = ClassifyThermalObject(object);
    // Constant references stay the same for the whole job; only a script
    // block can change from label to label.
    if (k.Text)
        return k.Text->Text.contains(QLatin1String("[["));
    return k.ContentFromData();
}

// ---------------------------------------------------------------- settings

int TZPL2PrintSettings::Speed() const
{
    return SpeedIndex >= 0 && SpeedIndex < int(kSpeeds.size()) ? kSpeeds[size_t(SpeedIndex)] : 2;
}

TFrmZPL2PrintDialog::TFrmZPL2PrintDialog(QWidget* parent)
    : TThermalPrintDialog(parent)
{
    setWindowTitle(QStringLiteral("Configurar Impressão ZPL II"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    cboPrinter = new QComboBox(this);
    form->addRow(QStringLiteral("Impressora"), cboPrinter);
    MakeDpiBox(this);
    form->addRow(QStringLiteral("DPI"), cboDPI);
    MakeCopiesBox(this);
    form->addRow(QStringLiteral("Cópias"), sedtCopies);
    layout->addLayout(form);

    auto* group = new QGroupBox(QStringLiteral("Opções de impressão do ZPL II"), this);
    auto* groupForm = new QFormLayout(group);
    cbxPrintSpeed = new QComboBox(group);
    for (int s : kSpeeds)
        cbxPrintSpeed->addItem(QStringLiteral("Velocidade %1 (%1\"/seg)").arg(s));
    cbxPrintSpeed->setCurrentIndex(0);
    groupForm->addRow(QStringLiteral("Velocidade de Impressão"), cbxPrintSpeed);
    chbCompressImages = new QCheckBox(QStringLiteral("Usar compressão de imagens"), group);
    chbCompressImages->setChecked(true);
    chbCompressImages->setToolTip(QStringLiteral("Deixar essa opção selecionada (checada) significa que a "
                                                 "transferência dos comandos para a impressora será mais rápida."));
    groupForm->addRow(chbCompressImages);
    chbPrintAsImages = new QCheckBox(QStringLiteral("Gerar etiquetas como imagens"), group);
    chbPrintAsImages->setChecked(true);
    chbPrintAsImages->setToolTip(QStringLiteral("Selecionada, a etiqueta sai exatamente como na tela; sem seleção, "
                                                "são usados os comandos internos da impressora."));
    groupForm->addRow(chbPrintAsImages);
    layout->addWidget(group);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QDialogButtonBox::Ok);
    FinishButtons(*layout, *buttons, [this] { TryAccept(); });
}

TZPL2PrintSettings TFrmZPL2PrintDialog::Values() const
{
    TZPL2PrintSettings v;
    ReadCommon(v);
    v.SpeedIndex = cbxPrintSpeed->currentIndex();
    v.Compress = chbCompressImages->isChecked();
    v.PrintAsImages = chbPrintAsImages->isChecked();
    return v;
}

void TFrmZPL2PrintDialog::SetValues(const TZPL2PrintSettings& v)
{
    ShowCommon(v);
    cbxPrintSpeed->setCurrentIndex(v.SpeedIndex);
    chbCompressImages->setChecked(v.Compress);
    chbPrintAsImages->setChecked(v.PrintAsImages);
}

// ---------------------------------------------------------------- target

TZPL2DedicatePrint::TZPL2DedicatePrint(TThermalPrintServices services)
    : TThermalDedicatePrint(std::move(services)), settings_(std::make_unique<TDialogThermalSettings<TFrmZPL2PrintDialog>>())
{
}

TZPL2DedicatePrint::~TZPL2DedicatePrint() = default;

bool TZPL2DedicatePrint::Setup()
{
    const auto accepted = RunSettings(*settings_);
    if (!accepted)
        return false;
    const TZPL2PrintSettings& v = *accepted;
    Resolution = DpiFromText(v.DpiText);
    Native = !v.PrintAsImages;
    Compress = v.Compress;
    Speed = v.Speed();
    return true;
}

void TZPL2DedicatePrint::Write(const QString& text) { job_->Write(text, false); }

void TZPL2DedicatePrint::StartJob()
{
    templatePending_ = true;
    templateAvailable_ = false;
    column_ = 0;
    labelsPrinted_ = 0;
    stored_.clear();
    storedIndex_.clear();
    job_ = std::make_unique<TRawPrintJob>(services_.NewTransport());
    job_->Open(PrinterName, TRawLanguage::ZPL2);
}

void TZPL2DedicatePrint::PrintLabel(TLabelBody& body)
{
    TBaseDedicatePrint::PrintLabel(body);
    const TPage& page = body.Document().Page();
    const int Z = Resolution;
    if (templatePending_) {
        templateAvailable_ = false;
        job_->StartPage();
        SendTemplate(body);
        column_ = 0;
        templatePending_ = false;
        job_->EndPage();
    }
    text_.clear();
    if (column_ == 0) {
        job_->StartPage();
        text_ += QStringLiteral("^XA\r\n");
        if (templateAvailable_)
            text_ += QStringLiteral("^LH0,0\r\n^FO0,0^XGpgtmplt,1,1^FS");
        homeX_ = PenWidthPixels(Z, page.Margins.Left);
        homeY_ = PenWidthPixels(Z, page.Margins.Top);
    }
    text_ += QStringLiteral("^LH") + num(homeX_) + QLatin1Char(',') + num(homeY_) + QStringLiteral("\r\n");
    for (int i = 0, n = body.Count(); i < n; ++i) {
        const QString cmd = ObjectCommand(*body.GetObject(i)).trimmed();
        if (!cmd.isEmpty())
            text_ += cmd + QStringLiteral("\r\n");
    }
    ++column_;
    const bool rowEnds = column_ >= std::max(1, page.LabelsAcross);
    if (rowEnds) {
        column_ = 0;
        text_ += QStringLiteral("^XZ\r\n");
    } else {
        homeX_ += PenWidthPixels(Z, page.GetPlainLabelWidth()) + PenWidthPixels(Z, page.SpacingHorz);
    }
    Write(text_);
    if (rowEnds)
        job_->EndPage();
    ++labelsPrinted_;
}

void TZPL2DedicatePrint::SendTemplate(TLabelBody& body)
{
    const TPage& page = body.Document().Page();
    TPrintManager* pm = Manager();
    const int Z = Resolution;
    // The label length is the first parameter of ^LL.
    Write(QStringLiteral("^XA\r\n^LL") + num(PenWidthPixels(Z, page.GetLabelHeight())) + QStringLiteral("\r\n^PR") +
          num(Speed) + QLatin1Char(',') + num(Speed) + QStringLiteral("\r\n^XZ\r\n"));

    const int w = std::max(1, MmToDevice(Z, 1, page.GetLabelWidth()));
    const int h = std::max(1, MmToDevice(Z, 1, page.GetLabelHeight()));
    labelTemplate_ = NewPrintBitmap(w, h, QImage::Format_RGB888);
    int drawn = 0;
    for (int i = 0, n = body.Count(); i < n; ++i) {
        TBasicObject& obj = *body.GetObject(i);
        if (IsZpl2DynamicObject(obj))
            continue;
        {
            QPainter p(&labelTemplate_);
            p.setClipRect(QRect(0, 0, w, h));
            LogRenderObject(pm, obj);
            obj.Render(p, Z, ZeroOrigin(), nullptr);
        }
        ++drawn;
        if (pm)
            pm->SaveDebugImage(labelTemplate_, QStringLiteral("tmpl-") + pm->ObjectId(&obj) + QStringLiteral(".bmp"));
    }
    if (drawn == 0) {
        templateAvailable_ = false;
        return;
    }
    templateAvailable_ = true;
    QImage stored = labelTemplate_;
    if (page.IsLandscape()) {
        // The top edge becomes the left edge, read from bottom to top.
        stored = labelTemplate_.transformed(QTransform().rotate(270));
    }
    QImage pageTemplate = NewPrintBitmap(MmToDevice(Z, 1, page.Width), MmToDevice(Z, 1, page.Height),
                                         QImage::Format_RGB888);
    {
        QPainter p(&pageTemplate);
        const int step = PenWidthPixels(Z, page.GetPlainLabelWidth()) + PenWidthPixels(Z, page.SpacingHorz);
        int x = PenWidthPixels(Z, page.Margins.Left);
        const int y = PenWidthPixels(Z, page.Margins.Top);
        for (int k = 0; k < std::max(1, page.LabelsAcross); ++k, x += step)
            p.drawImage(x, y, stored);
    }
    if (pm)
        pm->SaveDebugImage(pageTemplate, QStringLiteral("pgtmplt.bmp"));
    StoreImage(stored, QStringLiteral("template"));
    StoreImage(pageTemplate, QStringLiteral("pgtmplt"));
}

QString TZPL2DedicatePrint::ObjectCommand(TBasicObject& object)
{
    if (!IsZpl2DynamicObject(object))
        return {};
    const int Z = Resolution;
    if (const TThermalObjectKind k = ClassifyThermalObject(object); Native && (k.Text || k.IsBarcode()))
        return object.GetZPL2Commands({Resolution, {}, 1});

    TPrintManager* pm = Manager();
    int x = PenWidthPixels(Z, object.GetX());
    int y = PenWidthPixels(Z, object.GetY());
    const int sdpi = ScreenResolution();
    const TRect screen = MmRectToDevice(object.Bounds(), sdpi, 1);
    QRect r(QPoint(MulDivInt(screen.Left, Z, sdpi), MulDivInt(screen.Top, Z, sdpi)),
            QPoint(MulDivInt(screen.Right, Z, sdpi) - 1, MulDivInt(screen.Bottom, Z, sdpi) - 1));
    // Neither edge may go before the label: a printer field has no negative
    // position.
    if (r.top() < 0) {
        r.setTop(0);
        y = 0;
    }
    if (r.left() < 0) {
        r.setLeft(0);
        x = 0;
    }
    if (r.width() <= 0 || r.height() <= 0)
        return {};

    // The object is drawn into a bitmap of its own rectangle, over the part
    // of the static layer it covers: the same pixels as drawing it on the
    // whole label and cutting its rectangle out, without the whole label.
    QImage bitmap = NewPrintBitmap(r.width(), r.height(), QImage::Format_RGB888);
    {
        QPainter p(&bitmap);
        if (!labelTemplate_.isNull())
            p.drawImage(QPoint(0, 0), labelTemplate_, r);
        p.translate(-r.left(), -r.top());
        p.setClipRect(QRect(0, 0, labelTemplate_.width(), labelTemplate_.height()));
        LogRenderObject(pm, object);
        object.Render(p, Z, ZeroOrigin(), nullptr);
    }
    const QString id = pm ? pm->ObjectId(&object) : ObjectIdText(&object);
    StoreImage(bitmap, id);
    if (pm && pm->DebugImages()) {
        pm->SaveDebugImage(bitmap, QStringLiteral("obj-") + id + QStringLiteral(".bmp"));
        QImage buffer = labelTemplate_.copy();
        {
            QPainter p(&buffer);
            object.Render(p, Z, ZeroOrigin(), nullptr);
        }
        pm->SaveDebugImage(buffer, QStringLiteral("buff-") + id + QStringLiteral(".bmp"));
    }
    return QStringLiteral("^FO") + num(x) + QLatin1Char(',') + num(y) + QStringLiteral("\r\n^XG") + id +
           QStringLiteral(",1,1^FS");
}

TZplGraphic TZPL2DedicatePrint::EncodeImage(const QImage& bitmap) const
{
    return ZplCompressedHex(Bitmap24To1(bitmap), Compress, !Compress);
}

void TZPL2DedicatePrint::StoreImage(const QImage& bitmap, const QString& name)
{
    const TZplGraphic g = EncodeImage(bitmap);
    SendGraphic(g.data, name, g.totalBytes, g.bytesPerRow);
}

void TZPL2DedicatePrint::SendGraphic(const QByteArray& data, const QString& name, int total, int bytesPerRow)
{
    const QByteArray digest = QCryptographicHash::hash(data, QCryptographicHash::Md5);
    const auto it = storedIndex_.constFind(name);
    if (it != storedIndex_.constEnd()) {
        TZPL2InfoPrintedImg& img = stored_[it.value()];
        // The printer already holds these bytes under the name.
        if (img.Size == data.size() && img.Digest == digest)
            return;
        img.Digest = digest;
        img.Size = data.size();
    } else {
        storedIndex_.insert(name, stored_.size());
        stored_.push_back({name, digest, data.size()});
    }
    job_->Write(QStringLiteral("~DG%1,%2,%3,").arg(name).arg(total).arg(bytesPerRow), false);
    job_->WriteBytes(data, false);
    job_->WriteBytes("\r\n", false);
}

void TZPL2DedicatePrint::WriteDeletions()
{
    QString text = QStringLiteral("^XA\r\n");
    for (const TZPL2InfoPrintedImg& img : stored_)
        text += QStringLiteral("^IDR:") + img.Name + QStringLiteral("^FS\r\n");
    text += QStringLiteral("^XZ\r\n");
    Write(text);
}

void TZPL2DedicatePrint::EndJob()
{
    if (!job_ || !job_->IsOpen())
        return;
    if (Manager() && Manager()->JobFailed()) {
        abandon();
        return;
    }
    if (column_ > 0)
        Write(QStringLiteral("^XZ"));
    WriteDeletions();
    job_->Close();
}

void TZPL2DedicatePrint::abandon() noexcept
{
    // Once bytes went out the printer may hold graphics of this job and an
    // open format: close the format, delete the graphics and complete the
    // job so those bytes reach it. A job that sent nothing is cancelled.
    try {
        if (job_->BytesWritten() == 0) {
            job_->Cancel();
            return;
        }
        if (column_ > 0)
            Write(QStringLiteral("^XZ"));
        WriteDeletions();
        job_->Close();
    } catch (...) {
        job_->Cancel();
    }
}
