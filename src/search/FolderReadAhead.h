// Folder listings of the walk, and their reading ahead of the walk on a helper thread.
//
// A listing holds every entry of one folder as read once from its handle, in name order ("." and ".."
// first, then upper-case text, then exact text). TFolderReadAhead reads, on its own thread, the listings
// of the folders below a starting folder in the order a depth-first walk visits them, a bounded number
// ahead; the walk takes them one by one in the same order. Only real subfolders (entries the file
// system types as folders) are read ahead; the walk reads everything else itself.
#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct TEntry
{
    const char* Raw = nullptr; // the name as the file system holds it (in the listing's name store)
    qsizetype Len = 0;
    unsigned char Type = 0; // the d_type of the entry
    bool Dot = false;       // "." or ".."
    QString Key;            // upper-case form: order and mask matching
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

// The identity of a file as the content test saw it; a result only counts for the same file unchanged.
struct TFileStamp
{
    quint64 Dev = 0, Ino = 0;
    qint64 Size = -1;
    qint64 MTimeSec = 0;
    quint32 MTimeNsec = 0;
    bool operator==(const TFileStamp&) const = default;
};

// The content test of one file done ahead of the walk by a TScanPool, or by the walk itself when no
// helper has started it yet.
class TScanJob
{
public:
    // Claims the job for the calling thread; false when another thread has it (or had it).
    bool Claim();
    // Runs the claimed job: opens `Name` in the folder `Dir` and records whether it holds the text.
    void Run(class TContentScanner& scanner);
    // Ends a job claimed by the walk with the walk's own result.
    void Finish(bool holds, const TFileStamp& stamp);
    // Waits for a job another thread has claimed; true with its result when the file it saw has the
    // stamp `stamp`.
    bool Result(const TFileStamp& stamp, bool& holds);

    std::shared_ptr<const int> Dir; // the folder's handle, closed with its last job
    std::string Name;

private:
    std::mutex FLock;
    std::condition_variable FDone;
    int FState = 0; // 0 waiting, 1 claimed, 2 done
    bool FHolds = false;
    TFileStamp FStamp;
};

// A few threads running the content tests of the files the read-ahead has listed, in walk order.
class TScanPool
{
public:
    TScanPool(const QByteArray& text, bool caseSensitive, int threads);
    ~TScanPool();
    TScanPool(const TScanPool&) = delete;
    TScanPool& operator=(const TScanPool&) = delete;
    // Queues jobs; one no longer held by anyone else when its turn comes is dropped.
    void Add(const std::vector<std::shared_ptr<TScanJob>>& jobs);

private:
    void Work(const QByteArray& text, bool caseSensitive);
    std::mutex FLock;
    std::condition_variable FChanged;
    std::deque<std::weak_ptr<TScanJob>> FQueue;
    bool FStop = false;
    std::vector<std::thread> FThreads;
};

struct TFolderListing
{
    std::string Names; // every name of the folder, each ended by a NUL
    std::vector<TEntry> Entries;
    std::vector<const TEntry*> Order; // the entries in name order
    // With a content search read ahead: the content test of each entry (by its place in Entries) that
    // matches a mask and is a regular file, or null.
    std::vector<std::shared_ptr<TScanJob>> Jobs;

    // Reads the open folder fd to its end (buffer: scratch space for the reads) and sorts the entries.
    // A folder that cannot be read has no entries.
    void Read(int fd, std::vector<char>& buffer);
};

class TFolderReadAhead
{
public:
    // One folder read ahead: its depth below the starting folder (0 for the starting folder itself),
    // its name in its parent's listing, its own open handle (owned by the record until taken) and its
    // listing.
    struct TRecord
    {
        int Depth = 0;
        std::string Name;
        int Fd = -1;
        TFolderListing Listing;
        std::shared_ptr<std::atomic<bool>> Skipped = std::make_shared<std::atomic<bool>>(false);
        ~TRecord();
        // Hands the handle over to the caller.
        int TakeFd()
        {
            const int fd = Fd;
            Fd = -1;
            return fd;
        }
    };

    // Starts reading below the open folder rootFd (not taken over: a copy of the handle is used), at most
    // maxFolders listings and about maxEntries entries ahead of the walk. With a pool, the entries that
    // `candidate` accepts and that are regular files get their content test queued there.
    TFolderReadAhead(int rootFd, std::size_t maxFolders, std::size_t maxEntries, TScanPool* pool = nullptr,
                     std::function<bool(const TEntry&)> candidate = {});
    // Stops the reading and waits for the helper thread; every handle not taken is closed.
    ~TFolderReadAhead();
    TFolderReadAhead(const TFolderReadAhead&) = delete;
    TFolderReadAhead& operator=(const TFolderReadAhead&) = delete;

    // The next listing in walk order, waiting for it; null when the reading is over.
    const TRecord* Peek();
    // Removes the next listing and returns it.
    std::unique_ptr<TRecord> Take();
    // The walk does not enter the folder of `record` (just taken): its subfolders are not read further
    // and those already read are dropped.
    void SkipBelow(const TRecord& record);

private:
    void Run(int rootFd);
    // Reads the open folder fd (at `depth`, named `name` in its parent) and its subfolders, depth first;
    // false when the reading stops.
    bool ReadFolder(int fd, int depth, std::string name, std::vector<char>& buffer);
    bool Push(std::unique_ptr<TRecord> record);
    bool StackSkipped() const;

    std::size_t FMaxFolders, FMaxEntries;
    TScanPool* FPool;
    std::function<bool(const TEntry&)> FCandidate;
    std::mutex FLock;
    std::condition_variable FChanged;
    std::deque<std::unique_ptr<TRecord>> FQueue;
    std::size_t FQueuedEntries = 0;
    bool FDone = false;
    std::atomic<bool> FStop{false};
    // The skip flags of the folders on the helper's current path (helper thread only).
    std::vector<std::shared_ptr<std::atomic<bool>>> FPath;
    std::thread FThread;
};
