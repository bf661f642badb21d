/*
 * Caches folder listings in memory, keyed by device and inode. A folder's change stamp is the
 * later of its ctime and mtime, and it decides whether a cached listing can be reused. The caller
 * calls Take before reading a folder; on a miss it reads the folder and hands the ticket and block
 * to Record. Each ticket carries a sequence number drawn from the same counter as the watch marks,
 * so a listing is trusted through a watch only when the watch began before its read. Listings and
 * directory inodes are stored back to back in one arena; replaced rows leave garbage there until
 * Compact rebuilds it. All public members lock FLock.
 */
#include "FolderIndex.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statfs.h>

TFolderStamp FolderStampOf(const struct stat& st)
{
    // Example: 10 s and 5 ns gives 10'000'000'005. Taking the larger of ctime and mtime means that
    // either kind of change gives a new stamp.
    const qint64 c = qint64(st.st_ctim.tv_sec) * 1'000'000'000LL + st.st_ctim.tv_nsec;
    const qint64 m = qint64(st.st_mtim.tv_sec) * 1'000'000'000LL + st.st_mtim.tv_nsec;
    TFolderStamp stamp;
    stamp.Dev = quint64(st.st_dev);
    stamp.Ino = quint64(st.st_ino);
    stamp.ChangeNs = std::max(c, m);
    return stamp;
}

bool ReadFolderStamp(int fd, TFolderStamp& stamp)
{
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) return false;
    stamp = FolderStampOf(st);
    return true;
}

qint64 WallClockNs()
{
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000LL + ts.tv_nsec;
}

bool IsVirtualFileSystem(unsigned long magic)
{
    // Returns true only when the magic number is one of the values in this table.
    static const unsigned long Magics[] = {
        0x9fa0,     0x62656572, 0x1cd1,     0x27e0eb,   0x63677270, 0x64626720, 0x74726163, 0x73636673,
        0x6165676c, 0xcafe4a11, 0x62656570, 0x65735543, 0x19800202, 0x958458f6, 0x42494e4d, 0x0187,
    };
    return std::find(std::begin(Magics), std::end(Magics), magic) != std::end(Magics);
}

namespace {
const size_t KLargePage = 2 * 1024 * 1024;
}

template <typename T> void* TLargePageAllocator<T>::LargePageAllocate(size_t bytes)
{
    // Below a quarter of a large page, rounding up would waste more than it saves.
    if (bytes < KLargePage / 4) {
        void* p = std::malloc(bytes);
        if (!p) throw std::bad_alloc();
        return p;
    }
    // aligned_alloc needs a size that is a multiple of the alignment. Example: a 3 MiB request
    // becomes 4 MiB, aligned on 2 MiB.
    const size_t size = (bytes + KLargePage - 1) / KLargePage * KLargePage;
    void* p = std::aligned_alloc(KLargePage, size);
    if (!p) throw std::bad_alloc();
    madvise(p, size, MADV_HUGEPAGE); // a hint: without large pages, plain ones
    return p;
}

template <typename T> void TLargePageAllocator<T>::LargePageFree(void* p, size_t)
{
    // Both branches of LargePageAllocate return memory that std::free releases, so the size is not
    // needed.
    std::free(p);
}

template struct TLargePageAllocator<char>;

TNodePool::~TNodePool()
{
    for (void* b : FBlocks)
        TLargePageAllocator<char>::LargePageFree(b, KBlock);
}

void* TNodePool::Take(size_t bytes)
{
    // Rounds up to 16 bytes. Example: 17 becomes 32, and 32 stays 32. Give rounds the same way, so
    // a freed piece goes back to the list that Take uses for that size.
    bytes = (bytes + 15) / 16 * 16;
    auto& free = FFree[bytes];
    if (!free.empty()) {
        void* p = free.back();
        free.pop_back();
        return p;
    }
    // When a new block starts, the space left at the end of the old block is never used. A request
    // larger than KBlock cannot fit in any block, so it throws.
    if (bytes > FLeft) {
        if (bytes > KBlock) throw std::bad_alloc();
        FNext = static_cast<char*>(TLargePageAllocator<char>::LargePageAllocate(KBlock));
        FBlocks.push_back(FNext);
        FLeft = KBlock;
    }
    void* p = FNext;
    FNext += bytes;
    FLeft -= bytes;
    return p;
}

void TNodePool::Give(void* p, size_t bytes)
{
    // The caller must pass the size it asked for in Take, or the piece goes onto another size's
    // list.
    FFree[(bytes + 15) / 16 * 16].push_back(p);
}

TFolderIndex::TFolderIndex(TClock clock) : FClock(std::move(clock)) {}

