#include "UPreviewDedicatePrint.h"

#include "UConst.h"
#include "UFuncs.h"
#include "UPage.h"
#include "UPrinterDedicatePrint.h"
#include "UResultsetMan.h"

#include <QPainter>

#include <algorithm>

// ------------------------------------------------------------ page list

void TPreviewPageList::SetPageFormat(int resolution, double pageHeightMm, double pageWidthMm)
{
    resolution_ = resolution;
    size_ = QSize(std::max(1, MmToDevice(resolution, 1.0, pageWidthMm)),
                  std::max(1, MmToDevice(resolution, 1.0, pageHeightMm)));
}

QImage& TPreviewPageList::AddPage()
{
    return pending_.emplace_back(NewPrintBitmap(size_.width(), size_.height(), QImage::Format_RGB32));
}

void TPreviewPageList::Publish()
{
    pages_.assign(std::make_move_iterator(pending_.begin()), std::make_move_iterator(pending_.end()));
    pending_.clear();
}

// ------------------------------------------------------------ preview target

TPreviewDedicatePrint::TPreviewDedicatePrint(TPreviewPageSink& pages, TPageRangeDialogLink* rangeDialog)
    : pages_(pages)
    , rangeLink_(rangeDialog)
{
    if (!rangeLink_) {
        ownRangeLink_ = std::make_unique<TPageRangeDialog>();
        rangeLink_ = ownRangeLink_.get();
    }
}

TPreviewDedicatePrint::~TPreviewDedicatePrint() { endPainter(); }

void TPreviewDedicatePrint::endPainter()
{
    if (painter_ && painter_->isActive())
        painter_->end();
    painter_.reset();
}

void TPreviewDedicatePrint::SetRange(int first, int last, bool all)
{
    firstPage_ = first;
    lastPage_ = last;
    allPages_ = all;
}

void TPreviewDedicatePrint::Prepare()
{
    TGLabel& label = *Manager()->Label();
    const int perPage = std::max(1, label.Page().GetLabelCount());
    const int jump = ClampedJumpLabels(label.GetJumpLabels(Manager()->Scripting()), perPage);
    TResultSetManager* rs = Manager()->ResultSet();
    pageCount_ = PagesForLabels(jump + std::int64_t(rs ? rs->LabelTotal() : 0), perPage);
    range_ = std::make_unique<TPageRangeModel>();
    range_->SetLimits(1, pageCount_);
    range_->FromPage = 1;
    range_->ToPage = pageCount_;
    range_->AllPages = true;
}

bool TPreviewDedicatePrint::Setup()
{
    if (!range_)
        Prepare();
    const std::unique_ptr<TPageRangeModel> range = std::move(range_);
    if (!rangeLink_->Execute(*range))
        return false;
    if (range->AllPages)
        SetRange(1, pageCount_, true);
    else
        SetRange(range->FromPage, range->ToPage, false);
    return true;
}

void TPreviewDedicatePrint::StartJob()
{
    progressCount_ = 0;
    progress_ = 0;
    page_ = 1;
    labelsPrinted_ = 0;
    imagePage_ = 0;
    resolution_ = ScreenResolution();
    TGLabel& label = *Manager()->Label();
    const TPage& page = label.Page();
    pages_.SetPageFormat(resolution_, page.GetPageHeight(), page.GetPageWidth());
    labelWidth_ = MmToDevice(resolution_, 1.0, page.GetLabelWidth());
    labelHeight_ = MmToDevice(resolution_, 1.0, page.GetLabelHeight());
    walker_.Reset(TCellGeometry::FromPage(page, resolution_, label.GetPrintTopBottom(Manager()->Scripting())),
                  QPoint(0, 0));
    ResetPosition();
    AddPreviewPage();
    SkipJumpLabels();
}

void TPreviewDedicatePrint::ResetPosition()
{
    walker_.ResetPosition();
    margins_ = MarginsOrigin(Manager()->Label()->Page(), resolution_);
}

void TPreviewDedicatePrint::AddPreviewPage()
{
    endPainter();
    pageImage_ = &pages_.AddPage();
    painter_ = std::make_unique<QPainter>(pageImage_);
}

void TPreviewDedicatePrint::SetClip()
{
    painter_->setClipRect(
        QRect(margins_.Left + walker_.Cell().x(), margins_.Top + walker_.Cell().y(), labelWidth_, labelHeight_));
}

void TPreviewDedicatePrint::ClearClip() { painter_->setClipping(false); }

void TPreviewDedicatePrint::PrintLabel(TLabelBody& body)
{
    TBaseDedicatePrint::PrintLabel(body);
    if (pageDrawn(page_)) {
        if (imagePage_ != 0 && imagePage_ != page_)
            AddPreviewPage();
        imagePage_ = page_;
        SetClip();
        const TPrintOrigin origin = walker_.CellOrigin(margins_);
        for (int i = 0, n = body.Count(); i < n; ++i)
            RenderCellObject(*Manager(), *body.GetObject(i), *painter_, resolution_, origin);
        ClearClip();
        painter_->save();
        painter_->setRenderHint(QPainter::Antialiasing, false);
        painter_->setPen(QPen(QColor(224, 224, 224), 1, Qt::SolidLine));
        painter_->setBrush(Qt::NoBrush);
        painter_->drawRoundedRect(QRect(origin.Left + origin.X, origin.Top + origin.Y, labelWidth_, labelHeight_), 4.5,
                                  4.5);
        painter_->restore();
    }
    ++labelsPrinted_;
    NextCell();
}

void TPreviewDedicatePrint::NextCell()
{
    if (walker_.Next())
        NewPage();
}

void TPreviewDedicatePrint::NewPage()
{
    ResetPosition();
    ++page_;
}

bool TPreviewDedicatePrint::NewCopy()
{
    labelsPrinted_ = 0;
    return false;
}

void TPreviewDedicatePrint::SkipJumpLabels()
{
    for (int i = JobJumpLabels(*Manager(), walker_.Geometry().PerPage()); i > 0; --i)
        NextCell();
}

void TPreviewDedicatePrint::EndJob()
{
    endPainter();
    pageImage_ = nullptr;
    pages_.Publish();
}

int TPreviewDedicatePrint::LabelDone()
{
    ++progressCount_;
    TResultSetManager* rs = Manager()->ResultSet();
    progress_ = ProgressPercent(progressCount_, rs ? rs->RecordCount() : 0);
    return progress_;
}

bool TPreviewDedicatePrint::MustStop(bool abort) { return MaxPrintReached(abort, labelsPrinted_); }

// ------------------------------------------------------------ without data

bool TPreviewDedicatePrintNoDB::Setup()
{
    SetRange(1, 1, false);
    return true;
}

int TPreviewDedicatePrintNoDB::LabelDone()
{
    ++progressCount_;
    progress_ = ProgressPercent(progressCount_, std::max(1, Manager()->Label()->Page().GetLabelCount()));
    return progress_;
}
