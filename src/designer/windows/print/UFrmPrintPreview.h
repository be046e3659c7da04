#pragma once

// The print preview window: the pages the preview target rendered, in one
// row, with the four scale modes, zoom, page navigation and the print
// commands.

#include "UPreviewModel.h"

#include <QWidget>

#include <functional>
#include <memory>

class QActionGroup;
class QComboBox;
class QLineEdit;
class QScrollArea;
class QToolButton;
class TActionCatalog;
class TPreviewPageList;
class TPreviewPageSink;

class TFrmPrintPreview : public QWidget {
    Q_OBJECT
public:
    explicit TFrmPrintPreview(TActionCatalog* actions, QWidget* parent = nullptr);
    ~TFrmPrintPreview() override;

    // Where the preview target puts its pages.
    TPreviewPageSink& PageSink();
    // Shows the pages published last (non-modal).
    void ShowPages();
    void ClearPages();

    void SetPageSizeMM(int dpi, double widthMm, double heightMm);
    void SetScaleMode(TPreviewScaleMode mode);
    void UpdatePageInfo();
    void btnZoomInClick() { zoomBy(25); }
    void btnZoomOutClick() { zoomBy(-25); }
    void cboZoomChange();
    void GoTo(int row);

    // True while a print runs: its target paints into this window's page
    // list, so the window refuses to close (and so to clear the list).
    std::function<bool()> Printing;

    const TPreviewModel& Model() const { return FModel; }
    QComboBox* cboZoom;
    QLineEdit* edtCurrentPage;
    QLineEdit* edtPageCount;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void zoomBy(int delta);
    int fittedScale(TPreviewScaleMode mode) const;
    // Sizes the row of pages for the current scale and scrolls back to the
    // page shown first.
    void layoutPages();
    // Pixels on screen of one page at the current scale.
    QSize pageOnScreen() const;

    TPreviewModel FModel;
    std::unique_ptr<TPreviewPageList> FSink;
    QScrollArea* FScroll;
    QActionGroup* FModes;
    QWidget* FCanvas;
    bool FFirstShow = true;
    bool FSettingPage = false;
    friend class TPreviewCanvas;
};
