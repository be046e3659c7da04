#include "UScriptRegional.h"

#include "FixedFormat.h"

#include <charconv>
#include <cmath>
#include <string>

TRegionalSettings TRegionalSettings::PtBR()
{
    TRegionalSettings rs;
    rs.ShortMonthNames = {QStringLiteral("jan"), QStringLiteral("fev"), QStringLiteral("mar"), QStringLiteral("abr"), QStringLiteral("mai"), QStringLiteral("jun"),
                          QStringLiteral("jul"), QStringLiteral("ago"), QStringLiteral("set"), QStringLiteral("out"), QStringLiteral("nov"), QStringLiteral("dez")};
    rs.LongMonthNames = {QStringLiteral("janeiro"), QStringLiteral("fevereiro"), QStringLiteral("março"),    QStringLiteral("abril"),   QStringLiteral("maio"),     QStringLiteral("junho"),
                         QStringLiteral("julho"),   QStringLiteral("agosto"),    QStringLiteral("setembro"), QStringLiteral("outubro"), QStringLiteral("novembro"), QStringLiteral("dezembro")};
    rs.ShortDayNames = {QStringLiteral("dom"), QStringLiteral("seg"), QStringLiteral("ter"), QStringLiteral("qua"), QStringLiteral("qui"), QStringLiteral("sex"), QStringLiteral("sáb")};
    rs.LongDayNames = {QStringLiteral("domingo"), QStringLiteral("segunda-feira"), QStringLiteral("terça-feira"), QStringLiteral("quarta-feira"),
                       QStringLiteral("quinta-feira"), QStringLiteral("sexta-feira"), QStringLiteral("sábado")};
    return rs;
}

