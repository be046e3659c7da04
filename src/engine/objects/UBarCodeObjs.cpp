#include "UBarCodeObjs.h"

#include "Cp1252.h"
#include "FixedFormat.h"
#include "UFuncs.h"
#include "UObjHelpers.h"
#include "UScript.h"
#include "UXmlUtils.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace objhelp;

// ---- printer codes by kind ---------------------------------------------------------

const std::array<TBarcodePrinterCode, 25> BarcodePrinterCodes = {{
    {"2", 2, 4, "B2", "", "D"},        // 2 of 5 interleaved
    {nullptr, 0, 0, "BI", "", nullptr}, // 2 of 5 industrial
    {nullptr, 0, 0, nullptr, "", nullptr}, // 2 of 5 matrix
    {"3", 1, 10, "B3", "", "A"},       // Code 39
    {"3", 1, 10, nullptr, "", "A"},    // Code 39 extended
    {"1A", 1, 10, "BC", ">9", "E"},    // Code 128 A
    {"1B", 1, 10, "BC", ">:", "E"},    // Code 128 B
    {"1C", 1, 10, "BC", ">;", "E"},    // Code 128 C
    {"9", 1, 10, "BA", "", "O"},       // Code 93
    {"9", 1, 10, nullptr, "", "O"},    // Code 93 extended
    {"L", 0, 0, "BM", "", nullptr},    // MSI
    {"P", 0, 0, "BZ", "", "p"},        // PostNet
    {"K", 1, 10, "BK", "", "I"},       // Codabar
    {"E80", 2, 4, "B8", "", "G"},      // EAN-8
    {"E30", 2, 4, "BE", "", "F"},      // EAN-13
    {"UA0", 2, 4, "BU", "", "B"},      // UPC-A
    {"UE0", 2, 4, "B9", "", "C"},      // UPC-E0
    {nullptr, 0, 0, nullptr, "", "C"}, // UPC-E1
    {"UE2", 2, 4, "BS", "", "M"},      // UPC 2-digit supplement
    {"UE5", 2, 4, "BS", "", "N"},      // UPC 5-digit supplement
    {nullptr, 0, 0, nullptr, "", "Q"}, // EAN-128 A
    {nullptr, 0, 0, nullptr, "", nullptr}, // EAN-128 B
    {nullptr, 0, 0, nullptr, "", nullptr}, // EAN-128 C
    {nullptr, 0, 0, nullptr, "", nullptr}, // DUN-14
    {nullptr, 0, 0, nullptr, "", nullptr}, // ITF-14
}};

const TBarcodePrinterCode& PrinterCodeOf(int kind)
{
    return BarcodePrinterCodes[size_t(std::clamp(kind, 0, int(BarcodePrinterCodes.size()) - 1))];
}

namespace objprop {
const std::array<const char*, 25> kPixelBarcodeTypeNames = {
    "bcCode_2_5_interleaved", "bcCode_2_5_industrial", "bcCode_2_5_matrix", "bcCode39",      "bcCode39Extended",
    "bcCode128A",             "bcCode128B",            "bcCode128C",        "bcCode93",      "bcCode93Extended",
    "bcCodeMSI",              "bcCodePostNet",         "bcCodeCodabar",     "bcCodeEAN8",    "bcCodeEAN13",
    "bcCodeUPC_A",            "bcCodeUPC_E0",          "bcCodeUPC_E1",      "bcCodeUPC_Supp2", "bcCodeUPC_Supp5",
    "bcCodeEAN128A",          "bcCodeEAN128B",         "bcCodeEAN128C",     "bcCodeDUN14",   "bcCodeITF14"};
const std::array<const char*, 25> kBarcodeKindNames = {
    "bkInterleaved_25", "bkIndustrial_25", "bkMatrix_25", "bkCode39",    "bkCode39Extended",
    "bkCode128A",       "bkCode128B",      "bkCode128C",  "bkCode93",    "bkCode93Extended",
    "bkMSI",            "bkPostNet",       "bkCodabar",   "bkEAN8",      "bkEAN13",
    "bkUPC_A",          "bkUPC_E0",        "bkUPC_E1",    "bkUPC_Supp2", "bkUPC_Supp5",
    "bkEAN128A",        "bkEAN128B",       "bkEAN128C",   "bkDUN14",     "bkITF14"};
const std::array<const char*, 6> kShowTextPositionNames = {"stpTopLeft",    "stpTopRight",    "stpTopCenter",
                                                           "stpBottomLeft", "stpBottomRight", "stpBottomCenter"};
const std::array<const char*, 3> kBarcodeInputKindNames = {"ikPlain", "ikDB", "ikScript"};
} // namespace objprop

namespace {

// EPL2 quoted data: no control bytes, backslash and quote escaped.
QString eplData(const QString& value) { return EplQuoted(objprop::DropControlChars(value)); }

const char* const kZplTurn[4] = {"", "^ADR", "^ADI", "^ADB"};

TColor parseColor(pugi::xml_node e, const char* name, TColor fallback)
{
    const auto t = xmlu::childText(e, name);
    if (!t)
        return fallback;
    const auto v = plat::parseInt32(*t);
    return v ? TColor(*v) : fallback;
}

uint32_t argbOf(TColor c) { return ColorToQColor(c).rgba(); }

std::string toEngineText(const QString& s) { return plat::toCp1252(s).toStdString(); }

bool isQuarterTurn(TRotationAngle r) { return r == TRotationAngle::ra90 || r == TRotationAngle::ra270; }

} // namespace

