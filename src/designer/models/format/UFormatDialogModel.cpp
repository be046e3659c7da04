#include "UFormatDialogModel.h"

#include "Barcode.h"
#include "UBarCodeObjs.h"
#include "Cp1252.h"
#include "FixedFormat.h"
#include "UBasicObjs.h"
#include "UConst.h"
#include "UFuncs.h"
#include "ULabel.h"
#include "UObjectPool.h"
#include "UResultsetMan.h"
#include "UScript.h"
#include "UUIHandler.h"

#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace fmtdlg {

namespace {

const std::array<TFormatTab, PageCount> kPageFlags = {ftText,     ftFont,  ftPicture, ftFill,    ftBorders,
                                                      ftPosition, ftShape, ftBarcode, ftBarcode2};

const char* const kPageCaptions[PageCount] = {"Texto",      "Fonte",          "Imagem",
                                              "Preenchimento", "Bordas",      "Posicionamento",
                                              "Forma",      "Código de Barras (Antigo)", "Código de Barras"};

// Values closer than this to a grid line count as on it: the quotient of
// two decimal millimetre values is rarely exact in binary.
constexpr double kSnapTolerance = 1e-6;

int validIndex(int index, int count) { return index >= 0 && index < count ? index : (count > 0 ? 0 : -1); }

QString at(const QStringList& list, int index)
{
    return index >= 0 && index < list.size() ? list.at(index) : QString();
}

int indexOrFirst(const QStringList& list, const QString& name)
{
    const int i = list.indexOf(name);
    return i >= 0 ? i : (list.isEmpty() ? -1 : 0);
}

// A field box's entries for a stored binding and the entry chosen: the
// bound field, added when the query lacks it; no binding, the first.
int keptField(QStringList& box, const QStringList& fields, const QString& stored)
{
    box = fields;
    if (stored.isEmpty())
        return box.isEmpty() ? -1 : 0;
    if (!box.contains(stored))
        box << stored;
    return int(box.indexOf(stored));
}

std::array<bool, 4> styleBoxes(uint8_t style)
{
    std::array<bool, 4> boxes{};
    for (size_t i = 0; i < boxes.size(); ++i)
        boxes[i] = (style & FontStyleItems()[i].Value) != 0;
    return boxes;
}

uint8_t styleOf(const std::array<bool, 4>& boxes)
{
    uint8_t style = 0;
    for (size_t i = 0; i < boxes.size(); ++i)
        if (boxes[i])
            style |= uint8_t(FontStyleItems()[i].Value);
    return style;
}

void storeItem(const std::vector<TItem>& items, int item, int& field)
{
    if (item >= 0 && item < int(items.size()))
        field = items[size_t(item)].Value;
}

} // namespace

uint32_t PageFlag(int page) { return kPageFlags.at(size_t(page)); }
QString PageCaption(int page) { return QString::fromUtf8(kPageCaptions[page]); }

const std::vector<TItem>& FillStyleItems()
{
    static const std::vector<TItem> items = {
        {"Transparente", int(TBrushStyle::bsClear)},
        {"Sólido", int(TBrushStyle::bsSolid)},
        {"Linhas Horizontais", int(TBrushStyle::bsHorizontal)},
        {"Linhas Verticais", int(TBrushStyle::bsVertical)},
        {"Linhas Diagonais Esq.", int(TBrushStyle::bsFDiagonal)},
        {"Linhas Diagonais Dir.", int(TBrushStyle::bsBDiagonal)},
        {"Linhas Cruzadas", int(TBrushStyle::bsCross)},
        {"Linhas Cruzadas Diagonais", int(TBrushStyle::bsDiagCross)},
    };
    return items;
}

const std::vector<TItem>& BorderStyleItems()
{
    static const std::vector<TItem> items = {
        {"Sem Borda", int(TPenStyle::psClear)},
        {"Traços", int(TPenStyle::psDash)},
        {"Traço, Ponto", int(TPenStyle::psDashDot)},
        {"Traço, Ponto, Ponto", int(TPenStyle::psDashDotDot)},
        {"Pontos", int(TPenStyle::psDot)},
        {"Interior", int(TPenStyle::psInsideFrame)},
        {"Sólida", int(TPenStyle::psSolid)},
    };
    return items;
}

