/*
 * Tests the per-prefix numbering that TImgTools keeps in a Prefix.txt table inside a temporary
 * Datas folder. Each test builds a fresh TImgTools on that folder; building it reads the file, and
 * NextPrefixName returns "<prefix>_NNNNN" and writes the table back unless asked only to peek.
 * Deleting or rereading the table changes the next number accordingly. The free functions act on
 * the instance held in ImgTools, which points at a TImgTools only while one exists.
 */
#include "NameTools.h"
#include "ToolsImg.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

class PrefixTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_datas = m_dir.path() + QStringLiteral("/Datas/");
        // TImgTools is handed this folder and the tests read Prefix.txt from it, so it has to
        // exist before any instance is built.
        ASSERT_TRUE(QDir().mkpath(m_datas));
    }
    QString PrefixFile() const { return m_datas + QStringLiteral("Prefix.txt"); }

    QTemporaryDir m_dir;
    QString m_datas;
};

TEST_F(PrefixTest, NumbersGoOnPerPrefixFromOneRunToTheNext)
{
    {
        TImgTools tools(m_datas, {});
        QStringList names;
        for (int i = 0; i < 3; ++i)
            names << tools.NextPrefixName(QStringLiteral("Vacances"));
        EXPECT_EQ(names, (QStringList{"Vacances_00001", "Vacances_00002", "Vacances_00003"}));
        EXPECT_EQ(ReadAll(PrefixFile()), "Pref;Idx\r\nVacances;3\r\n");
    }
    // The first instance is gone by now, so this one knows only what was written to disk: the
    // stored 3 is the last number handed out, and counting goes on at 4.
    TImgTools tools(m_datas, {});
    EXPECT_EQ(tools.NextPrefixName(QStringLiteral("Vacances")), "Vacances_00004");
    // Another spelling reuses the row and stores the new spelling.
    EXPECT_EQ(tools.NextPrefixName(QStringLiteral("vacances")), "vacances_00005");
    EXPECT_EQ(tools.NextPrefixName(QStringLiteral("Plage")), "Plage_00001");
    EXPECT_EQ(ReadAll(PrefixFile()), "Pref;Idx\r\nvacances;5\r\nPlage;1\r\n");
}

TEST_F(PrefixTest, PeekingUsesNothingUp)
{
    TImgTools tools(m_datas, {});
    EXPECT_EQ(tools.NextPrefixName(QStringLiteral("Vacances"), true), "Vacances_00001");
    EXPECT_EQ(tools.NextPrefixName(QStringLiteral("Vacances"), true), "Vacances_00001");
    // A peek neither adds a row nor creates the file, so repeating it gives the same name.
    EXPECT_FALSE(QFile::exists(PrefixFile()));
    EXPECT_EQ(tools.Memd_Prefix()->RecordCount(), 0);
    tools.NextPrefixName(QStringLiteral("Vacances"));
    // After one real use the peek shows 2 in the caller's spelling, yet the file still holds the
    // stored spelling and 1.
    EXPECT_EQ(tools.NextPrefixName(QStringLiteral("VACANCES"), true), "VACANCES_00002");
    EXPECT_EQ(ReadAll(PrefixFile()), "Pref;Idx\r\nVacances;1\r\n");
}

TEST_F(PrefixTest, NumbersKeepGrowingPastFourAndFiveDigits)
{
    ASSERT_TRUE(WriteAll(PrefixFile(), "Pref;Idx\r\nX;9999\r\nY;99999\r\n"));
    TImgTools tools(m_datas, {});
    // Numbers are padded to at least five digits and simply grow wider past that, with no
    // wraparound.
    EXPECT_EQ(tools.NextPrefixName(QStringLiteral("X")), "X_10000");
    EXPECT_EQ(tools.NextPrefixName(QStringLiteral("X")), "X_10001");
    EXPECT_EQ(tools.NextPrefixName(QStringLiteral("Y")), "Y_100000");
    EXPECT_EQ(ReadAll(PrefixFile()), "Pref;Idx\r\nX;10001\r\nY;100000\r\n");
    // The numbers read back as they were written.
    TImgTools again(m_datas, {});
    EXPECT_EQ(again.NextPrefixName(QStringLiteral("y"), true), "y_100001");
    EXPECT_EQ(TImgTools::IndexedName(QStringLiteral("Z"), 1234567), "Z_1234567");
    EXPECT_EQ(TImgTools::IndexedName(QStringLiteral("Z"), 42), "Z_00042");
}