namespace barcodecmd {

QString PrinterDataError(int kind, const QString& data)
{
    if (kind != bkCode128A)
        return {};
    const QString text = objprop::DropControlChars(data);
    for (QChar ch : text)
        if (ch.unicode() > 95)
            return QStringLiteral("O texto \"%1\" tem caracteres fora do conjunto do Code 128 A; o código de barras "
                                  "não é impresso.")
                .arg(text);
    return {};
}

QString Epl2(int kind, long long x, long long y, int rotationCode, int m, double ratio, long long height, bool showText,
             const QString& data)
{
    const TBarcodePrinterCode& c = PrinterCodeOf(kind);
    if (!c.Epl2 || !PrinterDataError(kind, data).isEmpty())
        return {};
    const int narrow = (c.Epl2NarrowMin == 0 && c.Epl2NarrowMax == 0) ? 1 : std::clamp(m, c.Epl2NarrowMin, c.Epl2NarrowMax);
    const int wide = std::clamp(plat::roundHalfEvenInt(narrow * ratio), 2, 30);
    return QStringLiteral("B%1,%2,%3,%4,%5,%6,%7,%8,\"%9\"\n")
        .arg(DotsField(x), DotsField(y), QString::number(rotationCode), QString::fromLatin1(c.Epl2), QString::number(narrow),
             QString::number(wide), DotsField(height), showText ? QStringLiteral("B") : QStringLiteral("N"), eplData(data));
}

QString Zpl2(int kind, int x, int y, int rotationCode, int module, double ratio, int height, bool checkSum,
             bool showText, const QString& value)
{
    if (!PrinterDataError(kind, value).isEmpty())
        return {};
    const TBarcodePrinterCode& c = PrinterCodeOf(kind);
    const QString data = objprop::DropControlChars(value);
    bool hex = false;
    if (!c.Zpl2) {
        const QString d = ZplFieldData(data, hex);
        return QStringLiteral("^FO%1,%2%3%4^FD%5^FS")
            .arg(x)
            .arg(y)
            .arg(QString::fromLatin1(kZplTurn[rotationCode & 3]), hex ? QStringLiteral("^FH") : QString(), d);
    }
    const int h = std::max(1, height);
    const QString code = QString::fromLatin1(c.Zpl2);
    // Every command starts with the orientation and carries the
    // interpretation line as Y or N; each has its own order otherwise:
    // Code 39, Codabar and MSI take their check-digit choice before the
    // height.
    const QChar o = QLatin1Char("NRIB"[rotationCode & 3]);
    const QChar f = showText ? QLatin1Char('Y') : QLatin1Char('N');
    QString params;
    if (code == QLatin1String("B3"))
        params = QStringLiteral("%1,%2,%3,%4,N").arg(o).arg(checkSum ? QLatin1Char('Y') : QLatin1Char('N')).arg(h).arg(f);
    else if (code == QLatin1String("BK"))
        params = QStringLiteral("%1,N,%2,%3,N").arg(o).arg(h).arg(f);
    else if (code == QLatin1String("BM"))
        params = QStringLiteral("%1,%2,%3,%4,N").arg(o).arg(checkSum ? QLatin1Char('B') : QLatin1Char('A')).arg(h).arg(f);
    else
        params = QStringLiteral("%1,%2,%3,N").arg(o).arg(h).arg(f);

    QString d;
    if (kind == bkCode128A) {
        // After the subset A start the printer reads pairs of digits, each
        // the value of one subset A character.
        for (QChar ch : data) {
            const int v = ch.unicode();
            if (v >= 32 && v <= 95)
                d += QStringLiteral("%1").arg(v - 32, 2, 10, QLatin1Char('0'));
        }
    } else if (kind == bkCode128C) {
        for (QChar ch : data)
            if (ch.isDigit() && ch.unicode() < 128)
                d += ch;
        // Digit pairs: an odd count starts with a padding zero, as the
        // symbol on screen does.
        if (d.size() % 2)
            d.prepend(QLatin1Char('0'));
    } else {
        d = data;
        // ">" starts an invocation code; ">0" is the code that prints it
        // (">" followed by "<" would be value 62, a "^").
        if (code == QLatin1String("BC"))
            d.replace(QLatin1Char('>'), QStringLiteral(">0"));
        d = ZplFieldData(d, hex);
    }
    return QStringLiteral("^FO%1,%2^BY%3,%4,%5^%6%7%8^FD%9")
               .arg(x)
               .arg(y)
               .arg(module)
               .arg(plat::formatFixedQ(ratio, 1))
               .arg(h)
               .arg(code, params, hex ? QStringLiteral("^FH") : QString(), QString::fromLatin1(c.Zpl2Prefix) + d) +
           QStringLiteral("^FS");
}

} // namespace barcodecmd

// ---- older barcode object ------------------------------------------------------------

TBarcodeObject::TBarcodeObject(TLabelBody& body) : TShapeObject(body), FEngine(std::make_unique<TPixelBarcode>())
{
    FillColor = clWhite;
    SetBarColor(clBlack);
    BorderStyle = TPenStyle::psClear;
    BorderColor = clBlack;
    Borderwidth = 1;
    Shape = TShapeType::stRectangle;
    Curvature = 0;
    AutomaticWidth = true;
    SetFontName(DefaultFontName());
    SetParsedText(Text);
    SyncBackground();
}

TBarcodeObject::~TBarcodeObject() = default;

void TBarcodeObject::SyncBackground() { FEngine->SetColor(ColorToQColor(FillColor)); }

QString TBarcodeObject::GetDisplayName() const
{
    QString name = QString::fromLatin1(GetBarcodeTypeData(FEngine->Typ()).Name);
    if (TextFromDB)
        name += QStringLiteral(" / ") + Text;
    return name + QStringLiteral(" (Código de Barras (Antigo))");
}

