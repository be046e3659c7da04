#include "UBasicObjs.h"

#include "FixedFormat.h"
#include "FontMatch.h"
#include "UScript.h"
#include "Cp1252.h"
#include "UObjHelpers.h"
#include "UXmlUtils.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace objhelp;

// ---- colours -------------------------------------------------------------------

QColor ColorToQColor(TColor color)
{
    const uint32_t c = uint32_t(color);
    if ((c & 0xFF000000u) == 0)
        return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
    // System colours by their index.
    const QPalette pal = QGuiApplication::palette();
    switch (c & 0xFF) {
    case 5: return pal.color(QPalette::Base);           // window background
    case 8: return pal.color(QPalette::Text);           // window text
    case 13: return pal.color(QPalette::Highlight);
    case 14: return pal.color(QPalette::HighlightedText);
    case 15: return pal.color(QPalette::Button);         // button face
    case 18: return pal.color(QPalette::ButtonText);
    default: return pal.color(QPalette::WindowText);
    }
}

unsigned TextFormatToDrawFlags(TTextFormat f)
{
    unsigned d = 0;
    if (hasTf(f, tfCenter))
        d |= DT_CENTER;
    if (hasTf(f, tfRight))
        d |= DT_RIGHT;
    if (hasTf(f, tfVerticalCenter))
        d |= DT_VCENTER;
    if (hasTf(f, tfBottom))
        d |= DT_BOTTOM;
    if (hasTf(f, tfWordBreak))
        d |= DT_WORDBREAK;
    if (hasTf(f, tfSingleLine))
        d |= DT_SINGLELINE;
    return d;
}

// ---- property forms -------------------------------------------------------------

namespace objprop {

const std::array<const char*, 8> kBrushStyleNames = {"bsSolid", "bsClear", "bsHorizontal", "bsVertical",
                                                     "bsFDiagonal", "bsBDiagonal", "bsCross", "bsDiagCross"};
const std::array<const char*, 9> kPenStyleNames = {"psSolid",      "psDash",        "psDot",
                                                   "psDashDot",    "psDashDotDot",  "psClear",
                                                   "psInsideFrame", "psUserStyle", "psAlternate"};
const std::array<const char*, 6> kShapeTypeNames = {"stRectangle", "stSquare",  "stRoundRect",
                                                    "stRoundSquare", "stEllipse", "stCircle"};
const std::array<const char*, 4> kRotationNames = {"raZero", "ra90", "ra180", "ra270"};
const std::array<const char*, 4> kAnchorNames = {"akLeft", "akTop", "akRight", "akBottom"};
const std::array<const char*, 4> kFontStyleNames = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
const std::array<const char*, 24> kTextFormatNames = {
    "tfBottom",     "tfCalcRect",  "tfCenter",      "tfEditControl",    "tfEndEllipsis",
    "tfPathEllipsis", "tfExpandTabs", "tfExternalLeading", "tfLeft",        "tfModifyString",
    "tfNoClip",     "tfNoPrefix",  "tfRight",       "tfRtlReading",     "tfSingleLine",
    "tfTop",        "tfVerticalCenter", "tfWordBreak", "tfHidePrefix",   "tfNoFullWidthCharBreak",
    "tfPrefixOnly", "tfTabStop",   "tfWordEllipsis", "tfComposited"};

void WriteText(pugi::xml_node e, const char* name, const QString& value) { xmlu::appendText(e, name, value); }
void WriteCData(pugi::xml_node e, const char* name, const QString& value) { xmlu::appendCData(e, name, value); }
void WriteInt(pugi::xml_node e, const char* name, long long value) { WriteText(e, name, QString::number(value)); }
void WriteFloat(pugi::xml_node e, const char* name, double value) { WriteText(e, name, FloatToText(value)); }
void WriteBool(pugi::xml_node e, const char* name, bool value)
{
    WriteText(e, name, value ? QStringLiteral("True") : QStringLiteral("False"));
}

QString ReadText(pugi::xml_node e, const char* name, const QString& def)
{
    return xmlu::childText(e, name).value_or(def);
}

int32_t ReadInt(pugi::xml_node e, const char* name, int32_t def)
{
    const auto t = xmlu::childText(e, name);
    if (!t)
        return def;
    const auto v = plat::parseInt32(*t);
    if (!v)
        throw plat::ConversionError("'" + t->toStdString() + "' is not a valid integer value");
    return *v;
}

double ReadFloat(pugi::xml_node e, const char* name, double def)
{
    const auto t = xmlu::childText(e, name);
    if (!t)
        return def;
    const auto v = plat::parseDouble(*t);
    if (!v)
        throw plat::ConversionError("'" + t->toStdString() + "' is not a valid floating point value");
    return *v;
}

bool ReadBool(pugi::xml_node e, const char* name, bool def)
{
    const auto t = xmlu::childText(e, name);
    if (!t)
        return def;
    const QString s = t->trimmed();
    if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || s == QLatin1String("1"))
        return true;
    if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || s == QLatin1String("0"))
        return false;
    throw plat::ConversionError("'" + t->toStdString() + "' is not a valid boolean value");
}

