#include "UUIHandler.h"

#include "FixedFormat.h"
#include "UBasicObjs.h"
#include "UConst.h"
#include "UFuncs.h"
#include "USettings.h"
#include "UXmlUtils.h"

#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// The surface's menu as the objects see it.
class TMenuEntries : public TContextMenu {
public:
    explicit TMenuEntries(QMenu& menu) : FMenu(menu) {}
    void AddSeparator() override { FMenu.addSeparator(); }
    QAction* AddAction(const QString& caption) override { return FMenu.addAction(caption); }
    TContextMenu& AddSubMenu(const QString& caption) override
    {
        FSubMenus.push_back(std::make_unique<TMenuEntries>(*FMenu.addMenu(caption)));
        return *FSubMenus.back();
    }

private:
    QMenu& FMenu;
    std::vector<std::unique_ptr<TMenuEntries>> FSubMenus;
};

TUIHandler* gHandler = nullptr;

// Steps below a tenth of a millimetre (or none at all, from a damaged file
// or settings) would snap nothing and make the grid endless; they fall
// back to the default step.
double usableGridStep(double step)
{
    return std::isfinite(step) && step >= 0.1 ? step : kDefaultGridStep;
}

// Every conversion divides by the zoom, so it always stays in range.
double usableZoom(double zoom)
{
    if (!std::isfinite(zoom))
        return 1.0;
    return std::clamp(zoom, kZoomMin / 100.0, kZoomMax / 100.0);
}

plat::ConversionError missingFloat() { return plat::ConversionError("'' is not a valid floating point value"); }

double requiredFloat(pugi::xml_node node, const char* name)
{
    if (!node.attribute(name))
        throw missingFloat();
    return xmlu::attrFloat(node, name, 0.0);
}

} // namespace

TUIHandler::TUIHandler(TGLabel& document)
    : FDocument(&document), FClipboard(&GetObjectsClipboard()), FSelection(this), FUndoSteps(&GetRedoUndoSteps())
{
    // The selection never keeps an object the body no longer holds; an
    // object moved in the drawing order stays selected.
    FBodyObserver = document.Body().AddObserver([this](TLabelBody& body, TBasicObject* object, TBodyChange kind) {
        if (kind == bcCleared && FSelection.Count() > 0)
            FSelection.Clear();
        else if (kind == bcRemoved && !body.Reordering() && FSelection.IndexOf(object) >= 0)
            FSelection.Remove(object);
    });
    if (TSettings* s = Settings()) {
        const QString previous = s->CurrentSection();
        s->SelectSection(QString::fromLatin1(kSectionMain));
        FDesignPrintRes = s->ReadBool(QString::fromLatin1(kKeyDesignPrintRes), false);
        s->SelectSection(previous);
    }
}

TUIHandler::~TUIHandler()
{
    FDocument->Body().RemoveObserver(FBodyObserver);
    if (gHandler == this)
        gHandler = nullptr;
}

void TUIHandler::Attach(TPageImageLink* image, TScrollBarLink* hbar, TScrollBarLink* vbar, TZoomBoxLink* zoomBox)
{
    FImage = image;
    FHBar = hbar;
    FVBar = vbar;
    FZoomBox = zoomBox;
    Repaint();
}

void TUIHandler::Detach()
{
    FImage = nullptr;
    FHBar = nullptr;
    FVBar = nullptr;
    FZoomBox = nullptr;
}

int TUIHandler::ScrollRangeX() const { return FHBar ? FHBar->Maximum() : 0; }
int TUIHandler::ScrollRangeY() const { return FVBar ? FVBar->Maximum() : 0; }

void TUIHandler::ResizeView()
{
    if (!FImage || PaintingLocked)
        return;
    const QSize size = FImage->ClientSize();
    if (size != FBitmap.size())
        FBitmap = size.isEmpty() ? QImage() : QImage(size, QImage::Format_ARGB32_Premultiplied);
    UpdateScrollBars();
    Repaint();
}

void TUIHandler::SetZoom(double factor)
{
    FZoom = usableZoom(factor);
    UpdateScrollBars();
    Repaint();
}

void TUIHandler::SetScrollX(int position)
{
    FScrollX = position;
    Repaint();
}

void TUIHandler::SetScrollY(int position)
{
    FScrollY = position;
    Repaint();
}

void TUIHandler::SetGrid(const TGridInfo& grid)
{
    FGrid = grid;
    FGrid.X = usableGridStep(grid.X);
    FGrid.Y = usableGridStep(grid.Y);
    SetActionBits(anGridOn, FGrid.Enabled);
}