void TBarcodeObject::SetHeight(double value)
{
    if (isQuarterTurn(Rotation))
        TShapeObject::SetWidth(value);
    else
        TShapeObject::SetHeight(value);
}

void TBarcodeObject::SetWidth(double value)
{
    if (isQuarterTurn(Rotation))
        TShapeObject::SetHeight(value);
    else
        TShapeObject::SetWidth(value);
}

double TBarcodeObject::SymbolHeight() const { return isQuarterTurn(Rotation) ? GetWidth() : GetHeight(); }

void TBarcodeObject::SetParsedText(const QString& value)
{
    ParsedText = value;
    const bool digitsOnly = GetBarcodeTypeData(FEngine->Typ()).Num;
    FEngine->SetText(digitsOnly && !IsAllDigits(value) ? std::string("0") : toEngineText(value));
}

void TBarcodeObject::SetAutomaticFontSize(bool value)
{
    FAutomaticFontSize = value;
    if (value) {
        FOriginalFontSize = FontSize();
        FOriginalModul = Modul();
    }
}

void TBarcodeObject::SetModul(int value) { FEngine->SetModul(std::max(1, value)); }

void TBarcodeObject::SetBarColor(TColor value)
{
    FBarColor = value;
    FEngine->SetColorBar(ColorToQColor(value));
    TFont f = FEngine->ShowTextFont();
    f.Color = ColorToQColor(value);
    FEngine->SetShowTextFont(f);
}

void TBarcodeObject::SetFontName(const QString& value)
{
    TFont f = FEngine->ShowTextFont();
    f.Name = value;
    FEngine->SetShowTextFont(f);
}

void TBarcodeObject::SetFontSize(int value)
{
    TFont f = FEngine->ShowTextFont();
    f.SetSize(std::clamp(value, 3, 200));
    FEngine->SetShowTextFont(f);
}

TFontStyles TBarcodeObject::FontStyle() const
{
    const TFont& f = FEngine->ShowTextFont();
    return TFontStyles((f.Bold ? fsBold : 0) | (f.Italic ? fsItalic : 0) | (f.Underline ? fsUnderline : 0) |
                       (f.StrikeOut ? fsStrikeOut : 0));
}

void TBarcodeObject::SetFontStyle(TFontStyles value)
{
    TFont f = FEngine->ShowTextFont();
    f.Bold = value & fsBold;
    f.Italic = value & fsItalic;
    f.Underline = value & fsUnderline;
    f.StrikeOut = value & fsStrikeOut;
    FEngine->SetShowTextFont(f);
}

int32_t TBarcodeObject::GetFontHeightPx(int resolution, double factor) const
{
    return FontHeightPx(FontSize(), resolution, factor);
}

pugi::xml_node TBarcodeObject::WriteXml(pugi::xml_node parent)
{
    using namespace objprop;
    pugi::xml_node e = TShapeObject::WriteXml(parent);
    WriteFloat(e, "ratio", Ratio());
    WriteInt(e, "modul", Modul());
    WriteBool(e, "checksum", CheckSum());
    WriteBool(e, "showtext", ShowText());
    WriteInt(e, "barcolor", FBarColor);
    WriteText(e, "text-position", EnumName(int(TextPosition()), kShowTextPositionNames));
    WriteText(e, "barcode-type", EnumName(int(BarcodeType()), kPixelBarcodeTypeNames));
    WriteBool(e, "automatic-modul", AutomaticModul);
    WriteBool(e, "automatic-width", AutomaticWidth);
    WriteBool(e, "text-from-db", TextFromDB);
    WriteBool(e, "text-from-script", TextFromScript);
    WriteBool(e, "thick-lines", ThickLines);
    WriteBool(e, "automatic-fontsize", FAutomaticFontSize);
    WriteInt(e, "original-fontsize", FOriginalFontSize);
    WriteInt(e, "original-modul", FOriginalModul);
    WriteCData(e, "font-name", FontName());
    WriteInt(e, "font-size", FontSize());
    WriteText(e, "font-style", SetToText(FontStyle(), kFontStyleNames));
    WriteCData(e, "text", Text);
    return e;
}

void TBarcodeObject::ReadXml(pugi::xml_node e)
{
    using namespace objprop;
    TShapeObject::ReadXml(e);
    Text = ReadText(e, "text", QStringLiteral("0"));
    SetParsedText(Text);
    SetRatio(ReadFloat(e, "ratio", 2));
    // A module below one pixel draws nothing and sizes nothing.
    SetModul(ReadInt(e, "modul", 1));
    SetFontSize(ReadInt(e, "font-size", 8));
    // Kept as stored even when the font is not installed here; drawing
    // substitutes, and saving again keeps the name.
    if (const auto name = xmlu::childText(e, "font-name"); name && !name->isEmpty())
        SetFontName(*name);
    else
        SetFontName(QStringLiteral("Tahoma"));
    SetCheckSum(ReadBool(e, "checksum", false));
    TextFromDB = ReadBool(e, "text-from-db", false);
    TextFromScript = ReadBool(e, "text-from-script", false);
    SetShowText(ReadBool(e, "showtext", false));
    SetBarColor(ReadInt(e, "barcolor", 0));
    SetTextPosition(TShowTextPosition(ReadEnum(e, "text-position", kShowTextPositionNames, std::nullopt)));
    SetBarcodeType(TPixelBarcodeType(ReadEnum(e, "barcode-type", kPixelBarcodeTypeNames, std::nullopt)));
    AutomaticModul = ReadBool(e, "automatic-modul", false);
    AutomaticWidth = ReadBool(e, "automatic-width", true);
    SetFontStyle(TFontStyles(ReadSet(e, "font-style", kFontStyleNames)));
    ThickLines = ReadBool(e, "thick-lines", false);
    SetAutomaticFontSize(ReadBool(e, "automatic-fontsize", false));
    FOriginalFontSize = ReadInt(e, "original-fontsize", 0);
    FOriginalModul = ReadInt(e, "original-modul", 0);
    // The value was first judged by the default kind; judge it by its own.
    SetParsedText(ParsedText);
    SyncBackground();
}

