// Keeps the listings of chosen folder trees current in an index while the program runs: every real
// folder of a kept tree gets an inotify watch, added before the folder is read, and each reported change
// to a folder's listing is applied to the index (the listing forgotten; a new subfolder watched and read).
//
// The work runs on a thread of its own, a few hundred folders at a time, so that adding watches for a
// large tree never holds up the caller. Folders on file systems that do not report changes made
// elsewhere (network, FUSE, overlay layers), folders past the user's watch limit, and every folder after
// lost events (a queue overflow) or a change of the mount table are left to the index's stamp rule.
#pragma once

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

class TFolderIndex;

class TFolderWatch
{
public:
    // Watches for `index` (which must outlive this object). Without inotify, nothing is ever watched.
    explicit TFolderWatch(TFolderIndex& index);
    // Stops the thread and removes every watch; the index's watches no longer vouch for anything.
    ~TFolderWatch();
    TFolderWatch(const TFolderWatch&) = delete;
    TFolderWatch& operator=(const TFolderWatch&) = delete;

    // Keeps the tree below `folder` (absolute path bytes, with or without its trailing "/") current from
    // now on. Pseudo file systems below it are left out.
    void Keep(const QByteArray& folder);
    // Forgets every kept tree and watch (the index keeps its listings, checked by stamps).
    void Clear();

    // Applies every change reported so far; a search calls it right before it begins.
    void Drain();
    // Waits until every queued folder has been watched and read (tests and tools).
    void WaitIdle();

    enum TState
    {
        wsNone,    // not in a kept tree, or in one where some folder could not be watched
        wsPending, // in a kept tree still being watched and read
        wsCurrent  // in a kept tree fully watched and read, changes applied as they come
    };
    // The state of a folder (absolute path bytes, with or without its trailing "/").
    TState State(const QByteArray& folder);

    struct TCounts
    {
        quint64 Watches = 0;   // in place
        quint64 Unwatched = 0; // folders left to stamps (file system, watch limit, failure)
        quint64 Overflows = 0; // lost-event notices and mount changes
    };
    TCounts Counts();

private:
    struct TFolder
    {
        std::string Path; // with its trailing "/"
        quint64 Dev = 0, Ino = 0;
    };
    void Work();
    void CrawlStep(std::unique_lock<std::mutex>& lock); // a few hundred folders from the queue
    void CrawlOne(const std::string& path);
    bool ReadEvents(); // reads and applies what is pending (events lock held); false: nothing read
    void LostEvents(); // events lock held
    void ReadMounts(); // takes the notice of a mount table change (events lock held)
    void Wake();

    TFolderIndex& FIndex;
    int FNotify = -1, FMounts = -1, FWake = -1;
    std::mutex FEvents; // reading and applying events, the watch table
    std::unordered_map<int, TFolder> FWatches;
    bool FLimitReached = false;
    std::mutex FLock; // the queue and the kept trees
    std::condition_variable FIdle;
    std::deque<std::string> FQueue;
    struct TKept
    {
        std::string Root; // with its trailing "/"
        bool Partial = false; // some folder below it is left to stamps
    };
    std::vector<TKept> FKept;
    TKept* KeptTreeOf(const std::string& path); // lock held
    bool FBusy = false, FStop = false;
    quint64 FUnwatched = 0, FOverflows = 0;
    std::thread FThread;
};
