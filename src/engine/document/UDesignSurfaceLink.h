#pragma once

// What the label objects and the body need from the design surface. The
// design surface implements it; the document owns it once it is linked in.

#include "UTypes.h"

#include <QSize>
#include <Qt>

class QPainter;

class TDesignSurfaceLink {
public:
    virtual ~TDesignSurfaceLink() = default;

    virtual double Zoom() const = 0;
    // Scroll bar positions and ranges; a range of 0 means no scrolling.
    virtual int ScrollPosX() const = 0;
    virtual int ScrollPosY() const = 0;
    virtual int ScrollRangeX() const = 0;
    virtual int ScrollRangeY() const = 0;

    virtual bool GridEnabled() const = 0;
    virtual double GridX() const = 0;
    virtual double GridY() const = 0;

    // The painter on the design bitmap while the surface paints; nullptr when
    // no page image is attached (objects then draw nothing).
    virtual QPainter* DesignCanvas() = 0;
    virtual QSize DesignBitmapSize() const = 0;

    // The "design-print-res" setting: printed values stay visible after a
    // print or preview.
    virtual bool DesignPrintRes() const = 0;

    virtual void Repaint() = 0;

    // How many objects are selected; an object that acts on its own when
    // it is the only one selected asks.
    virtual int SelectedCount() const { return 0; }
    // The cursor shown over the design surface, and a refresh of it from
    // the pointer's place.
    virtual Qt::CursorShape ScreenCursor() const { return Qt::ArrowCursor; }
    virtual void SetScreenCursor(Qt::CursorShape cursor) { (void)cursor; }
    virtual void UpdateCursor() {}

    // The document is being destroyed: detach from the window controls,
    // clear undo steps, the selection and the object clipboard.
    virtual void DocumentClosing() = 0;
};
