/*
 * Checks the table of found files and the text conversions it relies on. TResultTable rows are
 * made by AppendFile and read through accessors for folder, name, size and dates, and the table
 * signals to attached views as rows are added. RowsOf finds rows by exact full name, and
 * RereadFile refreshes one row from the file on disk. The TableText tests check that short dates
 * and date-times are read in the order the regional pattern gives, and that RegionalTextFormat
 * reads back what it writes.
 */
#include "ResultTable.h"
#include "TableText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

static void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Builds format settings from a short date pattern and its separator, the only two fields these
// tests vary.
TFormatSettings Settings(const QString& shortDate, QChar sep)
{
    TFormatSettings fs;
    fs.ShortDateFormat = shortDate;
    fs.DateSeparator = sep;
    return fs;
}

TEST(ResultTable, FoundFilesBecomeRowsInTheirOrder)
{
    TResultTable t;
    EXPECT_EQ(t.FieldNames(), (QStringList{"Path", "File", "Size", "Created", "Modified"}));
    const QDate c(2023, 5, 6), m(2024, 7, 8);
    t.AppendFile(u"/data/photos/", u"a.jpg", TResultTable::SizeKb(1536), c, m);
    t.AppendFile(u"/data/photos/", u"b.jpg", TResultTable::SizeKb(2048), c, m);
    // The same file can be appended twice. Each append gets a new row with a larger RecId, and the
    // last appended row becomes current.
    t.AppendFile(u"/data/photos/", u"a.jpg", TResultTable::SizeKb(1536), c, m); // same file, second mask
    ASSERT_EQ(t.RecordCount(), 3);
    EXPECT_DOUBLE_EQ(t.Size(0), 1.5);
    EXPECT_DOUBLE_EQ(t.Size(1), 2.0);
    EXPECT_EQ(t.FullName(2), "/data/photos/a.jpg");
    EXPECT_EQ(t.Created(1), c);
    EXPECT_EQ(t.Modified(1), m);
    EXPECT_LT(t.RecId(0), t.RecId(2));
    EXPECT_EQ(t.RecNo(), 2);
    EXPECT_EQ(t.CurrentFullName(), "/data/photos/a.jpg");
    t.SetRecNo(1);
    EXPECT_EQ(t.CurrentPath(), "/data/photos/");
    EXPECT_EQ(t.CurrentFile(), "b.jpg");
    // After Empty there is no current row, so CurrentFullName gives empty text.
    t.Empty();
    EXPECT_TRUE(t.CurrentFullName().isEmpty());
}

// Every name and path the system can use is kept whole: a row cut short would name another file (a file
// whose name is the first part of a long one, next to it). Only a path too long for the system is cut.
TEST(ResultTable, NamesAndPathsTheSystemCanUseAreKeptWhole)
{
    TResultTable t;
    // 251 + 4 characters gives 255 bytes, a name at the usual file-name limit, which must not be
    // shortened.
    const QString longName = QString(251, u'n') + QStringLiteral(".txt"); // 255 bytes
    QString deepFolder = QStringLiteral("/");
    // Steps of 201 characters from "/" end at 4021 characters, long but still kept whole.
    while (deepFolder.size() < 4000)
        deepFolder += QString(200, u'd') + u'/';
    const int row = t.AppendFile(deepFolder, longName, 1, {}, {});
    EXPECT_EQ(t.Path(row), deepFolder);
    EXPECT_EQ(t.File(row), longName);
    EXPECT_EQ(t.FullName(row), deepFolder + longName);
    // Each "é" takes two bytes in UTF-8, so 127 of them make 254 bytes, under the limit in bytes
    // even though it has 127 characters.
    const QString accented = QString(127, QChar(0xE9)); // "é" x 127: 254 bytes
    EXPECT_EQ(t.File(t.AppendFile(u"/a/", accented, 1, {}, {})), accented);

    // One more 201-character level gives 4222 characters. That path is cut to PathWidth, and the
    // cut path is still at least 4096 UTF-8 bytes.
    const QString tooDeep = deepFolder + QString(200, u'd') + u'/';
    const int cut = t.AppendFile(tooDeep, u"f", 1, {}, {});
    EXPECT_EQ(t.Path(cut), tooDeep.left(TResultTable::PathWidth));
    EXPECT_GE(t.Path(cut).toUtf8().size(), 4096) << "a cut path stays too long to open";
}

