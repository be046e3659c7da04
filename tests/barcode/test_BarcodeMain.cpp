// TBarcode: defaults, setters and change events, bar height, geometry of
// bars and text in dots, width stretch, and what Draw leaves behind.

#include "Barcode.Main.h"
#include "Barcode.Types.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace {

TRecordingCanvas layout(TBarcode& bc)
{
    TRecordingCanvas canvas;
    bc.DrawOn(canvas);
    return canvas;
}

std::string textOf(const TRecordingCanvas& c)
{
    std::string s;
    for (const auto& t : c.Texts)
        s += t.Chars;
    return s;
}

TEST(TBarcode, DefaultsAndNewSymbolText)
{
    TBarcode bc;
    EXPECT_EQ(bc.Kind(), bkEAN13);
    EXPECT_EQ(bc.Text(), "0");
    EXPECT_FLOAT_EQ(bc.Width(), 40);
    EXPECT_FLOAT_EQ(bc.Height(), 10);
    EXPECT_FLOAT_EQ(bc.Module(), 0.26f);
    EXPECT_FLOAT_EQ(bc.Ratio(), 2);
    EXPECT_EQ(bc.Resolution(), 96);
    EXPECT_TRUE(bc.ShowText());
    EXPECT_FALSE(bc.Updating());
    EXPECT_FLOAT_EQ(bc.FontHeight(), 2.7f);
    EXPECT_FLOAT_EQ(bc.Options().BarHeight, 7);
    EXPECT_EQ(bc.GetKindName(), "EAN 13");
    EXPECT_EQ(bc.MaxInputLength(), 13);
    EXPECT_TRUE(bc.IsNumericOnly());
    const TRecordingCanvas c = layout(bc);
    EXPECT_EQ(textOf(c), "0000000000000");
    EXPECT_EQ(c.Polygons.size(), 59u);
    ASSERT_FALSE(c.Texts.empty());
    EXPECT_EQ(c.Texts[0].Font.Family, "Courier New");
    EXPECT_EQ(c.Texts[0].Font.PixelHeight, bc.ToDots(2.7f));
}

TEST(TBarcode, SettersFireOneChangeEachAndNoneWhenUnchanged)
{
    TBarcode bc;
    int events = 0;
    bc.OnChange = [&] { ++events; };
    bc.SetText("0");
    bc.SetBounds(0, 0, 40, 10);
    bc.SetModule(0.26f);
    EXPECT_EQ(events, 0);
    bc.SetText("123");
    bc.SetAngle(90);
    bc.SetWidth(50);
    EXPECT_EQ(events, 3);
    // Changing the kind resets the text with a single event.
    bc.SetKind(bkCode128B);
    EXPECT_EQ(events, 4);
    EXPECT_EQ(bc.Text(), "0");
    EXPECT_EQ(bc.Symbology().Kind(), bkCode128B);
    // Width stretch refits inside SetBounds: still one event.
    bc.SetWidthStretch(true);
    events = 0;
    bc.SetBounds(1, 2, 60, 20);
    EXPECT_EQ(events, 1);
}

TEST(TBarcode, BarHeightAtEveryAngle)
{
    struct Case {
        float angle, width, height;
        bool text;
        float bar;
    };
    const Case cases[] = {
        {0, 40, 10, true, 7},  // 7.1 truncated
        {0, 40, 10, false, 10},
        {45, 40, 10, false, 25},
        {90, 10, 40, true, 7},
        {180, 40, 10, false, 10},
        {270, 10, 40, false, 10},
        {225, 40, 10, false, 25},
        // Second and fourth quadrants, and the angles where the plain
        // formula divides by zero: the value stays between the box sides.
        {135, 40, 10, false, 25},
        {315, 40, 10, false, 25},
        {100, 40, 10, false, 35},
        {170, 40, 10, false, 14},
        {-90, 10, 40, false, 10},
        {450, 10, 40, false, 10},
    };
    for (const Case& c : cases) {
        TBarcode bc;
        bc.SetShowText(c.text);
        bc.SetAngle(c.angle);
        bc.SetBounds(0, 0, c.width, c.height);
        EXPECT_FLOAT_EQ(bc.CalcBarHeight(), c.bar) << c.angle;
        EXPECT_FLOAT_EQ(bc.Options().BarHeight, c.bar) << c.angle;
    }
    TBarcode bc;
    bc.SetShowText(false);
    for (int a = 0; a < 360; ++a) {
        bc.SetAngle(static_cast<float>(a));
        EXPECT_GE(bc.CalcBarHeight(), 10) << a;
        EXPECT_LE(bc.CalcBarHeight(), 40) << a;
    }
}

