// The values people type for voskgrep, and its help text.
#include "GrepCommandLine.h"

#include <QStringList>

#include <gtest/gtest.h>

// Each size is a count of bytes, with an optional unit of K, M, G or T in powers of 1024.
// Fractions and overflow are resolved as follows: "1.5G" is 1.5 * 1024^3 = 1610612736. "1.0001K"
// is 1024.1024 and keeps only the whole 1024. "9000000T" is about 9.9e18, which passes the qint64
// maximum of about 9.22e18, so it is refused.
TEST(GrepCommandLine, SizesWithUnitsAndPlainBytes)
{
    const struct
    {
        const char* Text;
        // An empty optional means the text must be refused.
        std::optional<qint64> Bytes;
    } cases[] = {
        {"0", 0},
        {"500", 500},
        {"+12", 12},
        {"9223372036854775807", Q_INT64_C(9223372036854775807)},
        {"10K", 10 * 1024},
        {"10k", 10 * 1024},
        {"10M", 10 * 1024 * 1024},
        {"10MB", 10 * 1024 * 1024},
        {"10MiB", 10 * 1024 * 1024},
        {"1.5G", Q_INT64_C(1610612736)},
        {".5K", 512},
        {"2T", Q_INT64_C(2) * 1024 * 1024 * 1024 * 1024},
        {"1.0001K", 1024}, // whole bytes, rounded down
        {"", std::nullopt},
        {"-1", std::nullopt},
        {"ten", std::nullopt},
        {"10X", std::nullopt},
        {"10 M B", std::nullopt},
        {"1,5G", std::nullopt},
        {"K", std::nullopt},
        {"9223372036854775808", std::nullopt},
        {"9000000T", std::nullopt},
    };
    // The text is streamed after the check so that a failure names its case.
    for (const auto& c : cases)
        EXPECT_EQ(ParseGrepSize(QString::fromLatin1(c.Text)), c.Bytes) << c.Text;
}

// A date is either absolute, with midnight when no time is given, or a count of h, d or w back
// from the given now. For example, "12h" from 10:30:15 on March 31 is 22:30:15 on March 30, and
// "2w" is 14 days back, which is March 17.
TEST(GrepCommandLine, DatesAbsoluteOrBeforeNow)
{
    // A fixed now makes the results of the relative cases reproducible.
    const QDateTime now(QDate(2024, 3, 31), QTime(10, 30, 15));
    const struct
    {
        const char* Text;
        QDateTime Expected; // invalid: refused
    } cases[] = {
        {"2020-02-29", QDateTime(QDate(2020, 2, 29), QTime(0, 0))},
        {"2020-02-29 13:14:15", QDateTime(QDate(2020, 2, 29), QTime(13, 14, 15))},
        {"2020-02-29 13:14:15.250", QDateTime(QDate(2020, 2, 29), QTime(13, 14, 15, 250))},
        {"12h", QDateTime(QDate(2024, 3, 30), QTime(22, 30, 15))},
        {"7d", QDateTime(QDate(2024, 3, 24), QTime(10, 30, 15))},
        {"2w", QDateTime(QDate(2024, 3, 17), QTime(10, 30, 15))},
        {"0d", now},
        {"2020-13-01", {}},
        {"yesterday", {}},
        {"7", {}},
        {"-7d", {}},
        {"7D", {}},
        {"1.5d", {}},
        {"7d ago", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        const std::optional<QDateTime> got = ParseGrepDate(QString::fromLatin1(c.Text), now);
        if (c.Expected.isValid()) {
            // ASSERT stops this case before *got is read when no value came back.
            ASSERT_TRUE(got.has_value()) << c.Text;
            EXPECT_EQ(*got, c.Expected) << c.Text;
        } else {
            EXPECT_FALSE(got.has_value()) << c.Text;
        }
    }
}

TEST(GrepCommandLine, HelpShowsEveryOptionCommonFirstAndFitsTheTerminal)
{
    const QString help = GrepHelpText();
    const QStringList lines = help.split(u'\n');
    EXPECT_EQ(lines.front(), QStringLiteral("voskgrep [OPTIONS] FOLDERS MASKS"));
    for (const QString& line : lines)
        EXPECT_LE(line.size(), 100) << line.toStdString();
    const qsizetype common = help.indexOf(QLatin1String("Common options:"));
    const qsizetype other = help.indexOf(QLatin1String("Other options:"));
    const qsizetype examples = help.indexOf(QLatin1String("Examples:"));
    // The three headings must appear in this order, because the option checks below rely on these
    // positions.
    ASSERT_TRUE(common > 0 && other > common && examples > other);
    // Exactly three example lines, each indented by two spaces, follow the Examples heading.
    EXPECT_EQ(help.mid(examples).count(QLatin1String("\n  voskgrep ")), 3);
    for (const TGrepOption& o : GrepOptions()) {
        // Each option must start a line indented by two spaces, followed by its argument name when
        // it has one.
        const QString head = QStringLiteral("\n  ") + QLatin1String(o.Name) +
                             (o.Arg ? QLatin1Char(' ') + QLatin1String(o.Arg) : QString());
        const qsizetype at = help.indexOf(head);
        EXPECT_TRUE(at > 0) << o.Name;
        // Common options must sit between the Common and Other headings, and the rest between
        // Other and Examples.
        EXPECT_TRUE(o.Common ? (at > common && at < other) : (at > other && at < examples)) << o.Name;
    }
    // Lines headed 0, 1 and 2, each indented by two spaces, must be present.
    for (const char* code : {"\n  0  ", "\n  1  ", "\n  2  "})
        EXPECT_TRUE(help.contains(QLatin1String(code))) << code;
}

TEST(GrepCommandLine, HelpAndManualKeepTheirAccentedLetters)
{
    // The option texts are UTF-8: each accented letter must come out as one character, never as the
    // two characters of its bytes.
    const QString letters = QString::fromUtf8("é = É, oe = œ, ss = ß");
    // simplified() collapses whitespace, so a line break inside the sample text does not hide it.
    EXPECT_TRUE(GrepHelpText().simplified().contains(letters));
    EXPECT_TRUE(GrepManPage(QDate(2026, 1, 1)).simplified().contains(letters));
    for (const QString& text : {GrepHelpText(), GrepManPage(QDate(2026, 1, 1))})
        EXPECT_FALSE(text.contains(QChar(0xC3))) << "UTF-8 bytes read as Latin-1";
}

TEST(GrepCommandLine, ManualPageEscapesWhatRoffReserves)
{
    const QString page = GrepManPage(QDate(2026, 1, 2));
    // The page opens with the roff title request, carrying the given date as yyyy-MM-dd.
    EXPECT_TRUE(page.startsWith(QLatin1String(".TH VOSKGREP 1 \"2026-01-02\"")));
    for (const TGrepOption& o : GrepOptions())
        EXPECT_TRUE(page.contains(QLatin1String("\\fB") + QString::fromLatin1(o.Name).replace(
                                                              QLatin1String("-"), QLatin1String("\\-"))))
            << o.Name;
    // No text line begins with a control character, and no minus sign is left bare.
    for (const QString& line : page.split(u'\n')) {
        // Lines that start with '.' are roff requests and are not checked as text.
        if (line.startsWith(u'.')) continue;
        EXPECT_FALSE(line.startsWith(u'\'')) << line.toStdString();
        // Once every escaped minus is removed, no bare '-' may remain in a text line.
        EXPECT_FALSE(QString(line).remove(QLatin1String("\\-")).contains(QLatin1Char('-')))
            << line.toStdString();
    }
}
