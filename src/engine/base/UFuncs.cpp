#include "UFuncs.h"

#include "AppFolders.h"
#include "Cp1252.h"
#include "FixedFormat.h"
#include "UConst.h"

#include <QDateTime>
#include <QDir>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QIODevice>
#include <QPainter>
#include <QStandardPaths>
#include <QtDebug>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

// ---- Conversions ------------------------------------------------------------

int32_t MmToDevice(int dpi, double zoom, double mm)
{
    return plat::roundHalfEvenInt(mm * dpi / kMmPerInch * zoom);
}

double DeviceToMm(int pixels, int dpi)
{
    return pixels * kMmPerInch / dpi;
}

int32_t PenWidthPixels(int dpi, double mm)
{
    const int32_t px = plat::roundHalfEvenInt(mm * dpi / kMmPerInch);
    return px < 2 ? 2 : px;
}

QPoint MmPointToDevice(const TFloatPoint& p, int dpi, double zoom)
{
    return QPoint(MmToDevice(dpi, zoom, p.X), MmToDevice(dpi, zoom, p.Y));
}

TRect MmRectToDevice(const TFloatRect& r, int dpi, double zoom)
{
    const QPoint tl = MmPointToDevice({r.Left, r.Top}, dpi, zoom);
    const QPoint br = MmPointToDevice({r.Right, r.Bottom}, dpi, zoom);
    return {tl.x(), tl.y(), br.x(), br.y()};
}

TFloatPoint DevicePointToMm(int x, int y, int dpi)
{
    return {DeviceToMm(x, dpi), DeviceToMm(y, dpi)};
}

TRect ScaleRectToDevice(const TRect& r, int designDpi, int deviceDpi, const TPrintOrigin& o)
{
    return {
        plat::mulDiv(r.Left + o.Left, deviceDpi, designDpi) + o.X,
        plat::mulDiv(r.Top + o.Top, deviceDpi, designDpi) + o.Y,
        plat::mulDiv(r.Right + o.Left, deviceDpi, designDpi) + o.X,
        plat::mulDiv(r.Bottom + o.Top, deviceDpi, designDpi) + o.Y,
    };
}

// ---- Numbers and texts ------------------------------------------------------

QString FloatToText(double value)
{
    if (!std::isfinite(value) || std::fabs(value) < 1e8)
        return plat::formatFixedQ(value, 7);
    // Beyond 15 significant digits the text holds zeros, not the binary
    // value's noise.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    const std::string sci(buf, r.ptr);
    const size_t e = sci.find('e');
    const int exp = std::atoi(sci.c_str() + e + 1);
    const bool neg = sci[0] == '-';
    std::string digits;
    for (size_t i = neg ? 1 : 0; i < e; ++i)
        if (sci[i] != '.')
            digits.push_back(sci[i]);
    if (exp >= 15) {
        std::string m = digits.substr(0, 1) + "." + digits.substr(1);
        return QString::fromLatin1((neg ? "-" : "") + m + "E+" + std::to_string(exp));
    }
    std::string intPart = digits.substr(0, static_cast<size_t>(exp) + 1);
    std::string frac = digits.substr(static_cast<size_t>(exp) + 1);
    frac.resize(7, '0');
    return QString::fromLatin1((neg ? "-" : "") + intPart + "." + frac.substr(0, 7));
}

double TextToFloat(const QString& text)
{
    auto v = plat::parseDouble(text, '.');
    if (!v)
        throw plat::ConversionError(("'" + text + "' is not a valid floating point value").toStdString());
    return *v;
}

