#include "MemData.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <limits>
#include <stdexcept>

// Readable failure messages.
static void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

QList<TFieldDef> SampleFields()
{
    return {
        {QStringLiteral("Name"), TFieldType::String, 8},
        {QStringLiteral("Folder"), TFieldType::String, 20, true},
        {QStringLiteral("Amount"), TFieldType::Float},
        {QStringLiteral("Count"), TFieldType::Integer},
        {QStringLiteral("Day"), TFieldType::Date},
        {QStringLiteral("Stamp"), TFieldType::DateTime},
    };
}

// Records the notifications as text, checking on each one that the row count seen by a view is the
// one a Qt model would expect at that moment.
struct TSignalLog
{
    QStringList Events;
    explicit TSignalLog(TMemData& t)
    {
        QObject::connect(&t, &TMemData::rowsAboutToBeInserted, [this, &t](int a, int b) {
            Events << QStringLiteral("aboutInsert %1-%2 n=%3").arg(a).arg(b).arg(t.RecordCount());
        });
        QObject::connect(&t, &TMemData::rowsInserted, [this, &t](int a, int b) {
            Events << QStringLiteral("inserted %1-%2 n=%3").arg(a).arg(b).arg(t.RecordCount());
        });
        QObject::connect(&t, &TMemData::rowsAboutToBeRemoved, [this, &t](int a, int b) {
            Events << QStringLiteral("aboutRemove %1-%2 n=%3").arg(a).arg(b).arg(t.RecordCount());
        });
        QObject::connect(&t, &TMemData::rowsRemoved, [this, &t](int a, int b) {
            Events << QStringLiteral("removed %1-%2 n=%3").arg(a).arg(b).arg(t.RecordCount());
        });
        QObject::connect(&t, &TMemData::tableAboutToBeReset,
                         [this, &t] { Events << QStringLiteral("aboutReset n=%1").arg(t.RecordCount()); });
        QObject::connect(&t, &TMemData::tableReset,
                         [this, &t] { Events << QStringLiteral("reset n=%1").arg(t.RecordCount()); });
        QObject::connect(&t, &TMemData::rowChanged,
                         [this](int r) { Events << QStringLiteral("changed %1").arg(r); });
    }
};

TEST(MemData, TextsAreCutToTheirWidthWithoutSplittingACharacter)
{
    struct Case
    {
        QString In;
        QString Out;
    };
    const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E"); // one character, two UTF-16 units
    const Case cases[] = {
        {QStringLiteral("short"), QStringLiteral("short")},
        {QStringLiteral("exactly8"), QStringLiteral("exactly8")},
        {QStringLiteral("longer than eight"), QStringLiteral("longer t")},
        {QStringLiteral("1234567") + clef, QStringLiteral("1234567")},
        {QStringLiteral("123456") + clef, QStringLiteral("123456") + clef},
        {QString(), QString()},
    };
    TMemData t(SampleFields());
    for (const Case& c : cases) {
        const int row = t.Append();
        t.SetString(row, 0, c.In);
        EXPECT_EQ(t.AsString(row, 0), c.Out) << c.In.toStdString();
        EXPECT_EQ(t.IsNull(row, 0), c.Out.isEmpty());
    }
}

TEST(MemData, RecIdsGrowAndRowsKeepInsertionOrder)
{
    TMemData t(SampleFields());
    for (int i = 0; i < 5; ++i)
        t.AppendValues({QStringLiteral("r%1").arg(i)});
    EXPECT_EQ(t.RecId(0), 1);
    EXPECT_EQ(t.RecId(4), 5);
    t.DeleteRows({4, 1});
    const int row = t.AppendValues({QStringLiteral("new")});
    EXPECT_EQ(row, 3);
    EXPECT_EQ(t.RecId(row), 6); // larger than every earlier RecId, even the deleted last one
    QStringList names;
    for (t.First(); !t.Eof(); t.Next())
        names << t.AsString(t.RecNo(), 0);
    EXPECT_EQ(names, (QStringList{"r0", "r2", "r3", "new"}));
    EXPECT_EQ(t.RowOfRecId(6), 3);
    EXPECT_EQ(t.RowOfRecId(3), 1);
    EXPECT_EQ(t.RowOfRecId(2), -1);
    EXPECT_EQ(t.FieldIndex(u"RecId"), -1);

    t.Empty();
    EXPECT_TRUE(t.IsEmpty());
    EXPECT_EQ(t.RecNo(), -1);
    EXPECT_EQ(t.FieldCount(), 6);
    EXPECT_EQ(t.RecId(t.Append()), 1);
}