namespace {

inline char16_t upperAscii(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') ? char16_t(u - 32) : u;
}

void appendPadded(QString& out, int value, int width)
{
    QString s = QString::number(value);
    if (s.size() < width)
        out.append(QString(width - s.size(), u'0'));
    out.append(s);
}

bool startsWithCI(const QString& f, qsizetype i, const char* what)
{
    for (qsizetype k = 0; what[k]; ++k) {
        if (i + k >= f.size() || upperAscii(f[i + k]) != char16_t(what[k] >= 'a' && what[k] <= 'z' ? what[k] - 32 : what[k]))
            return false;
    }
    return true;
}

bool usesTwelveHourClock(const QString& f)
{
    for (qsizetype i = 0; i < f.size(); ++i) {
        const QChar c = f[i];
        if (c == u'"' || c == u'\'') {
            const qsizetype e = f.indexOf(c, i + 1);
            if (e < 0)
                return false;
            i = e;
            continue;
        }
        if (upperAscii(c) == u'A' && (startsWithCI(f, i, "AM/PM") || startsWithCI(f, i, "A/P") || startsWithCI(f, i, "AMPM")))
            return true;
    }
    return false;
}

void appendDateTime(const QString& f, const QDate& d, const QTime& t, const TRegionalSettings& rs, QString& out,
                    int depth)
{
    // Regional formats may name each other ("ddddd" inside a short date);
    // a small bound keeps a badly configured pair from recursing forever.
    if (depth > 3)
        return;
    const bool twelve = usesTwelveHourClock(f);
    char16_t lastToken = u' ';
    const qsizetype n = f.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = f[i];
        if (c == u'"' || c == u'\'') {
            qsizetype e = f.indexOf(c, i + 1);
            if (e < 0)
                e = n;
            out.append(QStringView(f).mid(i + 1, e - i - 1));
            i = e + 1;
            continue;
        }
        if (c == u'/') {
            out.append(rs.DateSeparator);
            ++i;
            continue;
        }
        if (c == u':') {
            out.append(rs.TimeSeparator);
            ++i;
            continue;
        }
        char16_t token = upperAscii(c);
        if (!(token >= 'A' && token <= 'Z')) {
            out.append(c);
            ++i;
            continue;
        }
        if (token == u'M' && lastToken == u'H')
            token = u'N';
        lastToken = token;
        qsizetype count = 1;
        while (i + count < n && upperAscii(f[i + count]) == upperAscii(c))
            ++count;
        switch (token) {
        case u'Y':
            if (count <= 2)
                appendPadded(out, d.year() % 100, 2);
            else
                appendPadded(out, d.year(), 4);
            break;
        case u'M':
            if (count == 1)
                out.append(QString::number(d.month()));
            else if (count == 2)
                appendPadded(out, d.month(), 2);
            else if (count == 3)
                out.append(rs.ShortMonthNames[static_cast<size_t>(d.month() - 1)]);
            else
                out.append(rs.LongMonthNames[static_cast<size_t>(d.month() - 1)]);
            break;
        case u'D':
            if (count == 1)
                out.append(QString::number(d.day()));
            else if (count == 2)
                appendPadded(out, d.day(), 2);
            else if (count == 3)
                out.append(rs.ShortDayNames[static_cast<size_t>(d.dayOfWeek() % 7)]);
            else if (count == 4)
                out.append(rs.LongDayNames[static_cast<size_t>(d.dayOfWeek() % 7)]);
            else if (count == 5)
                appendDateTime(rs.ShortDateFormat, d, t, rs, out, depth + 1);
            else
                appendDateTime(rs.LongDateFormat, d, t, rs, out, depth + 1);
            break;
        case u'H': {
            int h = t.hour();
            if (twelve) {
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            if (count == 1)
                out.append(QString::number(h));
            else
                appendPadded(out, h, 2);
            count = std::min<qsizetype>(count, 2);
            break;
        }
        case u'N':
            if (count == 1)
                out.append(QString::number(t.minute()));
            else
                appendPadded(out, t.minute(), 2);
            count = std::min<qsizetype>(count, 2);
            break;
        case u'S':
            if (count == 1)
                out.append(QString::number(t.second()));
            else
                appendPadded(out, t.second(), 2);
            count = std::min<qsizetype>(count, 2);
            break;
        case u'Z':
            if (count == 1)
                out.append(QString::number(t.msec()));
            else
                appendPadded(out, t.msec(), 3);
            count = std::min<qsizetype>(count, 3);
            break;
        case u'T':
            appendDateTime(count == 1 ? rs.ShortTimeFormat : rs.LongTimeFormat, d, t, rs, out, depth + 1);
            count = std::min<qsizetype>(count, 2);
            break;
        case u'C':
            appendDateTime(rs.ShortDateFormat, d, t, rs, out, depth + 1);
            if (t.hour() || t.minute() || t.second() || t.msec()) {
                out.append(u' ');
                appendDateTime(rs.LongTimeFormat, d, t, rs, out, depth + 1);
            }
            count = 1;
            break;
        case u'A':
            if (startsWithCI(f, i, "AM/PM")) {
                out.append(QStringView(f).mid(t.hour() >= 12 ? i + 3 : i, 2));
                count = 5;
            } else if (startsWithCI(f, i, "A/P")) {
                out.append(f[t.hour() >= 12 ? i + 2 : i]);
                count = 3;
            } else if (startsWithCI(f, i, "AMPM")) {
                out.append(t.hour() >= 12 ? rs.TimePMString : rs.TimeAMString);
                count = 4;
            } else {
                out.append(c);
                count = 1;
            }
            break;
        default:
            out.append(QStringView(f).mid(i, count));
            break;
        }
        i += count;
    }
}

// Scanning helpers for reading dates.
struct Scanner {
    const QString& s;
    qsizetype i = 0;

    void blanks()
    {
        while (i < s.size() && s[i] == u' ')
            ++i;
    }
    bool atEnd() const { return i >= s.size(); }
    bool ch(QChar c)
    {
        blanks();
        if (i < s.size() && s[i] == c) {
            ++i;
            return true;
        }
        return false;
    }
    // Up to nine digits; `digits` receives how many were read.
    bool number(int& value, int& digits)
    {
        blanks();
        value = 0;
        digits = 0;
        while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') {
            if (digits == 9)
                return false;
            value = value * 10 + (s[i].unicode() - '0');
            ++digits;
            ++i;
        }
        return digits > 0;
    }
    bool wordCI(const QString& w)
    {
        blanks();
        if (w.isEmpty() || i + w.size() > s.size())
            return false;
        if (QStringView(s).mid(i, w.size()).compare(w, Qt::CaseInsensitive) != 0)
            return false;
        i += w.size();
        return true;
    }
};