namespace {

// Fixed notation rounded half away from zero on the value's exact decimal
// expansion, as the printers' number pattern does (0.25 gives 0.3).
std::string fixedHalfAway(double v, int decimals)
{
    if (!std::isfinite(v))
        v = 0;
    char buf[512];
    auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::fixed, decimals + 30);
    std::string s(buf, r.ptr);
    const size_t dot = s.find('.');
    std::string keep = s.substr(0, dot + 1 + static_cast<size_t>(decimals));
    if (decimals == 0)
        keep.pop_back();
    const bool up = s[dot + 1 + static_cast<size_t>(decimals)] >= '5';
    if (up) {
        int i = static_cast<int>(keep.size()) - 1;
        for (; i >= 0; --i) {
            if (keep[static_cast<size_t>(i)] == '.')
                continue;
            if (keep[static_cast<size_t>(i)] == '9') {
                keep[static_cast<size_t>(i)] = '0';
                continue;
            }
            ++keep[static_cast<size_t>(i)];
            break;
        }
        if (i < 0)
            keep.insert(keep.begin(), '1');
    }
    const bool zero = keep.find_first_not_of("0.") == std::string::npos;
    return (v < 0 && !zero ? "-" : "") + keep;
}

} // namespace

QString PrinterNumber(double value)
{
    std::string s = fixedHalfAway(value, 1);
    const bool neg = !s.empty() && s[0] == '-';
    if (neg)
        s.erase(0, 1);
    const size_t dot = s.find('.');
    if (dot < 3)
        s.insert(0, 3 - dot, '0');
    s.erase(s.find('.'), 1);
    return QString::fromLatin1((neg ? "-" : "") + s);
}

QChar PrinterCodeChar(int n)
{
    if (n < 0)
        return u'0';
    if (n <= 9)
        return QChar(u'0' + n);
    if (n <= 24)
        return QChar(55 + n);
    return u'O';
}

double PrinterTextWidth(const QString& text, double fontSize, double multiplier)
{
    double sum = 0;
    for (char c : plat::toCp1252(text))
        sum += PrinterCharWidths[static_cast<unsigned char>(c)] - 2.29;
    return fontSize / 18.0 * multiplier * sum;
}

QByteArray MapHighCharacter(const QByteArray& cp1252)
{
    QByteArray out = cp1252;
    for (char& c : out) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 128)
            c = static_cast<char>(HighCharacterMap[b - 128]);
    }
    return out;
}

QByteArray MapHighCharacter(const QString& text)
{
    return MapHighCharacter(plat::toCp1252(text));
}

bool IsAllDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

void SanitizeIdentifier(QString& text)
{
    for (QChar& c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || c == u'_'))
            c = u'_';
}

QString JoinUpper(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return (a + b).toUpper();
    return (a + u'_' + b).toUpper();
}

int CountChar(const QString& text, QChar ch)
{
    return static_cast<int>(text.count(ch));
}

void AppendOrPrepend(QString& target, const QString& text, bool prepend)
{
    if (prepend)
        target.prepend(text);
    else
        target.append(text);
}

TParsedString SplitToParsedString(const QString& text, const QString& delimiter)
{
    TParsedString r;
    if (delimiter.isEmpty()) {
        if (!text.isEmpty())
            r.Strings.append(text);
    } else {
        qsizetype start = 0;
        for (;;) {
            const qsizetype at = text.indexOf(delimiter, start);
            if (at < 0) {
                if (start < text.size())
                    r.Strings.append(text.mid(start));
                break;
            }
            r.Strings.append(text.mid(start, at - start));
            start = at + delimiter.size();
        }
    }
    r.Count = static_cast<int32_t>(r.Strings.size());
    return r;
}

QString CrLineBreaks(const QString& text)
{
    if (!text.contains(u'\n'))
        return text;
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    out.replace(u'\n', u'\r');
    return out;
}

QStringList TextLines(const QString& text)
{
    return SplitToParsedString(CrLineBreaks(text), QStringLiteral("\r")).Strings;
}

QString JoinedTextLines(const QString& text)
{
    QString out = CrLineBreaks(text);
    out.replace(u'\r', u' ');
    return out;
}

