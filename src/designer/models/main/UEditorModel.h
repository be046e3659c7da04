#pragma once

// What the editor frame keeps without widgets: the stored tool-bar
// positions ("toolbar-pos": "left top" per bar, joined by ";") and the
// object palette's categories.

#include <QPoint>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// One parsed entry per item of the stored text, in bar order. The text
// before the first blank is the left, the rest the top; a part that is no
// number reads as 0, so "25" alone is left 0, top 25.
std::vector<QPoint> ParseToolbarPositions(const QString& stored);
QString FormatToolbarPositions(const std::vector<QPoint>& positions);

// The bars' new places: each bar takes the next parsed entry; bars without
// one keep where they are, entries without a bar are ignored.
std::vector<QPoint> ApplyToolbarPositions(const std::vector<QPoint>& current, const QString& stored);

inline constexpr char kFieldCategory[] = "Campos da Consulta SQL";
inline constexpr int kFieldImage = 13;

struct TPaletteItem {
    QString Caption;
    int Image = -1;
    QString ClassName;
};

struct TPaletteCategory {
    QString Caption;
    bool Expanded = true;
    std::vector<TPaletteItem> Items;
};

class TPaletteModel {
public:
    // Adds the category when it is missing (expanded), then the button.
    void AddPaletteItem(const QString& category, const QString& caption, int image, const QString& className);
    // The fixed categories: basic objects and barcodes.
    void FillFixed();
    // Empties the query-field category (it stays once created) and adds
    // one field button per name.
    void RefreshFields(const QStringList& fieldNames);

    const std::vector<TPaletteCategory>& Categories() const { return FCategories; }
    const TPaletteCategory* Find(const QString& caption) const;

private:
    std::vector<TPaletteCategory> FCategories;
};
