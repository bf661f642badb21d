// The walk with its folders read ahead on a helper thread: the same events in the same order as a walk
// that reads every folder itself, whatever the read-ahead depth, and nothing left open or running when a
// run is cancelled or the tree changes under it.
#include "FileGrep.h"
#include "FileNames.h"
#include "FolderReadAhead.h"
#include "search_fixture.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// Sets the read-ahead depth for one test and puts the default back.
struct TReadAheadDepth
{
    explicit TReadAheadDepth(int folders) : Saved(TFileGrep::ReadAheadFolders())
    {
        TFileGrep::SetReadAheadFolders(folders);
    }
    ~TReadAheadDepth() { TFileGrep::SetReadAheadFolders(Saved); }
    int Saved;
};

int CountEntries(const QString& folder)
{
    return int(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
}
int OpenHandles()
{
    return CountEntries(QStringLiteral("/proc/self/fd"));
}
// The threads of this process, once a thread that has just been joined has left the list (it may stay
// listed for a moment after the join returns).
int Threads(int expected = -1)
{
    int n = CountEntries(QStringLiteral("/proc/self/task"));
    for (int i = 0; i < 100 && expected >= 0 && n > expected; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        n = CountEntries(QStringLiteral("/proc/self/task"));
    }
    return n;
}

// A tree whose order differs at every level from the order the file system lists it in: folders named so
// that upper-case order, exact order and creation order disagree, files at every depth, links into and
// out of the tree, a folder far larger than the others, and a folder that cannot be read.
void BuildMixedTree(TTree& t, TTree& outside)
{
    const char* folders[] = {"b", "A", "a", "C", "_x"};
    for (const char* f1 : folders) {
        for (const char* f2 : {"z", "Y", "y"}) {
            const QString dir = QString::fromUtf8(f1) + u'/' + QString::fromUtf8(f2);
            t.File(dir + QStringLiteral("/m.txt"), "1");
            t.File(dir + QStringLiteral("/deep/er/n.TXT"), "0");
            t.File(QString::fromUtf8(f1) + QStringLiteral("/f.txt"), "1");
        }
    }
    t.File(QStringLiteral("root.txt"), "1");
    // A folder far larger than the others, met between them: the stores of a listing are used again
    // for later folders, and those of a large one are not kept.
    for (int i = 0; i < 600; ++i)
        t.File(QStringLiteral("a/y/many/%1long-name-%2.txt").arg(i % 2 ? "X" : "x").arg(i),
               i % 3 ? "1" : "0");
    outside.File(QStringLiteral("o/out.txt"), "1");
    symlink("../A", (t.Root() + "/b/toA").toUtf8().constData());                              // into the tree
    symlink(outside.Root().toUtf8().constData(), (t.Root() + "/C/out").toUtf8().constData()); // out of it
    t.File(QStringLiteral("locked/hidden.txt"), "1");
    chmod((t.Root() + "/locked").toUtf8().constData(), 0);
}

} // namespace

TEST(ReadAhead, EventsAndResultsKeepTheWalkOrderAtEveryDepth)
{
    TTree t, outside;
    BuildMixedTree(t, outside);
    auto run = [&](int depth, const QString& masks, const QString& content) {
        TReadAheadDepth d(depth);
        TFileGrep g;
        g.SetThreadedSearch(false);
        g.SetDirs(t.Root());
        g.SetFileMasks(masks);
        g.SetContent(content);
        TRecorder r(g, t.Root());
        g.Start();
        return r.Events;
    };
    for (const auto& [masks, content] :
         {std::pair<const char*, const char*>{"*.txt;*", ""}, {"*.txt", "1"}}) {
        const QString m = QString::fromUtf8(masks), c = QString::fromUtf8(content);
        const QStringList reference = run(0, m, c); // every folder read by the walk itself
        ASSERT_TRUE(reference.contains(QStringLiteral("DIR <root>/C/out/o/")));
        ASSERT_TRUE(reference.contains(QStringLiteral("DIR <root>/_x/z/deep/er/")));
        for (int depth : {1, 2, 3, 64})
            EXPECT_EQ(run(depth, m, c), reference) << "read-ahead depth " << depth << ", masks " << masks;
    }
    chmod((t.Root() + "/locked").toUtf8().constData(), 0755);
}