QRect TUIHandler::labelScreenRect() const
{
    const TLabelBody& body = FDocument->Body();
    const QPoint a = body.MmToScreen(0, 0);
    const QPoint b = body.MmToScreen(body.GetLabelWidth(), body.GetLabelHeight());
    return QRect(a, b);
}

void TUIHandler::Repaint()
{
    if (PaintingLocked || !FImage)
        return;
    TLabelBody& body = FDocument->Body();
    body.ApplyAnchors();
    if (FBitmap.isNull())
        return;

    const int dpi = ScreenResolution();
    const QPalette pal = QGuiApplication::palette();
    const double W = body.GetLabelWidth(), H = body.GetLabelHeight();
    const TFloatPoint off = body.GetScrollOffsetMm();
    {
        QPainter p(&FBitmap);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(FBitmap.rect(), pal.color(QPalette::Dark));

        TRect r = MmRectToDevice({-off.X, -off.Y, W - off.X, H - off.Y}, dpi, FZoom);
        r.Left = std::max(r.Left, -1);
        r.Top = std::max(r.Top, -1);
        r.Right = std::min(r.Right, FBitmap.width() + 1);
        r.Bottom = std::min(r.Bottom, FBitmap.height() + 1);
        p.fillRect(QRect(r.Left + kLabelShadow, r.Top + kLabelShadow, r.Width(), r.Height()), pal.color(QPalette::Shadow));
        const auto poly = RectToPolygon(r);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        p.drawPolygon(poly.data(), int(poly.size()));

        const QPoint br = body.MmToScreen(W, H);
        p.setClipRect(QRect(0, 0, std::max(0, br.x()), std::max(0, br.y())));

        if (FGrid.Enabled && !FGrid.NoLines) {
            p.setPen(QPen(QColor(166, 202, 240), 1, Qt::SolidLine));
            // Only the steps inside the visible part of the label are
            // walked, so a fine grid on a long label stays cheap.
            const double visW = DeviceToMm(FBitmap.width(), dpi) / FZoom;
            const double visH = DeviceToMm(FBitmap.height(), dpi) / FZoom;
            const auto lines = [&](double step, double len, double from, double visible, auto draw) {
                long long k = std::max(1LL, (long long)std::floor(from / step));
                const double end = std::min(len, from + visible + step);
                for (; k * step < end; ++k)
                    draw(k * step);
            };
            lines(FGrid.X, W, off.X, visW, [&](double x) { p.drawLine(body.MmToScreen(x, 0), body.MmToScreen(x, H)); });
            lines(FGrid.Y, H, off.Y, visH, [&](double y) { p.drawLine(body.MmToScreen(0, y), body.MmToScreen(W, y)); });
        }

        FCanvas = &p;
        const TScopeExit noCanvas([this] { FCanvas = nullptr; });
        for (int i = 0; i < body.Count(); ++i) {
            TBasicObject* o = body.GetObject(i);
            if (body.IsOnScreen(*o))
                o->PaintDesignGuarded();
        }
        paintSelection(p);
        p.setClipping(false);
    }
    if (!FBitmap.isNull())
        FImage->ShowPicture(FBitmap);
}

void TUIHandler::paintSelection(QPainter& p)
{
    const int n = FSelection.Count();
    if (n == 0)
        return;
    const QPalette pal = QGuiApplication::palette();
    const QColor frame = pal.color(QPalette::Shadow);
    const QColor focusedFill = pal.color(QPalette::Highlight);
    const QColor otherFill = pal.color(QPalette::Light);
    const TLabelBody& body = FDocument->Body();
    const int dpi = ScreenResolution();
    TBasicObject* focused = FSelection.Focused();
    p.setPen(QPen(frame, 1));
    for (int i = 0; i < n; ++i) {
        TBasicObject* o = FSelection.GetItem(i);
        if (!o || !body.IsOnScreen(*o))
            continue;
        const TRect r = MmRectToDevice(o->ToScreenRect(), dpi, 1.0);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(r.Left, r.Top, std::max(0, r.Width() - 1), std::max(0, r.Height() - 1)));
        p.setBrush(QBrush(o == focused || n == 1 ? focusedFill : otherFill));
        const auto handle = [&](int x, int y) {
            p.drawRoundedRect(QRect(x - kHandleSize, y - kHandleSize, 2 * kHandleSize, 2 * kHandleSize), 2, 2);
        };
        handle(r.Left, r.Top);
        handle(r.Right, r.Top);
        handle(r.Left, r.Bottom);
        handle(r.Right, r.Bottom);
        if (n == 1) {
            const QPoint c = RectCenter(r);
            handle(c.x(), r.Top);
            handle(c.x(), r.Bottom);
            handle(r.Left, c.y());
            handle(r.Right, c.y());
        }
    }
}