bool TFolderIndex::Recordable(int fd, quint64 dev)
{
    const auto it = FDevices.find(dev);
    if (it != FDevices.end()) return it->second;
    struct statfs sf;
    // A failure is not cached, so the next call on this device tries fstatfs again.
    if (fstatfs(fd, &sf) != 0) return false; // asked again next time
    // Only the low 32 bits of f_type are compared. The answer is cached for each device.
    const bool ok = !IsVirtualFileSystem((unsigned long)(unsigned int)sf.f_type);
    FDevices.emplace(dev, ok);
    return ok;
}

bool TFolderIndex::Vouched(const TKey&, const TRow& row) const
{
    // The row keeps the sequence of its folder's last watch or change (FWatched's): one lookup.
    return FWatchesTrusted && row.WatchSeq != 0 && row.WatchSeq < row.Seq;
}

void TFolderIndex::CopyOut(const TRow& row, TListingBlock& block) const
{
    block.Bytes().assign(FArena.data() + row.At, row.Bytes);
    block.DirInos.resize(row.Dirs);
    // The directory inodes are stored right after the listing bytes in the arena.
    if (row.Dirs) std::memcpy(block.DirInos.data(), FArena.data() + row.At + row.Bytes, row.Dirs * sizeof(quint64));
}

bool TFolderIndex::Take(int fd, const TFolderStamp& stamp, TListingBlock& block, TTicket& ticket, bool watchOnly)
{
    // Cleared so that a hit leaves Recordable false and Seq 0.
    ticket = TTicket();
    const TKey key{stamp.Dev, stamp.Ino};
    {
        const std::lock_guard<std::mutex> lock(FLock);
        ticket.Watched = FWatchesTrusted && FWatched.count(key) != 0;
        const auto it = FRows.find(key);
        if (it != FRows.end()) {
            const TRow& row = it->second;
            // A watch-only lookup needs the exact stamp and a vouching watch. Otherwise
            // StampVouches decides, which also accepts a stamp that was already old when read.
            if (watchOnly ? row.ChangeNs == stamp.ChangeNs && Vouched(key, row) : StampVouches(stamp, row)) {
                CopyOut(row, block);
                ++FTaken;
                return true;
            }
        }
        ++FRead;
        ticket.Recordable = Recordable(fd, stamp.Dev);
        // The sequence is drawn before the read, so Put can tell a slower, older read from a newer
        // one.
        ticket.Seq = ++FSeq;
    }
    // The clock is read outside the lock, after the sequence is drawn.
    ticket.ReadNs = Now();
    return false;
}

bool TFolderIndex::TakeWatched(quint64 dev, quint64 ino, quint64 parentIno, TListingBlock& block)
{
    const TKey key{dev, ino};
    const std::lock_guard<std::mutex> lock(FLock);
    const auto it = FRows.find(key);
    if (it == FRows.end()) return false;
    const TRow& row = it->second;
    // Reuses a listing without a descriptor only when the row holds its directory inodes, its
    // recorded parent is the given one, and a watch vouches for it. A parentIno of 0 never
    // matches.
    if (!row.HasInos || parentIno == 0 || row.ParentIno != parentIno || !Vouched(key, row)) return false;
    CopyOut(row, block);
    ++FTaken;
    ++FUnopened;
    return true;
}

bool TFolderIndex::StampVouches(const TFolderStamp& stamp, const TRow& row) const
{
    // The stamp must be the recorded one, and either old enough at the read or watched since.
    return row.ChangeNs == stamp.ChangeNs &&
           (row.ReadNs - row.ChangeNs >= KStampAgeNs || Vouched(TKey{stamp.Dev, stamp.Ino}, row));
}

bool TFolderIndex::TakeStamped(const TFolderStamp& stamp, TListingBlock& block)
{
    const std::lock_guard<std::mutex> lock(FLock);
    const auto it = FRows.find(TKey{stamp.Dev, stamp.Ino});
    if (it == FRows.end() || !StampVouches(stamp, it->second)) return false;
    CopyOut(it->second, block);
    ++FTaken;
    ++FUnopened;
    return true;
}

bool TFolderIndex::Current(const TFolderStamp& stamp) const
{
    const std::lock_guard<std::mutex> lock(FLock);
    const auto it = FRows.find(TKey{stamp.Dev, stamp.Ino});
    return it != FRows.end() && StampVouches(stamp, it->second);
}

void TFolderIndex::SetParent(quint64 dev, quint64 ino, quint64 parentIno)
{
    const std::lock_guard<std::mutex> lock(FLock);
    const auto it = FRows.find(TKey{dev, ino});
    // Put resets ParentIno to 0, so SetParent must follow the Put that recorded the row.
    if (it != FRows.end()) it->second.ParentIno = parentIno;
}

qint64 TFolderIndex::Now() const
{
    return FClock ? FClock() : WallClockNs();
}