const std::vector<TItem>& ShapeItems()
{
    static const std::vector<TItem> items = {
        {"Círculo", int(TShapeType::stCircle)},
        {"Elipse", int(TShapeType::stEllipse)},
        {"Retângulo", int(TShapeType::stRectangle)},
        {"Quadrado", int(TShapeType::stSquare)},
        {"Retângulo Arredondando", int(TShapeType::stRoundRect)},
        {"Quadrado Arredondado", int(TShapeType::stRoundSquare)},
    };
    return items;
}

const std::vector<TItem>& FontFormatItems()
{
    static const std::vector<TItem> items = {
        {"Esquerda", tfLeft},
        {"Centro Horizontal", tfCenter},
        {"Direita", tfRight},
        {"Topo", tfTop},
        {"Centro Vertical", tfVerticalCenter},
        {"Base", tfBottom},
        {"Linha Simples", tfSingleLine},
        {"Quebrar Palavra", tfWordBreak},
        {"Cortar Final da Linha", tfEndEllipsis},
        {"Cortar Meio da Linha", tfPathEllipsis},
    };
    return items;
}

const std::vector<TItem>& FontStyleItems()
{
    static const std::vector<TItem> items = {
        {"Negrito", fsBold}, {"Itálico", fsItalic}, {"Sublinhado", fsUnderline}, {"Riscado", fsStrikeOut}};
    return items;
}

const std::vector<TItem>& AnchorItems()
{
    static const std::vector<TItem> items = {
        {"Esquerda", akLeft}, {"Topo", akTop}, {"Direita", akRight}, {"Base", akBottom}};
    return items;
}

const std::vector<TItem>& RotationItems()
{
    static const std::vector<TItem> items = {{"0º", int(TRotationAngle::raZero)},
                                             {"90º", int(TRotationAngle::ra90)},
                                             {"180º", int(TRotationAngle::ra180)},
                                             {"270º", int(TRotationAngle::ra270)}};
    return items;
}

const std::vector<TItem>& TextPositionItems()
{
    static const std::vector<TItem> items = {
        {"ao Topo, à Esquerda", stpTopLeft},       {"ao Topo, à Direita", stpTopRight},
        {"ao Topo, ao Centro", stpTopCenter},      {"à Base, à Esquerda", stpBottomLeft},
        {"à Base, à Direita", stpBottomRight},     {"à Base, ao Centro", stpBottomCenter},
    };
    return items;
}

int ItemOf(const std::vector<TItem>& items, int value)
{
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].Value == value)
            return int(i);
    return -1;
}

QStringList Captions(const std::vector<TItem>& items)
{
    QStringList list;
    for (const TItem& i : items)
        list << QString::fromUtf8(i.Caption);
    return list;
}

QStringList FontSizeEntries()
{
    QStringList list;
    for (int s : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 28, 30, 32, 36, 40, 42, 46, 48, 52, 60, 64, 68, 72, 78,
                  80, 85, 100, 102})
        list << QString::number(s);
    return list;
}

int ClampFontSize(int size) { return std::clamp(size, 3, 200); }
int ClampBorderWidth(int width) { return std::clamp(width, 1, 9); }
double ClampSize(double mm) { return mm < 0 ? 0 : mm; }

int FontSizeFromText(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 3;
}

int MmToPixels(double mm, int dpi) { return MmToDevice(dpi, 1.0, mm); }
double PixelsToMm(double pixels, int dpi) { return DeviceToMm(plat::roundHalfEvenInt(pixels), dpi); }

double SnapPosition(double value, double step)
{
    if (!(step > 0))
        return value;
    return step * std::floor(value / step + kSnapTolerance);
}

double SnapSize(double value, double step)
{
    if (!(step > 0))
        return value;
    return std::max(step, SnapPosition(value, step));
}

