#pragma once

// The millimetre barcode engine: one symbol's settings in millimetres, its
// symbology (Barcode.Types) and the drawing of bars and human-readable text
// on any canvas at any resolution, zoom and angle.
//
// Drawing goes through TBarcodeCanvas. TBarcode::Draw paints on a QPainter
// (screen image, printer page, PDF or 1-bit raster alike); a recording
// canvas yields the exact geometry in dots without painting anything.

#include "Barcode.Tables.h"
#include "Barcode.Utils.h"
#include "Error.h"

#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>
#include <utility>
#include <type_traits>

class QPainter;
class TBarcodeType;

// The kind table of the whole system. The pixel engine's type enumeration
// has the same values in the same order; stored labels and printer targets
// convert between the two by ordinal.
enum TBarcodeKind : int {
    bkInterleaved_25,
    bkIndustrial_25,
    bkMatrix_25,
    bkCode39,
    bkCode39Extended,
    bkCode128A,
    bkCode128B,
    bkCode128C,
    bkCode93,
    bkCode93Extended,
    bkMSI,
    bkPostNet,
    bkCodabar,
    bkEAN8,
    bkEAN13,
    bkUPC_A,
    bkUPC_E0,
    bkUPC_E1,
    bkUPC_Supp2,
    bkUPC_Supp5,
    bkEAN128A,
    bkEAN128B,
    bkEAN128C,
    bkDUN14,
    bkITF14,
};
inline constexpr int BarcodeKindCount = 25;

// Raised by TBarcode::Draw for a text its symbology cannot encode.
class EInvalidInputException : public plat::Error {
public:
    EInvalidInputException() : plat::Error("Invalid input string") {}
};

// ---- canvas ----------------------------------------------------------------

struct TCanvasPoint {
    int x;
    int y;
    bool operator==(const TCanvasPoint&) const = default;
};

// A filled quadrilateral without outline, corners in drawing order.
struct TCanvasPolygon {
    std::array<TCanvasPoint, 4> Points;
    uint32_t Color;
};

// Leaves elements of trivial types uninitialised when a vector grows, for
// buffers that are written in full right after they are sized.
template <typename T>
struct TNoInitAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = TNoInitAllocator<U>;
    };
    TNoInitAllocator() = default;
    template <typename U>
    TNoInitAllocator(const TNoInitAllocator<U>&) noexcept
    {
    }
    template <typename U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
using TPolygonBuffer = std::vector<TCanvasPolygon, TNoInitAllocator<TCanvasPolygon>>;

struct TCanvasFont {
    std::string Family;
    bool FixedPitch = true;
    int PixelHeight = 1;      // character height in dots (not the cell height)
    bool Bold = false;
    int Orientation = 0;      // tenths of a degree, counter-clockwise
    uint32_t Color = 0xFF000000u;
    bool operator==(const TCanvasFont&) const = default;
};

// What the engine needs from a drawing surface. Coordinates are device dots.
class TBarcodeCanvas {
public:
    virtual ~TBarcodeCanvas();
    // A filled quadrilateral without outline.
    virtual void FillPolygon(const std::array<TCanvasPoint, 4>& points, uint32_t color) = 0;
    // The bars of a symbol in one call, in order; the same as FillPolygon
    // for each. Canvases that can take them in bulk override it and may
    // take the vector's storage, leaving it with unspecified contents.
    // spaceColor is the colour of the symbol's spaces; every other colour
    // in the batch is a bar's.
    virtual void FillPolygons(TPolygonBuffer& polygons, uint32_t spaceColor);
    // An open polyline with a solid pen and no fill.
    virtual void Polyline(const TCanvasPoint* points, int count, int penWidth, uint32_t color) = 0;
    virtual void SetFont(const TCanvasFont& font) = 0;
    // Advance width of the text in the current font, dots.
    virtual int TextWidth(std::string_view text) = 0;
    // Writes the text with the top-left of its cell at (x, y), rotated by the
    // font's orientation around that point.
    virtual void TextOut(int x, int y, std::string_view text) = 0;
    // One character of chars at each position, in order; the same as
    // TextOut for each.
    virtual void TextOutChars(const TCanvasPoint* positions, std::string_view chars);
    // Narrows drawing to [left, right) x [top, bottom) within any clip in
    // force; PopClip brings back exactly the state before.
    virtual void PushClip(int left, int top, int right, int bottom) = 0;
    virtual void PopClip() = 0;
};