void SplitAtFirst(const QString& text, const QString& delimiter, QString& left, QString& right)
{
    const qsizetype at = delimiter.isEmpty() ? -1 : text.indexOf(delimiter);
    if (at < 0) {
        left.clear();
        right = text;
        return;
    }
    left = text.left(at);
    right = text.mid(at + delimiter.size());
}

int EnsureRangeInt(int v, int min, int max)
{
    return v < min ? min : (v > max ? max : v);
}

double EnsureRangeFloat(double v, double min, double max)
{
    return v < min ? min : (v > max ? max : v);
}

double SnapToStep(double value, double step)
{
    if (!(step > 0))
        return value;
    return step * std::trunc(value / step);
}

int RoundUpToMultiple(int v, int n)
{
    if (n <= 0)
        return v;
    const int rem = v % n;
    if (rem == 0)
        return v;
    return rem > 0 ? v + (n - rem) : v - rem;
}

void ColorToHsv(uint32_t color, double& hue, double& saturation, double& value)
{
    const int r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
    const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
    value = mx * 100.0 / 255.0;
    saturation = mx == 0 ? 0.0 : (mx - mn) * 100.0 / mx;
    if (saturation == 0) {
        hue = 300;
        return;
    }
    const double d = mx - mn;
    double h;
    if (r == mx)
        h = (g - b) / d;
    else if (g == mx)
        h = 2 + (b - r) / d;
    else
        h = 4 + (r - g) / d;
    h *= 60;
    if (h < 0)
        h += 360;
    hue = h;
}

QString ObjectIdText(const void* object)
{
    return QString::number(reinterpret_cast<quintptr>(object), 16).toUpper();
}

QString ToDelimitedText(const QStringList& items, QChar delimiter, QChar quote)
{
    if (items.size() == 1 && items[0].isEmpty())
        return QString(2, quote);
    QString out;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString& s = items[i];
        bool needsQuote = false;
        for (QChar c : s)
            needsQuote = needsQuote || c.unicode() <= u' ' || c == delimiter || c == quote;
        if (i > 0)
            out += delimiter;
        if (needsQuote) {
            QString q = s;
            q.replace(quote, QString(2, quote));
            out += quote + q + quote;
        } else {
            out += s;
        }
    }
    return out;
}

QStringList FromDelimitedText(const QString& text, QChar delimiter, QChar quote)
{
    QStringList out;
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto blank = [&](qsizetype k) { return k < n && text[k].unicode() >= 1 && text[k].unicode() <= u' '; };
    while (blank(i))
        ++i;
    while (i < n) {
        QString item;
        if (text[i] == quote) {
            ++i;
            for (; i < n; ++i) {
                if (text[i] == quote) {
                    if (i + 1 < n && text[i + 1] == quote) {
                        item += quote;
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i];
            }
        } else {
            const qsizetype start = i;
            while (i < n && text[i].unicode() > u' ' && text[i] != delimiter)
                ++i;
            item = text.mid(start, i - start);
        }
        out.append(item);
        while (blank(i))
            ++i;
        if (i < n && text[i] == delimiter) {
            if (i + 1 == n)
                out.append(QString());
            do
                ++i;
            while (blank(i));
        }
    }
    return out;
}

QString FormatModificationDate(const QDateTime& when)
{
    const QDate d = when.date();
    const QTime t = when.time();
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(), t.hour(), t.minute(),
                             t.second());
}

// ---- Geometry -----------------------------------------------------------------

TMargins MakeMargins(double left, double right, double top, double bottom)
{
    return {left, right, top, bottom};
}

TFloatPoint MakeFloatPoint(double x, double y)
{
    return {x, y};
}

TFloatRect MakeFloatRect(double left, double top, double right, double bottom)
{
    return {left, top, right, bottom};
}