QString EnumName(int value, const char* const* names, int count)
{
    return value >= 0 && value < count ? QString::fromLatin1(names[value]) : QString::number(value);
}

int ParseEnum(const QString& text, const char* const* names, int count)
{
    const QString t = text.trimmed();
    for (int i = 0; i < count; ++i)
        if (t.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0)
            return i;
    throw plat::ConversionError("Invalid property element: " + text.toStdString());
}

int ReadEnum(pugi::xml_node e, const char* name, const char* const* names, int count, std::optional<int> def)
{
    const auto t = xmlu::childText(e, name);
    if (!t) {
        if (def)
            return *def;
        throw plat::ConversionError("Invalid property element: ");
    }
    return ParseEnum(*t, names, count);
}

QString SetToText(uint32_t bits, const char* const* names, int count)
{
    QStringList parts;
    for (int i = 0; i < count; ++i)
        if (bits & (uint32_t(1) << i))
            parts << QString::fromLatin1(names[i]);
    return parts.join(QLatin1Char(','));
}

uint32_t ParseSet(const QString& text, const char* const* names, int count)
{
    QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        t = t.mid(1, t.size() - 2);
    uint32_t bits = 0;
    for (const QString& part : t.split(QLatin1Char(','))) {
        const QString p = part.trimmed();
        if (p.isEmpty())
            continue;
        bits |= uint32_t(1) << ParseEnum(p, names, count);
    }
    return bits;
}

uint32_t ReadSet(pugi::xml_node e, const char* name, const char* const* names, int count)
{
    return ParseSet(ReadText(e, name, QString()), names, count);
}

void WriteBounds(pugi::xml_node e, const TFloatRect& r)
{
    WriteFloat(e, "left", r.Left);
    WriteFloat(e, "top", r.Top);
    WriteFloat(e, "right", r.Right);
    WriteFloat(e, "bottom", r.Bottom);
}

TFloatRect ReadBounds(pugi::xml_node e)
{
    TFloatRect r;
    r.Left = ReadFloat(e, "left", 0);
    r.Top = ReadFloat(e, "top", 0);
    r.Right = ReadFloat(e, "right", 0);
    r.Bottom = ReadFloat(e, "bottom", 0);
    return r;
}

QString DropControlChars(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (c.unicode() >= 0x20 && c.unicode() != 0x7F)
            out += c;
    return out;
}

} // namespace objprop


// ---- shape -----------------------------------------------------------------------

TShapeObject::TShapeObject(TLabelBody& body) : TBasicObject(body) {}

QString TShapeObject::GetDisplayName() const { return QStringLiteral("Forma"); }
bool TShapeObject::HitTest(double, double) { return true; }
bool TShapeObject::CanCreate(TLabelBody&, bool) { return true; }
void TShapeObject::MouseDown(TMouseButton, TShiftState, TFloatPoint) {}
void TShapeObject::MouseUp(TMouseButton, TShiftState, TFloatPoint) {}
void TShapeObject::BeforeMove(double&, double&, double&, double&) {}
void TShapeObject::BeforeResize(double&, double&, double&, double&) {}
void TShapeObject::PrepareForPrint(TScripting&, TObjectLog*) {}
void TShapeObject::AddContextMenuItems(TContextMenu&) {}

bool TShapeObject::IsSquareKind() const
{
    return Shape == TShapeType::stSquare || Shape == TShapeType::stRoundSquare || Shape == TShapeType::stCircle;
}

bool TShapeObject::IsEllipticKind() const
{
    return Shape == TShapeType::stEllipse || Shape == TShapeType::stCircle;
}