TEST(MemData, WalkAndCurrentRow)
{
    TMemData t(SampleFields());
    t.First();
    EXPECT_TRUE(t.Eof());
    EXPECT_EQ(t.RecNo(), -1);
    for (int i = 0; i < 3; ++i)
        t.Append();
    EXPECT_EQ(t.RecNo(), 2); // the appended row is current
    t.First();
    EXPECT_FALSE(t.Eof());
    t.Next();
    t.Next();
    EXPECT_FALSE(t.Eof());
    t.Next();
    EXPECT_TRUE(t.Eof());
    EXPECT_EQ(t.RecNo(), 2);
    t.Prior();
    EXPECT_EQ(t.RecNo(), 1);
    t.SetRecNo(99);
    EXPECT_EQ(t.RecNo(), 2);

    // Deleting the current row moves to the row that followed it, or to the new last row.
    t.SetRecNo(1);
    t.Delete(1);
    EXPECT_EQ(t.RecNo(), 1);
    t.Delete(1);
    EXPECT_EQ(t.RecNo(), 0);
    t.Delete(0);
    EXPECT_EQ(t.RecNo(), -1);
    EXPECT_TRUE(t.Eof());
}

TEST(MemData, ValuesOfEveryTypeAndNulls)
{
    TMemData t(SampleFields());
    const QDateTime stamp(QDate(2021, 3, 4), QTime(5, 6, 7, 890));
    const int row = t.AppendValues(
        {QStringLiteral("a"), QStringLiteral("/x/"), 1.5, qint64(1) << 40, QDate(2020, 2, 29), stamp});
    EXPECT_EQ(t.AsString(row, 0), "a");
    EXPECT_EQ(t.AsString(row, 1), "/x/");
    EXPECT_DOUBLE_EQ(t.AsFloat(row, 2), 1.5);
    EXPECT_EQ(t.AsInteger(row, 3), qint64(1) << 40);
    EXPECT_EQ(t.AsDate(row, 4), QDate(2020, 2, 29));
    EXPECT_EQ(t.AsDateTime(row, 5), stamp);
    for (int f = 0; f < t.FieldCount(); ++f) {
        EXPECT_FALSE(t.IsNull(row, f)) << f;
        t.SetNull(row, f);
        EXPECT_TRUE(t.IsNull(row, f)) << f;
        EXPECT_FALSE(t.Value(row, f).isValid()) << f;
        EXPECT_TRUE(t.ValueText(row, f).isEmpty()) << f;
    }
}

TEST(MemData, NumbersBeyondTheIntegerRangeConvertToNull)
{
    // An Integer field set from a number it cannot hold is null, and a Float field too large for an
    // integer reads as 0 there, rather than whatever the processor makes of the conversion.
    TMemData t(SampleFields());
    const struct
    {
        double Value;
        bool Null;
        qint64 Integer;
    } cases[] = {
        {1e300, true, 0},
        {-1e300, true, 0},
        {qInf(), true, 0},
        {qQNaN(), true, 0},
        {9.3e18, true, 0},
        {-9223372036854775808.0, true, 0},
        {9.2e18, false, 9200000000000000000},
        {-2.75, false, -2},
    };
    for (const auto& c : cases) {
        const int row = t.Append();
        t.SetFloat(row, 3, c.Value);
        EXPECT_EQ(t.IsNull(row, 3), c.Null) << c.Value;
        EXPECT_EQ(t.AsInteger(row, 3), c.Integer) << c.Value;
        t.SetFloat(row, 2, c.Value);
        EXPECT_EQ(t.AsInteger(row, 2), c.Integer) << c.Value;
    }
}

TEST(MemData, EqualSharedTextsAreStoredOnce)
{
    TMemData shared({{QStringLiteral("Folder"), TFieldType::String, 255, true}});
    TMemData plain({{QStringLiteral("Folder"), TFieldType::String, 255, false}});
    const QString folderA = QStringLiteral("/home/someone/Pictures/Holidays 2019/Brittany/");
    const QString folderB = QStringLiteral("/home/someone/Documents/");
    for (int i = 0; i < 20000; ++i) {
        const QString& f = (i / 100) % 2 ? folderB : folderA;
        shared.SetString(shared.Append(), 0, f);
        plain.SetString(plain.Append(), 0, f);
    }
    EXPECT_EQ(shared.AsString(150, 0), folderB);
    EXPECT_EQ(shared.AsString(19999, 0), folderB);
    EXPECT_EQ(shared.AsString(19800, 0), folderA);
    // Shared: a 4-byte reference per row plus the RecId (arrays grow by doubling); plain: every
    // character of every row.
    EXPECT_LT(shared.MemoryBytes(), 20000 * 16);
    EXPECT_GT(plain.MemoryBytes(), 20000 * folderB.size() * 2);

    // Equal shared texts are one text: the same characters, wherever the pool grows afterwards.
    const QChar* first = shared.StringView(0, 0).data();
    EXPECT_EQ(shared.StringView(19800, 0).data(), first);
    for (int i = 0; i < 1000; ++i)
        shared.SetString(shared.Append(), 0, QStringLiteral("/other/%1/").arg(i));
    EXPECT_EQ(shared.StringView(0, 0).data(), first);
    EXPECT_EQ(shared.AsString(0, 0), folderA);
}

