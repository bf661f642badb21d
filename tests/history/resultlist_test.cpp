#include "ResultList.h"

#include "TableText.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

static void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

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
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_saved = FormatSettings();
        SetFormatSettings(TFormatSettings()); // dd/mm/yyyy, "/"
    }
    void TearDown() override { SetFormatSettings(m_saved); }
    QString Path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    TFormatSettings m_saved;
};

TEST_F(ResultListTest, SaveWritesTheExactFormat)
{
    TResultTable t;
    t.AppendFile(u"/data/Photos été/", u"a.jpg", TResultTable::SizeKb(1536), QDate(2023, 5, 6),
                 QDate(2024, 12, 31));
    t.AppendFile(u"/data/", u"b.bin", TResultTable::SizeKb(2048), QDate(2001, 1, 2), QDate(2001, 1, 3));
    t.AppendFile(u"/data/", u"tiny", TResultTable::SizeKb(1), QDate(2001, 1, 2), QDate(2001, 1, 3));
    t.AppendFile(u"/data/", u"huge", TResultTable::SizeKb(123456789012345), QDate(2001, 1, 2), {});
    t.AppendFile(u"/data/", u"empty", 0, {}, {});
    t.SetRecNo(1);
    const TTextSaveResult r = SaveResultList(t, Path("LastRech.Txt"));
    ASSERT_TRUE(r.Ok) << r.Error.toStdString();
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
    EXPECT_EQ(FindFileIgnoringCase(dir, QStringLiteral("Vacances.txf")), dir + "VACANCES.TXF");
    EXPECT_EQ(FindFileIgnoringCase(dir, QStringLiteral("none.txt")), dir + "none.txt");
}

TEST_F(ResultListTest, ASavedListReadsBackRowForRow)
{
    TResultTable t;
    t.AppendFile(u"/home/u/Images/", u"plage.jpg", TResultTable::SizeKb(123457), QDate(2019, 8, 1),
                 QDate(2019, 8, 2));
    t.AppendFile(u"/home/u/a;b/", u"c;d;e.txt", TResultTable::SizeKb(10), QDate(2020, 2, 29),
                 QDate(2021, 3, 1));
    t.AppendFile(u"/home/u/Images/", u"ñandú €.png", 0, {}, {});
    ASSERT_TRUE(SaveResultList(t, Path("l.Txf")).Ok);

    TResultTable back;
    const TResultListReadResult r = ReadResultList(back, Path("l.Txf"));
    EXPECT_TRUE(r.Opened && r.IsResultList);
    EXPECT_EQ(r.RowsRead, 3);
    EXPECT_EQ(r.LinesMended, 1);
    ASSERT_EQ(back.RecordCount(), 3);
    for (int row = 0; row < 3; ++row)
        for (int f = 0; f < back.FieldCount(); ++f)
            EXPECT_EQ(back.Value(row, f), t.Value(row, f)) << row << f;
}

// The lines that cannot be read as they are: each case is a small list with one such line between
// two good ones.
TEST_F(ResultListTest, LinesThatCannotBeReadAsTheyAre)
{
    struct Case
    {
        const char* What;
        QByteArray Line;
        QStringList Expected; // full names read, the good lines /g/one and /g/two included
        qint64 Mended;
        qint64 Skipped;
    };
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
        {"bad number", "/d/;f.txt;1,5;02/01/2024;03/01/2024", {"/g/one", "/g/two"}, 0, 1},
        {"bad date", "/d/;f.txt;1.5;31/02/2024;03/01/2024", {"/g/one", "/g/two"}, 0, 1},
        {"date of other regional settings",
         "/d/;f.txt;1.5;2024-01-02;03/01/2024",
         {"/g/one", "/g/two"},
         0,
         1},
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
    }
}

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
        EXPECT_EQ(r.Opened, c.Opened);
        EXPECT_EQ(r.RowsRead, 0);
        EXPECT_TRUE(t.IsEmpty());
    }
    TResultTable t;
    EXPECT_FALSE(ReadResultList(t, Path("missing.Txf")).Opened);
}

TEST_F(ResultListTest, TheHeaderSelectsTheColumns)
{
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
    const TTextSaveResult r = SaveResultList(t, Path("no/such/folder/l.Txf"));
    EXPECT_FALSE(r.Ok);
    EXPECT_FALSE(r.Error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Path("no")));
}

} // namespace
