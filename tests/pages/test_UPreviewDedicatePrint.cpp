#include "PageFixture.h"

#include "UFuncs.h"
#include "UPreviewDedicatePrint.h"

using namespace pagetest;

namespace {

// The range window as a user would leave it.
class RangeChoice : public TPageRangeDialogLink {
public:
    bool Execute(TPageRangeModel& model) override
    {
        ++calls;
        seen = model;
        if (cancel)
            return false;
        model.AllPages = all;
        model.FromPage = from;
        model.ToPage = to;
        return true;
    }
    bool cancel = false;
    bool all = true;
    int from = 1;
    int to = 1;
    int calls = 0;
    TPageRangeModel seen;
};

// A preview whose Setup also asks the manager for two copies.
class TwoCopyPreview : public TPreviewDedicatePrint {
public:
    using TPreviewDedicatePrint::TPreviewDedicatePrint;
    bool Setup() override
    {
        Manager()->SetCopies(2);
        return TPreviewDedicatePrint::Setup();
    }
};

class PreviewPages : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        dpi = ScreenResolution();
        // 2 x 2 cells of 92.5 x 134.5 mm.
        sheet(2, 2, margins, 5, 4);
        marker(2, 2, 4);
        // Wide bars, so the symbol reads at the screen's resolution.
        code128(QStringLiteral("CODE"), {2, 10, 90, 40})->SetModule(0.8f);
    }
    int mm(double v) const { return MmToDevice(dpi, 1.0, v); }
    // Cell in pixels of the preview page, as the target lays it out.
    QRect cell(int col, int row) const
    {
        const int w = mm(92.5), h = mm(134.5);
        return QRect(mm(margins.Left) + col * (w + mm(5)), mm(margins.Top) + row * (h + mm(4)), w, h);
    }
    std::string barcode(const QImage& page, QRect c) const
    {
        return decode(page.copy(c.adjusted(0, mm(9), 0, -mm(80))));
    }
    bool hasLabel(const QImage& page, QRect c) const
    {
        return !inkBox(page, QRect(c.topLeft() + QPoint(1, 1), QSize(mm(7), mm(7)))).isEmpty();
    }

    int dpi = 96;
    TMargins margins{10, 10, 12, 12};
    TPreviewPageList list;
    RangeChoice range;
};

} // namespace

TEST_F(PreviewPages, PagesAtScreenResolutionWithLabelsInFramedCells)
{
    records(3);
    ASSERT_EQ(pm->Print(*doc, std::make_unique<TPreviewDedicatePrint>(list, &range)), 1);
    EXPECT_EQ(range.seen.Minimum(), 1);
    EXPECT_EQ(range.seen.Maximum(), 1);
    EXPECT_TRUE(range.seen.AllPages);

    ASSERT_EQ(list.Pages().size(), 1u);
    EXPECT_EQ(list.PendingCount(), 0);
    const QImage& page = list.Pages()[0];
    EXPECT_EQ(page.size(), QSize(mm(210), mm(297)));
    EXPECT_EQ(list.Resolution(), dpi);

    // Across the row first.
    const QRect cells[] = {cell(0, 0), cell(1, 0), cell(0, 1)};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QRect c = cells[i];
        const QRect m = inkBox(page, QRect(c.topLeft(), QSize(mm(7), mm(7))));
        EXPECT_NEAR(m.left(), c.left() + mm(2), 1);
        EXPECT_NEAR(m.top(), c.top() + mm(2), 1);
        EXPECT_EQ(barcode(page, c), "C" + std::to_string(i + 1));
        // The frame runs one pixel beyond the cell's right and bottom edge.
        const QRgb frame = qRgb(224, 224, 224);
        EXPECT_EQ(page.pixel(c.left() + c.width(), c.center().y()), frame);
        EXPECT_EQ(page.pixel(c.center().x(), c.top() + c.height()), frame);
        EXPECT_EQ(page.pixel(c.left(), c.center().y()), frame);
        // Rounded corners leave the corner pixel itself white.
        EXPECT_EQ(page.pixel(c.topLeft()), qRgb(255, 255, 255));
    }
    // No label, no frame.
    EXPECT_EQ(page.pixel(cell(1, 1).left(), cell(1, 1).center().y()), qRgb(255, 255, 255));
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 100);
}