enum class DateOrder { DMY, MDY, YMD };

DateOrder dateOrder(const QString& shortFormat)
{
    for (QChar c : shortFormat) {
        const char16_t u = upperAscii(c);
        if (u == u'D')
            return DateOrder::DMY;
        if (u == u'M')
            return DateOrder::MDY;
        if (u == u'Y')
            return DateOrder::YMD;
    }
    return DateOrder::DMY;
}

bool scanDate(Scanner& sc, const TRegionalSettings& rs, const QDate& today, QDate& out)
{
    int n1, n2, n3 = 0, d1, d2, d3 = 0;
    if (!sc.number(n1, d1) || !sc.ch(rs.DateSeparator) || !sc.number(n2, d2))
        return false;
    const bool three = sc.ch(rs.DateSeparator);
    if (three && !sc.number(n3, d3))
        return false;
    int y, m, d, yDigits;
    const DateOrder order = dateOrder(rs.ShortDateFormat);
    if (!three) {
        y = today.year();
        yDigits = 4;
        if (order == DateOrder::DMY) {
            d = n1;
            m = n2;
        } else {
            m = n1;
            d = n2;
        }
    } else if (order == DateOrder::DMY) {
        d = n1, m = n2, y = n3, yDigits = d3;
    } else if (order == DateOrder::MDY) {
        m = n1, d = n2, y = n3, yDigits = d3;
    } else {
        y = n1, m = n2, d = n3, yDigits = d1;
    }
    if (yDigits <= 2 && y <= 99) {
        const int base = today.year() - rs.TwoDigitYearWindow;
        y += base / 100 * 100;
        if (rs.TwoDigitYearWindow > 0 && y < base)
            y += 100;
    }
    if (y < 1 || y > 9999)
        return false;
    out = QDate(y, m, d);
    return out.isValid();
}

bool scanTime(Scanner& sc, const TRegionalSettings& rs, QTime& out)
{
    int h, m = 0, s = 0, ms = 0, dg;
    if (!sc.number(h, dg))
        return false;
    bool hasMinutes = false;
    if (sc.ch(rs.TimeSeparator)) {
        if (!sc.number(m, dg))
            return false;
        hasMinutes = true;
        if (sc.ch(rs.TimeSeparator)) {
            if (!sc.number(s, dg))
                return false;
            if (sc.ch(rs.DecimalSeparator) && !sc.number(ms, dg))
                return false;
        }
    }
    int ampm = -1;
    if (sc.wordCI(QStringLiteral("AM")) || (!rs.TimeAMString.isEmpty() && sc.wordCI(rs.TimeAMString)))
        ampm = 0;
    else if (sc.wordCI(QStringLiteral("PM")) || (!rs.TimePMString.isEmpty() && sc.wordCI(rs.TimePMString)))
        ampm = 1;
    if (!hasMinutes && ampm < 0)
        return false;
    if (ampm >= 0) {
        if (h < 1 || h > 12)
            return false;
        h = h % 12 + (ampm == 1 ? 12 : 0);
    }
    if (h > 23 || m > 59 || s > 59 || ms > 999)
        return false;
    out = QTime(h, m, s, ms);
    return out.isValid();
}

} // namespace

QString formatDateTimeCodes(const QString& format, const QDateTime& dt, const TRegionalSettings& rs)
{
    QString out;
    appendDateTime(format.isEmpty() ? QStringLiteral("c") : format, dt.date(), dt.time(), rs, out, 0);
    return out;
}

std::optional<QDateTime> parseRegionalDateTime(const QString& text, const TRegionalSettings& rs, const QDate& today)
{
    {
        Scanner sc{text};
        QDate d;
        if (scanDate(sc, rs, today, d)) {
            sc.blanks();
            if (sc.atEnd())
                return QDateTime(d, QTime(0, 0));
            QTime t;
            if (scanTime(sc, rs, t)) {
                sc.blanks();
                if (sc.atEnd())
                    return QDateTime(d, t);
            }
            return std::nullopt;
        }
    }
    Scanner sc{text};
    QTime t;
    if (scanTime(sc, rs, t)) {
        sc.blanks();
        if (sc.atEnd())
            return QDateTime(QDate(1899, 12, 30), t);
    }
    return std::nullopt;
}

