#include "IndexFile.h"

#include "FolderIndex.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

const char KMagic[8] = {'V', 'O', 'S', 'K', 'I', 'D', 'X', '\0'};
const quint32 KVersion = 1;
// A forgetting time further ahead than this is not a clock's: the file is damaged.
const qint64 KForgottenSlackS = 24 * 3600;

struct THeader
{
    char Magic[8];
    quint32 Version;
    quint32 HeaderSize;
    quint32 Owner;
    quint32 Forgotten;
    quint64 Records;
    quint64 PayloadSize;
    quint64 Checksum;
};
static_assert(sizeof(THeader) == KIndexHeaderSize && offsetof(THeader, Owner) == KIndexOwnerAt &&
              offsetof(THeader, Forgotten) == KIndexForgottenAt &&
              offsetof(THeader, PayloadSize) == KIndexPayloadSizeAt &&
              offsetof(THeader, Checksum) == KIndexChecksumAt);

const size_t KRecordHead = 8 + 8 + 8 + 8 + 4;

} // namespace

// FNV-1a over 8-byte words, then the tail: quick on tens of megabytes, and any flipped bit changes it.
quint64 IndexFileChecksum(const char* p, size_t n)
{
    quint64 h = 0xcbf29ce484222325ULL;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 w;
        std::memcpy(&w, p + i, 8);
        h = (h ^ w) * 0x100000001b3ULL;
        h ^= h >> 29;
    }
    for (; i < n; ++i)
        h = (h ^ (unsigned char)p[i]) * 0x100000001b3ULL;
    return h;
}

