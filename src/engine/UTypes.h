#pragma once

// Small types shared by the whole label engine.

#include <QString>
#include <QStringList>

#include <pugixml.hpp>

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

// Counter-clockwise quarter turns.
enum class TRotationAngle : int { raZero = 0, ra90 = 1, ra180 = 2, ra270 = 3 };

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