TEST_F(PreviewPages, RangeStartsOnTheFirstImageAndLaterPagesAreNotDrawn)
{
    doc->PrintTopBottom = true;
    records(14); // 4 pages, the last with 2 labels
    range.all = false;
    range.from = 2;
    range.to = 3;
    ASSERT_EQ(pm->Print(*doc, std::make_unique<TPreviewDedicatePrint>(list, &range)), 1);
    EXPECT_EQ(range.seen.Maximum(), 4);
    ASSERT_EQ(list.Pages().size(), 2u);
    // Down the column first: the second label of a page is below the first.
    EXPECT_EQ(barcode(list.Pages()[0], cell(0, 0)), "C5");
    EXPECT_EQ(barcode(list.Pages()[0], cell(0, 1)), "C6");
    EXPECT_EQ(barcode(list.Pages()[0], cell(1, 0)), "C7");
    EXPECT_EQ(barcode(list.Pages()[1], cell(1, 1)), "C12");
}

TEST_F(PreviewPages, OneCopyOnlyAndStaticLabelsOnTheFirstPageOnly)
{
    records(3);
    ASSERT_EQ(pm->Print(*doc, std::make_unique<TwoCopyPreview>(list, &range)), 1);
    ASSERT_EQ(list.Pages().size(), 1u);
    EXPECT_FALSE(hasLabel(list.Pages()[0], cell(1, 1)));
    pm->Finish();

    // Without data: no range window, 10 labels would fill three pages.
    doc->Body().Clear();
    marker(2, 2, 4);
    doc->RepeatPrintTimes = 10;
    range.calls = 0;
    progress.clear();
    ASSERT_EQ(pm->PrintStatic(*doc, std::make_unique<TPreviewDedicatePrintNoDB>(list, &range)), 1);
    EXPECT_EQ(range.calls, 0);
    ASSERT_EQ(list.Pages().size(), 1u);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(hasLabel(list.Pages()[0], cell(i % 2, i / 2))) << i;
    for (int p : progress) {
        EXPECT_GE(p, -1);
        EXPECT_LE(p, 100);
    }
}

TEST_F(PreviewPages, MoreLabelsThanCountedGetPagesOfTheirOwn)
{
    records(4);
    // The query runs again for the job after the window counted one page.
    TPageRangeDialogLink* inner = &range;
    struct Growing : TPageRangeDialogLink {
        TPageRangeDialogLink* inner;
        std::function<void()> grow;
        bool Execute(TPageRangeModel& m) override
        {
            grow();
            return inner->Execute(m);
        }
    } growing;
    growing.inner = inner;
    growing.grow = [this] {
        for (int i = 0; i < 3; ++i)
            addRecord();
    };
    ASSERT_EQ(pm->Print(*doc, std::make_unique<TPreviewDedicatePrint>(list, &growing)), 1);
    EXPECT_EQ(range.seen.Maximum(), 1);
    ASSERT_EQ(list.Pages().size(), 2u);
    EXPECT_EQ(barcode(list.Pages()[0], cell(1, 1)), "C4");
    EXPECT_EQ(barcode(list.Pages()[1], cell(0, 1)), "C7");
}

TEST_F(PreviewPages, CancelledRangeWindowShowsNothing)
{
    records(3);
    range.cancel = true;
    EXPECT_EQ(pm->Print(*doc, std::make_unique<TPreviewDedicatePrint>(list, &range)), 0);
    EXPECT_TRUE(list.Pages().empty());
    EXPECT_EQ(list.PendingCount(), 0);
}

TEST_F(PreviewPages, DesignPreviewOnlyPreparesTheCurrentRecord)
{
    records(1);
    auto* name = field(QStringLiteral("NAME"), {10, 1, 45, 8});
    ASSERT_EQ(pm->Print(*doc, std::make_unique<TDesignPreviewDedicatePrint>()), 1);
    // The objects hold the record's values; nothing is drawn anywhere.
    EXPECT_EQ(name->ParsedText, QStringLiteral("N1"));
    EXPECT_TRUE(list.Pages().empty());
}
