#include "UObjHelpers.h"

#include "FixedFormat.h"
#include "UFuncs.h"
#include "UPage.h"

#include <algorithm>

namespace objhelp {

QString DotsField(long long v) { return QString::number(std::max(0LL, v)); }

double PplaRow(const TLabelBody& body, double top, double height, const TPrintOrigin& origin)
{
    return body.GetLabelHeight() - height - top + origin.Y;
}

QString PplaTurnCode(int quarterTurns)
{
    static const char* const kCodes[4] = {"1", "4", "3", "2"};
    return QString::fromLatin1(kCodes[quarterTurns & 3]);
}

QString PplaPageRotation(const TLabelBody& body)
{
    return body.Document().Page().IsLandscape() ? QStringLiteral("4") : QStringLiteral("1");
}

QString EplQuoted(QString value)
{
    value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    value.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return value;
}

QString ZplFieldData(const QString& data, bool& needsHex)
{
    needsHex = data.contains(QLatin1Char('^')) || data.contains(QLatin1Char('~'));
    if (!needsHex)
        return data;
    QString out;
    out.reserve(data.size() + 8);
    for (QChar c : data) {
        if (c == QLatin1Char('^'))
            out += QStringLiteral("_5E");
        else if (c == QLatin1Char('~'))
            out += QStringLiteral("_7E");
        else if (c == QLatin1Char('_'))
            out += QStringLiteral("_5F");
        else
            out += c;
    }
    return out;
}

int32_t FontHeightPx(int32_t points, int resolution, double factor)
{
    return plat::roundHalfEvenInt(-MulDivInt(points, resolution, 72) * factor);
}

QString FieldValueTemplate(const QString& field)
{
    return QStringLiteral("[[FieldValue(\"") + field + QStringLiteral("\")]]");
}

QPainter* DesignCanvasOf(const TBasicObject& object)
{
    TDesignSurfaceLink* s = object.Body().DesignSurface();
    return s ? s->DesignCanvas() : nullptr;
}

bool DesignPrintRes(const TBasicObject& object)
{
    TDesignSurfaceLink* s = object.Body().DesignSurface();
    return s && s->DesignPrintRes();
}

void ShowPlace(TFormatDialogData& d, TBasicObject& object)
{
    d.EditedObject = &object;
    d.Anchors = object.Anchors();
    d.ObjX = object.GetX();
    d.ObjY = object.GetY();
    d.ObjWidth = object.GetWidth();
    d.ObjHeight = object.GetHeight();
}

Qt::PenStyle QtPenStyle(TPenStyle s)
{
    switch (s) {
    case TPenStyle::psDash: return Qt::DashLine;
    case TPenStyle::psDot:
    case TPenStyle::psAlternate: return Qt::DotLine;
    case TPenStyle::psDashDot: return Qt::DashDotLine;
    case TPenStyle::psDashDotDot: return Qt::DashDotDotLine;
    case TPenStyle::psClear: return Qt::NoPen;
    default: return Qt::SolidLine;
    }
}

Qt::BrushStyle QtBrushStyle(TBrushStyle s)
{
    switch (s) {
    case TBrushStyle::bsSolid: return Qt::SolidPattern;
    case TBrushStyle::bsClear: return Qt::NoBrush;
    case TBrushStyle::bsHorizontal: return Qt::HorPattern;
    case TBrushStyle::bsVertical: return Qt::VerPattern;
    case TBrushStyle::bsFDiagonal: return Qt::FDiagPattern;
    case TBrushStyle::bsBDiagonal: return Qt::BDiagPattern;
    case TBrushStyle::bsCross: return Qt::CrossPattern;
    case TBrushStyle::bsDiagCross: return Qt::DiagCrossPattern;
    }
    return Qt::SolidPattern;
}

} // namespace objhelp
