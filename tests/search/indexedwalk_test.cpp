#include "FileGrep.h"
#include "FileNames.h"
#include "FolderIndex.h"
#include "FolderWatch.h"
#include "IndexFile.h"
#include "search_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The clock of an index that takes every listing as read well after its folder's last change: only the
// stamps decide. The tests then wait for the file system's clock to move on before changing anything
// (a change in the same tick as a read is what the age rule guards against).
qint64 LaterClock()
{
    return WallClockNs() + 2 * TFolderIndex::KStampAgeNs;
}

// Waits until a file changed now gets a later change time than one changed before the wait.
void WaitForTheNextTick(const QString& scratch)
{
    const QByteArray path = EncodeFileName(scratch);
    auto changeTime = [&path] {
        FILE* f = fopen(path.constData(), "w");
        if (f) fclose(f);
        struct stat st;
        stat(path.constData(), &st);
        return qint64(st.st_ctim.tv_sec) * 1'000'000'000LL + st.st_ctim.tv_nsec;
    };
    const qint64 first = changeTime();
    while (changeTime() <= first)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

struct TRequest
{
    const char* Masks;
    qint64 MinSize;
    const char* Content;
    bool Recurse;
};

QStringList Search(const QString& root, const TRequest& r, TFolderIndex* index)
{
    TFileGrep g;
    g.SetThreadedSearch(false);
    g.SetDirs(root);
    g.SetFileMasks(QString::fromUtf8(r.Masks));
    g.SetMinSize(r.MinSize);
    g.SetContent(QString::fromUtf8(r.Content));
    g.SetRecurseSubDirs(r.Recurse);
    g.SetReturnValues({rvDir, rvFilename, rvSize, rvAttr, rvLastModifiedDate});
    g.SetFolderIndex(index);
    TRecorder rec(g, root);
    g.Start();
    return rec.Events;
}

const TRequest KRequests[] = {
    {"*", 0, "", true},
    {"*.txt;a*;*.TXT", 3, "", true},
    {"?b*", 0, "", false},
    {"*", 0, "x", true},
};

// Random changes to a small tree: files and folders made, removed, renamed and moved, files grown and
// shrunk, dates moved, links to folders and files (some leading nowhere).
class TChanger
{
public:
    TChanger(const fs::path& root, unsigned seed) : FRoot(root), FRandom(seed) {}

    void Change()
    {
        const std::vector<fs::path> dirs = Folders();
        const std::vector<fs::path> files = Files();
        const fs::path dir = Pick(dirs);
        std::error_code ec;
        switch (FRandom() % 10) {
        case 0:
        case 1:
            Write(dir / Name(), FRandom() % 8);
            break;
        case 2:
            if (!files.empty()) fs::remove(Pick(files), ec);
            break;
        case 3:
            if (!files.empty()) fs::rename(Pick(files), Pick(dirs) / Name(), ec);
            break;
        case 4:
            fs::create_directory(dir / Name(), ec);
            break;
        case 5:
            if (dirs.size() > 1) {
                const fs::path d = dirs[1 + FRandom() % (dirs.size() - 1)];
                if (FRandom() % 2)
                    fs::remove_all(d, ec);
                else
                    fs::rename(d, FRoot / Name(), ec); // moved to the top (never into itself)
            }
            break;
        case 6:
            if (!files.empty()) fs::resize_file(Pick(files), FRandom() % 9, ec);
            break;
        case 7:
            if (!files.empty()) {
                const fs::path f = Pick(files);
                fs::last_write_time(f, fs::last_write_time(f, ec) - std::chrono::hours(FRandom() % 5000), ec);
            }
            break;
        case 8:
            fs::create_directory_symlink(Pick(dirs), dir / Name(), ec);
            break;
        default:
            fs::create_symlink(FRandom() % 2 && !files.empty() ? Pick(files) : dir / "nowhere", dir / Name(), ec);
            break;
        }
    }

private:
    std::vector<fs::path> Folders()
    {
        std::vector<fs::path> out{FRoot};
        for (auto it = fs::recursive_directory_iterator(FRoot); it != fs::recursive_directory_iterator(); ++it)
            if (it->is_directory() && !it->is_symlink()) out.push_back(it->path());
        return out;
    }
    std::vector<fs::path> Files()
    {
        std::vector<fs::path> out;
        for (auto it = fs::recursive_directory_iterator(FRoot); it != fs::recursive_directory_iterator(); ++it)
            if (it->is_regular_file() && !it->is_symlink()) out.push_back(it->path());
        return out;
    }
    const fs::path& Pick(const std::vector<fs::path>& v) { return v[FRandom() % v.size()]; }
    std::string Name()
    {
        static const char* const Stems[] = {"a", "A", "ab", "Ab", "b", "bb", "\xc3\xa9t\xc3\xa9", "x_y", "xy"};
        static const char* const Ends[] = {"", ".txt", ".TXT", ".dat"};
        return Stems[FRandom() % 9] + std::to_string(FRandom() % 6) + Ends[FRandom() % 4];
    }
    void Write(const fs::path& p, unsigned size)
    {
        FILE* f = fopen(p.c_str(), "w");
        if (!f) return;
        for (unsigned i = 0; i < size; ++i)
            fputc(i % 3 ? 'x' : 'y', f);
        fclose(f);
    }

    fs::path FRoot;
    std::mt19937 FRandom;
};

} // namespace

