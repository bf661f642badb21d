#include "FolderWatch.h"

#include "FolderIndex.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace {

// Changes to a folder's listing, to the folder's own permissions and owner (who may open it and what lies
// below it), and the end of its watch.
const uint32_t KWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_ATTRIB |
                            IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;

// File systems whose changes made elsewhere (another machine, the layer below) send no events here.
bool SendsNoRemoteEvents(unsigned long magic)
{
    static const unsigned long Magics[] = {
        0x6969,     // nfs
        0x517b,     // smb
        0xff534d42, // cifs
        0xfe534d42, // smb2
        0x65735546, // fuse
        0x794c7630, // overlay
        0x01021997, // 9p
        0x00c36400, // ceph
        0x5346414f, // afs
        0x47504653, // gpfs
    };
    return std::find(std::begin(Magics), std::end(Magics), magic) != std::end(Magics);
}

std::string WithSlash(const QByteArray& folder)
{
    std::string p = folder.toStdString();
    if (p.empty() || p.back() != '/') p += '/';
    return p;
}

struct TFd
{
    int Fd;
    ~TFd()
    {
        if (Fd >= 0) close(Fd);
    }
};

} // namespace

TFolderWatch::TFolderWatch(TFolderIndex& index) : FIndex(index)
{
    FNotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    FWake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // A mount that appears or goes changes what a path shows without any event on its folders.
    FMounts = open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (FNotify >= 0 && FWake >= 0) FThread = std::thread([this] { Work(); });
}

TFolderWatch::~TFolderWatch()
{
    {
        const std::lock_guard<std::mutex> lock(FLock);
        FStop = true;
    }
    Wake();
    if (FThread.joinable()) FThread.join();
    {
        const std::lock_guard<std::mutex> events(FEvents);
        for (const auto& [wd, folder] : FWatches)
            FIndex.Unwatch(folder.Dev, folder.Ino);
        FWatches.clear();
    }
    for (int fd : {FNotify, FMounts, FWake})
        if (fd >= 0) close(fd);
}

void TFolderWatch::Wake()
{
    if (FWake < 0) return;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = write(FWake, &one, sizeof one);
}

TFolderWatch::TKept* TFolderWatch::KeptTreeOf(const std::string& path)
{
    for (TKept& k : FKept)
        if (path.compare(0, k.Root.size(), k.Root) == 0) return &k;
    return nullptr;
}

void TFolderWatch::Keep(const QByteArray& folder)
{
    if (FNotify < 0) return;
    const std::string root = WithSlash(folder);
    {
        const std::lock_guard<std::mutex> lock(FLock);
        if (KeptTreeOf(root)) return;
        // A kept tree inside the new one is part of it now.
        FKept.erase(std::remove_if(FKept.begin(), FKept.end(),
                                   [&root](const TKept& k) { return k.Root.compare(0, root.size(), root) == 0; }),
                    FKept.end());
        FKept.push_back({root, false});
        FQueue.push_back(root);
        FBusy = true;
    }
    Wake();
}

void TFolderWatch::Clear()
{
    {
        const std::lock_guard<std::mutex> lock(FLock);
        FKept.clear();
        FQueue.clear();
    }
    const std::lock_guard<std::mutex> events(FEvents);
    for (const auto& [wd, folder] : FWatches) {
        inotify_rm_watch(FNotify, wd);
        FIndex.Unwatch(folder.Dev, folder.Ino);
    }
    FWatches.clear();
    FLimitReached = false;
}

void TFolderWatch::Drain()
{
    if (FNotify < 0) return;
    const std::lock_guard<std::mutex> events(FEvents);
    // A change of the mount table not yet seen by the thread: no watch vouches for anything from now on.
    pollfd mounts{FMounts, POLLPRI, 0};
    if (FMounts >= 0 && poll(&mounts, 1, 0) > 0 && (mounts.revents & (POLLPRI | POLLERR))) {
        ReadMounts();
        LostEvents();
    }
    while (ReadEvents()) {
    }
}

void TFolderWatch::ReadMounts()
{
    // Read to its end to arm the next notice.
    char buf[4096];
    lseek(FMounts, 0, SEEK_SET);
    while (read(FMounts, buf, sizeof buf) > 0) {
    }
}

