#include "Barcode.Main.h"

#include "Barcode.Types.h"
#include "Cp1252.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstddef>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// ---- geometry ----------------------------------------------------------------

double NormalizedAngle(float angle)
{
    if (!std::isfinite(angle))
        return 0.0;
    double a = std::fmod(static_cast<double>(angle), 360.0);
    if (a < 0)
        a += 360.0;
    return a;
}

int OptionsToDots(const TBarcodeOptions& o, float mm)
{
    return MmToDots(o.Resolution, 0, mm, o.Zoom);
}

double RawBarHeight(const TBarcodeOptions& o)
{
    // The extent of the box across the symbol's direction, weighted by how
    // far the symbol is turned. Absolute sine and cosine keep the value
    // between height and width in every quadrant (and finite at 135 and 315
    // degrees); in the first and third quadrants it is the plain formula.
    const TSinCos sc = SinCosDegrees(NormalizedAngle(o.Angle));
    const double s = std::fabs(sc.s);
    const double c = std::fabs(sc.c);
    double bar = (c * o.Height + s * o.Width) / (s + c);
    if (o.ShowText)
        bar -= static_cast<double>(o.FontHeight) + o.TextSpacing;
    return bar;
}

float CalcBarHeight(const TBarcodeOptions& o)
{
    const double bar = RawBarHeight(o);
    if (!std::isfinite(bar))
        return 0.0f;
    // Whole millimetres; the tiny allowance keeps rounding noise of the
    // trigonometry (24.9999999 at 45 degrees) from losing a millimetre.
    const double eps = 1e-6 * std::max(1.0, std::fabs(bar));
    return static_cast<float>(std::trunc(bar + (bar >= 0 ? eps : -eps)));
}

TPoint2D SymbolOrigin(const TBarcodeOptions& o)
{
    const double a = NormalizedAngle(o.Angle);
    if (a == 90.0)
        return {o.Left, o.Top + o.Height};
    if (a == 180.0)
        return {o.Left + o.Width, o.Top + o.Height};
    if (a == 270.0)
        return {o.Left + o.Width, o.Top};
    return RotatedBoxOrigin({o.Left, o.Top}, {o.Width, o.Height}, SinCosDegrees(a));
}

TPoint2D TextOriginDots(const TBarcodeOptions& o)
{
    const double a = NormalizedAngle(o.Angle);
    const auto d = [&](float mm) { return static_cast<float>(OptionsToDots(o, mm)); };
    if (a == 90.0)
        return {d(o.Left), d(o.Top + o.Height)};
    if (a == 270.0)
        return {d(o.Left + o.Width), d(o.Top)};
    return RotatedBoxOrigin({d(o.Left), d(o.Top)}, {d(o.Width), d(o.Height)}, SinCosDegrees(a));
}

TSymbolFrame MakeSymbolFrame(const TBarcodeOptions& o)
{
    TSymbolFrame f;
    f.Rotation = SinCosDegrees(NormalizedAngle(o.Angle));
    f.Origin = SymbolOrigin(o);
    f.TextOrigin = TextOriginDots(o);
    f.BarHeightDots = OptionsToDots(o, o.BarHeight);
    f.LeftQuietZoneDots = OptionsToDots(o, o.LeftQuietZone);
    f.CharSpacingDots = OptionsToDots(o, o.CharSpacing);
    f.LeadingDigitX = OptionsToDots(o, o.LeftQuietZone - o.CharSpacing);
    f.FontPixelHeight = OptionsToDots(o, o.FontHeight);
    f.FontOrientation = TruncToInt(std::rint(NormalizedAngle(o.Angle) * 10.0));
    f.ClipLeft = OptionsToDots(o, o.Left);
    f.ClipTop = OptionsToDots(o, o.Top);
    f.ClipRight = OptionsToDots(o, o.Left + o.Width);
    f.ClipBottom = OptionsToDots(o, o.Top + o.Height);
    return f;
}

// ---- canvases ----------------------------------------------------------------

TBarcodeCanvas::~TBarcodeCanvas() = default;

void TBarcodeCanvas::TextOutChars(const TCanvasPoint* positions, std::string_view chars)
{
    for (size_t i = 0; i < chars.size(); ++i)
        TextOut(positions[i].x, positions[i].y, chars.substr(i, 1));
}

void TBarcodeCanvas::FillPolygons(TPolygonBuffer& polygons, uint32_t)
{
    for (const TCanvasPolygon& p : polygons)
        FillPolygon(p.Points, p.Color);
}

namespace {

QFont toQFont(const TCanvasFont& f)
{
    QFont q(QString::fromStdString(f.Family));
    q.setFixedPitch(f.FixedPitch);
    q.setStyleHint(QFont::TypeWriter);
    // Qt refuses a pixel size below 1.
    q.setPixelSize(std::max(1, f.PixelHeight));
    q.setBold(f.Bold);
    return q;
}

QString toQString(std::string_view text)
{
    return plat::fromCp1252(text);
}

} // namespace

struct TQPainterCanvas::Impl {
    QPainter& p;
    QFont font;
    QColor textColor;
    int orientation = 0;
    int ascent = 0;
    int depth = 0;
    std::vector<QRect> background, bars; // kept to spare allocations
    // Clips asked for, innermost last. One is set on the painter only when
    // something is drawn that could reach outside it: on a vector device
    // each clip set and taken back again is written out in full.
    struct Clip {
        QRect rect;
        bool set;
    };
    std::vector<Clip> clips;