const std::vector<TFunctionEntry>& FunctionMenu()
{
    static const std::vector<TFunctionEntry> menu = [] {
        const char* const rows[][3] = {
            {"Banco de dados|Totalizadores|Soma", "Sum(\"apelido\")", nullptr},
            {"Banco de dados|Totalizadores|Contagem", "Count(\"apelido\")", nullptr},
            {"Banco de dados|Totalizadores|Mínimo", "Min(\"apelido\")", nullptr},
            {"Banco de dados|Totalizadores|Máximo", "Max(\"apelido\")", nullptr},
            {"Banco de dados|Valor de campo", "FieldValue(\"apelido\")", nullptr},
            {"Data e hora|Formatar data e hora", "FormatDateTime(data, \"formato\")", nullptr},
            {"Data e hora|Data atual", "Date()", nullptr},
            {"Data e hora|Hora atual", "Time()", nullptr},
            {"Data e hora|Date e hora atuais", "Now()", nullptr},
            {"Matemática|Número inteiro", "Int(valor)", nullptr},
            {"Matemática|Arredondar", "RoundTo(valor, arredondamento)", nullptr},
            {"Matemática|Soma", "+(valor, valor)", nullptr},
            {"Matemática|Subtração", "-(valor, valor)", nullptr},
            {"Matemática|Multiplicação", "*(valor, valor)", nullptr},
            {"Matemática|Divisão", "%(valor, valor)", nullptr},
            {"Matemática|Decimal", "Frac(valor)", nullptr},
            {"Moeda|Formatar moeda", "Currency(valor, \"formato\", \".\", \",\")", nullptr},
            {"Texto|Letras maiúsculas", "UpperCase(\"texto\")", nullptr},
            {"Texto|Letras minúsculas", "LowerCase(\"texto\")", nullptr},
            {"Texto|Primeiras letras maiúsculas", "FirstUpperCase(\"texto\")", nullptr},
            {"Texto|Aparar", "Trim(\"texto\")", nullptr},
            {"Texto|Concatenar", "@(\"texto\",\"texto\")", nullptr},
            {"Texto|Cortar", "Cut(\"texto\", índice , tamanho)", nullptr},
            {"Texto|Cortar à esquerda", "CutLeft(\"texto\", tamanho)", nullptr},
            {"Texto|Cortar à direita", "CutRight(\"texto\", tamanho)", nullptr},
            {"Texto|Substituir", "Replace(\"texto\", \"proc\", \"subs\", false, false)", nullptr},
            {"Texto|Máscara", "Mask(\"texto\", \"máscara\")", nullptr},
            {"Texto|Preencher a esquerda", "PadLeft(\"string\", \"char\", tamanhoMinimo)", nullptr},
            {"Texto|Preencher a direita", "PadRight(\"string\", \"char\", tamanhoMinimo)", nullptr},
            {"Variável|Get", "Var(nome)", nullptr},
            {"Variável|Set", "Var(nome, valor)", nullptr},
            {"Variável|++", "++(variável, valor)", nullptr},
            {"Variável|--", "--(variável, valor)", nullptr},
        };
        std::vector<TFunctionEntry> m;
        for (const auto& r : rows)
            m.push_back({QString::fromUtf8(r[0]).split(QLatin1Char('|')), QString::fromUtf8(r[1])});
        // The template block: opener and closer, the caret's place between.
        m.push_back({{QStringLiteral("Bloco")}, QStringLiteral("[[]]")});
        return m;
    }();
    return menu;
}

QString ConstantInsertText(const QString& name) { return QStringLiteral("{$") + name + QLatin1Char('}'); }

const char* const kPictureOpenFilter =
    "Todos (*.gif;*.jpg;*.jpeg;*.bmp;*.ico;*.png, *.wmf)|*.gif;*.jpg;*.jpeg;*.bmp;*.ico;*.png; *.wmf|"
    "Imagem GIF (*.gif)|*.gif|Arquivo de Imagem JPEG (*.jpg, *.jpeg)|*.jpg; *.jpeg|Bitmaps (*.bmp)|*.bmp|"
    "Ícones (*.ico)|*.ico|Imagem PNG (*.png)|*.png|Windows Metafile (*.wmf)|*.wmf";

TExportFormat ExportFormatFor(TGraphicType type)
{
    switch (type) {
    case TGraphicType::gtBitmap: return {QStringLiteral("bmp"), QStringLiteral("Imagem Bitmap (*.bmp)|*.bmp")};
    case TGraphicType::gtIcon: return {QStringLiteral("ico"), QString::fromUtf8("Ícone (*.ico)|*.ico")};
    case TGraphicType::gtMetafile: return {QStringLiteral("wmf"), QStringLiteral("Windows Metafile (*.wmf)|*.wmf")};
    case TGraphicType::gtJPEG: return {QStringLiteral("jpg"), QStringLiteral("Imagem JPEG (*.jpg)|*.jpg")};
    case TGraphicType::gtGIF: return {QStringLiteral("gif"), QStringLiteral("Imagem GIF (*.gif)|*.gif")};
    case TGraphicType::gtPNG: return {QStringLiteral("png"), QStringLiteral("Imagem PNG (*.png)|*.png")};
    case TGraphicType::gtNone: break;
    }
    return {QString(), QStringLiteral("Todos (*.*)|*.*")};
}