void TFolderWatch::WaitIdle()
{
    std::unique_lock<std::mutex> lock(FLock);
    FIdle.wait(lock, [this] { return FStop || !FThread.joinable() || (FQueue.empty() && !FBusy); });
}

TFolderWatch::TState TFolderWatch::State(const QByteArray& folder)
{
    const std::string path = WithSlash(folder);
    const std::lock_guard<std::mutex> lock(FLock);
    const TKept* k = KeptTreeOf(path);
    if (!k) return wsNone;
    if (!FQueue.empty() || FBusy) return wsPending;
    return k->Partial ? wsNone : wsCurrent;
}

TFolderWatch::TCounts TFolderWatch::Counts()
{
    TCounts c;
    {
        const std::lock_guard<std::mutex> events(FEvents);
        c.Watches = FWatches.size();
    }
    const std::lock_guard<std::mutex> lock(FLock);
    c.Unwatched = FUnwatched;
    c.Overflows = FOverflows;
    return c;
}

void TFolderWatch::Work()
{
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(FLock);
            if (FStop) return;
            if (!FQueue.empty()) {
                CrawlStep(lock);
                continue; // events between steps
            }
            FBusy = false;
            FIdle.notify_all();
        }
        pollfd fds[3] = {{FNotify, POLLIN, 0}, {FWake, POLLIN, 0}, {FMounts, POLLPRI, 0}};
        const int n = poll(fds, FMounts >= 0 ? 3 : 2, -1);
        if (n < 0 && errno != EINTR) return;
        if (fds[1].revents & POLLIN) {
            uint64_t v;
            [[maybe_unused]] const ssize_t r = read(FWake, &v, sizeof v);
        }
        if (FMounts >= 0 && (fds[2].revents & (POLLPRI | POLLERR))) {
            // Every kept tree is then watched and read again.
            // (A poll that reports the notice takes it: Drain and this thread each see a notice once.)
            const std::lock_guard<std::mutex> events(FEvents);
            ReadMounts();
            LostEvents();
        }
        if (fds[0].revents & POLLIN) {
            const std::lock_guard<std::mutex> events(FEvents);
            while (ReadEvents()) {
            }
        }
    }
}

void TFolderWatch::LostEvents()
{
    FIndex.DistrustWatches();
    const std::lock_guard<std::mutex> lock(FLock);
    ++FOverflows;
    for (TKept& k : FKept) {
        k.Partial = false;
        FQueue.push_back(k.Root);
    }
    FBusy = !FQueue.empty();
}

bool TFolderWatch::ReadEvents()
{
    alignas(struct inotify_event) char buf[64 * 1024];
    const ssize_t got = read(FNotify, buf, sizeof buf);
    if (got <= 0) return false;
    std::vector<std::string> created;
    for (ssize_t at = 0; at < got;) {
        const auto* ev = reinterpret_cast<const struct inotify_event*>(buf + at);
        at += ssize_t(sizeof(struct inotify_event) + ev->len);
        if (ev->mask & IN_Q_OVERFLOW) {
            LostEvents();
            continue;
        }
        const auto it = FWatches.find(ev->wd);
        if (it == FWatches.end()) continue;
        const TFolder folder = it->second;
        if (ev->mask & IN_IGNORED) {
            // The watch is gone (the folder removed, its file system unmounted).
            FIndex.Unwatch(folder.Dev, folder.Ino);
            FIndex.Forget(folder.Dev, folder.Ino);
            FWatches.erase(it);
            continue;
        }
        // The attributes of an entry (a file's dates or mode) leave the listing as it is; a subfolder's
        // own watch reports its own.
        if ((ev->mask & ~(IN_ATTRIB | IN_ISDIR)) == 0 && ev->len > 0) continue;
        FIndex.Changed(folder.Dev, folder.Ino);
        if ((ev->mask & (IN_CREATE | IN_MOVED_TO)) && (ev->mask & IN_ISDIR) && ev->len > 0)
            created.push_back(folder.Path + ev->name + "/");
    }
    if (!created.empty()) {
        const std::lock_guard<std::mutex> lock(FLock);
        for (std::string& p : created)
            if (KeptTreeOf(p)) FQueue.push_back(std::move(p));
        FBusy = FBusy || !FQueue.empty();
    }
    if (!created.empty()) Wake();
    return true;
}

