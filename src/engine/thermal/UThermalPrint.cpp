#include "UThermalPrint.h"

#include "UConst.h"
#include "UFuncs.h"
#include "ULabel.h"
#include "UPage.h"
#include "UPageLayout.h"
#include "UPrintManQuorvel.h"

#include "MessageBox.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QIcon>
#include <QPainter>
#include <QSpinBox>

#include <algorithm>

TThermalPrintServices DefaultThermalPrintServices()
{
    TThermalPrintServices s;
    s.Printers = [] { return CupsPrinterList(); };
    s.NewTransport = []() -> std::unique_ptr<IRawTransport> { return std::make_unique<TCupsTransport>(); };
    s.RunDialog = [](QDialog& dialog) { return dialog.exec() == QDialog::Accepted; };
    return s;
}

QString ValidateThermalSettings(int printerIndex, int printerCount, const QString& dpiText)
{
    if (printerIndex < 0 || printerIndex >= printerCount)
        return QString::fromUtf8(kMsgSelectPrinter);
    const QString dpi = dpiText.trimmed();
    // All digits is not enough: 0 or 9999999 dots per inch would give an
    // empty or a gigantic bitmap.
    if (dpi.isEmpty() || !IsAllDigits(dpi) || dpi.size() > 4)
        return QString::fromUtf8(kMsgInvalidResolution);
    const int value = dpi.toInt();
    if (value < kMinPrinterDpi || value > kMaxPrinterDpi)
        return QString::fromUtf8(kMsgInvalidResolution);
    return {};
}

QString TThermalPrintSettings::Validate() const
{
    return ValidateThermalSettings(PrinterIndex, int(Printers.names.size()), DpiText);
}

void TThermalPrintSettings::LoadPrinterIndex(const plat::IniFile& ini, const QString& section)
{
    PrinterIndex = ini.ReadInteger(section, QStringLiteral("printer"), Printers.defaultIndex);
    if (PrinterIndex < 0 || PrinterIndex >= Printers.names.size())
        PrinterIndex = Printers.defaultIndex;
}

int DpiFromText(const QString& text, int def)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : def;
}

void FillPrinterBox(QComboBox& box, const TRawPrinterList& list, int index)
{
    box.clear();
    const QIcon icon = QIcon::fromTheme(QStringLiteral("printer"));
    for (const QString& name : list.names)
        box.addItem(icon, name);
    if (index < 0 || index >= list.names.size())
        index = list.defaultIndex;
    box.setCurrentIndex(index >= 0 && index < list.names.size() ? index : -1);
}

TThermalDialogBase::TThermalDialogBase(QWidget* parent, QString iniPath)
    : QDialog(parent)
    , iniPath_(std::move(iniPath))
{
}

void TThermalDialogBase::SetPrinters(const TRawPrinterList& printers)
{
    const QString current = cboPrinter->currentText();
    const int index = current.isEmpty() ? storedPrinter_ : int(printers.names.indexOf(current));
    printers_ = printers;
    FillPrinterBox(*cboPrinter, printers_, index);
}