QString DialogFilter(const QString& pairs)
{
    const QStringList parts = pairs.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i].trimmed();
        const int open = name.lastIndexOf(QLatin1Char('('));
        if (open > 0 && name.endsWith(QLatin1Char(')')))
            name = name.left(open).trimmed();
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (!p.trimmed().isEmpty())
                patterns << p.trimmed();
        filters << name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

const char* const kPplaHint =
    "Para uma melhor previsualização do conteúdo da etiqueta para impressão PPLA (Argox) selecione fonte "
    "Tahoma nos tamanhos 4, 6, 8, 10, 12, 14 ou 18 somente.\r\n\r\n"
    "Para tamanhos acima de 18, de preferência utilize um múltiplo de um dos tamanhos (exemplo: tamanho 28 é "
    "melhor que o tamanho 30, porque 28 é múltiplo de 14)\r\n\r\n"
    "Obs.: Alguns modelos como o OS214 não suportam o tamanho 4.";

// ---- the model ----------------------------------------------------------------

TFormatDialogModel::TFormatDialogModel(TFormatDialogData& data) : Dpi(ScreenResolution()), FData(&data)
{
    Ui.ShowError = [](const QString& message) {
        ShowMessageBox(message, QStringLiteral("Erro"), plat::MB_ICONERROR);
    };
}

void TFormatDialogModel::Open()
{
    QStringList fields;
    QStringList constants;
    if (TBasicObject* o = FData->EditedObject)
        if (TResultSetManager* m = o->Body().Document().Manager())
            fields = m->FieldNames();
    const TConstList& list = GetScripting().Constants();
    for (int i = 0; i < list.Count(); ++i)
        constants << list.GetItem(i)->Name();
    Open(fields, constants);
}

void TFormatDialogModel::Open(const QStringList& queryFields, const QStringList& constantNames)
{
    for (int p = 0; p < PageCount; ++p)
        C.TabVisible[size_t(p)] = (FData->VisibleTabs & PageFlag(p)) != 0;
    C.Fields.clear();
    for (auto it = queryFields.crbegin(); it != queryFields.crend(); ++it)
        C.Fields << *it;
    C.InPixels = false;
    LoadControls();
    selectFirstVisibleTab();
    fillFieldLists();
    C.Constants.clear();
    for (const QString& name : constantNames)
        C.Constants << ConstantInsertText(name);
}