void TBarcodeObject::DrawSymbol(QPainter& canvas, int resolution, const TPrintOrigin& origin, TDrawMode mode,
                                double zoom)
{
    const int sdpi = ScreenResolution();
    const bool print = mode == TDrawMode::Print;
    TPixelBarcode& e = *FEngine;
    int keep = e.Modul();
    const TFont keptFont = e.ShowTextFont();
    const bool print_ = print;
    auto area = [&] { return print_ ? DeviceRect(resolution, origin) : DesignRect(); };
    TRect R = area();
    canvas.save();
    {
        // Module and font go back whatever happens while drawing.
        TScopeExit restore([&] {
            e.SetModul(keep);
            e.SetShowTextFont(keptFont);
        });
        try {
            e.SetIncreaseLineWidth(ThickLines);
            if (AutomaticWidth) {
                // Measured with the design module, so it is the design
                // resolution that turns the width into millimetres; a print
                // never changes the object's size.
                SetWidth(DeviceToMm(e.Width() + 1, sdpi));
            }
            R = area();
            R = {R.Left + 1, R.Top + 1, R.Right, R.Bottom - 2};
            // The symbol turned a quarter lies in the object's own
            // rectangle; the engine measures it in the unturned one.
            const TRect own = R;
            if (isQuarterTurn(Rotation))
                R = {R.Left, R.Top, R.Left + R.Height(), R.Top + R.Width()};
            e.SetLeft(R.Left);
            bool fitted = false;
            if (AutomaticModul && !AutomaticWidth) {
                e.SetWidth(std::max(1, R.Width()));
                fitted = true;
            } else {
                e.SetModul(std::max(1, print ? MulDivInt(keep, resolution, sdpi) : plat::roundHalfEvenInt(keep * zoom)));
            }
            if (!AutomaticWidth)
                canvas.setClipRect(own.toQRect());
            TFont f = keptFont;
            f.Height = print ? GetFontHeightPx(resolution, 1.0) : GetFontHeightPx(sdpi, zoom);
            e.SetShowTextFont(f);
            if (ShowText()) {
                const int th = QFontMetrics(f.ToQFont(), canvas.device()).height() / 2;
                const bool bottom = TextPosition() == stpBottomLeft || TextPosition() == stpBottomRight ||
                                    TextPosition() == stpBottomCenter;
                e.SetTop(bottom ? R.Top : R.Top + th);
                e.SetHeight(std::max(0, R.Height() - th));
            } else {
                e.SetTop(R.Top);
                e.SetHeight(std::max(0, R.Height()));
            }
            e.SetAngle(int(Rotation) * 90.0);
            e.DrawBarcode(canvas);
            if (fitted)
                keep = e.Modul();
            if (!print) {
                if (!DesignPrintRes(*this))
                    SetParsedText(Text);
            }
        } catch (const std::exception& ex) {
            canvas.setClipping(false);
            QFont font(QStringLiteral("Tahoma"));
            font.setPixelSize(std::max(1, MulDivInt(MulDivInt(8, resolution, sdpi), sdpi, 72)));
            canvas.setFont(font);
            canvas.setPen(Qt::red);
            DrawTextInRect(QStringLiteral("Falha: ") + UserMessage(ex), canvas, R, TRotationAngle::raZero,
                           DT_WORDBREAK);
        }
    }
    canvas.restore();
}

void TBarcodeObject::PaintDesign()
{
    TShapeObject::PaintDesign();
    QPainter* canvas = DesignCanvasOf(*this);
    if (!canvas)
        return;
    DrawSymbol(*canvas, ScreenResolution(), ZeroOrigin(), TDrawMode::Design, Body().Zoom());
}

void TBarcodeObject::Render(QPainter& canvas, int resolution, const TPrintOrigin& origin, TObjectLog* log)
{
    TShapeObject::Render(canvas, resolution, origin, log);
    DrawSymbol(canvas, resolution, origin, TDrawMode::Print, 1.0);
}

void TBarcodeObject::EditFormat(bool show)
{
    TShapeObject::EditFormat(false);
    TDesignerCallbacks& cb = DesignerCallbacks();
    TFormatDialogData& d = cb.FormatDialog();
    d.VisibleTabs = (d.VisibleTabs | ftBarcode) & ~uint32_t(ftShape | ftBorders);
    // The dialog shows the symbol's own axes: turned a quarter, the
    // object's height is the symbol's width.
    if (isQuarterTurn(Rotation))
        std::swap(d.ObjWidth, d.ObjHeight);
    d.PreferredPage = 7; // the page index of this tab
    d.BarcodeTextFromDB = TextFromDB;
    d.BarcodeTextFromScript = TextFromScript;
    d.BarcodeRatio = Ratio();
    d.BarcodeModul = Modul();
    d.BarcodeType = int(BarcodeType());
    d.BarcodeCheckSum = CheckSum();
    d.BarcodeShowText = ShowText();
    d.BarcodeColor = FBarColor;
    d.BarcodeTextPosition = int(TextPosition());
    d.BarcodeText = Text;
    d.BarcodeAutomaticModul = AutomaticModul;
    d.BarcodeAutomaticWidth = AutomaticWidth;
    d.BarcodeAutomaticFontSize = FAutomaticFontSize;
    d.BarcodeThickLines = ThickLines;
    d.BarcodeFont = FEngine->ShowTextFont();
    if (show)
        cb.ShowFormatDialog();
}