pugi::xml_node TShapeObject::WriteXml(pugi::xml_node parent)
{
    using namespace objprop;
    pugi::xml_node e = TBasicObject::WriteXml(parent);
    WriteBounds(e, FBounds);
    WriteText(e, "rotation", EnumName(int(Rotation), kRotationNames));
    WriteText(e, "anchors", SetToText(FAnchors, kAnchorNames));
    WriteInt(e, "fillcolor", FillColor);
    WriteText(e, "fillstyle", EnumName(int(FillStyle), kBrushStyleNames));
    WriteInt(e, "bordercolor", BorderColor);
    WriteInt(e, "borderwidth", Borderwidth);
    WriteText(e, "borderstyle", EnumName(int(BorderStyle), kPenStyleNames));
    WriteText(e, "shape", EnumName(int(Shape), kShapeTypeNames));
    WriteInt(e, "curvature", Curvature);
    return e;
}

void TShapeObject::ReadXml(pugi::xml_node e)
{
    using namespace objprop;
    SetBounds(ReadBounds(e));
    Rotation = TRotationAngle(ReadEnum(e, "rotation", kRotationNames, 0));
    SetAnchors(TAnchors(ReadSet(e, "anchors", kAnchorNames)));
    FillColor = ReadInt(e, "fillcolor", 0);
    FillStyle = TBrushStyle(ReadEnum(e, "fillstyle", kBrushStyleNames, std::nullopt));
    BorderColor = ReadInt(e, "bordercolor", 0);
    Borderwidth = ReadInt(e, "borderwidth", 1);
    BorderStyle = TPenStyle(ReadEnum(e, "borderstyle", kPenStyleNames, std::nullopt));
    Shape = TShapeType(ReadEnum(e, "shape", kShapeTypeNames, std::nullopt));
    Curvature = ReadInt(e, "curvature", 0);
}

TRect TShapeObject::DesignRect() const { return MmRectToDevice(ToScreenRect(), ScreenResolution(), 1.0); }

TRect TShapeObject::DeviceRect(int resolution, const TPrintOrigin& origin) const
{
    const int sdpi = ScreenResolution();
    return ScaleRectToDevice(MmRectToDevice(FBounds, sdpi, 1.0), sdpi, resolution, origin);
}

void TShapeObject::SetupPenAndBrush(QPainter& canvas, int penWidth) const
{
    QPen pen(ColorToQColor(BorderColor));
    pen.setWidth(std::max(0, penWidth));
    pen.setStyle(QtPenStyle(BorderStyle));
    pen.setJoinStyle(Qt::MiterJoin);
    canvas.setPen(pen);
    canvas.setBrush(QBrush(ColorToQColor(FillColor), QtBrushStyle(FillStyle)));
}

void TShapeObject::DrawFigure(QPainter& canvas, const TRect& rect, int curvature) const
{
    const TRect r = IsSquareKind() ? CenteredSquarePx(rect) : rect;
    // The figure covers r without its right and bottom edges.
    const QRect q(r.Left, r.Top, std::max(0, r.Width() - 1), std::max(0, r.Height() - 1));
    const double radius = std::max(0, curvature) / 2.0;
    switch (Shape) {
    case TShapeType::stRectangle:
    case TShapeType::stSquare: canvas.drawRect(q); break;
    case TShapeType::stRoundRect:
    case TShapeType::stRoundSquare: canvas.drawRoundedRect(q, radius, radius, Qt::AbsoluteSize); break;
    case TShapeType::stEllipse:
    case TShapeType::stCircle: canvas.drawEllipse(q); break;
    }
}

void TShapeObject::PaintDesign()
{
    QPainter* canvas = DesignCanvasOf(*this);
    if (!canvas)
        return;
    const double zoom = Body().Zoom();
    canvas->save();
    const TScopeExit restore([canvas] { canvas->restore(); });
    canvas->setRenderHint(QPainter::Antialiasing, false);
    SetupPenAndBrush(*canvas, plat::roundHalfEvenInt(Borderwidth * zoom));
    DrawFigure(*canvas, DesignRect(), plat::roundHalfEvenInt(Curvature * zoom));
}

void TShapeObject::Render(QPainter& canvas, int resolution, const TPrintOrigin& origin, TObjectLog*)
{
    const int sdpi = ScreenResolution();
    canvas.save();
    const TScopeExit restore([&canvas] { canvas.restore(); });
    canvas.setRenderHint(QPainter::Antialiasing, false);
    SetupPenAndBrush(canvas, MulDivInt(Borderwidth, resolution, sdpi));
    DrawFigure(canvas, DeviceRect(resolution, origin), MulDivInt(Curvature, resolution, sdpi));
}

