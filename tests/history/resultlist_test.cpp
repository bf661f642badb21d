/*
 * Checks how a table of found files is saved to and read back from a semicolon-separated list
 * file, through SaveResultList, ReadResultList and SavedListFileName. The fixture swaps the
 * process-wide format settings for the default ones around each test, so every expected date is
 * written dd/mm/yyyy. Most tests build a TResultTable with AppendFile, save it into a temporary
 * folder, and compare the exact bytes or the rows read back. The read tests also check the counts
 * in the result: rows read, lines mended, lines skipped and values left empty. Shared folder texts
 * are checked by their pool numbers.
 */
#include "ResultList.h"

#include "TableText.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

// Lets gtest show a QString in quotes in a failure message instead of as raw bytes.
static void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Collects FullName for each row in row order, so a whole table can be compared with one expected
// list.
QStringList FullNames(const TResultTable& t)
{
    QStringList names;
    for (int row = 0; row < t.RecordCount(); ++row)
        names << t.FullName(row);
    return names;
}

class ResultListTest : public ::testing::Test
{
protected:
    // Keeps the process-wide format settings and sets the defaults, so no test depends on the
    // machine's regional settings or on a test run before it.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_saved = FormatSettings();
        SetFormatSettings(TFormatSettings()); // dd/mm/yyyy, "/"
    }
    // Puts back the settings kept in SetUp, even when a test has changed them as
    // DatesFollowTheRegionalShortDatePattern does.
    void TearDown() override { SetFormatSettings(m_saved); }
    // Every file a test writes goes into the temporary folder, which is removed when the fixture
    // is destroyed.
    QString Path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    TFormatSettings m_saved;
};

TEST_F(ResultListTest, SaveWritesTheExactFormat)
{
    // Sizes go through SizeKb. 1536 is saved as 1.5, 2048 as 2, 1 as 0.0009765625, and
    // 123456789012345 as 120563270519.868, fifteen significant digits. A zero size is saved as "0"
    // and an empty date as nothing between the separators.
    TResultTable t;
    t.AppendFile(u"/data/Photos été/", u"a.jpg", TResultTable::SizeKb(1536), QDate(2023, 5, 6),
                 QDate(2024, 12, 31));
    t.AppendFile(u"/data/", u"b.bin", TResultTable::SizeKb(2048), QDate(2001, 1, 2), QDate(2001, 1, 3));
    t.AppendFile(u"/data/", u"tiny", TResultTable::SizeKb(1), QDate(2001, 1, 2), QDate(2001, 1, 3));
    t.AppendFile(u"/data/", u"huge", TResultTable::SizeKb(123456789012345), QDate(2001, 1, 2), {});
    t.AppendFile(u"/data/", u"empty", 0, {}, {});
    // Saving must not move the current record, which the check after the save confirms.
    t.SetRecNo(1);
    const TTextSaveResult r = SaveResultList(t, Path("LastRech.Txt"));
    ASSERT_TRUE(r.Ok) << r.Error.toStdString();
    // The header comes first, each line ends in CR LF, and the accented folder is written as
    // UTF-8.
    EXPECT_EQ(ReadAll(Path("LastRech.Txt")),
              QByteArray("Path;File;Size;Created;Modified\r\n"
                         "/data/Photos \xC3\xA9t\xC3\xA9/;a.jpg;1.5;06/05/2023;31/12/2024\r\n"
                         "/data/;b.bin;2;02/01/2001;03/01/2001\r\n"
                         "/data/;tiny;0.0009765625;02/01/2001;03/01/2001\r\n"
                         "/data/;huge;120563270519.868;02/01/2001;\r\n"
                         "/data/;empty;0;;\r\n"));
    EXPECT_EQ(t.RecNo(), 1);
}

