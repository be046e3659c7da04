#include "PageFixture.h"

#include <QFileInfo>

using namespace pagetest;

namespace {

constexpr int kDpi = 150; // rasterising resolution

struct CellPos {
    double x, y; // millimetres from the sheet's corner
};

class PrinterPages : public PageTest {
protected:
    // The standard sheet: A4, 3 x 7 labels of 60 x 36.43 mm.
    void standardLabel()
    {
        sheet(3, 7, margins, 5, 3);
        marker(2, 2, 4);
        field(QStringLiteral("NAME"), {10, 1, 45, 8});
        code128(QStringLiteral("CODE"), {2, 10, 58, 30});
    }
    CellPos cellOf(int col, int row) const
    {
        const double h = (297 - margins.Top - margins.Bottom - 6 * 3) / 7.0;
        return {margins.Left + col * 65.0, margins.Top + row * (h + 3)};
    }
    // Where the cell's marker printed, in millimetres; nullopt when the cell
    // is blank.
    static std::optional<QRectF> markerAt(const QImage& page, CellPos c, int dpi = kDpi)
    {
        const QRect box = inkBox(page, QRect(px(c.x + 0.5, dpi), px(c.y + 0.5, dpi), px(7, dpi), px(7, dpi)));
        if (box.isEmpty())
            return std::nullopt;
        const double k = 25.4 / dpi;
        return QRectF(box.left() * k, box.top() * k, box.width() * k, box.height() * k);
    }
    static std::string barcodeAt(const QImage& page, CellPos c, int dpi = kDpi)
    {
        return decode(page.copy(px(c.x, dpi), px(c.y + 9, dpi), px(60, dpi), px(22, dpi)));
    }
    void expectLabel(const QImage& page, CellPos c, int id, const char* what, int dpi = kDpi)
    {
        SCOPED_TRACE(std::string(what) + " id " + std::to_string(id));
        const auto m = markerAt(page, c, dpi);
        ASSERT_TRUE(m.has_value());
        EXPECT_NEAR(m->left(), c.x + 2, 0.6);
        EXPECT_NEAR(m->top(), c.y + 2, 0.6);
        EXPECT_NEAR(m->width(), 4, 0.5);
        EXPECT_EQ(barcodeAt(page, c, dpi), "C" + std::to_string(id));
    }
    std::unique_ptr<TPrinterDedicatePrint> target() { return std::make_unique<TPrinterDedicatePrint>(&dialog); }

    TMargins margins{10, 10, 12, 12};
    QString pdf = tmp.file(QStringLiteral("out.pdf"));
    PdfDialog dialog{pdf};
};

} // namespace

TEST_F(PrinterPages, EveryRecordPrintsInItsCellAcrossTheRowsOfEachSheet)
{
    standardLabel();
    records(50);
    auto t = target();
    TPrinterDedicatePrint* printer = t.get();
    ASSERT_EQ(pm->Print(*doc, std::move(t)), 1);

    // The dialog offered the job's 3 pages.
    EXPECT_EQ(dialog.calls, 1);
    EXPECT_EQ(dialog.seen.MinPage, 1);
    EXPECT_EQ(dialog.seen.MaxPage, 3);
    EXPECT_EQ(dialog.seen.ToPage, 3);
    EXPECT_EQ(printer->Printer().docName(), QStringLiteral("Ravuna Etiquetas"));

    const std::vector<QImage> pages = rasterise(pdf, kDpi);
    ASSERT_EQ(pages.size(), 3u);
    for (int i = 0; i < 50; ++i) {
        const int cell = i % 21;
        expectLabel(pages[size_t(i / 21)], cellOf(cell % 3, cell / 3), i + 1, "cell");
    }
    // The text sits where its object is, measured from the printed marker.
    const auto m = markerAt(pages[0], cellOf(1, 2));
    const QRect text = inkBox(pages[0], QRect(px(cellOf(1, 2).x + 9.5, kDpi), px(cellOf(1, 2).y + 0.5, kDpi),
                                              px(50, kDpi), px(8, kDpi)));
    ASSERT_FALSE(text.isEmpty());
    EXPECT_NEAR(text.left() * 25.4 / kDpi - m->left(), 8, 0.7);
    EXPECT_GT(text.top() * 25.4 / kDpi, m->top() - 1.5);
    // The partial last page holds 8 labels; the rest of its cells are blank.
    for (int cell = 8; cell < 21; ++cell)
        EXPECT_FALSE(markerAt(pages[2], cellOf(cell % 3, cell / 3)).has_value()) << cell;

    // One progress step per record, within 0..100, ending at 100.
    ASSERT_FALSE(progress.empty());
    for (size_t i = 1; i < progress.size(); ++i) {
        EXPECT_GE(progress[i], progress[i - 1]);
        EXPECT_LE(progress[i], 100);
        EXPECT_GE(progress[i], 0);
    }
    EXPECT_EQ(progress.back(), 100);
}