void TUIHandler::UpdateScrollBars()
{
    if (PaintingLocked)
        return;
    const int dpi = ScreenResolution();
    const TLabelBody& body = FDocument->Body();
    const auto update = [&](TScrollBarLink* bar, double labelLength, int position) {
        if (!bar)
            return;
        const int max = std::max(0, bar->Maximum());
        const double visible = DeviceToMm(bar->ClientLength(), dpi);
        const double whole = labelLength * FZoom;
        // A label without length shows completely.
        const double page = whole > 0 ? std::clamp(visible * 100.0 / whole, 0.0, double(max)) : double(max);
        bar->SetPageSize(plat::roundHalfEvenInt(page));
        bar->SetPosition(std::clamp(position, 0, max));
    };
    update(FHBar, body.GetLabelWidth(), FScrollX);
    update(FVBar, body.GetLabelHeight(), FScrollY);
    if (FZoomBox)
        FZoomBox->SetText(QString::number(int(std::trunc(FZoom * 100.0))));
}

void TUIHandler::ScrollBarScroll(TScrollBarLink* bar, int position)
{
    if (!bar)
        return;
    const int upper = std::max(0, bar->Maximum() - bar->PageSize() + 1);
    position = std::clamp(position, 0, upper);
    if (bar == FHBar)
        FScrollX = position;
    else if (bar == FVBar)
        FScrollY = position;
    else
        return;
    Repaint();
}

void TUIHandler::ZoomComboChange()
{
    if (!FZoomBox)
        return;
    const QString t = FZoomBox->Text();
    if (t.isEmpty())
        return;
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return;
    // A long run of digits is simply a very large zoom.
    bool ok = false;
    const qlonglong v = t.size() > 9 ? kZoomMax : t.toLongLong(&ok);
    const int percent = int(std::clamp<qlonglong>(v, kZoomMin, kZoomMax));
    SetZoom(percent / 100.0);
}

void TUIHandler::SetScreenCursor(Qt::CursorShape cursor)
{
    FCursor = cursor;
    if (FImage)
        FImage->SetCursor(cursor);
}

void TUIHandler::UpdateCursor()
{
    switch (FSelection.DragHandleCode) {
    case 0: SetScreenCursor(Qt::ArrowCursor); break;
    case 1:
    case 4: SetScreenCursor(Qt::SizeVerCursor); break;
    case 2:
    case 6: SetScreenCursor(Qt::SizeFDiagCursor); break;
    case 3:
    case 5: SetScreenCursor(Qt::SizeBDiagCursor); break;
    case 7:
    case 8: SetScreenCursor(Qt::SizeHorCursor); break;
    case 9: SetScreenCursor(Qt::SizeAllCursor); break;
    default: break;
    }
}

QPoint TUIHandler::GetDragOffset() const
{
    return FDragState != dsIdle ? FCurrentPoint - FLastPoint : QPoint(0, 0);
}

void TUIHandler::SelectInRect()
{
    TLabelBody& body = FDocument->Body();
    const TFloatPoint a = body.ScreenToMm(FBandRect.left(), FBandRect.top());
    const TFloatPoint b = body.ScreenToMm(FBandRect.left() + FBandRect.width(), FBandRect.top() + FBandRect.height());
    const TFloatRect band{a.X, a.Y, b.X, b.Y};
    FSelection.Clear();
    for (int i = 0; i < body.Count(); ++i) {
        TBasicObject* o = body.GetObject(i);
        if (FloatRectsIntersect(o->Bounds(), band))
            FSelection.Add(o);
    }
}

