#include "ULineObjs.h"

#include "UXmlUtils.h"

#include "FixedFormat.h"
#include "UConst.h"
#include "UFuncs.h"
#include "UObjHelpers.h"
#include "UDesignerCallbacks.h"

#include <QBuffer>
#include <QImageReader>
#include <QAction>
#include <QPainter>

#include <algorithm>
#include <array>

using namespace objhelp;

namespace {

const std::array<const char*, 4> kLineTypeNames = {"ltHorizontal", "ltVertical", "ltDiagonalLeft",
                                                   "ltDiagonalRight"};
const std::array<const char*, 4> kLineTypeCaptions = {"Horizontal", "Vertical", "Diagonal Esquerda",
                                                      "Diagonal Direita"};

TDesignSurfaceLink* surfaceOf(const TBasicObject& o) { return o.Body().DesignSurface(); }

bool severalSelected(const TBasicObject& o)
{
    const TDesignSurfaceLink* ui = surfaceOf(o);
    return ui && ui->SelectedCount() > 1;
}

void markModified() { DesignerCallbacks().SetModified(true); }

// An embedded drawing is decoded only when its declared size is sane.
constexpr int kDrawingAllocationLimitMb = 64;

} // namespace

// ---- line ---------------------------------------------------------------------------

TLineObject::TLineObject(TLabelBody& body) : TShapeObject(body) { forceLook(); }

QString TLineObject::GetDisplayName() const { return QStringLiteral("Linha"); }

void TLineObject::forceLook()
{
    FillColor = clWhite;
    FillStyle = TBrushStyle::bsClear;
    Shape = TShapeType::stRectangle;
}

pugi::xml_node TLineObject::WriteXml(pugi::xml_node parent)
{
    pugi::xml_node e = TShapeObject::WriteXml(parent);
    objprop::WriteText(e, "linetype", objprop::EnumName(int(LineType), kLineTypeNames));
    return e;
}

void TLineObject::ReadXml(pugi::xml_node element)
{
    TShapeObject::ReadXml(element);
    LineType = TLineType(objprop::ReadEnum(element, "linetype", kLineTypeNames, std::nullopt));
}

std::pair<QPoint, QPoint> TLineObject::LineEnds(const TRect& r, int penWidth) const
{
    switch (LineType) {
    case TLineType::ltHorizontal: {
        // Raised by half the pen so a thick line stays centred in the box.
        const int y = r.Top + (r.Bottom - r.Top) / 2 - penWidth / 2;
        return {QPoint(r.Left, y), QPoint(r.Right, y)};
    }
    case TLineType::ltVertical: {
        const int x = r.Left + (r.Right - r.Left) / 2;
        return {QPoint(x, r.Top), QPoint(x, r.Bottom)};
    }
    case TLineType::ltDiagonalLeft: return {QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom)};
    case TLineType::ltDiagonalRight: return {QPoint(r.Right, r.Top), QPoint(r.Left, r.Bottom)};
    }
    return {};
}

void TLineObject::drawLine(QPainter& canvas, const TRect& r, int penWidth) const
{
    canvas.save();
    const TScopeExit restore([&canvas] { canvas.restore(); });
    canvas.setRenderHint(QPainter::Antialiasing, false);
    SetupPenAndBrush(canvas, penWidth);
    const auto [a, b] = LineEnds(r, penWidth);
    canvas.drawLine(a, b);
}

void TLineObject::PaintDesign()
{
    QPainter* canvas = DesignCanvasOf(*this);
    if (!canvas)
        return;
    drawLine(*canvas, DesignRect(), plat::roundHalfEvenInt(Borderwidth * Body().Zoom()));
}

void TLineObject::Render(QPainter& canvas, int resolution, const TPrintOrigin& origin, TObjectLog*)
{
    drawLine(canvas, DeviceRect(resolution, origin), MulDivInt(Borderwidth, resolution, ScreenResolution()));
}

void TLineObject::EditFormat(bool show)
{
    TShapeObject::EditFormat(false);
    TDesignerCallbacks& cb = DesignerCallbacks();
    TFormatDialogData& d = cb.FormatDialog();
    d.VisibleTabs = (d.VisibleTabs | ftBorders) & ~uint32_t(ftShape | ftFill);
    if (show)
        cb.ShowFormatDialog();
}

