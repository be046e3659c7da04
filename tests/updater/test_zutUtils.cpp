#include "zutUtils.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace zut;

TEST(zutUtils, SplitAtCharPieces)
{
    struct Case {
        QString text;
        char sep;
        QStringList pieces;
    };
    const Case cases[] = {
        {"", '.', {""}},
        {"abc", '.', {"abc"}},
        {"1..2", '.', {"1", "", "2"}},
        {".5", '.', {".5"}},
        {"5.", '.', {"5."}},
        {".", '.', {"."}},
        {"..", '.', {".."}},
        {"...", '.', {".", "."}},
        {"a,b,", ',', {"a", "b,"}},
        {",a,b", ',', {",a", "b"}},
        {"2.10.3.1245", '.', {"2", "10", "3", "1245"}},
        {"a;b;c;d;e;f;g;h;i", ';', {"a", "b", "c", "d", "e", "f", "g", "h", "i"}},
    };
    for (const Case& c : cases) {
        TParsedString p;
        const QStringList returned = SplitAtChar(c.text, QChar(c.sep), p);
        EXPECT_EQ(p.Strings, c.pieces) << c.text.toStdString();
        EXPECT_EQ(p.Count, c.pieces.size()) << c.text.toStdString();
        EXPECT_EQ(returned, c.pieces) << c.text.toStdString();
    }
}

TEST(zutUtils, SplitAtCharForgetsEarlierPieces)
{
    TParsedString p;
    SplitAtChar("a.b.c.d.e", u'.', p);
    SplitAtChar("x", u'.', p);
    EXPECT_EQ(p.Count, 1);
    EXPECT_EQ(p.Strings, QStringList{"x"});
}

TEST(zutUtils, ParseVersionText)
{
    struct Case {
        QString text;
        int32_t major, minor, release, build;
    };
    const Case cases[] = {
        {"2.10.3.1245", 2, 10, 3, 1245},
        {"1.4 beta", 1, 4, 0, 0},
        {"3.2[x64]", 3, 2, 0, 0},
        {"7.0rc2", 7, 0, 0, 0},
        {"", 0, 0, 0, 0},
        {"abc", 0, 0, 0, 0},
        {"1.2.3.4.5.6", 1, 2, 3, 4},
        {"1..3", 1, 0, 3, 0},
        // The blank wins over an earlier "[".
        {"4.1[a] 9.9", 4, 1, 0, 0},
        {"1.2 [9.9]", 1, 2, 0, 0},
        {"x1.5", 0, 5, 0, 0},
        {"99999999999.1", INT32_MAX, 1, 0, 0},
    };
    for (const Case& c : cases) {
        int32_t a = -1, b = -1, r = -1, d = -1;
        ParseVersionText(c.text, a, b, r, d);
        EXPECT_EQ(a, c.major) << c.text.toStdString();
        EXPECT_EQ(b, c.minor) << c.text.toStdString();
        EXPECT_EQ(r, c.release) << c.text.toStdString();
        EXPECT_EQ(d, c.build) << c.text.toStdString();
        const TVersionParts v = ParseVersion(c.text);
        EXPECT_EQ(v.Major, c.major);
        EXPECT_EQ(v.Minor, c.minor);
        EXPECT_EQ(v.Release, c.release);
        EXPECT_EQ(v.Build, c.build);
    }
}

TEST(zutUtils, IsNewerVersion)
{
    struct Case {
        QString a, b;
        bool newer;
    };
    const Case cases[] = {
        {"1.10", "1.9", true},
        {"1.9", "1.10", false},
        {"2.0", "10.0", false},
        {"10.0", "2.0", true},
        {"1.0.0.1", "1.0", true},
        {"1.2", "1.2.0.0", false},
        {"1.2.0.0", "1.2", false},
        {"1.2.3.4", "1.2.3.4", false},
        {"1.2.4.0", "1.2.3.9", true},
        {"1.3.0.0", "1.2.9.9", true},
        {"2.0.0.0", "1.99.99.99", true},
        {"", "0.0.0.0", false},
        {"0.0.0.1", "", true},
        {"", "0.0.0.1", false},
        {"garbage", "", false},
        {"3.1 beta", "3.0.9", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsNewerVersion(c.a, c.b), c.newer)
            << c.a.toStdString() << " vs " << c.b.toStdString();
}

TEST(zutUtils, AddTrailingBackslash)
{
    EXPECT_EQ(AddTrailingBackslash("/opt/ravuna"), "/opt/ravuna/");
    EXPECT_EQ(AddTrailingBackslash("/opt/ravuna/"), "/opt/ravuna/");
    EXPECT_EQ(AddTrailingBackslash(""), "/");
}

TEST(zutUtils, DateTimeSeconds)
{
    EXPECT_EQ(DateTimeToSeconds(1.5), 129600);
    EXPECT_EQ(DateTimeToSeconds(0.0), 0);
    // Truncation towards zero, also for times before the epoch day.
    EXPECT_EQ(DateTimeToSeconds(1.5 / 86400.0), 1);
    EXPECT_EQ(DateTimeToSeconds(-1.5 / 86400.0), -1);
    EXPECT_EQ(DateTimeToSeconds(0.9999 / 86400.0), 0);
    // Whole seconds after midnight on many days, built the way a clock
    // reading is: day count plus a fraction of a day.
    for (int64_t day : {1LL, 36526LL, 45000LL, 46000LL, 73050LL}) {
        for (int64_t s : {0LL, 1LL, 2LL, 59LL, 3599LL, 43201LL, 86399LL}) {
            const double dt = static_cast<double>(day) + static_cast<double>(s) / 86400.0;
            EXPECT_EQ(DateTimeToSeconds(dt), day * 86400 + s) << day << " " << s;
            EXPECT_EQ(DateTimeToSeconds(SecondsToDateTime(day * 86400 + s)), day * 86400 + s);
        }
    }
    EXPECT_DOUBLE_EQ(SecondsToDateTime(129600), 1.5);
    EXPECT_DOUBLE_EQ(SecondsToDateTime(-43200), -0.5);
}

TEST(zutUtils, LastErrorMessageIsTheTrimmedSystemText)
{
    errno = ENOENT;
    const QString text = LastErrorMessage();
    EXPECT_FALSE(text.isEmpty());
    EXPECT_EQ(text, text.trimmed());
    EXPECT_EQ(text, QString::fromLocal8Bit(strerror(ENOENT)));
}