void TShapeObject::EditFormat(bool show)
{
    TDesignerCallbacks& cb = DesignerCallbacks();
    TFormatDialogData& d = cb.FormatDialog();
    ShowPlace(d, *this);
    d.VisibleTabs = ftPosition | ftFill | ftBorders | ftShape;
    d.Rotation = Rotation;
    d.FillColor = FillColor;
    d.FillStyle = int(FillStyle);
    d.BorderColor = BorderColor;
    d.BorderStyle = int(BorderStyle);
    d.BorderWidth = Borderwidth;
    d.Shape = int(Shape);
    d.Curvature = Curvature;
    if (show)
        cb.ShowFormatDialog();
}

void TShapeObject::ApplyFormat(bool repaint)
{
    const TFormatDialogData& d = DesignerCallbacks().FormatDialog();
    FillColor = d.FillColor;
    FillStyle = TBrushStyle(std::clamp(d.FillStyle, 0, int(objprop::kBrushStyleNames.size()) - 1));
    BorderColor = d.BorderColor;
    BorderStyle = TPenStyle(std::clamp(d.BorderStyle, 0, int(objprop::kPenStyleNames.size()) - 1));
    Borderwidth = d.BorderWidth;
    Shape = TShapeType(std::clamp(d.Shape, 0, int(objprop::kShapeTypeNames.size()) - 1));
    Curvature = d.Curvature;
    SetX(d.ObjX);
    SetY(d.ObjY);
    SetWidth(d.ObjWidth);
    SetHeight(d.ObjHeight);
    Rotation = d.Rotation;
    SetAnchors(d.Anchors);
    if (repaint)
        Repaint();
}

void TShapeObject::AssignFrom(TBasicObject& source)
{
    if (!StyleOnly)
        SetBounds(source.Bounds());
    SetAnchors(source.Anchors());
    if (auto* s = dynamic_cast<TShapeObject*>(&source)) {
        FillColor = s->FillColor;
        FillStyle = s->FillStyle;
        BorderColor = s->BorderColor;
        Borderwidth = s->Borderwidth;
        BorderStyle = s->BorderStyle;
        Shape = s->Shape;
        Curvature = s->Curvature;
        Rotation = s->Rotation;
    }
}

QString TShapeObject::GetEPL2Commands(const TPrintContext& context)
{
    const int resolution = context.Resolution;
    const TPrintOrigin& origin = context.Origin;
    // Every kind prints as its plain box; the fill is not printed.
    const long long x1 = PenWidthPixels(resolution, FBounds.Left) + origin.X;
    const long long y1 = PenWidthPixels(resolution, FBounds.Top) + origin.Y;
    const long long t = PenWidthPixels(resolution, DeviceToMm(Borderwidth, resolution));
    const long long x2 = PenWidthPixels(resolution, FBounds.Right) + origin.X;
    const long long y2 = PenWidthPixels(resolution, FBounds.Bottom) + origin.Y;
    return QStringLiteral("X%1,%2,%3,%4,%5\n").arg(DotsField(x1), DotsField(y1), DotsField(t), DotsField(x2), DotsField(y2));
}

QString TShapeObject::GetPPLACommands(const TPrintContext& context, const QString&)
{
    const TPrintOrigin& origin = context.Origin;
    const int mode = context.Mode;
    if (mode != 1 || IsEllipticKind())
        return {};
    TFloatRect r = FBounds;
    if (Shape == TShapeType::stSquare || Shape == TShapeType::stRoundSquare)
        r = CenteredSquareMm(r);
    const double w = r.Right - r.Left, h = r.Bottom - r.Top;
    const double column = origin.X + r.Left;
    const double row = PplaRow(Body(), r.Top, h, origin);
    const double t = DeviceToMm(Borderwidth, ScreenResolution());
    const QString rot = PplaPageRotation(Body());
    return rot + QStringLiteral("X11000") + PrinterNumber(NonNegative(row)) + PrinterNumber(NonNegative(column)) +
           QStringLiteral("b") + PrinterNumber(NonNegative(w)) + PrinterNumber(NonNegative(h)) +
           PrinterNumber(NonNegative(t)) + PrinterNumber(NonNegative(t)) + QStringLiteral("\r");
}

// ---- text ------------------------------------------------------------------------