TEST(ReadAhead, LargeFolderHasTheFactsOfEveryEntry)
{
    // The facts of a large folder are read by several threads, a chunk of entries each: every entry
    // comes with its own size, whoever read it, and a bound on the size keeps exactly the files it should.
    TTree t;
    for (int i = 0; i < 2000; ++i)
        t.File(QStringLiteral("big/f%1.dat").arg(i, 4, 10, QLatin1Char('0')), QByteArray(i % 5, 'x'));
    t.File(QStringLiteral("big/sub/g.dat"), "yy");
    auto run = [&](int depth, qint64 minSize) {
        TReadAheadDepth d(depth);
        TFileGrep g;
        g.SetThreadedSearch(false);
        g.SetDirs(t.Root() + QStringLiteral("/big"));
        g.SetFileMasks(QStringLiteral("*.dat"));
        g.SetMinSize(minSize);
        g.SetReturnValues({rvDir, rvFilename, rvSize});
        TRecorder r(g, t.Root());
        g.Start();
        return r.Found();
    };
    for (qint64 minSize : {0, 1, 4}) {
        const QStringList reference = run(0, minSize); // every folder read by the walk itself
        ASSERT_EQ(reference.size(), minSize == 0 ? 2001 : minSize == 1 ? 1601 : 400);
        for (int round = 0; round < 5; ++round)
            EXPECT_EQ(run(64, minSize), reference) << "min size " << minSize;
    }
}

TEST(ReadAhead, CancelWhileFoldersAreReadAheadLeavesNothingBehind)
{
    TTree t;
    for (int i = 0; i < 300; ++i)
        t.File(QStringLiteral("d%1/e/f%1.txt").arg(i, 3, 10, QLatin1Char('0')), "x");
    for (int depth : {1, 64}) {
        TReadAheadDepth d(depth);
        const int handles = OpenHandles();
        const int threads = Threads();
        TFileGrep g;
        g.SetThreadedSearch(false);
        g.SetDirs(t.Root());
        g.SetFileMasks(QStringLiteral("*.txt"));
        TRecorder r(g, t.Root(), false);
        const auto record = g.OnFound;
        g.OnFound = [&](TFileGrep* s, const QString& f) {
            record(s, f);
            if (r.Found().size() == 3) s->Cancel();
        };
        g.Start();
        EXPECT_EQ(r.Found(), QStringList({"<root>/d000/e/;f000.txt;", "<root>/d001/e/;f001.txt;",
                                          "<root>/d002/e/;f002.txt;"}));
        EXPECT_EQ(r.Events.last(2), QStringList({"CANCEL", "END"}));
        EXPECT_EQ(r.Events.count(QStringLiteral("DIR <root>/d003/")), 0);
        // The helper thread has ended and every handle it opened ahead is closed.
        EXPECT_EQ(OpenHandles(), handles) << "depth " << depth;
        EXPECT_EQ(Threads(threads), threads) << "depth " << depth;
    }
}

TEST(ReadAhead, FolderChangedAfterItWasReadAheadIsWalkedOnce)
{
    TTree t;
    t.File(QStringLiteral("a/a1.txt"));
    t.File(QStringLiteral("b/b1.txt"));
    t.File(QStringLiteral("b/b2.txt"));
    t.File(QStringLiteral("c/d/e/c.txt"));
    t.File(QStringLiteral("z/z.txt"));
    TReadAheadDepth d(64);
    TFileGrep g;
    g.SetThreadedSearch(false);
    g.SetDirs(t.Root());
    g.SetFileMasks(QStringLiteral("*.txt"));
    TRecorder r(g, t.Root());
    const auto dirChange = g.OnDirChange;
    g.OnDirChange = [&](TFileGrep* s, const QString& p) {
        dirChange(s, p);
        if (p == t.Root() + QStringLiteral("/")) {
            // Time for the helper to read the whole small tree ahead of the walk.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        } else if (p == t.Root() + QStringLiteral("/a/")) {
            // Changes after the read-ahead: a file added to b and one removed, all of c removed.
            t.File(QStringLiteral("b/b3.txt"));
            QFile::remove(t.Root() + QStringLiteral("/b/b1.txt"));
            ASSERT_TRUE(QDir(t.Root() + QStringLiteral("/c")).removeRecursively());
        }
    };
    g.Start();
    // b is listed once, as it was when read: with or without b3.txt, with or without b1.txt, and what is
    // listed is looked at once and reported as listed. The removed folder c and everything below it are
    // skipped; the walk goes on with z.
    EXPECT_EQ(r.Events.count(QStringLiteral("DIR <root>/b/")), 1);
    for (const char* name : {"b1.txt", "b3.txt"}) {
        const int looks = int(r.Events.count(QStringLiteral("FILE ") + QLatin1String(name)));
        EXPECT_LE(looks, 1) << name;
        EXPECT_EQ(int(r.Found().count(QStringLiteral("<root>/b/;") + QLatin1String(name) + u';')), looks)
            << name;
    }
    EXPECT_EQ(r.Events.count(QStringLiteral("FILE b2.txt")), 1);
    QStringList found = r.Found();
    found.removeAll(QStringLiteral("<root>/b/;b1.txt;"));
    found.removeAll(QStringLiteral("<root>/b/;b3.txt;"));
    EXPECT_EQ(found, QStringList({"<root>/a/;a1.txt;", "<root>/b/;b2.txt;", "<root>/z/;z.txt;"}));
    for (const QString& e : r.Events)
        EXPECT_FALSE(e.startsWith(QStringLiteral("DIR <root>/c/"))) << e.toStdString();
    EXPECT_EQ(r.Events.last(2), QStringList({"FINISHED", "END"}));
}