    void setClips()
    {
        for (Clip& c : clips) {
            if (c.set)
                continue;
            p.save();
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setRenderHint(QPainter::TextAntialiasing, true);
            p.setClipRect(c.rect, p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
            c.set = true;
        }
    }
    // True when drawing inside `bounds` needs no clip set now.
    bool inside(const QRect& bounds) const
    {
        if (p.testRenderHint(QPainter::Antialiasing))
            return false;
        for (const Clip& c : clips)
            if (!c.set && !c.rect.contains(bounds))
                return false;
        return true;
    }
};

TQPainterCanvas::TQPainterCanvas(QPainter& painter)
    : d(std::make_unique<Impl>(Impl{painter, {}, {}, 0, 0, 0, {}, {}, {}}))
{
}

TQPainterCanvas::~TQPainterCanvas()
{
    while (d->depth > 0)
        PopClip();
}

namespace {

// Bars at right angles are rectangles. An aliased polygon covers the
// pixels whose centres lie inside, which for a rectangle is exactly
// [left, right) x [top, bottom): filling the rectangle gives the same
// pixels far cheaper than the general polygon scan converter.
bool quadAsRect(const std::array<TCanvasPoint, 4>& points, QRect& rect)
{
    const bool isRect = (points[0].x == points[1].x && points[2].x == points[3].x && points[0].y == points[3].y &&
                         points[1].y == points[2].y) ||
                        (points[0].y == points[1].y && points[2].y == points[3].y && points[0].x == points[3].x &&
                         points[1].x == points[2].x);
    if (!isRect)
        return false;
    const int l = std::min(points[0].x, points[2].x), r = std::max(points[0].x, points[2].x);
    const int t = std::min(points[0].y, points[2].y), b = std::max(points[0].y, points[2].y);
    rect = QRect(l, t, r - l, b - t); // empty when the element has no width
    return true;
}

// b continues a: the same extent across and touching along, either way.
bool continues(const QRect& a, const QRect& b)
{
    const int al = a.x(), ar = a.x() + a.width(), at = a.y(), ab = a.y() + a.height();
    const int bl = b.x(), br = b.x() + b.width(), bt = b.y(), bb = b.y() + b.height();
    if (at == bt && ab == bb)
        return bl == ar || br == al;
    if (al == bl && ar == br)
        return bt == ab || bb == at;
    return false;
}

} // namespace

void TQPainterCanvas::FillPolygons(TPolygonBuffer& polygons, uint32_t spaceColor)
{
    std::vector<QRect>& background = d->background;
    std::vector<QRect>& bars = d->bars;
    background.clear();
    bars.clear();
    uint32_t barColor = 0;
    bool haveBar = false;
    bool open = false; // the last background run may still grow
    for (const TCanvasPolygon& poly : polygons) {
        QRect r;
        const bool space = poly.Color == spaceColor;
        // Turned symbols, and bars of more than one colour, are filled
        // one by one.
        if (!quadAsRect(poly.Points, r) || (!space && haveBar && poly.Color != barColor)) {
            TBarcodeCanvas::FillPolygons(polygons, spaceColor);
            return;
        }
        if (r.isEmpty())
            continue;
        if (!space && !haveBar) {
            barColor = poly.Color;
            haveBar = true;
        }
        if (open && continues(background.back(), r)) {
            background.back() = background.back().united(r);
        } else if (space) {
            background.push_back(r);
            open = true;
        } else {
            open = false;
        }
        if (!space)
            bars.push_back(r);
    }
    // A bar is painted over the background it sits in; that shows the
    // same only when the bar hides what lies under it.
    if (haveBar && qAlpha(barColor) != 255) {
        TBarcodeCanvas::FillPolygons(polygons, spaceColor);
        return;
    }
    QRect bounds;
    for (const QRect& r : background)
        bounds = bounds.united(r);
    for (const QRect& r : bars)
        bounds = bounds.united(r);
    if (!d->inside(bounds))
        d->setClips();
    QPainter& p = d->p;
    // Without a clip of its own set there is no saved state to go back
    // to: the caller's pen and brush are put back by hand.
    const QPen pen = p.pen();
    const QBrush brush = p.brush();
    p.setPen(Qt::NoPen);
    if (!background.empty() && qAlpha(spaceColor) != 0) {
        p.setBrush(QColor::fromRgba(spaceColor));
        p.drawRects(background.data(), int(background.size()));
    }
    if (!bars.empty()) {
        p.setBrush(QColor::fromRgba(barColor));
        p.drawRects(bars.data(), int(bars.size()));
    }
    p.setPen(pen);
    p.setBrush(brush);
}

void TQPainterCanvas::FillPolygon(const std::array<TCanvasPoint, 4>& points, uint32_t color)
{
    d->setClips();
    QPainter& p = d->p;
    const QColor c = QColor::fromRgba(color);
    if (QRect r; quadAsRect(points, r)) {
        if (!r.isEmpty())
            p.fillRect(r, c);
        return;
    }
    const QPoint pts[4] = {{points[0].x, points[0].y}, {points[1].x, points[1].y}, {points[2].x, points[2].y},
                           {points[3].x, points[3].y}};
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(pts, 4);
}

void TQPainterCanvas::Polyline(const TCanvasPoint* points, int count, int penWidth, uint32_t color)
{
    d->setClips();
    QPainter& p = d->p;
    QPolygon poly;
    poly.reserve(count);
    for (int i = 0; i < count; ++i)
        poly << QPoint(points[i].x, points[i].y);
    QPen pen(QColor::fromRgba(color));
    pen.setWidth(std::max(0, penWidth));
    pen.setStyle(Qt::SolidLine);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(poly);
}

void TQPainterCanvas::SetFont(const TCanvasFont& font)
{
    d->font = toQFont(font);
    d->textColor = QColor::fromRgba(font.Color);
    d->orientation = font.Orientation;
    d->ascent = QFontMetrics(d->font).ascent();
}

int TQPainterCanvas::TextWidth(std::string_view text)
{
    return QFontMetrics(d->font).horizontalAdvance(toQString(text));
}

void TQPainterCanvas::TextOut(int x, int y, std::string_view text)
{
    d->setClips();
    QPainter& p = d->p;
    p.save();
    p.setFont(d->font);
    p.setPen(d->textColor);
    p.translate(x, y);
    if (d->orientation != 0)
        p.rotate(-d->orientation / 10.0);
    // Text is placed by the top of its cell; Qt draws at the baseline.
    p.drawText(0, d->ascent, toQString(text));
    p.restore();
}

void TQPainterCanvas::PushClip(int left, int top, int right, int bottom)
{
    ++d->depth;
    d->clips.push_back({QRect(left, top, std::max(0, right - left), std::max(0, bottom - top)), false});
}

void TQPainterCanvas::PopClip()
{
    if (d->depth == 0)
        return;
    --d->depth;
    if (d->clips.back().set)
        d->p.restore();
    d->clips.pop_back();
}

TRecordingCanvas::TRecordingCanvas(bool recordText) : recordText_(recordText) {}

TRecordingCanvas::~TRecordingCanvas() = default;

void TRecordingCanvas::Clear()
{
    Polygons.clear();
    Lines.clear();
    Texts.clear();
    Clips.clear();
    ClipDepth = 0;
}

void TRecordingCanvas::FillPolygon(const std::array<TCanvasPoint, 4>& points, uint32_t color)
{
    Polygons.push_back({points, color});
}

void TRecordingCanvas::FillPolygons(TPolygonBuffer& polygons, uint32_t)
{
    // The first batch since Clear trades storage instead of copying.
    if (Polygons.empty())
        Polygons.swap(polygons);
    else
        Polygons.insert(Polygons.end(), polygons.begin(), polygons.end());
}

void TRecordingCanvas::Polyline(const TCanvasPoint* points, int count, int penWidth, uint32_t color)
{
    Lines.push_back({std::vector<TCanvasPoint>(points, points + count), penWidth, color});
}

void TRecordingCanvas::SetFont(const TCanvasFont& font)
{
    Font = font;
}

int TRecordingCanvas::TextWidth(std::string_view text)
{
    if (text == "0") {
        if (cachedWidthHeight_ < 0 || !(cachedFont_ == Font)) {
            cachedFont_ = Font;
            cachedWidthHeight_ = Font.PixelHeight;
            cachedZeroWidth_ = QFontMetrics(toQFont(Font)).horizontalAdvance(QStringLiteral("0"));
        }
        return cachedZeroWidth_;
    }
    return QFontMetrics(toQFont(Font)).horizontalAdvance(toQString(text));
}

void TRecordingCanvas::TextOut(int x, int y, std::string_view text)
{
    if (recordText_)
        Texts.push_back({x, y, std::string(text), Font});
}

void TRecordingCanvas::TextOutChars(const TCanvasPoint* positions, std::string_view chars)
{
    if (!recordText_)
        return;
    for (size_t i = 0; i < chars.size(); ++i)
        Texts.push_back({positions[i].x, positions[i].y, std::string(1, chars[i]), Font});
}

void TRecordingCanvas::PushClip(int left, int top, int right, int bottom)
{
    Clips.push_back({left, top, right, bottom});
    ++ClipDepth;
}

void TRecordingCanvas::PopClip()
{
    --ClipDepth;
}

// ---- registry ------------------------------------------------------------------

namespace {

template <typename T>
TBarcodeTypeClass entry()
{
    return {T::ClassKind, T::ClassName, []() -> std::unique_ptr<TBarcodeType> { return std::make_unique<T>(); }};
}

} // namespace

const std::vector<TBarcodeTypeClass>& RegisteredBarcodeTypes()
{
    static const std::vector<TBarcodeTypeClass> registry = {
        entry<TTypeCode25Interleaved>(), entry<TTypeCode25Industrial>(), entry<TTypeCode25Matrix>(),
        entry<TTypeCode39>(),            entry<TTypeCode39Extended>(),   entry<TTypeCode128A>(),
        entry<TTypeCode128B>(),          entry<TTypeCode128C>(),         entry<TTypeEAN128A>(),
        entry<TTypeEAN128B>(),           entry<TTypeEAN128C>(),          entry<TTypeCode93>(),
        entry<TTypeCode93Extended>(),    entry<TTypeMSI>(),              entry<TTypePostNet>(),
        entry<TTypeCodaBar>(),           entry<TTypeEAN8>(),             entry<TTypeEAN13>(),
        entry<TTypeDUN14>(),             entry<TTypeITF14>(),            entry<TTypeUPCA>(),
        entry<TTypeUPCE0>(),             entry<TTypeUPCE1>(),            entry<TTypeSupp5>(),
        entry<TTypeSupp2>(),
    };
    return registry;
}

std::unique_ptr<TBarcodeType> CreateBarcodeType(TBarcodeKind kind)
{
    for (const TBarcodeTypeClass& c : RegisteredBarcodeTypes())
        if (c.Kind == kind)
            return c.Create();
    // Ordinals outside the table (a damaged label file) fall back to the
    // default kind rather than leaving the engine without a symbology.
    return std::make_unique<TTypeEAN13>();
}

// ---- TBarcode --------------------------------------------------------------------

// What drawing needs besides the text, kept while the settings stay the
// same, and buffers reused from one drawing to the next.
struct TBarcode::TLayoutCache {
    // The settings the values below belong to (text and canvas aside).
    TBarcodeOptions Key;
    TBarcodeKind KeyKind = bkEAN13;
    bool Valid = false;

