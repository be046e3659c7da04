#include "IniFile.h"
#include "TestSupport.h"
#include "UPageSettingsModel.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <optional>

namespace {

TPageDefaults sheet(double w, double h, int across, int down, double sx, double sy, int orientation = 0)
{
    TPageDefaults p;
    p.Width = w;
    p.Height = h;
    p.LabelsAcross = across;
    p.LabelsDown = down;
    p.SpacingHorz = sx;
    p.SpacingVert = sy;
    p.Orientation = orientation;
    return p;
}

struct Told {
    QString text;
    bool error;
};

struct Fixture {
    testsupport::TempDir dir;
    QString file = dir.file(QStringLiteral("pages.ini"));
    std::vector<Told> told;
    TPageSettingsModel::TTell tell = [this](const QString& t, bool e) { told.push_back({t, e}); };
    static TPageSettingsModel::TAskName answer(std::optional<QString> name)
    {
        return [name] { return name; };
    }
};

} // namespace

TEST(PageSettingsModel, CaptionAndDrawnSizeFollowTheSheetAndItsOrientation)
{
    struct Case {
        TPageDefaults values;
        const char* locale;
        const char* caption;
        double drawnW, drawnH;
        int across, down;
    } cases[] = {
        {sheet(100, 50, 2, 1, 4, 0), "C", "L: 48.00 mm / A: 50.00 mm (x2)", 100, 50, 2, 1},
        {sheet(100, 50, 2, 1, 4, 0), "pt_BR", "L: 48,00 mm / A: 50,00 mm (x2)", 100, 50, 2, 1},
        // Turned a quarter: the page stands 50 wide and 100 high, the two
        // labels one above the other with the horizontal spacing between.
        {sheet(100, 50, 2, 1, 4, 0, 1), "C", "L: 50.00 mm / A: 48.00 mm (x2)", 50, 100, 1, 2},
        {sheet(210, 297, 3, 4, 2, 1), "C", "L: 68.67 mm / A: 73.50 mm (x12)", 210, 297, 3, 4},
        // Spacing wider than the sheet: shown as it comes out.
        {sheet(10, 10, 2, 1, 30, 0), "C", "L: -10.00 mm / A: 10.00 mm (x2)", 10, 10, 2, 1},
        // No digit grouping in large sizes.
        {sheet(2500, 1200, 1, 1, 0, 0), "C", "L: 2500.00 mm / A: 1200.00 mm (x1)", 2500, 1200, 1, 1},
    };
    for (const Case& c : cases) {
        const TPagePreviewGeometry g = PagePreviewGeometry(c.values, {kPreviewWidth, kPreviewHeight});
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(PageSizeCaption(g, QLocale(QString::fromLatin1(c.locale))), QString::fromLatin1(c.caption));
        EXPECT_DOUBLE_EQ(g.PageWidth, c.drawnW);
        EXPECT_DOUBLE_EQ(g.PageHeight, c.drawnH);
        EXPECT_EQ(g.Across, c.across);
        EXPECT_EQ(g.Down, c.down);
        EXPECT_EQ(g.Count(), c.across * c.down);
    }
}

TEST(PageSettingsModel, LandscapeTurnsTheMarginsAQuarter)
{
    TPageDefaults p = sheet(100, 50, 1, 1, 0, 0, 1);
    p.Margins = {1, 2, 3, 4}; // left, right, top, bottom as entered
    const TPagePreviewGeometry g = PagePreviewGeometry(p, {kPreviewWidth, kPreviewHeight});
    // Drawn left = top (3), right = bottom (4), top = right (2), bottom = left (1).
    EXPECT_DOUBLE_EQ(g.LabelWidth, 50 - 3 - 4);
    EXPECT_DOUBLE_EQ(g.LabelHeight, 100 - 2 - 1);
}

