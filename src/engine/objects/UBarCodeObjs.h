#pragma once

// The two barcode objects of a label: the older one on the pixel component
// and the current one on the millimetre engine, with the native barcode
// commands of the three thermal-printer languages.

#include "UBasicObjs.h"

#include "Barcode.h"
#include "Barcode.Main.h"

#include <array>
#include <memory>

enum class TBarcodeInputKind : int { ikPlain = 0, ikDB = 1, ikScript = 2 };

// The printer codes of one barcode kind (by ordinal, the same for both
// engines). A null code means the language has no command for the kind.
struct TBarcodePrinterCode {
    const char* Epl2;      // EPL2 code
    int Epl2NarrowMin;     // narrow bar range in dots; 0 and 0: always 1
    int Epl2NarrowMax;
    const char* Zpl2;      // ZPL II command letters; null: printed as plain text
    const char* Zpl2Prefix;
    const char* Ppla;      // PPLA letter
};
extern const std::array<TBarcodePrinterCode, 25> BarcodePrinterCodes;
const TBarcodePrinterCode& PrinterCodeOf(int kind);

namespace barcodecmd {

// EPL2 "B" line; empty for a kind without an EPL2 code.
QString Epl2(int kind, long long x, long long y, int rotationCode, int moduleDots, double ratio, long long height,
             bool showText, const QString& data);
// ZPL II field: the barcode command, or the plain text form (turned by
// rotationCode) for kinds without one. Data holding the command prefixes
// goes in hex form; every other value gives the plain bytes.
QString Zpl2(int kind, int x, int y, int rotationCode, int moduleDots, double ratio, int height, bool checkSum,
             const QString& data);

} // namespace barcodecmd

// ---- older barcode object ------------------------------------------------------

class TBarcodeObject : public TShapeObject {
public:
    explicit TBarcodeObject(TLabelBody& body);
    ~TBarcodeObject() override;

    QString ClassName() const override { return QStringLiteral("TBarcodeObject"); }
    pugi::xml_node WriteXml(pugi::xml_node parent) override;
    void ReadXml(pugi::xml_node element) override;
    QString GetDisplayName() const override;
    void SetHeight(double value) override;
    void SetWidth(double value) override;
    void PaintDesign() override;
    void Render(QPainter& canvas, int resolution, const TPrintOrigin& origin, TObjectLog* log) override;
    void EditFormat(bool show) override;
    void ApplyFormat(bool repaint) override;
    void AssignFrom(TBasicObject& source) override;
    void PrepareForPrint(TScripting& scripting, TObjectLog* log) override;
    QString GetEPL2Commands(const TPrintContext& context) override;
    QString GetZPL2Commands(const TPrintContext& context) override;
    QString GetPPLACommands(const TPrintContext& context, const QString& graphicName) override;
    virtual int32_t GetFontHeightPx(int resolution, double factor) const;

    TPixelBarcode& Engine() { return *FEngine; }

    QString ParsedText = QStringLiteral("0");
    QString Text = QStringLiteral("0");
    bool AutomaticModul = false;
    bool TextFromDB = false;
    bool TextFromScript = false;
    bool ThickLines = false;
    bool AutomaticWidth = true;

    void SetParsedText(const QString& value);
    bool AutomaticFontSize() const { return FAutomaticFontSize; }
    void SetAutomaticFontSize(bool value);
    int32_t OriginalFontSize() const { return FOriginalFontSize; }
    int32_t OriginalModul() const { return FOriginalModul; }

    double Ratio() const { return FEngine->Ratio(); }
    void SetRatio(double value) { FEngine->SetRatio(value); }
    int Modul() const { return FEngine->Modul(); }
    void SetModul(int value);
    TPixelBarcodeType BarcodeType() const { return FEngine->Typ(); }
    void SetBarcodeType(TPixelBarcodeType value) { FEngine->SetTyp(value); }
    bool CheckSum() const { return FEngine->Checksum(); }
    void SetCheckSum(bool value) { FEngine->SetChecksum(value); }
    bool ShowText() const { return FEngine->ShowText() == bcoCode; }
    void SetShowText(bool value) { FEngine->SetShowText(value ? bcoCode : bcoNone); }
    TColor BarColor() const { return FBarColor; }
    void SetBarColor(TColor value);
    TShowTextPosition TextPosition() const { return FEngine->ShowTextPosition(); }
    void SetTextPosition(TShowTextPosition value) { FEngine->SetShowTextPosition(value); }
    QString FontName() const { return FEngine->ShowTextFont().Name; }
    void SetFontName(const QString& value);
    int FontSize() const { return FEngine->ShowTextFont().Size(); }
    void SetFontSize(int value);
    TFontStyles FontStyle() const;
    void SetFontStyle(TFontStyles value);

