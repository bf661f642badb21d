// The check of a loaded list: which rows name a file that is no longer there, whatever the number of
// worker threads.
#include "ResultCheck.h"

#include "FileNames.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QDateTime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class ResultCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_root = m_dir.path() + u'/';
    }
    void Touch(const QString& relative)
    {
        QDir().mkpath(QFileInfo(m_root + relative).path());
        QFile f(m_root + relative);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    void AddRow(TResultTable& t, const QString& folder, const QString& name)
    {
        t.AppendFile(folder.startsWith(u'/') ? folder : m_root + folder, name, 1, {}, {});
    }
    QTemporaryDir m_dir;
    QString m_root;
};

TEST_F(ResultCheckTest, DropsMissingFilesFoldersAndGoneFolders)
{
    Touch("a/kept.txt");
    Touch("a/deleted.txt");
    Touch("b/kept.txt");
    Touch("a/sub/x");
    ASSERT_EQ(
        ::symlink((m_root + "a/kept.txt").toUtf8().constData(), (m_root + "a/link").toUtf8().constData()), 0);
    ASSERT_EQ(::symlink((m_root + "a/none").toUtf8().constData(), (m_root + "a/broken").toUtf8().constData()),
              0);
    // A name that is not valid UTF-8 is reached through its exact bytes.
    const QByteArray odd = QFile::encodeName(m_root + "b/") + QByteArray("caf\xe9.txt");
    FILE* raw = ::fopen(odd.constData(), "w");
    ASSERT_NE(raw, nullptr);
    ::fclose(raw);

    TResultTable t;
    AddRow(t, "a/", "kept.txt");                                // 0 kept
    AddRow(t, "a/", "deleted.txt");                             // 1 deleted below
    AddRow(t, "a/", "sub");                                     // 2 a folder
    AddRow(t, "gone/", "kept.txt");                             // 3 folder gone
    AddRow(t, "b/", "kept.txt");                                // 4 kept
    AddRow(t, "a/", "link");                                    // 5 link to a file: kept
    AddRow(t, "a/", "broken");                                  // 6 broken link
    AddRow(t, "b/", DecodeFileName(QByteArray("caf\xe9.txt"))); // 7 kept
    AddRow(t, "b/", "");                                        // 8 no name
    AddRow(t, "a/", "sub/x");                                   // 9 a name holding "/" is not a name
    ASSERT_TRUE(QFile::remove(m_root + "a/deleted.txt"));
    for (int threads : {1, 2, 5})
        EXPECT_EQ(MissingFileRows(t, {}, threads), (QList<int>{1, 2, 3, 6, 8, 9})) << threads << " threads";
}

TEST_F(ResultCheckTest, ManyRowsAcrossChunksAndFolders)
{
    // Rows of several folders interleaved, so that chunks start inside runs of one folder.
    const int folders = 7;
    for (int f = 0; f < folders; ++f)
        for (int i = 0; i < 300; ++i)
            if (i % 3 != 0) Touch(QStringLiteral("f%1/n%2").arg(f).arg(i));
    TResultTable t;
    QList<int> expected;
    for (int i = 0; i < 300; ++i)
        for (int f = 0; f < folders; ++f) {
            if (i % 3 == 0) expected << t.RecordCount();
            AddRow(t, QStringLiteral("f%1/").arg(f), QStringLiteral("n%1").arg(i));
        }
    int waits = 0;
    for (int threads : {1, 3})
        EXPECT_EQ(MissingFileRows(
                      t, [&] { ++waits; }, threads),
                  expected)
            << threads << " threads";
    EXPECT_TRUE(MissingFileRows(TResultTable(), {}, 2).isEmpty());
}

TEST_F(ResultCheckTest, ReopenedListShowsItsFilesAsTheyAreNow)
{
    // A list saved with figures that are out of date by the time it is read again: a file grew, one was
    // written on another day, one line lost its figures; a gone file still leaves.
    Touch("a/grown.txt");
    Touch("a/redated.txt");
    Touch("b/nofigures.txt");
    Touch("b/gone.txt");
    TResultTable saved;
    for (const auto& [folder, name] :
         {std::pair{"a/", "grown.txt"}, {"a/", "redated.txt"}, {"b/", "gone.txt"}, {"b/", "nofigures.txt"}})
        saved.AppendFile(m_root + folder, QString::fromUtf8(name), 0.5, QDate(2015, 1, 1), QDate(2018, 1, 1));
    saved.ResetTextFormat();
    const QString list = m_root + "list.Txf";
    ASSERT_TRUE(SaveResultList(saved, list).Ok);
    {
        // The figures of the last line are dropped, as a hand-edited list may have them.
        QFile f(list);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray text = f.readAll();
        f.close();
        const qsizetype at = text.indexOf("nofigures.txt;") + qsizetype(strlen("nofigures.txt"));
        text = text.left(at) + "\r\n";
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    {
        QFile f(m_root + "a/grown.txt");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(50000, 'x'));
    }
    const QDateTime noon(QDate(2020, 1, 15), QTime(12, 0));
    const struct timespec times[2] = {{noon.toSecsSinceEpoch(), 0}, {noon.toSecsSinceEpoch(), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(m_root + "a/redated.txt").constData(), times, 0), 0);
    ASSERT_TRUE(QFile::remove(m_root + "b/gone.txt"));

    TResultTable t;
    const TCheckedListResult r = ReadCheckedResultList(t, list);
    ASSERT_TRUE(r.Read.Opened);
    EXPECT_EQ(r.RowsDropped, 1);
    ASSERT_EQ(t.RecordCount(), 3);
    const QStringList names{"grown.txt", "redated.txt", "nofigures.txt"};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(names[row].toStdString());
        EXPECT_EQ(t.File(row), names[row]);
        const QFileInfo info(t.FullName(row));
        EXPECT_DOUBLE_EQ(t.Size(row), TResultTable::SizeKb(info.size()));
        EXPECT_EQ(t.Modified(row), TResultTable::FoundDay(info.lastModified().toMSecsSinceEpoch()));
        EXPECT_TRUE(t.Created(row).isValid());
    }
    EXPECT_DOUBLE_EQ(t.Size(0), 50000 / 1024.0);
    EXPECT_EQ(t.Modified(1), QDate(2020, 1, 15));
    // The list on disk is left as it was.
    TResultTable again;
    ASSERT_TRUE(ReadResultList(again, list).Opened);
    EXPECT_EQ(again.RecordCount(), 4);
    EXPECT_DOUBLE_EQ(again.Size(0), 0.5);
}

} // namespace