TEST_F(PrinterPages, PageRangeAndCopiesPrintOnlyTheChosenSheetsOncePerCopy)
{
    standardLabel();
    doc->PrintTopBottom = true;
    records(50);
    dialog.range = true;
    dialog.from = 2;
    dialog.to = 3;
    dialog.copies = 2;
    auto t = target();
    TPrinterDedicatePrint* printer = t.get();
    ASSERT_EQ(pm->Print(*doc, std::move(t)), 1);

    // The manager prints the copies; the printer's own count stays 1.
    EXPECT_EQ(pm->Copies(), 2);
    EXPECT_EQ(printer->Printer().copyCount(), 1);
    EXPECT_FALSE(printer->AllPages());

    // Page 1 is walked without a sheet; pages 2 and 3 of each copy print.
    const std::vector<QImage> pages = rasterise(pdf, kDpi);
    ASSERT_EQ(pages.size(), 4u);
    for (int copy = 0; copy < 2; ++copy) {
        const QImage& second = pages[size_t(copy * 2)];
        const QImage& third = pages[size_t(copy * 2 + 1)];
        // Down the columns: the 7th label of a page closes its first column.
        expectLabel(second, cellOf(0, 0), 22, "page 2 first");
        expectLabel(second, cellOf(0, 6), 28, "page 2 column end");
        expectLabel(second, cellOf(1, 0), 29, "page 2 next column");
        expectLabel(second, cellOf(2, 6), 42, "page 2 last");
        expectLabel(third, cellOf(0, 0), 43, "page 3 first");
        expectLabel(third, cellOf(1, 0), 50, "page 3 last");
        EXPECT_FALSE(markerAt(third, cellOf(1, 1)).has_value());
    }
}

TEST_F(PrinterPages, JumpLabelsLeaveCellsBlankAndAreKeptWithinOnePage)
{
    // Blank cells given directly, and by a constant far beyond the page.
    struct Case {
        bool byConstant;
        int jump;
        QString constant;
    };
    const Case cases[] = {{false, 3, {}}, {true, 0, QStringLiteral("1000000000")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.byConstant ? "constant" : "plain");
        doc->Body().Clear();
        sheet(2, 2, margins, 5, 5);
        marker(2, 2, 4);
        code128(QStringLiteral("CODE"), {2, 10, 58, 30});
        doc->JumpLabels = c.jump;
        doc->JumpLabelsByConstant = c.byConstant;
        doc->JumpLabelsConstant = c.constant;
        if (nextId == 0)
            records(2);
        ASSERT_EQ(pm->Print(*doc, target()), 1);
        pm->Finish();
        const double w = (210 - margins.Left - margins.Right - 5) / 2.0;
        const double h = (297 - margins.Top - margins.Bottom - 5) / 2.0;
        const std::vector<QImage> pages = rasterise(pdf, kDpi);
        ASSERT_EQ(pages.size(), 2u);
        const CellPos fourth{margins.Left + w + 5, margins.Top + h + 5};
        const CellPos first{margins.Left, margins.Top};
        expectLabel(pages[0], fourth, 1, "fourth cell");
        EXPECT_FALSE(markerAt(pages[0], first).has_value());
        expectLabel(pages[1], first, 2, "next sheet");
    }
}

TEST_F(PrinterPages, LabelsBeyondTheFirstCountStillGetSheetsOfTheirOwn)
{
    // The query runs again for the job after the dialog counted 4 labels
    // (one sheet); by then it returns 9.
    sheet(2, 2, margins, 5, 5);
    marker(2, 2, 4);
    code128(QStringLiteral("CODE"), {2, 10, 58, 30});
    records(4);
    dialog.onExecute = [this] {
        for (int i = 0; i < 5; ++i)
            addRecord();
    };
    ASSERT_EQ(pm->Print(*doc, target()), 1);
    EXPECT_EQ(dialog.seen.MaxPage, 1);
    const std::vector<QImage> pages = rasterise(pdf, kDpi);
    ASSERT_EQ(pages.size(), 3u);
    const double w = (210 - margins.Left - margins.Right - 5) / 2.0;
    expectLabel(pages[0], {margins.Left + w + 5, margins.Top}, 2, "sheet 1");
    expectLabel(pages[1], {margins.Left, margins.Top}, 5, "sheet 2");
    expectLabel(pages[2], {margins.Left, margins.Top}, 9, "sheet 3");
    for (int p : progress) {
        EXPECT_GE(p, 0);
        EXPECT_LE(p, 100);
    }
}