void TBarcodeObject::ApplyFormat(bool repaint)
{
    TShapeObject::ApplyFormat(false);
    const TFormatDialogData& d = DesignerCallbacks().FormatDialog();
    TextFromDB = d.BarcodeTextFromDB;
    TextFromScript = d.BarcodeTextFromScript;
    SetRatio(d.BarcodeRatio);
    SetModul(plat::roundHalfEvenInt(d.BarcodeModul));
    SetBarcodeType(TPixelBarcodeType(std::clamp(d.BarcodeType, 0, PixelBarcodeTypeCount - 1)));
    SetCheckSum(d.BarcodeCheckSum);
    SetShowText(d.BarcodeShowText);
    SetBarColor(d.BarcodeColor);
    SetTextPosition(TShowTextPosition(std::clamp(d.BarcodeTextPosition, 0, 5)));
    Text = d.BarcodeText;
    SetParsedText(Text);
    AutomaticModul = d.BarcodeAutomaticModul;
    AutomaticWidth = d.BarcodeAutomaticWidth;
    SetAutomaticFontSize(d.BarcodeAutomaticFontSize);
    ThickLines = d.BarcodeThickLines;
    TFont f = d.BarcodeFont;
    f.Height = -plat::mulDiv(std::clamp(f.Size(), 3, 200), f.PixelsPerInch > 0 ? f.PixelsPerInch : 96, 72);
    f.Color = ColorToQColor(FBarColor);
    FEngine->SetShowTextFont(f);
    SyncBackground();
    if (repaint)
        Repaint();
}

void TBarcodeObject::AssignFrom(TBasicObject& source)
{
    TShapeObject::AssignFrom(source);
    BorderStyle = TPenStyle::psClear;
    BorderColor = clBlack;
    Borderwidth = 1;
    Shape = TShapeType::stRectangle;
    Curvature = 0;
    if (auto* s = dynamic_cast<TBarcodeObject*>(&source)) {
        SetRatio(s->Ratio());
        SetModul(s->Modul());
        SetCheckSum(s->CheckSum());
        SetShowText(s->ShowText());
        SetBarColor(s->BarColor());
        SetTextPosition(s->TextPosition());
        SetFontName(s->FontName());
        SetFontSize(s->FontSize());
        SetFontStyle(s->FontStyle());
        AutomaticModul = s->AutomaticModul;
        AutomaticWidth = s->AutomaticWidth;
        SetAutomaticFontSize(s->FAutomaticFontSize);
        FOriginalFontSize = s->FOriginalFontSize;
        FOriginalModul = s->FOriginalModul;
        ThickLines = s->ThickLines;
        if (!StyleOnly) {
            SetBarcodeType(s->BarcodeType());
            Text = s->Text;
            SetParsedText(s->ParsedText);
            TextFromDB = s->TextFromDB;
            TextFromScript = s->TextFromScript;
        }
    }
    SyncBackground();
}

void TBarcodeObject::PrepareForPrint(TScripting& scripting, TObjectLog* log)
{
    if (TextFromDB)
        SetParsedText(scripting.Evaluate(FieldValueTemplate(Text)).trimmed());
    else if (TextFromScript)
        SetParsedText(scripting.Evaluate(Text).trimmed());
    else
        SetParsedText(Text);
    const QString error = barcodecmd::PrinterDataError(int(BarcodeType()), ParsedText);
    if (log && !error.isEmpty())
        log->LogChild(Text, error);
}

QString TBarcodeObject::GetEPL2Commands(const TPrintContext& context)
{
    const int resolution = context.Resolution;
    const TPrintOrigin& origin = context.Origin;
    const int m = PenWidthPixels(resolution, DeviceToMm(Modul(), resolution));
    return barcodecmd::Epl2(int(BarcodeType()), (long long)PenWidthPixels(resolution, GetX()) + origin.X,
                            (long long)PenWidthPixels(resolution, GetY()) + origin.Y, int(Rotation), m, Ratio(),
                            PenWidthPixels(resolution, SymbolHeight()), ShowText(), ParsedText);
}

QString TBarcodeObject::GetZPL2Commands(const TPrintContext& context)
{
    const int Z = context.Resolution;
    int h = PenWidthPixels(Z, SymbolHeight());
    if (ShowText())
        h -= std::abs(GetFontHeightPx(Z, 1.0)) / 2;
    return barcodecmd::Zpl2(int(BarcodeType()), PenWidthPixels(Z, FBounds.Left), PenWidthPixels(Z, FBounds.Top),
                            int(Rotation), Modul() + 1, Ratio(), h, CheckSum(), ShowText(), ParsedText);
}

QString TBarcodeObject::GetPPLACommands(const TPrintContext& context, const QString&)
{
    const TPrintOrigin& origin = context.Origin;
    const int mode = context.Mode;
    const TBarcodePrinterCode& c = PrinterCodeOf(int(BarcodeType()));
    if (mode != 1 || !c.Ppla || !barcodecmd::PrinterDataError(int(BarcodeType()), ParsedText).isEmpty())
        return {};
    QString letter = QString::fromLatin1(c.Ppla);
    if (!ShowText())
        letter = letter.toLower();
    static const char* const kRot[4] = {"1", "2", "3", "4"};
    const QString height = PrinterNumber(std::max(0.1, SymbolHeight())).mid(1);
    const double row = PplaRow(Body(), GetY(), GetHeight(), origin);
    const double column = GetX() + origin.X;
    const int narrow = std::clamp(Modul(), 0, 9);
    const int wide = std::clamp(int(std::trunc(Modul() * Ratio())), 0, 9);
    return QString::fromLatin1(kRot[int(Rotation) & 3]) + letter + QString::number(wide) + QString::number(narrow) +
           height + PrinterNumber(NonNegative(row)) + PrinterNumber(NonNegative(column)) +
           objprop::DropControlChars(ParsedText) + QStringLiteral("\r");
}