TEST(TBarcode, BarsInDots)
{
    TBarcode bc;
    bc.SetResolution(203);
    bc.SetText("590123412345");
    bc.SetCheckSum(true);
    bc.SetLeftQuietZone(2);
    const TRecordingCanvas c = layout(bc);
    ASSERT_EQ(c.Polygons.size(), 59u);
    // First guard bar: x from the quiet zone, reaching into the text area
    // by the text spacing and half the font height.
    const auto& g = c.Polygons[0];
    EXPECT_EQ(g.Color, 0xFF000000u);
    const int x0 = bc.ToDots(2);
    const int x1 = bc.ToDots(2 + 0.26f);
    EXPECT_EQ(g.Points[0], (TCanvasPoint{x0, 0}));
    EXPECT_EQ(g.Points[1], (TCanvasPoint{x0, bc.ToDots(7 + 0.2f + 1.35f)}));
    EXPECT_EQ(g.Points[2], (TCanvasPoint{x1, bc.ToDots(7 + 0.2f + 1.35f)}));
    EXPECT_EQ(g.Points[3], (TCanvasPoint{x1, 0}));
    // Second element: a guard space in the space colour.
    EXPECT_EQ(c.Polygons[1].Color, 0xFFFFFFFFu);
    // A digit's bar stops at the bar height.
    const auto& d = c.Polygons[4];  // first digit: "5" = A "0625": space, bar...
    EXPECT_EQ(d.Points[1].y, bc.ToDots(7));
    // The pattern is 95 modules long.
    EXPECT_EQ(c.Polygons.back().Points[2].x, bc.ToDots(2 + 95 * 0.26f));
    // Draw clips to the box.
    ASSERT_EQ(c.Clips.size(), 1u);
    EXPECT_EQ(c.Clips[0].Right, bc.ToDots(40));
    EXPECT_EQ(c.ClipDepth, 0);
}

TEST(TBarcode, RatioStretchesWideNarrowSymbologiesOnly)
{
    auto endOf = [](TBarcodeKind kind, const std::string& text, float ratio) {
        TBarcode bc;
        bc.SetKind(kind);
        bc.SetText(text);
        bc.SetRatio(ratio);
        bc.SetWidth(200);
        bc.SetShowText(false);
        const TRecordingCanvas c = layout(bc);
        return c.Polygons.back().Points[2].x;
    };
    for (TBarcodeKind k : {bkCode128B, bkCode93, bkEAN13, bkUPC_A, bkUPC_E0, bkUPC_Supp5, bkDUN14})
        EXPECT_EQ(endOf(k, "12", 3), endOf(k, "12", 2)) << k;
    EXPECT_GT(endOf(bkCode39, "12", 3), endOf(bkCode39, "12", 2));
    EXPECT_GT(endOf(bkInterleaved_25, "12", 3), endOf(bkInterleaved_25, "12", 2));
}

TEST(TBarcode, RightAngleStartsAtTheBottomLeftAndRunsUpward)
{
    TBarcode bc;
    bc.SetAngle(90);
    bc.SetBounds(0, 0, 10, 40);
    bc.SetResolution(203);
    EXPECT_FLOAT_EQ(bc.CalcBarHeight(), 7);
    const TRecordingCanvas c = layout(bc);
    const auto& first = c.Polygons[0];
    EXPECT_EQ(first.Points[0], (TCanvasPoint{0, bc.ToDots(40)}));
    // The bar's length runs along x; the symbol's direction is up.
    EXPECT_EQ(first.Points[3], (TCanvasPoint{0, bc.ToDots(40 - 0.26f)}));
    EXPECT_LT(c.Polygons.back().Points[2].y, first.Points[0].y);
    // Text is rotated with the symbol.
    ASSERT_FALSE(c.Texts.empty());
    EXPECT_EQ(c.Texts[0].Font.Orientation, 900);
}

