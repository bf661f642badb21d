// Folder listings of the walk, and their reading ahead of the walk on helper threads.
//
// A listing holds every entry of one folder as read once from its handle, in name order ("." and ".."
// first, then upper-case text, then exact text), with the file facts of the entries the search looks at,
// read right after the names: like a directory search, it describes the folder as it was when read.
// TFolderReadAhead reads the listings of the folders below a starting folder on a few helper threads, always
// the unread folders that come first in the order a depth-first walk visits them, a bounded number ahead of
// the walk; the walk takes them in its own order and reads a folder itself when no helper has started it yet.
// Only real subfolders (entries the file system types as folders) are read ahead; the walk reads everything
// else itself.
#pragma once

#include "ContentScan.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// Makes room, once per process, in the process's table of open handles for the handles a search keeps
// open (the folders read ahead and those on the walk's path). The table only grows, and growing it while
// other threads of the process run makes the thread that grows it wait for every processor of the system
// to pass a quiet point (tens of milliseconds on a virtual machine, while the other threads wait for the
// table too); a search would grow it at least once. Called before a process starts its other threads,
// it costs nothing.
void ReserveHandleRoom();

// What the search does with an entry of a listing.
enum TWant : unsigned char
{
    wNone,   // no mask matches it
    wFacts,  // its file facts are read with the listing
    wTest,   // a regular file of a content search: its facts are read with its content, from one open
    wNoFacts // it matches but can never be found (a folder in a content search)
};

struct TEntry
{
    const char* Raw = nullptr; // the name as the file system holds it (in the listing's name store)
    qsizetype Len = 0;
    unsigned char Type = 0; // the d_type of the entry
    quint64 Ino = 0;        // of a folder entry: the inode the listing gave it (0: not known)
    bool Dot = false;       // "." or ".."
    TWant Want = wNone;     // set when the listing is read
    bool Ascii = false;     // the name is plain ASCII: its bytes, a unit each, are its text
    QStringView Key;        // upper-case form (in the listing's key store): order and mask matching
    // Its text, decoded on first use.
    const QString& Name() const
    {
        if (!Decoded) {
            NameCache = DecodeName();
            Decoded = true;
        }
        return NameCache;
    }
    mutable QString NameCache;
    mutable bool Decoded = false;

private:
    QString DecodeName() const;
};

// An open folder shared by the threads that still use it; closed with its last holder.
struct TDirHandle
{
    explicit TDirHandle(int fd) : Fd(fd) {}
    ~TDirHandle();
    TDirHandle(const TDirHandle&) = delete;
    TDirHandle& operator=(const TDirHandle&) = delete;
    const int Fd;
};
using TDirRef = std::shared_ptr<const TDirHandle>;

// File facts of one entry, read with its folder's listing.
struct TEntryInfo
{
    bool Ok = false; // the entry was there when its facts were read
    bool IsDir = false;
    bool IsReg = false;
    bool IsLink = false; // a symbolic link that leads nowhere
    bool ReadOnly = false;
    qint64 Size = 0;
    qint64 CreatedMs = 0, AccessedMs = 0, ModifiedMs = 0;
};

// The facts of `name` in the open folder dirFd (of the link itself when it leads nowhere); with a null
// name, of the open file dirFd itself.
TEntryInfo ReadEntryInfo(int dirFd, const char* name);

// What the search does with each entry of a listing.
using TEntryFilter = std::function<TWant(const TEntry&)>;
// Whether a file (by its name and facts) passes every test but the content test.
using TFactsFilter = std::function<bool(const char* name, const TEntryInfo&)>;

// The test of one regular file of a content search: opens `name` in the open folder dirFd once, reads its
// facts from the open file, and when it is a regular file whose facts pass `passes`, whether it holds the
// text. True only when all of that holds; `info` is then the facts of the file as it was read (not Ok
// when it could not be opened).
bool TestFile(int dirFd, const char* name, class TContentScanner& scanner, const TFactsFilter& passes,
              TEntryInfo& info);

// The test of one file (TestFile) done ahead of the walk by a TScanPool, or by the walk itself when no
// helper has started it yet. Its state is one atomic word: claiming, ending and waiting take no lock.
class TScanJob
{
public:
    // Claims the job for the calling thread; false when another thread has it (or had it).
    bool Claim();
    // Runs the claimed job.
    void Run(class TContentScanner& scanner, const TFactsFilter& passes);
    // Waits for a job another thread has claimed; its result and the facts it read.
    bool Result(TEntryInfo& info);
    // Whether the job has ended.
    bool Ended() const;

    TDirRef Dir; // the folder's handle
    std::string Name;

private:
    enum : int
    {
        Waiting,
        Claimed,
        Done
    };
    std::atomic<int> FState{Waiting}; // the result below is written before Done is stored
    bool FHolds = false;
    TEntryInfo FInfo;
};