TFloatRect SnapRectToGrid(const TFloatRect& r, double stepX, double stepY)
{
    TFloatRect s = r;
    if (stepX > 0) {
        s.Left = SnapToStep(r.Left, stepX);
        s.Right = SnapToStep(r.Right, stepX);
        if (s.Right - s.Left < stepX)
            s.Right = s.Left + stepX;
    }
    if (stepY > 0) {
        s.Top = SnapToStep(r.Top, stepY);
        s.Bottom = SnapToStep(r.Bottom, stepY);
        if (s.Bottom - s.Top < stepY)
            s.Bottom = s.Top + stepY;
    }
    return s;
}

std::array<QPoint, 4> RectToPolygon(const TRect& r)
{
    return {QPoint(r.Left, r.Top), QPoint(r.Right, r.Top), QPoint(r.Right, r.Bottom), QPoint(r.Left, r.Bottom)};
}

std::array<TFloatPoint, 4> RectToPolygon(const TFloatRect& r)
{
    return {TFloatPoint{r.Left, r.Top}, TFloatPoint{r.Right, r.Top}, TFloatPoint{r.Right, r.Bottom},
            TFloatPoint{r.Left, r.Bottom}};
}

TFloatRect CenteredSquareMm(const TFloatRect& r)
{
    const double side = std::min(r.Width(), r.Height());
    const double l = r.Left + (r.Width() - side) / 2;
    const double t = r.Top + (r.Height() - side) / 2;
    return {l, t, l + side, t + side};
}

TRect CenteredSquarePx(const TRect& r)
{
    const int side = std::min(r.Width(), r.Height());
    const int l = r.Left + (r.Width() - side) / 2;
    const int t = r.Top + (r.Height() - side) / 2;
    return {l, t, l + side, t + side};
}

bool RectsIntersect(const TRect& a, const TRect& b)
{
    return a.Left <= b.Right && b.Left <= a.Right && a.Top <= b.Bottom && b.Top <= a.Bottom;
}

bool FloatRectsIntersect(const TFloatRect& a, const TFloatRect& b)
{
    return a.Left <= b.Right && b.Left <= a.Right && a.Top <= b.Bottom && b.Top <= a.Bottom;
}

QPoint RectCenter(const TRect& r)
{
    return QPoint(r.Right - r.Width() / 2, r.Bottom - r.Height() / 2);
}

int32_t MulDivInt(int32_t a, int32_t b, int32_t c)
{
    return plat::mulDiv(a, b, c);
}

double ScaleFloat(double value, double a, double b)
{
    return value * b / a;
}

// ---- Folders and shell -----------------------------------------------------------

QString GetSpecialFolderPath(int csidl)
{
    QString path;
    switch (csidl & ~CSIDL_FLAG_CREATE) {
    case CSIDL_LOCAL_APPDATA:
    case CSIDL_APPDATA:
        path = plat::userDataHome();
        break;
    case CSIDL_PERSONAL:
        path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        break;
    default:
        return {};
    }
    if (csidl & CSIDL_FLAG_CREATE)
        plat::makeUserFolder(path);
    return QDir::cleanPath(path);
}

bool CopyDataFolderOnFirstRun()
{
    QString user = UserDataFolder();
    user.chop(1);
    return plat::copyDataFolderOnFirstRun(user, plat::seedFolder(ProgramFolder()));
}

bool OpenWithShell(const QString& fileOrUrl)
{
    return plat::openWithShell(fileOrUrl);
}

// ---- Message box -------------------------------------------------------------------

QString CaptionForIcon(unsigned icon)
{
    switch (icon & 0xF0) {
    case plat::MB_ICONHAND: return QStringLiteral("Erro");
    case plat::MB_ICONQUESTION: return QStringLiteral("Confirmação");
    case plat::MB_ICONEXCLAMATION: return QStringLiteral("Atenção");
    case plat::MB_ICONASTERISK: return QStringLiteral("Informação");
    default: return {};
    }
}