void TFormatDialogModel::LoadControls()
{
    TFormatDialogData& d = *FData;
    // Font
    C.FontStyle = styleBoxes(d.FontStyle);
    for (size_t i = 0; i < C.FontFormat.size(); ++i)
        C.FontFormat[i] = (d.FontFormat & (1u << FontFormatItems()[i].Value)) != 0;
    C.FontColor = d.FontColor;
    C.FontName = d.FontName;
    C.FontSizeText = QString::number(d.FontSize);
    // Fill, borders
    C.FillColor = d.FillColor;
    if (int i = ItemOf(FillStyleItems(), d.FillStyle); i >= 0)
        C.FillItem = i;
    C.BorderColor = d.BorderColor;
    if (int i = ItemOf(BorderStyleItems(), d.BorderStyle); i >= 0)
        C.BorderItem = i;
    C.BorderWidth = d.BorderWidth;
    // Position
    C.Height = d.ObjHeight;
    C.Width = d.ObjWidth;
    C.Left = d.ObjX;
    C.Top = d.ObjY;
    for (size_t i = 0; i < C.Anchor.size(); ++i)
        C.Anchor[i] = (d.Anchors & AnchorItems()[i].Value) != 0;
    // Only the item: an angle between the quarter turns stays as loaded.
    C.RotationItem = int(d.Rotation);
    C.RotationEnabled = d.RotationEnabled;
    // Shape
    C.Curvature = d.Curvature;
    if (int i = ItemOf(ShapeItems(), d.Shape); i >= 0)
        C.ShapeItem = i;
    // Picture
    C.Proportional = d.Proportional;
    C.Center = d.Center;
    C.RealSize = d.RealSize;
    C.PictureFields = C.BcFields = C.Bc2Fields = C.Fields;
    bool textDone = false;
    if (IsPictureTabVisible()) {
        if (d.PictureFromDB) {
            C.PictureField = keptField(C.PictureFields, C.Fields, d.PictureDBField);
            SetPictureSource(psFromDB);
        } else if (d.PictureFromScript) {
            SetPictureSource(psFromScript);
            C.PictureField = C.Fields.isEmpty() ? -1 : 0;
            C.Text = d.PictureScript;
            d.Text = d.PictureScript;
            textDone = true;
        } else {
            SetPictureSource(psFromFile);
            C.PictureField = C.Fields.isEmpty() ? -1 : 0;
        }
    }
    // Text
    if (!textDone && !IsBC2TabVisible())
        C.Text = d.Text;
    // "Código de Barras (Antigo)"
    C.BcStatic.clear();
    if (IsBarcodeTabVisible()) {
        C.BcRatio = d.BarcodeRatio;
        C.BcModul = d.BarcodeModul;
        C.BcType = std::clamp(d.BarcodeType, 0, PixelBarcodeTypeCount - 1);
        C.BcCheckSum = d.BarcodeCheckSum;
        C.BcShowText = d.BarcodeShowText;
        C.BcThickLines = d.BarcodeThickLines;
        C.BcColor = d.BarcodeColor;
        C.BcTextPosition = d.BarcodeTextPosition;
        C.BcAutoModul = d.BarcodeAutomaticModul;
        C.BcAutoWidth = d.BarcodeAutomaticWidth;
        updateBcModulEnables();
        const TFont& f = d.BarcodeFont;
        C.BcFontStyle = {f.Bold, f.Italic, f.Underline, f.StrikeOut};
        C.BcFontName = f.Name;
        C.BcFontSizeText = QString::number(ClampFontSize(f.Size()));
        BcTypeSelected(C.BcType);
        C.BcAutoFontSize = d.BarcodeAutomaticFontSize;
        if (d.BarcodeTextFromDB) {
            C.BcField = keptField(C.BcFields, C.Fields, d.BarcodeText);
            SetBcSource(vsDB);
            C.Text.clear();
        } else if (d.BarcodeTextFromScript) {
            SetBcSource(vsScript);
            C.Text = d.BarcodeText;
        } else {
            C.BcStatic = d.BarcodeText;
            SetBcSource(vsStatic);
            C.BcField = C.Fields.isEmpty() ? -1 : 0;
            C.Text.clear();
        }
    }
    // "Código de Barras": the object's own order, kind before value.
    if (IsBC2TabVisible()) {
        SetBC2Kind(TBarcodeKind(d.BC2Kind));
        SetBC2InputKind(d.BC2InputKind);
        SetBC2Input(d.BC2Input);
        SetBC2CheckSum(d.BC2CheckSum);
        C.Bc2Module = d.BC2Module;
        C.Bc2Ratio = d.BC2Ratio;
        SetBC2Angle(d.BC2Angle);
        C.Bc2FontHeight = d.BC2FontHeight;
        C.Bc2CharSpacing = d.BC2CharSpacing;
        C.Bc2TextSpacing = d.BC2TextSpacing;
        C.Bc2LeftQuietZone = d.BC2LeftQuietZone;
        C.Bc2RightQuietZone = d.BC2RightQuietZone;
        C.Bc2ShowText = d.BC2ShowText;
        C.Bc2WidthStretch = d.BC2WidthStretch;
        C.Bc2FontBold = d.BC2FontBold;
        C.Bc2BarColor = d.BC2BarColor;
        C.Bc2SpaceColor = d.BC2SpaceColor;
    }
}

