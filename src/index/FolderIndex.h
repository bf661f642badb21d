// The search index: the listings of the folders the walk has read, kept in memory and handed back to the
// walk only while they are known to be current.
//
// A listing is every entry of one folder (".", ".." included) as its type and name bytes, exactly as one
// read of the folder returned them. It is recorded under the folder's identity (device and inode) with
// the folder's change stamp (the larger of its status-change and modification times, in nanoseconds)
// taken before the read, and the time of the read. It is given back for an open folder only when:
//   - the folder's stamp now is the recorded one, and
//   - either the recorded stamp was at least three seconds older than the read (a change made in the same
//     timestamp tick as the read, or on a file system with coarse times, cannot hide behind an unchanged
//     stamp), or the folder is watched for changes and every change reported before the lookup has been
//     applied (see TFolderWatch).
// Anything else is read from the disk again. A folder that could not be read to its end is never
// recorded, nor is one on a pseudo file system (whose listings change without any stamp moving).
//
// Memory: the names of all listings live in one arena ([type][name][NUL] per entry); each folder costs one
// table row. Thread-safe: the walk's helper threads look up and record concurrently.
#pragma once

#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

// The identity and change stamp of a folder.
struct TFolderStamp
{
    quint64 Dev = 0, Ino = 0;
    qint64 ChangeNs = 0; // max(ctime, mtime), ns since the epoch
    bool operator==(const TFolderStamp&) const = default;
};

// The stamp of the open folder fd; false when it cannot be read.
bool ReadFolderStamp(int fd, TFolderStamp& stamp);
// The stamp of a folder from its status.
TFolderStamp FolderStampOf(const struct stat& st);

// Whether a file system of this type (statfs magic) shows listings that change without any stamp moving
// (process and kernel views): never recorded.
bool IsVirtualFileSystem(unsigned long magic);

// The wall clock in ns since the epoch (the clock file times are taken from).
qint64 WallClockNs();

// A listing block: for each entry, its d_type byte, its name bytes and a NUL; beside it, for each entry
// typed as a folder (in the same order), the inode number the listing gave it (DirInos: empty when not
// known, as for a listing loaded from the cache file).
class TListingBlock
{
public:
    void Clear()
    {
        FBytes.clear();
        DirInos.clear();
    }
    void Add(unsigned char type, const char* name, size_t len)
    {
        FBytes.push_back(char(type));
        FBytes.append(name, len);
        FBytes.push_back('\0');
    }
    const std::string& Bytes() const { return FBytes; }
    std::string& Bytes() { return FBytes; }
    // Calls f(type, name, len) for each entry, in recorded order.
    template <typename F> void ForEach(F&& f) const
    {
        const char* p = FBytes.data();
        const char* end = p + FBytes.size();
        while (p < end) {
            const unsigned char type = (unsigned char)*p++;
            const size_t len = std::char_traits<char>::length(p);
            f(type, p, len);
            p += len + 1;
        }
    }

    std::vector<quint64> DirInos;

private:
    std::string FBytes;
};

// Storage for the index's large tables: blocks of 512 KiB and more are asked for on large pages, so that
// a search that visits every listing does not pay a page-table walk for each.
template <typename T> struct TLargePageAllocator
{
    using value_type = T;
    TLargePageAllocator() = default;
    template <typename U> TLargePageAllocator(const TLargePageAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(LargePageAllocate(n * sizeof(T))); }
    void deallocate(T* p, size_t n) { LargePageFree(p, n * sizeof(T)); }
    template <typename U> bool operator==(const TLargePageAllocator<U>&) const { return true; }
    static void* LargePageAllocate(size_t bytes);
    static void LargePageFree(void* p, size_t bytes);
};

// Single objects (hash table nodes) carved from large-page blocks, freed ones kept for reuse; larger
// requests go to TLargePageAllocator. Copies share one pool, which must outlive what it gave.
class TNodePool
{
public:
    TNodePool() = default;
    TNodePool(const TNodePool&) = delete;
    TNodePool& operator=(const TNodePool&) = delete;
    ~TNodePool();
    void* Take(size_t bytes);
    void Give(void* p, size_t bytes);

private:
    static constexpr size_t KBlock = 2 * 1024 * 1024;
    std::vector<void*> FBlocks;
    char* FNext = nullptr;
    size_t FLeft = 0;
    std::unordered_map<size_t, std::vector<void*>> FFree; // by size
};

