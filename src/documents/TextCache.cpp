/*
 * Stores each document's extracted text, or the fact that it gave none, as one file named by a
 * hash of the document's stat stamp. Put builds a 72-byte header (a tag, the five stamp fields, a
 * text flag, the body length and an FNV-1a checksum of the body), writes it and the body to a
 * temporary file and renames that over the entry. Get checks every header field before it returns
 * the body. Put counts the bytes it writes in FWritten and now and then calls Trim, which removes
 * the entries with the oldest modification times; Get refreshes that time on every hit.
 */
#include "TextCache.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const char kMagic[8] = {'V', 'K', 'T', 'X', 'T', '0', '0', '1'};
// Eight tag bytes, then eight little-endian u64 fields: dev, ino, size, mtime, ctime, flag (1
// text, 0 none), body length, body checksum.
constexpr std::size_t kHeader = 8 + 8 * 8;

// FNV-1a over 64 bits: each byte is xored in, then the hash is multiplied by the FNV prime; `h`
// lets a caller continue a running hash.
std::uint64_t Fnv(const void* data, std::size_t len, std::uint64_t h = 1469598103934665603ULL)
{
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < len; ++i) {
        h ^= p[i];
        h *= 1099511628211ULL;
    }
    return h;
}

// Least significant byte first, so an entry reads the same on any host: 0x0102 is stored as 02 01
// 00 00 00 00 00 00.
void PutU64(char* at, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        at[i] = char((v >> (8 * i)) & 0xFF);
}

std::uint64_t GetU64(const char* at)
{
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v |= std::uint64_t((unsigned char)at[i]) << (8 * i);
    return v;
}