TEST_F(PrinterPages, DebugImagesRecordPagesButNeverReachThePrintedSheet)
{
    settings["debug-buffer-images"] = true;
    standardLabel();
    records(50);
    dialog.range = true;
    dialog.from = 2;
    dialog.to = 2;
    const QString folder = home().path() + QStringLiteral("/Pelmoric Ravuna/debug-imgs/");
    QDir(folder).removeRecursively();
    ASSERT_EQ(pm->Print(*doc, target()), 1);

    // The printed sheet is page 2, intact.
    const std::vector<QImage> pages = rasterise(pdf, kDpi);
    ASSERT_EQ(pages.size(), 1u);
    expectLabel(pages[0], cellOf(0, 0), 22, "printed");
    expectLabel(pages[0], cellOf(2, 6), 42, "printed");

    // Finished pages are saved; the unfinished last one is not.
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("page-1.png")));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("page-3.png")));
    const QImage second(folder + QStringLiteral("page-2.png"));
    // At the printer's resolution, from the sheet's corner.
    ASSERT_NEAR(second.width(), px(210, dialog.resolution), 1);
    expectLabel(second, cellOf(0, 0), 22, "debug page 2", dialog.resolution);
    EXPECT_TRUE(inkBox(QImage(folder + QStringLiteral("page-1.png")), QRect(0, 0, 100000, 100000)).isEmpty());
}

TEST_F(PrinterPages, LandscapeSheetsPlaceCellsFromTheSheetCornerWhateverThePrinterMargins)
{
    doc->Page().Orientation = 1;
    doc->Page().LabelsAcross = 2; // as stored: down the portrait sheet
    doc->Page().LabelsDown = 3;
    doc->Page().Margins = {8, 6, 14, 4}; // left, right, top, bottom as stored
    marker(2, 2, 4);
    code128(QStringLiteral("CODE"), {2, 10, 58, 30});
    records(4);
    dialog.printerMargins = QMarginsF(3, 9, 6, 4);
    ASSERT_EQ(pm->Print(*doc, target()), 1);
    const std::vector<QImage> pages = rasterise(pdf, kDpi);
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_GT(pages[0].width(), pages[0].height());
    // Laid out: 297 x 210, margins left 14, top 8; 3 across, 2 down.
    const TPage& p = doc->Page();
    const double w = p.GetLabelWidth();
    const double h = p.GetLabelHeight();
    expectLabel(pages[0], {14, 8}, 1, "first");
    expectLabel(pages[0], {14 + w, 8}, 2, "second");
    expectLabel(pages[0], {14, 8 + h}, 4, "next row");
}

TEST_F(PrinterPages, CancelledDialogPrintsNothing)
{
    standardLabel();
    records(3);
    dialog.cancel = true;
    EXPECT_EQ(pm->Print(*doc, target()), 0);
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

TEST_F(PrinterPages, StaticJobStopsAtTheLabelMaximum)
{
    sheet(3, 7, margins, 5, 3);
    marker(2, 2, 4);
    doc->RepeatPrintTimes = 30;
    doc->UseMaxPrint = true;
    doc->MaxPrint = 5;
    auto t = std::make_unique<TPrinterDedicatePrintNoDB>(&dialog);
    ASSERT_EQ(pm->PrintStatic(*doc, std::move(t)), 1);
    // 30 labels would need two sheets.
    EXPECT_EQ(dialog.seen.MaxPage, 2);
    const std::vector<QImage> pages = rasterise(pdf, kDpi);
    ASSERT_EQ(pages.size(), 1u);
    int printed = 0;
    for (int cell = 0; cell < 21; ++cell)
        printed += markerAt(pages[0], cellOf(cell % 3, cell / 3)).has_value();
    EXPECT_EQ(printed, 5);
    for (int p : progress) {
        EXPECT_GE(p, 0);
        EXPECT_LE(p, 100);
    }
}

TEST_F(PrinterPages, FailureInsideALabelAbandonsThePrinterJob)
{
    sheet(3, 7, margins, 5, 3);
    marker(2, 2, 4);
    // A name is no valid EAN-13 value: the barcode engine refuses it.
    code128(QStringLiteral("NAME"), {2, 10, 58, 30})->SetKind(bkEAN13);
    records(3);
    auto t = target();
    TPrinterDedicatePrint* printer = t.get();
    EXPECT_THROW(pm->Print(*doc, std::move(t)), std::exception);
    // The job was abandoned: the printer is released and no file of the
    // labels drawn so far is left as if the job had printed.
    EXPECT_NE(printer->Printer().printerState(), QPrinter::Active);
    EXPECT_FALSE(QFileInfo::exists(pdf));
}