TEST(MemData, AppendRowStoresWhatTheSettersStore)
{
    // Rows given whole must read back as the same rows built with Append and the setters, including the
    // values converted to another field type, cut texts, shared texts met again and nulls.
    using V = TRowValue;
    const QString pair = QStringLiteral("abcdefg") + QChar(0xD83D) + QChar(0xDE00); // a pair across the width
    const QList<QList<V>> rows = {
        {V::OfText(u"plain"), V::OfText(u"/a/"), V::OfNumber(0), V::OfNumber(3), V::OfDay({2020, 2, 29}),
         V::OfDay({2020, 2, 29})},
        {V::OfText(pair), V::OfText(u"/a/"), V::OfNumber(5.0 * 1024 * 1024 * 1024 / 1024), V::OfNumber(1e300),
         V::OfDay({1, 1, 1}), V::OfDay({9999, 12, 31})},
        {V::OfText(u"été;n°1"), V::OfText(u"/b/ü;x/"), V::OfNumber(-1.25), V::OfText(u"42"),
         V::OfText(u"29/02/2020"), V::OfText(u"not a date")},
        {V::OfText(u""), V::OfText(u""), V::OfText(u"2.5"), V::OfDay({2001, 2, 3}), V::OfDay(QDate()),
         V::OfNumber(7)},
        {V::OfText(u"x"), V::OfText(u"/a/"), {}, {}, {}, {}},
        {V::OfNumber(1.5), V::OfDay({2021, 1, 2}), V::OfText(u"abc"), V::OfNumber(qQNaN()), V::OfNumber(3)},
        {},
    };
    TMemData whole(SampleFields()), bySetters(SampleFields());
    TSignalLog log(whole);
    for (const QList<V>& values : rows) {
        const int appended = whole.AppendRow(values.constData(), int(values.size()));
        EXPECT_EQ(appended, whole.RecordCount() - 1);
        const int row = bySetters.Append();
        for (int f = 0; f < int(values.size()); ++f) {
            const V& v = values[f];
            if (v.Kind == V::TKind::Text) bySetters.SetString(row, f, v.Text);
            if (v.Kind == V::TKind::Number) bySetters.SetFloat(row, f, v.Number);
            if (v.Kind == V::TKind::Day) bySetters.SetDate(row, f, v.Day);
        }
    }
    ASSERT_EQ(whole.RecordCount(), bySetters.RecordCount());
    for (int row = 0; row < whole.RecordCount(); ++row) {
        EXPECT_EQ(whole.RecId(row), bySetters.RecId(row));
        for (int f = 0; f < whole.FieldCount(); ++f) {
            EXPECT_EQ(whole.IsNull(row, f), bySetters.IsNull(row, f)) << row << ' ' << f;
            EXPECT_EQ(whole.ValueText(row, f), bySetters.ValueText(row, f)) << row << ' ' << f;
        }
    }
    EXPECT_EQ(whole.AsString(1, 0), "abcdefg"); // the pair is not split
    EXPECT_EQ(whole.SharedTextNumber(4, 1), whole.SharedTextNumber(0, 1));
    EXPECT_EQ(whole.SharedTextCount(1), 4); // the empty text, "/a/", "/b/ü;x/" and the day's text
    EXPECT_EQ(whole.RecNo(), whole.RecordCount() - 1);
    // One insertion a row and nothing else: the values belong to it.
    QStringList expected;
    for (int row = 0; row < int(rows.size()); ++row)
        expected << QStringLiteral("aboutInsert %1-%1 n=%1").arg(row)
                 << QStringLiteral("inserted %1-%1 n=%2").arg(row).arg(row + 1);
    EXPECT_EQ(log.Events, expected);
}