TEST(ReadAhead, FileOfAContentSearchIsDescribedAsItsContentWasRead)
{
    TTree t;
    t.File(QStringLiteral("a.txt"), "has the needle");
    t.File(QStringLiteral("b.txt"), "nothing");
    t.File(QStringLiteral("c.txt"), "nothing yet");
    t.File(QStringLiteral("d.txt"), "the needle, for now");
    t.File(QStringLiteral("sub/e.txt"), "needle");
    TReadAheadDepth d(64);
    TFileGrep g;
    g.SetThreadedSearch(false);
    g.SetDirs(t.Root());
    g.SetFileMasks(QStringLiteral("*.txt"));
    g.SetContent(QStringLiteral("needle"));
    g.SetReturnValues({rvDir, rvFilename, rvSize});
    TRecorder r(g, t.Root());
    const auto dirChange = g.OnDirChange;
    g.OnDirChange = [&](TFileGrep* s, const QString& p) {
        dirChange(s, p);
        // Time for the pool to test files ahead of the walk.
        if (p == t.Root() + QStringLiteral("/")) std::this_thread::sleep_for(std::chrono::milliseconds(150));
    };
    const auto fileChange = g.OnFileChange;
    g.OnFileChange = [&](TFileGrep* s, const QString& n) {
        fileChange(s, n);
        if (n == QLatin1String("b.txt")) {
            // Whether or not the pool has read them yet: c.txt now holds the text, d.txt no longer does.
            t.File(QStringLiteral("c.txt"), "now a needle");
            t.File(QStringLiteral("d.txt"), "gone");
        }
    };
    g.Start();
    // A file is found with the facts of the very read that found the text: c.txt only as it is now,
    // d.txt only as it was; never the size of one version with the content of the other.
    QStringList found = r.Found();
    EXPECT_LE(found.removeAll(QStringLiteral("<root>/;c.txt;12;")), 1);
    EXPECT_LE(found.removeAll(QStringLiteral("<root>/;d.txt;19;")), 1);
    EXPECT_EQ(found, QStringList({"<root>/;a.txt;14;", "<root>/sub/;e.txt;6;"}));
}

