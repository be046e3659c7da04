#include "FixedFormat.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace plat {

std::string formatFixed(double value, int decimals)
{
    if (!std::isfinite(value))
        value = 0.0;
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (res.ec != std::errc())
        return "0";
    std::string s(buf, res.ptr);
    // "-0.0000000" reads back fine but looks odd in a file; write 0.
    if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos)
        s.erase(0, 1);
    return s;
}

QString formatFixedQ(double value, int decimals)
{
    return QString::fromLatin1(formatFixed(value, decimals));
}

static std::string_view trimView(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

std::optional<double> parseDouble(std::string_view text, char decimalSeparator)
{
    std::string_view s = trimView(text);
    if (s.empty())
        return std::nullopt;
    // Validate the shape ourselves: from_chars alone would accept
    // "inf", "nan" and other forms files never hold.
    std::string buf;
    buf.reserve(s.size());
    size_t i = 0;
    if (s[i] == '+' || s[i] == '-') {
        if (s[i] == '-')
            buf.push_back('-');
        ++i;
    }
    size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        buf.push_back(s[i++]);
        ++digits;
    }
    if (i < s.size() && s[i] == decimalSeparator) {
        buf.push_back('.');
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            buf.push_back(s[i++]);
            ++digits;
        }
    }
    if (digits == 0)
        return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        buf.push_back('e');
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            buf.push_back(s[i++]);
        size_t expDigits = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            buf.push_back(s[i++]);
            ++expDigits;
        }
        if (expDigits == 0)
            return std::nullopt;
    }
    if (i != s.size())
        return std::nullopt;
    double v = 0;
    auto res = std::from_chars(buf.data(), buf.data() + buf.size(), v);
    if (res.ec != std::errc() || res.ptr != buf.data() + buf.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<double> parseDouble(const QString& text, char decimalSeparator)
{
    const QByteArray b = text.toLatin1();
    return parseDouble(std::string_view(b.constData(), static_cast<size_t>(b.size())), decimalSeparator);
}

template <typename T>
static std::optional<T> parseIntT(std::string_view text)
{
    std::string_view s = trimView(text);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    if (s.empty())
        return std::nullopt;
    T v = 0;
    auto res = std::from_chars(s.data(), s.data() + s.size(), v, 10);
    if (res.ec != std::errc() || res.ptr != s.data() + s.size())
        return std::nullopt;
    return v;
}

std::optional<int32_t> parseInt32(std::string_view text) { return parseIntT<int32_t>(text); }
std::optional<int64_t> parseInt64(std::string_view text) { return parseIntT<int64_t>(text); }

std::optional<int32_t> parseInt32(const QString& text)
{
    const QByteArray b = text.toLatin1();
    return parseInt32(std::string_view(b.constData(), static_cast<size_t>(b.size())));
}

double roundHalfEven(double v)
{
    return std::nearbyint(v); // the default rounding mode is to nearest, ties to even
}

int32_t roundHalfEvenInt(double v)
{
    if (std::isnan(v))
        return 0;
    const double r = std::nearbyint(v);
    if (r >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (r <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(r);
}

int32_t mulDiv(int32_t a, int32_t b, int32_t c)
{
    if (c == 0)
        return -1;
    const int64_t p = static_cast<int64_t>(a) * b;
    const int64_t ap = p < 0 ? -p : p;
    const int64_t ac = c < 0 ? -static_cast<int64_t>(c) : c;
    int64_t q = (ap + ac / 2) / ac;
    if ((p < 0) != (c < 0))
        q = -q;
    if (q > std::numeric_limits<int32_t>::max() || q < std::numeric_limits<int32_t>::min())
        return -1;
    return static_cast<int32_t>(q);
}

} // namespace plat