TEST(MemData, RewrittenAndDeletedTextsStayCorrect)
{
    // Many rewrites and deletes make the character store compact itself; every row must keep its text.
    TMemData t({{QStringLiteral("Name"), TFieldType::String, 64}});
    QStringList expected;
    for (int i = 0; i < 3000; ++i) {
        t.SetString(t.Append(), 0, QStringLiteral("name number %1").arg(i));
        expected << QStringLiteral("name number %1").arg(i);
    }
    for (int round = 0; round < 20; ++round)
        for (int i = round % 3; i < t.RecordCount(); i += 3) {
            const QString text =
                QStringLiteral("rewritten %1 in round %2 with more characters").arg(i).arg(round);
            t.SetString(i, 0, text);
            expected[i] = text;
        }
    QList<int> drop;
    for (int i = 0; i < t.RecordCount(); i += 7)
        drop << i;
    t.DeleteRows(drop);
    for (int k = int(drop.size()) - 1; k >= 0; --k)
        expected.removeAt(drop[k]);
    ASSERT_EQ(t.RecordCount(), expected.size());
    for (int i = 0; i < t.RecordCount(); ++i)
        ASSERT_EQ(t.AsString(i, 0), expected[i]) << i;
    EXPECT_EQ(t.Locate(0, expected[100].toUpper()), 100);
    EXPECT_EQ(t.Locate(0, expected[100].toUpper(), Qt::CaseSensitive), -1);
}

TEST(MemData, NotificationsFollowAppendsDeletesAndResets)
{
    TMemData t(SampleFields());
    TSignalLog log(t);
    t.AppendValues({QStringLiteral("a")});
    t.Append();
    t.SetString(1, 0, u"b");
    EXPECT_EQ(log.Events, (QStringList{"aboutInsert 0-0 n=0", "inserted 0-0 n=1", "aboutInsert 1-1 n=1",
                                       "inserted 1-1 n=2", "changed 1"}));

    for (int i = 0; i < 8; ++i)
        t.Append();
    log.Events.clear();
    t.DeleteRows({2, 3, 7, 9});
    // Ranges from the last one, so every announced index is valid when it is announced.
    EXPECT_EQ(log.Events, (QStringList{"aboutRemove 9-9 n=10", "removed 9-9 n=9", "aboutRemove 7-7 n=9",
                                       "removed 7-7 n=8", "aboutRemove 2-3 n=8", "removed 2-3 n=6"}));

    // Many scattered rows: one reset instead of a signal pair per range.
    for (int i = 0; i < 20; ++i)
        t.Append();
    log.Events.clear();
    QList<int> odd;
    for (int i = 1; i < t.RecordCount(); i += 2)
        odd << i;
    t.DeleteRows(odd);
    EXPECT_EQ(log.Events, (QStringList{"aboutReset n=26", "reset n=13"}));

    log.Events.clear();
    t.Empty();
    EXPECT_EQ(log.Events, (QStringList{"aboutReset n=13", "reset n=0"}));
}

TEST(MemData, DetachedViewsHearOneResetAtTheEnd)
{
    TMemData t(SampleFields());
    TSignalLog log(t);
    t.DisableControls();
    t.DisableControls(); // nested
    for (int i = 0; i < 5; ++i)
        t.SetString(t.Append(), 0, u"x");
    t.Delete(0);
    t.EnableControls();
    EXPECT_TRUE(t.ControlsDisabled());
    t.EnableControls();
    EXPECT_FALSE(t.ControlsDisabled());
    t.EnableControls(); // unbalanced: ignored
    EXPECT_EQ(log.Events, (QStringList{"aboutReset n=0", "reset n=4"}));
}

TEST(MemData, SaveWritesHeaderRowsAndCrLfThroughATemporaryFile)
{
    QTemporaryDir dir;
    TMemData t(SampleFields());
    t.AppendValues({QStringLiteral("été"), QStringLiteral("/a b/"), 0.1, 42, QDate(2024, 1, 2),
                    QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))});
    t.AppendValues({QStringLiteral("n"), QVariant(), 1e15, QVariant(), QVariant(), QVariant()});
    t.SetRecNo(0);
    const QString file = dir.filePath("t.txt");
    ASSERT_TRUE(WriteAll(file, "old content"));
    const TTextSaveResult r = t.SaveToTextFile(file);
    ASSERT_TRUE(r.Ok) << r.Error.toStdString();
    EXPECT_EQ(r.RowsWritten, 2);
    EXPECT_EQ(ReadAll(file), QByteArray("Name;Folder;Amount;Count;Day;Stamp\r\n"
                                        "\xC3\xA9t\xC3\xA9;/a b/;0.1;42;02/01/2024;02/01/2024 03:04:05\r\n"
                                        "n;;1e+15;;;\r\n"));
    EXPECT_EQ(t.RecNo(), 0);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"t.txt"}); // no temporary left

    // A folder that does not exist: the save fails and says so.
    const TTextSaveResult bad = t.SaveToTextFile(dir.filePath("missing/t.txt"));
    EXPECT_FALSE(bad.Ok);
    EXPECT_FALSE(bad.Error.isEmpty());
}