template <typename T> struct TPooledAllocator
{
    using value_type = T;
    explicit TPooledAllocator(TNodePool* pool) : Pool(pool) {}
    template <typename U> TPooledAllocator(const TPooledAllocator<U>& o) : Pool(o.Pool) {}
    T* allocate(size_t n)
    {
        if (n == 1) return static_cast<T*>(Pool->Take(sizeof(T)));
        return static_cast<T*>(TLargePageAllocator<char>::LargePageAllocate(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n)
    {
        if (n == 1)
            Pool->Give(p, sizeof(T));
        else
            TLargePageAllocator<char>::LargePageFree(p, n * sizeof(T));
    }
    template <typename U> bool operator==(const TPooledAllocator<U>& o) const { return Pool == o.Pool; }
    TNodePool* Pool;
};

class TFolderIndex
{
public:
    // How much older than its read a stamp must be for the stamp alone to vouch for a listing.
    static constexpr qint64 KStampAgeNs = 3'000'000'000LL;

    using TClock = std::function<qint64()>;
    // `clock`: the time of a read (WallClockNs when empty; tests give a shifted clock).
    explicit TFolderIndex(TClock clock = {});
    TFolderIndex(const TFolderIndex&) = delete;
    TFolderIndex& operator=(const TFolderIndex&) = delete;

    // What a read of a folder that Take sent to the disk brings to Record.
    struct TTicket
    {
        bool Recordable = false; // false: not to be recorded (pseudo file system, no stamp)
        qint64 ReadNs = 0;       // when the read began
        quint64 Seq = 0;         // the change sequence when the read began
        bool Watched = false;    // the folder is watched: the caller tells its parent (SetParent)
    };
    // What a search asks for each folder it reads. With a current listing for the open folder fd (its
    // stamp `stamp`, read by the caller before anything else), fills `block` with it and returns true.
    // Otherwise returns false and fills `ticket` for the read the caller then makes.
    // With `watchOnly`, only a listing vouched for by its watch is given.
    bool Take(int fd, const TFolderStamp& stamp, TListingBlock& block, TTicket& ticket, bool watchOnly = false);
    // The parent folder (same device) of a recorded folder, as its ".." showed it; 0: not known (the
    // top of a mount, whose parent lies on another device).
    void SetParent(quint64 dev, quint64 ino, quint64 parentIno);
    // The listing of the folder (dev, ino), without looking at the folder at all: given only when its
    // watch vouches for it, its folder inodes are known and it was last seen below the folder
    // (dev, parentIno). A folder entry's inode names the folder it leads to unless a mount covers it;
    // a mount that appears makes no watch vouch until the folders are read again, and the parent check
    // turns away an inode that names another folder (a subvolume's top).
    bool TakeWatched(quint64 dev, quint64 ino, quint64 parentIno, TListingBlock& block);
    // The listing of the folder whose stamp `stamp` the caller read without opening it (from its parent,
    // not following a final link): given when Take would give it for the open folder. Counted as unopened.
    bool TakeStamped(const TFolderStamp& stamp, TListingBlock& block);
    // Whether Take would give the listing of the folder with this stamp now (nothing counted).
    bool Current(const TFolderStamp& stamp) const;
    // Records the listing of a folder read completely after Take gave `ticket` (recordable). Replaces what
    // was recorded for that folder.
    void Record(const TFolderStamp& stamp, const TTicket& ticket, const TListingBlock& block);

    // The time of a read about to begin.
    qint64 Now() const;

    // Forgets every listing.
    void Clear();
    // Forgets the listing of one folder.
    void Forget(quint64 dev, quint64 ino);

    // The watch side. A watched folder's listing is vouched for by its watch when the listing was read
    // after the watch was in place and no change was reported for the folder since that read began; the
    // watcher applies every reported change before each search. Watch: the watch of the folder is in place
    // (call before the folder is read). Unwatch: it is gone. Changed: a change to the folder's listing was
    // reported (its listing is forgotten).
    void Watch(quint64 dev, quint64 ino);
    void Unwatch(quint64 dev, quint64 ino);
    void Changed(quint64 dev, quint64 ino);
    bool Watched(quint64 dev, quint64 ino) const;
    // Whether a watched folder's listing is current by its watch alone.
    bool VouchedByWatch(quint64 dev, quint64 ino) const;
    // No watch vouches for a listing read before now (events may have been lost): those listings are
    // checked by their stamps until read again.
    void DistrustWatches();
    // When false, no watch vouches for anything (the watcher stopped): stamps only.
    void SetWatchesTrusted(bool trusted);
    bool WatchesTrusted() const;

    struct TStats
    {
        quint64 Folders = 0;     // listings recorded
        quint64 Entries = 0;     // their entries
        quint64 MemoryBytes = 0; // arena, tables and their overhead, as allocated
        quint64 Taken = 0;       // lookups answered from memory since the last ResetCounters
        quint64 Read = 0;        // lookups sent to the disk since the last ResetCounters
        quint64 Unopened = 0;    // of Taken: given by TakeWatched or TakeStamped, the folder never opened
    };
    TStats Stats() const;
    void ResetCounters();
    // A count that moves with every change to the recorded listings (recorded, forgotten, cleared): the
    // listings are those of an earlier moment as long as it has not moved.
    quint64 Changes() const;

    // A copy of every recorded listing with its stamp and read time (for saving); and the way back.
    struct TRecord
    {
        TFolderStamp Stamp;
        qint64 ReadNs = 0;
        TListingBlock Block;
        quint32 Count = 0;
    };
    void ForEachRecord(const std::function<void(const TRecord&)>& f) const;
    void AddRecord(const TRecord& record);
    // The same from a block in place (`count` entries, `dirs` of them typed as folders, no inodes), for
    // the loading of the cache file; Reserve first makes room for that many folders and block bytes.
    void AddRecord(const TFolderStamp& stamp, qint64 readNs, const char* block, quint32 size, quint32 count,
                   quint32 dirs);
    void Reserve(size_t folders, size_t bytes);

private:
    struct TKey
    {
        quint64 Dev, Ino;
        bool operator==(const TKey&) const = default;
    };
    struct TKeyHash
    {
        size_t operator()(const TKey& k) const { return size_t(k.Ino * 0x9E3779B97F4A7C15ULL ^ k.Dev); }
    };
    struct TRow
    {
        qint64 ChangeNs = 0, ReadNs = 0;
        quint64 At = 0;    // in the arena
        quint32 Bytes = 0; // of its block
        quint32 Count = 0; // entries
        quint64 Seq = 0;   // the change sequence when it was read
        quint64 ParentIno = 0; // see SetParent
        quint64 WatchSeq = 0;  // its FWatched sequence (0: not watched)
        quint32 Dirs = 0;      // folder inodes kept after its block in the arena
        bool HasInos = false;
    };
    bool Recordable(int fd, quint64 dev); // lock held
    bool Vouched(const TKey& key, const TRow& row) const; // lock held
    bool StampVouches(const TFolderStamp& stamp, const TRow& row) const; // lock held
    void Compact();                       // lock held
    void Drop(TRow& row);                 // lock held: its bytes become garbage
    // Records a block (lock held); `inos`: `dirs` folder inodes, or null when not known.
    void Put(const TFolderStamp& stamp, qint64 readNs, quint64 seq, const char* bytes, size_t size,
             quint32 count, quint32 dirs, const quint64* inos);
    void CopyOut(const TRow& row, TListingBlock& block) const; // lock held

    TClock FClock;
    mutable std::mutex FLock;
    TNodePool FPool; // before the tables it serves
    std::unordered_map<TKey, TRow, TKeyHash, std::equal_to<TKey>, TPooledAllocator<std::pair<const TKey, TRow>>>
        FRows{0, TKeyHash(), std::equal_to<TKey>(), TPooledAllocator<std::pair<const TKey, TRow>>(&FPool)};
    std::unordered_map<TKey, quint64, TKeyHash> FWatched; // the sequence of its last watch or change
    std::unordered_map<quint64, bool> FDevices;           // recordable, by device
    quint64 FSeq = 1;
    using TArena = std::vector<char, TLargePageAllocator<char>>;
    TArena FArena;
    quint64 FGarbage = 0, FEntries = 0;
    quint64 FTaken = 0, FRead = 0, FUnopened = 0;
    quint64 FChanges = 0;
    bool FWatchesTrusted = true;
};
