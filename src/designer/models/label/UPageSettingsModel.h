#pragma once

// What the page settings dialog works on: the page it hands out, the
// values being edited, the saved presets of "pages.ini" and the drawing
// of the sheet with the size of one label.

#include "UPage.h"

#include <QColor>
#include <QImage>
#include <QLocale>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// The fields' limits are the page's own (UPage.h): a label the dialog
// sets up always opens again.
inline constexpr double kMinMargin = kMinPageGap;

inline constexpr char kNewPresetEntry[] = "< novo >";
inline constexpr int kPreviewWidth = 230;
inline constexpr int kPreviewHeight = 254;

// A value below its lower limit is raised to it, one above its upper limit
// lowered to it.
double ClampPageSize(double v);
int ClampLabelCount(int v);
double ClampMargin(double v);

// The presets of one ini file, one section per preset, in file order.
class TPagePresetStore {
public:
    explicit TPagePresetStore(QString fileName);

    const QString& FileName() const { return FFileName; }
    // Every section becomes a preset; keys that are missing or unreadable
    // take their defaults.
    std::vector<TPageDefaults> ReadAll() const;
    TPageDefaults Read(const QString& name) const;
    // Writes every key of the preset into its section (throws
    // plat::IniFileError when the file cannot be written).
    void Write(const TPageDefaults& preset) const;
    void Erase(const QString& name) const;

    // Why a name cannot be a section name; empty when it can.
    static QString NameProblem(const QString& name);

private:
    QString FFileName;
};

// The sheet drawing, in image pixels. Rectangles are corner pairs as the
// drawing routine paints them: right and bottom edges excluded.
struct TPagePreviewCell {
    QRect Back;  // the white ground a pixel wider on each side
    QRect Frame; // the dotted outline
};

// Cells are not stored: a sheet may hold 9999 x 9999 labels. Each is
// worked out when drawn, and only those on the image are.
struct TPagePreviewGeometry {
    bool Empty = true; // nothing is drawn
    double Scale = 0;  // millimetres per pixel
    QRect Shadow;
    QRect Sheet;
    QRect MarginFrame;
    // The drawn page and the size of one label, in millimetres.
    double PageWidth = 0, PageHeight = 0;
    double LabelWidth = 0, LabelHeight = 0;
    int Across = 1, Down = 1;
    // The first cell's corner and the step to the next one, in millimetres
    // of the drawing.
    double CellLeft = 0, CellTop = 0, PitchX = 0, PitchY = 0;
    int64_t Count() const { return int64_t(Across) * Down; }
    // The cell of column `col` and row `row`, counted from 0.
    TPagePreviewCell Cell(int col, int row) const;
    // Cells closer together than one pixel across or down: drawn as the
    // one block they cover.
    bool CellsBelowAPixel() const;
    // The area every cell's ground covers.
    QRect CellBlock() const;
};

// Corners (left, top) and (right, bottom) with the far edges excluded.
inline QRect CornerRect(int left, int top, int right, int bottom)
{
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// The drawing of the values on an image of `size`; landscape turns the
// sheet a quarter turn.
TPagePreviewGeometry PagePreviewGeometry(const TPageDefaults& values, QSize size);
// "L: 48.00 mm / A: 50.00 mm (x2)" with the locale's decimal separator.
QString PageSizeCaption(const TPagePreviewGeometry& g, const QLocale& locale = QLocale());
// Paints the geometry onto the image, which it first fills with `window`.
void DrawPagePreview(QImage& image, const TPagePreviewGeometry& g, const QColor& window);

class TPageSettingsModel {
public:
    // How the model talks back: the name prompt (nullopt: cancelled) and
    // the message box.
    using TAskName = std::function<std::optional<QString>()>;
    using TTell = std::function<void(const QString& text, bool error)>;

    explicit TPageSettingsModel(QString presetsFile);

    TPage& Page() { return FPage; }
    TPageDefaults& Working() { return FWorking; }
    const TPageDefaults& Working() const { return FWorking; }

    // The box: "< novo >" then every preset by name.
    QStringList BoxItems() const;
    int PresetCount() const { return int(FPresets.size()); }
    const TPageDefaults& Preset(int index) const { return FPresets.at(size_t(index)); }
    // 0 is "< novo >", n the n-th preset.
    int Selected() const { return FSelected; }
    bool CanRemove() const { return FSelected > 0; }

    // Working takes the page's values (its name stays); "< novo >" is
    // selected.
    void LoadFromPage();
    // The page takes Working's values.
    void ApplyToPage();
    // A preset becomes Working (values and name); "< novo >" changes
    // nothing but the selection.
    void Select(int index);
    // Saves Working: under the selected preset's name, or under a name
    // asked for. False when nothing was saved.
    bool SavePreset(const TAskName& askName, const TTell& tell);
    // Erases the selected preset; nothing with "< novo >".
    void RemovePreset(const TTell& tell);

private:
    TPagePresetStore FStore;
    TPage FPage;
    TPageDefaults FWorking;
    std::vector<TPageDefaults> FPresets;
    int FSelected = 0;
};
