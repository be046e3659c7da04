#pragma once

// The editor's page view: shows the design surface's bitmap and hands the
// mouse, drops and the context menu to the surface, which does all hit
// testing itself. The scroll bars and the zoom box are linked the same way.

#include "UUIHandler.h"

#include <QComboBox>
#include <QScrollBar>
#include <QWidget>

inline constexpr char kPaletteMimeType[] = "application/x-ravuna-palette-item";

class QMimeData;
// The palette button's drag data, and back.
std::unique_ptr<QMimeData> PaletteMimeData(const TPaletteDrag& item);
bool PaletteDragFromMime(const QMimeData* mime, TPaletteDrag& item);

class TPageView : public QWidget, public TPageImageLink {
    Q_OBJECT
public:
    explicit TPageView(QWidget* parent = nullptr);

    void Bind(TUIHandler* surface) { FSurface = surface; }
    void Unbind();
    QPoint LastMousePos() const { return FLastMouse; }

    QSize ClientSize() const override { return size(); }
    void ShowPicture(const QImage& picture) override;
    void SetCursor(Qt::CursorShape cursor) override { setCursor(cursor); }
    void ShowBand(const QRect& band, bool visible) override;
    void PopupMenu(QMenu& menu) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    TUIHandler* FSurface = nullptr;
    const QImage* FPicture = nullptr;
    QRect FBand;
    bool FBandVisible = false;
    QPoint FLastMouse;
};

// A scroll bar as the surface sees it: positions 0..100 percent of the
// label, with a page size.
class TPageScrollBar : public QScrollBar, public TScrollBarLink {
    Q_OBJECT
public:
    explicit TPageScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);
    void Bind(TUIHandler* surface) { FSurface = surface; }

    int Maximum() const override { return 100; }
    int ClientLength() const override;
    int PageSize() const override { return FPage; }
    void SetPageSize(int page) override;
    void SetPosition(int position) override;

    QWidget* View = nullptr; // whose length the bar measures

private:
    TUIHandler* FSurface = nullptr;
    int FPage = 100;
    bool FSetting = false;
};

class TZoomBox : public QComboBox, public TZoomBoxLink {
    Q_OBJECT
public:
    explicit TZoomBox(QWidget* parent = nullptr);
    void Bind(TUIHandler* surface) { FSurface = surface; }
    QString Text() const override { return currentText(); }
    void SetText(const QString& text) override;
    // Applies the box's text as the zoom.
    void Apply();

private:
    TUIHandler* FSurface = nullptr;
    bool FSetting = false;
};