TEST(TBarcode, Ean13TextGroups)
{
    TBarcode bc;
    bc.SetText("590123412345");
    bc.SetCheckSum(true);
    bc.SetLeftQuietZone(2);
    const TRecordingCanvas c = layout(bc);
    ASSERT_EQ(c.Texts.size(), 13u);
    EXPECT_EQ(textOf(c), "5901234123457");
    TRecordingCanvas probe;
    probe.SetFont(c.Texts[0].Font);
    const int w = probe.TextWidth("0");
    // 96 dpi: start guard 3 modules = 3 dots, left half 42 modules = 41
    // dots, centre guard 5 modules = 5 dots; quiet zone 2 mm = 8 dots.
    const int y = bc.ToDots(7);
    EXPECT_EQ(c.Texts[0].X, bc.ToDots(2 - 0.2f) - w);
    EXPECT_EQ(c.Texts[1].X, 8 + 3 + 1);
    const int gapLeft = static_cast<int>(std::floor((41 - 6.0 * w) / 5));
    EXPECT_EQ(c.Texts[2].X, 8 + 3 + 1 + w + gapLeft);
    EXPECT_EQ(c.Texts[7].X, 8 + 3 + 41 + 5);
    for (const auto& t : c.Texts)
        EXPECT_EQ(t.Y, y);
}

TEST(TBarcode, CentredTextAndItsRules)
{
    struct Case {
        TBarcodeKind kind;
        std::string text;
        bool check;
        std::string shown;
    };
    const Case cases[] = {
        {bkCode39, "AB", false, "*AB*"},
        {bkInterleaved_25, "12345", false, "012345"},
        {bkITF14, "1789123456789", true, "1 78 91234 56789 2"},
        {bkDUN14, "1789123456789", true, "(01)17891234567892"},
        {bkUPC_A, "3600029145", true, "036000291452"},
        {bkMSI, "1234", false, "1234"},
        {bkUPC_Supp5, "52495", true, "524951"},
    };
    for (const Case& k : cases) {
        TBarcode bc;
        bc.SetKind(k.kind);
        bc.SetText(k.text);
        bc.SetCheckSum(k.check);
        bc.SetWidth(100);
        const TRecordingCanvas c = layout(bc);
        EXPECT_EQ(textOf(c), k.shown) << k.kind;
    }
    // Centred under the bars: x = ToDots(end + left quiet zone) / 2 - total / 2.
    TBarcode bc;
    bc.SetKind(bkCode128B);
    bc.SetText("ABC");
    bc.SetWidth(100);
    bc.SetLeftQuietZone(3);
    const TRecordingCanvas c = layout(bc);
    ASSERT_EQ(c.Texts.size(), 3u);
    TRecordingCanvas probe;
    probe.SetFont(c.Texts[0].Font);
    const int w = probe.TextWidth("0");
    const int s = bc.ToDots(0.2f);
    const float end = 3 + (11 * 5 + 13) * 0.26f;  // start, 3 data, check: 11 modules each; stop 13
    const double total = 3.0 * w + 2.0 * s;
    EXPECT_EQ(c.Texts[0].X, static_cast<int>(std::nearbyint(bc.ToDots(end + 3) / 2.0 - total / 2)));
    EXPECT_EQ(c.Texts[1].X - c.Texts[0].X, w + s);
}

TEST(TBarcode, PostNetHalfBarsStandOnTheBottom)
{
    TBarcode bc;
    bc.SetKind(bkPostNet);
    bc.SetText("0");
    bc.SetShowText(false);
    bc.SetResolution(254);
    const TRecordingCanvas c = layout(bc);
    // "51" + "5151A1A1A1" + "5": polygon 6 is the first half bar.
    const auto& full = c.Polygons[2];
    const auto& half = c.Polygons[6];
    EXPECT_EQ(full.Points[0].y, 0);
    EXPECT_EQ(full.Points[1].y, bc.ToDots(10));
    EXPECT_EQ(half.Points[0].y, bc.ToDots(6));
    EXPECT_EQ(half.Points[1].y, bc.ToDots(10));
}

