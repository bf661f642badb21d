#include "FolderIndex.h"
#include "IndexFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <map>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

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