namespace {

struct TEplFont {
    int Points;
    int CellW;
    int CellH;
};
constexpr std::array<TEplFont, 5> kEplFonts203 = {{{6, 8, 12}, {7, 10, 16}, {10, 12, 20}, {12, 14, 24}, {24, 32, 48}}};
constexpr std::array<TEplFont, 5> kEplFonts300 = {{{4, 12, 20}, {6, 16, 28}, {8, 20, 36}, {10, 24, 44}, {21, 48, 80}}};

constexpr std::array<int, 7> kPplaPoints = {4, 6, 8, 10, 12, 14, 18};
constexpr std::array<double, 7> kPplaLineMm = {2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 7.5};

} // namespace

TTextObject::TTextObject(TLabelBody& body) : TShapeObject(body) { BorderStyle = TPenStyle::psClear; }

QString TTextObject::GetDisplayName() const { return QStringLiteral("Texto"); }

bool TTextObject::CanCreate(TLabelBody& target, bool loading)
{
    const bool ok = TShapeObject::CanCreate(target, loading);
    if (FCreationCounter < 2) {
        ParsedText = Text;
        ++FCreationCounter;
    }
    return ok;
}

int32_t TTextObject::GetFontHeightPx(int resolution, double factor) const
{
    return FontHeightPx(FontSize, resolution, factor);
}

const QString& DefaultFontName()
{
    static const QString name = plat::installedFontFamily(QStringLiteral("Tahoma"));
    return name;
}

QFont TTextObject::MakeFont(int32_t heightPx) const
{
    QFont f(FontName);
    f.setPixelSize(std::max(1, std::abs(heightPx)));
    f.setBold(FontStyle & fsBold);
    f.setItalic(FontStyle & fsItalic);
    f.setUnderline(FontStyle & fsUnderline);
    f.setStrikeOut(FontStyle & fsStrikeOut);
    return f;
}

pugi::xml_node TTextObject::WriteXml(pugi::xml_node parent)
{
    using namespace objprop;
    pugi::xml_node e = TShapeObject::WriteXml(parent);
    WriteCData(e, "fontname", FontName);
    WriteCData(e, "text", Text);
    WriteInt(e, "fontcolor", FontColor);
    WriteText(e, "fontformat", SetToText(FontFormat, kTextFormatNames));
    WriteText(e, "fontstyle", SetToText(FontStyle, kFontStyleNames));
    WriteInt(e, "fontsize", FontSize);
    return e;
}

void TTextObject::ReadXml(pugi::xml_node e)
{
    using namespace objprop;
    TShapeObject::ReadXml(e);
    // The name is kept as stored even when no such font is installed here;
    // drawing substitutes, and saving the label again keeps the name.
    if (const auto name = xmlu::childText(e, "fontname"); name && !name->isEmpty())
        FontName = *name;
    Text = ReadText(e, "text", QString());
    // A size below one point would divide by zero in the printer layouts.
    FontSize = std::max(1, ReadInt(e, "fontsize", 8));
    FontColor = ReadInt(e, "fontcolor", 0);
    FontFormat = ReadSet(e, "fontformat", kTextFormatNames);
    FontStyle = TFontStyles(ReadSet(e, "fontstyle", kFontStyleNames));
}

TRect TTextObject::TextRect(TRect r) const
{
    if (IsSquareKind())
        r = CenteredSquarePx(r);
    return {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
}

void TTextObject::PaintDesign()
{
    TShapeObject::PaintDesign();
    QPainter* canvas = DesignCanvasOf(*this);
    if (!canvas)
        return;
    canvas->save();
    const TScopeExit restore([canvas] { canvas->restore(); });
    canvas->setFont(MakeFont(GetFontHeightPx(ScreenResolution(), Body().Zoom())));
    canvas->setPen(ColorToQColor(FontColor));
    canvas->setBrush(Qt::NoBrush);
    DrawTextInRect(ParsedText, *canvas, TextRect(DesignRect()), Rotation, TextFormatToDrawFlags(FontFormat));
}

void TTextObject::Render(QPainter& canvas, int resolution, const TPrintOrigin& origin, TObjectLog* log)
{
    TShapeObject::Render(canvas, resolution, origin, log);
    const TRect r = TextRect(DeviceRect(resolution, origin));
    {
        canvas.save();
        const TScopeExit restore([&canvas] { canvas.restore(); });
        canvas.setFont(MakeFont(GetFontHeightPx(resolution, 1.0)));
        canvas.setPen(ColorToQColor(FontColor));
        canvas.setBrush(Qt::NoBrush);
        DrawTextInRect(ParsedText, canvas, r, Rotation, TextFormatToDrawFlags(FontFormat));
    }
    if (log)
        log->LogChild(QStringLiteral("rotation: ") + RotationAngleName(Rotation),
                      QStringLiteral("%1 %2 %3 %4").arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom));
    if (!DesignPrintRes(*this))
        ParsedText = Text;
}

