#include "FontDescriptor.h"

#include "FixedFormat.h"

#include <algorithm>

int TFont::Size() const
{
    const int h = Height < 0 ? -Height : Height;
    return plat::mulDiv(h, 72, PixelsPerInch > 0 ? PixelsPerInch : 96);
}

void TFont::SetSize(int points) { Height = -plat::mulDiv(points, PixelsPerInch > 0 ? PixelsPerInch : 96, 72); }

QFont TFont::ToQFont() const
{
    QFont f(Name);
    const int h = Height < 0 ? -Height : Height;
    f.setPixelSize(std::clamp(h, 1, 4096));
    f.setBold(Bold);
    f.setItalic(Italic);
    f.setUnderline(Underline);
    f.setStrikeOut(StrikeOut);
    return f;
}
