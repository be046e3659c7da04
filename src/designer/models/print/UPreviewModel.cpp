#include "UPreviewModel.h"

#include "UConst.h"
#include "UFuncs.h"

#include <algorithm>

void TPreviewModel::SetPageSizeMM(int dpi, double widthMm, double heightMm)
{
    SetDeviceInfo(dpi, MmToDevice(dpi, 1.0, widthMm), MmToDevice(dpi, 1.0, heightMm));
}

void TPreviewModel::SetDeviceInfo(int dpi, int widthDots, int heightDots)
{
    FDpi = dpi > 0 ? dpi : 96;
    FPageDots = QSize(widthDots, heightDots);
}

void TPreviewModel::SetPages(std::vector<QImage> pages)
{
    const bool newCount = int(pages.size()) != PageCount();
    FPages = std::move(pages);
    if (newCount)
        FTopRow = 0;
    SetTopRow(FTopRow);
}

void TPreviewModel::Clear()
{
    FPages.clear();
    FTopRow = 0;
}

void TPreviewModel::SetScaleMode(TPreviewScaleMode mode, int zoomBoxScale, int fitted)
{
    FMode = mode;
    SetScale(mode == smFreeScale ? zoomBoxScale : fitted);
}

void TPreviewModel::SetScale(int percent) { FScale = std::clamp(percent, kZoomMin, kZoomMax); }

void TPreviewModel::ZoomBy(int delta) { SetScale(FScale + delta); }

int TPreviewModel::ScaleFromText(const QString& text, int fallback)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : fallback;
}

void TPreviewModel::SetTopRow(int row) { FTopRow = std::clamp(row, 0, std::max(0, PageCount() - 1)); }

void TPreviewModel::SetCurrentPageText(const QString& text) { SetTopRow(ScaleFromText(text, 1) - 1); }