// Loops over short reads and over reads interrupted by a signal; end of file before `len` bytes,
// or any other error, gives false.
bool ReadAll(int fd, char* buf, std::size_t len)
{
    std::size_t got = 0;
    while (got < len) {
        const ssize_t n = read(fd, buf + got, len - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += std::size_t(n);
    }
    return true;
}

// A write of zero bytes counts as a failure, so the loop cannot spin.
bool WriteAll(int fd, const char* buf, std::size_t len)
{
    std::size_t done = 0;
    while (done < len) {
        const ssize_t n = write(fd, buf + done, len - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

} // namespace

TFileStamp TFileStamp::Of(const struct stat& st)
{
    TFileStamp s;
    s.Dev = std::uint64_t(st.st_dev);
    s.Ino = std::uint64_t(st.st_ino);
    s.Size = std::uint64_t(st.st_size);
    // Whole nanoseconds: tv_sec 2 and tv_nsec 5 give 2000000005. Rewriting or renaming the file
    // changes one of these fields, and so the key.
    s.MtimeNs = std::uint64_t(st.st_mtim.tv_sec) * 1000000000ULL + std::uint64_t(st.st_mtim.tv_nsec);
    s.CtimeNs = std::uint64_t(st.st_ctim.tv_sec) * 1000000000ULL + std::uint64_t(st.st_ctim.tv_nsec);
    return s;
}

// The folder always ends in '/' because EntryPath appends a bare name to it; FFolderBytes is its
// file-system encoding for the POSIX calls.
TTextCache::TTextCache(const QString& folder, qint64 limitBytes)
    : FFolder(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')),
      FFolderBytes(QFile::encodeName(FFolder).toStdString()), FLimit(limitBytes)
{
}

QString TTextCache::DefaultFolder()
{
    // An empty or relative XDG_CACHE_HOME is ignored in favour of ~/.cache.
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + QStringLiteral("/.cache");
    return base + QStringLiteral("/vosk-find/text/");
}

TTextCache& TTextCache::Shared()
{
    static TTextCache* cache = new TTextCache; // never destroyed: helper threads may still use it
    return *cache;
}

std::string TTextCache::EntryPath(const TFileStamp& stamp) const
{
    // The five fields are hashed into 16 hex digits plus .txt. Stamps that collide share one file;
    // Get compares the stored stamp, so the other stamp's entry reads as missing and is removed.
    const std::uint64_t key[5] = {stamp.Dev, stamp.Ino, stamp.Size, stamp.MtimeNs, stamp.CtimeNs};
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.txt", (unsigned long long)Fnv(key, sizeof key));
    return FFolderBytes + name;
}

TTextCache::TLookup TTextCache::Get(const TFileStamp& stamp, std::string& text)
{
    const std::string path = EntryPath(stamp);
    // O_NOFOLLOW refuses a symbolic link in place of the entry, and O_NONBLOCK keeps a FIFO there
    // from blocking open. A failed open is simply Missing, and nothing is removed.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return Missing;
    bool ok = false;
    bool hasText = false;
    struct stat st;
    char head[kHeader];
    // The body is read only from a regular file owned by the real user, with no group or other
    // permission bits, at least a header long and starting with the tag.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0 &&
        std::size_t(st.st_size) >= kHeader && ReadAll(fd, head, kHeader) &&
        std::memcmp(head, kMagic, 8) == 0) {
        const TFileStamp got{GetU64(head + 8), GetU64(head + 16), GetU64(head + 24), GetU64(head + 32),
                             GetU64(head + 40)};
        const std::uint64_t flags = GetU64(head + 48), len = GetU64(head + 56), sum = GetU64(head + 64);
        // The flag must be 0 or 1, and the stored length must account for every byte after the
        // header, so a truncated or extended file fails before its body is read.
        if (got == stamp && flags <= 1 && len == std::uint64_t(st.st_size) - kHeader) {
            std::string body(len, '\0');
            if (ReadAll(fd, body.data(), len) && Fnv(body.data(), len) == sum) {
                ok = true;
                hasText = flags == 1;
                text = std::move(body);
            }
        }
    }
    // A null time array sets both access and modification times to now, and Trim orders entries by
    // modification time.
    if (ok) futimens(fd, nullptr); // the entry was used now: trimmed last
    close(fd);
    // Any failed check removes the entry, so the next Put writes a fresh one.
    if (!ok) {
        unlink(path.c_str());
        return Missing;
    }
    return hasText ? HasText : NoText;
}

void TTextCache::Put(const TFileStamp& stamp, bool hasText, const std::string& text)
{
    // Made private when created here; a folder that was there keeps its mode.
    if (!QFileInfo(FFolder).isDir() && QDir().mkpath(FFolder)) chmod(FFolderBytes.c_str(), 0700);
    const std::string path = EntryPath(stamp);
    std::string temp = path + ".XXXXXX";
    // A unique temporary name beside the entry. Renaming it over the entry means a reader sees
    // either the whole old file or the whole new one.
    const int fd = mkostemp(temp.data(), O_CLOEXEC); // created 0600
    if (fd < 0) return;
    char head[kHeader];
    std::memcpy(head, kMagic, 8);
    const std::uint64_t fields[8] = {stamp.Dev,      stamp.Ino,          stamp.Size,
                                     stamp.MtimeNs,  stamp.CtimeNs,      hasText ? 1ULL : 0ULL,
                                     text.size(),    Fnv(text.data(), text.size())};
    for (int i = 0; i < 8; ++i)
        PutU64(head + 8 + 8 * i, fields[i]);
    const bool written = WriteAll(fd, head, kHeader) && WriteAll(fd, text.data(), text.size());
    // close is checked as well, since a write error can first show there. On any failure the
    // temporary file is removed and the entry is left as it was.
    if (close(fd) != 0 || !written || rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        return;
    }
    // fetch_add returns the count before this write, so `total` is the count after it. With the
    // default bound of 512 MiB the step is 64 MiB: going from 60 MiB to 68 MiB crosses 64 MiB and
    // runs Trim, while going from 68 MiB to 70 MiB does not.
    const qint64 total = FWritten.fetch_add(qint64(kHeader + text.size())) + qint64(kHeader + text.size());
    // The folder is measured again after every eighth of the bound written by this process.
    if (total / std::max<qint64>(FLimit / 8, 1) != (total - qint64(kHeader + text.size())) / std::max<qint64>(FLimit / 8, 1))
        Trim();
}

void TTextCache::Trim()
{
    DIR* dir = opendir(FFolderBytes.c_str());
    if (!dir) return;
    struct TItem
    {
        std::string Name;
        qint64 Size;
        struct timespec Used;
    };
    std::vector<TItem> items;
    qint64 total = 0;
    while (dirent* d = readdir(dir)) {
        // Names starting with a dot, including . and .., are skipped; symbolic links and other
        // non-regular files are neither counted nor removed.
        if (d->d_name[0] == '.') continue;
        struct stat st;
        if (fstatat(dirfd(dir), d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        items.push_back({d->d_name, qint64(st.st_size), st.st_mtim});
        total += st.st_size;
    }
    closedir(dir);
    if (total <= FLimit) return;
    // Oldest modification time first; Get refreshes that time on each hit, so the entries used
    // longest ago go first.
    std::sort(items.begin(), items.end(), [](const TItem& a, const TItem& b) {
        return a.Used.tv_sec != b.Used.tv_sec ? a.Used.tv_sec < b.Used.tv_sec : a.Used.tv_nsec < b.Used.tv_nsec;
    });
    for (const TItem& it : items) {
        if (total <= FLimit) break;
        // A failed unlink leaves its size in the total, and the loop moves on to the next entry.
        if (unlink((FFolderBytes + it.Name).c_str()) == 0) total -= it.Size;
    }
}
