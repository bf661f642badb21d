#include "IndexFile.h"

#include "FolderIndex.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char KMagic[8] = {'V', 'O', 'S', 'K', 'I', 'D', 'X', '\0'};
const quint32 KVersion = 1;

struct THeader
{
    char Magic[8];
    quint32 Version;
    quint32 HeaderSize;
    quint32 Owner;
    quint32 Reserved;
    quint64 Records;
    quint64 PayloadSize;
    quint64 Checksum;
};
static_assert(sizeof(THeader) == KIndexHeaderSize && offsetof(THeader, Owner) == KIndexOwnerAt &&
              offsetof(THeader, PayloadSize) == KIndexPayloadSizeAt && offsetof(THeader, Checksum) == KIndexChecksumAt);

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
// ending in a NUL.
bool WellFormed(const char* p, size_t n)
{
    size_t at = 0;
    while (at < n) {
        ++at; // type
        const void* nul = at < n ? std::memchr(p + at, 0, n - at) : nullptr;
        if (!nul) return false;
        const size_t len = size_t(static_cast<const char*>(nul) - (p + at));
        if (len == 0 || len > 255 || std::memchr(p + at, '/', len)) return false;
        at += len + 1;
    }
    return true;
}

// Holds a lock file open and locked.
struct TFileLock
{
    TFileLock(const QString& path, int how)
    {
        Fd = open(QFile::encodeName(path + QStringLiteral(".lock")).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (Fd >= 0)
            while (flock(Fd, how) != 0 && errno == EINTR) {
            }
    }
    ~TFileLock()
    {
        if (Fd >= 0) close(Fd); // releases the lock
    }
    int Fd;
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
    if (size_t(bytes.size()) < sizeof(THeader)) return false;
    THeader h;
    std::memcpy(&h, bytes.constData(), sizeof h);
    if (std::memcmp(h.Magic, KMagic, 8) != 0 || h.Version != KVersion || h.HeaderSize != sizeof(THeader) ||
        h.Owner != uid || h.PayloadSize != quint64(bytes.size()) - sizeof(THeader))
        return false;
    const char* p = bytes.constData() + sizeof(THeader);
    const size_t n = size_t(h.PayloadSize);
    if (IndexFileChecksum(p, n) != h.Checksum) return false;
    // Every record is checked before any is added: a file is taken whole or not at all.
    std::vector<TFolderIndex::TRecord> records;
    size_t at = 0;
    for (quint64 r = 0; r < h.Records; ++r) {
        if (n - at < KRecordHead) return false;
        TFolderIndex::TRecord rec;
        rec.Stamp.Dev = Get<quint64>(p + at);
        rec.Stamp.Ino = Get<quint64>(p + at + 8);
        rec.Stamp.ChangeNs = Get<qint64>(p + at + 16);
        rec.ReadNs = Get<qint64>(p + at + 24);
        const quint32 size = Get<quint32>(p + at + 32);
        at += KRecordHead;
        if (size > n - at || !WellFormed(p + at, size)) return false;
        rec.Block.Bytes().assign(p + at, size);
        at += size;
        records.push_back(std::move(rec));
    }
    if (at != n) return false;
    for (const TFolderIndex::TRecord& rec : records)
        index.AddRecord(rec);
    return true;
}

TIndexLoad LoadIndexFile(const QString& path, TFolderIndex& index)
{
    const QByteArray name = QFile::encodeName(path);
    if (access(name.constData(), F_OK) != 0) return ilMissing;
    TFileLock lock(path, LOCK_SH);
    const int fd = open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return errno == ENOENT ? ilMissing : ilRejected;
    struct stat st;
    QByteArray bytes;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
    if (ok) {
        bytes.resize(qsizetype(st.st_size));
        qsizetype got = 0;
        while (got < bytes.size()) {
            const ssize_t r = read(fd, bytes.data() + got, size_t(bytes.size() - got));
            if (r <= 0) break;
            got += r;
        }
        ok = got == bytes.size();
    }
    close(fd);
    return ok && ParseIndexFile(bytes, getuid(), index) ? ilLoaded : ilRejected;
}

bool SaveIndexFile(const QString& path, const TFolderIndex& index)
{
    const QString dir = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(dir)) return false;
    chmod(QFile::encodeName(dir).constData(), 0700);
    std::string payload;
    quint64 records = 0;
    index.ForEachRecord([&](const TFolderIndex::TRecord& r) {
        Put<quint64>(payload, r.Stamp.Dev);
        Put<quint64>(payload, r.Stamp.Ino);
        Put<qint64>(payload, r.Stamp.ChangeNs);
        Put<qint64>(payload, r.ReadNs);
        Put<quint32>(payload, quint32(r.Block.Bytes().size()));
        payload += r.Block.Bytes();
        ++records;
    });
    THeader h{};
    std::memcpy(h.Magic, KMagic, 8);
    h.Version = KVersion;
    h.HeaderSize = sizeof(THeader);
    h.Owner = getuid();
    h.Records = records;
    h.PayloadSize = payload.size();
    h.Checksum = IndexFileChecksum(payload.data(), payload.size());

    TFileLock lock(path, LOCK_EX);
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