void TLineObject::ApplyFormat(bool repaint)
{
    TShapeObject::ApplyFormat(false);
    forceLook();
    if (repaint)
        Repaint();
}

void TLineObject::AssignFrom(TBasicObject& source)
{
    TShapeObject::AssignFrom(source);
    forceLook();
    if (auto* line = dynamic_cast<TLineObject*>(&source); line && !StyleOnly)
        LineType = line->LineType;
}

void TLineObject::AddContextMenuItems(TContextMenu& menu)
{
    menu.AddSeparator();
    TContextMenu& sub = menu.AddSubMenu(QStringLiteral("Direção da linha"));
    for (int i = 0; i < int(kLineTypeCaptions.size()); ++i) {
        QAction* a = sub.AddAction(QString::fromUtf8(kLineTypeCaptions[size_t(i)]));
        a->setCheckable(true);
        a->setChecked(int(LineType) == i);
        QObject::connect(a, &QAction::triggered, a, [this, i] {
            LineType = TLineType(i);
            // The change must be offered for saving like any other edit.
            markModified();
            Repaint();
        });
    }
}

QString TLineObject::GetEPL2Commands(const TPrintContext& context)
{
    const int resolution = context.Resolution;
    const TPrintOrigin& origin = context.Origin;
    if (LineType == TLineType::ltDiagonalLeft || LineType == TLineType::ltDiagonalRight)
        return {};
    const double t = DeviceToMm(Borderwidth, resolution);
    double x, y, w, h;
    if (LineType == TLineType::ltHorizontal) {
        x = GetX();
        y = GetY() + GetHeight() / 2 - t / 2;
        w = GetWidth();
        h = t;
    } else {
        x = GetX() + GetWidth() / 2 - t / 2;
        y = GetY();
        w = t;
        h = GetHeight();
    }
    return QStringLiteral("LO%1,%2,%3,%4\n")
        .arg(DotsField((long long)PenWidthPixels(resolution, x) + origin.X),
             DotsField((long long)PenWidthPixels(resolution, y) + origin.Y), DotsField(PenWidthPixels(resolution, w)),
             DotsField(PenWidthPixels(resolution, h)));
}

QString TLineObject::GetPPLACommands(const TPrintContext& context, const QString&)
{
    const TPrintOrigin& origin = context.Origin;
    const int mode = context.Mode;
    if (mode != 1 || LineType == TLineType::ltDiagonalLeft || LineType == TLineType::ltDiagonalRight)
        return {};
    const double t = DeviceToMm(Borderwidth, ScreenResolution());
    const TFloatRect& r = FBounds;
    double x, y0, w, h;
    if (LineType == TLineType::ltHorizontal) {
        x = r.Left;
        y0 = r.Top + (r.Bottom - r.Top) / 2;
        w = r.Right - r.Left;
        h = t;
    } else {
        x = r.Left + (r.Right - r.Left) / 2;
        y0 = r.Top;
        w = t;
        h = r.Bottom - r.Top;
    }
    const double column = origin.X + x;
    const double row = PplaRow(Body(), y0, h, origin);
    const QString rot = PplaPageRotation(Body());
    return rot + QStringLiteral("X11000") + PrinterNumber(NonNegative(row)) + PrinterNumber(NonNegative(column)) +
           QStringLiteral("l") + PrinterNumber(NonNegative(w)) + PrinterNumber(NonNegative(h)) + QStringLiteral("\r");
}

// ---- free-hand ------------------------------------------------------------------------

TFreeHandObject::TFreeHandObject(TLabelBody& body) : TShapeObject(body)
{
    ResizeBitmap();
    if (!FDrawing.isNull())
        FDrawing.fill(ColorToQColor(FillColor));
}

QString TFreeHandObject::GetDisplayName() const { return QStringLiteral("Desenho Livre"); }
bool TFreeHandObject::HitTest(double, double) { return true; }

