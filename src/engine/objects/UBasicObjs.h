#pragma once

// The label objects drawn with the platform's pens, brushes and fonts:
// shape, text and field objects, and the property forms all objects use in
// label files.

#include "ULabel.h"
#include "UDesignerCallbacks.h"
#include "UConst.h"
#include "UFuncs.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

// Colours as stored: 0x00BBGGRR; a set high byte names a system colour.
using TColor = int32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
QColor ColorToQColor(TColor color);

enum class TBrushStyle : int { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
enum class TPenStyle : int { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame, psUserStyle, psAlternate };
enum class TShapeType : int { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };
enum TFontStyleBit : uint8_t { fsBold = 0x01, fsItalic = 0x02, fsUnderline = 0x04, fsStrikeOut = 0x08 };
using TFontStyles = uint8_t;
// Members of the text-format set, bit = ordinal.
enum TTextFormats : int {
    tfBottom, tfCalcRect, tfCenter, tfEditControl, tfEndEllipsis, tfPathEllipsis, tfExpandTabs,
    tfExternalLeading, tfLeft, tfModifyString, tfNoClip, tfNoPrefix, tfRight, tfRtlReading,
    tfSingleLine, tfTop, tfVerticalCenter, tfWordBreak, tfHidePrefix, tfNoFullWidthCharBreak,
    tfPrefixOnly, tfTabStop, tfWordEllipsis, tfComposited,
};
using TTextFormat = uint32_t;
constexpr TTextFormat tf(TTextFormats f) { return TTextFormat(1) << f; }
inline bool hasTf(TTextFormat set, TTextFormats f) { return (set & tf(f)) != 0; }
// The drawing flags of the members that matter for DrawTextInRect.
unsigned TextFormatToDrawFlags(TTextFormat format);

// ---- property forms of object children ---------------------------------------
// Object properties are child elements holding plain text: numbers in the
// fixed format, booleans "True"/"False", enumerations and sets by their value
// names. Malformed values raise plat::ConversionError.
namespace objprop {

extern const std::array<const char*, 8> kBrushStyleNames;
extern const std::array<const char*, 9> kPenStyleNames;
extern const std::array<const char*, 6> kShapeTypeNames;
extern const std::array<const char*, 4> kRotationNames;
extern const std::array<const char*, 4> kAnchorNames;
extern const std::array<const char*, 4> kFontStyleNames;
extern const std::array<const char*, 24> kTextFormatNames;

void WriteText(pugi::xml_node element, const char* name, const QString& value);
void WriteCData(pugi::xml_node element, const char* name, const QString& value);
void WriteInt(pugi::xml_node element, const char* name, long long value);
void WriteFloat(pugi::xml_node element, const char* name, double value);
void WriteBool(pugi::xml_node element, const char* name, bool value);

// The child's text, or `def` when the child is missing.
QString ReadText(pugi::xml_node element, const char* name, const QString& def);
int32_t ReadInt(pugi::xml_node element, const char* name, int32_t def);
double ReadFloat(pugi::xml_node element, const char* name, double def);
bool ReadBool(pugi::xml_node element, const char* name, bool def);

// Enumerations: the value's name; "Invalid property element: %s" for a name
// that is not one of `names` (or for a missing child without default).
QString EnumName(int value, const char* const* names, int count);
int ParseEnum(const QString& text, const char* const* names, int count);
int ReadEnum(pugi::xml_node element, const char* name, const char* const* names, int count,
             std::optional<int> def);
// Sets: names of the members in ordinal order joined by ",", no brackets.
QString SetToText(uint32_t bits, const char* const* names, int count);
uint32_t ParseSet(const QString& text, const char* const* names, int count);
uint32_t ReadSet(pugi::xml_node element, const char* name, const char* const* names, int count);

template <size_t N>
QString EnumName(int value, const std::array<const char*, N>& names)
{
    return EnumName(value, names.data(), int(N));
}
template <size_t N>
int ReadEnum(pugi::xml_node element, const char* name, const std::array<const char*, N>& names,
             std::optional<int> def)
{
    return ReadEnum(element, name, names.data(), int(N), def);
}
template <size_t N>
QString SetToText(uint32_t bits, const std::array<const char*, N>& names)
{
    return SetToText(bits, names.data(), int(N));
}
template <size_t N>
uint32_t ReadSet(pugi::xml_node element, const char* name, const std::array<const char*, N>& names)
{
    return ReadSet(element, name, names.data(), int(N));
}

// The object's rectangle as the children "left", "top", "right" and
// "bottom" (missing ones read as 0).
void WriteBounds(pugi::xml_node element, const TFloatRect& bounds);
TFloatRect ReadBounds(pugi::xml_node element);

// Control characters (below blank, and DEL) removed: data spliced into
// printer commands can never carry bytes of its own.
QString DropControlChars(const QString& text);

} // namespace objprop

// ---- shape -----------------------------------------------------------------------

class TShapeObject : public TBasicObject {
public:
    explicit TShapeObject(TLabelBody& body);