// Paints on a QPainter: aliased, bar polygons without pen.
class TQPainterCanvas final : public TBarcodeCanvas {
public:
    explicit TQPainterCanvas(QPainter& painter);
    ~TQPainterCanvas() override;
    void FillPolygon(const std::array<TCanvasPoint, 4>& points, uint32_t color) override;
    // A symbol's bars at right angles: the spaces' colour once behind each
    // run of elements of one length, then all bars as one set of
    // rectangles. The pixels are those of filling each element in turn;
    // a vector device (PDF) gets a fraction of the drawing operations.
    void FillPolygons(TPolygonBuffer& polygons, uint32_t spaceColor) override;
    void Polyline(const TCanvasPoint* points, int count, int penWidth, uint32_t color) override;
    void SetFont(const TCanvasFont& font) override;
    int TextWidth(std::string_view text) override;
    void TextOut(int x, int y, std::string_view text) override;
    void PushClip(int left, int top, int right, int bottom) override;
    void PopClip() override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Records what would be drawn, so geometry can be checked exactly. Text
// widths come from the same font metrics the painter canvas uses.
class TRecordingCanvas final : public TBarcodeCanvas {
public:
    using Polygon = TCanvasPolygon;
    struct Line {
        std::vector<TCanvasPoint> Points;
        int PenWidth;
        uint32_t Color;
    };
    struct Text {
        int X;
        int Y;
        std::string Chars;
        TCanvasFont Font;
    };
    struct Clip {
        int Left, Top, Right, Bottom;
    };

    // With recordText false, text calls are counted out (faster layout of
    // bars only); TextWidth still answers.
    explicit TRecordingCanvas(bool recordText = true);
    ~TRecordingCanvas() override;

    void Clear();

    void FillPolygon(const std::array<TCanvasPoint, 4>& points, uint32_t color) override;
    void FillPolygons(TPolygonBuffer& polygons, uint32_t spaceColor) override;
    void Polyline(const TCanvasPoint* points, int count, int penWidth, uint32_t color) override;
    void SetFont(const TCanvasFont& font) override;
    int TextWidth(std::string_view text) override;
    void TextOut(int x, int y, std::string_view text) override;
    void TextOutChars(const TCanvasPoint* positions, std::string_view chars) override;
    void PushClip(int left, int top, int right, int bottom) override;
    void PopClip() override;

