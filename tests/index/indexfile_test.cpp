#include "FolderIndex.h"
#include "IndexFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <map>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// An index with a few listings (any name bytes), by folder identity.
void Fill(TFolderIndex& index, int folders, int entries)
{
    for (int f = 0; f < folders; ++f) {
        TFolderIndex::TRecord r;
        r.Stamp = TFolderStamp{7, quint64(100 + f), 1'000'000'000LL * f + 5};
        r.ReadNs = r.Stamp.ChangeNs + 4'000'000'000LL;
        r.Block.Add(4, ".", 1);
        r.Block.Add(4, "..", 2);
        for (int e = 0; e < entries; ++e) {
            const std::string n = "name\xff" + std::to_string(e);
            r.Block.Add(8, n.data(), n.size());
        }
        index.AddRecord(r);
    }
}

std::map<std::pair<quint64, quint64>, std::string> Contents(const TFolderIndex& index)
{
    std::map<std::pair<quint64, quint64>, std::string> m;
    index.ForEachRecord([&m](const TFolderIndex::TRecord& r) {
        m[{r.Stamp.Dev, r.Stamp.Ino}] =
            std::to_string(r.Stamp.ChangeNs) + "/" + std::to_string(r.ReadNs) + "/" + r.Block.Bytes();
    });
    return m;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    chmod(QFile::encodeName(path).constData(), 0600);
}

// The header's checksum and size made right again after a change to the payload.
void Reseal(QByteArray& bytes)
{
    const quint64 size = quint64(bytes.size()) - KIndexHeaderSize;
    const quint64 sum = IndexFileChecksum(bytes.constData() + KIndexHeaderSize, size_t(size));
    std::memcpy(bytes.data() + KIndexPayloadSizeAt, &size, 8);
    std::memcpy(bytes.data() + KIndexChecksumAt, &sum, 8);
}

} // namespace