// Across random changes, a search through the index gives exactly the events of the walk without it,
// whether the listings come from the index (unchanged folders) or from the disk (changed ones).
TEST(IndexedWalk, SameEventsAsTheLiveWalkAcrossRandomChanges)
{
    const int readAhead = TFileGrep::ReadAheadFolders();
    for (int ahead : {readAhead, 0}) {
        SCOPED_TRACE(ahead);
        TFileGrep::SetReadAheadFolders(ahead);
        TTree t;
        const QString scratch = t.File(QStringLiteral("scratch/tick"));
        const QString root = t.Dir(QStringLiteral("tree"));
        TChanger changer(fs::path(EncodeFileName(root).constData()), 1234u + unsigned(ahead));
        for (int i = 0; i < 60; ++i)
            changer.Change();
        TFolderIndex index(LaterClock);
        quint64 taken = 0;
        for (int round = 0; round < 25; ++round) {
            SCOPED_TRACE(round);
            for (const TRequest& r : KRequests) {
                const QStringList live = Search(root, r, nullptr);
                ASSERT_EQ(Search(root, r, &index), live) << r.Masks;
            }
            taken += index.Stats().Taken;
            index.ResetCounters();
            WaitForTheNextTick(scratch);
            for (int i = 0, n = 1 + round % 4; i < n; ++i)
                changer.Change();
        }
        // The comparisons above were made with listings from memory.
        EXPECT_GT(taken, 0u);
    }
    TFileGrep::SetReadAheadFolders(readAhead);
}

// A listing read less than the age rule after its folder's last change is read again from the disk.
TEST(IndexedWalk, YoungListingsAreReadAgain)
{
    TTree t;
    t.File(QStringLiteral("a/b/c.txt"));
    t.File(QStringLiteral("d.txt"));
    TFolderIndex realClock;
    const TRequest all{"*", 0, "", true};
    Search(t.Root(), all, &realClock);
    EXPECT_EQ(realClock.Stats().Folders, 3u);
    realClock.ResetCounters();
    EXPECT_EQ(Search(t.Root(), all, &realClock), Search(t.Root(), all, nullptr));
    EXPECT_EQ(realClock.Stats().Taken, 0u);
    EXPECT_EQ(realClock.Stats().Read, 3u);

    TFolderIndex later(LaterClock);
    Search(t.Root(), all, &later);
    later.ResetCounters();
    EXPECT_EQ(Search(t.Root(), all, &later), Search(t.Root(), all, nullptr));
    EXPECT_EQ(later.Stats().Taken, 3u);
    EXPECT_EQ(later.Stats().Read, 0u);
}

// A folder the user cannot read is never recorded, and is still walked as today (no entries).
TEST(IndexedWalk, UnreadableFoldersAreNotRecorded)
{
    if (RunningAsRoot()) GTEST_SKIP() << "root reads every folder";
    TTree t;
    t.File(QStringLiteral("open/a.txt"));
    const QString shut = t.Dir(QStringLiteral("shut"));
    t.File(QStringLiteral("shut/b.txt"));
    chmod(EncodeFileName(shut).constData(), 0);
    TFolderIndex index(LaterClock);
    const TRequest all{"*", 0, "", true};
    EXPECT_EQ(Search(t.Root(), all, &index), Search(t.Root(), all, nullptr));
    EXPECT_EQ(index.Stats().Folders, 2u); // the root and "open"
    chmod(EncodeFileName(shut).constData(), 0755);
}