void TTextObject::EditFormat(bool show)
{
    TShapeObject::EditFormat(false);
    TDesignerCallbacks& cb = DesignerCallbacks();
    TFormatDialogData& d = cb.FormatDialog();
    d.VisibleTabs |= ftFont | ftText;
    d.FontName = FontName;
    d.FontColor = FontColor;
    d.FontSize = FontSize;
    d.FontFormat = FontFormat;
    d.FontStyle = FontStyle;
    d.Text = Text;
    if (show)
        cb.ShowFormatDialog();
}

void TTextObject::ApplyFormat(bool repaint)
{
    TShapeObject::ApplyFormat(false);
    const TFormatDialogData& d = DesignerCallbacks().FormatDialog();
    const QString previous = Text;
    FontName = d.FontName;
    FontColor = d.FontColor;
    FontSize = std::max(1, d.FontSize);
    FontFormat = d.FontFormat;
    FontStyle = d.FontStyle;
    Text = d.Text;
    if (Text != previous)
        ParsedText = Text;
    if (repaint)
        Repaint();
}

void TTextObject::AssignFrom(TBasicObject& source)
{
    TShapeObject::AssignFrom(source);
    if (auto* s = dynamic_cast<TTextObject*>(&source)) {
        FontName = s->FontName;
        FontColor = s->FontColor;
        FontSize = s->FontSize;
        FontFormat = s->FontFormat;
        FontStyle = s->FontStyle;
        if (!StyleOnly) {
            Text = s->Text;
            ParsedText = s->ParsedText;
        }
    }
}

void TTextObject::PrepareForPrint(TScripting& scripting, TObjectLog* log)
{
    ParsedText.clear();
    ParsedText = scripting.Evaluate(Text);
    if (log)
        log->LogChild(Text, ParsedText);
}

QString TTextObject::GetEPL2Commands(const TPrintContext& context)
{
    const int resolution = context.Resolution;
    const TPrintOrigin& origin = context.Origin;
    const auto& fonts = resolution <= 203 ? kEplFonts203 : kEplFonts300;
    int font = 0; // index; font 1 when the size is below every point size
    for (int i = 0; i < int(fonts.size()); ++i)
        if (fonts[size_t(i)].Points <= FontSize)
            font = i;
    int cw = fonts[size_t(font)].CellW;
    const int ch = fonts[size_t(font)].CellH;
    int hmult = 1;
    if (FontStyle & fsBold) {
        hmult = 2;
        cw *= 2;
    }
    double hue, sat, val;
    ColorToHsv(uint32_t(FillColor), hue, sat, val);
    const QString reverse = val <= 30 ? QStringLiteral("R") : QStringLiteral("N");

    const QStringList lines =
        hasTf(FontFormat, tfSingleLine) ? QStringList{JoinedTextLines(ParsedText)} : TextLines(ParsedText);

    const long long x = PenWidthPixels(resolution, GetX()) + origin.X;
    const long long y0 = PenWidthPixels(resolution, GetY()) + origin.Y;
    const long long lower = PenWidthPixels(resolution, FBounds.Bottom) + origin.Y;
    const long long width = PenWidthPixels(resolution, GetWidth());
    const QString rot = QString::number(int(Rotation));

    QString out;
    for (int i = 0; i < lines.size(); ++i) {
        const long long y = y0 + (long long)i * ch + 1;
        if (y > lower)
            break;
        QString line = objprop::DropControlChars(lines[i]);
        if (line.isEmpty())
            continue;
        if ((line.size() + 1) * cw > width) {
            const int keep = std::max(1, plat::roundHalfEvenInt(double(width) / cw));
            if (keep < line.size())
                line.truncate(keep);
        }
        out += QStringLiteral("A%1,%2,%3,%4,%5,1,%6,\"%7\"\n")
                   .arg(DotsField(x), DotsField(y), rot, QString::number(font + 1), QString::number(hmult), reverse,
                        EplQuoted(line));
    }
    if (BorderStyle != TPenStyle::psClear)
        out += TShapeObject::GetEPL2Commands(context);
    return out;
}