    TSymbolFrame Frame;
    // Per element character: width, start and end across the symbol (mm)
    // and colour.
    struct Shape {
        double w, y0, y1;
        uint32_t color;
    };
    Shape Shapes[BarElementCount];
    double ToDots = 0;  // mm to dots, as the bar corners convert
    // At right angles with finite sizes, each corner coordinate depends on
    // one of x and y only, so a bar edge is converted once and shared.
    bool AxisAligned = false;
    // Per element character in the axis-aligned case: width (mm and in
    // Unit), the two end coordinates across the symbol (dots) and colour.
    struct alignas(16) Step {
        // The polygon's first and second halves (two corners each) with
        // the along-coordinate lanes zero, ready to be or-ed with it.
        int32_t half0[4];
        int32_t half1[4];
        double w;
        int64_t units;
        int across0, across1;
        uint32_t color;
    };
    Step Steps[BarElementCount];
    // When the quiet zone and every width are whole multiples of Unit (a
    // power of two), running sums below 2^53 units are exact in double,
    // so x can be summed in integers without the additions waiting on each
    // other and still be the very double the plain running sum gives.
    bool ExactUnits = false;
    double Unit = 1;
    int64_t StartUnits = 0;
    int64_t MaxUnits = 0;
    double MaxWidth = 0;  // largest |width|, mm