TEST(IndexFile, AFolderThatWasThereKeepsItsMode)
{
    // Saving into a shared folder (a temporary folder, say) must not take it from its other users.
    QTemporaryDir dir;
    const QByteArray shared = QFile::encodeName(dir.path() + QStringLiteral("/shared"));
    ASSERT_EQ(mkdir(shared.constData(), 0755), 0);
    ASSERT_EQ(chmod(shared.constData(), 01777), 0);
    TFolderIndex saved;
    Fill(saved, 2, 3);
    ASSERT_TRUE(SaveIndexFile(QFile::decodeName(shared) + QStringLiteral("/index.bin"), saved));
    struct stat st;
    ASSERT_EQ(stat(shared.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 01777u);
}

TEST(IndexFile, SavedListingsLoadBackPrivately)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/cache/vosk-find/index.bin");
    TFolderIndex saved;
    Fill(saved, 5, 20);
    ASSERT_TRUE(SaveIndexFile(path, saved));
    struct stat st;
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(QFile::encodeName(dir.path() + QStringLiteral("/cache/vosk-find")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    TFolderIndex loaded;
    EXPECT_EQ(LoadIndexFile(path, loaded), ilLoaded);
    EXPECT_EQ(Contents(loaded), Contents(saved));
    EXPECT_EQ(Contents(loaded).size(), 5u);
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(dir.path() + QStringLiteral("/cache/vosk-find")).entryList(QDir::Files).size(), 2); // and its lock
    TFolderIndex none;
    EXPECT_EQ(LoadIndexFile(dir.path() + QStringLiteral("/nothing.bin"), none), ilMissing);
}

TEST(IndexFile, DamagedOrForeignFilesAreDroppedWhole)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/index.bin");
    TFolderIndex saved;
    Fill(saved, 4, 6);
    ASSERT_TRUE(SaveIndexFile(path, saved));
    const QByteArray good = ReadAll(path);
    ASSERT_GT(good.size(), 200);
    struct Case
    {
        const char* What;
        std::function<void(QByteArray&)> Damage;
    } cases[] = {
        {"empty", [](QByteArray& b) { b.clear(); }},
        {"cut inside the header", [](QByteArray& b) { b.truncate(30); }},
        {"cut after the header", [](QByteArray& b) { b.truncate(KIndexHeaderSize); }},
        {"cut by one byte", [](QByteArray& b) { b.chop(1); }},
        {"a byte added", [](QByteArray& b) { b.append('x'); }},
        {"magic", [](QByteArray& b) { b[0] = 'W'; }},
        {"another version", [](QByteArray& b) { b[8] = char(b[8] + 1); }},
        {"another user", [](QByteArray& b) { b[KIndexOwnerAt] = char(b[KIndexOwnerAt] ^ 1); }},
        {"a bit of a stamp", [](QByteArray& b) { b[KIndexHeaderSize + 17] = char(b[KIndexHeaderSize + 17] ^ 4); }},
        {"a bit of a name", [](QByteArray& b) { b[b.size() - 3] = char(b[b.size() - 3] ^ 1); }},
        {"a bit of the checksum", [](QByteArray& b) { b[KIndexChecksumAt] = char(b[KIndexChecksumAt] ^ 0x80); }},
        // Sealed again after the damage: the structure checks must catch it.
        {"a block size past the end",
         [](QByteArray& b) {
             b[KIndexHeaderSize + 32 + 2] = char(0x7f);
             Reseal(b);
         }},
        {"a name holding a slash",
         [](QByteArray& b) {
             b[b.size() - 3] = '/';
             Reseal(b);
         }},
        {"the last record cut short",
         [](QByteArray& b) {
             b.chop(1);
             Reseal(b);
         }},
        {"a record missing",
         [](QByteArray& b) {
             quint64 records;
             std::memcpy(&records, b.constData() + 24, 8);
             ++records;
             std::memcpy(b.data() + 24, &records, 8);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        QByteArray bytes = good;
        c.Damage(bytes);
        WriteAll(path, bytes);
        TFolderIndex loaded;
        EXPECT_EQ(LoadIndexFile(path, loaded), ilRejected);
        EXPECT_EQ(loaded.Stats().Folders, 0u);
    }
    // Readable by others, or owned by someone else: not trusted either.
    WriteAll(path, good);
    TFolderIndex loaded;
    ASSERT_EQ(LoadIndexFile(path, loaded), ilLoaded);
    chmod(QFile::encodeName(path).constData(), 0644);
    TFolderIndex open;
    EXPECT_EQ(LoadIndexFile(path, open), ilRejected);
    chmod(QFile::encodeName(path).constData(), 0600);
    if (getuid() == 0) {
        ASSERT_EQ(chown(QFile::encodeName(path).constData(), 1, 1), 0);
        TFolderIndex foreign;
        EXPECT_EQ(LoadIndexFile(path, foreign), ilRejected);
    }
    TFolderIndex otherUser;
    EXPECT_FALSE(ParseIndexFile(good, getuid() + 1, otherUser));
}

// A disk that fills up while the file is written leaves the old file whole.
TEST(IndexFile, FailedWriteLeavesTheOldFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/index.bin");
    TFolderIndex small;
    Fill(small, 2, 3);
    ASSERT_TRUE(SaveIndexFile(path, small));
    const QByteArray before = ReadAll(path);
    TFolderIndex big;
    Fill(big, 50, 200);
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    const auto oldSignal = signal(SIGXFSZ, SIG_IGN);
    struct rlimit tight = old;
    tight.rlim_cur = 4096; // writes past it fail as on a full disk
    setrlimit(RLIMIT_FSIZE, &tight);
    const bool ok = SaveIndexFile(path, big);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldSignal);
    EXPECT_FALSE(ok);
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2); // the file and its lock, no leftover
    TFolderIndex loaded;
    EXPECT_EQ(LoadIndexFile(path, loaded), ilLoaded);
    EXPECT_EQ(Contents(loaded), Contents(small));
}