void TFormatDialogModel::StoreControls()
{
    TFormatDialogData& d = *FData;
    // Font
    d.FontColor = C.FontColor;
    d.FontName = C.FontName;
    d.FontSize = ClampFontSize(FontSizeFromText(C.FontSizeText));
    d.FontFormat = tf(tfNoPrefix);
    for (size_t i = 0; i < C.FontFormat.size(); ++i)
        if (C.FontFormat[i])
            d.FontFormat |= 1u << FontFormatItems()[i].Value;
    d.FontStyle = styleOf(C.FontStyle);
    // Fill, borders
    d.FillColor = C.FillColor;
    storeItem(FillStyleItems(), C.FillItem, d.FillStyle);
    d.BorderColor = C.BorderColor;
    storeItem(BorderStyleItems(), C.BorderItem, d.BorderStyle);
    d.BorderWidth = ClampBorderWidth(int(std::trunc(C.BorderWidth)));
    // Position
    d.ObjHeight = ClampSize(C.Height);
    d.ObjWidth = ClampSize(C.Width);
    d.ObjX = C.Left;
    d.ObjY = C.Top;
    if (C.InPixels) {
        d.ObjHeight = PixelsToMm(d.ObjHeight, Dpi);
        d.ObjWidth = PixelsToMm(d.ObjWidth, Dpi);
        d.ObjX = PixelsToMm(d.ObjX, Dpi);
        d.ObjY = PixelsToMm(d.ObjY, Dpi);
    }
    if (d.EditedObject) {
        const TDesignSurfaceLink* s = d.EditedObject->Body().DesignSurface();
        if (s && s->GridEnabled()) {
            d.ObjX = SnapPosition(d.ObjX, s->GridX());
            d.ObjWidth = SnapSize(d.ObjWidth, s->GridX());
            d.ObjY = SnapPosition(d.ObjY, s->GridY());
            d.ObjHeight = SnapSize(d.ObjHeight, s->GridY());
        }
    }
    d.Anchors = 0;
    for (size_t i = 0; i < C.Anchor.size(); ++i)
        if (C.Anchor[i])
            d.Anchors |= TAnchors(AnchorItems()[i].Value);
    if (C.RotationItem >= 0 && C.RotationItem < 4)
        d.Rotation = TRotationAngle(C.RotationItem);
    // Shape
    d.Curvature = int32_t(std::trunc(C.Curvature));
    storeItem(ShapeItems(), C.ShapeItem, d.Shape);
    // Picture
    d.Proportional = C.Proportional;
    d.Center = C.Center;
    d.RealSize = C.RealSize;
    d.PictureFromDB = C.PictureSource == psFromDB;
    d.PictureFromScript = C.PictureSource == psFromScript;
    if (d.PictureFromDB) {
        d.Picture.Clear();
        d.PictureDBField = at(C.PictureFields, C.PictureField);
        d.PictureScript.clear();
    } else if (d.PictureFromScript) {
        d.Picture.Clear();
        d.PictureScript = C.Text;
        d.PictureDBField.clear();
    } else {
        d.PictureDBField.clear();
        d.PictureScript.clear();
    }
    // Text
    d.Text = C.Text;
    // "Código de Barras (Antigo)"
    d.BarcodeRatio = C.BcRatio;
    d.BarcodeModul = C.BcModul;
    d.BarcodeType = C.BcType;
    d.BarcodeCheckSum = C.BcCheckSum;
    d.BarcodeShowText = C.BcShowText;
    d.BarcodeColor = C.BcColor;
    d.BarcodeTextPosition = C.BcTextPosition;
    d.BarcodeTextFromDB = C.BcSource == vsDB;
    d.BarcodeTextFromScript = C.BcSource == vsScript;
    d.BarcodeThickLines = C.BcThickLines;
    d.BarcodeText = d.BarcodeTextFromDB ? at(C.BcFields, C.BcField) : d.BarcodeTextFromScript ? C.Text : C.BcStatic;
    d.BarcodeAutomaticModul = C.BcAutoModul;
    d.BarcodeAutomaticWidth = C.BcAutoWidth;
    d.BarcodeFont.Name = C.BcFontName;
    d.BarcodeFont.SetSize(ClampFontSize(FontSizeFromText(C.BcFontSizeText)));
    d.BarcodeFont.Color = ColorToQColor(d.BarcodeColor);
    d.BarcodeFont.Bold = C.BcFontStyle[0];
    d.BarcodeFont.Italic = C.BcFontStyle[1];
    d.BarcodeFont.Underline = C.BcFontStyle[2];
    d.BarcodeFont.StrikeOut = C.BcFontStyle[3];
    d.BarcodeAutomaticFontSize = C.BcAutoFontSize;
    // "Código de Barras"
    if (IsBC2TabVisible()) {
        d.BC2Kind = int(GetBC2Kind());
        d.BC2InputKind = C.Bc2InputKind;
        d.BC2Input = GetBC2Input();
        d.BC2CheckSum = C.Bc2CheckSum;
        d.BC2Module = C.Bc2Module;
        d.BC2Ratio = C.Bc2Ratio;
        d.BC2Angle = C.Bc2Angle;
        d.BC2FontHeight = C.Bc2FontHeight;
        d.BC2CharSpacing = C.Bc2CharSpacing;
        d.BC2TextSpacing = C.Bc2TextSpacing;
        d.BC2LeftQuietZone = C.Bc2LeftQuietZone;
        d.BC2RightQuietZone = C.Bc2RightQuietZone;
        d.BC2ShowText = C.Bc2ShowText;
        d.BC2WidthStretch = C.Bc2WidthStretch;
        d.BC2FontBold = C.Bc2FontBold;
        d.BC2BarColor = C.Bc2BarColor;
        d.BC2SpaceColor = C.Bc2SpaceColor;
    }
}