QString TTextObject::GetZPL2Commands(const TPrintContext& context)
{
    const int Z = context.Resolution;
    const int x = PenWidthPixels(Z, FBounds.Left), y = PenWidthPixels(Z, FBounds.Top);
    const int w = PenWidthPixels(Z, GetWidth()), h = PenWidthPixels(Z, GetHeight());
    const int fh = std::max(1, std::abs(GetFontHeightPx(Z, 1.0)));
    const int n = h / fh + 1;
    const QString just = hasTf(FontFormat, tfLeft)     ? QStringLiteral("L")
                         : hasTf(FontFormat, tfRight)  ? QStringLiteral("R")
                         : hasTf(FontFormat, tfCenter) ? QStringLiteral("C")
                                                       : QStringLiteral("L");
    // Inside a field block "\\&" starts a new line and "\\\\" stands for one
    // backslash: the text's own line breaks become the former, and the text
    // itself, control bytes dropped, can hold neither as a command.
    QStringList lines = CrLineBreaks(ParsedText).split(QLatin1Char('\r'));
    for (QString& line : lines)
        line = objprop::DropControlChars(line).replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    bool hex = false;
    const QString data = ZplFieldData(lines.join(QStringLiteral("\\&")), hex);
    const bool white = (FontColor & 0xFFFFFF) == clWhite && (uint32_t(FontColor) & 0xFF000000u) == 0;

    QString out;
    if (white)
        // A solid box: a thickness above the smaller side would grow it.
        out += QStringLiteral("^FO%1,%2^GB%3,%4,%5^FS\r\n").arg(x).arg(y).arg(w).arg(h).arg(std::min(w, h));
    out += QStringLiteral("^CF0,,%1\r\n").arg(fh);
    out += QStringLiteral("^FO%1,%2\r\n").arg(x).arg(y);
    if (white)
        out += QStringLiteral("^FR");
    // Font 0 turned, at the size ^CF gave the unturned text.
    switch (Rotation) {
    case TRotationAngle::ra90: out += QStringLiteral("^A0R,,%1").arg(fh); break;
    case TRotationAngle::ra180: out += QStringLiteral("^A0I,,%1").arg(fh); break;
    case TRotationAngle::ra270: out += QStringLiteral("^A0B,,%1").arg(fh); break;
    case TRotationAngle::raZero: break;
    }
    out += QStringLiteral("^FB%1,%2,0,%3,0\r\n").arg(w).arg(n).arg(just);
    out += (hex ? QStringLiteral("^FH^FD") : QStringLiteral("^FD")) + data + QStringLiteral("^FS\r\n");
    return out;
}

// The printer font for a size: the code whose point size divides the size
// with the smallest remainder, searched downward from the largest fit.
struct TTextObject::TPplaFont {
    int Code;
    int Points;
    int Multiplier;
    double LineMm; // one line's height at that multiplier
};

TTextObject::TPplaFont TTextObject::PplaFont(int fontSize)
{
    int start = 0;
    for (int c = 0; c < int(kPplaPoints.size()); ++c)
        if (kPplaPoints[size_t(c)] <= fontSize)
            start = c;
    int code = start;
    int best = fontSize % kPplaPoints[size_t(start)];
    for (int c = start - 1; c >= 0 && best != 0; --c) {
        const int rem = fontSize % kPplaPoints[size_t(c)];
        if (rem < best) {
            best = rem;
            code = c;
        }
    }
    // A size below the smallest code still prints at that code's size: the
    // printer has no multiplier 0.
    const int m = std::clamp(fontSize / kPplaPoints[size_t(code)], 1, 24);
    return {code, kPplaPoints[size_t(code)], m, m * kPplaLineMm[size_t(code)]};
}

QStringList TTextObject::PplaLines(const TPplaFont& font) const
{
    QStringList lines;
    if (hasTf(FontFormat, tfSingleLine))
        lines << JoinedTextLines(ParsedText);
    else if (hasTf(FontFormat, tfWordBreak))
        lines = PplaWrappedLines(font);
    else
        lines = TextLines(ParsedText);
    for (QString& l : lines)
        l = objprop::DropControlChars(l);
    return lines;
}