// ---- money ---------------------------------------------------------------

namespace {

constexpr uint64_t kCurrencyMaxUnits = 9223372036854775807ull; // +922337203685477.5807

} // namespace

std::optional<TCurrencyAmount> parseCurrency(const QString& text, QChar dec)
{
    qsizetype i = 0, n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    while (n > i && text[n - 1] == u' ')
        --n;
    bool neg = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        neg = text[i++] == u'-';
    std::string digits;
    qsizetype intDigits = 0;
    auto isDigit = [&](qsizetype k) { return k < n && text[k] >= u'0' && text[k] <= u'9'; };
    while (isDigit(i)) {
        digits.push_back(char(text[i++].unicode()));
        ++intDigits;
    }
    if (i < n && text[i] == dec) {
        ++i;
        while (isDigit(i))
            digits.push_back(char(text[i++].unicode()));
    }
    if (digits.empty())
        return std::nullopt;
    int64_t exp = 0;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool eneg = false;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            eneg = text[i++] == u'-';
        if (!isDigit(i))
            return std::nullopt;
        while (isDigit(i)) {
            if (exp < 100000)
                exp = exp * 10 + (text[i].unicode() - '0');
            ++i;
        }
        if (eneg)
            exp = -exp;
    }
    if (i != n)
        return std::nullopt;
    // Drop leading zeros so the length tells the magnitude.
    size_t lead = 0;
    while (lead < digits.size() && digits[lead] == '0')
        ++lead;
    if (lead == digits.size())
        return TCurrencyAmount{0};
    digits.erase(0, lead);
    const int64_t point = intDigits - static_cast<int64_t>(lead) + exp + 4; // digits before the units' point
    if (point > 19)
        return std::nullopt;
    uint64_t units = 0;
    for (int64_t k = 0; k < point; ++k) {
        const unsigned dgt = k < static_cast<int64_t>(digits.size()) ? unsigned(digits[static_cast<size_t>(k)] - '0') : 0u;
        if (units > (UINT64_MAX - dgt) / 10)
            return std::nullopt;
        units = units * 10 + dgt;
    }
    // Round the rest to the nearest unit, halves to even.
    if (point < static_cast<int64_t>(digits.size())) {
        const size_t first = point < 0 ? 0 : static_cast<size_t>(point);
        if (point >= 0) {
            const char r = digits[first];
            bool moreNonZero = false;
            for (size_t k = first + 1; k < digits.size(); ++k)
                moreNonZero |= digits[k] != '0';
            if (r > '5' || (r == '5' && (moreNonZero || (units & 1))))
                ++units;
        }
    }
    if (units > kCurrencyMaxUnits + (neg ? 1 : 0))
        return std::nullopt;
    TCurrencyAmount a;
    a.Units = neg ? static_cast<int64_t>(0 - units) : static_cast<int64_t>(units);
    return a;
}

namespace {

struct Section {
    QString text;
    int intPh = 0, fracPh = 0;
    int firstZero = -1; // index among integer placeholders of the first "0"
    int lastFracZero = 0; // decimals always written
    bool point = false, thousands = false, sci = false;
    int expDigits = 0;
};

std::vector<QString> splitSections(const QString& f)
{
    std::vector<QString> out;
    QString cur;
    for (qsizetype i = 0; i < f.size(); ++i) {
        const QChar c = f[i];
        if (c == u'"' || c == u'\'') {
            qsizetype e = f.indexOf(c, i + 1);
            if (e < 0)
                e = f.size() - 1;
            cur.append(QStringView(f).mid(i, e - i + 1));
            i = e;
        } else if (c == u';' && out.size() < 2) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur.append(c);
        }
    }
    out.push_back(cur);
    return out;
}

Section analyse(const QString& text)
{
    Section s;
    s.text = text;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'"' || c == u'\'') {
            const qsizetype e = text.indexOf(c, i + 1);
            i = e < 0 ? text.size() : e;
        } else if (c == u'0' || c == u'#') {
            if (!s.point) {
                if (c == u'0' && s.firstZero < 0)
                    s.firstZero = s.intPh;
                ++s.intPh;
            } else {
                ++s.fracPh;
                if (c == u'0')
                    s.lastFracZero = s.fracPh;
            }
        } else if (c == u'.') {
            s.point = true;
        } else if (c == u',') {
            s.thousands = true;
        } else if ((c == u'E' || c == u'e') && i + 1 < text.size() && (text[i + 1] == u'+' || text[i + 1] == u'-')
                   && !s.sci) {
            s.sci = true;
            i += 2;
            while (i < text.size() && text[i] == u'0') {
                ++s.expDigits;
                ++i;
            }
            --i;
        }
    }
    return s;
}