TEST(MemData, RowsWithALineBreakAreLeftOutOfTheSave)
{
    QTemporaryDir dir;
    TMemData t(SampleFields());
    t.AppendValues({QStringLiteral("ok1")});
    t.AppendValues({QStringLiteral("a\nb")});
    t.AppendValues({QStringLiteral("ok2"), QStringLiteral("/c\r/")});
    t.AppendValues({QStringLiteral("ok3")});
    const QString file = dir.filePath("t.txt");
    const TTextSaveResult r = t.SaveToTextFile(file);
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(r.RowsWritten, 2);
    EXPECT_EQ(r.RowsLeftOut, 2);
    EXPECT_EQ(ReadAll(file), QByteArray("Name;Folder;Amount;Count;Day;Stamp\r\nok1;;;;;\r\nok3;;;;;\r\n"));
}

TEST(MemData, SaveAndLoadGiveBackTheSameTable)
{
    QTemporaryDir dir;
    TMemData t(SampleFields());
    t.AppendValues({QStringLiteral("x"), QStringLiteral("/f/"), 1025 / 1024.0, -7, QDate(1999, 12, 31),
                    QDateTime(QDate(2000, 1, 1), QTime(23, 59, 59))});
    t.AppendValues(
        {QStringLiteral("y"), QStringLiteral("/f/"), 1234.56789, 0, QDate(2000, 1, 1), QVariant()});
    const QString file = dir.filePath("t.txt");
    ASSERT_TRUE(t.SaveToTextFile(file).Ok);
    TMemData back(SampleFields());
    const TTextLoadResult r = back.LoadFromTextFile(file);
    EXPECT_TRUE(r.Opened && r.HeaderOk);
    EXPECT_EQ(r.RowsRead, 2);
    ASSERT_EQ(back.RecordCount(), 2);
    for (int row = 0; row < 2; ++row)
        for (int f = 0; f < t.FieldCount(); ++f)
            EXPECT_EQ(back.Value(row, f), t.Value(row, f)) << row << f;
    EXPECT_EQ(back.RecNo(), 0);
}

TEST(MemData, LoadReadsWhatItCanOfOddFiles)
{
    struct Case
    {
        const char* What;
        QByteArray Bytes;
        TBadLinePolicy Policy;
        QStringList Names; // Name field of the rows read
        qint64 Skipped;
        bool Stopped;
        bool HeaderOk;
    };
    const auto stop = TBadLinePolicy::StopReading;
    const auto skip = TBadLinePolicy::SkipLine;
    const Case cases[] = {
        {"LF line ends, no final line end", "Name;Count\na;1\nb;2", stop, {"a", "b"}, 0, false, true},
        {"unknown columns skipped, header case ignored",
         "X;NAME;RecId\r\n1;a;7\r\n2;b;8\r\n",
         stop,
         {"a", "b"},
         0,
         false,
         true},
        {"value longer than the width is cut", "Name\r\nabcdefghijk\r\n", stop, {"abcdefgh"}, 0, false, true},
        {"a bad number ends the reading", "Name;Count\r\na;1\r\nb;x\r\nc;3\r\n", stop, {"a"}, 0, true, true},
        {"a bad number is skipped", "Name;Count\r\na;1\r\nb;x\r\nc;3\r\n", skip, {"a", "c"}, 1, false, true},
        {"a bad date is skipped",
         "Name;Day\r\na;31/02/2020\r\nb;29/02/2020\r\n",
         skip,
         {"b"},
         1,
         false,
         true},
        {"too many values is a bad line", "Name;Count\r\na;1;2\r\nb;2;\r\n", skip, {"b"}, 1, false, true},
        {"empty lines are no rows", "Name\r\n\r\na\r\n\r\n", stop, {"a"}, 0, false, true},
        {"UTF-8 byte order mark", "\xEF\xBB\xBFName\r\na\r\n", stop, {"a"}, 0, false, true},
        {"Windows-1252 bytes",
         "Name\r\n\xE9t\xE9 \x80\r\n",
         stop,
         {QString::fromUtf8("été €")},
         0,
         false,
         true},
        {"no known column: nothing read", "Foo;Bar\r\na;b\r\n", stop, {}, 0, false, false},
        {"binary bytes: nothing read",
         QByteArray("\x00\x01\xFF\xFE;\x00\n\x89PNG\r\n", 12),
         stop,
         {},
         0,
         false,
         false},
        {"empty file", "", stop, {}, 0, false, false},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const QString file = dir.filePath("in.txt");
        ASSERT_TRUE(WriteAll(file, c.Bytes));
        TMemData t(SampleFields());
        TTextLoadOptions options;
        options.BadLines = c.Policy;
        const TTextLoadResult r = t.LoadFromTextFile(file, options);
        EXPECT_TRUE(r.Opened);
        EXPECT_EQ(r.HeaderOk, c.HeaderOk);
        QStringList names;
        for (int row = 0; row < t.RecordCount(); ++row)
            names << t.AsString(row, 0);
        EXPECT_EQ(names, c.Names);
        EXPECT_EQ(r.RowsRead, c.Names.size());
        EXPECT_EQ(r.LinesSkipped, c.Skipped);
        EXPECT_EQ(r.Stopped, c.Stopped);
        // Record numbers of the rows read follow on without gaps left by bad lines.
        for (int row = 0; row < t.RecordCount(); ++row)
            EXPECT_EQ(t.RecId(row), row + 1);
    }
    TMemData t(SampleFields());
    EXPECT_FALSE(t.LoadFromTextFile(dir.filePath("none.txt")).Opened);
    EXPECT_TRUE(t.IsEmpty());
}

