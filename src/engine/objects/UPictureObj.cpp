#include "UPictureObj.h"

#include "Cp1252.h"
#include "UDesignerCallbacks.h"
#include "UObjHelpers.h"
#include "UScript.h"
#include "UXmlUtils.h"
#include "pelmZebraUtils.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QTransform>

#include <cmath>

using namespace objhelp;

namespace {

// Spaces and control characters at both ends go; a value read from a
// database often carries a trailing blank or line end.
QString trimControl(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= 0x20)
        ++b;
    while (e > b && s[e - 1].unicode() <= 0x20)
        --e;
    return s.mid(b, e - b);
}

QString pt(const QPoint& p) { return QStringLiteral("%1 %2").arg(p.x()).arg(p.y()); }

} // namespace

TPictureObject::TPictureObject(TLabelBody& body) : TShapeObject(body) { FillStyle = TBrushStyle::bsClear; }

QString TPictureObject::GetDisplayName() const { return QStringLiteral("Imagem"); }

void TPictureObject::SetPicture(const TPicture& picture)
{
    FPicture = picture;
    FWorkBitmap = QImage();
}

void TPictureObject::ClearPicture()
{
    FPicture.Clear();
    FWorkBitmap = QImage();
}

pugi::xml_node TPictureObject::WriteXml(pugi::xml_node parent)
{
    using namespace objprop;
    pugi::xml_node e = TShapeObject::WriteXml(parent);
    WriteBool(e, "proportional", Proportional);
    WriteBool(e, "realsize", RealSize);
    WriteBool(e, "center", Center);
    WriteBool(e, "picture-from-db", PictureFromDB);
    WriteCData(e, "picture-db-field", PictureDBField);
    WriteBool(e, "picture-from-script", PictureFromScript);
    WriteCData(e, "picture-script", PictureScript);
    pugi::xml_node p = e.append_child("picture");
    xmlu::setAttrInt(p, "type", int(FPicture.Type()));
    if (FPicture.HasGraphic())
        p.text().set(GraphicToHex(FPicture.Bytes()).toLatin1().constData());
    return e;
}

void TPictureObject::ReadXml(pugi::xml_node e)
{
    using namespace objprop;
    TShapeObject::ReadXml(e);
    Proportional = ReadBool(e, "proportional", false);
    RealSize = ReadBool(e, "realsize", false);
    Center = ReadBool(e, "center", false);
    PictureFromDB = ReadBool(e, "picture-from-db", false);
    PictureDBField = ReadText(e, "picture-db-field", QString());
    PictureFromScript = ReadBool(e, "picture-from-script", false);
    PictureScript = ReadText(e, "picture-script", QString());
    const pugi::xml_node p = e.child("picture");
    if (!p)
        return;
    const int type = xmlu::attrInt(p, "type", 0);
    const QString hex = xmlu::longText(p);
    if (hex.isEmpty())
        return;
    const QByteArray bytes = HexToBytes(hex);
    if (type < 1 || type > 6)
        return;
    TPicture picture;
    picture.LoadFromBytes(bytes, TGraphicType(type));
    SetPicture(picture);
}

