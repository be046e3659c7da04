#pragma once

// The pixel barcode component: measures everything in whole pixels of the
// canvas it draws on, builds the pattern of every symbology itself and
// draws bars and human-readable text on a QPainter.
//
// Texts are 8-bit strings in code page 1252, as the label files hold them.

#include "Error.h"
#include "FontDescriptor.h"

#include <QColor>
#include <QFont>
#include <QPolygon>
#include <QString>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

class QFontMetrics;
class QPainter;
enum TBarcodeKind : int; // the millimetre engine's kinds

// The component's own list of kinds. Same values in the same order as
// TBarcodeKind; stored labels and the printer targets convert by ordinal.
enum TPixelBarcodeType : int {
    bcCode_2_5_interleaved,
    bcCode_2_5_industrial,
    bcCode_2_5_matrix,
    bcCode39,
    bcCode39Extended,
    bcCode128A,
    bcCode128B,
    bcCode128C,
    bcCode93,
    bcCode93Extended,
    bcCodeMSI,
    bcCodePostNet,
    bcCodeCodabar,
    bcCodeEAN8,
    bcCodeEAN13,
    bcCodeUPC_A,
    bcCodeUPC_E0,
    bcCodeUPC_E1,
    bcCodeUPC_Supp2,
    bcCodeUPC_Supp5,
    bcCodeEAN128A,
    bcCodeEAN128B,
    bcCodeEAN128C,
    bcCodeDUN14,
    bcCodeITF14,
};
constexpr int PixelBarcodeTypeCount = 25;

// What the human-readable text shows.
enum TBarcodeOption : int { bcoNone, bcoCode, bcoTyp, bcoBoth };

enum TCheckSumMethod : int { csmNone, csmModulo10 };

enum TShowTextPosition : int {
    stpTopLeft,
    stpTopRight,
    stpTopCenter,
    stpBottomLeft,
    stpBottomRight,
    stpBottomCenter,
};

struct TBCdata {
    const char* Name;
    bool Num; // digits only
};

extern const TBCdata BCdata[PixelBarcodeTypeCount];

// A copy of the kind's record; throws EPixelBarcodeError for a value
// outside the enumeration.
TBCdata GetBarcodeTypeData(TPixelBarcodeType type);

// Conversions by ordinal to and from the millimetre engine's kinds; values
// outside the 25 kinds throw EPixelBarcodeError.
TBarcodeKind ToBarcodeKind(TPixelBarcodeType type);
TPixelBarcodeType ToPixelBarcodeType(TBarcodeKind kind);

// The general failure of the component, with English messages that the
// older barcode object shows as they are.
class EPixelBarcodeError : public plat::Error {
public:
    using plat::Error::Error;
};

// One element character as the component draws it.
struct TPixelElement {
    enum Kind { Space, Bar, HalfBar };
    int Width = 0;
    Kind ElementKind = Space;
};

// One filled polygon of the bars, in canvas pixels. Filling it with an
// aliased painter and no pen covers exactly the pixels the element owns.
struct TPixelBar {
    QPolygon Polygon;
    bool IsBar = false;
};

// One piece of human-readable text: the top-left corner of its cell in
// canvas pixels and its orientation in tenths of a degree
// (counter-clockwise), as the text drawing places it.
struct TPixelTextItem {
    QString Text;
    int X = 0;
    int Y = 0;
    int Orientation = 0;
};

class TPixelBarcode {
public:
    using TNotifyEvent = std::function<void(TPixelBarcode&)>;

    TPixelBarcode();
    virtual ~TPixelBarcode();
    TPixelBarcode(const TPixelBarcode&) = delete;
    TPixelBarcode& operator=(const TPixelBarcode&) = delete;

    // Copies the settings, but neither the text font nor IncreaseLineWidth.
    virtual void Assign(const TPixelBarcode& source);