namespace {

// One listing of folder (7, ino) read at `readNs`, of `entries` names that tell `what` it is.
TFolderIndex::TRecord Listing(quint64 ino, qint64 readNs, int entries, const std::string& what)
{
    TFolderIndex::TRecord r;
    r.Stamp = TFolderStamp{7, ino, readNs - 4'000'000'000LL};
    r.ReadNs = readNs;
    for (int e = 0; e < entries; ++e) {
        const std::string n = what + "-" + std::to_string(e);
        r.Block.Add(8, n.data(), n.size());
    }
    return r;
}

// The folders (inodes) of a cache file, with the first name of each listing, or {} when it does not load.
std::map<quint64, std::string> Folders(const QString& path)
{
    TFolderIndex loaded;
    std::map<quint64, std::string> m;
    if (LoadIndexFile(path, loaded) != ilLoaded) return m;
    loaded.ForEachRecord([&m](const TFolderIndex::TRecord& r) {
        std::string first;
        r.Block.ForEach([&first](unsigned char, const char* name, size_t len) {
            if (first.empty()) first.assign(name, len);
        });
        m[r.Stamp.Ino] = first;
    });
    return m;
}

const qint64 KSecond = 1'000'000'000LL;

} // namespace

// Each writer merges with the file under the lock: the listings another writer saved meanwhile stay, and
// of two listings of one folder the later read stays, whichever writer saves last.
TEST(IndexFile, WritersKeepEachOthersListings)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/index.bin");
    const qint64 now = WallClockNs();
    TFolderIndex first, second;
    first.AddRecord(Listing(1, now - 50 * KSecond, 3, "first"));
    first.AddRecord(Listing(2, now - 50 * KSecond, 3, "first"));
    first.AddRecord(Listing(3, now - 10 * KSecond, 3, "first")); // read after the second's
    second.AddRecord(Listing(3, now - 20 * KSecond, 3, "second"));
    second.AddRecord(Listing(4, now - 20 * KSecond, 3, "second"));
    second.AddRecord(Listing(2, now - 5 * KSecond, 3, "second")); // read after the first's
    const std::map<quint64, std::string> both{
        {1, "first-0"}, {2, "second-0"}, {3, "first-0"}, {4, "second-0"}};
    for (const bool firstSavesFirst : {true, false}) {
        SCOPED_TRACE(firstSavesFirst);
        QFile::remove(path);
        ASSERT_TRUE(SaveIndexFile(path, firstSavesFirst ? first : second));
        ASSERT_TRUE(SaveIndexFile(path, firstSavesFirst ? second : first));
        EXPECT_EQ(Folders(path), both);
    }
    // A writer alone, or a file that does not check, gives the writer's listings only.
    QFile::remove(path);
    ASSERT_TRUE(SaveIndexFile(path, second));
    EXPECT_EQ(Folders(path),
              (std::map<quint64, std::string>{{2, "second-0"}, {3, "second-0"}, {4, "second-0"}}));
    QByteArray bytes = ReadAll(path);
    bytes[bytes.size() - 2] = char(bytes[bytes.size() - 2] ^ 1);
    WriteAll(path, bytes);
    ASSERT_TRUE(SaveIndexFile(path, first));
    EXPECT_EQ(Folders(path),
              (std::map<quint64, std::string>{{1, "first-0"}, {2, "first-0"}, {3, "first-0"}}));
}

// The file holds at most the bound's entries: past it, the listings read longest ago are left out, this
// writer's or another's alike.
TEST(IndexFile, BoundDropsTheOldestReadsFirst)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/index.bin");
    const qint64 now = WallClockNs();
    TFolderIndex other, mine;
    for (quint64 f = 0; f < 6; ++f) // read in the order 1, 2, ... 6, alternately by each writer
        (f % 2 ? mine : other).AddRecord(Listing(f + 1, now - qint64(60 - f) * KSecond, 10, "x"));
    ASSERT_TRUE(SaveIndexFile(path, other, 1000));
    struct Case
    {
        quint64 Bound;
        std::vector<quint64> Kept;
    } cases[] = {
        {1000, {1, 2, 3, 4, 5, 6}},
        {60, {1, 2, 3, 4, 5, 6}},
        {59, {2, 3, 4, 5, 6}},
        {30, {4, 5, 6}},
        {25, {5, 6}},
        {9, {}},
    };
    const QByteArray start = ReadAll(path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Bound);
        WriteAll(path, start);
        ASSERT_TRUE(SaveIndexFile(path, mine, c.Bound));
        std::vector<quint64> kept;
        for (const auto& [ino, first] : Folders(path))
            kept.push_back(ino);
        EXPECT_EQ(kept, c.Kept);
    }
}