int ShowMessageBox(const QString& text, const QString& caption, unsigned icon, unsigned buttons,
                   unsigned defaultButton, unsigned flags, bool captionFromIcon)
{
    const QString c = captionFromIcon ? CaptionForIcon(icon) : caption;
    return plat::messageBoxHandler().show(text, c, icon | buttons | defaultButton | flags);
}

// ---- Hex coding ----------------------------------------------------------------------

QString GraphicToHex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

namespace {

int hexDigit(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    return -1;
}

} // namespace

QByteArray HexToBytes(const QString& hex)
{
    const qsizetype pairs = hex.size() / 2;
    if (hex.size() % 2 != 0)
        qWarning("picture data has an odd number of hex digits (%lld); the last one is ignored",
                 static_cast<long long>(hex.size()));
    QByteArray out(pairs, '\0');
    for (qsizetype i = 0; i < pairs; ++i) {
        const int hi = hexDigit(hex[2 * i]), lo = hexDigit(hex[2 * i + 1]);
        if (hi < 0 || lo < 0)
            throw plat::ConversionError(("'$" + hex.mid(2 * i, 2) + "' is not a valid integer value").toStdString());
        out[i] = static_cast<char>(hi * 16 + lo);
    }
    return out;
}

void HexToStream(const QString& hex, QIODevice& stream)
{
    const QByteArray bytes = HexToBytes(hex);
    stream.write(bytes);
    stream.seek(0);
}

// ---- Text drawing ------------------------------------------------------------------------

QStringList WrapTextLines(const QString& input, const QFontMetrics& fm, int available, unsigned format)
{
    // Trim as the platform does: every character up to the blank.
    qsizetype b = 0, e = input.size();
    while (b < e && input[b].unicode() <= u' ')
        ++b;
    while (e > b && input[e - 1].unicode() <= u' ')
        --e;
    QString text = input.mid(b, e - b);
    if (text.isEmpty())
        return {};
    text = CrLineBreaks(text);
    if (format & DT_SINGLELINE) {
        text.replace(u'\r', u' ');
    } else if (format & DT_WORDBREAK) {
        auto isBreak = [](QChar c) {
            return c == u'\r' || c == u' ' || c == u',' || c == u'-' || c == u'.' || c == u':' || c == u';';
        };
        int sum = 0;
        qsizetype lastBreak = -1; // index just after the break character
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c == u'\r') {
                sum = 0;
                lastBreak = -1;
                continue;
            }
            sum += fm.horizontalAdvance(c);
            if (isBreak(c))
                lastBreak = i + 1;
            if (lastBreak < 0 || sum <= available)
                continue;
            qsizetype carry;
            if (text[lastBreak - 1] == u' ') {
                text[lastBreak - 1] = u'\r';
                carry = lastBreak;
            } else {
                text.insert(lastBreak, u'\r');
                if (lastBreak <= i)
                    ++i;
                carry = lastBreak + 1;
            }
            sum = 0;
            for (qsizetype k = carry; k <= i; ++k)
                sum += fm.horizontalAdvance(text[k]);
            if (i < carry - 1)
                i = carry - 1;
            lastBreak = -1;
        }
    }
    return SplitToParsedString(text, QStringLiteral("\r")).Strings;
}