TEST(TBarcode, Itf14BearerFrame)
{
    TBarcode bc;
    bc.SetKind(bkITF14);
    bc.SetText("1789123456789");
    bc.SetCheckSum(true);
    bc.SetBounds(0, 0, 60, 20);
    bc.SetLeftQuietZone(3);
    bc.SetRightQuietZone(3);
    bc.SetResolution(203);
    const TRecordingCanvas c = layout(bc);
    ASSERT_EQ(c.Lines.size(), 1u);
    const auto& f = c.Lines[0];
    ASSERT_EQ(f.Points.size(), 5u);
    EXPECT_EQ(f.Points.front(), f.Points.back());
    EXPECT_EQ(f.PenWidth, bc.ToDots(0.52f));
    EXPECT_EQ(f.Points[0], (TCanvasPoint{0, 0}));
    EXPECT_EQ(f.Points[1], (TCanvasPoint{0, bc.ToDots(20 - 2.7f - 0.2f)}));
    const int right = f.Points[2].x;
    // Start 4 modules, seven pairs of 14, stop 4; both quiet zones inside.
    EXPECT_EQ(right, bc.ToDots(3 + 106 * 0.26f + 3));
}

TEST(TBarcode, WidthStretchFitsAndRestoresTheModule)
{
    TBarcode bc;
    bc.SetWidthStretch(true);
    EXPECT_NEAR(bc.Module(), 40.0f / 95, 1e-6);
    EXPECT_FLOAT_EQ(bc.SavedModule(), 0.26f);
    // A module set meanwhile is what comes back.
    bc.SetModule(0.3f);
    EXPECT_NEAR(bc.Module(), 40.0f / 95, 1e-6);
    bc.SetWidth(50);
    EXPECT_NEAR(bc.Module(), 50.0f / 95, 1e-6);
    bc.SetLeftQuietZone(5);
    EXPECT_NEAR(bc.Module(), 45.0f / 95, 1e-6);
    bc.SetWidthStretch(false);
    EXPECT_FLOAT_EQ(bc.Module(), 0.3f);
    EXPECT_FLOAT_EQ(bc.Options().Module, 0.3f);
}

TEST(TBarcode, InvalidInputRaisesBeforeDrawing)
{
    TBarcode bc;
    bc.SetKind(bkCode39);
    bc.SetText("abc");
    EXPECT_FALSE(bc.IsValidInput());
    QImage img(200, 100, QImage::Format_RGB32);
    img.fill(Qt::white);
    const QImage before = img.copy();
    QPainter p(&img);
    p.setClipRect(QRect(10, 10, 50, 50));
    const QRegion clip = p.clipRegion();
    bc.SetCanvas(&p);
    try {
        bc.Draw();
        FAIL() << "no exception";
    } catch (const EInvalidInputException& e) {
        EXPECT_STREQ(e.what(), "Invalid input string");
    }
    EXPECT_TRUE(p.hasClipping());
    EXPECT_EQ(p.clipRegion(), clip);
    p.end();
    EXPECT_EQ(img, before);
    TRecordingCanvas rec;
    EXPECT_THROW(bc.DrawOn(rec), EInvalidInputException);
    EXPECT_TRUE(rec.Polygons.empty());
}

TEST(TBarcode, EveryKindRefusesAnEmptyText)
{
    for (const TBarcodeTypeClass& k : RegisteredBarcodeTypes()) {
        TBarcode bc;
        bc.SetKind(k.Kind);
        bc.SetText("");
        EXPECT_FALSE(bc.IsValidInput()) << k.Name;
        TRecordingCanvas rec;
        EXPECT_THROW(bc.DrawOn(rec), EInvalidInputException) << k.Name;
        EXPECT_TRUE(rec.Polygons.empty()) << k.Name;
    }
}

