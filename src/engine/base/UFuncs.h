#pragma once

// Routines shared by the label programs: unit conversions, the fixed file
// number format, thermal-printer text helpers, geometry, folders, the
// message box, hex coding of pictures and multi-line text drawing.

#include "MessageBox.h"
#include "UConst.h"
#include "UTypes.h"

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <exception>

class QIODevice;
class QPainter;
class QDateTime;
class QFontMetrics;

// ---- Conversions (25.3981692 mm per inch; halves round to even) ----------

int32_t MmToDevice(int dpi, double zoom, double mm);
double DeviceToMm(int pixels, int dpi);
// Printer dot sizes: never less than 2 dots.
int32_t PenWidthPixels(int dpi, double mm);
QPoint MmPointToDevice(const TFloatPoint& p, int dpi, double zoom);
TRect MmRectToDevice(const TFloatRect& r, int dpi, double zoom);
TFloatPoint DevicePointToMm(int x, int y, int dpi);
// Design pixels to device pixels through the print origin: each side
// MulDiv(side + design offset, deviceDpi, designDpi) + device offset.
TRect ScaleRectToDevice(const TRect& designRect, int designDpi, int deviceDpi, const TPrintOrigin& origin);
// ---- Numbers and texts ------------------------------------------------------

// Fixed notation, 15 significant digits, 7 decimals, ".": 210 gives
// "210.0000000".
QString FloatToText(double value);
// A number with "." as separator; anything else (empty, "1,5", "inf",
// "nan", hex) throws plat::ConversionError.
double TextToFloat(const QString& text);
// Pattern "000.0" (halves away from zero) with the "." removed: 12.34
// gives "0123", 5 gives "0050".
QString PrinterNumber(double value);
// 0-9 the digit, 10-24 "A"-"O"; below 0 "0", above 24 "O".
QChar PrinterCodeChar(int n);
// Estimated printed width in millimetres of a text in the printers'
// resident font: size / 18 * multiplier * sum(width - 2.29).
double PrinterTextWidth(const QString& text, double fontSize, double multiplier);
// The printer bytes of a text: code page 1252, every code 128-255
// replaced through HighCharacterMap.
QByteArray MapHighCharacter(const QString& text);
QByteArray MapHighCharacter(const QByteArray& cp1252);
bool IsAllDigits(const QString& text);
// In place: every character other than 0-9, A-Z and "_" becomes "_".
void SanitizeIdentifier(QString& text);
// Upper case of a + "_" + b; no "_" when either is empty.
QString JoinUpper(const QString& a, const QString& b);
int CountChar(const QString& text, QChar ch);
void AppendOrPrepend(QString& target, const QString& text, bool prepend);
// Pieces between delimiters; inner empty pieces stay, a trailing empty
// piece does not: "a;;b" gives 3 pieces, "a;" 1, "" none.
TParsedString SplitToParsedString(const QString& text, const QString& delimiter);
// The lines of a stored text: a line break is CR LF, a lone CR or a lone
// LF (texts keep the line ends they were stored with). A trailing empty
// line does not count: "a\r\nb" and "a\nb" give 2 lines, "a\r" 1.
QStringList TextLines(const QString& text);
// The same text with every line break as one CR.
QString CrLineBreaks(const QString& text);
// The text on one line: every line break becomes a blank.
QString JoinedTextLines(const QString& text);
// Left and right of the first delimiter; without one the left part is
// empty and the right part is the whole text.
void SplitAtFirst(const QString& text, const QString& delimiter, QString& left, QString& right);

inline int IfThenInt(bool c, int t, int f) { return c ? t : f; }
inline QString IfThenStr(bool c, const QString& t, const QString& f) { return c ? t : f; }
inline double IfThenFloat(bool c, double t, double f) { return c ? t : f; }
inline bool InRangeInt(int v, int min, int max) { return min <= v && v <= max; }
inline bool InRangeFloat(double v, double min, double max) { return min <= v && v <= max; }
int EnsureRangeInt(int v, int min, int max);
double EnsureRangeFloat(double v, double min, double max);

// The multiple of step nearest to value towards zero. A step of 0 or less
// (a damaged grid setting) leaves the value as it is.
double SnapToStep(double value, double step);
// The next multiple of n at or above v (n of 0 or less: v).
int RoundUpToMultiple(int v, int n);
// Hue (degrees), saturation and value (percent) of 0x00BBGGRR; a grey
// has hue 300.
void ColorToHsv(uint32_t color, double& hue, double& saturation, double& value);
// An object's identity as upper-case hex without leading zeros.
QString ObjectIdText(const void* object);