// Digits of |units| / 10^4 rounded half away from zero to `decimals`:
// integer digits (no leading zeros, "" for 0) and exactly `decimals`
// fraction digits.
void fixedDigits(uint64_t units, int decimals, std::string& intPart, std::string& frac)
{
    uint64_t ip = units / 10000;
    uint64_t fp = units % 10000; // four digits
    if (decimals < 4) {
        uint64_t div = 1;
        for (int k = decimals; k < 4; ++k)
            div *= 10;
        uint64_t q = fp / div;
        if (fp % div >= div / 2)
            ++q;
        uint64_t lim = 1;
        for (int k = 0; k < decimals; ++k)
            lim *= 10;
        if (q >= lim) {
            q -= lim;
            ++ip;
        }
        fp = q;
        frac = decimals > 0 ? std::to_string(fp) : std::string();
        if (static_cast<int>(frac.size()) < decimals)
            frac.insert(0, static_cast<size_t>(decimals) - frac.size(), '0');
    } else {
        frac = std::to_string(fp);
        frac.insert(0, 4 - frac.size(), '0');
        frac.append(static_cast<size_t>(decimals - 4), '0');
    }
    intPart = ip ? std::to_string(ip) : std::string();
}

QString applySection(const Section& s, bool negative, uint64_t absUnits, QChar dec, QChar thou, bool& roundedZero)
{
    std::string D, F;
    std::string expText;
    if (s.sci) {
        const int intPh = std::max(1, s.intPh);
        const int sig = intPh + s.fracPh;
        const std::string all = std::to_string(absUnits); // value * 10^4
        int lead = absUnits == 0 ? 0 : static_cast<int>(all.size()) - 1 - 4; // exponent of the leading digit
        std::string dg = all.substr(0, std::min<size_t>(all.size(), static_cast<size_t>(sig)));
        if (static_cast<int>(all.size()) > sig && all[static_cast<size_t>(sig)] >= '5') {
            int k = sig - 1;
            while (k >= 0 && dg[static_cast<size_t>(k)] == '9')
                dg[static_cast<size_t>(k--)] = '0';
            if (k < 0) {
                dg.insert(dg.begin(), '1');
                dg.pop_back();
                ++lead;
            } else {
                ++dg[static_cast<size_t>(k)];
            }
        }
        dg.append(static_cast<size_t>(sig) - std::min(dg.size(), static_cast<size_t>(sig)), '0');
        D = dg.substr(0, static_cast<size_t>(intPh));
        F = dg.substr(static_cast<size_t>(intPh));
        const int e = absUnits == 0 ? 0 : lead - (intPh - 1);
        expText = std::to_string(std::abs(e));
        if (static_cast<int>(expText.size()) < s.expDigits)
            expText.insert(0, static_cast<size_t>(s.expDigits) - expText.size(), '0');
        if (e < 0)
            expText.insert(0, 1, '-');
        else
            expText.insert(0, 1, '+'); // dropped below for "E-"
        roundedZero = absUnits == 0;
    } else {
        fixedDigits(absUnits, s.fracPh, D, F);
        roundedZero = D.empty() && F.find_first_not_of('0') == std::string::npos;
        const int minInt = s.firstZero < 0 ? 0 : s.intPh - s.firstZero;
        if (static_cast<int>(D.size()) < minInt)
            D.insert(0, static_cast<size_t>(minInt) - D.size(), '0');
    }
    // Decimals written: all up to the last "0" placeholder, then while
    // significant.
    int W = static_cast<int>(F.size());
    while (W > s.lastFracZero && F[static_cast<size_t>(W - 1)] == '0')
        --W;

    QString out;
    if (negative && !roundedZero)
        out.append(u'-');
    const int extra = static_cast<int>(D.size()) - s.intPh;
    auto emitInt = [&](int di) {
        out.append(QChar(char16_t(D[static_cast<size_t>(di)])));
        const int remaining = static_cast<int>(D.size()) - 1 - di;
        if (s.thousands && !s.sci && remaining > 0 && remaining % 3 == 0)
            out.append(thou);
    };
    int p = 0, q = 0;
    bool pointSeen = false;
    const QString& t = s.text;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == u'"' || c == u'\'') {
            qsizetype e = t.indexOf(c, i + 1);
            if (e < 0)
                e = t.size();
            out.append(QStringView(t).mid(i + 1, e - i - 1));
            i = e;
        } else if ((c == u'0' || c == u'#') && !pointSeen) {
            if (p == 0 && extra > 0)
                for (int di = 0; di < extra; ++di)
                    emitInt(di);
            const int di = extra + p;
            if (di >= 0 && di < static_cast<int>(D.size()))
                emitInt(di);
            ++p;
        } else if ((c == u'0' || c == u'#') && pointSeen) {
            if (q < W)
                out.append(QChar(char16_t(F[static_cast<size_t>(q)])));
            ++q;
        } else if (c == u'.') {
            if (!pointSeen) {
                pointSeen = true;
                if (s.intPh == 0)
                    for (int di = 0; di < static_cast<int>(D.size()); ++di)
                        emitInt(di);
                if (W > 0)
                    out.append(dec);
            }
        } else if (c == u',') {
            // a flag, not a character to write
        } else if ((c == u'E' || c == u'e') && s.sci && i + 1 < t.size() && (t[i + 1] == u'+' || t[i + 1] == u'-')) {
            out.append(c);
            const bool always = t[i + 1] == u'+';
            out.append(QString::fromLatin1(always || expText[0] == '-' ? expText : expText.substr(1)));
            i += 1;
            while (i + 1 < t.size() && t[i + 1] == u'0')
                ++i;
        } else {
            out.append(c);
        }
    }
    return out;
}

} // namespace

