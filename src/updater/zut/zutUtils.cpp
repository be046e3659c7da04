#include "zutUtils.h"

#include <cerrno>
#include <cmath>
#include <cstring>

namespace zut {

QStringList SplitAtChar(const QString& text, QChar separator, TParsedString& result)
{
    result.Count = 0;
    result.Strings.clear();
    qsizetype start = 0;
    // The first and last characters are never separators.
    for (qsizetype i = 1; i + 1 < text.size(); ++i) {
        if (text.at(i) == separator) {
            result.Strings.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    result.Strings.append(text.mid(start));
    result.Count = static_cast<int32_t>(result.Strings.size());
    return result.Strings;
}

namespace {

// The value of a piece's leading digits (an optional sign included), 0
// without any; values beyond the 32-bit range saturate.
int32_t leadingInteger(const QString& piece)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < piece.size() && (piece.at(i) == u'-' || piece.at(i) == u'+')) {
        negative = piece.at(i) == u'-';
        ++i;
    }
    int64_t value = 0;
    for (; i < piece.size() && piece.at(i) >= u'0' && piece.at(i) <= u'9'; ++i) {
        value = value * 10 + (piece.at(i).unicode() - u'0');
        if (value > INT32_MAX)
            value = int64_t(INT32_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

} // namespace

void ParseVersionText(const QString& text, int32_t& major, int32_t& minor, int32_t& release,
                      int32_t& build)
{
    major = minor = release = build = 0;
    QString head = text;
    if (const qsizetype blank = head.indexOf(u' '); blank >= 0)
        head.truncate(blank);
    else if (const qsizetype bracket = head.indexOf(u'['); bracket >= 0)
        head.truncate(bracket);
    TParsedString parts;
    SplitAtChar(head, u'.', parts);
    int32_t* const fields[] = {&major, &minor, &release, &build};
    for (int i = 0; i < 4 && i < parts.Count; ++i)
        *fields[i] = leadingInteger(parts.Strings.at(i));
}

TVersionParts ParseVersion(const QString& text)
{
    TVersionParts v;
    ParseVersionText(text, v.Major, v.Minor, v.Release, v.Build);
    return v;
}

bool VersionIsGreater(const TVersionParts& a, const TVersionParts& b)
{
    if (a.Major != b.Major)
        return a.Major > b.Major;
    if (a.Minor != b.Minor)
        return a.Minor > b.Minor;
    if (a.Release != b.Release)
        return a.Release > b.Release;
    return a.Build > b.Build;
}

bool IsNewerVersion(const QString& a, const QString& b)
{
    return VersionIsGreater(ParseVersion(a), ParseVersion(b));
}

QString AddTrailingBackslash(const QString& path)
{
    if (path.endsWith(u'/'))
        return path;
    return path + u'/';
}

int64_t DateTimeToSeconds(double dateTime)
{
    const double seconds = dateTime * 86400.0;
    // A time of day stored as a fraction of a day is rarely exact: 2 s after
    // midnight can come out a hair below the whole second. Snap such values
    // to the second they stand for before truncating.
    const double nearest = std::round(seconds);
    if (std::fabs(seconds - nearest) < 1e-5)
        return static_cast<int64_t>(nearest);
    return static_cast<int64_t>(std::trunc(seconds));
}

double SecondsToDateTime(int64_t seconds)
{
    return static_cast<double>(seconds) / 86400.0;
}

QString LastErrorMessage()
{
    const int code = errno;
    char buffer[256] = {};
    // The GNU form returns the text, which may or may not live in buffer.
    const char* text = strerror_r(code, buffer, sizeof buffer);
    return QString::fromLocal8Bit(text).trimmed();
}

} // namespace zut