TEST(MemData, LoadAppendsToTheRowsAlreadyThereAndTellsTheViewsOnce)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("in.txt");
    ASSERT_TRUE(WriteAll(file, "Name\r\nb\r\nc\r\n"));
    TMemData t(SampleFields());
    t.AppendValues({QStringLiteral("a")});
    TSignalLog log(t);
    t.LoadFromTextFile(file);
    EXPECT_EQ(log.Events, (QStringList{"aboutReset n=1", "reset n=3"}));
    EXPECT_EQ(t.AsString(2, 0), "c");
    EXPECT_EQ(t.RecId(2), 3);
}

TEST(MemData, LoadLetsTheCallerMendLinesAndRejectRows)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("in.txt");
    ASSERT_TRUE(WriteAll(file, "Name;Count\r\na;b;1\r\nc;2\r\nzz;3\r\n"));
    TMemData t(SampleFields());
    TTextLoadOptions options;
    options.BadLines = TBadLinePolicy::SkipLine;
    options.RequiredFields = {QStringLiteral("Name")};
    options.MendLine = [](QList<QStringView>& v, const QList<int>& cols) {
        if (cols.size() != 2 || v.size() != 3) return false;
        // join the first two values again (views into the same line)
        v = {QStringView(v[0].data(), v[1].data() + v[1].size() - v[0].data()), v[2]};
        return true;
    };
    options.AcceptRow = [](const TMemData& table, int row) { return table.StringView(row, 0) != u"zz"; };
    const TTextLoadResult r = t.LoadFromTextFile(file, options);
    EXPECT_EQ(r.LinesMended, 1);
    EXPECT_EQ(r.LinesSkipped, 1);
    ASSERT_EQ(t.RecordCount(), 2);
    EXPECT_EQ(t.AsString(0, 0), "a;b");
    EXPECT_EQ(t.AsInteger(0, 3), 1);

    // A required field missing from the header: not this kind of file, nothing read.
    options.RequiredFields = {QStringLiteral("Name"), QStringLiteral("Day")};
    TMemData u(SampleFields());
    const TTextLoadResult r2 = u.LoadFromTextFile(file, options);
    EXPECT_FALSE(r2.HeaderOk);
    EXPECT_TRUE(u.IsEmpty());
}

} // namespace

// Everything a load leaves in a table, row by row: record number, each value as text (with the number
// of a shared text), then the shared texts in the order of their numbers.
QStringList Contents(const TMemData& t)
{
    QStringList out;
    for (int row = 0; row < t.RecordCount(); ++row) {
        QString line = QString::number(t.RecId(row));
        for (int f = 0; f < t.FieldCount(); ++f) {
            line += u'|' + (t.IsNull(row, f) ? QStringLiteral("<null>") : t.AsString(row, f));
            if (t.Field(f).Shared) line += u'#' + QString::number(t.SharedTextNumber(row, f));
        }
        out << line;
    }
    for (int f = 0; f < t.FieldCount(); ++f)
        if (t.Field(f).Shared)
            for (int n = 0; n < t.SharedTextCount(f); ++n)
                out << QStringLiteral("text %1 %2: ").arg(f).arg(n) + t.SharedText(f, quint32(n)).toString();
    return out;
}

