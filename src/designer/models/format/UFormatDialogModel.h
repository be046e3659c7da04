#pragma once

// The format dialog without its window: the state of every control, the
// copying between the objects' data fields and those controls, and the
// rules that tie controls together (unit switching, sources, the two
// barcode tabs' checks). The window mirrors this state and calls its
// handlers; the tests drive it directly.

#include "Barcode.Main.h"
#include "UBasicObjs.h"
#include "UDesignerCallbacks.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

namespace fmtdlg {

// Pages of the dialog, in page order.
enum TFormatPage : int {
    pgText, pgFont, pgPicture, pgFill, pgBorders, pgPosition, pgShape, pgBarcode, pgBC2, PageCount
};
// The TFormatTab flag that shows each page.
uint32_t PageFlag(int page);
QString PageCaption(int page);

// One item of a radio group or tick-box list: its caption and the value it
// stands for (an enumeration's ordinal, a set member's ordinal or a bit).
struct TItem {
    const char* Caption;
    int Value;
};
const std::vector<TItem>& FillStyleItems();   // TBrushStyle
const std::vector<TItem>& BorderStyleItems(); // TPenStyle
const std::vector<TItem>& ShapeItems();       // TShapeType
const std::vector<TItem>& FontFormatItems();  // TTextFormats member
const std::vector<TItem>& FontStyleItems();   // TFontStyleBit
const std::vector<TItem>& AnchorItems();      // TAnchorKind
const std::vector<TItem>& RotationItems();    // TRotationAngle
const std::vector<TItem>& TextPositionItems(); // TShowTextPosition
// The item standing for `value`, -1 when none does.
int ItemOf(const std::vector<TItem>& items, int value);
QStringList Captions(const std::vector<TItem>& items);

// The entries of the two font size boxes.
QStringList FontSizeEntries();

int ClampFontSize(int size);     // 3..200
int ClampBorderWidth(int width); // 1..9
double ClampSize(double mm);     // not below 0
// A size box's text as a font size: 3 when it is not a whole number.
int FontSizeFromText(const QString& text);

// Position units at zoom 1 on a screen of `dpi` dots per inch.
int MmToPixels(double mm, int dpi);
double PixelsToMm(double pixels, int dpi);

// Grid snapping on store: down to a whole number of steps, where a value a
// hair below a grid line (floating-point noise) counts as on it. Sizes
// never drop below one step, so a small object does not vanish.
double SnapPosition(double value, double step);
double SnapSize(double value, double step);

// The function menu: menu path and the text it inserts.
struct TFunctionEntry {
    QStringList Path;
    QString Insert;
};
const std::vector<TFunctionEntry>& FunctionMenu();
QString ConstantInsertText(const QString& name);

// Picture files.
extern const char* const kPictureOpenFilter;
struct TExportFormat {
    QString Extension; // empty: none
    QString Filter;
};
TExportFormat ExportFormatFor(TGraphicType type);
// "Description|patterns|..." pairs as a file dialog's filter list; the
// patterns are what the dialog matches on.
QString DialogFilter(const QString& pairs);

extern const char* const kPplaHint;

// The old barcode tab's symbol: image number and hint.
constexpr int kDigitsOnlyImage = 65;
constexpr int kAnyTextImage = 66;
// An invalid value in the barcode tab: a light red.
constexpr TColor kInvalidInputColor = 10987503;

enum TPictureSource : int { psFromFile = 0, psFromDB = 1, psFromScript = 2 };
enum TValueSource : int { vsStatic = 0, vsDB = 1, vsScript = 2 };

// Everything the controls show.
struct TFormatControls {
    std::array<bool, PageCount> TabVisible{};
    int CurrentPage = -1;

    // Font
    // As stored: a family that is not installed here stays, and the font
    // box shows it as an extra entry.
    QString FontName;
    std::array<bool, 4> FontStyle{};
    std::array<bool, 10> FontFormat{};
    TColor FontColor = 0;
    QString FontSizeText;

    // Fill, borders, shape
    TColor FillColor = 0;
    int FillItem = -1;
    TColor BorderColor = 0;
    int BorderItem = -1;
    double BorderWidth = 1;
    double Curvature = 0;
    int ShapeItem = -1;

    // Position
    double Left = 0, Top = 0, Width = 0, Height = 0;
    std::array<bool, 4> Anchor{};
    int RotationItem = -1;
    bool RotationEnabled = true;
    bool InPixels = false;

    // Picture
    bool Proportional = false, Center = false, RealSize = false;
    int PictureSource = psFromFile;
    int PictureField = -1;
    bool PictureBrowseEnabled = true, PictureFieldEnabled = false, PictureDBOptionEnabled = true;

    // Text
    QString Text;

    // Field boxes and menus, refilled on every opening
    QStringList Fields; // last query field first
    QStringList Constants;
    // Each field box: the query's fields and, when the query lacks the
    // field the object is bound to, that field as an extra entry, so an OK
    // neither loses nor changes the binding.
    QStringList PictureFields, BcFields, Bc2Fields;