    std::string Pattern;
    TPolygonBuffer Polygons;
    std::string Text;  // the human-readable text being prepared
};

namespace {

bool sameBits(float a, float b)
{
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

// Equal in every setting the layout reads, bit for bit (so that -0 and 0,
// or two NaNs, are never mixed up). Text and canvas are not layout.
bool sameLayout(const TBarcodeOptions& a, const TBarcodeOptions& b)
{
    return a.CheckDigit == b.CheckDigit && a.ShowText == b.ShowText && a.Bold == b.Bold && sameBits(a.Left, b.Left) &&
           sameBits(a.Top, b.Top) && sameBits(a.Width, b.Width) && sameBits(a.Height, b.Height) &&
           sameBits(a.Zoom, b.Zoom) && sameBits(a.Module, b.Module) && sameBits(a.Ratio, b.Ratio) &&
           sameBits(a.Angle, b.Angle) && sameBits(a.FontHeight, b.FontHeight) &&
           sameBits(a.LeftQuietZone, b.LeftQuietZone) && sameBits(a.RightQuietZone, b.RightQuietZone) &&
           sameBits(a.CharSpacing, b.CharSpacing) && sameBits(a.TextSpacing, b.TextSpacing) &&
           sameBits(a.BarHeight, b.BarHeight) && a.Resolution == b.Resolution && a.BarColor == b.BarColor &&
           a.SpaceColor == b.SpaceColor;
}

// Millimetres to dots for bar corners. Double precision is enough here:
// the product is stored as a single, as MmToDots stores it.
inline int barDots(double toDots, double mm)
{
    const float v = static_cast<float>(static_cast<float>(mm) * toDots);
    if (!(std::fabs(v) < 2.0e9f))
        return std::isnan(v) ? 0 : (v > 0 ? INT_MAX : INT_MIN);
    return RoundToInt(v);
}

} // namespace

TBarcode::TLayoutCache& TBarcode::Layout()
{
    TLayoutCache& L = *FLayout;
    const TBarcodeOptions& o = FOptions;
    if (L.Valid && L.KeyKind == FKind && sameLayout(L.Key, o))
        return L;
    L.Key = o;
    L.Key.Text.clear();
    L.Key.Canvas = nullptr;
    L.Key.Frame = nullptr;
    L.Key.Pattern = nullptr;
    L.KeyKind = FKind;
    L.Valid = true;

    L.Frame = MakeSymbolFrame(o);
    const float ratio = FType->EffectiveRatio(o);
    const double barHeight = o.BarHeight;
    const double guardExtra = o.ShowText ? static_cast<double>(o.TextSpacing) + o.FontHeight / 2.0 : 0.0;
    L.ToDots = static_cast<double>(o.Resolution / MillimetresPerInch) * o.Zoom;
    bool finite = std::isfinite(o.LeftQuietZone);
    for (int i = 0; i < BarElementCount; ++i) {
        const TBarElement& e = BarElements[i];
        double length = barHeight * e.HeightFactor;
        if (e.Guard)
            length += guardExtra;
        const double shift = e.BottomAligned ? barHeight - length : 0.0;
        L.Shapes[i] = {ElementWidth(e, o.Module, ratio), shift, length + shift, e.IsBar ? o.BarColor : o.SpaceColor};
        finite = finite && std::isfinite(L.Shapes[i].w) && std::isfinite(L.Shapes[i].y0) && std::isfinite(L.Shapes[i].y1);
    }
    // A corner is (x cos + y sin + origin.x, -x sin + y cos + origin.y).
    // With one of sine and cosine exactly 0 and the other exactly +-1, the
    // zero product adds nothing (x and y finite) and the other is exact.
    const TSinCos sc = L.Frame.Rotation;
    const bool level = sc.s == 0 && (sc.c == 1 || sc.c == -1);
    const bool upright = sc.c == 0 && (sc.s == 1 || sc.s == -1);
    L.AxisAligned = finite && (level || upright);
    if (!L.AxisAligned)
        return L;
    const TPoint2D origin = L.Frame.Origin;
    for (int i = 0; i < BarElementCount; ++i) {
        const TLayoutCache::Shape& sh = L.Shapes[i];
        TLayoutCache::Step& st = L.Steps[i];
        st.w = sh.w;
        st.color = sh.color;
        if (level) {
            st.across0 = barDots(L.ToDots, sh.y0 * sc.c + origin.y);
            st.across1 = barDots(L.ToDots, sh.y1 * sc.c + origin.y);
            // (left, a0) (left, a1) | (right, a1) (right, a0)
            const int32_t h0[4] = {0, st.across0, 0, st.across1};
            const int32_t h1[4] = {0, st.across1, 0, st.across0};
            std::copy(h0, h0 + 4, st.half0);
            std::copy(h1, h1 + 4, st.half1);
        } else {
            st.across0 = barDots(L.ToDots, sh.y0 * sc.s + origin.x);
            st.across1 = barDots(L.ToDots, sh.y1 * sc.s + origin.x);
            // (a0, left) (a1, left) | (a1, right) (a0, right)
            const int32_t h0[4] = {st.across0, 0, st.across1, 0};
            const int32_t h1[4] = {st.across1, 0, st.across0, 0};
            std::copy(h0, h0 + 4, st.half0);
            std::copy(h1, h1 + 4, st.half1);
        }
    }
    // The finest binary unit of the quiet zone and the widths (all floats,
    // 24-bit significands). A quiet zone of -0 stays on the plain sum: it
    // alone could keep a zero sum negative.
    const double start = o.LeftQuietZone;
    int unitExp = INT_MAX;
    int topExp = INT_MIN;
    auto note = [&](double v) {
        if (v == 0)
            return;
        int e = 0;
        std::frexp(v, &e);
        unitExp = std::min(unitExp, e - 24);
        topExp = std::max(topExp, e);
    };
    note(start);
    L.MaxWidth = 0;
    for (const TLayoutCache::Step& st : L.Steps) {
        note(st.w);
        L.MaxWidth = std::max(L.MaxWidth, std::fabs(st.w));
    }
    L.ExactUnits = !(start == 0 && std::signbit(start));
    if (unitExp == INT_MAX)
        unitExp = 0;  // every value is zero
    else
        L.ExactUnits = L.ExactUnits && unitExp > -1000 && topExp - unitExp <= 53;
    if (L.ExactUnits) {
        L.Unit = std::ldexp(1.0, unitExp);
        L.StartUnits = static_cast<int64_t>(std::ldexp(start, -unitExp));
        L.MaxUnits = 0;
        for (TLayoutCache::Step& st : L.Steps) {
            st.units = static_cast<int64_t>(std::ldexp(st.w, -unitExp));
            L.MaxUnits = std::max(L.MaxUnits, st.units < 0 ? -st.units : st.units);
        }
    }
    return L;
}

TBarcode::TBarcode() : FLayout(std::make_unique<TLayoutCache>())
{
    // Defaults set while updating, so no event fires.
    FUpdating = true;
    FType = CreateBarcodeType(FKind);
    FOptions.Text = "0";
    UpdateBarHeight();
    FUpdating = false;
}

TBarcode::~TBarcode() = default;

void TBarcode::Changed()
{
    if (OnChange && !FUpdating)
        OnChange();
}

void TBarcode::UpdateBarHeight()
{
    FOptions.BarHeight = ::CalcBarHeight(FOptions);
}

void TBarcode::SetKind(TBarcodeKind kind)
{
    if (kind == FKind)
        return;
    FOptions.Text = "0";
    FKind = kind;
    FType = CreateBarcodeType(kind);
    Changed();
}

void TBarcode::SetText(const std::string& text)
{
    if (text == FOptions.Text)
        return;
    FOptions.Text = text;
    Changed();
}

void TBarcode::SetCheckSum(bool value)
{
    if (value == FOptions.CheckDigit)
        return;
    FOptions.CheckDigit = value;
    Changed();
}

void TBarcode::SetShowText(bool value)
{
    if (value == FOptions.ShowText)
        return;
    FOptions.ShowText = value;
    UpdateBarHeight();
    Changed();
}

void TBarcode::SetFontBold(bool value)
{
    if (value == FOptions.Bold)
        return;
    FOptions.Bold = value;
    Changed();
}

void TBarcode::SetBounds(float left, float top, float width, float height)
{
    if (left == FOptions.Left && top == FOptions.Top && width == FOptions.Width && height == FOptions.Height)
        return;
    FOptions.Left = left;
    FOptions.Top = top;
    FOptions.Width = width;
    FOptions.Height = height;
    UpdateBarHeight();
    if (FWidthStretch)
        FitQuietly();
    Changed();
}

void TBarcode::SetLeft(float value)
{
    SetBounds(value, FOptions.Top, FOptions.Width, FOptions.Height);
}

void TBarcode::SetTop(float value)
{
    SetBounds(FOptions.Left, value, FOptions.Width, FOptions.Height);
}

void TBarcode::SetWidth(float value)
{
    SetBounds(FOptions.Left, FOptions.Top, value, FOptions.Height);
}

void TBarcode::SetHeight(float value)
{
    SetBounds(FOptions.Left, FOptions.Top, FOptions.Width, value);
}

void TBarcode::SetZoom(float value)
{
    if (value == FOptions.Zoom)
        return;
    FOptions.Zoom = value;
    Changed();
}

void TBarcode::SetModule(float value)
{
    // Like the pixel engine's module, a value out of range is ignored.
    if (!(value >= MinModuleMm && value <= MaxModuleMm))
        return;
    if (FWidthStretch) {
        // The fitted module stays in use; the value comes back when width
        // stretch is switched off.
        if (value == FSavedModule)
            return;
        FSavedModule = value;
        Changed();
        return;
    }
    if (value == FOptions.Module)
        return;
    FOptions.Module = value;
    Changed();
}

void TBarcode::SetRatio(float value)
{
    if (value == FOptions.Ratio)
        return;
    FOptions.Ratio = value;
    Changed();
}

void TBarcode::SetAngle(float value)
{
    if (value == FOptions.Angle)
        return;
    FOptions.Angle = value;
    UpdateBarHeight();
    Changed();
}

void TBarcode::SetFontHeight(float value)
{
    if (value == FOptions.FontHeight)
        return;
    FOptions.FontHeight = value;
    UpdateBarHeight();
    Changed();
}

void TBarcode::SetLeftQuietZone(float value)
{
    if (value == FOptions.LeftQuietZone)
        return;
    FOptions.LeftQuietZone = value;
    if (FWidthStretch)
        FitQuietly();
    Changed();
}

void TBarcode::SetRightQuietZone(float value)
{
    if (value == FOptions.RightQuietZone)
        return;
    FOptions.RightQuietZone = value;
    if (FWidthStretch)
        FitQuietly();
    Changed();
}

void TBarcode::SetCharSpacing(float value)
{
    if (value == FOptions.CharSpacing)
        return;
    FOptions.CharSpacing = value;
    Changed();
}

void TBarcode::SetTextSpacing(float value)
{
    if (value == FOptions.TextSpacing)
        return;
    FOptions.TextSpacing = value;
    UpdateBarHeight();
    Changed();
}

void TBarcode::SetCanvas(QPainter* canvas)
{
    if (canvas == FCanvas)
        return;
    FCanvas = canvas;
    Changed();
}

void TBarcode::SetResolution(int32_t value)
{
    if (value == FOptions.Resolution)
        return;
    FOptions.Resolution = value;
    Changed();
}

void TBarcode::SetBarColor(uint32_t value)
{
    if (value == FOptions.BarColor)
        return;
    FOptions.BarColor = value;
    Changed();
}

void TBarcode::SetSpaceColor(uint32_t value)
{
    if (value == FOptions.SpaceColor)
        return;
    FOptions.SpaceColor = value;
    Changed();
}

void TBarcode::SetWidthStretch(bool value)
{
    if (value == FWidthStretch)
        return;
    FWidthStretch = value;
    if (value) {
        FSavedModule = FOptions.Module;
        FitQuietly();
    } else {
        FOptions.Module = FSavedModule;
    }
    Changed();
}

bool TBarcode::IsNumericOnly() const
{
    return FType->IsNumericOnly();
}

int TBarcode::MaxInputLength() const
{
    return FType->MaxLength(FOptions);
}

bool TBarcode::IsValidInput() const
{
    // Start and stop characters alone scan as an empty reading, which no
    // user means to print: both engines refuse an empty text.
    return !FOptions.Text.empty() && FType->IsValid(FOptions);
}

std::string TBarcode::GetKindName() const
{
    return std::string(FType->GetName());
}

int TBarcode::ToDots(float mm) const
{
    return MmToDots(FOptions.Resolution, 0, mm, FOptions.Zoom);
}

float TBarcode::CalcBarHeight() const
{
    return ::CalcBarHeight(FOptions);
}

float TBarcode::UsableWidth() const
{
    return FOptions.Width - FOptions.LeftQuietZone - FOptions.RightQuietZone;
}

void TBarcode::FitQuietly()
{
    const bool was = FUpdating;
    FUpdating = true;
    FitModuleToWidth();
    FUpdating = was;
}

void TBarcode::FitModuleToWidth()
{
    // A text the kind cannot encode has no width to fit; the module stays
    // until the text is valid (Draw reports the input then).
    if (!IsValidInput())
        return;
    const std::string pattern = FType->Encode(FOptions);
    const float ratio = FType->EffectiveRatio(FOptions);
    double p = 0;
    for (char c : pattern)
        p += ElementWidth(FindBarElement(c), FOptions.Module, ratio);
    const double d = p > 1.0 ? p : 1.0;
    const double module = UsableWidth() * static_cast<double>(FOptions.Module) / d;
    // A box narrower than its quiet zones or metres wide fits no usable
    // module: the nearest usable one is taken.
    if (std::isfinite(module))
        FOptions.Module = std::clamp(static_cast<float>(module), MinModuleMm, MaxModuleMm);
    Changed();
}

float TBarcode::DrawBars()
{
    TBarcodeOptions& o = FOptions;
    if (o.Canvas == nullptr)
        return o.LeftQuietZone;
    TBarcodeCanvas& canvas = *o.Canvas;
    TLayoutCache& L = o.Frame == &FLayout->Frame ? *FLayout : Layout();
    FType->DrawExtras(o, 0, 0);
    std::string& pattern = L.Pattern;
    FType->EncodeTo(o, pattern);

    const TSinCos sc = L.Frame.Rotation;
    const TPoint2D origin = L.Frame.Origin;
    const double toDots = L.ToDots;
    L.Polygons.resize(pattern.size());
    TCanvasPolygon* out = L.Polygons.data();
    double x = o.LeftQuietZone;
    if (L.AxisAligned) {
        const size_t n = pattern.size();
        // Exact integer sums while no running sum can reach 2^53 units.
        const bool exact = L.ExactUnits && L.MaxUnits > 0 &&
                           static_cast<double>(n) < (9007199254740992.0 - std::fabs(static_cast<double>(L.StartUnits))) /
                                                        static_cast<double>(L.MaxUnits);
        // Level: x gives the x coordinate (x cos + x0); upright, the y
        // coordinate (-x sin + y0). Either product is exact.
        const bool level = sc.s == 0;
        const double along = level ? sc.c : -sc.s;
        const double offset = level ? origin.x : origin.y;
        // Every coordinate is within the quiet zone and n widths of the
        // origin; with that far from the int range no conversion needs
        // the overflow test.
        const double reach = std::fabs(x) + static_cast<double>(n) * L.MaxWidth + std::fabs(offset);
        const bool inRange = std::isfinite(toDots) && reach * std::fabs(toDots) < 1.0e9;
        auto run = [&](auto levelTag, auto exactTag, auto inRangeTag) {
            constexpr bool Level = decltype(levelTag)::value;
            constexpr bool Exact = decltype(exactTag)::value;
            constexpr bool InRange = decltype(inRangeTag)::value;
            auto toInt = [toDots](double mm) {
                if constexpr (InRange)
                    return RoundToInt(static_cast<float>(static_cast<float>(mm) * toDots));
                else
                    return barDots(toDots, mm);
            };
            int64_t units = L.StartUnits;
            const double unit = L.Unit;
            // x along = units (unit along) exactly: unit is a power of two
            // and along is +-1.
            const double unitAlong = unit * along;
            int left = toInt(x * along + offset);
#if defined(__SSE2__)
            // The along coordinate sits in lanes 0 and 2 (level) or 1 and 3.
            auto spread = [](int v) {
                const __m128i r = _mm_cvtsi32_si128(v);
                return Level ? _mm_shuffle_epi32(r, _MM_SHUFFLE(1, 0, 1, 0)) : _mm_shuffle_epi32(r, _MM_SHUFFLE(0, 1, 0, 1));
            };
            __m128i leftLanes = spread(left);
#endif
            for (char ch : pattern) {
                const TLayoutCache::Step& st = L.Steps[BarElementIndexOf(ch)];
                double mm;
                if constexpr (Exact) {
                    units += st.units;
                    mm = static_cast<double>(units) * unitAlong + offset;
                } else {
                    x += st.w;
                    mm = x * along + offset;
                }
                const int right = toInt(mm);
                TCanvasPolygon& p = *out++;
#if defined(__SSE2__)
                const __m128i rightLanes = spread(right);
                static_assert(sizeof(TCanvasPolygon) == 36 && offsetof(TCanvasPolygon, Color) == 32);
                auto* bytes = reinterpret_cast<unsigned char*>(&p);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes),
                                 _mm_or_si128(leftLanes, _mm_load_si128(reinterpret_cast<const __m128i*>(st.half0))));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + 16),
                                 _mm_or_si128(rightLanes, _mm_load_si128(reinterpret_cast<const __m128i*>(st.half1))));
                leftLanes = rightLanes;
#else
                if constexpr (Level)
                    p.Points = {{{left, st.across0}, {left, st.across1}, {right, st.across1}, {right, st.across0}}};
                else
                    p.Points = {{{st.across0, left}, {st.across1, left}, {st.across1, right}, {st.across0, right}}};
#endif
                p.Color = st.color;
                left = right;
            }
            if constexpr (Exact)
                x = static_cast<double>(units) * unit;
        };
        using T = std::true_type;
        using F = std::false_type;
        if (level) {
            if (exact)
                inRange ? run(T{}, T{}, T{}) : run(T{}, T{}, F{});
            else
                inRange ? run(T{}, F{}, T{}) : run(T{}, F{}, F{});
        } else {
            if (exact)
                inRange ? run(F{}, T{}, T{}) : run(F{}, T{}, F{});
            else
                inRange ? run(F{}, F{}, T{}) : run(F{}, F{}, F{});
        }
    } else {
        auto corner = [&](double cx, double cy) {
            const double px = cx * sc.c + cy * sc.s + origin.x;
            const double py = -cx * sc.s + cy * sc.c + origin.y;
            return TCanvasPoint{barDots(toDots, px), barDots(toDots, py)};
        };
        std::array<TCanvasPoint, 4> pts{};
        // Neighbours of the same length share an edge: the right corners of
        // one element are the left corners of the next.
        const TLayoutCache::Shape* previous = nullptr;
        for (char ch : pattern) {
            const TLayoutCache::Shape& sh = L.Shapes[BarElementIndexOf(ch)];
            if (previous != nullptr && previous->y0 == sh.y0 && previous->y1 == sh.y1) {
                pts[0] = pts[3];
                pts[1] = pts[2];
            } else {
                pts[0] = corner(x, sh.y0);
                pts[1] = corner(x, sh.y1);
            }
            pts[2] = corner(x + sh.w, sh.y1);
            pts[3] = corner(x + sh.w, sh.y0);
            *out++ = {pts, sh.color};
            x += sh.w;
            previous = &sh;
        }
    }
    canvas.FillPolygons(L.Polygons, o.SpaceColor);
    const auto end = static_cast<float>(x);
    FType->DrawExtras(o, 1, end);
    return end;
}