void TFolderWatch::CrawlStep(std::unique_lock<std::mutex>& lock)
{
    FBusy = true;
    std::vector<std::string> batch;
    for (int i = 0; i < 256 && !FQueue.empty(); ++i) {
        batch.push_back(std::move(FQueue.front()));
        FQueue.pop_front();
    }
    lock.unlock();
    for (const std::string& path : batch)
        CrawlOne(path);
    lock.lock();
}

void TFolderWatch::CrawlOne(const std::string& path)
{
    TFd dir{open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (dir.Fd < 0) return;
    TFolderStamp stamp;
    struct statfs sf;
    if (!ReadFolderStamp(dir.Fd, stamp) || fstatfs(dir.Fd, &sf) != 0) return;
    if (IsVirtualFileSystem((unsigned long)(unsigned int)sf.f_type)) return; // never recorded, not entered
    // The watch first, then the read: a change made after the read began is reported.
    bool watched = false;
    {
        const std::lock_guard<std::mutex> events(FEvents);
        if (!FLimitReached && !SendsNoRemoteEvents((unsigned long)(unsigned int)sf.f_type)) {
            const std::string self = "/proc/self/fd/" + std::to_string(dir.Fd);
            const int wd = inotify_add_watch(FNotify, self.c_str(), KWatchMask & ~IN_DONT_FOLLOW);
            if (wd >= 0) {
                FWatches[wd] = TFolder{path, stamp.Dev, stamp.Ino};
                FIndex.Watch(stamp.Dev, stamp.Ino);
                watched = true;
            } else if (errno == ENOSPC) {
                FLimitReached = true; // the user's watch limit: the rest by stamps
            }
        }
    }
    if (!watched) {
        const std::lock_guard<std::mutex> lock(FLock);
        ++FUnwatched;
        if (TKept* k = KeptTreeOf(path)) k->Partial = true;
    }
    // Stamp again after the watch: the listing must be read after the stamp it is recorded with.
    if (!ReadFolderStamp(dir.Fd, stamp)) return;
    TListingBlock block;
    TFolderIndex::TTicket ticket;
    std::vector<std::string> subfolders;
    // A listing its watch vouches for is current already: only the subfolders are wanted. Any other is
    // read again, so that from now on the watch vouches for it (a listing checked by its stamp alone
    // would have to be checked again at each search).
    if (FIndex.Take(dir.Fd, stamp, block, ticket, true)) {
    } else {
        char buf[32 * 1024];
        ssize_t got;
        while ((got = getdents64(dir.Fd, buf, sizeof buf)) > 0)
            for (ssize_t at = 0; at < got;) {
                const auto* de = reinterpret_cast<const struct dirent64*>(buf + at);
                at += de->d_reclen;
                block.Add(de->d_type, de->d_name, std::strlen(de->d_name));
                if (de->d_type == DT_DIR) block.DirInos.push_back(quint64(de->d_ino));
            }
        if (got != 0) return; // not read to its end: not recorded, nothing below it watched
        FIndex.Record(stamp, ticket, block);
    }
    // Where the folder lies: a search then takes the listings below a watched folder without opening them.
    struct stat up;
    if (fstatat(dir.Fd, "..", &up, 0) == 0)
        FIndex.SetParent(stamp.Dev, stamp.Ino, quint64(up.st_dev) == stamp.Dev ? quint64(up.st_ino) : 0);
    block.ForEach([&](unsigned char type, const char* name, size_t len) {
        if (type != DT_DIR || (name[0] == '.' && (len == 1 || (len == 2 && name[1] == '.')))) return;
        subfolders.push_back(path + std::string(name, len) + "/");
    });
    if (subfolders.empty()) return;
    const std::lock_guard<std::mutex> lock(FLock);
    // Depth first, as the walk goes: the subfolders before the rest of the queue.
    FQueue.insert(FQueue.begin(), subfolders.begin(), subfolders.end());
}