// The content tests of the files the read-ahead has listed, queued in walk order. They are run by the
// read-ahead helpers whenever they have no folder to read, and by the walk when it catches up with them.
class TScanPool
{
public:
    // `passes`: the tests a file must pass before its content is read.
    TScanPool(const QByteArray& text, bool caseSensitive, TFactsFilter passes,
              const TContentOptions& options = TContentOptions());
    TScanPool(const TScanPool&) = delete;
    TScanPool& operator=(const TScanPool&) = delete;
    // Queues jobs; one no longer held by anyone else when its turn comes is dropped.
    void Add(const std::vector<std::shared_ptr<TScanJob>>& jobs);
    // Runs the next queued job on the calling thread with its scanner; false when none is queued.
    bool RunNext(class TContentScanner& scanner);
    // Whether a job is queued.
    bool HasQueued();
    // A scanner for a thread that runs jobs of this pool.
    std::unique_ptr<class TContentScanner> MakeScanner() const;

private:
    const QByteArray FText;
    const bool FCaseSensitive;
    const TContentOptions FOptions;
    const TFactsFilter FPasses;
    std::mutex FLock;
    std::deque<std::weak_ptr<TScanJob>> FQueue;
};

struct TFolderListing
{
    // The entries of the folder; read with a filter, only "." and "..", the wanted entries and those that
    // may be folders (the others are never looked at again, and are not kept).
    std::vector<TEntry> Entries;
    std::string Names;                // their names, each ended by a NUL
    std::u16string Keys;              // their upper-case forms, one after the other
    std::vector<const TEntry*> Order; // the entries in name order
    // The facts of each entry (by its place in Entries) marked wFacts; empty when there is none. An entry
    // gone before its facts were read has facts that are not Ok.
    std::vector<TEntryInfo> Infos;
    // With a content search read ahead: the test of each entry (by its place in Entries) marked wTest, or
    // null. The walk lets go of a test once it has used it.
    std::vector<std::shared_ptr<TScanJob>> Jobs;

    // Reads the open folder fd to its end (buffer: scratch space for the reads), marks each entry with what
    // `want` says as it is read ("." and ".." are never wanted), keeps those the walk looks at again,
    // sorts them and reads the facts of those marked wFacts.
    // A folder that cannot be read has no entries.
    // Without `facts`, the facts are left to ReadFacts (the store for them is ready).
    // With an index, the names and types come from it when it knows the folder's listing to be current;
    // otherwise the folder is read in full and its listing recorded there. Either way the listing is the
    // same as one read from the disk now.
    void Read(int fd, std::vector<char>& buffer, const TEntryFilter& want = {}, bool facts = true,
              class TFolderIndex* index = nullptr);
    // The listing of the watched folder (dev, ino) whose parent is (dev, parentIno), from the index alone
    // without looking at the folder (TFolderIndex::TakeWatched), marked with `want` as Read does; the
    // facts are left to ReadFacts. False (and nothing read) when the index does not vouch for it.
    bool ReadWatched(class TFolderIndex& index, quint64 dev, quint64 ino, quint64 parentIno,
                     const TEntryFilter& want);
    // The listing of the folder with the stamp `stamp`, read by the caller without opening the folder,
    // from the index alone (TFolderIndex::TakeStamped), marked with `want` as Read does; the facts are
    // left to ReadFacts. False (and nothing read) when the index does not vouch for it.
    bool ReadStamped(class TFolderIndex& index, const struct TFolderStamp& stamp, const TEntryFilter& want);
    // Empties the listing; its stores keep their room.
    void Clear();
    // Reads the facts of the entries marked wFacts among Entries[from, to).
    void ReadFacts(int fd, size_t from, size_t to);
    // The facts of an entry of this listing (not Ok when they were not read).
    const TEntryInfo& Info(const TEntry& e) const;

private:
    void Load(int fd, const class TListingBlock* given, std::vector<char>& buffer, const TEntryFilter& want,
              bool facts, class TFolderIndex* index);
};

class TFolderReadAhead
{
public:
    // One folder below the starting folder, in the tree the helpers and the walk share. Its place in the
    // walk's order is its key (the positions of it and its parents among their siblings); once read it
    // has its own open handle (or the error that kept it shut), its listing and a node for each of its
    // real subfolders, in name order.
    struct TNode
    {
        std::string Key;
        std::string Name; // in its parent's listing
        std::shared_ptr<TNode> Parent;
        TDirRef ParentDir; // until the folder is opened
        // Once read:
        TDirRef Dir;
        int OpenError = 0;
        TFolderListing Listing;
        std::vector<std::shared_ptr<TNode>> Children;

