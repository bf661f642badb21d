/*
 * Checks the date and time formatter against fixed French-style settings whose separators and
 * AM/PM words differ from the pattern's own characters, so each token's output can be told from
 * the literal text around it. TestSettings builds those settings, and most cases pass them
 * straight to FormatDateTime. The last test instead installs them as the current settings with
 * SetFormatSettings and restores the saved ones afterwards. The cases cover single tokens, nested
 * expansion with its depth and length caps, and settings built from locale names.
 */
#include "DateText.h"

#include "search_fixture.h"

#include <gtest/gtest.h>

namespace {

// The date separator '.' and time separator 'h' differ from the '/' and ':' written in patterns,
// so the expected texts show that those pattern characters are replaced by the settings' own.
TFormatSettings TestSettings()
{
    TFormatSettings fs;
    fs.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    fs.LongDateFormat = QStringLiteral("dddd d mmmm yyyy");
    fs.ShortTimeFormat = QStringLiteral("hh:nn");
    fs.LongTimeFormat = QStringLiteral("hh:nn:ss");
    fs.DateSeparator = QLatin1Char('.');
    fs.TimeSeparator = QLatin1Char('h');
    // Day lists begin with Sunday; 5 March 2006 is a Sunday, so 'ddd' and 'dddd' pick index 0 and
    // give dim and dimanche.
    fs.ShortDayNames = QStringList{"dim", "lun", "mar", "mer", "jeu", "ven", "sam"};
    fs.LongDayNames = QStringList{"dimanche", "lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi"};
    fs.ShortMonthNames = QStringList{"janv", "f\u00e9vr", "mars", "avr", "mai", "juin",
                                     "juil", "ao\u00fbt", "sept", "oct", "nov", "d\u00e9c"};
    fs.LongMonthNames =
        QStringList{"janvier", "f\u00e9vrier", "mars",      "avril",   "mai",      "juin",
                    "juillet", "ao\u00fbt",    "septembre", "octobre", "novembre", "d\u00e9cembre"};
    // Distinct words let the 'ampm' token, which gives soir or matin, be told apart from 'am/pm'
    // and 'a/p', which the expected texts show as pm, AM and a.
    fs.TimeAMString = QStringLiteral("matin");
    fs.TimePMString = QStringLiteral("soir");
    return fs;
}

} // namespace

TEST(DateText, EveryTokenOfThePattern)
{
    const TFormatSettings fs = TestSettings();
    // Sunday 5 March 2006, 14:07:09.045
    const QDateTime afternoon(QDate(2006, 3, 5), QTime(14, 7, 9, 45));
    // A time in hour 0 shows that hour as 12 on the 12-hour clock.
    const QDateTime morning(QDate(2006, 3, 5), QTime(0, 7, 9));
    // At midnight the 'c' row expects only the short date, with no time part.
    const QDateTime midnight(QDate(2006, 3, 5), QTime(0, 0));
    struct Case
    {
        const char* pattern;
        QDateTime when;
        const char* text;
    };
    // Each row pairs a pattern and a moment with its expected text; for example 'ddddd' expands
    // through ShortDateFormat 'dd/mm/yyyy', and each '/' becomes '.', giving 05.03.2006.
    const Case cases[] = {
        {"d dd ddd dddd", afternoon, "5 05 dim dimanche"},
        {"ddddd", afternoon, "05.03.2006"},
        {"dddddd", afternoon, "dimanche 5 mars 2006"},
        {"m mm mmm mmmm", afternoon, "3 03 mars mars"},
        {"hh:mm", afternoon, "14h07"},     // minutes after an hour token
        {"hh 'x' m", afternoon, "14 x 7"}, // still minutes: quoted text is not a letter token
        {"h d m", afternoon, "14 5 3"},    // month: the previous letter token is a day
        {"y yy yyy yyyy", afternoon, "06 06 2006 2006"},
        {"h:n:s", afternoon, "14h7h9"},
        {"hh:nn:ss.zzz", afternoon, "14h07h09.045"},
        {"h am/pm", afternoon, "2 pm"},
        {"h AM/PM", morning, "12 AM"}, // 0 shows as 12 on the 12-hour clock
        {"hh a/p", morning, "12 a"},
        {"h ampm", afternoon, "2 soir"},
        {"hh ampm", morning, "12 matin"},
        {"HH", afternoon, "14"}, // 24-hour clock without a marker
        {"aaa aaaa", afternoon, "dim dimanche"},
        {"t", afternoon, "14h07"},
        {"tt", afternoon, "14h07h09"},
        {"c", afternoon, "05.03.2006 14h07h09"},
        {"c", midnight, "05.03.2006"},
        {"", afternoon, "05.03.2006 14h07h09"}, // an empty pattern counts as "c"
        {"e g", afternoon, "2006 AD"},
        {"\"dd\" 'mm' x", afternoon, "dd mm x"},
        {"dd/mm", afternoon, "05.03"},
        {"D/M/YYYY", afternoon, "5.3.2006"}, // upper case alike
    };
    // The pattern goes into the failure message, so one broken token names itself without stopping
    // the other rows.
    for (const Case& c : cases)
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.pattern), c.when, fs), QString::fromUtf8(c.text))
            << "pattern '" << c.pattern << "'";
}