void DrawTextInRect(const QString& text, QPainter& canvas, const TRect& rect, TRotationAngle rotation,
                    unsigned format)
{
    const QFontMetrics fm(canvas.font());
    const int h = fm.height();
    const bool sideways = rotation == TRotationAngle::ra90 || rotation == TRotationAngle::ra270;
    const QStringList lines = WrapTextLines(text, fm, sideways ? rect.Height() : rect.Width(), format);
    if (lines.isEmpty())
        return;
    const int n = static_cast<int>(lines.size());
    const int L = rect.Left, T = rect.Top, R = rect.Right, B = rect.Bottom;
    const int cx = L + (R - L) / 2, cy = T + (B - T) / 2;
    const int cx2 = R - (R - L) / 2, cy2 = B - (B - T) / 2;
    const bool bottom = format & DT_BOTTOM, vcenter = format & DT_VCENTER;
    const bool right = format & DT_RIGHT, center = format & DT_CENTER;

    canvas.save();
    canvas.setClipRect(rect.toQRect(), Qt::IntersectClip);
    for (int i = 0; i < n; ++i) {
        const int w = fm.horizontalAdvance(lines[i]);
        int x = 0, y = 0;
        switch (rotation) {
        case TRotationAngle::raZero:
            y = bottom ? B - h * (n - i) : vcenter ? cy + i * h - n * h / 2 : T + i * h;
            x = right ? R - w : center ? cx - w / 2 : L;
            break;
        case TRotationAngle::ra90:
            y = bottom ? B : vcenter ? cy2 + w / 2 : T + w;
            x = right ? R - (i + 1) * h : center ? cx + i * h - n * h / 2 : L + i * h;
            break;
        case TRotationAngle::ra180:
            y = bottom ? B - i * h : vcenter ? cy + h * (n - i) - n * h / 2 : T + h * (n - i);
            x = right ? R : center ? cx2 + w / 2 : L + w;
            break;
        case TRotationAngle::ra270:
            y = bottom ? B - w : vcenter ? cy - w / 2 : T;
            x = right ? R - i * h : center ? cx + h * (n - i) - n * h / 2 : L + h * (n - i);
            break;
        }
        canvas.save();
        canvas.translate(x, y);
        // Screen y grows downwards, so a counter-clockwise turn is negative.
        canvas.rotate(-90.0 * static_cast<int>(rotation));
        // The start point is the top of the text cell; Qt draws at the
        // baseline.
        canvas.drawText(QPoint(0, fm.ascent()), lines[i]);
        canvas.restore();
    }
    canvas.restore();
}

QString UserMessage(const QString& message)
{
    static const struct {
        QRegularExpression from;
        QString to;
    } rules[] = {
        {QRegularExpression(QStringLiteral("^Invalid input string$")),
         QStringLiteral("O valor não pode ser representado neste tipo de código de barras.")},
        {QRegularExpression(QStringLiteral("^'(.*)' is not a valid floating point value$"),
                            QRegularExpression::DotMatchesEverythingOption),
         QStringLiteral("\"\\1\" não é um número válido.")},
        {QRegularExpression(QStringLiteral("^'(.*)' is not a valid integer value$"),
                            QRegularExpression::DotMatchesEverythingOption),
         QStringLiteral("\"\\1\" não é um número inteiro válido.")},
        {QRegularExpression(QStringLiteral("^'(.*)' is not a valid boolean value$"),
                            QRegularExpression::DotMatchesEverythingOption),
         QStringLiteral("\"\\1\" não é um valor lógico válido (True ou False).")},
        {QRegularExpression(QStringLiteral("^'(.*)' is not a valid date and time$"),
                            QRegularExpression::DotMatchesEverythingOption),
         QStringLiteral("\"\\1\" não é uma data e hora válidas.")},
        {QRegularExpression(QStringLiteral("^Invalid property element: $")),
         QStringLiteral("Falta uma propriedade obrigatória de um objeto no arquivo de etiqueta.")},
        {QRegularExpression(QStringLiteral("^Invalid property element: (.*)$"),
                            QRegularExpression::DotMatchesEverythingOption),
         QStringLiteral("O arquivo de etiqueta tem um valor de propriedade inválido: \"\\1\".")},
        {QRegularExpression(QStringLiteral("^Bitmap image is not valid$")),
         QStringLiteral("A imagem não é válida ou está danificada.")},
    };
    for (const auto& r : rules) {
        const QRegularExpressionMatch m = r.from.match(message);
        if (!m.hasMatch())
            continue;
        QString out = r.to;
        return out.replace(QStringLiteral("\\1"), m.captured(1));
    }
    return message;
}

QString UserMessage(const std::exception& e) { return UserMessage(QString::fromUtf8(e.what())); }
