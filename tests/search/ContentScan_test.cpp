#include "ContentScan.h"
#include "search_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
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
    // 4 KiB read chunks, or files past 4 KiB mapped 8 KiB at a time: the text across each boundary
    // position and at the very end.
    TTree tree;
    const QByteArray text = "needle-in-haystack";
    for (std::size_t window : {std::size_t(0), std::size_t(8192)}) {
        for (int offset : {0, 1, 4096 - 17, 4096 - 9, 4096 - 1, 4096, 3 * 4096 - 5, 8192 - 9, 8192 - 1, 8192,
                           16384 - 5, 5 * 4096 - int(text.size())}) {
            QByteArray content(5 * 4096, 'n');
            content.replace(offset, text.size(), text);
            content.truncate(std::max<qsizetype>(offset + text.size(), 4096));
            const QString path = tree.File(QStringLiteral("chunk%1-%2").arg(offset).arg(window), content);
            for (bool cs : {true, false}) {
                TContentScanner scan(text, cs, 4096, window);
                EXPECT_TRUE(scan.FileContains(path)) << "offset " << offset << ", window " << window;
                EXPECT_TRUE(scan.BufferContains(content.constData(), size_t(content.size())));
            }
            QByteArray broken = content;
            broken[offset + text.size() - 1] = 'X';
            const QString other = tree.File(QStringLiteral("broken%1-%2").arg(offset).arg(window), broken);
            EXPECT_FALSE(TContentScanner(text, true, 4096, window).FileContains(other))
                << "offset " << offset << ", window " << window;
        }
    }
}