// Forgetting empties the file and keeps the time it was done: a writer that loaded the listings before
// cannot write them back, while what is read after it is kept; later writers keep that time.
TEST(IndexFile, ForgottenListingsDoNotComeBack)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/cache/index.bin");
    const qint64 now = WallClockNs();
    TFolderIndex program;
    program.AddRecord(Listing(1, now - 100 * KSecond, 2, "old"));
    program.AddRecord(Listing(2, now - 2 * KSecond, 2, "old"));
    ASSERT_TRUE(SaveIndexFile(path, program));
    TFolderIndex stale; // a run that loaded the file before the forgetting and saves after it
    ASSERT_EQ(LoadIndexFile(path, stale), ilLoaded);
    ASSERT_EQ(stale.Stats().Folders, 2u);

    ASSERT_TRUE(ForgetIndexFile(path));
    TFolderIndex none;
    EXPECT_EQ(LoadIndexFile(path, none), ilLoaded); // a sound, empty file, private as any
    EXPECT_EQ(none.Stats().Folders, 0u);
    struct stat st;
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    stale.AddRecord(Listing(3, now + 2 * KSecond, 2, "new")); // read after the forgetting
    ASSERT_TRUE(SaveIndexFile(path, stale));
    EXPECT_EQ(Folders(path), (std::map<quint64, std::string>{{3, "new-0"}}));
    TFolderIndex later;
    later.AddRecord(Listing(1, now - 100 * KSecond, 2, "old"));
    later.AddRecord(Listing(4, now + 3 * KSecond, 2, "new"));
    ASSERT_TRUE(SaveIndexFile(path, later));
    EXPECT_EQ(Folders(path), (std::map<quint64, std::string>{{3, "new-0"}, {4, "new-0"}}));
    // A forgetting time far ahead of the clock is damage, not a time.
    QByteArray bytes = ReadAll(path);
    const quint32 ahead = quint32(now / KSecond + 10 * 24 * 3600);
    std::memcpy(bytes.data() + KIndexForgottenAt, &ahead, 4);
    WriteAll(path, bytes);
    TFolderIndex damaged;
    EXPECT_EQ(LoadIndexFile(path, damaged), ilRejected);
}

// Writers running at once (threads here, each with its own lock file handle as a process has) never
// lose one another's listings and leave a sound file.
TEST(IndexFile, SimultaneousWritersLoseNothing)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/index.bin");
    const qint64 now = WallClockNs();
    const int writers = 8, rounds = 5;
    std::vector<std::unique_ptr<TFolderIndex>> indexes;
    for (int w = 0; w < writers; ++w) {
        indexes.push_back(std::make_unique<TFolderIndex>());
        for (int f = 0; f < 50; ++f)
            indexes.back()->AddRecord(
                Listing(quint64(w * 1000 + f), now - KSecond, 20, "w" + std::to_string(w)));
    }
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w)
        threads.emplace_back([&, w] {
            for (int r = 0; r < rounds; ++r)
                if (!SaveIndexFile(path, *indexes[size_t(w)])) ++failed;
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(failed, 0);
    const std::map<quint64, std::string> folders = Folders(path);
    EXPECT_EQ(folders.size(), size_t(writers * 50));
    for (int w = 0; w < writers; ++w)
        EXPECT_EQ(folders.count(quint64(w * 1000 + 49)), 1u) << w;
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2); // the file and its lock
}

// A damaged file is removed at start; a sound one (written meanwhile by another run) is left alone.
TEST(IndexFile, OnlyARejectedFileIsRemoved)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/index.bin");
    TFolderIndex saved;
    Fill(saved, 3, 2);
    EXPECT_FALSE(RemoveRejectedIndexFile(path)); // none
    ASSERT_TRUE(SaveIndexFile(path, saved));
    EXPECT_FALSE(RemoveRejectedIndexFile(path));
    EXPECT_TRUE(QFile::exists(path));
    QByteArray bytes = ReadAll(path);
    bytes.chop(1);
    WriteAll(path, bytes);
    EXPECT_TRUE(RemoveRejectedIndexFile(path));
    EXPECT_FALSE(QFile::exists(path));
}