void TFreeHandObject::ResizeBitmap()
{
    const int dpi = ScreenResolution();
    const int w = std::clamp(MmToDevice(dpi, 1.0, GetWidth()), 0, kMaxDrawingSide);
    const int h = std::clamp(MmToDevice(dpi, 1.0, GetHeight()), 0, kMaxDrawingSide);
    if (FDrawing.width() == w && FDrawing.height() == h)
        return;
    if (w == 0 || h == 0) {
        FDrawing = QImage();
        return;
    }
    QImage next(w, h, QImage::Format_RGB32);
    next.fill(Qt::white);
    if (!FDrawing.isNull()) {
        // What fits stays where it was; a grown drawing is white beyond.
        QPainter p(&next);
        p.drawImage(0, 0, FDrawing);
    }
    FDrawing = std::move(next);
}

void TFreeHandObject::ClearDrawing()
{
    if (!FDrawing.isNull()) {
        QPainter p(&FDrawing);
        p.fillRect(FDrawing.rect(), QBrush(ColorToQColor(FillColor), QtBrushStyle(FillStyle)));
    }
    markModified();
    Repaint();
}

void TFreeHandObject::SaveSize()
{
    FSavedWidth = GetWidth();
    FSavedHeight = GetHeight();
}

bool TFreeHandObject::SizeChanged() const { return GetWidth() != FSavedWidth || GetHeight() != FSavedHeight; }

pugi::xml_node TFreeHandObject::WriteXml(pugi::xml_node parent)
{
    pugi::xml_node e = TShapeObject::WriteXml(parent);
    QByteArray bmp;
    if (!FDrawing.isNull()) {
        QBuffer buf(&bmp);
        buf.open(QIODevice::WriteOnly);
        FDrawing.save(&buf, "BMP");
    }
    objprop::WriteText(e, "picture", GraphicToHex(bmp));
    return e;
}

void TFreeHandObject::ReadXml(pugi::xml_node element)
{
    TShapeObject::ReadXml(element);
    // The drawing is a coded picture, bounded by its side and allocation
    // limits rather than by the length of a text.
    const QString hex = xmlu::longText(element.child("picture"));
    if (hex.isEmpty())
        return;
    QByteArray bytes = HexToBytes(hex);
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf, "BMP");
    reader.setAllocationLimit(kDrawingAllocationLimitMb);
    const QSize declared = reader.size();
    if (!declared.isValid() || declared.width() > kMaxDrawingSide || declared.height() > kMaxDrawingSide)
        throw plat::ConversionError("Bitmap image is not valid");
    QImage img;
    if (!reader.read(&img) || img.isNull())
        throw plat::ConversionError("Bitmap image is not valid");
    FDrawing = img.convertToFormat(QImage::Format_RGB32);
}

void TFreeHandObject::PaintDesign()
{
    QPainter* canvas = DesignCanvasOf(*this);
    if (!canvas)
        return;
    canvas->save();
    const TScopeExit restore([canvas] { canvas->restore(); });
    canvas->setRenderHint(QPainter::Antialiasing, false);
    canvas->setRenderHint(QPainter::SmoothPixmapTransform, false);
    const TRect r = DesignRect();
    if (!FDrawing.isNull())
        canvas->drawImage(r.toQRect(), FDrawing);

    const QColor frame = ColorToQColor(TColor(0xFF000000));
    const auto frameRect = [&](int l, int t, int rt, int b) {
        canvas->setPen(QPen(frame, 1));
        canvas->setBrush(Qt::NoBrush);
        canvas->drawRect(QRect(l, t, std::max(0, rt - l - 1), std::max(0, b - t - 1)));
    };
    // The tool buttons keep their size at every zoom.
    const int L = r.Left, T = r.Top;
    frameRect(L, T, L + 18, T + 18);
    canvas->fillRect(QRect(L + 1, T + 1, 16, 16), Qt::white);
    canvas->setPen(QPen(Qt::black, 2));
    canvas->drawLine(L + 4, T + 13, L + 13, T + 4); // pencil
    canvas->setPen(QPen(Qt::black, 1));
    canvas->drawLine(L + 3, T + 14, L + 5, T + 14);
    frameRect(L, T + 17, L + 18, T + 35);
    canvas->fillRect(QRect(L + 1, T + 18, 16, 16), Qt::white);
    if (Eraser) {
        canvas->fillRect(QRect(L + 4, T + 22, 10, 8), QColor(230, 120, 150));
    } else {
        canvas->setPen(QPen(Qt::gray, 1));
        canvas->setBrush(Qt::NoBrush);
        canvas->drawRect(QRect(L + 4, T + 22, 9, 7));
    }
    frameRect(r.Left, r.Top, r.Right, r.Bottom);
}