    TPolygonBuffer Polygons;
    std::vector<Line> Lines;
    std::vector<Text> Texts;
    std::vector<Clip> Clips;  // every clip pushed, in order
    int ClipDepth = 0;        // pushes not yet popped
    TCanvasFont Font;

private:
    bool recordText_;
    int cachedWidthHeight_ = -1;  // pixel height the cached "0" width belongs to
    TCanvasFont cachedFont_;
    int cachedZeroWidth_ = 0;
};

// ---- options ---------------------------------------------------------------

struct TSymbolFrame;

// The settings of one symbol as its symbology reads them. TBarcode keeps it
// as a mirror of its fields.
struct TBarcodeOptions {
    std::string Text;
    bool CheckDigit = false;
    bool ShowText = true;
    bool Bold = false;
    float Left = 0, Top = 0, Width = 40, Height = 10;  // the object's box, mm
    float Zoom = 1;
    float Module = 0.26f;  // narrow element, mm
    float Ratio = 2;       // wide to narrow
    float Angle = 0;       // degrees, counter-clockwise
    float FontHeight = 2.7f;
    float LeftQuietZone = 0, RightQuietZone = 0;
    float CharSpacing = 0.2f;
    float TextSpacing = 0.2f;
    float BarHeight = 0;  // CalcBarHeight, kept current
    TBarcodeCanvas* Canvas = nullptr;  // not owned
    // Set by TBarcode while it draws (not owned): the text-independent
    // layout values of these settings, and the pattern of the bars just
    // drawn. Code that finds them null works them out itself.
    const TSymbolFrame* Frame = nullptr;
    const std::string* Pattern = nullptr;
    int32_t Resolution = 96;           // dots per inch
    uint32_t BarColor = 0xFF000000u;   // bars and text (ARGB)
    uint32_t SpaceColor = 0xFFFFFFFFu;
};

// Layout values that depend on the settings but not on the text. Drawing
// a run of texts with the same settings works them out once.
struct TSymbolFrame {
    TSinCos Rotation;          // of the options' angle
    TPoint2D Origin;           // SymbolOrigin, mm
    TPoint2D TextOrigin;       // TextOriginDots
    int BarHeightDots = 0;     // the options' bar height
    int LeftQuietZoneDots = 0;
    int CharSpacingDots = 0;
    int LeadingDigitX = 0;     // left quiet zone less the character spacing
    int FontPixelHeight = 1;
    int FontOrientation = 0;   // tenths of a degree
    int ClipLeft = 0, ClipTop = 0, ClipRight = 0, ClipBottom = 0;  // the box
};
TSymbolFrame MakeSymbolFrame(const TBarcodeOptions& o);
// The options' frame, or one worked out into scratch when none is set.
inline const TSymbolFrame& FrameOf(const TBarcodeOptions& o, TSymbolFrame& scratch)
{
    if (o.Frame != nullptr)
        return *o.Frame;
    scratch = MakeSymbolFrame(o);
    return scratch;
}

// Geometry shared by the drawing code and the symbologies.
// The bar height, mm, before truncation: the extent of the box across the
// symbol's direction, less the text band when text is shown.
double RawBarHeight(const TBarcodeOptions& o);
// RawBarHeight truncated toward zero to whole millimetres.
float CalcBarHeight(const TBarcodeOptions& o);
// Where the symbol's own frame starts, mm (a fixed box corner at 90, 180
// and 270 degrees).
TPoint2D SymbolOrigin(const TBarcodeOptions& o);
// Where the text's frame starts, dots.
TPoint2D TextOriginDots(const TBarcodeOptions& o);
// The options' angle in [0, 360).
double NormalizedAngle(float angle);
// Millimetres to dots with the options' resolution and zoom, nearest dot.
int OptionsToDots(const TBarcodeOptions& o, float mm);
// Truncates toward zero into the int range (NaN gives 0).
inline int TruncToInt(double v)
{
    if (v < 2147483647.0 && v > -2147483648.0)  // NaN fails both
        return static_cast<int>(v);
    if (!std::isfinite(v))
        return 0;
    return v > 0 ? INT_MAX : INT_MIN;
}
// Width of one pattern character at the given module and ratio, mm.
inline float ElementWidth(const TBarElement& e, float module, float ratio)
{
    return module * e.WidthFactor * (e.TimesRatio ? ratio : 1.0f);
}
// Where a character at (x, y) of the text frame goes on the canvas, dots.
inline TCanvasPoint TextPointRotated(TPoint2D origin, TSinCos sc, double x, double y)
{
    const double px = x * sc.c + y * sc.s + origin.x;
    const double py = -x * sc.s + y * sc.c + origin.y;
    return {TruncToInt(px), TruncToInt(py)};
}
// Writes one character of the text at (x, y) of the text frame, dots.
inline void TextOutRotated(TBarcodeCanvas& canvas, TPoint2D origin, TSinCos sc, double x, double y, char ch)
{
    const TCanvasPoint p = TextPointRotated(origin, sc, x, y);
    canvas.TextOut(p.x, p.y, std::string_view(&ch, 1));
}

// The characters of one text, placed as TextOutRotated places them and
// handed to the canvas together. Flush before anything else is drawn.
class TTextRun {
public:
    TTextRun(TBarcodeCanvas& canvas, TPoint2D origin, TSinCos sc) : canvas_(canvas), origin_(origin), sc_(sc) {}
    void Add(double x, double y, char ch)
    {
        at_[count_] = TextPointRotated(origin_, sc_, x, y);
        chars_[count_] = ch;
        if (++count_ == kCapacity)
            Flush();
    }
    void Flush()
    {
        if (count_ > 0)
            canvas_.TextOutChars(at_, std::string_view(chars_, count_));
        count_ = 0;
    }

private:
    static constexpr size_t kCapacity = 32;
    TBarcodeCanvas& canvas_;
    TPoint2D origin_;
    TSinCos sc_;
    size_t count_ = 0;
    TCanvasPoint at_[kCapacity];
    char chars_[kCapacity];
};

// ---- registry --------------------------------------------------------------

struct TBarcodeTypeClass {
    TBarcodeKind Kind;
    std::string_view Name;
    std::unique_ptr<TBarcodeType> (*Create)();
};

// The 25 symbology classes in the order the format dialog lists them (not
// the kinds' order). Built once; never changes.
const std::vector<TBarcodeTypeClass>& RegisteredBarcodeTypes();
// An instance of the first registered class of the kind.
std::unique_ptr<TBarcodeType> CreateBarcodeType(TBarcodeKind kind);

// ---- TBarcode --------------------------------------------------------------

// The narrow element widths a symbol is drawn with, mm: from the finest the
// settings show up to the widest module the pixel engine takes (49 dots of
// a 96 dpi screen). Narrower bars paint nothing and wider ones make symbols
// metres long.
inline constexpr float MinModuleMm = 0.001f;
inline constexpr float MaxModuleMm = static_cast<float>(49 * MillimetresPerInch / 96);

class TBarcode {
public:
    TBarcode();
    ~TBarcode();
    TBarcode(const TBarcode&) = delete;
    TBarcode& operator=(const TBarcode&) = delete;