namespace {

template <typename T> T Get(const char* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename T> void Put(std::string& out, T v)
{
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// Whether a block is a well-formed listing: each entry a type byte, a name of 1 to 255 bytes with no "/"
// ending in a NUL. `count`: its entries; `dirs`: those typed as folders.
bool WellFormed(const char* p, size_t n, quint32& count, quint32& dirs)
{
    size_t at = 0;
    count = 0;
    dirs = 0;
    while (at < n) {
        dirs += (unsigned char)p[at] == DT_DIR ? 1 : 0;
        ++at; // type
        const void* nul = at < n ? std::memchr(p + at, 0, n - at) : nullptr;
        if (!nul) return false;
        const size_t len = size_t(static_cast<const char*>(nul) - (p + at));
        if (len == 0 || len > 255 || std::memchr(p + at, '/', len)) return false;
        at += len + 1;
        ++count;
    }
    return true;
}

// One folder's record, its block still in the bytes it was read from.
struct TListing
{
    TFolderStamp Stamp;
    qint64 ReadNs = 0;
    const char* Block = nullptr;
    quint32 Size = 0;
    quint32 Count = 0;
    quint32 Dirs = 0;
};

// What a checked file holds.
struct TContents
{
    quint32 Forgotten = 0; // seconds since the epoch
    std::vector<TListing> Listings;
};

// Whether a listing read at `readNs` was forgotten at `forgotten`.
bool Forgotten(qint64 readNs, quint32 forgotten)
{
    return forgotten != 0 && readNs < qint64(forgotten) * 1'000'000'000LL;
}

// Checks the bytes of a file whole: header, sizes, checksum and every record. The listings point into
// `bytes`.
bool CheckFile(const QByteArray& bytes, uint uid, TContents& contents)
{
    if (size_t(bytes.size()) < sizeof(THeader)) return false;
    THeader h;
    std::memcpy(&h, bytes.constData(), sizeof h);
    if (std::memcmp(h.Magic, KMagic, 8) != 0 || h.Version != KVersion || h.HeaderSize != sizeof(THeader) ||
        h.Owner != uid || h.PayloadSize != quint64(bytes.size()) - sizeof(THeader) ||
        qint64(h.Forgotten) > WallClockNs() / 1'000'000'000LL + KForgottenSlackS)
        return false;
    const char* p = bytes.constData() + sizeof(THeader);
    const size_t n = size_t(h.PayloadSize);
    if (IndexFileChecksum(p, n) != h.Checksum) return false;
    contents.Forgotten = h.Forgotten;
    contents.Listings.clear();
    // At least a record head each: a count the payload cannot hold is refused below, not reserved.
    if (h.Records <= n / KRecordHead) contents.Listings.reserve(size_t(h.Records));
    size_t at = 0;
    for (quint64 r = 0; r < h.Records; ++r) {
        if (n - at < KRecordHead) return false;
        TListing l;
        l.Stamp.Dev = Get<quint64>(p + at);
        l.Stamp.Ino = Get<quint64>(p + at + 8);
        l.Stamp.ChangeNs = Get<qint64>(p + at + 16);
        l.ReadNs = Get<qint64>(p + at + 24);
        l.Size = Get<quint32>(p + at + 32);
        at += KRecordHead;
        if (l.Size > n - at || !WellFormed(p + at, l.Size, l.Count, l.Dirs)) return false;
        l.Block = p + at;
        at += l.Size;
        contents.Listings.push_back(l);
    }
    return at == n;
}

// Holds a lock file open and locked.
struct TFileLock
{
    TFileLock(const QString& path, int how)
    {
        Fd = open(QFile::encodeName(path + QStringLiteral(".lock")).constData(), O_RDWR | O_CREAT | O_CLOEXEC,
                  0600);
        if (Fd >= 0) {
            int r;
            while ((r = flock(Fd, how)) != 0 && errno == EINTR) {
            }
            Held = r == 0;
        }
    }
    ~TFileLock()
    {
        if (Fd >= 0) close(Fd); // releases the lock
    }
    int Fd;
    bool Held = false;
};

enum TRead
{
    rdRead,
    rdMissing,
    rdRejected
};

// Reads the whole file at `path` when it is a regular file of the user's, readable by the user only.
TRead ReadPrivateFile(const QString& path, QByteArray& bytes)
{
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return errno == ENOENT ? rdMissing : rdRejected;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
    if (ok) {
        bytes.resize(qsizetype(st.st_size));
        qsizetype got = 0;
        while (got < bytes.size()) {
            const ssize_t r = read(fd, bytes.data() + got, size_t(bytes.size() - got));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) break;
            got += r;
        }
        ok = got == bytes.size();
    }
    close(fd);
    return ok ? rdRead : rdRejected;
}

// Writes a file of `records` records (`payload`) to `path` through a temporary file and a rename (lock
// held).
bool WriteFile(const QString& path, quint64 records, const std::string& payload, quint32 forgotten)
{
    THeader h{};
    std::memcpy(h.Magic, KMagic, 8);
    h.Version = KVersion;
    h.HeaderSize = sizeof(THeader);
    h.Owner = getuid();
    h.Forgotten = forgotten;
    h.Records = records;
    h.PayloadSize = payload.size();
    h.Checksum = IndexFileChecksum(payload.data(), payload.size());

    QByteArray temp = QFile::encodeName(path) + ".XXXXXX";
    const int fd = mkstemp(temp.data()); // mode 0600
    if (fd < 0) return false;
    fchmod(fd, 0600);
    const auto writeAll = [fd](const char* p, size_t n) {
        while (n > 0) {
            const ssize_t w = write(fd, p, n);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            p += w;
            n -= size_t(w);
        }
        return true;
    };
    bool ok = writeAll(reinterpret_cast<const char*>(&h), sizeof h) && writeAll(payload.data(), payload.size()) &&
              fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (ok) ok = rename(temp.constData(), QFile::encodeName(path).constData()) == 0;
    if (!ok) unlink(temp.constData());
    return ok;
}

// The folder of the file: made private when this creates it; a folder that was there is left as it is
// (it may be shared, as a temporary folder is).
bool MakeFolder(const QString& path)
{
    const QString dir = QFileInfo(path).absolutePath();
    if (QFileInfo(dir).isDir()) return true;
    if (!QDir().mkpath(dir)) return false;
    chmod(QFile::encodeName(dir).constData(), 0700);
    return true;
}

struct TKey
{
    quint64 Dev, Ino;
    bool operator==(const TKey&) const = default;
};
struct TKeyHash
{
    size_t operator()(const TKey& k) const { return size_t(k.Ino * 0x9E3779B97F4A7C15ULL ^ k.Dev); }
};

} // namespace

QString IndexFilePath()
{
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + QStringLiteral("/.cache");
    return base + QStringLiteral("/vosk-find/index.bin");
}

bool ParseIndexFile(const QByteArray& bytes, uint uid, TFolderIndex& index)
{
    // Every record is checked before any is added: a file is taken whole or not at all.
    TContents contents;
    if (!CheckFile(bytes, uid, contents)) return false;
    index.Reserve(contents.Listings.size(), size_t(bytes.size()));
    for (const TListing& l : contents.Listings) {
        if (Forgotten(l.ReadNs, contents.Forgotten)) continue;
        index.AddRecord(l.Stamp, l.ReadNs, l.Block, l.Size, l.Count, l.Dirs);
    }
    return true;
}

TIndexLoad LoadIndexFile(const QString& path, TFolderIndex& index)
{
    if (access(QFile::encodeName(path).constData(), F_OK) != 0) return ilMissing;
    TFileLock lock(path, LOCK_SH);
    QByteArray bytes;
    switch (ReadPrivateFile(path, bytes)) {
    case rdMissing:
        return ilMissing;
    case rdRejected:
        return ilRejected;
    default:
        return ParseIndexFile(bytes, getuid(), index) ? ilLoaded : ilRejected;
    }
}

bool SaveIndexFile(const QString& path, const TFolderIndex& index, quint64 maxEntries)
{
    if (!MakeFolder(path)) return false;
    // This writer's listings first, copied out of the index so that it is held for the copy only.
    std::string mine;
    std::vector<TListing> listings;
    std::vector<size_t> at;
    index.ForEachRecord([&](const TFolderIndex::TRecord& r) {
        TListing l;
        l.Stamp = r.Stamp;
        l.ReadNs = r.ReadNs;
        l.Size = quint32(r.Block.Bytes().size());
        l.Count = r.Count;
        at.push_back(mine.size());
        mine += r.Block.Bytes();
        listings.push_back(l);
    });
    for (size_t i = 0; i < listings.size(); ++i)
        listings[i].Block = mine.data() + at[i];

    TFileLock lock(path, LOCK_EX);
    if (!lock.Held) return false;
    // Then the other writers' listings, from the file as it is now; one that does not check is dropped.
    QByteArray current;
    TContents theirs;
    if (ReadPrivateFile(path, current) != rdRead || !CheckFile(current, getuid(), theirs))
        theirs = TContents();
    std::unordered_map<TKey, size_t, TKeyHash> byFolder;
    byFolder.reserve(listings.size() + theirs.Listings.size());
    std::vector<TListing> kept;
    kept.reserve(listings.size() + theirs.Listings.size());
    const auto keep = [&](const TListing& l) {
        if (Forgotten(l.ReadNs, theirs.Forgotten)) return;
        const auto [it, added] = byFolder.emplace(TKey{l.Stamp.Dev, l.Stamp.Ino}, kept.size());
        // The later read of a folder wins; a tie keeps this writer's.
        if (added)
            kept.push_back(l);
        else if (l.ReadNs > kept[it->second].ReadNs)
            kept[it->second] = l;
    };
    for (const TListing& l : listings)
        keep(l);
    for (const TListing& l : theirs.Listings)
        keep(l);

    // Past the bound, the listings read longest ago are left out.
    quint64 entries = 0;
    for (const TListing& l : kept)
        entries += l.Count;
    std::vector<bool> out(kept.size(), false);
    if (entries > maxEntries) {
        std::vector<size_t> byAge(kept.size());
        for (size_t i = 0; i < byAge.size(); ++i)
            byAge[i] = i;
        std::stable_sort(byAge.begin(), byAge.end(),
                         [&kept](size_t a, size_t b) { return kept[a].ReadNs > kept[b].ReadNs; });
        entries = 0;
        size_t i = 0;
        for (; i < byAge.size() && entries + kept[byAge[i]].Count <= maxEntries; ++i)
            entries += kept[byAge[i]].Count;
        for (; i < byAge.size(); ++i)
            out[byAge[i]] = true;
    }

    std::string payload;
    size_t bytes = 0;
    for (size_t i = 0; i < kept.size(); ++i)
        if (!out[i]) bytes += KRecordHead + kept[i].Size;
    payload.reserve(bytes);
    quint64 records = 0;
    for (size_t i = 0; i < kept.size(); ++i) {
        if (out[i]) continue;
        const TListing& l = kept[i];
        Put<quint64>(payload, l.Stamp.Dev);
        Put<quint64>(payload, l.Stamp.Ino);
        Put<qint64>(payload, l.Stamp.ChangeNs);
        Put<qint64>(payload, l.ReadNs);
        Put<quint32>(payload, l.Size);
        payload.append(l.Block, l.Size);
        ++records;
    }
    return WriteFile(path, records, payload, theirs.Forgotten);
}

bool ForgetIndexFile(const QString& path)
{
    if (!MakeFolder(path)) return false;
    TFileLock lock(path, LOCK_EX);
    if (!lock.Held) return false;
    // Rounded up: a listing read in the same second as the forgetting is forgotten too.
    const qint64 now = WallClockNs();
    const quint32 forgotten = quint32((now + 999'999'999LL) / 1'000'000'000LL);
    QByteArray current;
    TContents old;
    if (ReadPrivateFile(path, current) == rdRead && CheckFile(current, getuid(), old) &&
        old.Forgotten > forgotten)
        return WriteFile(path, 0, std::string(), old.Forgotten);
    return WriteFile(path, 0, std::string(), forgotten);
}

bool RemoveRejectedIndexFile(const QString& path)
{
    TFileLock lock(path, LOCK_EX);
    if (!lock.Held) return false;
    QByteArray current;
    TContents contents;
    const TRead read = ReadPrivateFile(path, current);
    if (read == rdMissing || (read == rdRead && CheckFile(current, getuid(), contents))) return false;
    return unlink(QFile::encodeName(path).constData()) == 0;
}