bool TFormatDialogModel::Apply()
{
    TBasicObject* o = FData->EditedObject;
    if (!o)
        return true;
    try {
        StoreControls();
        o->ApplyFormat(true);
        TLabelBody& body = o->Body();
        auto* surface = dynamic_cast<TUIHandler*>(body.DesignSurface());
        (surface ? surface->UndoSteps() : GetRedoUndoSteps()).SaveStep(body);
    } catch (const std::exception& e) {
        // Shown, and the window stays open so the values can be put right.
        Ui.ShowError(UserMessage(e));
        return false;
    }
    return true;
}

void TFormatDialogModel::Closed() { C.InPixels = false; }

void TFormatDialogModel::selectFirstVisibleTab()
{
    int first = -1;
    for (int p = 0; p < PageCount && first < 0; ++p)
        if (C.TabVisible[size_t(p)])
            first = p;
    const int preferred = FData->PreferredPage;
    C.CurrentPage = preferred >= 0 && preferred < PageCount && C.TabVisible[size_t(preferred)] ? preferred : first;
    FData->PreferredPage = -1;
}

void TFormatDialogModel::fillFieldLists()
{
    // The boxes were filled by LoadControls from the query's fields.
    if (IsPictureTabVisible()) {
        const int n = int(C.PictureFields.size());
        C.PictureDBOptionEnabled = n > 0;
        if (C.PictureSource == psFromDB)
            C.PictureField = validIndex(C.PictureField, n);
        else
            runPictureSource();
    }
    if (IsBarcodeTabVisible()) {
        const int n = int(C.BcFields.size());
        C.BcDBOptionEnabled = n > 0;
        if (C.BcSource == vsDB) {
            C.BcField = validIndex(C.BcField, n);
        } else {
            if (C.BcSource != vsScript)
                C.BcSource = vsStatic;
            runBcSource();
        }
    }
    if (IsBC2TabVisible() && C.Bc2InputKind == int(TBarcodeInputKind::ikDB)) {
        const int n = int(C.Bc2Fields.size());
        if (C.Bc2Field < 0 || C.Bc2Field >= n)
            C.Bc2Field = indexOrFirst(C.Bc2Fields, FData->BC2Input);
    }
}

void TFormatDialogModel::SetInPixels(bool pixels)
{
    if (pixels == C.InPixels)
        return;
    C.InPixels = pixels;
    for (double* v : {&C.Left, &C.Top, &C.Width, &C.Height})
        *v = pixels ? double(MmToPixels(*v, Dpi)) : PixelsToMm(*v, Dpi);
}

void TFormatDialogModel::SetPictureSource(int source)
{
    C.PictureSource = source;
    runPictureSource();
}

void TFormatDialogModel::runPictureSource()
{
    C.PictureBrowseEnabled = C.PictureSource == psFromFile;
    C.PictureFieldEnabled = C.PictureSource == psFromDB;
    C.TabVisible[pgText] = C.PictureSource == psFromScript;
}

void TFormatDialogModel::BrowsePicture()
{
    if (!Ui.PickOpenPicture)
        return;
    const QString path = Ui.PickOpenPicture(QString::fromUtf8(kPictureOpenFilter));
    if (path.isEmpty())
        return;
    try {
        TPicture p;
        p.LoadFromFile(path);
        FData->Picture = p;
    } catch (const std::exception& e) {
        Ui.ShowError(QString::fromUtf8(e.what()));
    }
}

void TFormatDialogModel::ExportPicture()
{
    const TPicture& p = FData->Picture;
    if (!p.HasGraphic() || !Ui.PickSavePicture)
        return;
    const TExportFormat f = ExportFormatFor(p.Type());
    const QString path =
        Ui.PickSavePicture(f.Filter, f.Extension, QString::fromUtf8("Sem título.") + f.Extension);
    if (path.isEmpty())
        return;
    // The picture's own bytes: it is written in the format it came in.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(p.Bytes()) != p.Bytes().size() || !file.commit())
        Ui.ShowError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, file.errorString()));
}

void TFormatDialogModel::RotationClicked(int item)
{
    C.RotationItem = item;
    if (IsBC2TabVisible() && item >= 0 && item < 4)
        C.Bc2Angle = 90.0 * item;
}

