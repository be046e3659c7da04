#pragma once

// Small pieces every label object uses: the printer-data forms of values,
// the PPLA row rule, the pen and brush mapping and the query-field
// template. Kept in one place so the objects cannot drift apart.

#include "UBasicObjs.h"

#include <QPainter>
#include <QString>

namespace objhelp {

// Printer positions never go below zero: the fixed-width fields and the
// unsigned fields of the command languages cannot hold a sign. A value
// that is no number at all also gives zero.
inline double NonNegative(double v) { return v > 0 ? v : 0.0; }
// A dot count as an unsigned printer field.
QString DotsField(long long v);

// The PPLA row of an object's lower edge: rows count upward from the
// label's lower edge, so the row is the label height less the object's
// bottom (its top plus its height), shifted by the origin.
double PplaRow(const TLabelBody& body, double top, double height, const TPrintOrigin& origin);
// The PPLA rotation code of a figure turned by quarter turns clockwise
// (0..3).
QString PplaTurnCode(int quarterTurns);
// The PPLA rotation code of a figure that turns with the page.
QString PplaPageRotation(const TLabelBody& body);

// EPL2 quoted data: backslash and quote escaped (control bytes are the
// caller's to drop first).
QString EplQuoted(QString value);
// ZPL II field data: a value holding the command prefixes is sent in hex
// form (^FH), so data can never start or end a command; the hex indicator
// itself is escaped only then.
QString ZplFieldData(const QString& data, bool& needsHex);

// The character height in pixels of a point size, in the platform's
// negative form.
int32_t FontHeightPx(int32_t points, int resolution, double factor);

// The template that evaluates to one query field's value.
QString FieldValueTemplate(const QString& field);

// The design canvas of an object's surface; null when there is none or
// it is not painting.
QPainter* DesignCanvasOf(const TBasicObject& object);
// Whether the surface renders at the printer's resolution (a print
// preview), in which case evaluated values are kept after drawing.
bool DesignPrintRes(const TBasicObject& object);

// Puts the object and its place (rectangle and anchors) into the format
// dialog's position page.
void ShowPlace(TFormatDialogData& d, TBasicObject& object);

Qt::PenStyle QtPenStyle(TPenStyle s);
Qt::BrushStyle QtBrushStyle(TBrushStyle s);

} // namespace objhelp