void TBarcode::DrawText(float endPosition)
{
    TBarcodeOptions& o = FOptions;
    if (o.Canvas == nullptr)
        return;
    TBarcodeCanvas& canvas = *o.Canvas;
    const TSymbolFrame& frame = o.Frame == &FLayout->Frame ? FLayout->Frame : Layout().Frame;
    // The symbology's text code reads the frame through the options.
    const TSymbolFrame* const previousFrame = o.Frame;
    o.Frame = &frame;
    struct Restore {
        TBarcodeOptions& o;
        const TSymbolFrame* f;
        ~Restore() { o.Frame = f; }
    } restore{o, previousFrame};

    TCanvasFont font;
    font.Family = "Courier New";
    font.FixedPitch = true;
    font.PixelHeight = frame.FontPixelHeight;
    font.Bold = o.Bold;
    font.Orientation = frame.FontOrientation;
    font.Color = o.BarColor;
    canvas.SetFont(font);

    std::string& text = FLayout->Text;
    text = o.Text;
    bool handled = false;
    FType->PrepareText(o, text, handled);
    if (handled)
        return;

    const int n = static_cast<int>(text.size());
    const int c = canvas.TextWidth("0");
    const int s = frame.CharSpacingDots;
    const double total = static_cast<double>(n) * c + static_cast<double>(n - 1) * s;
    double x = std::rint(ToDots(endPosition + o.LeftQuietZone) / 2.0 - total / 2.0);
    const double y = frame.BarHeightDots;
    TTextRun run(canvas, frame.TextOrigin, frame.Rotation);
    for (char ch : text) {
        run.Add(x, y, ch);
        x += c + s;
    }
    run.Flush();
}