    // "Código de Barras (Antigo)"
    int BcType = 0;
    int BcSource = vsStatic;
    QString BcStatic;
    bool BcStaticDigitsOnly = false;
    int BcSymbolImage = kAnyTextImage;
    QString BcSymbolHint;
    int BcField = -1;
    bool BcStaticEnabled = true, BcFieldEnabled = false, BcDBOptionEnabled = true;
    bool BcCheckSum = false, BcShowText = false, BcThickLines = false;
    TColor BcColor = 0;
    int BcTextPosition = 0;
    double BcRatio = 2, BcModul = 1;
    bool BcAutoModul = false, BcAutoWidth = false;
    bool BcModulEnabled = true, BcAutoModulEnabled = true, BcAutoWidthEnabled = true;
    QString BcFontName;
    QString BcFontSizeText;
    std::array<bool, 4> BcFontStyle{};
    bool BcAutoFontSize = false;

    // "Código de Barras"
    int Bc2Type = 0; // entry of RegisteredBarcodeTypes()
    int Bc2InputKind = 0;
    QString Bc2Plain;
    int Bc2PlainMaxLength = 0; // 0: no limit
    bool Bc2PlainDigitsOnly = false;
    bool Bc2PlainInvalid = false;
    int Bc2Field = -1;
    bool Bc2CheckSum = false;
    double Bc2Module = 0.26, Bc2Ratio = 2, Bc2Angle = 0, Bc2CharSpacing = 0, Bc2TextSpacing = 0,
           Bc2FontHeight = 0, Bc2LeftQuietZone = 0, Bc2RightQuietZone = 0;
    bool Bc2ShowText = true, Bc2WidthStretch = false, Bc2FontBold = false;
    TColor Bc2BarColor = 0, Bc2SpaceColor = clWhite;
};

// What the model asks of the screen; a test scripts it.
struct TFormatDialogUi {
    std::function<void(const QString& message)> ShowError;
    // Empty: cancelled.
    std::function<QString(const QString& filter)> PickOpenPicture;
    std::function<QString(const QString& filter, const QString& extension, const QString& proposed)> PickSavePicture;
};

class TFormatDialogModel {
public:
    // Works on `data` (not owned): the fields the objects fill and read.
    explicit TFormatDialogModel(TFormatDialogData& data);

    TFormatDialogData& Data() const { return *FData; }
    // Vertical resolution of the screen, for the pixel unit.
    int Dpi;
    TFormatControls C;
    TFormatDialogUi Ui;
    // The barcode renderer that checks the typed value; never drawn.
    TBarcode& PreviewBarcode() { return FPreview; }

    // Opening: the field boxes and menus from the query's field names (in
    // the query's order) and the constants, LoadControls, then the first
    // page to show and millimetres.
    void Open(const QStringList& queryFields, const QStringList& constantNames);
    // The query's fields and constants of the edited object's document.
    void Open();
    void LoadControls();
    void StoreControls();

    // "&OK" / "&Aplicar": stores, applies and takes one undo step. False
    // (after showing the error) when that failed; the dialog stays open.
    bool Apply();
    // "&OK" after a successful Apply.
    void Closed();

    // Handlers of user actions.
    void SetInPixels(bool pixels);
    void SetPictureSource(int source);
    void BrowsePicture();
    void ExportPicture();
    void RotationClicked(int item);
    void BcTypeSelected(int index);
    void SetBcSource(int source);
    void BcAutoModulClicked(bool ticked);
    void BcAutoWidthClicked(bool ticked);
    void Bc2TypeSelected(int index);
    void Bc2InputKindSelected(int kind);
    void Bc2PlainChanged(const QString& text);
    void Bc2CheckSumClicked(bool ticked);
    // "Editar Script": the text page.
    void Bc2EditScript();

    // The second barcode tab's controls as the object sees them.
    TBarcodeKind GetBC2Kind() const;
    void SetBC2Kind(TBarcodeKind kind);
    int GetBC2InputKind() const { return C.Bc2InputKind; }
    void SetBC2InputKind(int kind) { Bc2InputKindSelected(kind); }
    QString GetBC2Input() const;
    void SetBC2Input(const QString& value);
    void SetBC2CheckSum(bool on) { Bc2CheckSumClicked(on); }
    void SetBC2Angle(double degrees);

    bool IsPictureTabVisible() const { return C.TabVisible[pgPicture]; }
    bool IsBarcodeTabVisible() const { return C.TabVisible[pgBarcode]; }
    bool IsBC2TabVisible() const { return C.TabVisible[pgBC2]; }

private:
    void fillFieldLists();
    void selectFirstVisibleTab();
    void updateBcModulEnables();
    void runPictureSource();
    void runBcSource();

    TFormatDialogData* FData;
    TBarcode FPreview;
};

} // namespace fmtdlg
