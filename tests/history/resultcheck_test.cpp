// The check of a loaded list: which rows name a file that is no longer there, whatever the number of
// worker threads.
#include "ResultCheck.h"

#include "FileNames.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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

} // namespace