TEST_F(ResultListTest, SavedListsGetANumberWhenTheNameIsTaken)
{
    const QString dir = m_dir.path() + u'/';
    TResultTable t;
    t.AppendFile(u"/x/", u"f", 1, {}, {});
    QStringList made;
    // Each pass asks for a name before saving, so the names already on disk push the next one to "
    // ( 1 ) " and then " ( 2 ) ".
    for (int i = 0; i < 3; ++i) {
        const QString file = SavedListFileName(dir, QStringLiteral("photos"));
        ASSERT_TRUE(SaveResultList(t, file).Ok);
        made << QFileInfo(file).fileName();
    }
    EXPECT_EQ(made, (QStringList{"photos.Txf", "photos ( 1 ) .Txf", "photos ( 2 ) .Txf"}));
    // Names are compared without regard to case.
    ASSERT_TRUE(WriteAll(Path("VACANCES.TXF"), "x"));
    EXPECT_EQ(QFileInfo(SavedListFileName(dir, QStringLiteral("vacances"))).fileName(),
              "vacances ( 1 ) .Txf");
    // FindFileIgnoringCase returns the name as it is on disk when one matches without regard to
    // case. Otherwise it returns the asked name joined to the folder unchanged.
    EXPECT_EQ(FindFileIgnoringCase(dir, QStringLiteral("Vacances.txf")), dir + "VACANCES.TXF");
    EXPECT_EQ(FindFileIgnoringCase(dir, QStringLiteral("none.txt")), dir + "none.txt");
}

TEST_F(ResultListTest, ASavedListReadsBackRowForRow)
{
    TResultTable t;
    t.AppendFile(u"/home/u/Images/", u"plage.jpg", TResultTable::SizeKb(123457), QDate(2019, 8, 1),
                 QDate(2019, 8, 2));
    // The ';' in both the folder and the name makes the saved line hold more values than columns.
    // It must be mended on reading, which is why LinesMended is expected to be 1.
    t.AppendFile(u"/home/u/a;b/", u"c;d;e.txt", TResultTable::SizeKb(10), QDate(2020, 2, 29),
                 QDate(2021, 3, 1));
    t.AppendFile(u"/home/u/Images/", u"ñandú €.png", 0, {}, {});
    ASSERT_TRUE(SaveResultList(t, Path("l.Txf")).Ok);

    TResultTable back;
    const TResultListReadResult r = ReadResultList(back, Path("l.Txf"));
    EXPECT_TRUE(r.Opened && r.IsResultList);
    // Only the second row needs mending. Rows with no size or dates still read back, as empty
    // values, equal to the saved ones.
    EXPECT_EQ(r.RowsRead, 3);
    EXPECT_EQ(r.LinesMended, 1);
    ASSERT_EQ(back.RecordCount(), 3);
    for (int row = 0; row < 3; ++row)
        for (int f = 0; f < back.FieldCount(); ++f)
            EXPECT_EQ(back.Value(row, f), t.Value(row, f)) << row << f;
}