TEST(ReadAhead, ListingKeysAreTheUpperCaseFormsOfTheNames)
{
    // Names of every length around the blocks plain ASCII names are folded in, with the letters' edges
    // ('`', '{', '@', '['), and non-ASCII bytes early, late and in a name's last block.
    TTree t;
    QList<QByteArray> names;
    const QByteArray pattern = "aZ`{@[z-A_9~b";
    for (int len = 1; len <= 40; ++len) {
        QByteArray n;
        for (int i = 0; i < len; ++i)
            n += pattern.at((i + len) % pattern.size());
        names << n;
    }
    names << "caf\xc3\xa9-a-long-name-here.txt"
          << "a-long-name-with-an-accent-\xc3\xa9.txt"
          << "sixteen-bytes-\xc3\xa9"
          << "bad-byte-after-sixteen\xff.txt"
          << "\xce\xb1\xce\xb2\xce\xb3.dat";
    for (const QByteArray& n : names)
        t.File(DecodeFileName(n), "1");
    const int fd = open(t.Root().toUtf8().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::vector<char> buffer(4096);
    TFolderListing listing;
    listing.Read(fd, buffer, [](const TEntry&) { return wNoFacts; });
    close(fd);
    ASSERT_EQ(listing.Entries.size(), size_t(names.size()) + 2);
    for (const TEntry& e : listing.Entries) {
        if (e.Dot) continue;
        const QString name = e.Name();
        EXPECT_EQ(e.Key.toString(), TFileMask::MaskFold(name)) << name.toStdString();
        EXPECT_EQ(e.Ascii, std::all_of(e.Raw, e.Raw + e.Len, [](char c) { return (unsigned char)c < 0x80; }))
            << name.toStdString();
    }
    // And in the order of their keys.
    for (size_t i = 3; i < listing.Order.size(); ++i)
        EXPECT_LE(CompareEntryNames(listing.Order[i - 1]->Name(), listing.Order[i]->Name()), 0);
}

TEST(ReadAhead, EntryGoneBeforeItsFactsAreReadHasNone)
{
    // The facts are read right after the names: an entry removed in between is marked as gone (the
    // search then leaves it out), the others are described.
    TTree t;
    for (const char* n : {"a", "b", "c", "d", "e"})
        t.File(QString::fromLatin1(n) + QStringLiteral(".dat"), "12345");
    const int fd = open(t.Root().toUtf8().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::vector<char> buffer(4096);
    TFolderListing listing;
    QString first;
    listing.Read(fd, buffer, [&](const TEntry& e) {
        // Asked first about one entry: every other file goes before its facts are read.
        if (first.isEmpty()) {
            first = e.Name();
            for (const QString& n : QDir(t.Root()).entryList(QDir::Files))
                if (n != first) QFile::remove(t.Root() + u'/' + n);
        }
        return wFacts;
    });
    close(fd);
    ASSERT_EQ(listing.Entries.size(), 7u); // with "." and ".."
    int described = 0;
    for (const TEntry& e : listing.Entries) {
        if (e.Dot) continue;
        const TEntryInfo& info = listing.Info(e);
        EXPECT_EQ(info.Ok, e.Name() == first) << e.Name().toStdString();
        if (info.Ok) {
            ++described;
            EXPECT_TRUE(info.IsReg);
            EXPECT_EQ(info.Size, 5);
        }
    }
    EXPECT_EQ(described, 1);
}

TEST(ReadAhead, FileLookedAtTwiceIsTestedAgainWhenItChangedBetween)
{
    // Each file matches both masks. The first look leaves it out as too small, before its content is
    // tested; then it grows and takes the text, and the second look finds it: whether the walk or a
    // helper had started its test, the run neither waits for a test nobody ends nor uses one of the old
    // file.
    TTree t;
    QHash<QString, QString> paths;
    QStringList expected;
    for (int i = 0; i < 200; ++i) {
        const QString name = QStringLiteral("f%1.txt").arg(i, 3, 10, QLatin1Char('0'));
        const QString dir = QStringLiteral("d%1").arg(i % 20, 2, 10, QLatin1Char('0'));
        paths.insert(name, t.File(dir + u'/' + name, "small"));
    }
    for (int d = 0; d < 20; ++d)
        for (int i = d; i < 200; i += 20)
            expected << QStringLiteral("<root>/d%1/;f%2.txt;")
                            .arg(d, 2, 10, QLatin1Char('0'))
                            .arg(i, 3, 10, QLatin1Char('0'));
    TReadAheadDepth depth(64);
    TFileGrep g;
    g.SetThreadedSearch(false);
    g.SetDirs(t.Root());
    g.SetFileMasks(QStringLiteral("f*;*.txt"));
    g.SetContent(QStringLiteral("needle"));
    g.SetMinSize(100);
    TRecorder r(g, t.Root());
    QHash<QString, int> looks;
    const auto fileChange = g.OnFileChange;
    g.OnFileChange = [&](TFileGrep* s, const QString& n) {
        fileChange(s, n);
        if (++looks[n] == 2) t.File(paths.value(n).mid(t.Root().size() + 1), QByteArray(200, 'x') + "needle");
    };
    g.Start();
    EXPECT_EQ(r.Found(), expected);
    EXPECT_EQ(r.Events.last(2), QStringList({"FINISHED", "END"}));
}

namespace {
// The room in this process's table of open handles.
int HandleTableSize()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("FDSize:")) return line.mid(7).trimmed().toInt();
    return -1;
}
// Every kind of handle counts, folders included (a filter on files alone would leave out the handles of
// the folders read ahead, which are most of them).
int HighestOpenHandle()
{
    int high = -1;
    const QDir::Filters all = QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot;
    for (const QString& n : QDir(QStringLiteral("/proc/self/fd")).entryList(all))
        high = std::max(high, n.toInt());
    return high;
}
} // namespace