TEST(TBarcode, UnusableModulesAndRatiosAreHeldInRange)
{
    const float nan = std::nanf("");
    const float inf = INFINITY;
    // A module out of range is ignored, as the pixel engine ignores its own.
    for (float module : {0.0f, -0.26f, nan, inf, 1e9f, MaxModuleMm * 1.01f}) {
        TBarcode bc;
        bc.SetModule(module);
        EXPECT_FLOAT_EQ(bc.Module(), 0.26f) << module;
        bc.SetWidthStretch(true);
        bc.SetModule(module);
        EXPECT_FLOAT_EQ(bc.SavedModule(), 0.26f) << module;
    }
    TBarcode kept;
    kept.SetModule(MaxModuleMm);
    EXPECT_FLOAT_EQ(kept.Module(), MaxModuleMm);

    // Width stretch never fits an unusable module.
    struct Fit {
        float width, leftQuietZone;
        float module;
    };
    for (const Fit& f : {Fit{40, 50, MinModuleMm}, Fit{1e30f, 0, MaxModuleMm}, Fit{40, 40, MinModuleMm}}) {
        TBarcode bc;
        bc.SetLeftQuietZone(f.leftQuietZone);
        bc.SetWidth(f.width);
        bc.SetWidthStretch(true);
        EXPECT_FLOAT_EQ(bc.Module(), f.module) << f.width << " " << f.leftQuietZone;
    }

    // The ratio a wide/narrow symbology is drawn with stays within 2..3.
    auto endOf = [](TBarcodeKind kind, float ratio) {
        TBarcode bc;
        bc.SetKind(kind);
        bc.SetText("12");
        bc.SetRatio(ratio);
        bc.SetWidth(200);
        bc.SetShowText(false);
        const TRecordingCanvas c = layout(bc);
        return c.Polygons.back().Points[2].x;
    };
    struct Ratio {
        TBarcodeKind kind;
        float given, drawn;
    };
    const Ratio ratios[] = {
        {bkCode39, -2, 2},     {bkCode39, 0, 2},        {bkCode39, nan, 2},     {bkCode39, 1.5f, 2},
        {bkCode39, 1e9f, 3},   {bkCode39, inf, 3},      {bkCode39, 2.5f, 2.5f}, {bkInterleaved_25, 40, 3},
        {bkMatrix_25, 1.5f, 2}, {bkMatrix_25, nan, 2}, {bkMSI, -1, 2},      {bkCodabar, 9, 3},
    };
    for (const Ratio& r : ratios)
        EXPECT_EQ(endOf(r.kind, r.given), endOf(r.kind, r.drawn)) << r.kind << " " << r.given;
}

TEST(TBarcode, DrawRestoresTheCallersClip)
{
    TBarcode bc;
    bc.SetBounds(5, 5, 40, 10);
    bc.SetResolution(203);
    QImage img(400, 150, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    bc.SetCanvas(&p);
    bc.Draw();
    EXPECT_FALSE(p.hasClipping());
    p.setClipRect(QRect(0, 0, 100, 100));
    const QRegion clip = p.clipRegion();
    bc.Draw();
    EXPECT_TRUE(p.hasClipping());
    EXPECT_EQ(p.clipRegion(), clip);
    p.end();
    // Something was drawn inside the box and nothing outside it.
    int dark = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128) {
                ++dark;
                EXPECT_GE(x, bc.ToDots(5));
                EXPECT_LT(x, bc.ToDots(45));
                EXPECT_GE(y, bc.ToDots(5));
                EXPECT_LT(y, bc.ToDots(15));
            }
    EXPECT_GT(dark, 100);
}

// A canvas that fails in the middle of the bars.
class FailingCanvas : public TBarcodeCanvas {
public:
    int pushes = 0, pops = 0, fills = 0;
    void FillPolygon(const std::array<TCanvasPoint, 4>&, uint32_t) override
    {
        if (++fills == 10)
            throw std::runtime_error("device lost");
    }
    void Polyline(const TCanvasPoint*, int, int, uint32_t) override {}
    void SetFont(const TCanvasFont&) override {}
    int TextWidth(std::string_view) override { return 5; }
    void TextOut(int, int, std::string_view) override {}
    void PushClip(int, int, int, int) override { ++pushes; }
    void PopClip() override { ++pops; }
};

TEST(TBarcode, FailedDrawGivesTheClipBackAndPassesTheFailureOn)
{
    TBarcode bc;
    FailingCanvas canvas;
    EXPECT_THROW(bc.DrawOn(canvas), std::runtime_error);
    EXPECT_EQ(canvas.pushes, 1);
    EXPECT_EQ(canvas.pops, 1);
    EXPECT_EQ(bc.Options().Canvas, nullptr);
}

TEST(TBarcode, DrawsTheSameOnA1BitRasterAndAPrinterSizedImage)
{
    TBarcode bc;
    bc.SetResolution(203);
    bc.SetText("590123412345");
    bc.SetCheckSum(true);
    QImage mono(bc.ToDots(40), bc.ToDots(10), QImage::Format_Mono);
    mono.fill(1);
    QImage rgb(mono.size(), QImage::Format_RGB32);
    rgb.fill(Qt::white);
    for (QImage* img : {&mono, &rgb}) {
        QPainter p(img);
        bc.SetCanvas(&p);
        bc.SetShowText(false);
        bc.Draw();
        bc.SetCanvas(nullptr);
    }
    // Same bars, dot for dot, in both images.
    const QImage a = mono.convertToFormat(QImage::Format_RGB32);
    for (int x = 0; x < a.width(); ++x)
        EXPECT_EQ(qGray(a.pixel(x, 5)) < 128, qGray(rgb.pixel(x, 5)) < 128) << x;
    // No grey: aliased drawing.
    for (int x = 0; x < rgb.width(); ++x) {
        const int g = qGray(rgb.pixel(x, 5));
        EXPECT_TRUE(g == 0 || g == 255) << x;
    }
}