void TFolderIndex::Drop(TRow& row)
{
    // The row's space in the arena becomes garbage and is reclaimed only by Compact.
    FGarbage += row.Bytes + quint64(row.Dirs) * sizeof(quint64);
    FEntries -= row.Count;
    row.Bytes = 0;
    row.Count = 0;
    row.Dirs = 0;
    row.HasInos = false;
}

void TFolderIndex::Record(const TFolderStamp& stamp, const TTicket& ticket, const TListingBlock& block)
{
    if (!ticket.Recordable) return;
    const std::string& bytes = block.Bytes();
    // Larger listings are not recorded, because the row stores its size in 32 bits.
    if (bytes.size() > 0xFFFFFFFFu) return;
    quint32 count = 0, dirs = 0;
    block.ForEach([&count, &dirs](unsigned char type, const char*, size_t) {
        ++count;
        dirs += type == DT_DIR ? 1 : 0;
    });
    // The folder inodes are kept only when there is one for each folder entry.
    const bool inos = block.DirInos.size() == dirs;
    const std::lock_guard<std::mutex> lock(FLock);
    Put(stamp, ticket.ReadNs, ticket.Seq, bytes.data(), bytes.size(), count, dirs,
        inos ? block.DirInos.data() : nullptr);
}

void TFolderIndex::AddRecord(const TFolderStamp& stamp, qint64 readNs, const char* block, quint32 size,
                             quint32 count, quint32 dirs)
{
    const std::lock_guard<std::mutex> lock(FLock);
    // Never vouched for by a watch: by its stamp only. Its folder inodes are known only when it has none.
    static const quint64 none = 0;
    // The address of the static zero marks a folder without subfolders as having all its inodes,
    // which are none. A null pointer leaves HasInos false.
    Put(stamp, readNs, 0, block, size, count, dirs, dirs == 0 ? &none : nullptr);
}

void TFolderIndex::Reserve(size_t folders, size_t bytes)
{
    const std::lock_guard<std::mutex> lock(FLock);
    FRows.reserve(FRows.size() + folders);
    FArena.reserve(FArena.size() + bytes);
}

void TFolderIndex::Put(const TFolderStamp& stamp, qint64 readNs, quint64 seq, const char* bytes, size_t size,
                       quint32 count, quint32 dirs, const quint64* inos)
{
    TRow& row = FRows[TKey{stamp.Dev, stamp.Ino}];
    // A read that began before the one recorded already is older: it does not replace it.
    if (row.Seq > seq) return;
    Drop(row);
    // Compacts only when the garbage exceeds 64 KiB and half the arena. The current row was just
    // dropped, so it copies nothing.
    if (FGarbage > 64 * 1024 && FGarbage > FArena.size() / 2) Compact();
    row.ChangeNs = stamp.ChangeNs;
    row.ReadNs = readNs;
    row.Seq = seq;
    const auto w = FWatched.find(TKey{stamp.Dev, stamp.Ino});
    row.WatchSeq = w != FWatched.end() ? w->second : 0;
    row.At = FArena.size();
    row.Bytes = quint32(size);
    row.Count = count;
    // Any parent recorded earlier is forgotten here; SetParent must be called again.
    row.ParentIno = 0;
    row.HasInos = inos != nullptr;
    row.Dirs = inos ? dirs : 0;
    FArena.insert(FArena.end(), bytes, bytes + size);
    if (row.Dirs) {
        const char* p = reinterpret_cast<const char*>(inos);
        FArena.insert(FArena.end(), p, p + row.Dirs * sizeof(quint64));
    }
    FEntries += count;
    ++FChanges;
}

void TFolderIndex::Compact()
{
    TArena arena;
    // Leaves a quarter of the old size as headroom. Example: a 1 MiB arena with 600 KiB of garbage
    // reserves 680 KiB.
    arena.reserve(FArena.size() - FGarbage + FArena.size() / 4);
    for (auto& [key, row] : FRows) {
        const quint64 at = arena.size();
        const quint64 size = row.Bytes + quint64(row.Dirs) * sizeof(quint64);
        arena.insert(arena.end(), FArena.begin() + qint64(row.At), FArena.begin() + qint64(row.At + size));
        row.At = at;
    }
    FArena.swap(arena);
    FGarbage = 0;
}

void TFolderIndex::Clear()
{
    const std::lock_guard<std::mutex> lock(FLock);
    FRows.clear();
    // Swapping with an empty arena releases its capacity, which clear would keep. Watches stay in
    // place.
    TArena().swap(FArena);
    FGarbage = 0;
    FEntries = 0;
    ++FChanges;
}

void TFolderIndex::Forget(quint64 dev, quint64 ino)
{
    const std::lock_guard<std::mutex> lock(FLock);
    const auto it = FRows.find(TKey{dev, ino});
    if (it == FRows.end()) return;
    Drop(it->second);
    FRows.erase(it);
    ++FChanges;
}