    // Element characters of the current text and kind. Recomputes the
    // element widths (clamping Ratio where the kind has a range) and the
    // code text. Throws EPixelBarcodeError.
    virtual std::string GetPattern();
    virtual int GetWidth();
    virtual int GetRotatedHeight();
    virtual int GetRotatedWidth();
    virtual void SetWidth(int value);

    virtual void SetRatio(double value);
    virtual void SetTyp(TPixelBarcodeType value);
    virtual void SetAngle(double value);
    virtual void SetText(const std::string& value);
    virtual void SetShowText(TBarcodeOption value);
    virtual void SetTop(int value);
    virtual void SetLeft(int value);
    virtual void SetChecksum(bool value);
    virtual void SetHeight(int value);
    virtual void SetShowTextFont(const TFont& value);
    virtual void SetShowTextPosition(TShowTextPosition value);
    virtual void SetModul(int value);
    virtual void DoChange();

    TPixelBarcodeType Typ() const { return FTyp; }
    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() { return GetWidth(); }
    int Height() const { return FHeight; }
    const std::string& Text() const { return FText; }
    TBarcodeOption ShowText() const { return FShowText; }
    const TFont& ShowTextFont() const { return FShowTextFont; }
    TShowTextPosition ShowTextPosition() const { return FShowTextPosition; }
    double Angle() const { return FAngle; }
    int Modul() const { return FModul; }
    double Ratio() const { return FRatio; }
    bool Checksum() const { return FCheckSum; }
    TCheckSumMethod CheckSumMethod() const { return FCheckSumMethod; }
    QColor Color() const { return FColor; }
    bool IncreaseLineWidth() const { return FIncreaseLineWidth; }
    QColor ColorBar() const { return FColorBar; }
    const TNotifyEvent& OnChange() const { return FOnChange; }

    // These four are plain fields: writing them fires no change event.
    void SetCheckSumMethod(TCheckSumMethod value) { FCheckSumMethod = value; }
    void SetColor(const QColor& value) { FColor = value; }
    void SetColorBar(const QColor& value) { FColorBar = value; }
    void SetIncreaseLineWidth(bool value) { FIncreaseLineWidth = value; }
    void SetOnChange(TNotifyEvent value) { FOnChange = std::move(value); }

    // The data the last pattern carries, as the text shows it.
    const std::string& CodeText() const { return FCodeText; }
    // Narrow, wide, 1.5 x wide and 2 x wide element widths of the last
    // pattern, in pixels.
    const int* ModuleWidths() const { return FModuleWidth; }

    // Pixel width and kind of one element character; throws for a
    // character outside the alphabet.
    TPixelElement GetElementWidth(char c) const;

    // Bars, then text, on the painter (aliased, no pen on the bars).
    void DrawBarcode(QPainter& canvas);

    // The geometry DrawBarcode paints, computable without painting.
    std::vector<TPixelBar> LayoutLines(const std::string& pattern) const;
    std::vector<TPixelTextItem> LayoutText(const QFontMetrics& metrics, int patternWidth) const;

protected:
    virtual void DrawLines(const std::string& pattern, QPainter& canvas);
    virtual void DrawText(QPainter& canvas);
    void CalcModuleWidths();

private:
    int64_t PatternWidth(const std::string& pattern) const;
    std::string Encode();

    int FHeight = 0;
    std::string FText;
    std::string FCodeText;
    int FTop = 0;
    int FLeft = 0;
    int FModul = 1;
    double FRatio = 2.0;
    TPixelBarcodeType FTyp = bcCodeEAN13;
    bool FCheckSum = false;
    TBarcodeOption FShowText = bcoNone;
    double FAngle = 0.0;
    QColor FColor = Qt::white;
    QColor FColorBar = Qt::black;
    TCheckSumMethod FCheckSumMethod = csmModulo10;
    TNotifyEvent FOnChange;
    TFont FShowTextFont;
    TShowTextPosition FShowTextPosition = stpTopLeft;
    int FModuleWidth[4] = {1, 2, 3, 4};
    int64_t FPatternWidth = 0;
    bool FIncreaseLineWidth = false;
};