TEST(DateText, ExpansionsStopTwoLevelsDownAndTheTextIsCapped)
{
    TFormatSettings fs = TestSettings();
    const QDateTime when(QDate(2006, 3, 5), QTime(14, 7, 9));
    // The short date refers to the short time, whose format refers back to 'c'; without a depth
    // limit this expansion would never end.
    fs.ShortDateFormat = QStringLiteral("[t]");
    fs.ShortTimeFormat = QStringLiteral("<c>");
    // ddddd -> short date [t] -> short time <c> -> dropped (the blank before the time of c stays)
    EXPECT_EQ(FormatDateTime(QStringLiteral("ddddd"), when, fs), QStringLiteral("[< >]"));
    // A 300-character literal pattern comes back as only 256 characters: the text is capped at
    // that length.
    EXPECT_EQ(FormatDateTime(QString(300, QLatin1Char('x')), when, fs).size(), 256);
    // Two expansions of 200 characters plus the blank between them would make 401; the cap keeps
    // the first 256, with the blank at index 200.
    fs.LongDateFormat = QString(200, QLatin1Char('x'));
    EXPECT_EQ(FormatDateTime(QStringLiteral("dddddd dddddd"), when, fs),
              QString(256, QLatin1Char('x')).replace(200, 1, QLatin1Char(' ')));
}

TEST(DateText, SettingsFromTheLocale)
{
    // The size checks are ASSERTs so that first() below is never called on an empty list.
    const TFormatSettings c = TFormatSettings::FromLocaleName(QStringLiteral("C"));
    EXPECT_EQ(c.ShortDateFormat, QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(c.DateSeparator, QLatin1Char('/'));
    ASSERT_EQ(c.LongDayNames.size(), 7);
    EXPECT_EQ(c.LongDayNames.first(), QStringLiteral("Sunday"));
    ASSERT_EQ(c.LongMonthNames.size(), 12);

    const TFormatSettings fr = TFormatSettings::FromLocaleName(QStringLiteral("fr_FR"));
    EXPECT_EQ(fr.ShortDateFormat, QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(fr.LongTimeFormat, QStringLiteral("hh:nn:ss"));
    EXPECT_EQ(fr.LongDayNames.first(), QStringLiteral("dimanche"));
    const QDateTime when(QDate(2024, 2, 29), QTime(9, 5, 0));
    EXPECT_EQ(FormatDateTime(fr.ShortDateFormat, when, fr), QStringLiteral("29/02/2024"));
    EXPECT_EQ(FormatDateTime(fr.LongDateFormat, when, fr), QStringLiteral("jeudi 29 f\u00e9vrier 2024"));

    const TFormatSettings us = TFormatSettings::FromLocaleName(QStringLiteral("en_US"));
    // Single-letter tokens drop the leading zeros and 'yy' keeps two digits; 13:05:07 comes out as
    // 1:05:07 PM through the 12-hour marker.
    EXPECT_EQ(us.ShortDateFormat, QStringLiteral("m/d/yy"));
    EXPECT_EQ(FormatDateTime(us.LongTimeFormat, QDateTime(QDate(2024, 2, 29), QTime(13, 5, 7)), us),
              QStringLiteral("1:05:07 PM"));

    const TFormatSettings de = TFormatSettings::FromLocaleName(QStringLiteral("de_DE"));
    EXPECT_EQ(de.DateSeparator, QLatin1Char('.'));
    // 29 February 2024 in the German short format keeps a two-digit year: 29.02.24.
    EXPECT_EQ(FormatDateTime(de.ShortDateFormat, when, de), QStringLiteral("29.02.24"));
}

TEST(DateText, CurrentSettingsCanBeReplaced)
{
    // The current settings are process-wide, so they are saved here and put back at the end; a
    // failing EXPECT does not return early, so the restore still runs.
    const TFormatSettings saved = FormatSettings();
    TFormatSettings fs = TestSettings();
    fs.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    SetFormatSettings(fs);
    // Called without a settings argument, FormatDateTime uses the current settings, so 'ddddd'
    // follows the replaced short format yyyy-mm-dd.
    EXPECT_EQ(FormatDateTime(QStringLiteral("ddddd"), QDateTime(QDate(2001, 2, 3), QTime(0, 0))),
              QStringLiteral("2001-02-03"));
    SetFormatSettings(saved);
}
