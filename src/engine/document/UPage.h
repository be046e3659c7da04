#pragma once

// The sheet or roll a label is printed on and the label cells on it.

#include "UTypes.h"

#include <QString>

#include <cstdint>
#include <stdexcept>

// Bounds of the stored page values, checked when a label is read: the page
// dialog's lower limits, and upper ones that no sheet (the largest paper
// format is under 2.4 m) and no label roll a thermal printer addresses
// (4 m at 203 dpi) exceed. Every print bitmap stays within reach then.
inline constexpr double kMinPageSize = 10.0;
inline constexpr double kMaxPageSize = 5000.0;
inline constexpr double kMinPageGap = 0.0; // margins and spacing
inline constexpr int32_t kMinLabelCount = 1;
inline constexpr int32_t kMaxLabelCount = 9999;

// A stored page value outside its bounds; the label is not read.
class EPageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TPage : public TXmlStreamObject {
public:
    TPage() = default;

    // Copies every field; nothing when the source is absent.
    void Assign(const TPage* source);

    // Stored values: as entered, for the portrait position.
    double Width = 210.0;
    double Height = 297.0;
    int32_t Orientation = 0; // 0 portrait, anything else landscape
    TMargins Margins;
    int32_t LabelsDown = 1;
    int32_t LabelsAcross = 1;
    double SpacingVert = 0;
    double SpacingHorz = 0;

    bool IsLandscape() const { return Orientation != 0; }

    // Raises EPageError naming the first value outside its bounds.
    void CheckBounds() const;

    int32_t GetLabelCount() const;
    double GetUsableWidthRaw() const;
    double GetUsableHeightRaw() const;
    double GetPlainLabelWidth() const;

    // As laid out: directions exchanged in landscape.
    double GetPageWidth() const;
    double GetPageHeight() const;
    int32_t GetLabelsAcross() const;
    int32_t GetLabelsDown() const;
    double GetSpacingHorz() const;
    double GetSpacingVert() const;
    double GetUsableWidth() const;
    double GetUsableHeight() const;
    TMargins GetMargins() const;
    double GetLabelWidth() const;
    double GetLabelHeight() const;

    pugi::xml_node WriteXml(pugi::xml_node parent) override;
    void ReadXml(pugi::xml_node parent) override;
};

// A named page preset (kept outside label files).
class TPageDefaults {
public:
    void Assign(const TPageDefaults& source) { *this = source; }

    double Width = 210.0;
    double Height = 297.0;
    double SpacingHorz = 0;
    double SpacingVert = 0;
    int32_t Orientation = 0;
    TMargins Margins;
    int32_t LabelsAcross = 1;
    int32_t LabelsDown = 1;
    QString Name;
};