    // Fired after a setter changed something (not while updating).
    std::function<void()> OnChange;

    TBarcodeKind Kind() const { return FKind; }
    const TBarcodeType& Symbology() const { return *FType; }
    const TBarcodeOptions& Options() const { return FOptions; }
    const std::string& Text() const { return FOptions.Text; }
    bool CheckSum() const { return FOptions.CheckDigit; }
    bool WidthStretch() const { return FWidthStretch; }
    float Width() const { return FOptions.Width; }
    float Height() const { return FOptions.Height; }
    float Top() const { return FOptions.Top; }
    float Left() const { return FOptions.Left; }
    float Module() const { return FOptions.Module; }
    float SavedModule() const { return FSavedModule; }
    float Ratio() const { return FOptions.Ratio; }
    bool ShowText() const { return FOptions.ShowText; }
    QPainter* Canvas() const { return FCanvas; }
    uint32_t BarColor() const { return FOptions.BarColor; }
    uint32_t SpaceColor() const { return FOptions.SpaceColor; }
    float Angle() const { return FOptions.Angle; }
    int32_t Resolution() const { return FOptions.Resolution; }
    float Zoom() const { return FOptions.Zoom; }
    float LeftQuietZone() const { return FOptions.LeftQuietZone; }
    float RightQuietZone() const { return FOptions.RightQuietZone; }
    bool Updating() const { return FUpdating; }
    float FontHeight() const { return FOptions.FontHeight; }
    float CharSpacing() const { return FOptions.CharSpacing; }
    bool FontBold() const { return FOptions.Bold; }
    float TextSpacing() const { return FOptions.TextSpacing; }

    void SetKind(TBarcodeKind kind);
    void SetText(const std::string& text);
    void SetCheckSum(bool value);
    void SetShowText(bool value);
    void SetFontBold(bool value);
    void SetBounds(float left, float top, float width, float height);
    void SetLeft(float value);
    void SetTop(float value);
    void SetWidth(float value);
    void SetHeight(float value);
    void SetZoom(float value);
    void SetModule(float value);
    void SetRatio(float value);
    void SetAngle(float value);
    void SetFontHeight(float value);
    void SetLeftQuietZone(float value);
    void SetRightQuietZone(float value);
    void SetCharSpacing(float value);
    void SetTextSpacing(float value);
    void SetCanvas(QPainter* canvas);
    void SetResolution(int32_t value);
    void SetBarColor(uint32_t value);
    void SetSpaceColor(uint32_t value);
    void SetWidthStretch(bool value);

    bool IsNumericOnly() const;
    int MaxInputLength() const;
    bool IsValidInput() const;
    std::string GetKindName() const;

    int ToDots(float mm) const;
    float CalcBarHeight() const;
    float UsableWidth() const;

    static const TBarElement& FindElement(char c) { return FindBarElement(c); }

    // Draws bars and text on the QPainter set with SetCanvas; nothing
    // without one. Throws EInvalidInputException for input the kind cannot
    // encode, before drawing anything. The painter's clip and state are the
    // caller's again afterwards, also when drawing fails.
    void Draw();
    // The same drawing on any canvas (validation included).
    void DrawOn(TBarcodeCanvas& canvas);
    // Parts of the drawing; both expect the options' canvas to be set.
    float DrawBars();
    void DrawText(float endPosition);

    void FitModuleToWidth();

private:
    struct TLayoutCache;
    // The layout cache, brought up to date with the current settings.
    TLayoutCache& Layout();
    void Changed();
    void UpdateBarHeight();
    // Fits the module without firing a change event of its own.
    void FitQuietly();

    TBarcodeKind FKind = bkEAN13;
    std::unique_ptr<TBarcodeType> FType;
    TBarcodeOptions FOptions;  // every setting the getters report, kept ready for the encoders
    bool FWidthStretch = false;
    float FSavedModule = 0.26f;
    QPainter* FCanvas = nullptr;
    bool FUpdating = true;
    std::unique_ptr<TLayoutCache> FLayout;
};