TEST(PageSettingsModel, SheetGeometryInPixels)
{
    // 100 x 50 on 230 x 254: the width decides, s = 100 / 220 mm per pixel.
    const TPagePreviewGeometry g = PagePreviewGeometry(sheet(100, 50, 2, 1, 4, 0), {230, 254});
    EXPECT_DOUBLE_EQ(g.Scale, 100.0 / 220);
    // x0 = (115 - 110) * s + 1 mm, y0 = (127 - 55) * s + 1 mm.
    const double s = g.Scale;
    const auto px = [s](double v) { return int(std::lround(v / s)); };
    const double x0 = 5 * s + 1, y0 = 72 * s + 1;
    EXPECT_EQ(g.Sheet, CornerRect(px(x0), px(y0), px(x0 + 100), px(y0 + 50)));
    EXPECT_EQ(g.Shadow, CornerRect(px(x0), px(y0), px(x0 + 100) + 2, px(y0 + 50) + 2));
    // The second cell starts one label and one spacing to the right.
    EXPECT_EQ(g.Cell(1, 0).Frame.left(), px(x0 + 48 + 4));
    EXPECT_EQ(g.Cell(0, 0).Back, g.Cell(0, 0).Frame.adjusted(-1, -1, 1, 1));

    // A tall sheet: the height decides.
    EXPECT_DOUBLE_EQ(PagePreviewGeometry(sheet(50, 300, 1, 1, 0, 0), {230, 254}).Scale, 300.0 / 244);
}

TEST(PageSettingsModel, OnlyTheCellsOnTheImageAreDrawnAndSubPixelCellsAsOneBlock)
{
    // Every cell drawn one by one, as the sheet drawing describes it.
    const auto everyCell = [](const TPagePreviewGeometry& g, QImage& image) {
        image.fill(QColor(240, 240, 240));
        QPainter p(&image);
        p.fillRect(g.Shadow, QColor(192, 192, 192));
        p.fillRect(g.Sheet, QColor(245, 245, 255));
        p.setPen(QPen(QColor(128, 128, 128), 0));
        p.drawRect(g.Sheet.adjusted(0, 0, -1, -1));
        QPen dotted(QColor(128, 128, 128), 0);
        dotted.setDashPattern({1, 1});
        for (int row = 0; row < g.Down; ++row)
            for (int col = 0; col < g.Across; ++col) {
                const TPagePreviewCell c = g.Cell(col, row);
                p.fillRect(c.Back.normalized(), Qt::white);
                const QRect f = c.Frame.normalized();
                if (f.width() >= 1 && f.height() >= 1) {
                    p.setPen(dotted);
                    p.drawRect(f.adjusted(0, 0, -1, -1));
                }
            }
        const QRect m = g.MarginFrame.normalized();
        p.setPen(QPen(Qt::white, 0));
        p.drawRect(m.adjusted(0, 0, -1, -1));
        QPen red(Qt::red, 0);
        red.setDashPattern({1, 1});
        p.setPen(red);
        p.drawRect(m.adjusted(0, 0, -1, -1));
    };
    TPageDefaults wide = sheet(100, 50, 3, 2, 10, 10);
    TPageDefaults crowded = sheet(210, 297, 60, 80, 0.5, 0.5);
    TPageDefaults negative = sheet(100, 100, 40, 3, 0, 0); // margins wider than the sheet
    negative.Margins = {150, 150, 0, 0};
    for (const TPageDefaults& v : {wide, crowded, negative}) {
        const TPagePreviewGeometry g = PagePreviewGeometry(v, {kPreviewWidth, kPreviewHeight});
        ASSERT_FALSE(g.CellsBelowAPixel());
        QImage drawn(kPreviewWidth, kPreviewHeight, QImage::Format_RGB32);
        DrawPagePreview(drawn, g, QColor(240, 240, 240));
        QImage reference(kPreviewWidth, kPreviewHeight, QImage::Format_RGB32);
        everyCell(g, reference);
        EXPECT_EQ(drawn, reference) << v.LabelsAcross << " x " << v.LabelsDown;
    }

    // 9999 x 9999 labels: far below a pixel each, drawn as one white block
    // inside the sheet.
    const TPagePreviewGeometry g = PagePreviewGeometry(sheet(210, 297, 9999, 9999, 0, 0), {230, 254});
    EXPECT_TRUE(g.CellsBelowAPixel());
    EXPECT_EQ(g.Count(), int64_t(9999) * 9999);
    EXPECT_TRUE(g.Sheet.adjusted(-1, -1, 1, 1).contains(g.CellBlock()));
    QImage image(kPreviewWidth, kPreviewHeight, QImage::Format_RGB32);
    DrawPagePreview(image, g, QColor(240, 240, 240));
    EXPECT_EQ(image.pixelColor(g.Sheet.center()), QColor(Qt::white));
    EXPECT_EQ(PageSizeCaption(g, QLocale::c()), QStringLiteral("L: 0.02 mm / A: 0.03 mm (x99980001)"));
}