// ---- barcode object on the millimetre engine ----------------------------------------------

TBarcodeObject2::TBarcodeObject2(TLabelBody& body) : TBasicObject(body), FEngine(std::make_unique<TBarcode>())
{
    // The base placed the object before this class existed; hand the
    // rectangle to the engine now.
    SetBounds(FBounds);
}

TBarcodeObject2::~TBarcodeObject2() = default;

QString TBarcodeObject2::GetDisplayName() const
{
    return QString::fromStdString(FEngine->GetKindName()) + QStringLiteral(" (Código de Barras)");
}

void TBarcodeObject2::SetBounds(const TFloatRect& b)
{
    FEngine->SetBounds(float(b.Left), float(b.Top), float(b.Right - b.Left), float(b.Bottom - b.Top));
    TBasicObject::SetBounds(b);
}

void TBarcodeObject2::SetWidth(double value)
{
    TFloatRect r = FBounds;
    r.Right = r.Left + value;
    SetBounds(r);
}

void TBarcodeObject2::SetHeight(double value)
{
    TFloatRect r = FBounds;
    r.Bottom = r.Top + value;
    SetBounds(r);
}

void TBarcodeObject2::SetX(double value)
{
    const double w = GetWidth();
    TFloatRect r = FBounds;
    r.Left = value;
    r.Right = value + w;
    SetBounds(r);
}

void TBarcodeObject2::SetY(double value)
{
    const double h = GetHeight();
    TFloatRect r = FBounds;
    r.Top = value;
    r.Bottom = value + h;
    SetBounds(r);
}

bool TBarcodeObject2::HitTest(double, double) { return true; }
bool TBarcodeObject2::CanCreate(TLabelBody&, bool) { return true; }
void TBarcodeObject2::MouseDown(TMouseButton, TShiftState, TFloatPoint) {}
void TBarcodeObject2::MouseUp(TMouseButton, TShiftState, TFloatPoint) {}
void TBarcodeObject2::BeforeMove(double&, double&, double&, double&) {}
void TBarcodeObject2::BeforeResize(double&, double&, double&, double&) {}
void TBarcodeObject2::AddContextMenuItems(TContextMenu&) {}

void TBarcodeObject2::SetBarColor(TColor v)
{
    FBarColor = v;
    FEngine->SetBarColor(argbOf(v));
}

void TBarcodeObject2::SetSpaceColor(TColor v)
{
    FSpaceColor = v;
    FEngine->SetSpaceColor(argbOf(v));
}

int TBarcodeObject2::GetRotationCode() const
{
    double a = std::fmod(double(Angle()), 360.0);
    if (!std::isfinite(a))
        return 0;
    if (a < 0)
        a += 360.0;
    if (a > 45 && a <= 135)
        return 1;
    if (a > 135 && a <= 225)
        return 2;
    if (a > 225 && a <= 315)
        return 3;
    return 0;
}

void TBarcodeObject2::RefreshOnce()
{
    if (FLayoutRefreshed)
        return;
    FLayoutRefreshed = true;
    // The engine lays the symbol out again at every setter; bouncing the
    // module through its own value would drift it by a rounding step.
    FEngine->SetModule(FEngine->WidthStretch() ? FEngine->SavedModule() : FEngine->Module());
}

pugi::xml_node TBarcodeObject2::WriteXml(pugi::xml_node parent)
{
    using namespace objprop;
    pugi::xml_node e = TBasicObject::WriteXml(parent);
    WriteBounds(e, FBounds);
    WriteText(e, "anchors", SetToText(FAnchors, kAnchorNames));
    WriteCData(e, "input", Input);
    WriteText(e, "inputkind", EnumName(int(InputKind), kBarcodeInputKindNames));
    WriteText(e, "kind", EnumName(int(Kind()), kBarcodeKindNames));
    WriteBool(e, "checksum", CheckSum());
    WriteBool(e, "widthstretch", WidthStretch());
    WriteBool(e, "showtext", ShowText());
    WriteBool(e, "fontbold", FontBold());
    // The user's module, not the one fitted for the screen: read back it
    // is the module the symbol prints with.
    WriteFloat(e, "module", NominalModule());
    WriteFloat(e, "ratio", Ratio());
    WriteFloat(e, "angle", Angle());
    WriteFloat(e, "fontheight", FontHeight());
    WriteFloat(e, "charspacing", CharSpacing());
    WriteFloat(e, "textspacing", TextSpacing());
    WriteFloat(e, "leftquietzone", LeftQuietZone());
    WriteFloat(e, "rightquietzone", RightQuietZone());
    WriteInt(e, "barcolor", FBarColor);
    WriteInt(e, "spacecolor", FSpaceColor);
    return e;
}