void TThermalDialogBase::FinishButtons(QBoxLayout& layout, QDialogButtonBox& buttons, std::function<void()> onOk)
{
    buttons.addButton(QStringLiteral("&Cancelar"), QDialogButtonBox::RejectRole);
    connect(&buttons, &QDialogButtonBox::accepted, this, std::move(onOk));
    connect(&buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout.addWidget(&buttons);
}

void TThermalDialogBase::MakeDpiBox(QWidget* parent)
{
    cboDPI = new QComboBox(parent);
    cboDPI->setEditable(true);
    cboDPI->addItems({QStringLiteral("152"), QStringLiteral("203"), QStringLiteral("300"), QStringLiteral("304")});
    cboDPI->setCurrentText(QStringLiteral("203"));
}

void TThermalDialogBase::MakeCopiesBox(QWidget* parent)
{
    sedtCopies = new QSpinBox(parent);
    sedtCopies->setRange(1, 99);
}

void TThermalDialogBase::ReadCommon(TThermalPrintSettings& v) const
{
    v.Printers = printers_;
    v.PrinterIndex = cboPrinter->currentIndex();
    v.DpiText = cboDPI->currentText();
    v.Copies = sedtCopies->value();
}

void TThermalDialogBase::ShowCommon(const TThermalPrintSettings& v)
{
    printers_ = v.Printers;
    FillPrinterBox(*cboPrinter, printers_, v.PrinterIndex);
    cboDPI->setCurrentText(v.DpiText);
    sedtCopies->setValue(v.Copies);
}

bool AcceptOrExplain(QDialog& dialog, const QString& message)
{
    if (!message.isEmpty()) {
        ShowMessageBox(message, QString(), plat::MB_ICONERROR);
        return false;
    }
    dialog.accept();
    return true;
}

void LogRenderObject(TPrintManager* manager, TBasicObject& object)
{
    if (!manager)
        return;
    TLogChainSender& logger = manager->Logger();
    if (logger.Enabled())
        logger.LogChild(manager->ObjectsLogItem(), QStringLiteral("Imprimindo ") + object.ClassName(),
                        manager->ObjectId(&object));
}

QImage RenderObjectAlone(TBasicObject& object, int resolution, TPrintManager* manager, int extraWidth,
                         int extraHeight, int shiftX, int shiftY)
{
    const qint64 w = qint64(MmToDevice(resolution, 1, object.GetWidth())) + extraWidth;
    const qint64 h = qint64(MmToDevice(resolution, 1, object.GetHeight())) + extraHeight;
    QImage image = NewPrintBitmap(w, h, QImage::Format_RGB888);
    const double x = object.GetX(), y = object.GetY();
    {
        const TScopeExit back([&object, x, y] {
            object.SetX(x);
            object.SetY(y);
        });
        object.SetX(0);
        object.SetY(0);
        LogRenderObject(manager, object);
        QPainter p(&image);
        p.translate(shiftX, shiftY);
        if (manager && manager->Logger().Enabled()) {
            TChainObjectLog log(manager->Logger(), manager->ObjectsLogItem());
            object.Render(p, resolution, ZeroOrigin(), &log);
        } else {
            object.Render(p, resolution, ZeroOrigin(), nullptr);
        }
    }
    return image;
}

bool IsAllWhite(const QImage& source)
{
    const QImage image =
        source.format() == QImage::Format_RGB888 ? source : source.convertToFormat(QImage::Format_RGB888);
    const int rowBytes = image.width() * 3;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        for (int i = 0; i < rowBytes; ++i)
            if (row[i] != 0xFF)
                return false;
    }
    return true;
}

int EffectiveJumpLabels(TPrintManager* manager)
{
    if (!manager || !manager->Label())
        return 0;
    // On a roll a jump may leave whole rows empty: they are printed blank.
    return std::clamp(manager->Label()->GetJumpLabels(manager->Scripting()), 0, TGLabel::MaxJumpLabels);
}

TThermalDedicatePrint::TThermalDedicatePrint(TThermalPrintServices services)
    : services_(std::move(services))
{
}

bool TThermalDedicatePrint::NewCopy()
{
    labelsPrinted_ = 0;
    return true;
}

bool TThermalDedicatePrint::MustStop(bool abort) { return MaxPrintReached(abort, labelsPrinted_); }

int TThermalDedicatePrint::PageProgress(std::int64_t done, const TPage* page) const
{
    const std::int64_t perPage = page ? std::max(1, page->GetLabelCount()) : 1;
    const std::int64_t copies = Manager() ? std::max(1, Manager()->Copies()) : 1;
    return int(std::clamp<std::int64_t>(done * 100 / (perPage * copies), 0, 100));
}
