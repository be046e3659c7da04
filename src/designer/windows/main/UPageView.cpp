#include "UPageView.h"

#include "UMainDataModule.h"

#include <QCursor>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>

#include <algorithm>
#include <cmath>

std::unique_ptr<QMimeData> PaletteMimeData(const TPaletteDrag& item)
{
    auto mime = std::make_unique<QMimeData>();
    mime->setData(QString::fromLatin1(kPaletteMimeType), (item.ClassName + QLatin1Char('\n') + item.Caption).toUtf8());
    return mime;
}

bool PaletteDragFromMime(const QMimeData* mime, TPaletteDrag& item)
{
    if (!mime || !mime->hasFormat(QString::fromLatin1(kPaletteMimeType)))
        return false;
    const QString text = QString::fromUtf8(mime->data(QString::fromLatin1(kPaletteMimeType)));
    const int nl = text.indexOf(QLatin1Char('\n'));
    item.ClassName = nl < 0 ? text : text.left(nl);
    item.Caption = nl < 0 ? QString() : text.mid(nl + 1);
    return !item.ClassName.isEmpty();
}

namespace {
bool surfaceButton(Qt::MouseButton b, TMouseButton& out)
{
    switch (b) {
    case Qt::LeftButton: out = TMouseButton::mbLeft; return true;
    case Qt::RightButton: out = TMouseButton::mbRight; return true;
    case Qt::MiddleButton: out = TMouseButton::mbMiddle; return true;
    default: return false;
    }
}
} // namespace

// ------------------------------------------------------------ page view

TPageView::TPageView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("imgPage"));
    setAcceptDrops(true);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(120, 120);
}

void TPageView::Unbind()
{
    FSurface = nullptr;
    FPicture = nullptr;
}

void TPageView::ShowPicture(const QImage& picture)
{
    FPicture = &picture;
    update();
}

void TPageView::ShowBand(const QRect& band, bool visible)
{
    FBand = band;
    FBandVisible = visible;
    update();
}

void TPageView::PopupMenu(QMenu& menu) { menu.exec(QCursor::pos()); }

void TPageView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (FPicture && !FPicture->isNull())
        p.drawImage(0, 0, *FPicture);
    const QSize shown = FPicture ? FPicture->size() : QSize();
    if (shown.width() < width() || shown.height() < height() || !FPicture) {
        const QColor back = palette().color(QPalette::Dark);
        p.fillRect(QRect(shown.width(), 0, width() - shown.width(), height()), back);
        p.fillRect(QRect(0, shown.height(), shown.width(), height() - shown.height()), back);
    }
    if (FBandVisible) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(FBand.adjusted(0, 0, -1, -1));
    }
}

void TPageView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (FSurface)
        FSurface->ResizeView();
}

void TPageView::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    FLastMouse = p;
    TMouseButton b;
    if (FSurface && surfaceButton(event->button(), b))
        FSurface->ImageMouseDown(b, ShiftStateOf(event->modifiers(), event->buttons()), p.x(), p.y());
}

void TPageView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    FLastMouse = p;
    if (FSurface)
        FSurface->ImageMouseMove(ShiftStateOf(event->modifiers(), event->buttons()), p.x(), p.y());
}

void TPageView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    FLastMouse = p;
    TMouseButton b;
    if (FSurface && surfaceButton(event->button(), b))
        FSurface->ImageMouseUp(b, ShiftStateOf(event->modifiers(), event->buttons()), p.x(), p.y());
}

void TPageView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!FSurface || event->button() != Qt::LeftButton)
        return;
    // The second press of a double click arrives as this event alone; the
    // surface expects the double click and then that press, which it skips.
    FSurface->ImageDblClick();
    const QPoint p = event->position().toPoint();
    if (FSurface)
        FSurface->ImageMouseDown(TMouseButton::mbLeft, ShiftStateOf(event->modifiers(), event->buttons()), p.x(), p.y());
}

void TPageView::enterEvent(QEnterEvent*)
{
    if (FSurface)
        FSurface->ImageMouseEnter();
}

void TPageView::leaveEvent(QEvent*)
{
    if (FSurface)
        FSurface->ImageMouseLeave();
}

void TPageView::dragEnterEvent(QDragEnterEvent* event)
{
    TPaletteDrag item;
    if (FSurface && PaletteDragFromMime(event->mimeData(), item))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TPageView::dragMoveEvent(QDragMoveEvent* event)
{
    TPaletteDrag item;
    const QPoint p = event->position().toPoint();
    if (FSurface && PaletteDragFromMime(event->mimeData(), item) && FSurface->ImageDragOver(&item, p.x(), p.y()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TPageView::dropEvent(QDropEvent* event)
{
    TPaletteDrag item;
    const QPoint p = event->position().toPoint();
    if (!FSurface || !PaletteDragFromMime(event->mimeData(), item)) {
        event->ignore();
        return;
    }
    FLastMouse = p;
    FSurface->ImageDragDrop(&item, p.x(), p.y());
    event->acceptProposedAction();
    setFocus();
}

// ------------------------------------------------------------ scroll bar

TPageScrollBar::TPageScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent)
{
    setObjectName(orientation == Qt::Horizontal ? QStringLiteral("scbX") : QStringLiteral("scbY"));
    setRange(0, 1);
    setPageStep(100);
    setSingleStep(1);
    connect(this, &QScrollBar::valueChanged, this, [this](int v) {
        if (!FSetting && FSurface)
            FSurface->ScrollBarScroll(this, v);
    });
}

int TPageScrollBar::ClientLength() const
{
    const QWidget* w = View ? View : this;
    return orientation() == Qt::Horizontal ? w->width() : w->height();
}

void TPageScrollBar::SetPageSize(int page)
{
    FSetting = true;
    FPage = std::clamp(page, 1, 100);
    setPageStep(FPage);
    setRange(0, std::max(0, 100 - FPage + 1));
    FSetting = false;
}

void TPageScrollBar::SetPosition(int position)
{
    FSetting = true;
    setValue(position);
    FSetting = false;
}

// ------------------------------------------------------------ zoom box

TZoomBox::TZoomBox(QWidget* parent) : QComboBox(parent)
{
    setObjectName(QStringLiteral("cboZoom"));
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    for (int z : {25, 50, 75, 100, 150, 200, 300, 400, 600, 800})
        addItem(QString::number(z));
    lineEdit()->setMaxLength(3);
    // What is typed stands as typed: completing 5 to 50 from the list
    // would apply a zoom nobody asked for.
    setCompleter(nullptr);
    setEditText(QStringLiteral("100"));
    setToolTip(QStringLiteral("Zoom"));
    setStatusTip(QStringLiteral("Nível de zoom"));
    setMinimumContentsLength(4);
    // A zoom typed digit by digit applies when it is complete: on Enter,
    // when the box loses the focus, or when one is picked from the list.
    connect(this, &QComboBox::textActivated, this, &TZoomBox::Apply);
    connect(lineEdit(), &QLineEdit::editingFinished, this, &TZoomBox::Apply);
}

void TZoomBox::Apply()
{
    if (FSetting || !FSurface)
        return;
    FSurface->ZoomComboChange();
    // The box shows the zoom in use, also when the typed one was clamped
    // to it or was no number at all.
    SetText(QString::number(int(std::trunc(FSurface->Zoom() * 100.0))));
}

void TZoomBox::SetText(const QString& text)
{
    if (text == currentText())
        return;
    FSetting = true;
    setEditText(text);
    FSetting = false;
}
