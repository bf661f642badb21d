#include "ContentScan.h"
#include "search_fixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(ContentScan, SameResultAsScanningTheWholeFile)
{
    struct Case
    {
        QByteArray text;
        bool caseSensitive;
        QByteArray content;
        bool found;
    };
    const Case cases[] = {
        {"aab", true, "aaab", true}, // the partial match restarts one byte after its start
        {"abc", true, "xxabxabcx", true},
        {"abc", true, "ab", false},
        {"abc", true, "", false},
        {"ABC", true, "abc", false},
        {"ABC", false, "xaBcx", true},
        {"abc", false, "xABCx", true},
        {"\xc3\xa9t\xc3\xa9", false, "\xc3\x89T\xc3\x89", false}, // only a to z are folded
        {"\xc3\x89T\xc3\x89", false, "\xc3\x89t\xc3\x89", true},
        {"{", false, "[", false}, // '[' is not a folded '{'
        {"x\0y", true, QByteArray("ax\0yb", 5), true},
    };
    TTree tree;
    int i = 0;
    for (const Case& c : cases) {
        const QString path = tree.File(QStringLiteral("f%1").arg(i++), c.content);
        TContentScanner scan(c.text, c.caseSensitive);
        EXPECT_EQ(scan.FileContains(path), c.found) << c.text.constData() << " in " << c.content.constData();
        EXPECT_EQ(scan.BufferContains(c.content.constData(), size_t(c.content.size())), c.found);
    }
}

TEST(ContentScan, TextAcrossChunkBoundaries)
{
    // With 4 KiB chunks, put the text across each boundary position and at the very end.
    TTree tree;
    const QByteArray text = "needle-in-haystack";
    for (int offset :
         {0, 1, 4096 - 17, 4096 - 9, 4096 - 1, 4096, 3 * 4096 - 5, 5 * 4096 - int(text.size())}) {
        QByteArray content(5 * 4096, 'n');
        content.replace(offset, text.size(), text);
        content.truncate(std::max<qsizetype>(offset + text.size(), 4096));
        const QString path = tree.File(QStringLiteral("chunk%1").arg(offset), content);
        for (bool cs : {true, false}) {
            TContentScanner scan(text, cs, 4096);
            EXPECT_TRUE(scan.FileContains(path)) << "offset " << offset;
            EXPECT_TRUE(scan.BufferContains(content.constData(), size_t(content.size())));
        }
        QByteArray broken = content;
        broken[offset + text.size() - 1] = 'X';
        const QString other = tree.File(QStringLiteral("broken%1").arg(offset), broken);
        EXPECT_FALSE(TContentScanner(text, true, 4096).FileContains(other)) << "offset " << offset;
    }
}

TEST(ContentScan, OnlyReadableRegularFilesAreRead)
{
    TTree tree;
    const QString dir = tree.Dir(QStringLiteral("folder"));
    const QString fifo = tree.Root() + QStringLiteral("/pipe");
    ASSERT_EQ(mkfifo(fifo.toUtf8().constData(), 0644), 0);
    TContentScanner scan("x", true);
    EXPECT_FALSE(scan.FileContains(dir));
    EXPECT_FALSE(scan.FileContains(fifo)); // never blocks on a pipe
    EXPECT_FALSE(scan.FileContains(tree.Root() + QStringLiteral("/missing")));
    const QString link = tree.Root() + QStringLiteral("/link");
    ASSERT_EQ(
        symlink(tree.File(QStringLiteral("target"), "xyz").toUtf8().constData(), link.toUtf8().constData()),
        0);
    EXPECT_TRUE(scan.FileContains(link)); // a link to a regular file is read through
    if (!RunningAsRoot()) {
        const QString locked = tree.File(QStringLiteral("locked"), "x");
        chmod(locked.toUtf8().constData(), 0);
        EXPECT_FALSE(scan.FileContains(locked));
    }
}