// Lines of every kind: repeated and new folders, UTF-8, Windows-1252 and cut names, LF and CR LF ends,
// empty lines, lines one value too long (to be mended), and at the given line numbers a bad number, a
// name the caller refuses or a line longer than the reading buffer.
QByteArray MixedLines(int count, const QList<int>& badAt = {}, const QList<int>& refusedAt = {},
                      const QList<int>& longAt = {}, bool finalLineEnd = true)
{
    QByteArray bytes = "Name;Folder;Amount;Count;Day;Stamp\r\n";
    for (int i = 2; i <= count + 1; ++i) { // i: the line number
        const QByteArray n = QByteArray::number(i);
        const QByteArray name = refusedAt.contains(i) ? "refused"
                                : longAt.contains(i)  ? QByteArray(300000, 'w')
                                : i % 17 == 3         ? "two;parts"
                                : i % 5 == 0          ? "\xC3\xA9t\xC3\xA9 " + n // UTF-8
                                : i % 5 == 1          ? "\xE9t\xE9 " + n         // Windows-1252
                                : i % 5 == 2          ? "long name cut " + n
                                                      : "n" + n;
        const QByteArray folder = i % 7 == 0 ? "/new " + n + "/" : "/f" + QByteArray::number(i % 3) + "/";
        if (i % 13 != 0) // else an empty line
            bytes += name + ";" + folder + ";" + QByteArray::number(i * 0.25) + ";" +
                     (badAt.contains(i) ? "x" : n) + ";" + QByteArray::number(1 + i % 27) + "/02/2020;" +
                     (i % 4 && i % 17 != 3 ? "" : "01/01/2000 10:00:0" + QByteArray::number(i % 10));
        if (i <= count || finalLineEnd) bytes += i % 3 ? "\r\n" : "\n";
    }
    return bytes;
}

// The line number at which a two-thread load cuts the file: the line after the first line end at or
// after the middle of the lines after the header.
qint64 CutLineOf(const QByteArray& bytes)
{
    const qsizetype body = bytes.indexOf('\n') + 1;
    const qsizetype cut = bytes.indexOf('\n', body + (bytes.size() - body) / 2) + 1;
    return bytes.left(cut).count('\n') + 1;
}

// A file read by two threads (each half into its own rows, joined in order) gives the table, the counts
// and the bad line number one reader gives; the options' callbacks run on both threads.
TEST(MemData, ALoadSharedByTwoThreadsGivesWhatOneReaderGives)
{
    struct Case
    {
        const char* What;
        QByteArray Bytes;
        TBadLinePolicy Policy;
        qint64 BadLine;  // the first bad line
        bool SecondHalf; // it lies after the cut
        int Readers;     // threads of the shared load
    };
    const auto stop = TBadLinePolicy::StopReading;
    const auto skip = TBadLinePolicy::SkipLine;
    const Case cases[] = {
        {"mixed lines", MixedLines(80), skip, 0, false, 2},
        {"bad and refused lines in both halves skipped", MixedLines(80, {20}, {60}), skip, 20, false, 2},
        {"bad lines in the second half skipped, no final line end", MixedLines(80, {60, 70}, {}, {}, false),
         skip, 60, true, 2},
        {"a refused row in the second half stops the reading", MixedLines(80, {}, {60}), stop, 60, true, 2},
        {"a bad line in the first half stops the reading", MixedLines(80, {20, 60}), stop, 20, false, 2},
        {"several read chunks, lines longer than the buffer on both sides",
         MixedLines(6000, {5000}, {}, {200, 5900}), stop, 5000, true, 2},
        {"two lines", "Name\r\na\r\nb", stop, 0, false, 2},
        {"one line", "Name;Count\r\na;1\r\n", stop, 0, false, 1},
        {"one line without a line end", "Name;Count\r\na;1", stop, 0, false, 1},
        {"header only", "Name;Count\r\n", stop, 0, false, 1},
        {"empty file", "", stop, 0, false, 1},
        {"no known column", "Foo\r\na\r\nb\r\nc\r\n", stop, 0, false, 1},
    };
    QTemporaryDir dir;
    const QString file = dir.filePath("in.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        ASSERT_TRUE(WriteAll(file, c.Bytes));
        if (c.BadLine != 0) {
            EXPECT_EQ(c.BadLine > CutLineOf(c.Bytes), c.SecondHalf);
        }
        TTextLoadOptions options;
        options.BadLines = c.Policy;
        options.RequiredFields = {QStringLiteral("Name")};
        options.MendLine = [](QList<QStringView>& v, const QList<int>& columns) {
            if (v.size() != columns.size() + 1) return false;
            v = QList<QStringView>{QStringView(v[0].data(), v[1].data() + v[1].size() - v[0].data())} +
                v.mid(2);
            return true;
        };
        options.AcceptRow = [](const TMemData& t, int row) { return t.StringView(row, 0) != u"refused"; };
        TMemData one(SampleFields()), two(SampleFields());
        for (TMemData* t : {&one, &two}) // a load appends to the rows there are
            t->AppendValues({QStringLiteral("before"), QStringLiteral("/f1/")});
        options.TwoThreadsFrom = std::numeric_limits<qint64>::max();
        const TTextLoadResult a = one.LoadFromTextFile(file, options);
        options.TwoThreadsFrom = 0;
        const TTextLoadResult b = two.LoadFromTextFile(file, options);
        EXPECT_EQ(a.Readers, 1);
        EXPECT_EQ(b.Readers, c.Readers);
        EXPECT_EQ(a.BadLineNumber, c.BadLine);
        EXPECT_EQ(b.BadLineNumber, c.BadLine);
        EXPECT_EQ(b.HeaderOk, a.HeaderOk);
        EXPECT_EQ(b.RowsRead, a.RowsRead);
        EXPECT_EQ(b.LinesSkipped, a.LinesSkipped);
        EXPECT_EQ(b.LinesMended, a.LinesMended);
        EXPECT_EQ(b.Stopped, a.Stopped);
        EXPECT_EQ(Contents(two), Contents(one));
        EXPECT_EQ(two.RecNo(), one.RecNo());
        if (QByteArray(c.What).startsWith("mixed")) {
            // What the mixed lines are meant to hold: mends on both sides of the cut (lines 3, 20, 37,
            // 54 and 71), every kind of name.
            EXPECT_EQ(a.LinesMended, 5);
            EXPECT_LT(3, CutLineOf(c.Bytes));
            EXPECT_GT(54, CutLineOf(c.Bytes));
            EXPECT_TRUE(Contents(one).join('\n').contains(QString::fromUtf8("|été 10|")));
            EXPECT_TRUE(Contents(one).join('\n').contains(QString::fromUtf8("|été 11|")));
        }
    }
}