// Paints every element on its own, in order: the plain way, to compare the
// painter canvas's batched bars with.
class OneByOneCanvas : public TBarcodeCanvas {
public:
    explicit OneByOneCanvas(QPainter& p) : inner_(p) {}
    void FillPolygon(const std::array<TCanvasPoint, 4>& points, uint32_t color) override
    {
        inner_.FillPolygon(points, color);
    }
    void Polyline(const TCanvasPoint* points, int count, int width, uint32_t color) override
    {
        inner_.Polyline(points, count, width, color);
    }
    void SetFont(const TCanvasFont& font) override { inner_.SetFont(font); }
    int TextWidth(std::string_view text) override { return inner_.TextWidth(text); }
    void TextOut(int x, int y, std::string_view text) override { inner_.TextOut(x, y, text); }
    void PushClip(int l, int t, int r, int b) override { inner_.PushClip(l, t, r, b); }
    void PopClip() override { inner_.PopClip(); }

private:
    TQPainterCanvas inner_;
};

TEST(TBarcode, BatchedBarsPaintTheSamePixelsAsEachElementOnAnyBackground)
{
    struct Symbol {
        TBarcodeKind kind;
        const char* text;
    };
    const Symbol symbols[] = {{bkEAN13, "590123412345"}, {bkCode128B, "Ravuna-42"}, {bkCode39, "CODE39"},
                              {bkInterleaved_25, "123456"}, {bkPostNet, "12345"}, {bkUPC_A, "03600029145"}};
    struct Colours {
        uint32_t bar, space;
    };
    const Colours colours[] = {{0xFF000000u, 0xFFFFFFFFu}, {0xFF0000C0u, 0xFFFFFF00u}, {0xFF000000u, 0x00FFFFFFu},
                               {0x80000000u, 0xFFFFFFFFu}, {0xFF102030u, 0x80F0E0D0u}, {0xFF000000u, 0xFF000000u}};
    const float angles[] = {0, 90, 180, 270, 30};
    int compared = 0;
    for (const Symbol& s : symbols)
        for (const Colours& c : colours)
            for (const float angle : angles) {
                TBarcode bc;
                bc.SetKind(s.kind);
                bc.SetText(s.text);
                bc.SetResolution(300);
                bc.SetBounds(2, 2, 40, 40);
                bc.SetAngle(angle);
                bc.SetBarColor(c.bar);
                bc.SetSpaceColor(c.space);
                QImage a(bc.ToDots(44), bc.ToDots(44), QImage::Format_ARGB32);
                // A background of stripes and a gradient: whatever the
                // spaces do not hide must still show through.
                {
                    QPainter p(&a);
                    QLinearGradient g(0, 0, a.width(), a.height());
                    g.setColorAt(0, Qt::cyan);
                    g.setColorAt(1, Qt::magenta);
                    p.fillRect(a.rect(), g);
                    for (int y = 0; y < a.height(); y += 7)
                        p.fillRect(0, y, a.width(), 2, Qt::darkGreen);
                }
                QImage b = a.copy();
                {
                    QPainter p(&a);
                    p.setPen(Qt::red);
                    p.setBrush(Qt::green);
                    bc.SetCanvas(&p);
                    bc.Draw();
                    bc.SetCanvas(nullptr);
                    EXPECT_EQ(p.pen().color(), QColor(Qt::red)) << "the caller's pen is the caller's again";
                    EXPECT_EQ(p.brush().color(), QColor(Qt::green));
                    EXPECT_FALSE(p.hasClipping());
                }
                {
                    QPainter p(&b);
                    OneByOneCanvas canvas(p);
                    bc.DrawOn(canvas);
                }
                ASSERT_EQ(a, b) << s.kind << " at " << angle << " degrees, bar " << std::hex << c.bar << " space "
                                << c.space;
                ++compared;
            }
    EXPECT_EQ(compared, 180);
}

} // namespace