void TBarcodeObject2::ReadXml(pugi::xml_node e)
{
    using namespace objprop;
    SetBounds(ReadBounds(e));
    SetAnchors(TAnchors(ReadSet(e, "anchors", kAnchorNames)));
    InputKind = TBarcodeInputKind(ReadEnum(e, "inputkind", kBarcodeInputKindNames, 0));
    SetKind(TBarcodeKind(ReadEnum(e, "kind", kBarcodeKindNames, int(bkEAN13))));
    SetCheckSum(ReadBool(e, "checksum", false));
    SetWidthStretch(ReadBool(e, "widthstretch", false));
    SetShowText(ReadBool(e, "showtext", true));
    SetFontBold(ReadBool(e, "fontbold", false));
    SetModule(float(ReadFloat(e, "module", 0.26)));
    SetRatio(float(ReadFloat(e, "ratio", 2)));
    SetAngle(float(ReadFloat(e, "angle", 0)));
    SetFontHeight(float(ReadFloat(e, "fontheight", 2.7)));
    SetCharSpacing(float(ReadFloat(e, "charspacing", 0.2)));
    SetTextSpacing(float(ReadFloat(e, "textspacing", 0.2)));
    SetLeftQuietZone(float(ReadFloat(e, "leftquietzone", 0)));
    SetRightQuietZone(float(ReadFloat(e, "rightquietzone", 0)));
    SetBarColor(parseColor(e, "barcolor", clBlack));
    SetSpaceColor(parseColor(e, "spacecolor", clWhite));
    Input = ReadText(e, "input", QString());
    ParsedInput = InputKind != TBarcodeInputKind::ikPlain ? QStringLiteral("0") : Input;
}

void TBarcodeObject2::PaintDesign()
{
    RefreshOnce();
    QPainter* canvas = DesignCanvasOf(*this);
    if (!canvas)
        return;
    TBarcode& e = *FEngine;
    const float left = e.Left(), top = e.Top();
    const TFloatPoint scroll = Body().GetScrollOffsetMm();
    // The engine's bounds and canvas are the object's again afterwards,
    // also when the value cannot be drawn.
    TScopeExit restore([&] {
        e.SetCanvas(nullptr);
        e.SetBounds(left, top, e.Width(), e.Height());
    });
    e.SetBounds(float(left - scroll.X), float(top - scroll.Y), e.Width(), e.Height());
    e.SetCanvas(canvas);
    e.SetZoom(float(Body().Zoom()));
    e.SetResolution(ScreenResolution());
    e.SetText(toEngineText(ParsedInput));
    e.Draw();
}

void TBarcodeObject2::Render(QPainter& canvas, int resolution, const TPrintOrigin& origin, TObjectLog*)
{
    TBarcode& e = *FEngine;
    const float left = e.Left(), top = e.Top();
    const bool stretch = e.WidthStretch();
    // Printed with the module the user set; stretch, bounds and canvas come
    // back afterwards, also when the value cannot be drawn.
    TScopeExit restore([&] {
        e.SetCanvas(nullptr);
        e.SetWidthStretch(stretch);
        e.SetBounds(left, top, e.Width(), e.Height());
    });
    e.SetWidthStretch(false);
    const int sdpi = ScreenResolution();
    const double ox = origin.X * kMmPerInch / std::max(1, resolution) + DeviceToMm(origin.Left, sdpi);
    const double oy = origin.Y * kMmPerInch / std::max(1, resolution) + DeviceToMm(origin.Top, sdpi);
    e.SetBounds(float(left + ox), float(top + oy), e.Width(), e.Height());
    e.SetCanvas(&canvas);
    e.SetZoom(1);
    e.SetResolution(resolution);
    e.SetText(toEngineText(ParsedInput));
    e.Draw();
}

void TBarcodeObject2::EditFormat(bool)
{
    TDesignerCallbacks& cb = DesignerCallbacks();
    TFormatDialogData& d = cb.FormatDialog();
    ShowPlace(d, *this);
    d.VisibleTabs = ftPosition | ftBarcode2;
    const float a = Angle();
    d.Rotation = a == 90 ? TRotationAngle::ra90
                 : a == 180 ? TRotationAngle::ra180
                 : a == 270 ? TRotationAngle::ra270
                            : TRotationAngle::raZero;
    d.RotationEnabled = true;
    d.BC2Kind = int(Kind());
    d.BC2InputKind = int(InputKind);
    d.BC2CheckSum = CheckSum();
    d.BC2Ratio = Ratio();
    d.BC2Angle = Angle();
    d.BC2FontHeight = FontHeight();
    d.BC2CharSpacing = CharSpacing();
    d.BC2TextSpacing = TextSpacing();
    d.BC2LeftQuietZone = LeftQuietZone();
    d.BC2RightQuietZone = RightQuietZone();
    d.BC2ShowText = ShowText();
    d.BC2FontBold = FontBold();
    d.BC2BarColor = FBarColor;
    d.BC2SpaceColor = FSpaceColor;
    d.BC2Input = Input;
    d.BC2WidthStretch = WidthStretch();
    d.BC2Module = NominalModule();
    cb.ShowFormatDialog();
    d.RotationEnabled = true;
}

void TBarcodeObject2::ApplyFormat(bool repaint)
{
    const TFormatDialogData& d = DesignerCallbacks().FormatDialog();
    const bool inputChanged = d.BC2Input != Input;
    SetX(d.ObjX);
    SetY(d.ObjY);
    SetWidth(d.ObjWidth);
    SetHeight(d.ObjHeight);
    SetAnchors(d.Anchors);
    SetKind(TBarcodeKind(std::clamp(d.BC2Kind, 0, BarcodeKindCount - 1)));
    InputKind = TBarcodeInputKind(std::clamp(d.BC2InputKind, 0, 2));
    SetCheckSum(d.BC2CheckSum);
    SetRatio(float(d.BC2Ratio));
    SetAngle(float(d.BC2Angle));
    SetFontHeight(float(d.BC2FontHeight));
    SetCharSpacing(float(d.BC2CharSpacing));
    SetTextSpacing(float(d.BC2TextSpacing));
    SetLeftQuietZone(float(d.BC2LeftQuietZone));
    SetRightQuietZone(float(d.BC2RightQuietZone));
    SetShowText(d.BC2ShowText);
    SetFontBold(d.BC2FontBold);
    SetBarColor(d.BC2BarColor);
    SetSpaceColor(d.BC2SpaceColor);
    Input = d.BC2Input;
    if (inputChanged)
        ParsedInput = InputKind == TBarcodeInputKind::ikPlain ? Input : QStringLiteral("0");
    SetWidthStretch(d.BC2WidthStretch);
    if (!d.BC2WidthStretch)
        SetModule(float(d.BC2Module));
    if (repaint)
        Repaint();
}