    QString ClassName() const override { return QStringLiteral("TShapeObject"); }
    pugi::xml_node WriteXml(pugi::xml_node parent) override;
    void ReadXml(pugi::xml_node element) override;
    QString GetDisplayName() const override;
    bool HitTest(double dx, double dy) override;
    bool CanCreate(TLabelBody& target, bool loading) override;
    void PaintDesign() override;
    void Render(QPainter& canvas, int resolution, const TPrintOrigin& origin, TObjectLog* log) override;
    void EditFormat(bool show) override;
    void ApplyFormat(bool repaint) override;
    void AssignFrom(TBasicObject& source) override;
    void MouseDown(TMouseButton button, TShiftState shift, TFloatPoint point) override;
    void MouseUp(TMouseButton button, TShiftState shift, TFloatPoint point) override;
    void BeforeMove(double& dLeft, double& dTop, double& dRight, double& dBottom) override;
    void BeforeResize(double& dLeft, double& dTop, double& dRight, double& dBottom) override;
    void PrepareForPrint(TScripting& scripting, TObjectLog* log) override;
    void AddContextMenuItems(TContextMenu& menu) override;
    QString GetEPL2Commands(const TPrintContext& context) override;
    QString GetPPLACommands(const TPrintContext& context, const QString& graphicName) override;

    TColor FillColor = clWhite;
    TBrushStyle FillStyle = TBrushStyle::bsSolid;
    TColor BorderColor = clBlack;
    int32_t Borderwidth = 1; // design pixels
    TPenStyle BorderStyle = TPenStyle::psSolid;
    TShapeType Shape = TShapeType::stRectangle;
    int32_t Curvature = 0; // design pixels
    TRotationAngle Rotation = TRotationAngle::raZero;

    bool IsSquareKind() const;
    bool IsEllipticKind() const;

protected:
    // The object's rectangle on the design bitmap, and on a device.
    TRect DesignRect() const;
    TRect DeviceRect(int resolution, const TPrintOrigin& origin) const;
    // Draws the figure of `Shape` into r with the painter's pen and brush.
    void DrawFigure(QPainter& canvas, const TRect& r, int curvature) const;
    void SetupPenAndBrush(QPainter& canvas, int penWidth) const;
};

// ---- text and field ----------------------------------------------------------

// The family new texts and barcodes start with: "Tahoma" where it is
// installed, else the family this machine's font configuration draws in
// its place, so that a new object names a font it is really drawn with.
const QString& DefaultFontName();

class TTextObject : public TShapeObject {
public:
    explicit TTextObject(TLabelBody& body);

    QString ClassName() const override { return QStringLiteral("TTextObject"); }
    pugi::xml_node WriteXml(pugi::xml_node parent) override;
    void ReadXml(pugi::xml_node element) override;
    QString GetDisplayName() const override;
    bool CanCreate(TLabelBody& target, bool loading) override;
    void PaintDesign() override;
    void Render(QPainter& canvas, int resolution, const TPrintOrigin& origin, TObjectLog* log) override;
    void EditFormat(bool show) override;
    void ApplyFormat(bool repaint) override;
    void AssignFrom(TBasicObject& source) override;
    void PrepareForPrint(TScripting& scripting, TObjectLog* log) override;
    QString GetEPL2Commands(const TPrintContext& context) override;
    QString GetZPL2Commands(const TPrintContext& context) override;
    QString GetPPLACommands(const TPrintContext& context, const QString& graphicName) override;
    // The platform's character-height form: negative.
    virtual int32_t GetFontHeightPx(int resolution, double factor) const;
    // The width in millimetres that shows the design text on one line.
    double TextWidthMm() const;

    QString FontName = DefaultFontName();
    TColor FontColor = clBlack;
    int32_t FontSize = 8; // points
    TFontStyles FontStyle = 0;
    TTextFormat FontFormat = tf(tfLeft) | tf(tfNoPrefix) | tf(tfTop);
    QString Text = QStringLiteral("Texto");
    QString ParsedText = QStringLiteral("Texto");

    // The font to draw with at a character height in pixels; a font that
    // is not installed is substituted here, its stored name stays.
    QFont MakeFont(int32_t heightPx) const;

private:
    TRect TextRect(TRect r) const;
    // The PPLA text in steps: the printer font for the size, the lines as
    // the printer will break them, and each line placed for the turn.
    struct TPplaFont;
    static TPplaFont PplaFont(int fontSize);
    QStringList PplaLines(const TPplaFont& font) const;
    QStringList PplaWrappedLines(const TPplaFont& font) const;
    QString PplaPlacedLines(QStringList lines, const TPplaFont& font, const TPrintOrigin& origin) const;
    uint8_t FCreationCounter = 0;
};

class TFieldObject : public TTextObject {
public:
    explicit TFieldObject(TLabelBody& body);
    QString ClassName() const override { return QStringLiteral("TFieldObject"); }
    // Binds the text to one query field.
    void SetFieldName(const QString& fieldName);
};

// Registers the object classes in their fixed order (UObjectClasses.cpp).
void RegisterObjectClasses();