// A list of many folders read and saved again gives the same bytes; rows of one folder share its text.
TEST_F(ResultListTest, ALargeListReadsAndSavesBackByteForByte)
{
    TResultTable t;
    // The folder index is (i*37)%401, so 401 folders come back out of order. Row 0 and row 401
    // share folder 0, while row 1 has folder 37. Every fifth row has no modification date.
    for (int i = 0; i < 3000; ++i) {
        // Folders come back now and then (not only in runs), names mix ASCII, accents and a sign
        // outside the basic plane.
        const QString folder = QStringLiteral("/home/u/Dossier %1 été/").arg((i * 37) % 401);
        const QString name = i % 3 == 0   ? QStringLiteral("photo %1.jpg").arg(i)
                             : i % 3 == 1 ? QStringLiteral("reçu n°%1 — 𝄞.pdf").arg(i)
                                          : QStringLiteral("x%1").arg(i);
        t.AppendFile(folder, name, TResultTable::SizeKb(qint64(i) * 7919), QDate(2000, 1, 1).addDays(i),
                     i % 5 == 0 ? QDate() : QDate(2010, 6, 1).addDays(i % 40));
    }
    ASSERT_TRUE(SaveResultList(t, Path("a.Txf")).Ok);
    TResultTable back;
    const TResultListReadResult r = ReadResultList(back, Path("a.Txf"));
    EXPECT_EQ(r.RowsRead, 3000);
    EXPECT_EQ(r.LinesSkipped, 0);
    ASSERT_TRUE(SaveResultList(back, Path("b.Txf")).Ok);
    // A second save of what was read must give the same bytes as the first, so no value may change
    // on the way through.
    EXPECT_EQ(ReadAll(Path("b.Txf")), ReadAll(Path("a.Txf")));
    for (int row : {0, 1, 401, 2999})
        for (int f = 0; f < back.FieldCount(); ++f)
            EXPECT_EQ(back.Value(row, f), t.Value(row, f)) << row << " " << f;
    // Equal folders carry the same number, different ones different numbers.
    EXPECT_EQ(back.SharedTextNumber(0, TResultTable::FPath), back.SharedTextNumber(401, TResultTable::FPath));
    EXPECT_NE(back.SharedTextNumber(0, TResultTable::FPath), back.SharedTextNumber(1, TResultTable::FPath));
    // SharedTextCount counts the empty text as well, which gives 1 + 401 = 402.
    EXPECT_EQ(back.SharedTextCount(TResultTable::FPath), 402); // the empty text and 401 folders
}

// A list long enough to be read by two threads: what the second half holds (folders met in the first
// half too, names with ";" to mend, a line to skip) reads as in the first, and the list saves back the same.
TEST_F(ResultListTest, AListLongEnoughToBeSharedReadsBackByteForByte)
{
    TResultTable t;
    // At 80000 rows the file grows past TwoThreadsDefault, which the assertion below requires so
    // that the reading is split.
    constexpr int Rows = 80000;
    for (int i = 0; i < Rows; ++i) {
        // Runs of ten files a folder; each folder comes back in the other half of the list.
        const QString folder =
            QStringLiteral("/home/u/archive/projects/client %1/deliveries and drafts/").arg((i / 10) % 3500);
        // Rows with i%1000 == 999 get a ';' in the name, 80 in all, which gives Rows/1000 mended
        // lines.
        const QString name = i % 1000 == 999 ? QStringLiteral("part;%1.txt").arg(i)
                             : i % 7 == 0    ? QStringLiteral("été %1 — n°.jpg").arg(i)
                                             : QStringLiteral("photo %1.jpg").arg(i);
        t.AppendFile(folder, name, TResultTable::SizeKb(qint64(i) * 7919),
                     QDate(2001, 1, 1).addDays(i % 4000), QDate(2011, 1, 1).addDays(i % 900));
    }
    ASSERT_TRUE(SaveResultList(t, Path("a.Txf")).Ok);
    QByteArray bytes = ReadAll(Path("a.Txf"));
    ASSERT_GT(bytes.size(), TTextLoadOptions::TwoThreadsDefault); // the reading is shared (on two processors)
    // A line that is no row, three quarters down the list.
    const qsizetype at = bytes.indexOf('\n', bytes.size() * 3 / 4) + 1;
    ASSERT_TRUE(WriteAll(Path("b.Txf"), bytes.left(at) + "garbage\r\n" + bytes.mid(at)));

    TResultTable back;
    const TResultListReadResult r = ReadResultList(back, Path("b.Txf"));
    EXPECT_EQ(r.RowsRead, Rows);
    EXPECT_EQ(r.LinesSkipped, 1);
    EXPECT_EQ(r.LinesMended, Rows / 1000);
    ASSERT_TRUE(SaveResultList(back, Path("c.Txf")).Ok);
    // EXPECT_TRUE keeps a failure from printing megabytes of file content. The garbage line is
    // skipped, so the result must equal the bytes without it.
    EXPECT_TRUE(ReadAll(Path("c.Txf")) == bytes);
    // Each folder is pooled once, and one met in both halves carries one number.
    QSet<QString> pooled;
    for (int n = 0; n < back.SharedTextCount(TResultTable::FPath); ++n)
        pooled.insert(back.SharedText(TResultTable::FPath, quint32(n)).toString());
    // If a folder were pooled once by each reading thread, the set would be smaller than the pool.
    EXPECT_EQ(pooled.size(), back.SharedTextCount(TResultTable::FPath));
    QSet<quint32> used;
    for (int row = 0; row < back.RecordCount(); ++row)
        used.insert(back.SharedTextNumber(row, TResultTable::FPath));
    EXPECT_EQ(used.size(), 3500);
    // Row 10 is in folder (10/10)%3500 = 1 and row 70010 in 7001%3500 = 1, in different halves of
    // the file. Row 70020 is in folder 2.
    EXPECT_EQ(back.SharedTextNumber(10, TResultTable::FPath),
              back.SharedTextNumber(70010, TResultTable::FPath));
    EXPECT_NE(back.SharedTextNumber(10, TResultTable::FPath),
              back.SharedTextNumber(70020, TResultTable::FPath));
    // Ids count from 1 and the skipped line takes none, so the last row's id equals the row count.
    EXPECT_EQ(back.RecId(Rows - 1), Rows);
}