void TFreeHandObject::Render(QPainter& canvas, int resolution, const TPrintOrigin& origin, TObjectLog*)
{
    if (FDrawing.isNull())
        return;
    canvas.save();
    const TScopeExit restore([&canvas] { canvas.restore(); });
    canvas.setRenderHint(QPainter::SmoothPixmapTransform, false);
    canvas.drawImage(DeviceRect(resolution, origin).toQRect(), FDrawing);
}

void TFreeHandObject::EditFormat(bool show)
{
    TShapeObject::EditFormat(false);
    TDesignerCallbacks& cb = DesignerCallbacks();
    cb.FormatDialog().VisibleTabs &= ~uint32_t(ftShape);
    if (show)
        cb.ShowFormatDialog();
}

void TFreeHandObject::ApplyFormat(bool repaint)
{
    TShapeObject::ApplyFormat(false);
    Shape = TShapeType::stRectangle;
    FillStyle = TBrushStyle::bsSolid;
    ResizeBitmap();
    if (repaint)
        Repaint();
}

void TFreeHandObject::AssignFrom(TBasicObject& source)
{
    TShapeObject::AssignFrom(source);
    Shape = TShapeType::stRectangle;
    if (auto* f = dynamic_cast<TFreeHandObject*>(&source)) {
        Eraser = f->Eraser;
        if (!StyleOnly)
            FDrawing = f->FDrawing.copy();
    }
}

void TFreeHandObject::MouseDown(TMouseButton, TShiftState, TFloatPoint p)
{
    const int dpi = ScreenResolution();
    FDrawingStarted = true;
    SaveSize();
    const double b = DeviceToMm(18, dpi);
    const bool several = severalSelected(*this);
    FOnTools = (p.X < b && p.Y < 2 * b) || several;
    if (several)
        return;
    if (FOnTools && p.Y > b)
        Eraser = !Eraser;
    if (!FOnTools)
        if (TDesignSurfaceLink* ui = surfaceOf(*this))
            ui->SetScreenCursor(Qt::CrossCursor);
    FPen = QPoint(MmToDevice(dpi, 1.0, p.X), MmToDevice(dpi, 1.0, p.Y));
}

void TFreeHandObject::BeforeMove(double& dLeft, double& dTop, double& dRight, double& dBottom)
{
    if (FOnTools || !FDrawingStarted || severalSelected(*this))
        return;
    const int dpi = ScreenResolution();
    const QPoint to = FPen + QPoint(MmToDevice(dpi, 1.0, dLeft), MmToDevice(dpi, 1.0, dTop));
    if (!FDrawing.isNull()) {
        QPainter p(&FDrawing);
        p.setRenderHint(QPainter::Antialiasing, false);
        QPen pen(ColorToQColor(Eraser ? FillColor : BorderColor));
        pen.setWidth(std::max(0, Eraser ? 2 * Borderwidth : Borderwidth));
        pen.setStyle(QtPenStyle(BorderStyle));
        p.setPen(pen);
        p.drawLine(FPen, to);
    }
    FPen = to;
    dLeft = dTop = dRight = dBottom = 0;
}

void TFreeHandObject::MouseUp(TMouseButton, TShiftState, TFloatPoint)
{
    if (SizeChanged()) {
        ResizeBitmap();
        Repaint();
    }
    FOnTools = false;
}

void TFreeHandObject::BeforeResize(double&, double&, double&, double&)
{
    TDesignSurfaceLink* ui = surfaceOf(*this);
    if (FDrawingStarted && ui && ui->ScreenCursor() == Qt::CrossCursor)
        ui->UpdateCursor();
}

void TFreeHandObject::AddContextMenuItems(TContextMenu& menu)
{
    menu.AddSeparator();
    QAction* a = menu.AddAction(QStringLiteral("Limpar imagem"));
    QObject::connect(a, &QAction::triggered, a, [this] { ClearDrawing(); });
}