TEST(PageSettingsModel, DrawingUsesTheSheetColours)
{
    QImage image(kPreviewWidth, kPreviewHeight, QImage::Format_RGB32);
    TPageDefaults values = sheet(100, 50, 2, 1, 10, 0);
    values.Margins = {5, 5, 5, 5};
    const TPagePreviewGeometry g = PagePreviewGeometry(values, image.size());
    DrawPagePreview(image, g, QColor(240, 240, 240));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(240, 240, 240));
    // Between the two cells the sheet shows; inside a cell white; the
    // shadow under the right and bottom edges.
    const int gapX = (g.Cell(0, 0).Frame.right() + g.Cell(1, 0).Frame.left()) / 2;
    EXPECT_EQ(image.pixelColor(gapX, g.Sheet.center().y()), QColor(245, 245, 255));
    EXPECT_EQ(image.pixelColor(g.Cell(0, 0).Frame.center()), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(g.Sheet.right() + 2, g.Sheet.center().y()), QColor(192, 192, 192));
    EXPECT_EQ(image.pixelColor(g.Sheet.left() + 3, g.Sheet.top()), QColor(128, 128, 128));
    // The margins dotted in red over a white line.
    const QColor a = image.pixelColor(g.MarginFrame.left() + 2, g.MarginFrame.top());
    const QColor b = image.pixelColor(g.MarginFrame.left() + 3, g.MarginFrame.top());
    EXPECT_TRUE((a == Qt::red && b == Qt::white) || (a == Qt::white && b == Qt::red)) << a.name().toStdString()
                                                                                      << b.name().toStdString();

    // Nothing at all for an empty sheet.
    QImage blank(kPreviewWidth, kPreviewHeight, QImage::Format_RGB32);
    DrawPagePreview(blank, PagePreviewGeometry(sheet(0, 50, 1, 1, 0, 0), blank.size()), Qt::gray);
    EXPECT_EQ(blank.pixelColor(115, 127), QColor(Qt::gray));
}

TEST(PageSettingsModel, FieldLimits)
{
    EXPECT_EQ(ClampPageSize(5), 10);
    EXPECT_EQ(ClampPageSize(10.5), 10.5);
    EXPECT_EQ(ClampPageSize(5000), 5000);
    EXPECT_EQ(ClampLabelCount(0), 1);
    EXPECT_EQ(ClampLabelCount(-3), 1);
    EXPECT_EQ(ClampLabelCount(40), 40);
    EXPECT_EQ(ClampMargin(-0.5), 0);
    EXPECT_EQ(ClampMargin(2.5), 2.5);
    // The upper limits are those a label file is read with, so whatever
    // the dialog hands out opens again.
    EXPECT_EQ(ClampPageSize(5000.5), kMaxPageSize);
    EXPECT_EQ(ClampPageSize(1e300), kMaxPageSize);
    EXPECT_EQ(ClampLabelCount(10000), kMaxLabelCount);
    EXPECT_EQ(ClampMargin(1e9), kMaxPageSize);
}

TEST(PageSettingsModel, PresetsComeInFileOrderWithDefaultsForBadKeys)
{
    Fixture f;
    testsupport::writeAll(f.file, "[Zeta]\r\nwidth=100\r\nheight=50,5\r\nhorz-labels=2\r\n"
                                  "[Alfa]\r\nwidth=abc\r\norientation=1\r\nspacing-horz=2.5\r\n"
                                  "[Vazio]\r\n");
    TPageSettingsModel m(f.file);
    EXPECT_EQ(m.BoxItems(), (QStringList{"< novo >", "Zeta", "Alfa", "Vazio"}));
    EXPECT_EQ(m.Selected(), 0);
    EXPECT_FALSE(m.CanRemove());
    EXPECT_DOUBLE_EQ(m.Preset(0).Height, 50.5);
    EXPECT_EQ(m.Preset(0).LabelsAcross, 2);
    EXPECT_EQ(m.Preset(0).LabelsDown, 1);
    EXPECT_DOUBLE_EQ(m.Preset(1).Width, 210);
    EXPECT_DOUBLE_EQ(m.Preset(1).Height, 297);
    EXPECT_EQ(m.Preset(1).Orientation, 1);
    EXPECT_DOUBLE_EQ(m.Preset(1).SpacingHorz, 2.5);
    EXPECT_DOUBLE_EQ(m.Preset(2).Width, 210);

    // Choosing a preset makes it the working values, name included.
    m.Select(1);
    EXPECT_TRUE(m.CanRemove());
    EXPECT_EQ(m.Working().Name, QStringLiteral("Zeta"));
    EXPECT_DOUBLE_EQ(m.Working().Width, 100);
    m.Working().Width = 77;
    m.Select(0);
    EXPECT_DOUBLE_EQ(m.Working().Width, 77) << "< novo > leaves the values alone";
}