bool TPictureObject::FitPicture(const TRect& rect, TFit& fit) const
{
    const int pw = FPicture.Width(), ph = FPicture.Height();
    if (pw <= 0 || ph <= 0)
        return false;
    TRect r{rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1};
    // A rectangle with no inside after the inset has nothing to draw into
    // (and its ratio would divide by zero).
    if (r.Width() <= 0 || r.Height() <= 0)
        return false;
    const bool quarter = Rotation == TRotationAngle::ra90 || Rotation == TRotationAngle::ra270;
    const float a = quarter ? float(ph) / float(pw) : float(pw) / float(ph);
    if (Proportional) {
        const int rw = r.Width(), rh = r.Height();
        if (double(rw) / rh > double(a)) {
            const int nw = int(std::trunc(double(rh) * double(a)));
            if (Center)
                r.Left += rw / 2 - nw / 2;
            r.Right = r.Left + nw;
        } else {
            const int nh = int(std::trunc(double(rw) / double(a)));
            if (Center)
                r.Top += rh / 2 - nh / 2;
            r.Bottom = r.Top + nh;
        }
        if (r.Width() <= 0 || r.Height() <= 0)
            return false;
    }
    fit.Rect = r;
    const int L = r.Left, T = r.Top, R = r.Right, B = r.Bottom;
    switch (Rotation) {
    case TRotationAngle::raZero: fit.Points = {QPoint(L, T), QPoint(R, T), QPoint(L, B)}; break;
    case TRotationAngle::ra90: fit.Points = {QPoint(L, B), QPoint(L, T), QPoint(R, B)}; break;
    case TRotationAngle::ra180: fit.Points = {QPoint(R, B), QPoint(L, B), QPoint(R, T)}; break;
    case TRotationAngle::ra270: fit.Points = {QPoint(R, T), QPoint(R, B), QPoint(L, T)}; break;
    }
    return true;
}

void TPictureObject::DrawPicture(QPainter& canvas, const TRect& rect, TObjectLog* log)
{
    TFit fit;
    if (!FitPicture(rect, fit))
        return;
    const TRect& r = fit.Rect;
    canvas.save();
    // Stretched pictures are drawn pixel by pixel, as the printers get them.
    canvas.setRenderHint(QPainter::SmoothPixmapTransform, false);
    canvas.setRenderHint(QPainter::Antialiasing, false);
    if (Rotation == TRotationAngle::raZero) {
        canvas.drawImage(r.toQRect(), FPicture.Image());
        canvas.restore();
        if (log)
            log->LogChild(QStringLiteral("Zero Rotation"),
                          QStringLiteral("%1 %2 %3 %4").arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom));
        return;
    }
    if (log)
        log->LogChild(RotationAngleName(Rotation), QString());
    const int pw = FPicture.Width(), ph = FPicture.Height();
    if (FWorkBitmap.isNull()) {
        QImage work(pw, ph, QImage::Format_RGB32);
        work.fill(Qt::white);
        QPainter p(&work);
        p.drawImage(0, 0, FPicture.Image());
        p.end();
        FWorkBitmap = std::move(work);
    }
    if (log)
        for (int i = 0; i < 3; ++i)
            log->LogChild(QStringLiteral("Pt %1").arg(i), pt(fit.Points[size_t(i)]));
    const QPoint& p0 = fit.Points[0];
    const QPoint& p1 = fit.Points[1];
    const QPoint& p2 = fit.Points[2];
    const QTransform t((p1.x() - p0.x()) / double(pw), (p1.y() - p0.y()) / double(pw), (p2.x() - p0.x()) / double(ph),
                       (p2.y() - p0.y()) / double(ph), p0.x(), p0.y());
    canvas.setTransform(t, true);
    canvas.drawImage(0, 0, FWorkBitmap);
    canvas.restore();
}

void TPictureObject::PaintDesign()
{
    TShapeObject::PaintDesign();
    QPainter* canvas = DesignCanvasOf(*this);
    if (!canvas || !HasDrawable())
        return;
    DrawPicture(*canvas, DesignRect(), nullptr);
}

void TPictureObject::Render(QPainter& canvas, int resolution, const TPrintOrigin& origin, TObjectLog* log)
{
    TShapeObject::Render(canvas, resolution, origin, log);
    if (!HasDrawable())
        return;
    DrawPicture(canvas, DeviceRect(resolution, origin), log);
    if (PictureFromDB && !DesignPrintRes(*this))
        ClearPicture();
}