void TFolderIndex::Watch(quint64 dev, quint64 ino)
{
    const std::lock_guard<std::mutex> lock(FLock);
    const TKey key{dev, ino};
    // A fresh sequence is above every existing row's Seq, so a row read before this watch is not
    // vouched until it is read again.
    const quint64 seq = FWatched[key] = ++FSeq;
    const auto it = FRows.find(key);
    if (it != FRows.end()) it->second.WatchSeq = seq;
}

void TFolderIndex::Unwatch(quint64 dev, quint64 ino)
{
    const std::lock_guard<std::mutex> lock(FLock);
    const TKey key{dev, ino};
    FWatched.erase(key);
    const auto it = FRows.find(key);
    if (it != FRows.end()) it->second.WatchSeq = 0;
}

void TFolderIndex::Changed(quint64 dev, quint64 ino)
{
    const std::lock_guard<std::mutex> lock(FLock);
    const TKey key{dev, ino};
    const auto w = FWatched.find(key);
    // Raising the watch mark and erasing the row ensure that a read already in flight is not
    // vouched by this watch.
    if (w != FWatched.end()) w->second = ++FSeq;
    const auto it = FRows.find(key);
    if (it == FRows.end()) return;
    Drop(it->second);
    FRows.erase(it);
    ++FChanges;
}

bool TFolderIndex::Watched(quint64 dev, quint64 ino) const
{
    const std::lock_guard<std::mutex> lock(FLock);
    return FWatched.count(TKey{dev, ino}) != 0;
}

bool TFolderIndex::VouchedByWatch(quint64 dev, quint64 ino) const
{
    const std::lock_guard<std::mutex> lock(FLock);
    const TKey key{dev, ino};
    const auto it = FRows.find(key);
    return it != FRows.end() && Vouched(key, it->second);
}

void TFolderIndex::DistrustWatches()
{
    const std::lock_guard<std::mutex> lock(FLock);
    for (auto& [key, seq] : FWatched) {
        // Every watched row stops being vouched until it is read again after this call.
        seq = ++FSeq;
        const auto it = FRows.find(key);
        if (it != FRows.end()) it->second.WatchSeq = seq;
    }
}

void TFolderIndex::SetWatchesTrusted(bool trusted)
{
    const std::lock_guard<std::mutex> lock(FLock);
    FWatchesTrusted = trusted;
}

bool TFolderIndex::WatchesTrusted() const
{
    const std::lock_guard<std::mutex> lock(FLock);
    return FWatchesTrusted;
}

TFolderIndex::TStats TFolderIndex::Stats() const
{
    const std::lock_guard<std::mutex> lock(FLock);
    TStats s;
    s.Folders = FRows.size();
    s.Entries = FEntries;
    // A hash table row: the node (key, value, next pointer, cached hash) and its bucket pointer.
    const quint64 rowBytes = sizeof(TKey) + sizeof(TRow) + 2 * sizeof(void*);
    const quint64 watchBytes = sizeof(TKey) + sizeof(quint64) + 2 * sizeof(void*) + sizeof(void*);
    s.MemoryBytes = FArena.capacity() + FRows.size() * rowBytes + FRows.bucket_count() * sizeof(void*) +
                    FWatched.size() * watchBytes + sizeof(*this);
    s.Taken = FTaken;
    s.Read = FRead;
    s.Unopened = FUnopened;
    return s;
}

void TFolderIndex::ResetCounters()
{
    const std::lock_guard<std::mutex> lock(FLock);
    FTaken = FRead = FUnopened = 0;
}

quint64 TFolderIndex::Changes() const
{
    const std::lock_guard<std::mutex> lock(FLock);
    return FChanges;
}

void TFolderIndex::ForEachRecord(const std::function<void(const TRecord&)>& f) const
{
    const std::lock_guard<std::mutex> lock(FLock);
    TRecord r;
    for (const auto& [key, row] : FRows) {
        r.Stamp = TFolderStamp{key.Dev, key.Ino, row.ChangeNs};
        r.ReadNs = row.ReadNs;
        r.Count = row.Count;
        // Only the listing bytes are copied. Directory inodes and sequences are left out, so
        // records passed back through AddRecord are vouched by their stamp alone.
        r.Block.Bytes().assign(FArena.data() + row.At, row.Bytes);
        f(r);
    }
}

void TFolderIndex::AddRecord(const TRecord& record)
{
    TTicket ticket;
    // Recordable is forced to true, so fstatfs is never consulted for a record brought back this
    // way.
    ticket.Recordable = true;
    ticket.ReadNs = record.ReadNs;
    ticket.Seq = 0; // never vouched for by a watch: by its stamp only
    Record(record.Stamp, ticket, record.Block);
}