// Each line is read value by value from its bytes: what a value reads as must not depend on the lines
// before it, and every way a line may end reads the same.
TEST_F(ResultListTest, EachValueReadsAsItsOwnLineSays)
{
    struct Case
    {
        const char* What;
        QByteArray Lines; // after the header
        QStringList Expected;
        QList<double> Sizes; // kilobytes, one per row read
        qint64 Skipped;
    };
    // 3 << 20 is 3 MiB of 'n'. The name is expected back cut to TResultTable::FileWidth
    // characters.
    const QByteArray longName(3 << 20, 'n'); // longer than what one read of the file brings in
    // Each case is a list body after the header, with the full names and sizes expected. A size
    // that does not read as a number is expected as 0, and a whole row still appears for it.
    const Case cases[] = {
        {"the same folder bytes in a UTF-8 line, then in a Windows-1252 line",
         "/d/\xC3\xA9/;a.txt;1;01/01/2024;01/01/2024\r\n/d/\xC3\xA9/;\xE9.txt;1;01/01/2024;01/01/2024\r\n",
         {QString::fromUtf8("/d/é/a.txt"), QString::fromUtf8("/d/Ã©/é.txt")},
         {1, 1},
         0},
        {"folders that come back",
         "/a/;1;1;01/01/2024;01/01/2024\n/b/;2;1;01/01/2024;01/01/2024\n/a/;3;1;01/01/2024;01/01/2024\n",
         {"/a/1", "/b/2", "/a/3"},
         {1, 1, 1},
         0},
        {"forms of a number",
         "/d/;a; 1.5 ;;\r\n/d/;b;+2;;\r\n/d/;c;1e+3;;\r\n/d/;d;-0.25;;\r\n/d/;e;1.;;\r\n/d/;f;.5;;\r\n"
         "/d/;g;0012.50;;\r\n/d/;h;123456789012.868;;\r\n/d/;i;1\xC2\xA0;;\r\n/d/;j;0.3;;\r\n"
         "/d/;k;12345678;;\r\n/d/;l;0.000000015;;\r\n/d/;m;98765432.12345678;;\r\n/d/;n;-87654321.5;;\r\n",
         {"/d/a", "/d/b", "/d/c", "/d/d", "/d/e", "/d/f", "/d/g", "/d/h", "/d/i", "/d/j", "/d/k", "/d/l",
          "/d/m", "/d/n"},
         {1.5, 2, 1000, -0.25, 1, 0.5, 12.5, 123456789012.868, 1, 0.3, 12345678, 1.5e-08, 98765432.12345678,
          -87654321.5},
         0},
        // A size that is no number is left empty: the row stands on its folder and name.
        {"digits run into a sign that is no digit",
         "/d/;a;1234567:;;\r\n/d/;b;12345678?;;\r\n/d/;c;0.1234567>;;\r\n/d/;d;87654321;;\r\n",
         {"/d/a", "/d/b", "/d/c", "/d/d"},
         {0, 0, 0, 87654321},
         0},
        {"the same bad date twice, the same good one twice",
         "/d/;a;1;31/02/2024;\r\n/d/;b;1;31/02/2024;\r\n/d/;c;1;01/03/2024;\r\n/d/;d;1;01/03/2024;\r\n",
         {"/d/a", "/d/b", "/d/c", "/d/d"},
         {1, 1, 1, 1},
         0},
        {"LF, CR LF, a blank line and no line end at the end",
         "/d/;a;1;;\n\r\n/d/;b;2;;\r\n\n/d/;c;3;;",
         {"/d/a", "/d/b", "/d/c"},
         {1, 2, 3},
         0},
        {"a line longer than one read",
         "/d/;a;1;;\r\n/d/;" + longName + ";2;;\r\n/d/;c;3;;\r\n",
         {"/d/a", "/d/" + QString(TResultTable::FileWidth, u'n'), "/d/c"},
         {1, 2, 3},
         0},
    };
    // The same file name is rewritten for each case. SCOPED_TRACE labels any failure with the
    // case's description.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        ASSERT_TRUE(WriteAll(Path("v.Txf"), "Path;File;Size;Created;Modified\r\n" + c.Lines));
        TResultTable t;
        const TResultListReadResult r = ReadResultList(t, Path("v.Txf"));
        EXPECT_EQ(FullNames(t), c.Expected);
        EXPECT_EQ(r.LinesSkipped, c.Skipped);
        ASSERT_EQ(t.RecordCount(), c.Sizes.size());
        for (int row = 0; row < t.RecordCount(); ++row)
            EXPECT_EQ(t.Size(row), c.Sizes[row]) << row;
    }
    // The dates of the last good lines.
    ASSERT_TRUE(WriteAll(Path("v.Txf"), "Path;File;Size;Created;Modified\r\n/d/;a;1; 2/3/2024 ;1/1/24\r\n"));
    TResultTable t;
    ReadResultList(t, Path("v.Txf"));
    ASSERT_EQ(t.RecordCount(), 1);
    EXPECT_EQ(t.Created(0), QDate(2024, 3, 2));
    EXPECT_EQ(t.Modified(0), QDate(2024, 1, 1));
}