void TUIHandler::ImageMouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (FIgnoreNextPress) {
        FIgnoreNextPress = false;
        return;
    }
    TLabelBody& body = FDocument->Body();
    const TFloatPoint p = body.ScreenToMm(x, y);
    if (!body.IsInsideLabel(p.X, p.Y))
        return;
    FLastPoint = FCurrentPoint = QPoint(x, y);
    const TBodyHit hit = body.HitTest(FSelection.Focused(), p.X, p.Y);
    const bool alt = ((shift | DesignerCallbacks().ShiftState()) & ssAlt) != 0;

    if (!hit.Object || alt) {
        if (button == TMouseButton::mbLeft) {
            FDragState = dsBand;
            FBandRect = QRect(x, y, 1, 1);
            FSelection.Clear();
        }
    } else {
        FDragState = dsMoveResize;
        int code = hit.Handle;
        if (FSelection.Count() == 0) {
            FSelection.Add(hit.Object);
        } else {
            // Several objects are only moved together, never resized.
            if (FSelection.Count() > 1)
                code = hcInside;
            const int i = FSelection.IndexOf(hit.Object);
            if (!(shift & ssShift)) {
                if (i < 0) {
                    FSelection.Clear();
                    FSelection.Add(hit.Object);
                } else {
                    FSelection.Exchange(i, FSelection.Count() - 1);
                }
            } else if (i >= 0) {
                FSelection.Remove(hit.Object);
            } else {
                FSelection.Add(hit.Object);
            }
        }
        FSelection.DragHandleCode = code;
        if (button == TMouseButton::mbMiddle) {
            Repaint();
            if (TBasicObject* f = FSelection.Focused())
                f->EditFormat(true);
            FDragState = dsIdle;
        } else if (button == TMouseButton::mbLeft) {
            UpdateCursor();
            hit.Object->MouseDown(button, shift, hit.Object->GetOffsetTo(p));
        }
    }
    Repaint();

    if (button == TMouseButton::mbRight) {
        FDragState = dsIdle;
        QMenu menu;
        DesignerCallbacks().BuildObjectContextMenu(menu, hit.Object);
        if (hit.Object) {
            TMenuEntries entries(menu);
            hit.Object->AddContextMenuItems(entries);
        }
        if (FImage)
            FImage->PopupMenu(menu);
    }
}

void TUIHandler::ImageMouseMove(TShiftState shift, int x, int y)
{
    FCurrentPoint = QPoint(x, y);
    if (!(shift & ssLeft))
        return;
    if (FDragState == dsBand) {
        const QRect lab = labelScreenRect();
        const auto clampX = [&](int v) { return std::clamp(v, lab.left(), std::max(lab.left(), lab.right())); };
        const auto clampY = [&](int v) { return std::clamp(v, lab.top(), std::max(lab.top(), lab.bottom())); };
        const int l = clampX(std::min(FLastPoint.x(), x)), r = clampX(std::max(FLastPoint.x(), x));
        const int t = clampY(std::min(FLastPoint.y(), y)), b = clampY(std::max(FLastPoint.y(), y));
        FBandRect = QRect(l, t, r - l, b - t);
        if (FImage)
            FImage->ShowBand(FBandRect, true);
        return;
    }
    if (FDragState != dsMoveResize)
        return;

    const int dpi = ScreenResolution();
    const QPoint d = GetDragOffset();
    double dx = DeviceToMm(d.x(), dpi) / FZoom;
    double dy = DeviceToMm(d.y(), dpi) / FZoom;
    double sx = dx, sy = dy;
    int restX = 0, restY = 0;
    if (FGrid.Enabled) {
        sx = FGrid.X * std::trunc(dx / FGrid.X);
        sy = FGrid.Y * std::trunc(dy / FGrid.Y);
        restX = MmToDevice(dpi, 1.0, (dx - sx) * FZoom);
        restY = MmToDevice(dpi, 1.0, (dy - sy) * FZoom);
        dx = sx;
        dy = sy;
    }

    double l = 0, t = 0, r = 0, b = 0;
    const int code = FSelection.DragHandleCode;
    switch (code) {
    case hcTop: t = dy; break;
    case hcTopLeft: l = dx; t = dy; break;
    case hcTopRight: r = dx; t = dy; break;
    case hcBottom: b = dy; break;
    case hcBottomLeft: l = dx; b = dy; break;
    case hcBottomRight: r = dx; b = dy; break;
    case hcLeft: l = dx; break;
    case hcRight: r = dx; break;
    case hcInside: l = r = dx; t = b = dy; break;
    default: break;
    }
    // A press without movement (or below one grid step) changes nothing,
    // so it neither marks the label modified nor leaves an undo step.
    if (FSelection.Count() > 0 && (l != 0 || t != 0 || r != 0 || b != 0)) {
        FSelection.MoveResize(code == hcInside, l, t, r, b);
        FSelection.Moved = true;
    }

    if (FGrid.Enabled) {
        if (sx != 0)
            FLastPoint.setX(x - restX);
        if (sy != 0)
            FLastPoint.setY(y - restY);
    } else {
        FLastPoint = FCurrentPoint;
    }
    if (TBasicObject* f = FSelection.Focused())
        DesignerCallbacks().SetStatusText(
            1, QString::asprintf(kStatusPositionFormat, f->GetX(), f->GetY(), f->GetWidth(), f->GetHeight()));
    Repaint();
}