TEST(PageSettingsModel, MissingOrEmptyFileGivesNovoAlone)
{
    Fixture f;
    EXPECT_EQ(TPageSettingsModel(f.file).BoxItems(), QStringList{"< novo >"});
    testsupport::writeAll(f.file, "");
    EXPECT_EQ(TPageSettingsModel(f.file).BoxItems(), QStringList{"< novo >"});
}

TEST(PageSettingsModel, SavingANewPresetWritesEveryKeyInOrder)
{
    Fixture f;
    TPageSettingsModel m(f.file);
    m.Working() = sheet(100, 50.25, 2, 3, 4, 1.5, 1);
    m.Working().Margins = {1, 2, 3, 4};
    ASSERT_TRUE(m.SavePreset(Fixture::answer(QStringLiteral("  Etiqueta A4 ")), f.tell));
    EXPECT_EQ(testsupport::readAll(f.file),
              "[Etiqueta A4]\r\nwidth=100\r\nheight=50.25\r\norientation=1\r\nmargin-left=1\r\nmargin-right=2\r\n"
              "margin-top=3\r\nmargin-bottom=4\r\nhorz-labels=2\r\nvert-labels=3\r\nspacing-horz=4\r\n"
              "spacing-vert=1.5\r\n");
    EXPECT_EQ(m.BoxItems(), (QStringList{"< novo >", "Etiqueta A4"}));
    EXPECT_EQ(m.Selected(), 1);
    EXPECT_TRUE(m.CanRemove());
    EXPECT_EQ(m.Working().Name, QStringLiteral("Etiqueta A4"));
    ASSERT_EQ(f.told.size(), 1u);
    EXPECT_EQ(f.told[0].text, QStringLiteral("Padrão salvo."));
    EXPECT_FALSE(f.told[0].error);

    // What was written reads back the same.
    TPageSettingsModel again(f.file);
    again.Select(1);
    EXPECT_DOUBLE_EQ(again.Working().Height, 50.25);
    EXPECT_DOUBLE_EQ(again.Working().Margins.Bottom, 4);
    EXPECT_EQ(again.Working().LabelsDown, 3);
    EXPECT_DOUBLE_EQ(again.Working().SpacingVert, 1.5);
}

TEST(PageSettingsModel, SavingWithAPresetSelectedRewritesItAndKeepsItSelected)
{
    Fixture f;
    testsupport::writeAll(f.file, "[A]\r\nwidth=100\r\n[B]\r\nwidth=120\r\n");
    TPageSettingsModel m(f.file);
    m.Select(1);
    m.Working().Width = 90;
    int asked = 0;
    ASSERT_TRUE(m.SavePreset([&] { ++asked; return std::optional<QString>("X"); }, f.tell));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(m.Selected(), 1);
    EXPECT_EQ(m.BoxItems(), (QStringList{"< novo >", "A", "B"}));
    EXPECT_DOUBLE_EQ(plat::IniFile(f.file).ReadFloat("A", "width", 0), 90);
    EXPECT_DOUBLE_EQ(plat::IniFile(f.file).ReadFloat("B", "width", 0), 120);
}

TEST(PageSettingsModel, ANewPresetUnderAnExistingNameUpdatesThatEntry)
{
    Fixture f;
    testsupport::writeAll(f.file, "[Rolo]\r\nwidth=100\r\n[B]\r\nwidth=120\r\n");
    TPageSettingsModel m(f.file);
    m.Working().Width = 60;
    ASSERT_TRUE(m.SavePreset(Fixture::answer(QStringLiteral("rolo")), f.tell));
    EXPECT_EQ(m.BoxItems(), (QStringList{"< novo >", "Rolo", "B"}));
    EXPECT_EQ(m.Selected(), 1);
    EXPECT_DOUBLE_EQ(m.Preset(0).Width, 60);
    EXPECT_EQ(plat::IniFile(f.file).ReadSections(), (QStringList{"Rolo", "B"}));
    EXPECT_DOUBLE_EQ(plat::IniFile(f.file).ReadFloat("Rolo", "width", 0), 60);
}

