#include "UPrinterDedicatePrint.h"

#include "UConst.h"
#include "UFuncs.h"
#include "UPage.h"
#include "UResultsetMan.h"

#include <QFile>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>

namespace {

// Title of the printer jobs of the page printer.
const QString& printerJobTitle()
{
    static const QString s = QStringLiteral("Ravuna Etiquetas");
    return s;
}

} // namespace

int ProgressPercent(std::int64_t done, std::int64_t total)
{
    if (total <= 0)
        return 100;
    return int(std::clamp<std::int64_t>(done * 100 / total, 0, 100));
}

// ------------------------------------------------------------ dialog

bool TQtPrintDialog::Execute(QPrinter& printer, TPrintDialogState& state)
{
    QPrintDialog dialog(&printer, parent_);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setMinMax(state.MinPage, state.MaxPage);
    printer.setFromTo(state.FromPage, state.ToPage);
    printer.setPrintRange(QPrinter::AllPages);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    state.Copies = printer.copyCount();
    state.PageRange = printer.printRange() == QPrinter::PageRange;
    if (state.PageRange) {
        state.FromPage = printer.fromPage();
        state.ToPage = printer.toPage();
    }
    return true;
}

// ------------------------------------------------------------ printer target

TPrinterDedicatePrint::TPrinterDedicatePrint(TPrintDialogLink* dialog)
    : dialogLink_(dialog)
    , printer_(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    if (!dialogLink_) {
        ownDialog_ = std::make_unique<TQtPrintDialog>();
        dialogLink_ = ownDialog_.get();
    }
}

TPrinterDedicatePrint::~TPrinterDedicatePrint()
{
    // A job left open by a failure is abandoned, not sent half done.
    releaseDevice(true);
}

void TPrinterDedicatePrint::releaseDevice(bool abandon)
{
    debugPainter_.reset();
    debugPage_ = QImage();
    if (painter_ && painter_->isActive()) {
        const bool aborted = abandon && printer_->abort();
        painter_->end();
        // Where the platform cannot abandon a page job it is completed on
        // ending; a file of labels drawn up to the failure must not look
        // like a finished print.
        if (abandon && !aborted && !printer_->outputFileName().isEmpty())
            QFile::remove(printer_->outputFileName());
    }
    painter_.reset();
}

std::int64_t TPrinterDedicatePrint::LabelsOfJob()
{
    TResultSetManager* rs = Manager()->ResultSet();
    return rs ? rs->LabelTotal() : 0;
}

void TPrinterDedicatePrint::Prepare()
{
    TGLabel& label = *Manager()->Label();
    const int perPage = std::max(1, label.Page().GetLabelCount());
    const int jump = ClampedJumpLabels(label.GetJumpLabels(Manager()->Scripting()), perPage);
    pageCount_ = PagesForLabels(jump + LabelsOfJob(), perPage);
    dialog_ = TPrintDialogState{};
    dialog_.MinPage = 1;
    dialog_.MaxPage = pageCount_;
    dialog_.FromPage = 1;
    dialog_.ToPage = pageCount_;
}

bool TPrinterDedicatePrint::Setup()
{
    const TPage& page = Manager()->Label()->Page();
    printer_->setPageOrientation(page.IsLandscape() ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (!dialogLink_->Execute(*printer_, dialog_))
        return false;
    // The manager prints the copies itself; copies left on the printer too
    // would multiply them.
    Manager()->SetCopies(dialog_.Copies <= 0 ? 1 : dialog_.Copies);
    dialog_.Copies = 1;
    printer_->setCopyCount(1);
    if (dialog_.PageRange) {
        firstPage_ = dialog_.FromPage;
        lastPage_ = dialog_.ToPage;
        allPages_ = false;
    } else {
        firstPage_ = 1;
        lastPage_ = pageCount_;
        allPages_ = true;
    }
    return true;
}

void TPrinterDedicatePrint::StartJob()
{
    progressCount_ = 0;
    progress_ = 0;
    labelsPrinted_ = 0;
    page_ = 1;
    sheetPage_ = 0;
    sheets_ = 0;
    printer_->setDocName(printerJobTitle());
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(printer_.get())) {
        painter_.reset();
        throw EPrintError(QStringLiteral("Não foi possível iniciar a impressão na impressora \"%1\".")
                              .arg(printer_->printerName()));
    }
    sheets_ = 1;
    printerRes_ = printer_->resolution();
    screenRes_ = ScreenResolution();
    // The painter's origin is the printable area's corner; label positions
    // are measured from the sheet's corner. The platform reports the offset
    // in the frame of the page's orientation already.
    const QPoint offset = printer_->pageRect(QPrinter::DevicePixel).topLeft().toPoint();
    start_ = QPoint(-offset.x(), -offset.y());

    TGLabel& label = *Manager()->Label();
    const TPage& page = label.Page();
    labelWidthScreen_ = MmToDevice(screenRes_, 1.0, page.GetLabelWidth());
    labelHeightScreen_ = MmToDevice(screenRes_, 1.0, page.GetLabelHeight());
    walker_.Reset(TCellGeometry::FromPage(page, printerRes_, label.GetPrintTopBottom(Manager()->Scripting())), start_);

    if (Manager()->DebugImages()) {
        const QRect paper = printer_->paperRect(QPrinter::DevicePixel).toRect();
        debugPage_ = QImage(paper.size(), QImage::Format_RGB32);
        // Too large to allocate: the job prints without debug images.
        if (!debugPage_.isNull()) {
            debugPage_.fill(Qt::white);
            debugPainter_ = std::make_unique<QPainter>(&debugPage_);
            // The debug page shows the whole sheet, so the sheet's corner is
            // its origin.
            debugPainter_->translate(offset);
        }
    }
    ResetPosition();
    SkipJumpLabels();
}