TEST_F(PrefixTest, StripIndexSuffix)
{
    struct Case
    {
        const char* In;
        const char* Out;
    };
    // Per these cases, only a final underscore followed by four or more digits that are not all
    // zero is removed: "_012" is too short, "-00012" has the wrong separator, and in
    // "Photo_12_3456" only the last part goes.
    const Case cases[] = {
        {"Vacances_00012", "Vacances"},
        {"Vacances_0012", "Vacances"},
        {"Vacances_12345", "Vacances"},
        {"Vacances_00000", "Vacances_00000"},
        {"Vacances_0000", "Vacances_0000"},
        {"Vacances_012", "Vacances_012"},
        {"Vacances-00012", "Vacances-00012"},
        {"Vacances_1234a", "Vacances_1234a"},
        {"a_b_00001", "a_b"},
        {"_00001", ""},
        {"00001", "00001"},
        {"", ""},
        {"Vacances_100000", "Vacances"},
        {"Vacances_12345678901234567890", "Vacances"},
        {"Vacances_000000", "Vacances_000000"},
        {"Photo_12_3456", "Photo_12"},
        {"Photo123456", "Photo123456"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StripIndexSuffix(QString::fromLatin1(c.In)).toStdString(), c.Out) << c.In;
}

TEST_F(PrefixTest, LocatePrefix)
{
    ASSERT_TRUE(WriteAll(PrefixFile(), "Pref;Idx\r\nA;1\r\nVacances;3\r\nB;2\r\n"));
    TImgTools tools(m_datas, {});
    TMemData* t = tools.Memd_Prefix();
    // LocatePrefix moves the table's current row to the case-insensitive match and leaves it
    // untouched on a miss.
    EXPECT_EQ(t->RecNo(), 0); // the table opens on its first row
    EXPECT_TRUE(LocatePrefix(QStringLiteral("vacances")));
    EXPECT_EQ(t->RecNo(), 1);
    EXPECT_FALSE(LocatePrefix(QStringLiteral("none")));
    EXPECT_EQ(t->RecNo(), 1); // stays where it was
}

TEST_F(PrefixTest, ThePrefixFileIsReadAsWellAsItCanBe)
{
    struct Case
    {
        const char* What;
        QByteArray Bytes;
        QStringList Rows; // "Pref=Idx"
    };
    const QByteArray longPrefix(300, 'p');
    // Prefixes are cut to FileNameWidth and the index to 18 characters; columns are found by
    // header name in any case or order, extra columns are skipped, and a file without Pref and Idx
    // headers yields no rows.
    const Case cases[] = {
        {"values longer than their field are cut",
         "Pref;Idx\r\n" + longPrefix + ";1234567890123456789012\r\n",
         {QString(FileNameWidth, u'p') + "=123456789012345678"}},
        {"unknown columns are ignored, header case too", "X;IDX;pref\nq;7;A\n", {"A=7"}},
        {"a line with a ';' too many is left out", "Pref;Idx\r\nA;1\r\nB;x;2\r\nC;3\r\n", {"A=1", "C=3"}},
        {"not a prefix table", "Path;File\r\n/a/;b\r\n", {}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        ASSERT_TRUE(WriteAll(PrefixFile(), c.Bytes));
        TImgTools tools(m_datas, {});
        TMemData* t = tools.Memd_Prefix();
        QStringList rows;
        for (int r = 0; r < t->RecordCount(); ++r)
            rows << t->AsString(r, 0) + u'=' + t->AsString(r, 1);
        EXPECT_EQ(rows, c.Rows);
    }
}

TEST_F(PrefixTest, AMissingFileGivesAnEmptyTableAndTheFirstUseCreatesIt)
{
    TImgTools tools(m_datas, {});
    EXPECT_EQ(tools.Memd_Prefix()->RecordCount(), 0);
    EXPECT_FALSE(QFile::exists(PrefixFile()));
    tools.NextPrefixName(QStringLiteral("Z"));
    EXPECT_EQ(ReadAll(PrefixFile()), "Pref;Idx\r\nZ;1\r\n");
}

TEST_F(PrefixTest, DeletingAPrefixRestartsItsNumbering)
{
    ASSERT_TRUE(WriteAll(PrefixFile(), "Pref;Idx\r\nA;4\r\nB;2\r\n"));
    TImgTools tools(m_datas, {});
    // DeletePrefix takes a row number and returns false when no such row exists; once A's row is
    // gone, "a" starts again at 1.
    ASSERT_TRUE(tools.DeletePrefix(0));
    EXPECT_EQ(ReadAll(PrefixFile()), "Pref;Idx\r\nB;2\r\n");
    EXPECT_FALSE(tools.DeletePrefix(5));
    EXPECT_EQ(tools.NextPrefixName(QStringLiteral("a")), "a_00001");
}

TEST_F(PrefixTest, TheFreeFunctionsWorkOnTheProgramsInstance)
{
    // Without a live instance the free functions give an empty name and false instead of touching
    // any table.
    EXPECT_EQ(ImgTools, nullptr);
    EXPECT_TRUE(NextPrefixName(QStringLiteral("A")).isEmpty());
    EXPECT_FALSE(LocatePrefix(QStringLiteral("A")));
    {
        TImgTools tools(m_datas, {});
        EXPECT_EQ(ImgTools, &tools);
        EXPECT_EQ(NextPrefixName(QStringLiteral("A")), "A_00001");
        EXPECT_EQ(NextPrefixName(QStringLiteral("A"), true), "A_00002");
        EXPECT_TRUE(LocatePrefix(QStringLiteral("a")));
    }
    EXPECT_EQ(ImgTools, nullptr);
}

} // namespace
