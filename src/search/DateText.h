// Date text: the program's locale settings as one value object and the date-text formatter that writes
// a local date-time with a pattern of the token language below.
//
// Tokens (a run of one letter, upper or lower case alike, is one token):
//   d dd            day of the month, without / with a leading zero
//   ddd dddd        short / long weekday name (Sunday first)
//   ddddd dddddd    the short / long date pattern, expanded in place
//   m mm            month number (minutes when the previous letter token was an hour)
//   mmm mmmm        short / long month name
//   y yy / yyy+     year on two digits / on four digits
//   h hh            hour (12-hour clock when the pattern holds am/pm, a/p or ampm outside quotes)
//   n nn  s ss      minutes / seconds
//   z zzz           milliseconds, without / with leading zeros
//   t tt            the short / long time pattern, expanded in place
//   am/pm a/p       the pattern's own letters, first half before noon, second half from noon
//   ampm            the morning or afternoon marker of the settings
//   aaa aaaa        short / long weekday name
//   c               short date pattern, then a space and the long time pattern unless at midnight
//   e ee  g gg      era year / era name (the Gregorian calendar: the year, "AD")
//   / :             the date / time separator of the settings
//   '...' "..."     copied without the quotes
// Expanded patterns may refer to patterns at most two levels deep; the text holds at most 256 characters.
#pragma once

#include <QChar>
#include <QDateTime>
#include <QString>
#include <QStringList>

struct TFormatSettings
{
    QString ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString LongDateFormat = QStringLiteral("dddd d mmmm yyyy");
    QString ShortTimeFormat = QStringLiteral("hh:nn");
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");
    QChar DateSeparator = QLatin1Char('/');
    QChar TimeSeparator = QLatin1Char(':');
    QStringList ShortDayNames;   // 7 names, Sunday first
    QStringList LongDayNames;    // 7 names, Sunday first
    QStringList ShortMonthNames; // 12 names, January first
    QStringList LongMonthNames;  // 12 names, January first
    QString TimeAMString = QStringLiteral("AM");
    QString TimePMString = QStringLiteral("PM");

    // The settings of the system locale. The short date pattern is the locale's own when it is numeric
    // (day, month and year as numbers only), otherwise "dd/mm/yyyy"; names come from the locale.
    static TFormatSettings FromSystem();
    // The same, for a named locale ("fr_FR", "en_US", "C" ...).
    static TFormatSettings FromLocaleName(const QString& localeName);
};

// The program-wide current settings (filled from the system on first use).
const TFormatSettings& FormatSettings();
void SetFormatSettings(const TFormatSettings& fs);

// The date text of `local` written with `pattern` (an empty pattern counts as "c").
QString FormatDateTime(const QString& pattern, const QDateTime& local,
                       const TFormatSettings& fs = FormatSettings());

// Turns a Qt date/time format ("dd/MM/yyyy", "HH:mm:ss") into the token language above.
QString QtPatternToDateText(const QString& qtPattern);