    private:
        friend class TFolderReadAhead;
        enum
        {
            Waiting,
            Reading,
            Read
        } State = Waiting;
        bool Skipped = false; // the walk does not enter it
        bool Counted = false; // counts against the read-ahead bound
    };
    using TNodeRef = std::shared_ptr<TNode>;

    // Starts reading below the open folder rootFd (not taken over: a copy of the handle is used) on
    // `threads` helpers, at most maxFolders listings and about maxEntries entries ahead of the walk. Each
    // listing is read with `want` (TFolderListing::Read); with a pool, its entries marked wTest get their
    // test queued there, and a helper with no folder to read runs the queued tests. With an index, the
    // listings are read through it (TFolderListing::Read).
    TFolderReadAhead(int rootFd, std::size_t maxFolders, std::size_t maxEntries, int threads,
                     TEntryFilter want = {}, TScanPool* pool = nullptr, class TFolderIndex* index = nullptr);
    // Stops the reading and waits for the helpers; every handle is closed once its last user lets go.
    ~TFolderReadAhead();
    TFolderReadAhead(const TFolderReadAhead&) = delete;
    TFolderReadAhead& operator=(const TFolderReadAhead&) = delete;

    // The starting folder, read (null when its copy could not be made).
    TNodeRef Root();
    // Waits until `node` is read; reads it on the calling thread when no helper has started it.
    void Await(const TNodeRef& node);
    // The walk does not enter `node` (read): nothing more below it is read.
    void Skip(const TNodeRef& node);
    // The key of the folder at `position` among the real subfolders of the folder whose key is `parent`.
    static std::string ChildKey(const std::string& parent, size_t position);

    // The walk is done with `node` and everything below it: its listing and handle are let go (at the
    // walk's next call).
    void Done(const TNodeRef& node);

private:
    void Work();
    // Reads a claimed node without the lock, then takes `lock` (of FLock) to publish it and keeps it.
    void ReadNode(const TNodeRef& node, std::vector<char>& buffer, std::unique_lock<std::mutex>& lock);
    bool Hidden(const TNode& node) const; // it or a parent is skipped (lock held)
    void Release(TNode& node);            // lets a node and what is read below it go (lock held)
    void ReleaseDone();                   // lets go of the nodes the walk is done with (lock held)
    void Unqueue(std::string_view keyPrefix);
    void WakeHelpers();        // lock held
    void Discard(TNode& node); // hands its listing and handle to the helpers to free (lock held)

    std::size_t FMaxFolders, FMaxEntries;
    TEntryFilter FWant;
    TScanPool* FPool;
    class TFolderIndex* FIndex;
    std::mutex FLock;
    std::condition_variable FWork;  // helpers: a folder to read, room, a test, or the end
    std::condition_variable FReady; // the walk: a folder it waits for is read
    // The folders found and not claimed yet, in walk order (by the key each holds).
    std::map<std::string_view, TNodeRef> FWaiting;
    std::size_t FAheadFolders = 0, FAheadEntries = 0;
    int FIdle = 0; // helpers waiting for work
    bool FWalkWaits = false;
    bool FStop = false;
    TNodeRef FRoot;
    std::vector<TNodeRef> FWalked; // the walk is done with them (walk's thread only, let go under the lock)
    std::vector<char> FWalkBuffer; // for the folders the walk reads itself
    // What the walk is done with, freed and closed by the helpers rather than on the walk's thread.
    struct TLeftover
    {
        TFolderListing Listing;
        TDirRef Dir;
    };
    std::vector<TLeftover> FLeftovers;
    // Emptied listings whose stores are used again for the next folders read (malloc and free once per
    // listing otherwise, and across threads: the walk reads some folders, the helpers free them).
    std::vector<TFolderListing> FSpares;
    void TakeSpare(TFolderListing& listing); // stores for a folder about to be read (lock held)
    static void EmptyLeftovers(std::vector<TLeftover>& leftovers); // closes and empties (no lock)
    void KeepSpares(std::vector<TLeftover>& leftovers); // the emptied listings become spares (lock held)
    // The facts of a large folder are read by the thread that reads it and by any thread that would
    // otherwise wait, a chunk of entries at a time; one folder at a time (lock held, but the counters).
    void ReadSharedFacts(TFolderListing& listing, int fd);
    bool HelpWithFacts(std::unique_lock<std::mutex>& lock); // false when there is nothing to help with
    void ReadFactChunks(TFolderListing& listing, int fd, size_t n); // takes chunks until none is left
    TFolderListing* FFactsListing = nullptr;
    int FFactsFd = -1;
    size_t FFactsEnd = 0;
    std::atomic<size_t> FFactsNext{0};
    std::atomic<int> FFactsHelpers{0};
    std::vector<std::thread> FThreads;
};