QString TPictureObject::ResolvePicturePath(const QString& value) const
{
    const QString path = trimControl(value);
    if (path.isEmpty())
        return {};
    if (QDir::isAbsolutePath(path))
        return QDir::cleanPath(path);
    const QString labelFile = Body().Document().FileName;
    if (labelFile.isEmpty())
        return {};
    return QDir::cleanPath(QFileInfo(labelFile).absoluteDir().filePath(path));
}

void TPictureObject::PrepareForPrint(TScripting& scripting, TObjectLog* log)
{
    if (!PictureFromDB && !PictureFromScript)
        return;
    const QString tmpl = PictureFromDB ? FieldValueTemplate(PictureDBField) : PictureScript;
    const QString value = scripting.Evaluate(tmpl);
    if (log)
        log->LogChild(tmpl, value);
    const QString path = ResolvePicturePath(value);
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        ClearPicture();
        if (log)
            log->LogChild(QStringLiteral("Path não existe!"), QString());
        return;
    }
    try {
        TPicture picture;
        picture.LoadFromFile(path);
        SetPicture(picture);
    } catch (const EInvalidGraphic& e) {
        ClearPicture();
        if (log)
            log->LogChild(QStringLiteral("Exceção: EInvalidGraphic"), QString::fromUtf8(e.what()));
    } catch (const std::exception& e) {
        ClearPicture();
        if (log)
            log->LogChild(QStringLiteral("Exceção: Exception"), QString::fromUtf8(e.what()));
    }
}

void TPictureObject::EditFormat(bool show)
{
    const int sdpi = ScreenResolution();
    RealSize = FPicture.HasGraphic() && DeviceToMm(FPicture.Width(), sdpi) == GetWidth() &&
               DeviceToMm(FPicture.Height(), sdpi) == GetHeight();
    TShapeObject::EditFormat(false);
    TDesignerCallbacks& cb = DesignerCallbacks();
    TFormatDialogData& d = cb.FormatDialog();
    d.VisibleTabs = (d.VisibleTabs | ftPicture) & ~uint32_t(ftShape);
    d.Center = Center;
    d.Proportional = Proportional;
    d.RealSize = RealSize;
    d.PictureFromDB = PictureFromDB;
    d.PictureDBField = PictureDBField;
    d.PictureFromScript = PictureFromScript;
    d.PictureScript = PictureScript;
    d.Picture.Clear();
    d.Picture = FPicture;
    if (show && cb.ShowFormatDialog())
        d.Picture.Clear();
}

void TPictureObject::ApplyFormat(bool repaint)
{
    TShapeObject::ApplyFormat(false);
    const TFormatDialogData& d = DesignerCallbacks().FormatDialog();
    const bool changed = d.PictureFromDB != PictureFromDB || d.PictureDBField != PictureDBField ||
                         d.PictureFromScript != PictureFromScript || d.PictureScript != PictureScript ||
                         (!PictureFromDB && !PictureFromScript);
    Center = d.Center;
    Proportional = d.Proportional;
    RealSize = d.RealSize;
    PictureFromDB = d.PictureFromDB;
    PictureDBField = d.PictureDBField;
    PictureFromScript = d.PictureFromScript;
    PictureScript = d.PictureScript;
    if (changed)
        SetPicture(d.Picture);
    if (RealSize && FPicture.HasGraphic()) {
        const int sdpi = ScreenResolution();
        SetWidth(DeviceToMm(FPicture.Width(), sdpi));
        SetHeight(DeviceToMm(FPicture.Height(), sdpi));
    }
    if (repaint)
        Repaint();
}

void TPictureObject::AssignFrom(TBasicObject& source)
{
    const TShapeType shape = Shape;
    TShapeObject::AssignFrom(source);
    if (StyleOnly)
        Shape = shape;
    auto* s = dynamic_cast<TPictureObject*>(&source);
    if (!s)
        return;
    Proportional = s->Proportional;
    Center = s->Center;
    // Pasting a style keeps this object's own picture, its source and its
    // size rule: they are content, not look.
    if (StyleOnly)
        return;
    SetPicture(s->FPicture);
    RealSize = s->RealSize;
    PictureFromDB = s->PictureFromDB;
    PictureDBField = s->PictureDBField;
    PictureFromScript = s->PictureFromScript;
    PictureScript = s->PictureScript;
}