void TUIHandler::ImageMouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (FDragState == dsBand && button == TMouseButton::mbLeft) {
        if (FImage)
            FImage->ShowBand(FBandRect, false);
        SelectInRect();
        Repaint();
    } else if (FDragState == dsMoveResize && FSelection.Count() > 0) {
        TBasicObject* f = FSelection.Focused();
        f->MouseUp(button, shift, f->GetOffsetTo(FDocument->Body().ScreenToMm(x, y)));
        if (FSelection.Moved)
            FUndoSteps->SaveStep(FDocument->Body());
        FSelection.Moved = false;
    }
    FDragState = dsIdle;
    FSelection.DragHandleCode = 0;
    UpdateCursor();
}

void TUIHandler::ImageMouseEnter() { SetScreenCursor(Qt::ArrowCursor); }
void TUIHandler::ImageMouseLeave() { SetScreenCursor(Qt::ArrowCursor); }

void TUIHandler::ImageDblClick()
{
    if (FSelection.Count() == 0)
        return;
    FIgnoreNextPress = true;
    FSelection.Focused()->EditFormat(true);
}

bool TUIHandler::ImageDragOver(const TPaletteDrag* source, int x, int y) const
{
    if (!source)
        return false;
    const TLabelBody& body = FDocument->Body();
    const TFloatPoint p = body.ScreenToMm(x, y);
    return body.IsInsideLabel(p.X, p.Y);
}

void TUIHandler::ImageDragDrop(const TPaletteDrag* source, int x, int y)
{
    if (!source)
        return;
    TLabelBody& body = FDocument->Body();
    const TFloatPoint v = DevicePointToMm(x, y, ScreenResolution());
    const TFloatPoint lp = body.ViewToLabelMm(v.X, v.Y);
    if (!body.IsInsideLabel(lp.X, lp.Y))
        return;
    TBasicObject* o = body.CreateObject(source->ClassName, true, v.X, v.Y, true);
    if (!o)
        return;
    if (auto* field = dynamic_cast<TFieldObject*>(o)) {
        field->SetFieldName(source->Caption);
        // Wide enough to read which field it is, within the label.
        const double room = body.GetLabelWidth() - field->GetX();
        const double wanted = std::max(field->GetWidth(), field->TextWidthMm());
        field->SetWidth(room > field->GetWidth() ? std::min(wanted, room) : field->GetWidth());
    }
    Repaint();
    FUndoSteps->SaveStep(body);
}

void TUIHandler::DocumentClosing()
{
    Detach();
    FUndoSteps->Clear();
    FSelection.Clear();
    FClipboard->Clear();
}

pugi::xml_node TUIHandler::WriteXml(pugi::xml_node parent)
{
    pugi::xml_node e = parent.append_child(kXmlUI);
    xmlu::setAttr(e, "zoom", FloatToText(FZoom));
    xmlu::setAttrInt(e, "scroll-x", FScrollX);
    xmlu::setAttrInt(e, "scroll-y", FScrollY);
    pugi::xml_node g = e.append_child(kXmlGrid);
    xmlu::setAttr(g, "cX", FloatToText(FGrid.X));
    xmlu::setAttr(g, "cY", FloatToText(FGrid.Y));
    xmlu::setAttrBool(g, "enabled", FGrid.Enabled);
    xmlu::setAttrBool(g, "nolines", FGrid.NoLines);
    return e;
}

void TUIHandler::ReadXml(pugi::xml_node parent)
{
    pugi::xml_node e = parent.child(kXmlUI);
    if (!e)
        return;
    // Everything is read before anything changes, so a damaged element
    // leaves the surface as it was.
    const double zoom = requiredFloat(e, "zoom");
    const int sx = xmlu::attrInt(e, "scroll-x", 0);
    const int sy = xmlu::attrInt(e, "scroll-y", 0);
    TGridInfo grid = FGrid;
    if (pugi::xml_node g = e.child(kXmlGrid)) {
        grid.Enabled = xmlu::attrBool(g, "enabled", false);
        grid.NoLines = xmlu::attrBool(g, "nolines", false);
        grid.X = usableGridStep(requiredFloat(g, "cX"));
        grid.Y = usableGridStep(requiredFloat(g, "cY"));
    }
    FZoom = usableZoom(zoom);
    FScrollX = sx;
    FScrollY = sy;
    FGrid = grid;
}

TUIHandler* GetUIHandler()
{
    if (!gHandler) {
        TGLabel* doc = GetGLabel();
        auto handler = std::make_unique<TUIHandler>(*doc);
        gHandler = handler.get();
        doc->SetDesignSurface(std::move(handler));
    }
    return gHandler;
}

TUIHandler* CurrentUIHandler() { return gHandler; }