namespace {

// Pops the clip pushed by Draw on every path out, so the caller's clip
// region is in force again even when drawing fails.
class ClipScope {
public:
    ClipScope(TBarcodeCanvas& c, int l, int t, int r, int b) : canvas_(c) { canvas_.PushClip(l, t, r, b); }
    ~ClipScope() { canvas_.PopClip(); }
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;

private:
    TBarcodeCanvas& canvas_;
};

// Points the options at a canvas for one drawing and back at none after.
class CanvasScope {
public:
    CanvasScope(TBarcodeOptions& o, TBarcodeCanvas& c) : o_(o) { o_.Canvas = &c; }
    ~CanvasScope()
    {
        o_.Canvas = nullptr;
        o_.Frame = nullptr;
        o_.Pattern = nullptr;
    }
    CanvasScope(const CanvasScope&) = delete;
    CanvasScope& operator=(const CanvasScope&) = delete;

private:
    TBarcodeOptions& o_;
};

} // namespace

void TBarcode::DrawOn(TBarcodeCanvas& canvas)
{
    if (!IsValidInput())
        throw EInvalidInputException();
    CanvasScope useCanvas(FOptions, canvas);
    // Up to date for the whole pass: the settings cannot change while
    // drawing, so DrawBars and DrawText take the frame as it is.
    const TSymbolFrame& frame = Layout().Frame;
    FOptions.Frame = &frame;
    ClipScope clip(canvas, frame.ClipLeft, frame.ClipTop, frame.ClipRight, frame.ClipBottom);
    const float end = DrawBars();
    if (FOptions.ShowText) {
        // The text of this pass goes with the bars just drawn.
        FOptions.Pattern = &FLayout->Pattern;
        DrawText(end);
    }
}

void TBarcode::Draw()
{
    if (FCanvas == nullptr)
        return;
    if (!IsValidInput())
        throw EInvalidInputException();
    TQPainterCanvas canvas(*FCanvas);
    DrawOn(canvas);
}