void TBarcodeObject2::AssignFrom(TBasicObject& source)
{
    if (!StyleOnly)
        SetBounds(source.Bounds());
    SetAnchors(source.Anchors());
    auto* s = dynamic_cast<TBarcodeObject2*>(&source);
    if (!s)
        return;
    // Pasting a style keeps this object's value, its kind and its size:
    // they are content, not look.
    if (!StyleOnly) {
        InputKind = s->InputKind;
        Input = s->Input;
        ParsedInput = s->ParsedInput;
    }
    SetWidthStretch(false);
    if (!StyleOnly) {
        SetWidth(s->GetWidth());
        SetHeight(s->GetHeight());
    }
    SetRatio(s->Ratio());
    SetModule(s->NominalModule());
    SetAngle(s->Angle());
    SetRightQuietZone(s->RightQuietZone());
    SetLeftQuietZone(s->LeftQuietZone());
    SetBarColor(s->BarColor());
    SetCheckSum(s->CheckSum());
    SetSpaceColor(s->SpaceColor());
    SetTextSpacing(s->TextSpacing());
    SetFontHeight(s->FontHeight());
    SetCharSpacing(s->CharSpacing());
    SetShowText(s->ShowText());
    if (!StyleOnly)
        SetKind(s->Kind());
    SetFontBold(s->FontBold());
    SetWidthStretch(s->WidthStretch());
}

void TBarcodeObject2::PrepareForPrint(TScripting& scripting, TObjectLog* log)
{
    RefreshOnce();
    ParsedInput.clear();
    switch (InputKind) {
    case TBarcodeInputKind::ikPlain: ParsedInput = Input; break;
    case TBarcodeInputKind::ikDB: ParsedInput = scripting.Evaluate(FieldValueTemplate(Input)).trimmed(); break;
    case TBarcodeInputKind::ikScript: ParsedInput = scripting.Evaluate(Input).trimmed(); break;
    }
    const QString error = barcodecmd::PrinterDataError(int(Kind()), ParsedInput);
    if (log && !error.isEmpty())
        log->LogChild(Input, error);
}

QString TBarcodeObject2::GetEPL2Commands(const TPrintContext& context)
{
    const int resolution = context.Resolution;
    const TPrintOrigin& origin = context.Origin;
    return barcodecmd::Epl2(int(Kind()), (long long)PenWidthPixels(resolution, GetX()) + origin.X,
                            (long long)PenWidthPixels(resolution, GetY()) + origin.Y, GetRotationCode(),
                            PenWidthPixels(resolution, NominalModule()), Ratio(), PenWidthPixels(resolution, GetHeight()),
                            ShowText(), ParsedInput);
}

QString TBarcodeObject2::GetZPL2Commands(const TPrintContext& context)
{
    const int Z = context.Resolution;
    const int r = GetRotationCode();
    // The bars run across the box's shorter side when it is turned.
    int h = PenWidthPixels(Z, r == 1 || r == 3 ? GetWidth() : GetHeight());
    if (ShowText())
        h -= std::abs(MmToDevice(Z, 1, FontHeight())) / 2;
    return barcodecmd::Zpl2(int(Kind()), PenWidthPixels(Z, FBounds.Left), PenWidthPixels(Z, FBounds.Top), r,
                            PenWidthPixels(Z, NominalModule()), Ratio(), h, CheckSum(), ShowText(), ParsedInput);
}

QString TBarcodeObject2::GetPPLACommands(const TPrintContext& context, const QString&)
{
    const TPrintOrigin& origin = context.Origin;
    const int mode = context.Mode;
    const TBarcodePrinterCode& c = PrinterCodeOf(int(Kind()));
    if (mode != 1 || !c.Ppla || !barcodecmd::PrinterDataError(int(Kind()), ParsedInput).isEmpty())
        return {};
    const int r = GetRotationCode();
    const double module = NominalModule();
    const double ratio = Ratio();
    QString letter = QString::fromLatin1(c.Ppla);
    double barHeight = (r == 0 || r == 2) ? GetHeight() : GetWidth();
    if (ShowText())
        barHeight -= 8 * module;
    else
        letter = letter.toLower();
    // A symbol needs bars: the field cannot hold a height of nothing.
    barHeight = std::max(0.1, barHeight);
    const QString heightField = PrinterNumber(barHeight).mid(1);
    double column = GetX() + origin.X;
    double row = PplaRow(Body(), GetY(), GetHeight(), origin);
    const double lqz = LeftQuietZone();
    if (r == 0 || r == 2)
        column += lqz - 1;
    else
        row -= lqz - 1;
    if (r == 1 || r == 2) {
        row += GetHeight();
        column += GetWidth();
    }
    if (r == 1)
        row -= GetHeight();
    else if (r == 3)
        row += GetHeight();
    const int d = int(std::trunc(module * 10));
    const QChar narrow = PrinterCodeChar(std::clamp(d, 0, 24));
    const QChar wide = PrinterCodeChar(std::clamp(int(std::trunc(d * ratio)), 0, 24));
    return PplaTurnCode(r) + letter + wide + narrow + heightField + PrinterNumber(NonNegative(row)) +
           PrinterNumber(NonNegative(column)) + objprop::DropControlChars(ParsedInput) + QStringLiteral("\r");
}