void TPrinterDedicatePrint::ResetPosition()
{
    walker_.ResetPosition();
    margins_ = MarginsOrigin(Manager()->Label()->Page(), screenRes_);
}

void TPrinterDedicatePrint::SetClip()
{
    const QRect r = ScaleRectToDevice(TRect{0, 0, labelWidthScreen_, labelHeightScreen_}, screenRes_, printerRes_,
                                      walker_.CellOrigin(margins_))
                        .toQRect();
    painter_->setClipRect(r);
    if (debugPainter_)
        debugPainter_->setClipRect(r);
}

void TPrinterDedicatePrint::ClearClip()
{
    painter_->setClipping(false);
    if (debugPainter_)
        debugPainter_->setClipping(false);
}

void TPrinterDedicatePrint::startSheetFor(int page)
{
    if (sheetPage_ != 0 && sheetPage_ != page) {
        if (!printer_->newPage())
            throw EPrintError(QStringLiteral("Falha ao iniciar nova página na impressora."));
        ++sheets_;
    }
    sheetPage_ = page;
}

void TPrinterDedicatePrint::PrintLabel(TLabelBody& body)
{
    TBaseDedicatePrint::PrintLabel(body);
    if (pagePrinted(page_)) {
        startSheetFor(page_);
        SetClip();
        const TPrintOrigin origin = walker_.CellOrigin(margins_);
        TPrintManager& pm = *Manager();
        TLogChainSender& logger = pm.Logger();
        const bool logging = logger.Enabled();
        for (int i = 0, n = body.Count(); i < n; ++i) {
            TBasicObject* obj = body.GetObject(i);
            const TLogChainItem item = RenderCellObject(pm, *obj, *painter_, printerRes_, origin);
            if (debugPainter_) {
                const TLogChainItem debugItem = logger.LogChild(item, logging ? QStringLiteral("Debug") : QString(),
                                                                QString());
                TChainObjectLog dlog(logger, debugItem);
                obj->PrepareForPrint(pm.Scripting(), logging ? &dlog : nullptr);
                obj->Render(*debugPainter_, printerRes_, origin, logging ? &dlog : nullptr);
            }
        }
        ClearClip();
    }
    ++labelsPrinted_;
    NextCell();
}

void TPrinterDedicatePrint::NextCell()
{
    if (walker_.Next())
        NewPage();
}

void TPrinterDedicatePrint::NewPage()
{
    TPrintManager& pm = *Manager();
    ResetPosition();
    TLogChainSender& logger = pm.Logger();
    logger.LogChild(pm.CopyLogItem(), logger.Enabled() ? QStringLiteral("Abrindo Nova página") : QString(), QString());
    if (debugPainter_) {
        pm.SaveDebugImage(debugPage_, QStringLiteral("page-%1.png").arg(page_), "PNG");
        // Cleared for the next page. The image is a record of what was
        // drawn; it never goes onto the printer's sheet.
        debugPainter_->save();
        debugPainter_->resetTransform();
        debugPainter_->setClipping(false);
        debugPainter_->fillRect(debugPage_.rect(), Qt::white);
        debugPainter_->restore();
    }
    ++page_;
    logger.LogChild(pm.CopyLogItem(), logger.Enabled() ? QStringLiteral("Nova página aberta") : QString(),
                    logger.Enabled() ? QString::number(page_) : QString());
}

bool TPrinterDedicatePrint::NewCopy()
{
    page_ = 1;
    labelsPrinted_ = 0;
    ResetPosition();
    // The next copy starts on a sheet of its own.
    if (sheetPage_ != 0)
        sheetPage_ = -1;
    SkipJumpLabels();
    return true;
}

void TPrinterDedicatePrint::SkipJumpLabels()
{
    for (int i = JobJumpLabels(*Manager(), walker_.Geometry().PerPage()); i > 0; --i)
        NextCell();
}

void TPrinterDedicatePrint::EndJob()
{
    // After a failure the partial job is abandoned rather than printed.
    releaseDevice(Manager() && Manager()->JobFailed());
}

int TPrinterDedicatePrint::LabelDone()
{
    ++progressCount_;
    TResultSetManager* rs = Manager()->ResultSet();
    const std::int64_t records = rs ? rs->RecordCount() : 0;
    progress_ = ProgressPercent(progressCount_, records * std::max(1, Manager()->Copies()));
    return progress_;
}

bool TPrinterDedicatePrint::MustStop(bool abort)
{
    return MaxPrintReached(abort, labelsPrinted_);
}

// ------------------------------------------------------------ without data

std::int64_t TPrinterDedicatePrintNoDB::LabelsOfJob()
{
    return std::max(0, Manager()->Label()->GetRepeatCount(Manager()->Scripting()));
}

int TPrinterDedicatePrintNoDB::LabelDone()
{
    ++progressCount_;
    const int perPage = std::max(1, Manager()->Label()->Page().GetLabelCount());
    progress_ = ProgressPercent(progressCount_, std::int64_t(perPage) * std::max(1, Manager()->Copies()));
    return progress_;
}