// A search keeps more handles open than the table of a new process holds. The table must have grown
// before the helpers start: grown while they run, it holds up every thread of the process for tens of
// milliseconds. Checked in a new process of its own (this test program started again for this test).
TEST(ReadAhead, HandleTableHasRoomBeforeTheHelpersStart)
{
    const char* own = "ReadAhead.HandleTableHasRoomBeforeTheHelpersStart";
    if (!qEnvironmentVariableIsSet("VOSK_NEW_PROCESS")) {
        std::string filter = std::string("--gtest_filter=") + own;
        char* argv[] = {const_cast<char*>("search_tests"), filter.data(), nullptr};
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            env.emplace_back(*e);
        env.emplace_back("VOSK_NEW_PROCESS=1");
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        // A new process gets a table as large as its parent's highest open handle needs: it is started
        // from a go-between that has closed every handle but the standard ones (this process may have
        // been handed handles at high places).
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close_range(3, ~0U, 0);
            const pid_t test = fork();
            if (test == 0) {
                execve("/proc/self/exe", argv, envp.data());
                _exit(127);
            }
            int status = 0;
            if (test < 0 || waitpid(test, &status, 0) != test || !WIFEXITED(status)) _exit(126);
            _exit(WEXITSTATUS(status));
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the check in the new process failed (its output is above)";
        return;
    }
    if (HandleTableSize() > 64) GTEST_SKIP() << "this process did not start with the table of a new process";
    TTree t;
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 10; ++j)
            t.File(QStringLiteral("d%1/e%2/f.txt").arg(i).arg(j), "1");
    TFileGrep g;
    g.SetDirs(t.Root());
    g.SetFileMasks(QStringLiteral("*.txt"));
    int atFirstFolder = -1, highest = -1, found = 0;
    g.OnDirChange = [&](TFileGrep*, const QString&) {
        if (atFirstFolder < 0) atFirstFolder = HandleTableSize();
        highest = std::max(highest, HighestOpenHandle());
    };
    g.OnFound = [&](TFileGrep*, const QString&) { ++found; };
    g.Start();
    EXPECT_EQ(found, 400);
    EXPECT_GE(highest, 64) << "the search must need more handles than a new process's table holds";
    EXPECT_EQ(HandleTableSize(), atFirstFolder) << "the table grew while the helpers ran";
}

// The helpers take the folders in the order of their keys, and a skipped folder takes every key that
// starts with its own: keys in byte order are folders in walk order, and a key starts with another only
// below it, across the lengths a position is written in.
TEST(ReadAhead, FolderKeysFollowTheWalkOrder)
{
    const size_t positions[] = {0, 1, 191, 192, 193, 8383, 8384, 8385, 1u << 20, size_t(1) << 40};
    const std::string parents[] = {"", TFolderReadAhead::ChildKey("", 7),
                                   TFolderReadAhead::ChildKey(TFolderReadAhead::ChildKey("", 200), 9000)};
    for (const std::string& parent : parents) {
        std::vector<std::string> keys;
        for (size_t p : positions) {
            keys.push_back(TFolderReadAhead::ChildKey(parent, p));
            ASSERT_EQ(keys.back().compare(0, parent.size(), parent), 0);
        }
        for (size_t i = 0; i + 1 < keys.size(); ++i) {
            // The next sibling comes after this one and after everything below it.
            for (size_t below : {size_t(0), size_t(191), size_t(8384), size_t(1) << 33}) {
                const std::string under = TFolderReadAhead::ChildKey(keys[i], below);
                EXPECT_LT(keys[i], under);
                EXPECT_LT(under, keys[i + 1]) << "position " << positions[i] << ", below " << below;
            }
            for (size_t j = 0; j < keys.size(); ++j) {
                if (j == i) continue;
                EXPECT_NE(keys[j].compare(0, keys[i].size(), keys[i]), 0) << i << " starts " << j;
            }
        }
    }
    // Short keys are kept inside the string: a folder twelve levels down with few siblings.
    std::string deep;
    for (int level = 0; level < 12; ++level)
        deep = TFolderReadAhead::ChildKey(deep, size_t(level * 10));
    EXPECT_EQ(deep.size(), 12u);
}