TEST(PageSettingsModel, NamesThatWouldBreakTheFileAreRefused)
{
    for (const char* bad : {"a[b", "a]b", "dois\nnomes", "x\ry", ";comentário"}) {
        Fixture f;
        TPageSettingsModel m(f.file);
        SCOPED_TRACE(bad);
        EXPECT_FALSE(m.SavePreset(Fixture::answer(QString::fromUtf8(bad)), f.tell));
        ASSERT_EQ(f.told.size(), 1u);
        EXPECT_TRUE(f.told[0].error);
        EXPECT_FALSE(QFile::exists(f.file));
        EXPECT_EQ(m.Selected(), 0);
    }
    // A ";" further in is an ordinary character.
    Fixture f;
    TPageSettingsModel m(f.file);
    EXPECT_TRUE(m.SavePreset(Fixture::answer(QStringLiteral("A; B")), f.tell));
    EXPECT_EQ(TPageSettingsModel(f.file).BoxItems(), (QStringList{"< novo >", "A; B"}));
}

TEST(PageSettingsModel, CancelledOrEmptyNameSavesNothingQuietly)
{
    for (std::optional<QString> answer : {std::optional<QString>(), std::optional<QString>(""),
                                          std::optional<QString>("   ")}) {
        Fixture f;
        TPageSettingsModel m(f.file);
        EXPECT_FALSE(m.SavePreset(Fixture::answer(answer), f.tell));
        EXPECT_TRUE(f.told.empty());
        EXPECT_FALSE(QFile::exists(f.file));
        EXPECT_EQ(m.BoxItems(), QStringList{"< novo >"});
    }
}

TEST(PageSettingsModel, RemoveErasesTheSelectedSectionOnly)
{
    Fixture f;
    testsupport::writeAll(f.file, "[A]\r\nwidth=100\r\n[B]\r\nwidth=120\r\n[C]\r\nwidth=130\r\n");
    TPageSettingsModel m(f.file);
    m.RemovePreset(f.tell); // "< novo >": nothing
    EXPECT_EQ(plat::IniFile(f.file).ReadSections(), (QStringList{"A", "B", "C"}));
    m.Select(2);
    m.RemovePreset(f.tell);
    EXPECT_EQ(m.BoxItems(), (QStringList{"< novo >", "A", "C"}));
    EXPECT_EQ(m.Selected(), 0);
    EXPECT_FALSE(m.CanRemove());
    EXPECT_EQ(plat::IniFile(f.file).ReadSections(), (QStringList{"A", "C"}));
    EXPECT_TRUE(f.told.empty());
}

TEST(PageSettingsModel, PageRoundTripKeepsTheWorkingName)
{
    Fixture f;
    testsupport::writeAll(f.file, "[A]\r\nwidth=100\r\n");
    TPageSettingsModel m(f.file);
    m.Select(1);
    TPage& p = m.Page();
    p.Width = 80;
    p.Height = 40;
    p.Orientation = 1;
    p.Margins = {1, 2, 3, 4};
    p.LabelsAcross = 3;
    p.LabelsDown = 2;
    p.SpacingHorz = 5;
    p.SpacingVert = 6;
    m.LoadFromPage();
    EXPECT_EQ(m.Selected(), 0);
    EXPECT_EQ(m.Working().Name, QStringLiteral("A"));
    EXPECT_DOUBLE_EQ(m.Working().Width, 80);
    EXPECT_EQ(m.Working().LabelsAcross, 3);
    EXPECT_DOUBLE_EQ(m.Working().Margins.Bottom, 4);

    m.Working().Height = 33;
    m.Working().SpacingVert = 7;
    m.ApplyToPage();
    EXPECT_DOUBLE_EQ(p.Height, 33);
    EXPECT_DOUBLE_EQ(p.SpacingVert, 7);
    EXPECT_DOUBLE_EQ(p.SpacingHorz, 5);
    EXPECT_EQ(p.Orientation, 1);
}
