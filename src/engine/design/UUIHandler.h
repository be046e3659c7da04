#pragma once

// The design surface: paints the label with its grid, objects and
// selection handles into an off-screen bitmap that the page view shows,
// keeps zoom and scroll position, and turns the page view's mouse events
// into selecting, moving, resizing, rubber-band selection, palette drops,
// the format dialog and the context menu. It talks to the page view only
// through the small interfaces below, so it runs without any widget.

#include "ULabel.h"
#include "UObjectPool.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <memory>

class QMenu;
class QPainter;

// The page image the surface paints for and receives mouse events from.
class TPageImageLink {
public:
    virtual ~TPageImageLink() = default;
    virtual QSize ClientSize() const = 0;
    // Shows the finished design bitmap.
    virtual void ShowPicture(const QImage& picture) = 0;
    virtual void SetCursor(Qt::CursorShape cursor) = 0;
    // The rubber band in image pixels; `visible` false removes it.
    virtual void ShowBand(const QRect& band, bool visible) = 0;
    // Pops the menu up at the mouse cursor and runs it to its end.
    virtual void PopupMenu(QMenu& menu) = 0;
};

// A scroll bar whose range is 0..Maximum() (percent of the label).
class TScrollBarLink {
public:
    virtual ~TScrollBarLink() = default;
    virtual int Maximum() const = 0;
    // The bar's length along its direction, in pixels.
    virtual int ClientLength() const = 0;
    virtual int PageSize() const = 0;
    virtual void SetPageSize(int page) = 0;
    virtual void SetPosition(int position) = 0;
};

class TZoomBoxLink {
public:
    virtual ~TZoomBoxLink() = default;
    virtual QString Text() const = 0;
    virtual void SetText(const QString& text) = 0;
};

// What a palette button carries when it is dragged onto the page image.
struct TPaletteDrag {
    QString ClassName;
    QString Caption;
};

struct TGridInfo {
    bool Enabled = false;
    double X = 3.0; // mm
    double Y = 3.0;
    bool NoLines = false;
};

enum TDragState : int { dsIdle = 0, dsMoveResize = 1, dsBand = 2 };

class TUIHandler : public TDesignSurfaceLink, public TXmlStreamObject {
public:
    explicit TUIHandler(TGLabel& document);
    ~TUIHandler() override;
    TUIHandler(const TUIHandler&) = delete;
    TUIHandler& operator=(const TUIHandler&) = delete;

    // Controls are not owned; any of the bars and the zoom box may be null.
    void Attach(TPageImageLink* image, TScrollBarLink* hbar, TScrollBarLink* vbar, TZoomBoxLink* zoomBox);
    void Detach();

    void Repaint() override;
    void ResizeView();
    void SetZoom(double factor);
    void SetScrollX(int position);
    void SetScrollY(int position);
    int ScrollX() const { return FScrollX; }
    int ScrollY() const { return FScrollY; }
    void SetGrid(const TGridInfo& grid);
    const TGridInfo& Grid() const { return FGrid; }
    void UpdateScrollBars();
    void UpdateCursor() override;
    void SelectInRect();
    QPoint GetDragOffset() const;
    // Sets the page image's cursor and remembers it.
    void SetScreenCursor(Qt::CursorShape cursor) override;
    Qt::CursorShape ScreenCursor() const override { return FCursor; }

    bool PaintingLocked = false;
    void SetDesignPrintRes(bool on) { FDesignPrintRes = on; }

    TObjectPool& Selection() { return FSelection; }
    TObjectsClipboard& Clipboard() { return *FClipboard; }
    TRedoUndoSteps& UndoSteps() { return *FUndoSteps; }
    TGLabel& Document() const { return *FDocument; }
    TDragState DragState() const { return FDragState; }
    const QRect& BandRect() const { return FBandRect; }
    const QImage& DesignBitmap() const { return FBitmap; }

    // Page view events.
    void ZoomComboChange();
    // `bar` is the horizontal or the vertical bar handed to Attach.
    void ScrollBarScroll(TScrollBarLink* bar, int position);
    void ImageMouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void ImageMouseMove(TShiftState shift, int x, int y);
    void ImageMouseUp(TMouseButton button, TShiftState shift, int x, int y);
    void ImageMouseEnter();
    void ImageMouseLeave();
    void ImageDblClick();
    bool ImageDragOver(const TPaletteDrag* source, int x, int y) const;
    void ImageDragDrop(const TPaletteDrag* source, int x, int y);

    // TDesignSurfaceLink
    double Zoom() const override { return FZoom; }
    int ScrollPosX() const override { return FScrollX; }
    int ScrollPosY() const override { return FScrollY; }
    int ScrollRangeX() const override;
    int ScrollRangeY() const override;
    bool GridEnabled() const override { return FGrid.Enabled; }
    double GridX() const override { return FGrid.X; }
    double GridY() const override { return FGrid.Y; }
    QPainter* DesignCanvas() override { return FCanvas; }
    QSize DesignBitmapSize() const override { return FBitmap.size(); }
    bool DesignPrintRes() const override { return FDesignPrintRes; }
    int SelectedCount() const override { return FSelection.Count(); }
    void DocumentClosing() override;

    // The "UI" element.
    pugi::xml_node WriteXml(pugi::xml_node parent) override;
    void ReadXml(pugi::xml_node parent) override;

private:
    void paintSelection(QPainter& p);
    QRect labelScreenRect() const;

    TGLabel* FDocument;
    TPageImageLink* FImage = nullptr;
    TScrollBarLink* FHBar = nullptr;
    TScrollBarLink* FVBar = nullptr;
    TZoomBoxLink* FZoomBox = nullptr;
    int FScrollX = 0;
    int FScrollY = 0;
    double FZoom = 1.0;
    QImage FBitmap;
    TGridInfo FGrid;
    TObjectsClipboard* FClipboard;
    int FBodyObserver = 0;
    TObjectPool FSelection;
    TRedoUndoSteps* FUndoSteps;
    TDragState FDragState = dsIdle;
    QRect FBandRect;
    QPoint FLastPoint;
    QPoint FCurrentPoint;
    QPainter* FCanvas = nullptr;
    bool FIgnoreNextPress = false;
    bool FDesignPrintRes = false;
    Qt::CursorShape FCursor = Qt::ArrowCursor;
};

// The program-wide handler, created on first use for the program-wide
// document and linked into it (the document owns it).
TUIHandler* GetUIHandler();
// The program-wide handler if one exists, without creating it.
TUIHandler* CurrentUIHandler();