TEST(ContentScan, FileCutShortWhileScanned)
{
    // The caller saw a larger size than the file has now (it was cut in between): what is left is
    // searched, read or mapped, and the pages past the end are never a crash.
    TTree tree;
    QByteArray content(20000, '.');
    content.replace(15000, 6, "needle");
    const QString path = tree.File(QStringLiteral("cut"), content);
    const int fd = open(path.toUtf8().constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (std::size_t window : {std::size_t(0), std::size_t(8192), std::size_t(8 << 20)}) {
        for (bool cs : {true, false}) {
            EXPECT_TRUE(TContentScanner("needle", cs, 4096, window).FdContains(fd, 1 << 20)) << window;
            EXPECT_FALSE(TContentScanner("needles", cs, 4096, window).FdContains(fd, 1 << 20)) << window;
        }
    }
    close(fd);
}

TEST(ContentScan, FileCutAndGrownByAnotherThreadWhileScanned)
{
    // A real race: the file keeps being cut to 8 KiB and grown back to 1 MiB while it is scanned mapped
    // 8 KiB at a time. What is always there is always found; the rest is never a crash.
    TTree tree;
    const QString path =
        tree.File(QStringLiteral("flip"), QByteArray(1 << 20, '.').replace(100, 6, "needle"));
    const int fd = open(path.toUtf8().constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::atomic<bool> stop{false};
    std::thread cutter([&] {
        while (!stop)
            for (off_t size : {off_t(8192), off_t(1 << 20)})
                ASSERT_EQ(ftruncate(fd, size), 0);
    });
    TContentScanner present("needle", true, 4096, 8192), absent("needles", false, 4096, 8192);
    for (int i = 0; i < 200; ++i) {
        EXPECT_TRUE(present.FdContains(fd, 1 << 20));
        EXPECT_FALSE(absent.FdContains(fd, 1 << 20));
    }
    stop = true;
    cutter.join();
    close(fd);
}

TEST(ContentScan, OtherBusFaultsStillEndTheProcess)
{
    // The fault handling of mapped files takes only the faults of a scan's own mapping: after a scan
    // has caught one, a fault elsewhere and a SIGBUS sent by a process still end the process.
    TTree tree;
    const QString path = tree.File(QStringLiteral("short"), QByteArray(100, 'x'));
    const int fd = open(path.toUtf8().constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const auto scanPastTheEnd = [fd] {
        return TContentScanner("y", true, 4096, 4096).FdContains(fd, 1 << 20);
    };
    EXPECT_DEATH(
        {
            if (!scanPastTheEnd()) {
                void* map = mmap(nullptr, 3 * 4096, PROT_READ, MAP_PRIVATE, fd, 0);
                std::printf("%d\n", int(static_cast<volatile const char*>(map)[2 * 4096]));
            }
        },
        "");
    EXPECT_DEATH(
        {
            if (!scanPastTheEnd()) kill(getpid(), SIGBUS);
        },
        "");
    close(fd);
}

TEST(ContentScan, EveryPlaceAndLengthAgreesWithAPlainSearch)
{
    // The block search looks at 16, 32 or 64 places at once, first on the two rarest bytes of the text:
    // text lengths around those sizes, of letters only or with rarer bytes inside, at every place of
    // buffers up to 80 bytes, whole, with one byte changed (the letter bit flipped: the other case of a
    // letter, an unrelated byte otherwise), and with near misses before it; case folded or not.
    const auto fold = [](QByteArray b) {
        for (char& c : b)
            if (c >= 'a' && c <= 'z') c = char(c - 32);
        return b;
    };
    for (int n : {1, 2, 3, 4, 7, 8, 15, 16, 17, 31, 32, 33, 40, 63, 64, 65}) {
        for (bool rare : {false, true}) {
            QByteArray text(n, 'a');
            for (int i = 0; i < n; ++i)
                text[i] = char('a' + (i * 7) % 26);
            if (rare) {
                text[n / 2] = '7';
                text[n / 3] = '\xc3';
                text[n - 1] = '-';
            }
            for (bool cs : {true, false}) {
                const TContentScanner scan(text, cs);
                const QByteArray foldedText = cs ? text : fold(text);
                for (int len = 0; len <= 80; ++len) {
                    for (int at = 0; at + n <= len || (at == 0 && len < n); ++at) {
                        QByteArray hay(len, '.');
                        for (int k = 0; k + n <= at; k += n) // a near miss: the text less its last byte
                            hay.replace(k, n - 1, text.left(n - 1));
                        for (int changed : {-1, 0, n / 3, n / 2, n - 1}) {
                            QByteArray h = hay;
                            if (at + n <= len) {
                                QByteArray put = text;
                                if (!cs) // mixed case
                                    for (int i = 0; i < n; i += 2)
                                        put[i] = fold(put.mid(i, 1))[0];
                                if (changed >= 0) put[changed] = char(put[changed] ^ 0x20);
                                h.replace(at, n, put);
                            }
                            const QByteArray foldedHay = cs ? h : fold(h);
                            const bool expected =
                                std::search(foldedHay.begin(), foldedHay.end(), foldedText.begin(),
                                            foldedText.end()) != foldedHay.end();
                            ASSERT_EQ(scan.BufferContains(h.constData(), size_t(h.size())), expected)
                                << "length " << n << (rare ? " with rare bytes" : "") << " at " << at
                                << " in " << len << " bytes, byte " << changed << " changed"
                                << (cs ? "" : ", case ignored");
                        }
                    }
                }
            }
        }
    }
}

TEST(ContentScan, FoldingChangesOnlyAToZ)
{
    QByteArray all(256 + 37, 0);
    for (int i = 0; i < all.size(); ++i)
        all[i] = char(i % 256);
    QByteArray folded = all;
    TContentScanner::FoldAscii(folded.data(), size_t(folded.size()));
    for (int i = 0; i < all.size(); ++i) {
        const unsigned char c = (unsigned char)all[i];
        ASSERT_EQ((unsigned char)folded[i], (c >= 'a' && c <= 'z') ? c - 32 : c) << "byte " << i;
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

TEST(ContentScan, FoldedTextAcrossChunksOfAsciiAndOtherText)
{
    // Chunks of 4096 bytes: plain ASCII chunks are searched where they lie, the others decoded and folded;
    // the text must be found wherever it lies between the two kinds, as in the whole file folded at once.
    const size_t chunk = 4096;
    const QByteArray ascii(chunk, 'x'), accents = QString(int(chunk / 2), QChar(0xE9)).toUtf8(); // "é"
    const QByteArray needle = "R\xC3\xA9sum\xC3\xA9 ETE"; // "Résumé ETE": folds to "resume ete"
    struct Case
    {
        const char* What;
        QByteArray Content;
        bool Found;
    };
    const Case cases[] = {
        {"in an ASCII chunk, other case", ascii + "xRESUME eteX" + ascii, true},
        {"across two ASCII chunks", ascii.left(chunk - 4) + "resume ete" + ascii, true},
        {"ASCII chunk, then accents", ascii.left(chunk - 3) + "res" + "\xC3\xBBm\xC3\xA9 ete" + ascii, true},
        {"accents, then ASCII chunk", ascii + accents.left(int(chunk) - 4) + "xr\xC3\xA9" + "sume ETE" + ascii, true},
        {"a character cut by the chunk", ascii.left(chunk - 2) + "r\xC3\xA9sum\xC3\xA9 ete", true},
        {"Windows-1252 across", ascii.left(chunk - 2) + "r\xE9sum\xE9 ete" + ascii, true},
        {"only near", ascii.left(chunk - 4) + "resume et" + ascii + "e", false},
        {"upper A-Z only, not other bytes", ascii.left(chunk - 4) + "resume\x20\x65t\x5F" + ascii, false},
        {"short ASCII file", "resume ete", true},
        {"UTF-16 (its bytes look like ASCII)", QByteArray("\xFF\xFE") + QByteArray("r\0e\0s\0u\0m\0e\0 \0e\0t\0e\0", 20) +
                                                   QByteArray(int(chunk), '\0'),
         true},
    };
    TContentOptions options;
    options.IgnoreAccents = true;
    TTree tree;
    int i = 0;
    for (const Case& c : cases) {
        TContentScanner scanner(needle, true, options, chunk);
        const QString path = tree.File(QStringLiteral("f%1.txt").arg(i++), c.Content);
        EXPECT_EQ(scanner.FileContains(path), c.Found) << c.What;
        EXPECT_EQ(scanner.BufferContains(c.Content.constData(), size_t(c.Content.size())), c.Found) << c.What;
    }
}