QString formatCurrencyCodes(const QString& format, TCurrencyAmount amount, QChar dec, QChar thou)
{
    const bool negative = amount.Units < 0;
    const uint64_t absUnits = negative ? 0 - static_cast<uint64_t>(amount.Units) : static_cast<uint64_t>(amount.Units);
    if (format.isEmpty()) {
        std::string ip, fp;
        fixedDigits(absUnits, 4, ip, fp);
        while (!fp.empty() && fp.back() == '0')
            fp.pop_back();
        QString r = negative ? QStringLiteral("-") : QString();
        r += ip.empty() ? QStringLiteral("0") : QString::fromLatin1(ip);
        if (!fp.empty())
            r += dec + QString::fromLatin1(fp);
        return r;
    }
    const std::vector<QString> sections = splitSections(format);
    size_t pick = 0;
    if (amount.Units == 0 && sections.size() > 2 && !sections[2].isEmpty())
        pick = 2;
    else if (negative && sections.size() > 1 && !sections[1].isEmpty())
        pick = 1;
    bool roundedZero = false;
    QString r = applySection(analyse(sections[pick]), negative && pick == 0, absUnits, dec, thou, roundedZero);
    // A value that rounds to zero under its own section shows as zero.
    if (roundedZero && amount.Units != 0 && sections.size() > 2 && !sections[2].isEmpty())
        r = applySection(analyse(sections[2]), false, 0, dec, thou, roundedZero);
    return r;
}

QString formatRegionalNumber(double value, const TRegionalSettings& rs)
{
    if (!std::isfinite(value))
        return QString();
    char buf[512];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    std::string t(buf, r.ptr);
    // Exponents as users know them: 1E20, 1,5E-5.
    const size_t e = t.find('e');
    if (e != std::string::npos) {
        std::string mant = t.substr(0, e);
        std::string ex = t.substr(e + 1);
        const bool neg = ex[0] == '-';
        ex.erase(0, ex.find_first_not_of("+-"));
        ex.erase(0, std::min(ex.find_first_not_of('0'), ex.size() - 1));
        t = mant + "E" + (neg ? "-" : "") + ex;
    }
    QString q = QString::fromLatin1(t.data(), static_cast<qsizetype>(t.size()));
    q.replace(u'.', rs.DecimalSeparator);
    return q;
}