// The lines that cannot be read as they are: each case is a small list with one such line between
// two good ones.
TEST_F(ResultListTest, LinesThatCannotBeReadAsTheyAre)
{
    // Each case puts one hard line between two good rows. The counts say whether that line was
    // mended, skipped, or read with some values left empty.
    struct Case
    {
        const char* What;
        QByteArray Line;
        QStringList Expected; // full names read, the good lines /g/one and /g/two included
        qint64 Mended;
        qint64 Skipped;
        qint64 LeftEmpty = 0; // sizes or days that could not be converted, left empty
    };
    // With more values than columns, the pieces are joined back into folder and name. For example
    // "/a;b/c/;d;e;f.txt" gives "/a;b/c/d;e;f.txt". When no piece can stand as the folder, the
    // line is skipped.
    const Case cases[] = {
        {"';' in the name",
         "/d/;a;b.txt;1.5;02/01/2024;03/01/2024",
         {"/g/one", "/d/a;b.txt", "/g/two"},
         1,
         0},
        {"';' in the folder",
         "/d;x/;f.txt;1.5;02/01/2024;03/01/2024",
         {"/g/one", "/d;x/f.txt", "/g/two"},
         1,
         0},
        {"';' in both",
         "/a;b/c/;d;e;f.txt;2;02/01/2024;03/01/2024",
         {"/g/one", "/a;b/c/d;e;f.txt", "/g/two"},
         1,
         0},
        {"';' at the end of the name", "/d/;a;;1;02/01/2024;03/01/2024", {"/g/one", "/d/a;", "/g/two"}, 1, 0},
        {"too many values, no folder among them",
         "/d;a;b;1;02/01/2024;03/01/2024",
         {"/g/one", "/g/two"},
         0,
         1},
        // A row stands on its folder and name; what cannot be converted is left for the check to read.
        {"bad number", "/d/;f.txt;1,5;02/01/2024;03/01/2024", {"/g/one", "/d/f.txt", "/g/two"}, 0, 0, 1},
        {"bad date", "/d/;f.txt;1.5;31/02/2024;03/01/2024", {"/g/one", "/d/f.txt", "/g/two"}, 0, 0, 1},
        {"dates of other regional settings",
         "/d/;f.txt;1.5;2024-01-02;12/31/2024",
         {"/g/one", "/d/f.txt", "/g/two"},
         0,
         0,
         2},
        {"garbage", "\x01\x02garbage\xFF", {"/g/one", "/g/two"}, 0, 1},
        {"no name", "/d/;;1;02/01/2024;03/01/2024", {"/g/one", "/g/two"}, 0, 1},
        {"relative folder", "d/;f.txt;1;02/01/2024;03/01/2024", {"/g/one", "/g/two"}, 0, 1},
        {"empty values are empty fields", "/d/;f.txt;;;", {"/g/one", "/d/f.txt", "/g/two"}, 0, 0},
        {"LF line end and Windows-1252",
         "/d/;\xE9t\xE9.txt;1;02/01/2024;03/01/2024\n",
         {"/g/one", QString::fromUtf8("/d/été.txt"), "/g/two"},
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        QByteArray bytes = "Path;File;Size;Created;Modified\r\n/g/;one;1;01/01/2024;01/01/2024\r\n";
        bytes += c.Line;
        // CR LF is added only when the case has no line end of its own, so the LF case keeps its
        // bare LF.
        if (!c.Line.endsWith('\n')) bytes += "\r\n";
        bytes += "/g/;two;2;01/01/2024;01/01/2024\r\n";
        ASSERT_TRUE(WriteAll(Path("case.Txf"), bytes));
        TResultTable t;
        const TResultListReadResult r = ReadResultList(t, Path("case.Txf"));
        EXPECT_TRUE(r.IsResultList);
        EXPECT_EQ(FullNames(t), c.Expected);
        EXPECT_EQ(r.RowsRead, c.Expected.size());
        EXPECT_EQ(r.LinesMended, c.Mended);
        EXPECT_EQ(r.LinesSkipped, c.Skipped);
        EXPECT_EQ(r.ValuesLeftEmpty, c.LeftEmpty);
        // A value left empty reads as no value, never as a made-up one.
        const QList<int> rows = t.RowsOf({"/d/f.txt"});
        if (c.LeftEmpty > 0 && rows.size() == 1)
            EXPECT_TRUE(t.IsNull(rows[0], TResultTable::FCreated) || t.IsNull(rows[0], TResultTable::FSize));
    }
}

// A name or folder holding LF or CR cannot be written as one line. Those rows are counted in
// RowsLeftOut and are absent on reading, while the rows around them are kept.
TEST_F(ResultListTest, ARowWithALineBreakIsLeftOutAndTheOthersKept)
{
    TResultTable t;
    t.AppendFile(u"/d/", u"before", 1, QDate(2024, 1, 1), QDate(2024, 1, 1));
    t.AppendFile(u"/d/", u"two\nlines", 1, QDate(2024, 1, 1), QDate(2024, 1, 1));
    t.AppendFile(u"/d\r/", u"cr", 1, QDate(2024, 1, 1), QDate(2024, 1, 1));
    t.AppendFile(u"/d/", u"after", 1, QDate(2024, 1, 1), QDate(2024, 1, 1));
    const TTextSaveResult r = SaveResultList(t, Path("l.Txf"));
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(r.RowsWritten, 2);
    EXPECT_EQ(r.RowsLeftOut, 2);
    TResultTable back;
    ReadResultList(back, Path("l.Txf"));
    EXPECT_EQ(FullNames(back), (QStringList{"/d/before", "/d/after"}));
}

TEST_F(ResultListTest, FilesThatAreNotResultListsReadAsNoRows)
{
    struct Case
    {
        const char* What;
        QByteArray Bytes;
        bool Opened;
    };
    // The filler is (i*7919)%256 repeated, so the file has no header line for the reader to
    // accept.
    QByteArray binary(4096, '\0');
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = char((i * 7919) % 256);
    const Case cases[] = {
        {"binary", binary, true},
        {"another header", "Pref;Idx\r\nVacances;3\r\n", true},
        {"a header without the name column", "Path;Size\r\n/d/;1\r\n", true},
        {"empty file", "", true},
        {"header only", "Path;File;Size;Created;Modified\r\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        ASSERT_TRUE(WriteAll(Path("x.Txf"), c.Bytes));
        TResultTable t;
        const TResultListReadResult r = ReadResultList(t, Path("x.Txf"));
        // Every case opens, but none reads a row. Only a missing file gives Opened false.
        EXPECT_EQ(r.Opened, c.Opened);
        EXPECT_EQ(r.RowsRead, 0);
        EXPECT_TRUE(t.IsEmpty());
    }
    TResultTable t;
    EXPECT_FALSE(ReadResultList(t, Path("missing.Txf")).Opened);
}

TEST_F(ResultListTest, TheHeaderSelectsTheColumns)
{
    // Header names match without regard to case and in any order, and the unknown "Extra" column
    // is passed over. The RecId column is not taken from the file, so the row gets id 1. The
    // missing Size column leaves the size null.
    ASSERT_TRUE(WriteAll(Path("x.Txf"), "file;Extra;PATH;RecId;Modified\r\n"
                                        "a.txt;zz;/d/;17;05/06/2024\r\n"));
    TResultTable t;
    const TResultListReadResult r = ReadResultList(t, Path("x.Txf"));
    ASSERT_EQ(r.RowsRead, 1);
    EXPECT_EQ(t.FullName(0), "/d/a.txt");
    EXPECT_TRUE(t.IsNull(0, TResultTable::FSize));
    EXPECT_EQ(t.Modified(0), QDate(2024, 6, 5));
    EXPECT_EQ(t.RecId(0), 1);
}

TEST_F(ResultListTest, DatesFollowTheRegionalShortDatePattern)
{
    TFormatSettings us;
    // With "m/d/yyyy" the days and months are written without leading zeros, and are read back in
    // the same pattern.
    us.ShortDateFormat = QStringLiteral("m/d/yyyy");
    us.DateSeparator = u'/';
    SetFormatSettings(us);
    TResultTable t;
    t.AppendFile(u"/d/", u"f", 1, QDate(2024, 1, 2), QDate(2024, 11, 12));
    ASSERT_TRUE(SaveResultList(t, Path("us.Txf")).Ok);
    EXPECT_EQ(ReadAll(Path("us.Txf")),
              QByteArray("Path;File;Size;Created;Modified\r\n/d/;f;1;1/2/2024;11/12/2024\r\n"));
    TResultTable back;
    ReadResultList(back, Path("us.Txf"));
    ASSERT_EQ(back.RecordCount(), 1);
    EXPECT_EQ(back.Created(0), QDate(2024, 1, 2));
    EXPECT_EQ(back.Modified(0), QDate(2024, 11, 12));
}

TEST_F(ResultListTest, ASaveToAFolderThatDoesNotExistFails)
{
    TResultTable t;
    t.AppendFile(u"/d/", u"f", 1, {}, {});
    // The save must fail with an error text and must not create any of the missing folders.
    const TTextSaveResult r = SaveResultList(t, Path("no/such/folder/l.Txf"));
    EXPECT_FALSE(r.Ok);
    EXPECT_FALSE(r.Error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Path("no")));
}

} // namespace