// A failure's message as a user reads it. A few messages keep the
// platform's English words inside the engine, where callers and stored
// behaviour know them (the conversion errors of a damaged file, the
// barcode engine's refusal of a value); shown to a user they read in
// Portuguese. Every other message comes back unchanged.
QString UserMessage(const QString& message);
QString UserMessage(const std::exception& e);

// The delimited list form: items joined by `delimiter`; an item holding a
// blank, a control character, the delimiter or the quote is quoted with
// inner quotes doubled; one empty item is two quotes, no items nothing.
QString ToDelimitedText(const QStringList& items, QChar delimiter, QChar quote);
// The reverse; an unquoted item also ends at a blank.
QStringList FromDelimitedText(const QString& text, QChar delimiter, QChar quote);

// "yyyy-mm-dd hh:nn:ss" with "-" and ":" whatever the locale.
QString FormatModificationDate(const QDateTime& when);

// ---- Geometry -----------------------------------------------------------------

TMargins MakeMargins(double left, double right, double top, double bottom);
TFloatPoint MakeFloatPoint(double x, double y);
TFloatRect MakeFloatRect(double left, double top, double right, double bottom);
// Sides snapped with SnapToStep; a rectangle that became narrower (lower)
// than one step gets right = left + step (bottom = top + step). Steps of
// 0 or less leave that direction unchanged.
TFloatRect SnapRectToGrid(const TFloatRect& r, double stepX, double stepY);
// Corners clockwise from top-left.
std::array<QPoint, 4> RectToPolygon(const TRect& r);
std::array<TFloatPoint, 4> RectToPolygon(const TFloatRect& r);
TFloatRect CenteredSquareMm(const TFloatRect& r);
TRect CenteredSquarePx(const TRect& r);
// Overlapping or touching.
bool RectsIntersect(const TRect& a, const TRect& b);
bool FloatRectsIntersect(const TFloatRect& a, const TFloatRect& b);
// (Right - Width div 2, Bottom - Height div 2).
QPoint RectCenter(const TRect& r);
// a * b / c rounded as Windows MulDiv does (-1 when c is 0).
int32_t MulDivInt(int32_t a, int32_t b, int32_t c);
double ScaleFloat(double value, double a, double b);

// ---- Folders and shell -----------------------------------------------------------

inline constexpr int CSIDL_PERSONAL = 0x0005;
inline constexpr int CSIDL_APPDATA = 0x001A;
inline constexpr int CSIDL_LOCAL_APPDATA = 0x001C;
inline constexpr int CSIDL_COMMON_APPDATA = 0x0023;
inline constexpr int CSIDL_FLAG_CREATE = 0x8000;
// The folder standing for a Windows special folder, without trailing "/";
// CSIDL_FLAG_CREATE creates it. Empty for folders this system lacks.
QString GetSpecialFolderPath(int csidl);
// The first-run copy for the program-wide folders (see plat::
// copyDataFolderOnFirstRun); done by the start-up already.
bool CopyDataFolderOnFirstRun();
bool OpenWithShell(const QString& fileOrUrl);

// ---- Message box -------------------------------------------------------------------

// A modal box through plat::messageBoxHandler(); returns the Windows
// result code. With captionFromIcon the caption comes from the icon:
// "Erro", "Confirmação", "Atenção", "Informação", or empty.
int ShowMessageBox(const QString& text, const QString& caption, unsigned icon, unsigned buttons = plat::MB_OK,
                   unsigned defaultButton = plat::MB_DEFBUTTON1, unsigned flags = 0, bool captionFromIcon = true);
QString CaptionForIcon(unsigned icon);

// ---- Hex coding of pictures ------------------------------------------------------------

// Two upper-case hex digits per byte, in order.
QString GraphicToHex(const QByteArray& bytes);
// Pairs of hex digits to bytes (an odd last digit is ignored) written to
// the stream, which is then rewound. A pair that is not hex throws
// plat::ConversionError.
void HexToStream(const QString& hex, QIODevice& stream);
QByteArray HexToBytes(const QString& hex);

// ---- Text drawing ------------------------------------------------------------------------

inline constexpr unsigned DT_TOP = 0x0, DT_LEFT = 0x0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4,
                          DT_BOTTOM = 0x8, DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20;

// The lines DrawTextInRect draws: trimmed, split at line breaks (TextLines),
// single line or word-wrapped at blanks and , - . : ; to `available` pixels as
// measured with the painter's font.
QStringList WrapTextLines(const QString& text, const QFontMetrics& metrics, int available, unsigned format);
// Draws a multi-line text in the rectangle with the painter's font,
// turned counter-clockwise by the rotation, aligned by the format flags
// and clipped to the rectangle.
void DrawTextInRect(const QString& text, QPainter& canvas, const TRect& rect, TRotationAngle rotation, unsigned format);
