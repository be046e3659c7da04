#pragma once

// The narrow interface through which the label engine reaches the designer:
// the action-state word, the status bar, the object context menu, the
// editor's field palette, the unsaved-changes flag, the shift state and the
// format dialog's data fields. The designer's data module implements it; a
// headless program (the compiler, tests) gets the do-nothing default.

#include "FontDescriptor.h" // the older barcode's font in the format dialog
#include "UPicture.h"
#include "UTypes.h"

#include <QString>

#include <cstdint>

class QMenu;
class TBasicObject;

// Tabs of the format dialog that an object asks to be shown.
enum TFormatTab : uint32_t {
    ftPosition = 0x001,
    ftFill = 0x002,
    ftBorders = 0x004,
    ftShape = 0x008,
    ftFont = 0x010,
    ftText = 0x020,
    ftPicture = 0x040,
    ftBarcode = 0x080,
    ftBarcode2 = 0x100,
};

// The format dialog's data fields. An object's EditFormat fills them,
// ApplyFormat reads them back; the dialog only shows and edits them.
// Enumerations are kept as their ordinal values so that this header needs
// none of the object classes.
struct TFormatDialogData {
    TBasicObject* EditedObject = nullptr;
    uint32_t VisibleTabs = 0; // TFormatTab flags
    // Position
    TAnchors Anchors = 0;
    double ObjX = 0, ObjY = 0, ObjWidth = 0, ObjHeight = 0;
    TRotationAngle Rotation = TRotationAngle::raZero;
    // Fill, borders, shape
    int32_t FillColor = 0;
    int FillStyle = 0;
    int32_t BorderColor = 0;
    int BorderStyle = 0;
    int32_t BorderWidth = 1; // the dialog keeps it within 1..9
    int Shape = 0;
    int32_t Curvature = 0;
    // Font and text
    QString FontName;
    int32_t FontColor = 0;
    int32_t FontSize = 8; // the dialog keeps it within 3..200
    uint32_t FontFormat = 0; // set of text-format members, bit = ordinal
    uint8_t FontStyle = 0;   // set of font styles, bit = ordinal
    QString Text;
    // Picture
    bool Center = false, Proportional = false, RealSize = false;
    bool PictureFromDB = false, PictureFromScript = false;
    QString PictureDBField, PictureScript;
    TPicture Picture;
    // Barcode on the component engine
    int PreferredPage = 0;
    bool BarcodeTextFromDB = false, BarcodeTextFromScript = false;
    double BarcodeRatio = 2.0;
    double BarcodeModul = 1.0;
    int BarcodeType = 0;         // the component's kind, by ordinal
    bool BarcodeCheckSum = false, BarcodeShowText = false;
    int32_t BarcodeColor = 0;
    int BarcodeTextPosition = 0; // by ordinal
    QString BarcodeText;
    bool BarcodeAutomaticModul = false, BarcodeAutomaticWidth = true;
    bool BarcodeAutomaticFontSize = false, BarcodeThickLines = false;
    TFont BarcodeFont;
    // Barcode on the millimetre engine
    bool RotationEnabled = true;
    int BC2Kind = 0;      // by ordinal
    int BC2InputKind = 0; // by ordinal
    bool BC2CheckSum = false, BC2ShowText = true, BC2FontBold = false, BC2WidthStretch = false;
    double BC2Ratio = 2, BC2Angle = 0, BC2FontHeight = 2.7, BC2CharSpacing = 0.2, BC2TextSpacing = 0.2;
    double BC2LeftQuietZone = 0, BC2RightQuietZone = 0, BC2Module = 0.26;
    int32_t BC2BarColor = 0, BC2SpaceColor = 0xFFFFFF;
    QString BC2Input;
};

class TDesignerCallbacks {
public:
    virtual ~TDesignerCallbacks() = default;

    virtual void SetNeedsState(uint32_t word) { FState = word; }
    virtual uint32_t NeedsState() const { return FState; }
    virtual void SetStatusText(int panel, const QString& text) { (void)panel; (void)text; }
    // Lets the designer add its own entries to the design surface's menu;
    // `object` is the one under the pointer, nullptr on empty label area.
    virtual void BuildObjectContextMenu(QMenu& menu, TBasicObject* object)
    {
        (void)menu;
        (void)object;
    }
    virtual void RefreshEditorFields() {}
    virtual void SetModified(bool modified) { FModified = modified; }
    virtual bool Modified() const { return FModified; }
    virtual TShiftState ShiftState() const { return 0; }

    virtual TFormatDialogData& FormatDialog() { return FDialog; }
    // Shows the format dialog modally; true when the user left it with OK.
    // Headless: there is no dialog, nothing is shown.
    virtual bool ShowFormatDialog() { return false; }

private:
    uint32_t FState = 0;
    bool FModified = false;
    TFormatDialogData FDialog;
};

// The program's callbacks: the designer installs its data module at start;
// until then (and in headless programs) a do-nothing instance answers.
TDesignerCallbacks& DesignerCallbacks();
// Installs `callbacks` (not owned); nullptr restores the do-nothing one.
void SetDesignerCallbacks(TDesignerCallbacks* callbacks);