    // The object's extent along the bars (its height when unturned); the
    // printer commands size their bars by it.
    double SymbolHeight() const;

private:
    enum class TDrawMode { Design, Print };
    void DrawSymbol(QPainter& canvas, int resolution, const TPrintOrigin& origin, TDrawMode mode, double zoom);
    void SyncBackground();

    std::unique_ptr<TPixelBarcode> FEngine;
    TColor FBarColor = clBlack;
    bool FAutomaticFontSize = false;
    int32_t FOriginalFontSize = 0;
    int32_t FOriginalModul = 0;
};

// ---- barcode object on the millimetre engine --------------------------------------

class TBarcodeObject2 : public TBasicObject {
public:
    explicit TBarcodeObject2(TLabelBody& body);
    ~TBarcodeObject2() override;

    QString ClassName() const override { return QStringLiteral("TBarcodeObject2"); }
    pugi::xml_node WriteXml(pugi::xml_node parent) override;
    void ReadXml(pugi::xml_node element) override;
    QString GetDisplayName() const override;
    void SetBounds(const TFloatRect& bounds) override;
    void SetHeight(double value) override;
    void SetWidth(double value) override;
    void SetX(double value) override;
    void SetY(double value) override;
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
    QString GetZPL2Commands(const TPrintContext& context) override;
    QString GetPPLACommands(const TPrintContext& context, const QString& graphicName) override;

    TBarcode& Engine() { return *FEngine; }

    QString ParsedInput = QStringLiteral("0");
    TBarcodeInputKind InputKind = TBarcodeInputKind::ikPlain;
    QString Input;

    // 0..3 quarter turns nearest the angle: (45, 135] gives 1, (135, 225] 2,
    // (225, 315] 3, anything else 0.
    int GetRotationCode() const;
    void RefreshOnce();

    TBarcodeKind Kind() const { return FEngine->Kind(); }
    void SetKind(TBarcodeKind v) { FEngine->SetKind(v); }
    bool CheckSum() const { return FEngine->CheckSum(); }
    void SetCheckSum(bool v) { FEngine->SetCheckSum(v); }
    float Module() const { return FEngine->Module(); }
    void SetModule(float v) { FEngine->SetModule(v); }
    // The module the user set: under width stretch the engine draws with a
    // fitted one, and this one comes back when stretch is switched off.
    float NominalModule() const { return FEngine->WidthStretch() ? FEngine->SavedModule() : FEngine->Module(); }
    float Ratio() const { return FEngine->Ratio(); }
    void SetRatio(float v) { FEngine->SetRatio(v); }
    float Angle() const { return FEngine->Angle(); }
    void SetAngle(float v) { FEngine->SetAngle(v); }
    float FontHeight() const { return FEngine->FontHeight(); }
    void SetFontHeight(float v) { FEngine->SetFontHeight(v); }
    float CharSpacing() const { return FEngine->CharSpacing(); }
    void SetCharSpacing(float v) { FEngine->SetCharSpacing(v); }
    float TextSpacing() const { return FEngine->TextSpacing(); }
    void SetTextSpacing(float v) { FEngine->SetTextSpacing(v); }
    float LeftQuietZone() const { return FEngine->LeftQuietZone(); }
    void SetLeftQuietZone(float v) { FEngine->SetLeftQuietZone(v); }
    float RightQuietZone() const { return FEngine->RightQuietZone(); }
    void SetRightQuietZone(float v) { FEngine->SetRightQuietZone(v); }
    bool WidthStretch() const { return FEngine->WidthStretch(); }
    void SetWidthStretch(bool v) { FEngine->SetWidthStretch(v); }
    bool ShowText() const { return FEngine->ShowText(); }
    void SetShowText(bool v) { FEngine->SetShowText(v); }
    bool FontBold() const { return FEngine->FontBold(); }
    void SetFontBold(bool v) { FEngine->SetFontBold(v); }
    TColor BarColor() const { return FBarColor; }
    void SetBarColor(TColor v);
    TColor SpaceColor() const { return FSpaceColor; }
    void SetSpaceColor(TColor v);

private:
    std::unique_ptr<TBarcode> FEngine;
    TColor FBarColor = clBlack;
    TColor FSpaceColor = clWhite;
    bool FLayoutRefreshed = false;
};

// Value names of the enumerations as label files store them.
namespace objprop {
extern const std::array<const char*, 25> kPixelBarcodeTypeNames;
extern const std::array<const char*, 25> kBarcodeKindNames;
extern const std::array<const char*, 6> kShowTextPositionNames;
extern const std::array<const char*, 3> kBarcodeInputKindNames;
} // namespace objprop