TEST(ResultTable, ViewsSeeTheAppendedRowComplete)
{
    TResultTable t;
    QStringList seen;
    // rowsAboutToBeInserted must see the count before the row is added. rowsInserted must already
    // find the new row's full name. No rowChanged may follow an append.
    QObject::connect(&t, &TMemData::rowsAboutToBeInserted, [&](int first, int) {
        seen << QStringLiteral("about %1 n=%2").arg(first).arg(t.RecordCount());
    });
    QObject::connect(&t, &TMemData::rowsInserted, [&](int first, int) {
        seen << QStringLiteral("inserted %1 %2").arg(first).arg(t.FullName(first));
    });
    QObject::connect(&t, &TMemData::rowChanged,
                     [&](int row) { seen << QStringLiteral("changed %1").arg(row); });
    t.AppendFile(u"/a/", u"x", 1, QDate(2020, 1, 1), QDate(2020, 1, 1));
    EXPECT_EQ(seen, (QStringList{"about 0 n=0", "inserted 0 /a/x"}));

    seen.clear();
    // With controls disabled, appending emits no signal at all. EnableControls turns them back on
    // so the table is left as it was found.
    t.DisableControls();
    t.AppendFile(u"/a/", u"y", 1, {}, {});
    EXPECT_TRUE(seen.isEmpty());
    t.EnableControls();
}

// A row read again shows its file as it is now; only the rows of the names asked for are found, in
// every folder they are listed in, and a file that is gone leaves its row as it was.
TEST(ResultTable, RowsOfNamesAreReadAgainFromTheirFiles)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString a = tmp.path() + "/a/", b = tmp.path() + "/b/";
    QDir().mkpath(a);
    QDir().mkpath(b);
    {
        QFile f(a + "x.txt");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(3072, 'x'));
    }
    TResultTable t;
    const QDate old(2001, 2, 3);
    // The sizes and dates given here are deliberately not the file's. After RereadFile they must
    // change for a file that exists and stay the same for one that does not.
    t.AppendFile(a, u"x.txt", 0.01, old, old);
    t.AppendFile(b, u"x.txt", 0.01, old, old); // same name, other folder, no file
    t.AppendFile(a, u"y.txt", 0.01, old, old);
    t.AppendFile(a, u"x.txt", 0.01, old, old); // listed twice
    EXPECT_EQ(t.RowsOf({a + "x.txt"}), (QList<int>{0, 3}));
    // Matching is on the exact full name. A bare "x.txt", an empty text and a name not in the
    // table find nothing.
    EXPECT_EQ(t.RowsOf({b + "x.txt", a + "z.txt", "x.txt", ""}), QList<int>{1});
    EXPECT_TRUE(t.RowsOf({}).isEmpty());

    ASSERT_TRUE(t.RereadFile(0));
    // 3072 bytes written read back as a size of 3.0, and both dates become the file's current
    // ones.
    EXPECT_DOUBLE_EQ(t.Size(0), 3.0);
    const QDate today = QFileInfo(a + "x.txt").lastModified().date();
    EXPECT_EQ(t.Modified(0), today);
    EXPECT_EQ(t.Created(0), today); // made just now
    EXPECT_FALSE(t.RereadFile(1));
    EXPECT_DOUBLE_EQ(t.Size(1), 0.01);
    EXPECT_EQ(t.Modified(1), old);
    // Row numbers outside 0 to 3 are refused, and no row is touched.
    EXPECT_FALSE(t.RereadFile(-1));
    EXPECT_FALSE(t.RereadFile(4));
}

