// Folder listings of the walk, and their reading ahead of the walk on a helper thread.
//
// A listing holds every entry of one folder as read once from its handle, in name order ("." and ".."
// first, then upper-case text, then exact text). TFolderReadAhead reads, on its own thread, the listings
// of the folders below a starting folder in the order a depth-first walk visits them, a bounded number
// ahead; the walk takes them one by one in the same order. Only real subfolders (entries the file
// system types as folders) are read ahead; the walk reads everything else itself.
#pragma once

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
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

struct TFolderListing
{
    std::string Names; // every name of the folder, each ended by a NUL
    std::vector<TEntry> Entries;
    std::vector<const TEntry*> Order; // the entries in name order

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
    // maxFolders listings and about maxEntries entries ahead of the walk.
    TFolderReadAhead(int rootFd, std::size_t maxFolders, std::size_t maxEntries);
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
