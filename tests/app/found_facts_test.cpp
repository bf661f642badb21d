// Rows of the window's search made from the facts of the entries found: each must be the row read back
// from the found string the search writes for the same entry, whatever the names, sizes, dates, time zone
// and regional settings.
#include "DateText.h"
#include "FileGrep.h"
#include "ResultTable.h"
#include "SearchRequest.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <ctime>
#include <limits>

namespace {

// The found string the window's search writes for an entry: folder, name, size, creation and
// modification dates in the short date pattern, each followed by ";".
QString WindowFoundString(const TFoundFacts& f)
{
    auto date = [](qint64 ms) {
        return FormatDateTime(FormatSettings().ShortDateFormat,
                              QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime));
    };
    return f.Dir.toString() + u';' + f.Name.toString() + u';' + QString::number(f.Size) + u';' +
           date(f.CreatedMs) + u';' + date(f.ModifiedMs) + u';';
}

// Sets a time zone (POSIX form: no zone database needed) and regional settings for one scope.
class TZoneAndSettings
{
public:
    TZoneAndSettings(const char* zone, const TFormatSettings& fs)
        : FZone(qgetenv("TZ")), FSettings(FormatSettings())
    {
        qputenv("TZ", zone);
        tzset();
        SetFormatSettings(fs);
    }
    ~TZoneAndSettings()
    {
        if (FZone.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", FZone);
        tzset();
        SetFormatSettings(FSettings);
    }

private:
    QByteArray FZone;
    TFormatSettings FSettings;
};

qint64 LocalMs(int y, int m, int d, int h, int min, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s, ms)).toMSecsSinceEpoch();
}

} // namespace

TEST(FoundFacts, RowsEqualTheRowsReadFromTheFoundStrings)
{
    struct Pattern
    {
        const char* Short;
        QChar Separator;
    };
    // Day first, month first with a two-digit year (a date decades away reads back as another year),
    // year first with its own separator.
    const Pattern patterns[] = {{"dd/mm/yyyy", u'/'}, {"m/d/yy", u'/'}, {"yyyy-mm-dd", u'-'}};
    // No clock change; one at 2:00 an hour east; one at midnight five hours west; one where the clock goes
    // back from midnight to 23:00 (an hour of the day before comes twice, after the day has begun).
    const char* zones[] = {"UTC0", "CET-1CEST,M3.5.0,M10.5.0/3", "CST5CDT,M3.2.0/0,M11.1.0/1",
                           "<-03>3<-02>,M11.1.0/0,M2.3.0/0"};
    const QString longPath = u'/' + QString(300, u'p') + u'/';
    struct Entry
    {
        QString Dir, Name;
        qint64 Size;
    };
    const Entry entries[] = {
        {"/home/user/", "plain.txt", 1536},
        {"/home/user/", "a;b;.txt", 0},
        {"/home/semi;colon/", ";", 1},
        {"/données/été/", "résumé n°1 — copie.jpg", 1023},
        {"/x/", QStringLiteral("smile \U0001F600.png"), 1024},
        {"/x/", "line\nbreak", 9876543210123},
        {"/x/", QString(200, u'n'), std::numeric_limits<qint64>::max()}, // cut to the field widths
        {longPath, "long folder", 7},
    };
    for (const char* zone : zones)
        for (const Pattern& p : patterns) {
            TFormatSettings fs;
            fs.ShortDateFormat = QString::fromLatin1(p.Short);
            fs.DateSeparator = p.Separator;
            TZoneAndSettings scope(zone, fs);
            // Every moment is given in the zone of the run: the first and last moments of days around the
            // clock changes of the zones above, the moments next to the changes, dates before 1970 and
            // decades apart (they share slots of the days kept), and the zero date.
            QList<qint64> moments{0, -1, LocalMs(1950, 6, 1, 12, 0), LocalMs(2049, 12, 31, 23, 59, 59, 999),
                                  LocalMs(2050, 1, 1, 0, 0)};
            for (const QDate& first : {QDate(2021, 3, 12), QDate(2021, 3, 26), QDate(2021, 10, 29),
                                       QDate(2021, 11, 5), QDate(2022, 2, 18)})
                for (int d = 0; d < 4; ++d) {
                    const QDate day = first.addDays(d);
                    for (const QTime& t : {QTime(0, 0), QTime(0, 0, 0, 1), QTime(0, 30), QTime(1, 30),
                                           QTime(2, 30), QTime(12, 0), QTime(23, 30), QTime(23, 59, 59, 999)})
                        moments << QDateTime(day, t).toMSecsSinceEpoch();
                }
            // Each hour over the backward change at midnight, one by one: the hour that comes twice.
            for (qint64 ms = LocalMs(2022, 2, 19, 20, 0); ms < LocalMs(2022, 2, 20, 3, 0); ms += 600000)
                moments << ms;

            TFoundDays days;
            ASSERT_TRUE(days.Reset()) << p.Short;
            TResultTable fromFacts, fromStrings;
            QStringList found;
            int i = 0;
            for (qint64 ms : moments)
                for (const Entry& e : entries) {
                    // Creation and modification dates of different days, one after the other.
                    const qint64 created = moments[(i++ * 7) % moments.size()];
                    const TFoundFacts f{e.Dir, e.Name, e.Size, created, 0, ms, 0};
                    found << WindowFoundString(f);
                    ASSERT_EQ(AppendFoundFacts(fromFacts, f, days), fromStrings.RecordCount());
                    ASSERT_GE(AppendFoundString(fromStrings, found.last()), 0) << found.last().toStdString();
                }
            ASSERT_EQ(fromFacts.RecordCount(), fromStrings.RecordCount());
            for (int r = 0; r < fromFacts.RecordCount(); ++r) {
                SCOPED_TRACE(QStringLiteral("%1, %2: %3").arg(zone, p.Short, found[r]).toStdString());
                EXPECT_EQ(fromFacts.Path(r), fromStrings.Path(r));
                EXPECT_EQ(fromFacts.File(r), fromStrings.File(r));
                EXPECT_EQ(fromFacts.Size(r), fromStrings.Size(r));
                EXPECT_EQ(fromFacts.Created(r), fromStrings.Created(r));
                EXPECT_EQ(fromFacts.Modified(r), fromStrings.Modified(r));
                ASSERT_TRUE(fromFacts.Modified(r).isValid());
            }
        }
}

TEST(FoundFacts, DaysAreKeptOnlyForPatternsThatShowNothingButTheDay)
{
    const TFormatSettings saved = FormatSettings();
    for (const char* pattern : {"dd/mm/yyyy hh:nn", "dd/mm/yyyy am/pm", "c"}) {
        TFormatSettings fs;
        fs.ShortDateFormat = QString::fromLatin1(pattern);
        SetFormatSettings(fs);
        TFoundDays days;
        EXPECT_FALSE(days.Reset()) << pattern;
    }
    SetFormatSettings(saved);
}

TEST(FoundFacts, OnlyTheWindowsFoundStringsCanBeMadeFromFacts)
{
    TFileGrep g;
    SetupWindowGrep(g);
    EXPECT_TRUE(WritesWindowFoundStrings(g));
    g.SetShortDates(false);
    EXPECT_FALSE(WritesWindowFoundStrings(g));
    SetupWindowGrep(g);
    g.SetReturnDelimiter(u'|');
    EXPECT_FALSE(WritesWindowFoundStrings(g));
    SetupWindowGrep(g);
    g.SetReturnValues({rvDir, rvFilename, rvSize, rvCreateDate, rvLastModifiedDate, rvAttr});
    EXPECT_FALSE(WritesWindowFoundStrings(g));
}