QStringList TTextObject::PplaWrappedLines(const TPplaFont& font) const
{
    // Each line of the text is wrapped on its own: its line breaks stay.
    // Wrapping stops at the first line that would not fit the height.
    const double lh = font.LineMm;
    QStringList lines;
    const QStringList paragraphs = TextLines(ParsedText);
    for (int k = 0; k < std::max<int>(1, int(paragraphs.size())); ++k) {
        if (k > 0 && (lines.size() + 1) * lh > GetHeight())
            break;
        const QStringList words =
            k < paragraphs.size() ? SplitToParsedString(paragraphs[k], QStringLiteral(" ")).Strings : QStringList();
        lines << (words.isEmpty() ? QString() : words[0]);
        for (int i = 1; i < words.size(); ++i) {
            const QString& word = words[i];
            if (PrinterTextWidth(lines.last() + word, font.Points, font.Multiplier) <= GetWidth())
                lines.last() += QLatin1Char(' ') + word;
            else if ((lines.size() + 1) * lh > GetHeight())
                return lines;
            else
                lines << word;
        }
    }
    return lines;
}

QString TTextObject::PplaPlacedLines(QStringList lines, const TPplaFont& font, const TPrintOrigin& origin) const
{
    const double lh = font.LineMm;
    const int n = int(lines.size());
    const bool upright = Rotation == TRotationAngle::raZero || Rotation == TRotationAngle::ra180;
    double baseRow = Body().GetLabelHeight() - GetY() + origin.Y;
    double baseCol = GetX() + origin.X;
    double voff = 0, hoff = 0;
    if (upright)
        baseRow -= n * lh;
    if (Rotation == TRotationAngle::ra90)
        baseCol += lh;
    if (Rotation == TRotationAngle::ra180)
        baseRow += lh;
    const QString rot = PplaTurnCode(int(Rotation));
    const QString mc(PrinterCodeChar(font.Multiplier));
    if (Rotation == TRotationAngle::ra180 || (Rotation == TRotationAngle::ra90 && !hasTf(FontFormat, tfRight)))
        std::reverse(lines.begin(), lines.end());

    const bool center = hasTf(FontFormat, tfCenter), right = hasTf(FontFormat, tfRight);
    const bool vcenter = hasTf(FontFormat, tfVerticalCenter), bottom = hasTf(FontFormat, tfBottom);
    QString out;
    for (int i = n - 1; i >= 0; --i) {
        QString line = lines[i].left(254);
        const double W = PrinterTextWidth(line, font.Points, font.Multiplier);
        double col = baseCol + hoff, row = baseRow + voff;
        if (upright) {
            if (center)
                col += (GetWidth() - W) / 2;
            else if (right)
                col += GetWidth() - W;
            if (vcenter)
                row -= (GetHeight() - n * lh) / 2;
            else if (bottom)
                row -= GetHeight() - n * lh;
        } else {
            if (center)
                col += (GetWidth() - n * lh) / 2;
            else if (right)
                col += GetWidth() - n * lh;
            if (vcenter)
                row -= (GetHeight() - W) / 2;
            else if (bottom)
                row -= GetHeight() - W;
        }
        if (Rotation == TRotationAngle::ra90)
            row -= W;
        if (Rotation == TRotationAngle::ra180)
            col += W;
        // The printer's code page: each mapped byte is carried as the
        // character whose 1252 byte it is, so the job writes that byte.
        line = objprop::DropControlChars(plat::fromCp1252(MapHighCharacter(line)));
        out += rot + QStringLiteral("9") + mc + mc + QStringLiteral("00") + QString::number(font.Code) +
               PrinterNumber(NonNegative(row)) + PrinterNumber(NonNegative(col)) + line + QStringLiteral("\r");
        if (upright)
            voff += lh;
        else
            hoff += lh;
    }
    return out;
}

QString TTextObject::GetPPLACommands(const TPrintContext& context, const QString& graphicName)
{
    if (context.Mode != 1)
        return {};
    QString out;
    if (BorderStyle != TPenStyle::psClear)
        out = TShapeObject::GetPPLACommands(context, graphicName);
    const TPplaFont font = PplaFont(FontSize);
    return out + PplaPlacedLines(PplaLines(font), font, context.Origin);
}

// ---- field -------------------------------------------------------------------------

TFieldObject::TFieldObject(TLabelBody& body) : TTextObject(body) { BorderStyle = TPenStyle::psClear; }

void TFieldObject::SetFieldName(const QString& fieldName)
{
    Text = FieldValueTemplate(fieldName);
    // What the design shows until a query fills it in.
    ParsedText = Text;
}

double TTextObject::TextWidthMm() const
{
    const int dpi = ScreenResolution();
    const QFontMetricsF metrics(MakeFont(GetFontHeightPx(dpi, 1.0)));
    // The text rectangle lies one pixel inside the object on each side.
    return DeviceToMm(int(std::ceil(metrics.horizontalAdvance(ParsedText))) + 4, dpi);
}