TEST(TableText, ShortDatesAreReadInThePatternsOrder)
{
    struct Case
    {
        const char* Pattern;
        QChar Sep;
        const char* Text;
        QDate Expected; // invalid: not a date
    };
    // The current century is taken from today's date, so the "yy" case does not depend on the year
    // the test runs.
    const int century = QDate::currentDate().year() / 100 * 100;
    const Case cases[] = {
        {"dd/mm/yyyy", u'/', "02/01/2024", QDate(2024, 1, 2)},
        {"dd/mm/yyyy", u'/', "2/1/2024", QDate(2024, 1, 2)},
        {"dd/mm/yyyy", u'/', " 02/01/2024 ", QDate(2024, 1, 2)},
        {"mm/dd/yyyy", u'/', "01/02/2024", QDate(2024, 1, 2)},
        {"m/d/yy", u'/', "1/2/24", QDate(century + 24, 1, 2)},
        {"yyyy-mm-dd", u'-', "2024-01-02", QDate(2024, 1, 2)},
        {"dd.mm.yyyy", u'.', "02.01.2024", QDate(2024, 1, 2)},
        {"dd/mm/yyyy", u'/', "29/02/2023", QDate()},
        {"dd/mm/yyyy", u'/', "31/12/2024x", QDate()},
        {"dd/mm/yyyy", u'/', "12/2024", QDate()},
        {"dd/mm/yyyy", u'/', "aa/bb/cccc", QDate()},
        {"dd/mm/yyyy", u'/', "", QDate()},
        {"dd/mm/yyyy", u'/', "123/01/2024", QDate()},
    };
    for (const Case& c : cases) {
        const TFormatSettings fs = Settings(QString::fromLatin1(c.Pattern), c.Sep);
        EXPECT_EQ(ParseShortDate(QString::fromLatin1(c.Text), fs), c.Expected) << c.Pattern << " " << c.Text;
    }
    // Two-digit years fall within the fifty years before now and the forty-nine after.
    const int now = QDate::currentDate().year();
    const TFormatSettings yy = Settings(QStringLiteral("dd/mm/yy"), u'/');
    // The year 30 years back, written with two digits, must read as that year and not as one 70
    // years ahead.
    const QString back = QStringLiteral("01/01/%1").arg((now - 30) % 100, 2, 10, QChar(u'0'));
    EXPECT_EQ(ParseShortDate(back, yy).year(), now - 30);
}

TEST(TableText, RegionalFormGivesBackWhatItWrites)
{
    TFormatSettings fs = Settings(QStringLiteral("mm/dd/yyyy"), u'-');
    const TMemDataTextFormat f = RegionalTextFormat(fs);
    EXPECT_EQ(f.Delimiter, u';');
    EXPECT_EQ(f.DateToText(QDate(2024, 1, 2)), "01-02-2024");
    EXPECT_EQ(f.TextToDate(u"01-02-2024"), QDate(2024, 1, 2));
    const QDateTime withTime(QDate(2024, 1, 2), QTime(13, 4, 5));
    EXPECT_EQ(f.TextToDateTime(f.DateTimeToText(withTime)), withTime);
    const QDateTime midnight(QDate(2024, 1, 2), QTime(0, 0));
    // A time of midnight is written as the date alone. It still reads back as the same date-time,
    // at 00:00.
    EXPECT_EQ(f.DateTimeToText(midnight), "01-02-2024");
    EXPECT_EQ(f.TextToDateTime(f.DateTimeToText(midnight)), midnight);
    // Twelve-hour times are read: "1:04:05 PM" is 13:04:05, and "12:00 AM" is midnight. An hour of
    // 25, or 13 with PM, is invalid.
    EXPECT_EQ(ParseDateTimeText(u"01-02-2024 1:04:05 PM", fs), withTime);
    EXPECT_EQ(ParseDateTimeText(u"01-02-2024 12:00 AM", fs), midnight);
    EXPECT_FALSE(ParseDateTimeText(u"01-02-2024 25:00", fs).isValid());
    EXPECT_FALSE(ParseDateTimeText(u"01-02-2024 13:00 PM", fs).isValid());
}

} // namespace