void TPictureObject::AddContextMenuItems(TContextMenu& menu)
{
    menu.AddSeparator();
    QAction* center = menu.AddAction(QStringLiteral("Centralizada"));
    center->setCheckable(true);
    center->setChecked(Center);
    // Either toggle is an edit of the label like any other: it must be
    // offered for saving.
    QObject::connect(center, &QAction::triggered, center, [this, center] {
        Center = center->isChecked();
        DesignerCallbacks().SetModified(true);
        Repaint();
    });
    QAction* prop = menu.AddAction(QStringLiteral("Proporcional"));
    prop->setCheckable(true);
    prop->setChecked(Proportional);
    QObject::connect(prop, &QAction::triggered, prop, [this, prop] {
        Proportional = prop->isChecked();
        DesignerCallbacks().SetModified(true);
        Repaint();
    });
}

TMonoRows TPictureObject::EplMonoRows(int resolution)
{
    if (!FPicture.HasGraphic())
        return {};
    const int w = MmToDevice(resolution, 1, GetWidth());
    const int h = MmToDevice(resolution, 1, GetHeight());
    // An empty rectangle has nothing to print; a huge one (a damaged file)
    // is refused before its canvas is allocated.
    if (w <= 0 || h <= 0 || qint64(w) * h > TPicture::kMaxPixels)
        return {};
    QImage work(w, h, QImage::Format_RGB888);
    if (work.isNull())
        return {};
    work.fill(Qt::white);
    {
        // Drawn at the canvas' corner; the object's place goes back also
        // when drawing fails.
        const TFloatRect saved = FBounds;
        TScopeExit restore([this, saved] { FBounds = saved; });
        TBasicObject::SetX(0);
        TBasicObject::SetY(0);
        QPainter p(&work);
        Render(p, resolution, ZeroOrigin(), nullptr);
    }
    return BitmapToMonoRows(work);
}

QString TPictureObject::EplGraphicHeader(const TMonoRows& rows, const TPrintContext& context) const
{
    if (rows.rows == 0)
        return {};
    const int resolution = context.Resolution;
    const TPrintOrigin& origin = context.Origin;
    const long long x = std::max(0LL, (long long)PenWidthPixels(resolution, GetX()) + origin.X);
    const long long y = std::max(0LL, (long long)PenWidthPixels(resolution, GetY()) + origin.Y);
    // The row count is that of the data sent: the encoder pads the picture
    // to whole bytes down the page as well, and the printer reads exactly
    // bytes-per-row times rows bytes before the next command.
    return QStringLiteral("GW%1,%2,%3,%4,").arg(x).arg(y).arg(rows.bytesPerRow).arg(rows.rows);
}

QString TPictureObject::GetEPL2Commands(const TPrintContext& context)
{
    const TMonoRows rows = EplMonoRows(context.Resolution);
    const QString header = EplGraphicHeader(rows, context);
    if (header.isEmpty())
        return {};
    QByteArray out = header.toLatin1();
    out += rows.data;
    out += '\n';
    // Each byte travels as the character whose 1252 code it is.
    return plat::fromCp1252(out);
}

QString TPictureObject::GetPPLACommands(const TPrintContext& context, const QString& graphicName)
{
    const TPrintOrigin& origin = context.Origin;
    const int mode = context.Mode;
    if (mode != 1 || !HasDrawable())
        return {};
    const double row = PplaRow(Body(), GetY(), GetHeight(), origin);
    const double column = GetX() + origin.X;
    return QStringLiteral("1Y11000") + PrinterNumber(NonNegative(row)) + PrinterNumber(NonNegative(column)) +
           objprop::DropControlChars(graphicName) + QStringLiteral("\r");
}
