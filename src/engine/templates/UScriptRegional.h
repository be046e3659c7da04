#pragma once

// The user's regional settings as the template functions see them, and the
// two format-code languages they use: date-time codes (d, mm, yyyy, hh, nn,
// ...) and numeric codes (0, #, ".", ",", E+, sections separated by ";").
// The settings are an object handed to the template engine, never read from
// the process locale, so results are the same on every machine and in tests.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <array>
#include <cstdint>
#include <optional>

struct TRegionalSettings {
    QChar DecimalSeparator = u',';
    QChar ThousandSeparator = u'.';
    QChar DateSeparator = u'/';
    QChar TimeSeparator = u':';
    // Date-time format codes; "/" and ":" stand for the separators above.
    QString ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString LongDateFormat = QStringLiteral("dddd, d' de 'mmmm' de 'yyyy");
    QString ShortTimeFormat = QStringLiteral("hh:nn");
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");
    QString TimeAMString = QStringLiteral("AM");
    QString TimePMString = QStringLiteral("PM");
    std::array<QString, 12> ShortMonthNames;
    std::array<QString, 12> LongMonthNames;
    std::array<QString, 7> ShortDayNames; // Sunday first
    std::array<QString, 7> LongDayNames;
    // Two-digit years read from text fall within this many years before the
    // current year (and the years after it up to a century).
    int TwoDigitYearWindow = 50;

    // Brazilian Portuguese: "," decimals, "." thousands, dd/mm/yyyy.
    static TRegionalSettings PtBR();
};

// Writes `dt` with date-time format codes. An empty format writes the "c"
// form: short date, and the long time unless the time is midnight.
QString formatDateTimeCodes(const QString& format, const QDateTime& dt, const TRegionalSettings& rs);

// Reads a date-time written in the regional short-date order and separators,
// optionally followed by a time (h:n[:s[.z]] with an optional am/pm), or a
// time alone (on 1899-12-30). Two-part dates take the year of `today`.
std::optional<QDateTime> parseRegionalDateTime(const QString& text, const TRegionalSettings& rs, const QDate& today);

// A fixed-point money amount with four decimals, as an integer count of
// ten-thousandths.
struct TCurrencyAmount {
    int64_t Units = 0;
};

// Reads a money amount: optional blanks, sign, digits, `decimalSeparator`,
// digits, optional exponent. No digit grouping. Fails on values beyond
// +-922337203685477.5807.
std::optional<TCurrencyAmount> parseCurrency(const QString& text, QChar decimalSeparator);

// Writes the amount with numeric format codes; the separators written are
// the given ones. An empty format writes the shortest plain decimal text.
QString formatCurrencyCodes(const QString& format, TCurrencyAmount amount, QChar decimalSeparator,
                            QChar thousandSeparator);

// A number as the user reads it: regional decimal separator, no grouping,
// up to 15 significant digits. For field values shown by the templates.
QString formatRegionalNumber(double value, const TRegionalSettings& rs);
