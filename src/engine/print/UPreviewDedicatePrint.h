#pragma once

// The print preview target: labels drawn into page images at the screen
// resolution for the preview window, with a light frame around each cell.

#include "UFrmPrintPreviewDialog.h"
#include "UPageLayout.h"
#include "UPrintManQuorvel.h"

#include <QImage>
#include <QSize>

#include <deque>
#include <memory>
#include <vector>

class QPainter;

// The preview window's page list as the preview target sees it.
class TPreviewPageSink {
public:
    virtual ~TPreviewPageSink() = default;
    // The resolution of the pages and the page's size as laid out.
    virtual void SetPageFormat(int resolution, double pageHeightMm, double pageWidthMm) = 0;
    // Size in pixels of one page image of the preview control.
    virtual QSize PageSizePixels() const = 0;
    // Adds a white page image to the collection; it stays valid until
    // Publish.
    virtual QImage& AddPage() = 0;
    // Hands the collected page images to the preview control and empties
    // the collection.
    virtual void Publish() = 0;
};

// The page list without a window: pages sized from the page format, kept
// in memory.
class TPreviewPageList : public TPreviewPageSink {
public:
    void SetPageFormat(int resolution, double pageHeightMm, double pageWidthMm) override;
    QSize PageSizePixels() const override { return size_; }
    QImage& AddPage() override;
    void Publish() override;

    int Resolution() const { return resolution_; }
    // What the control shows after the last Publish.
    const std::vector<QImage>& Pages() const { return pages_; }
    int PendingCount() const { return int(pending_.size()); }

private:
    int resolution_ = 96;
    QSize size_;
    std::deque<QImage> pending_;
    std::vector<QImage> pages_;
};

class TPreviewDedicatePrint : public TBaseDedicatePrint {
public:
    // Neither is owned; without a range link the real window is shown.
    explicit TPreviewDedicatePrint(TPreviewPageSink& pages, TPageRangeDialogLink* rangeDialog = nullptr);
    ~TPreviewDedicatePrint() override;

    QString ClassName() const override { return QStringLiteral("TPreviewDedicatePrint"); }
    int GetProgress() override { return progress_; }
    void Prepare() override;
    void PrintLabel(TLabelBody& body) override;
    void StartJob() override;
    void EndJob() override;
    int LabelDone() override;
    bool NewCopy() override;
    bool Setup() override;
    bool MustStop(bool abort) override;
    bool UsesCells() const override { return true; }
    void NextCell() override;

    int PageNumber() const { return page_; }
    bool AllPages() const { return allPages_; }
    int FirstPage() const { return firstPage_; }
    int LastPage() const { return lastPage_; }

protected:
    void NewPage();
    void ResetPosition();
    void AddPreviewPage();
    void SetClip();
    void ClearClip();
    void SkipJumpLabels();
    void SetRange(int first, int last, bool all);

    int progressCount_ = 0;
    int progress_ = 0;
    int pageCount_ = 1;
    std::unique_ptr<TPageRangeModel> range_; // between Prepare and Setup

private:
    bool pageDrawn(int page) const { return allPages_ || (page >= firstPage_ && page <= lastPage_); }
    void endPainter();

    TPreviewPageSink& pages_;
    TPageRangeDialogLink* rangeLink_;
    std::unique_ptr<TPageRangeDialog> ownRangeLink_;
    QImage* pageImage_ = nullptr;
    std::unique_ptr<QPainter> painter_;
    // The page drawn on the current image; 0 while nothing is. Another page
    // gets an image of its own when its first label is drawn.
    int imagePage_ = 0;
    TCellWalker walker_;
    TPrintOrigin margins_;
    int resolution_ = 96;
    int labelWidth_ = 0;
    int labelHeight_ = 0;
    int page_ = 1;
    int firstPage_ = 1;
    int lastPage_ = 1;
    bool allPages_ = true;
    std::int64_t labelsPrinted_ = 0;
};

// The preview of a label without data: page 1 only, no range window.
class TPreviewDedicatePrintNoDB : public TPreviewDedicatePrint {
public:
    using TPreviewDedicatePrint::TPreviewDedicatePrint;
    QString ClassName() const override { return QStringLiteral("TPreviewDedicatePrintNoDB"); }
    void Prepare() override {}
    bool Setup() override;
    int LabelDone() override;
};