void TFormatDialogModel::BcTypeSelected(int index)
{
    C.BcType = std::clamp(index, 0, PixelBarcodeTypeCount - 1);
    C.BcStaticDigitsOnly = BCdata[C.BcType].Num;
    C.BcSymbolImage = C.BcStaticDigitsOnly ? kDigitsOnlyImage : kAnyTextImage;
    C.BcSymbolHint = C.BcStaticDigitsOnly ? QStringLiteral("Este tipo suporta apenas números")
                                          : QStringLiteral("Este tipo suporta caracteres alfanuméricos");
}

void TFormatDialogModel::SetBcSource(int source)
{
    C.BcSource = source;
    runBcSource();
}

void TFormatDialogModel::runBcSource()
{
    C.BcStaticEnabled = C.BcSource == vsStatic;
    C.BcFieldEnabled = C.BcSource == vsDB;
    C.TabVisible[pgText] = C.BcSource == vsScript;
}

void TFormatDialogModel::BcAutoModulClicked(bool ticked)
{
    C.BcAutoModul = ticked;
    C.BcAutoWidth = false;
    updateBcModulEnables();
}

void TFormatDialogModel::BcAutoWidthClicked(bool ticked)
{
    C.BcAutoWidth = ticked;
    C.BcAutoModul = false;
    updateBcModulEnables();
}

void TFormatDialogModel::updateBcModulEnables()
{
    C.BcModulEnabled = !C.BcAutoModul;
    C.BcAutoWidthEnabled = !C.BcAutoModul;
    C.BcAutoModulEnabled = !C.BcAutoWidth;
}

TBarcodeKind TFormatDialogModel::GetBC2Kind() const
{
    const auto& types = RegisteredBarcodeTypes();
    return types.at(size_t(std::clamp(C.Bc2Type, 0, int(types.size()) - 1))).Kind;
}

void TFormatDialogModel::SetBC2Kind(TBarcodeKind kind)
{
    const auto& types = RegisteredBarcodeTypes();
    for (size_t i = 0; i < types.size(); ++i)
        if (types[i].Kind == kind) {
            Bc2TypeSelected(int(i));
            return;
        }
}

void TFormatDialogModel::Bc2TypeSelected(int index)
{
    const auto& types = RegisteredBarcodeTypes();
    C.Bc2Type = std::clamp(index, 0, int(types.size()) - 1);
    FPreview.SetKind(types[size_t(C.Bc2Type)].Kind);
    Bc2PlainChanged(QStringLiteral("0"));
    C.Bc2PlainMaxLength = FPreview.MaxInputLength();
    C.Bc2PlainDigitsOnly = FPreview.IsNumericOnly();
}

void TFormatDialogModel::Bc2InputKindSelected(int kind)
{
    C.Bc2InputKind = std::clamp(kind, 0, 2);
    C.TabVisible[pgText] = C.Bc2InputKind == int(TBarcodeInputKind::ikScript);
}

void TFormatDialogModel::Bc2PlainChanged(const QString& text)
{
    C.Bc2Plain = text;
    if (C.Bc2InputKind != int(TBarcodeInputKind::ikPlain))
        return;
    FPreview.SetText(plat::toCp1252(text).toStdString());
    C.Bc2PlainInvalid = !FPreview.IsValidInput();
}

void TFormatDialogModel::Bc2CheckSumClicked(bool ticked)
{
    C.Bc2CheckSum = ticked;
    FPreview.SetCheckSum(ticked);
}

void TFormatDialogModel::Bc2EditScript() { C.CurrentPage = pgText; }

QString TFormatDialogModel::GetBC2Input() const
{
    switch (TBarcodeInputKind(C.Bc2InputKind)) {
    case TBarcodeInputKind::ikPlain: return C.Bc2Plain;
    case TBarcodeInputKind::ikDB: return at(C.Bc2Fields, C.Bc2Field);
    case TBarcodeInputKind::ikScript: break;
    }
    return C.Text;
}

void TFormatDialogModel::SetBC2Input(const QString& value)
{
    switch (TBarcodeInputKind(C.Bc2InputKind)) {
    case TBarcodeInputKind::ikPlain: Bc2PlainChanged(value); return;
    case TBarcodeInputKind::ikDB: C.Bc2Field = keptField(C.Bc2Fields, C.Fields, value); return;
    case TBarcodeInputKind::ikScript: break;
    }
    C.Text = value;
}

void TFormatDialogModel::SetBC2Angle(double degrees) { C.Bc2Angle = std::clamp(degrees, 0.0, 360.0); }

} // namespace fmtdlg
