#include "ToolsImg.h"

#include "TableText.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSize>
#include <QTemporaryDir>
#include <QtEndian>

namespace {

// Width and height from a PNG header; {0, 0} when the bytes are not a PNG.
QSize PngSize(const QByteArray& b)
{
    if (b.size() < 24 || !b.startsWith("\x89PNG\r\n\x1A\n") || b.mid(12, 4) != "IHDR") return {};
    return QSize(qFromBigEndian<qint32>(b.constData() + 16), qFromBigEndian<qint32>(b.constData() + 20));
}

// Width and height from the frame header of a JPEG; {0, 0} when the bytes are not a JPEG.
QSize JpegSize(const QByteArray& b)
{
    if (!b.startsWith("\xFF\xD8")) return {};
    qsizetype i = 2;
    while (i + 9 < b.size() && uchar(b[i]) == 0xFF) {
        const uchar marker = uchar(b[i + 1]);
        const int length = qFromBigEndian<quint16>(b.constData() + i + 2);
        if (marker >= 0xC0 && marker <= 0xC3)
            return QSize(qFromBigEndian<quint16>(b.constData() + i + 7),
                         qFromBigEndian<quint16>(b.constData() + i + 5));
        i += 2 + length;
    }
    return {};
}

class ToolsImgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_datas = m_dir.path() + QStringLiteral("/Datas/");
        m_skins = m_dir.path() + QStringLiteral("/SkinsMini/");
        m_saved = FormatSettings();
        SetFormatSettings(TFormatSettings());
    }
    void TearDown() override { SetFormatSettings(m_saved); }

    // A history line: origin, destination and a date `days` days before now.
    static QByteArray HistoryLine(const char* orig, int days)
    {
        const QDateTime when = QDateTime::currentDateTime().addDays(-days);
        return QByteArray(orig) + ";/dest/;" + RegionalTextFormat().DateTimeToText(when).toUtf8() + "\r\n";
    }

    QTemporaryDir m_dir;
    QString m_datas;
    QString m_skins;
    TFormatSettings m_saved;
};

TEST_F(ToolsImgTest, HistoryRowsOlderThan90DaysGoAtStartUp)
{
    struct Case
    {
        const char* What;
        QByteArray File;
        QStringList Kept; // Orig of the rows left in the table
        bool Rewritten;
    };
    const QByteArray header = "Orig;Dest;Date\r\n";
    const Case cases[] = {
        {"old rows first",
         header + HistoryLine("a", 100) + HistoryLine("b", 95) + HistoryLine("c", 10),
         {"c"},
         true},
        {"a recent first row stops the clean-up",
         header + HistoryLine("a", 10) + HistoryLine("b", 100),
         {"a", "b"},
         false},
        {"every row old", header + HistoryLine("a", 91) + HistoryLine("b", 200), {}, true},
        {"89 days is recent", header + HistoryLine("a", 89), {"a"}, false},
        // The reading stops at the unreadable line: writing back would lose the rows after it.
        {"an unreadable line keeps the file",
         header + HistoryLine("a", 100) + "b;/d/;not a date\r\n" + HistoryLine("c", 5),
         {},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        QDir(m_datas).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(m_datas));
        // The file is looked up without regard to case.
        ASSERT_TRUE(WriteAll(m_datas + "Histoges.txt", c.File));
        TImgTools tools(m_datas, m_skins);
        TMemData* h = tools.Memd_HistoGes();
        QStringList kept;
        for (int r = 0; r < h->RecordCount(); ++r)
            kept << h->AsString(r, TImgTools::FOrig);
        EXPECT_EQ(kept, c.Kept);
        const QByteArray after = ReadAll(m_datas + "Histoges.txt");
        if (c.Rewritten) {
            QByteArray expected;
            for (const QByteArray& line : c.File.split('\n')) {
                const QString orig = QString::fromUtf8(line.left(line.indexOf(';')));
                if (!line.isEmpty() && (orig == "Orig" || c.Kept.contains(orig))) expected += line + '\n';
            }
            EXPECT_EQ(after, expected);
        } else {
            EXPECT_EQ(after, c.File);
        }
        EXPECT_FALSE(QFile::exists(m_datas + "HistoGes.txt")); // written back under its own spelling
    }
}

TEST_F(ToolsImgTest, PlaceholderImagesAreMadeWhenMissing)
{
    ASSERT_TRUE(QDir().mkpath(m_datas));
    ASSERT_TRUE(QDir().mkpath(m_skins));
    {
        TImgTools tools(m_datas, m_skins);
        EXPECT_EQ(JpegSize(ReadAll(tools.ImgNotFoundFileName())), QSize(350, 350));
        EXPECT_EQ(PngSize(ReadAll(tools.MiniSkinFileName())), QSize(350, 350));
        EXPECT_EQ(tools.ImgNotFoundFileName(), m_datas + "ImgNotFound.Jpg");
        EXPECT_EQ(tools.MiniSkinFileName(), m_skins + "MiniSkin_00000.Png");
        // Ordinary files the user can replace, not read-only copies of the built-in ones.
        EXPECT_TRUE(QFileInfo(tools.ImgNotFoundFileName()).isWritable());
    }
    // An existing file is left as it is; a deleted one comes back at the next start.
    ASSERT_TRUE(WriteAll(m_skins + "MiniSkin_00000.Png", "mine"));
    ASSERT_TRUE(QFile::remove(m_datas + "ImgNotFound.Jpg"));
    TImgTools tools(m_datas, m_skins);
    EXPECT_EQ(ReadAll(m_skins + "MiniSkin_00000.Png"), "mine");
    EXPECT_EQ(JpegSize(ReadAll(m_datas + "ImgNotFound.Jpg")), QSize(350, 350));
}

TEST_F(ToolsImgTest, MissingFoldersSkipThePlaceholders)
{
    TImgTools tools(m_datas, m_skins);
    EXPECT_FALSE(QFileInfo::exists(m_datas));
    EXPECT_FALSE(QFileInfo::exists(m_skins));
    EXPECT_EQ(tools.Memd_HistoGes()->RecordCount(), 0);
    // No data folder at all: nothing is read or written anywhere, not even in the current folder.
    TImgTools noFolders({}, {});
    EXPECT_EQ(noFolders.Memd_HistoGes()->RecordCount(), 0);
    EXPECT_TRUE(noFolders.PrefixFileName().isEmpty());
    EXPECT_FALSE(noFolders.SavePrefixTable());
}

TEST_F(ToolsImgTest, TheClosingRoutineClosesTheTables)
{
    ASSERT_TRUE(QDir().mkpath(m_datas));
    ASSERT_TRUE(WriteAll(m_datas + "Prefix.txt", "Pref;Idx\r\nA;1\r\n"));
    ASSERT_TRUE(WriteAll(m_datas + "HistoGes.txt", "Orig;Dest;Date\r\n" + HistoryLine("a", 1)));
    TImgTools tools(m_datas, m_skins);
    EXPECT_EQ(tools.Memd_HistoGes()->RecordCount(), 1);
    EXPECT_FALSE(tools.PrefixOpen());
    EXPECT_EQ(tools.Memd_Prefix()->RecordCount(), 1);
    tools.Close();
    EXPECT_FALSE(tools.PrefixOpen());
    EXPECT_EQ(tools.Memd_HistoGes()->RecordCount(), 0);
    // The files are untouched by closing.
    EXPECT_EQ(ReadAll(m_datas + "Prefix.txt"), "Pref;Idx\r\nA;1\r\n");
}

} // namespace
