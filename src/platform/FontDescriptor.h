#pragma once

// A font as the older barcode component and its format-dialog page keep
// it: a small descriptor, turned into a QFont only when text is measured or
// drawn. It lives here, below every layer, so the document can carry the
// dialog's copy of it without depending on the barcode engine.

#include <QColor>
#include <QFont>
#include <QString>

struct TFont {
    QString Name = QStringLiteral("Tahoma");
    // Negative: character height in pixels; positive: cell height.
    int Height = -11;
    int PixelsPerInch = 96;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    QColor Color = Qt::black;

    int Size() const;          // points at PixelsPerInch
    void SetSize(int points);  // sets Height
    QFont ToQFont() const;

    bool operator==(const TFont&) const = default;
};
