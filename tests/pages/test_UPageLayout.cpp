#include "UFrmPrintPreviewDialog.h"
#include "UPage.h"
#include "UPageLayout.h"

#include <QApplication>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <vector>

TEST(CellWalker, VisitsCellsInPrintDirectionAndReportsFullPages)
{
    TCellGeometry g;
    g.LabelWidth = 100;
    g.LabelHeight = 50;
    g.SpacingHorz = 10;
    g.SpacingVert = 5;
    g.Across = 2;
    g.Down = 3;
    struct Case {
        bool topBottom;
        std::vector<QPoint> cells;
    };
    const QPoint s(-7, -9); // minus the printer's offset
    const Case cases[] = {
        {false, {{0, 0}, {110, 0}, {0, 55}, {110, 55}, {0, 110}, {110, 110}}},
        {true, {{0, 0}, {0, 55}, {0, 110}, {110, 0}, {110, 55}, {110, 110}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topBottom ? "top to bottom" : "across");
        g.TopBottom = c.topBottom;
        TCellWalker w;
        w.Reset(g, s);
        for (int round = 0; round < 2; ++round) {
            for (size_t i = 0; i < c.cells.size(); ++i) {
                EXPECT_EQ(w.Cell(), s + c.cells[i]) << i;
                EXPECT_EQ(w.CellsOnPage(), int(i));
                // Only the move past the last cell ends the page.
                EXPECT_EQ(w.Next(), i + 1 == c.cells.size()) << i;
            }
            EXPECT_EQ(w.Cell(), s);
        }
    }
}

TEST(CellWalker, GeometryFollowsTheLaidOutPageAndPageCountsStayPositive)
{
    TPage p;
    p.Width = 100;
    p.Height = 200;
    p.LabelsAcross = 2;
    p.LabelsDown = 4;
    p.Margins = {5, 5, 10, 10};
    p.SpacingHorz = 10;
    p.SpacingVert = 0;
    TCellGeometry g = TCellGeometry::FromPage(p, 254, true); // 10 dots per mm
    EXPECT_EQ(g.Across, 2);
    EXPECT_EQ(g.Down, 4);
    EXPECT_EQ(g.LabelWidth, 400);
    EXPECT_EQ(g.LabelHeight, 450);
    EXPECT_EQ(g.SpacingHorz, 100);
    p.Orientation = 1; // landscape exchanges the directions
    g = TCellGeometry::FromPage(p, 254, true);
    EXPECT_EQ(g.Across, 4);
    EXPECT_EQ(g.Down, 2);
    EXPECT_EQ(g.SpacingVert, 100);
    EXPECT_EQ(MarginsOrigin(p, 254).Left, 100); // the stored top margin

    const std::tuple<long long, int, int> pages[] = {{0, 4, 1}, {-5, 4, 1}, {4, 4, 1}, {5, 4, 2}, {9, 0, 9},
                                                     {8LL << 32, 1, INT32_MAX}};
    for (auto [labels, perPage, expected] : pages)
        EXPECT_EQ(PagesForLabels(labels, perPage), expected) << labels << "/" << perPage;
    const std::tuple<int, int, int> jumps[] = {{3, 4, 3}, {4, 4, 3}, {1000000000, 4, 3}, {-2, 4, 0}, {5, 0, 0}};
    for (auto [jump, perPage, expected] : jumps)
        EXPECT_EQ(ClampedJumpLabels(jump, perPage), expected) << jump << "/" << perPage;
}

TEST(PageRangeWindow, RangeRulesInTheModelAndTheWindow)
{
    TPageRangeModel m;
    m.SetLimits(1, 5);
    m.FromPage = 4;
    m.ToPage = 2;
    m.EnterPageBox();
    EXPECT_FALSE(m.AllPages);
    m.Accept();
    EXPECT_EQ(m.FromPage, 2);
    EXPECT_EQ(m.ToPage, 2);

    TFrmPrintPreviewDialog w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Previsualizar Impressão"));
    TPageRangeModel in;
    in.SetLimits(1, 5);
    in.FromPage = 1;
    in.ToPage = 5;
    w.Load(in);
    EXPECT_TRUE(w.optAllPages->isChecked());
    EXPECT_EQ(w.sedtToPage->maximum(), 5);
    EXPECT_EQ(w.sedtFromPage->minimum(), 1);
    w.show();
    w.activateWindow();
    // Entering a page box chooses "Páginas".
    w.sedtFromPage->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(w.optInterval->isChecked());
    w.sedtFromPage->setValue(4);
    w.sedtToPage->setValue(3);
    TPageRangeModel out;
    w.Store(out);
    EXPECT_FALSE(out.AllPages);
    EXPECT_EQ(out.FromPage, 3);
    EXPECT_EQ(out.ToPage, 3);
}
