#pragma once

// Small types shared by the whole label engine.

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <pugixml.hpp>

#include <array>
#include <cstdint>

// Base of everything stored in a label file. The document holds UTF-8
// text internally; the container converts to and from code page 1252 at
// the file's edge.
class TXmlStreamObject {
public:
    virtual ~TXmlStreamObject() = default;
    // Builds the element that describes the object as a new last child of
    // `parent` and returns it.
    virtual pugi::xml_node WriteXml(pugi::xml_node parent) = 0;
    // Finds the object's own element among the children of `parent` and
    // reads it; a missing element changes nothing.
    virtual void ReadXml(pugi::xml_node parent) = 0;
};

struct TParsedString {
    int32_t Count = 0;
    QStringList Strings;
};

// Mouse buttons, shift state and anchors as the document and the design
// surface pass them.
enum class TMouseButton : int { mbLeft = 0, mbRight = 1, mbMiddle = 2 };

// The platform's shift set as flags.
enum TShiftFlag : uint16_t {
    ssShift = 0x01,
    ssAlt = 0x02,
    ssCtrl = 0x04,
    ssLeft = 0x08,
    ssRight = 0x10,
    ssMiddle = 0x20,
    ssDouble = 0x40,
};
using TShiftState = uint16_t;

// Edges an object keeps on the label's edges.
enum TAnchorKind : uint8_t { akLeft = 0x01, akTop = 0x02, akRight = 0x04, akBottom = 0x08 };
using TAnchors = uint8_t;

// Counter-clockwise quarter turns.
enum class TRotationAngle : int { raZero = 0, ra90 = 1, ra180 = 2, ra270 = 3 };

// Display names of the rotations, by ordinal: "0 graus" ... "270 graus".
extern const std::array<const char*, 4> RotationAngleNames;
QString RotationAngleName(TRotationAngle a);

enum class TLineType : int { ltHorizontal = 0, ltVertical = 1, ltDiagonalLeft = 2, ltDiagonalRight = 3 };

struct TMargins {
    double Left = 0, Right = 0, Top = 0, Bottom = 0;
};

struct TFloatPoint {
    double X = 0, Y = 0;
};

struct TFloatRect {
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
    double Width() const { return Right - Left; }
    double Height() const { return Bottom - Top; }
};

// Offsets handed to an object when it draws itself for printing.
struct TPrintOrigin {
    int32_t X = 0;  // device offset added after scaling
    int32_t Y = 0;
    int32_t Left = 0; // design-pixel offsets added before scaling
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
};

// What a printer language's commands are made for: the printer's
// resolution, the offsets of the label on the page and the target's mode.
// Each job hands its own; nothing is kept between jobs.
struct TPrintContext {
    int Resolution = 203;
    TPrintOrigin Origin;
    int Mode = 0;
};

// An integer rectangle in pixels with the right and bottom edges outside
// it, as the drawing code's formulas expect: Width() is Right - Left. (A
// QRect's right() is inside the rectangle, one less.)
struct TRect {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    int32_t Width() const { return Right - Left; }
    int32_t Height() const { return Bottom - Top; }
    QRect toQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
    static TRect fromQRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
    bool operator==(const TRect&) const = default;
};

// Advance widths of the thermal printers' resident font at a nominal
// size, indexed by code page 1252 character code.
extern const std::array<double, 256> PrinterCharWidths;

// Printer code for each code page 1252 code 128-255 (index code - 128):
// the code page 850 character for 160-255, a plain look-alike for the
// typographic characters of 128-159 (quotes, dashes, euro ...).
extern const std::array<uint8_t, 128> HighCharacterMap;
