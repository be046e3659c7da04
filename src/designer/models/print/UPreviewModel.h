#pragma once

// The print preview's state without its window: the page pictures, the
// device the pages were rendered for, the scale mode and scale, and the
// page shown first.

#include <QImage>
#include <QSize>
#include <QString>

#include <vector>

enum TPreviewScaleMode { smFullPage = 0, smPageWidth = 1, smFreeScale = 2, smAutomatic = 3 };

class TPreviewModel {
public:
    // Page size in millimetres at `dpi` to device dots.
    void SetPageSizeMM(int dpi, double widthMm, double heightMm);
    void SetDeviceInfo(int dpi, int widthDots, int heightDots);
    int Dpi() const { return FDpi; }
    QSize PageDots() const { return FPageDots; }

    // A new set of pages; a different count starts again at the first page.
    void SetPages(std::vector<QImage> pages);
    void Clear();
    const std::vector<QImage>& Pages() const { return FPages; }
    int PageCount() const { return int(FPages.size()); }

    TPreviewScaleMode ScaleMode() const { return FMode; }
    // `fitted` is the scale the fitting modes give in the current view.
    void SetScaleMode(TPreviewScaleMode mode, int zoomBoxScale, int fitted);
    // Percent, within 25..800.
    int Scale() const { return FScale; }
    void SetScale(int percent);
    void ZoomBy(int delta);
    // The zoom box's text: its number, or `fallback` when it is none.
    static int ScaleFromText(const QString& text, int fallback);

    int TopRow() const { return FTopRow; }
    void SetTopRow(int row);
    void First() { SetTopRow(0); }
    void Prior() { SetTopRow(FTopRow - 1); }
    void Next() { SetTopRow(FTopRow + 1); }
    void Last() { SetTopRow(PageCount() - 1); }
    // The page edit's text; a text that is no number means page 1.
    void SetCurrentPageText(const QString& text);

    QString PageCountText() const { return QStringLiteral("/ %1").arg(PageCount()); }
    QString CurrentPageText() const { return QString::number(FTopRow + 1); }

private:
    std::vector<QImage> FPages;
    int FDpi = 96;
    QSize FPageDots;
    TPreviewScaleMode FMode = smFreeScale;
    int FScale = 100;
    int FTopRow = 0;
};
