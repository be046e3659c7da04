#pragma once

// Small stateless helpers shared by the updater and the database manager:
// splitting a text at one character, four-part version numbers, folder
// paths, day-based date-times and the text of the last system error.

#include <QString>
#include <QStringList>

#include <cstdint>

namespace zut {

// The pieces of a split text and their count.
struct TParsedString {
    int32_t Count = 0;
    QStringList Strings;
};

struct TVersionParts {
    int32_t Major = 0;
    int32_t Minor = 0;
    int32_t Release = 0;
    int32_t Build = 0;
};

// Splits `text` at `separator` into `result` (which is cleared first) and
// returns the pieces. The first and the last character never separate, so
// ".5" stays one piece and "a,b," gives "a" and "b,"; the last piece is
// always added, so an empty text gives one empty piece.
QStringList SplitAtChar(const QString& text, QChar separator, TParsedString& result);

// Reads "major.minor.release.build" from the text before the first blank
// (or, without a blank, before the first "["). Missing pieces are 0; a
// piece counts as the value of its leading digits.
void ParseVersionText(const QString& text, int32_t& major, int32_t& minor, int32_t& release,
                      int32_t& build);
TVersionParts ParseVersion(const QString& text);

// True when A is greater than B, comparing major, minor, release, build.
bool VersionIsGreater(const TVersionParts& a, const TVersionParts& b);
// True when version text A is greater than version text B; unreadable
// texts count as 0.0.0.0.
bool IsNewerVersion(const QString& a, const QString& b);

// The path ending in the native folder separator.
QString AddTrailingBackslash(const QString& path);

// Day-based date-times (days as a double, fraction = time of day) to whole
// seconds, truncated towards zero, and back.
int64_t DateTimeToSeconds(double dateTime);
double SecondsToDateTime(int64_t seconds);

// The text of the calling thread's last system error (errno), trimmed.
QString LastErrorMessage();

} // namespace zut