// With the tree watched, listings read seconds after their folders changed come from memory, and every
// change reported before a search is applied: the search is the live walk's, with no wait between
// changes and searches.
TEST(IndexedWalk, WatchedTreeStaysExactWithoutWaiting)
{
    TTree t;
    const QString root = t.Dir(QStringLiteral("tree"));
    TChanger changer(fs::path(EncodeFileName(root).constData()), 99u);
    for (int i = 0; i < 40; ++i)
        changer.Change();
    t.Dir(QStringLiteral("tree/d/e"));
    t.File(QStringLiteral("tree/F/g.txt"));
    TFolderIndex index; // the real clock: the young stamps alone vouch for nothing
    TFolderWatch watch(index);
    EXPECT_EQ(watch.State(EncodeFileName(root)), TFolderWatch::wsNone);
    watch.Keep(EncodeFileName(root));
    watch.WaitIdle();
    EXPECT_EQ(watch.State(EncodeFileName(root) + "/"), TFolderWatch::wsCurrent);
    EXPECT_GE(watch.Counts().Watches, 4u);
    // A reported change takes the watch's word back at once, whatever the stamps say.
    struct stat e;
    ASSERT_EQ(stat(EncodeFileName(root + QStringLiteral("/d/e")).constData(), &e), 0);
    EXPECT_TRUE(index.VouchedByWatch(e.st_dev, e.st_ino));
    t.File(QStringLiteral("tree/d/e/new.txt"));
    watch.Drain();
    EXPECT_FALSE(index.VouchedByWatch(e.st_dev, e.st_ino));
    quint64 taken = 0;
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE(round);
        for (const TRequest& r : KRequests) {
            watch.Drain();
            const QStringList live = Search(root, r, nullptr);
            ASSERT_EQ(Search(root, r, &index), live) << r.Masks;
        }
        taken += index.Stats().Taken;
        index.ResetCounters();
        for (int i = 0, n = 1 + round % 4; i < n; ++i)
            changer.Change();
    }
    EXPECT_GT(taken, 0u);
    // New folders are watched as they come: once the watcher is idle, the whole tree is from memory.
    watch.WaitIdle();
    watch.Drain();
    const TRequest all{"*", 0, "", true};
    Search(root, all, &index);
    index.ResetCounters();
    watch.Drain();
    EXPECT_EQ(Search(root, all, &index), Search(root, all, nullptr));
    EXPECT_EQ(index.Stats().Read, 0u);
    EXPECT_GT(index.Stats().Taken, 1u);
}

namespace {
// A watched tree whose watcher has read everything, with every reported change applied.
struct TWatchedTree
{
    TTree T;
    QString Root;
    TFolderIndex Index;
    TFolderWatch Watch{Index};
    TWatchedTree()
    {
        Root = T.Dir(QStringLiteral("tree"));
        T.File(QStringLiteral("tree/top.txt"), "0123456789");
        T.File(QStringLiteral("tree/a/one.txt"), "12345");
        T.File(QStringLiteral("tree/a/b/two.txt"), "1234567890123");
        T.File(QStringLiteral("tree/a/b/c/three.dat"), "12");
        T.File(QStringLiteral("tree/.hidden/four.txt"), "1234");
        T.Dir(QStringLiteral("tree/empty"));
        Watch.Keep(EncodeFileName(Root));
        Watch.WaitIdle();
    }
    QStringList Indexed(const TRequest& r)
    {
        Watch.WaitIdle();
        Watch.Drain();
        return Search(Root, r, &Index);
    }
};
} // namespace

// Below a watched folder, the listings of the folders its watches keep current come from memory without
// the folders being opened; the events are still the live walk's, for every kind of request.
TEST(IndexedWalk, WatchedFoldersAreListedWithoutBeingOpened)
{
    TWatchedTree w;
    for (const TRequest& r : KRequests) {
        SCOPED_TRACE(r.Masks);
        w.Index.ResetCounters();
        EXPECT_EQ(w.Indexed(r), Search(w.Root, r, nullptr));
        if (r.Recurse) {
            EXPECT_EQ(w.Index.Stats().Unopened, 5u); // all but the starting folder
        }
        EXPECT_EQ(w.Index.Stats().Read, 0u);
    }
    // A folder changed since is read from the disk again, and what lies below it still matches.
    w.T.File(QStringLiteral("tree/a/new.txt"), "123456");
    w.T.File(QStringLiteral("tree/a/b/c/d/deep.txt"), "1234567");
    for (const TRequest& r : KRequests)
        EXPECT_EQ(w.Indexed(r), Search(w.Root, r, nullptr)) << r.Masks;
}

// A folder whose permissions change while watched: the search gives what the live walk gives, whether
// the folder can no longer be read, or its subfolders can no longer be opened through it.
TEST(IndexedWalk, PermissionChangesOfWatchedFoldersAreSeenAtOnce)
{
    if (RunningAsRoot()) GTEST_SKIP() << "root opens every folder";
    TWatchedTree w;
    const QByteArray a = EncodeFileName(w.Root + QStringLiteral("/a"));
    const QByteArray b = EncodeFileName(w.Root + QStringLiteral("/a/b"));
    const TRequest all{"*", 0, "", true};
    EXPECT_EQ(w.Indexed(all), Search(w.Root, all, nullptr));
    struct TCase
    {
        const QByteArray* Folder;
        mode_t Mode;
    } cases[] = {{&a, 0}, {&a, 0500}, {&a, 0400}, {&a, 0100}, {&b, 0}, {&b, 0400}, {&a, 0755}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Folder->toStdString() + " " + std::to_string(c.Mode));
        ASSERT_EQ(chmod(c.Folder->constData(), c.Mode), 0);
        const QStringList live = Search(w.Root, all, nullptr);
        EXPECT_EQ(w.Indexed(all), live);
        const TRequest sized{"*.txt", 6, "", true};
        EXPECT_EQ(w.Indexed(sized), Search(w.Root, sized, nullptr));
        chmod(c.Folder->constData(), 0755);
        EXPECT_EQ(w.Indexed(all), Search(w.Root, all, nullptr));
    }
}