// A callback that throws ends the load with its exception, on whichever thread it ran, and while the
// other thread is still reading.
TEST(MemData, ACallbackThatThrowsEndsTheLoadOnEitherThread)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("in.txt");
    QByteArray bytes = "Name\r\n";
    for (int i = 0; i < 2000; ++i)
        bytes += "n" + QByteArray::number(i) + "\r\n";
    ASSERT_TRUE(WriteAll(file, bytes));
    for (const char* failing : {"n10", "n1990"})
        for (const qint64 from : {qint64(0), std::numeric_limits<qint64>::max()}) {
            SCOPED_TRACE(std::string(failing) + (from == 0 ? " two threads" : " one thread"));
            TTextLoadOptions options;
            options.TwoThreadsFrom = from;
            options.AcceptRow = [failing](const TMemData& t, int row) {
                if (t.StringView(row, 0) == QLatin1String(failing)) throw std::runtime_error("refused");
                return true;
            };
            TMemData t(SampleFields());
            EXPECT_THROW(t.LoadFromTextFile(file, options), std::runtime_error);
        }
}

TEST(MemData, SwapRowsExchangesEverythingButTheLayout)
{
    TMemData a(SampleFields());
    TMemData b(SampleFields());
    a.AppendValues({QStringLiteral("one"), QStringLiteral("/x/"), 1.5, 1, QDate(2024, 1, 2), QVariant()});
    b.AppendValues({QStringLiteral("two"), QStringLiteral("/y/"), 2.5, 2, QDate(2024, 1, 3), QVariant()});
    b.AppendValues({QStringLiteral("three"), QStringLiteral("/y/"), 3.5, 3, QDate(2024, 1, 4), QVariant()});
    b.First();
    TSignalLog logA(a);
    b.DisableControls(); // a detached table tells nothing
    TSignalLog logB(b);
    ASSERT_TRUE(a.SwapRows(b));
    EXPECT_EQ(logA.Events, (QStringList{"aboutReset n=1", "reset n=2"}));
    EXPECT_TRUE(logB.Events.isEmpty());
    ASSERT_EQ(a.RecordCount(), 2);
    EXPECT_EQ(a.AsString(1, 0), QStringLiteral("three"));
    EXPECT_EQ(a.AsString(1, 1), QStringLiteral("/y/"));
    EXPECT_EQ(a.RecNo(), 0);
    EXPECT_EQ(a.RecId(1), 2);
    ASSERT_EQ(b.RecordCount(), 1);
    EXPECT_EQ(b.AsString(0, 1), QStringLiteral("/x/"));
    // Both go on working: new rows get the next record numbers, shared texts are found again.
    EXPECT_EQ(a.RecId(a.AppendValues({QStringLiteral("four"), QStringLiteral("/y/")})), 3);
    EXPECT_EQ(a.StringView(2, 1).data(), a.StringView(1, 1).data());
    EXPECT_EQ(b.RecId(b.Append()), 2);

    TMemData other({{QStringLiteral("Name"), TFieldType::String, 9}});
    EXPECT_FALSE(a.SwapRows(other));
    EXPECT_EQ(a.RecordCount(), 3);
}