// Listings a search recorded before the tree was watched (vouched for by their stamps alone) are read
// again once watched, so that the next searches take them from memory without opening the folders.
TEST(IndexedWalk, ListingsRecordedBeforeTheWatchAreTakenOverByIt)
{
    TTree t;
    const QString root = t.Dir(QStringLiteral("tree"));
    t.File(QStringLiteral("tree/a/b/one.txt"), "12345");
    t.File(QStringLiteral("tree/c/two.txt"), "123");
    TFolderIndex index(LaterClock); // every stamp old enough: listings are taken by their stamps
    const TRequest all{"*", 0, "", true};
    Search(root, all, &index);
    index.ResetCounters();
    EXPECT_EQ(Search(root, all, &index), Search(root, all, nullptr));
    EXPECT_EQ(index.Stats().Taken, 4u);
    EXPECT_EQ(index.Stats().Unopened, 3u); // not watched: checked by their stamps from their parents
    TFolderWatch watch(index);
    watch.Keep(EncodeFileName(root));
    watch.WaitIdle();
    watch.Drain();
    index.ResetCounters();
    EXPECT_EQ(Search(root, all, &index), Search(root, all, nullptr));
    EXPECT_EQ(index.Stats().Unopened, 3u);
    EXPECT_EQ(index.Stats().Read, 0u);
}

// After a restart (the index loaded from its cache file, no watches), each subfolder's stamp is checked
// from its parent without opening it: an unchanged folder old enough is listed from memory unopened, one
// changed since the file was saved is read from the disk again, and the events are the live walk's.
TEST(IndexedWalk, StampCheckedFoldersAreNotOpened)
{
    TTree t;
    const QString root = t.Dir(QStringLiteral("tree"));
    t.File(QStringLiteral("tree/a/b/one.txt"), "12345");
    t.File(QStringLiteral("tree/a/report.txt"), "1234567");
    t.File(QStringLiteral("tree/c/two.txt"), "123");
    t.File(QStringLiteral("tree/d/e/three.txt"), "1234");
    const QString file = t.Root() + QStringLiteral("/cache/index.bin");
    {
        TFolderIndex first(LaterClock); // every stamp old enough at its read
        Search(root, {"*", 0, "", true}, &first);
        ASSERT_TRUE(SaveIndexFile(file, first));
    }
    WaitForTheNextTick(t.Root() + QStringLiteral("/tick"));
    t.File(QStringLiteral("tree/c/new.txt"), "123456"); // c changed after the save
    struct TCase
    {
        TRequest Request;
        quint64 Unopened; // a, a/b, d, d/e (not c, read again; nor the starting folder)
        quint64 Read;     // c
    } cases[] = {
        {{"*", 0, "", true}, 4, 1},
        {{"*.txt", 5, "", true}, 4, 1},
        {{"*", 0, "4", true}, 0, 1}, // a content search: its helpers open the folders they read ahead
        {{"?b*", 0, "", false}, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Request.Masks);
        TFolderIndex index(LaterClock);
        ASSERT_EQ(LoadIndexFile(file, index), ilLoaded);
        EXPECT_EQ(Search(root, c.Request, &index), Search(root, c.Request, nullptr));
        EXPECT_EQ(index.Stats().Unopened, c.Unopened);
        EXPECT_EQ(index.Stats().Read, c.Read);
    }
    // A listing recorded less than the stamp age after its folder's last change is not vouched for by its
    // stamp: every folder is opened and read again.
    const QString fresh = t.Dir(QStringLiteral("fresh"));
    t.File(QStringLiteral("fresh/a/one.txt"), "1");
    t.File(QStringLiteral("fresh/b/c/two.txt"), "12");
    TFolderIndex young;
    const TRequest all{"*", 0, "", true};
    Search(fresh, all, &young);
    young.ResetCounters();
    EXPECT_EQ(Search(fresh, all, &young), Search(fresh, all, nullptr));
    EXPECT_EQ(young.Stats().Unopened, 0u);
    EXPECT_EQ(young.Stats().Taken, 0u);
}
