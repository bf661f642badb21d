#include "FolderReadAhead.h"

#include "ContentScan.h"
#include "FileNames.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsDotName(const char* n)
{
    return n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0));
}

// The upper-case key of a name: straight from the bytes for plain ASCII names.
QString FoldedKey(const TEntry& e)
{
    const auto* p = reinterpret_cast<const unsigned char*>(e.Raw);
    QString key(e.Len, Qt::Uninitialized);
    QChar* out = key.data();
    for (qsizetype i = 0; i < e.Len; ++i) {
        const unsigned char c = p[i];
        if (c >= 0x80) return TFileMask::MaskFold(e.Name());
        out[i] = QChar(char16_t((unsigned char)(c - 'a') < 26u ? c - 32 : c));
    }
    return key;
}

const int KOpenFolder = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

} // namespace

QString TEntry::DecodeName() const
{
    return DecodeFileName(Raw, Len);
}

void TFolderListing::Read(int fd, std::vector<char>& buffer)
{
    Names.clear();
    Entries.clear();
    Order.clear();
    if (fd >= 0) {
        std::vector<qsizetype> offsets;
        // Read straight from the folder's own handle, in large batches.
        for (;;) {
            const ssize_t got = getdents64(fd, buffer.data(), buffer.size());
            if (got <= 0) break;
            for (ssize_t at = 0; at < got;) {
                const auto* de = reinterpret_cast<const struct dirent64*>(buffer.data() + at);
                at += de->d_reclen;
                TEntry e;
                e.Len = qsizetype(std::strlen(de->d_name));
                e.Type = de->d_type;
                e.Dot = IsDotName(de->d_name);
                offsets.push_back(qsizetype(Names.size()));
                Names.append(de->d_name, size_t(e.Len) + 1);
                Entries.push_back(std::move(e));
            }
        }
        for (size_t i = 0; i < Entries.size(); ++i) {
            TEntry& e = Entries[i];
            e.Raw = Names.data() + offsets[i];
            e.Key = FoldedKey(e);
        }
    }
    Order.reserve(Entries.size());
    for (const TEntry& e : Entries)
        Order.push_back(&e);
    std::sort(Order.begin(), Order.end(), [](const TEntry* a, const TEntry* b) {
        // "." and ".." first, then upper-case text, then the exact text
        if (a->Dot != b->Dot) return a->Dot;
        if (a->Dot) return a->Len < b->Len;
        const int k = QString::compare(a->Key, b->Key, Qt::CaseSensitive);
        if (k != 0) return k < 0;
        return QString::compare(a->Name(), b->Name(), Qt::CaseSensitive) < 0;
    });
}

bool TScanJob::Claim()
{
    std::lock_guard<std::mutex> lock(FLock);
    if (FState != 0) return false;
    FState = 1;
    return true;
}

void TScanJob::Run(TContentScanner& scanner)
{
    bool holds = false;
    TFileStamp stamp;
    const int fd = openat(*Dir, Name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0) {
        struct stat st;
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            stamp = {quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size), qint64(st.st_mtim.tv_sec),
                     quint32(st.st_mtim.tv_nsec)};
            holds = scanner.FdContains(fd, st.st_size);
        }
        close(fd);
    }
    Finish(holds, stamp);
}

void TScanJob::Finish(bool holds, const TFileStamp& stamp)
{
    {
        std::lock_guard<std::mutex> lock(FLock);
        FHolds = holds;
        FStamp = stamp;
        FState = 2;
    }
    FDone.notify_all();
}

bool TScanJob::Result(const TFileStamp& stamp, bool& holds)
{
    std::unique_lock<std::mutex> lock(FLock);
    FDone.wait(lock, [&] { return FState == 2; });
    if (FStamp.Size < 0 || !(FStamp == stamp)) return false;
    holds = FHolds;
    return true;
}

TScanPool::TScanPool(const QByteArray& text, bool caseSensitive, int threads)
{
    for (int i = 0; i < threads; ++i)
        FThreads.emplace_back([this, text, caseSensitive] { Work(text, caseSensitive); });
}

TScanPool::~TScanPool()
{
    {
        std::lock_guard<std::mutex> lock(FLock);
        FStop = true;
    }
    FChanged.notify_all();
    for (std::thread& t : FThreads)
        t.join();
}

void TScanPool::Add(const std::vector<std::shared_ptr<TScanJob>>& jobs)
{
    {
        std::lock_guard<std::mutex> lock(FLock);
        for (const auto& job : jobs)
            if (job) FQueue.push_back(job);
    }
    FChanged.notify_all();
}

void TScanPool::Work(const QByteArray& text, bool caseSensitive)
{
    TContentScanner scanner(text, caseSensitive);
    for (;;) {
        std::shared_ptr<TScanJob> job;
        {
            std::unique_lock<std::mutex> lock(FLock);
            FChanged.wait(lock, [&] { return FStop || !FQueue.empty(); });
            if (FStop) return;
            job = FQueue.front().lock();
            FQueue.pop_front();
        }
        if (job && job->Claim()) job->Run(scanner);
    }
}

TFolderReadAhead::TRecord::~TRecord()
{
    if (Fd >= 0) close(Fd);
}

TFolderReadAhead::TFolderReadAhead(int rootFd, std::size_t maxFolders, std::size_t maxEntries,
                                   TScanPool* pool, std::function<bool(const TEntry&)> candidate)
    : FMaxFolders(std::max<std::size_t>(maxFolders, 1)), FMaxEntries(maxEntries),
      FPool(candidate ? pool : nullptr), FCandidate(std::move(candidate))
{
    const int fd = fcntl(rootFd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        FDone = true;
        return;
    }
    FThread = std::thread([this, fd] { Run(fd); });
}

TFolderReadAhead::~TFolderReadAhead()
{
    {
        std::lock_guard<std::mutex> lock(FLock);
        FStop = true;
    }
    FChanged.notify_all();
    if (FThread.joinable()) FThread.join();
}

void TFolderReadAhead::Run(int rootFd)
{
    std::vector<char> buffer(64 * 1024);
    // The handle of the starting folder is shared with the walk: the listing is read from a fresh one,
    // so that the walk's handle keeps its own read position.
    const int own = openat(rootFd, ".", KOpenFolder);
    close(rootFd);
    if (own >= 0) {
        ReadFolder(own, 0, std::string(), buffer);
        close(own);
    }
    std::lock_guard<std::mutex> lock(FLock);
    FDone = true;
    FChanged.notify_all();
}

bool TFolderReadAhead::StackSkipped() const
{
    for (const auto& flag : FPath)
        if (flag->load(std::memory_order_relaxed)) return true;
    return false;
}

bool TFolderReadAhead::ReadFolder(int fd, int depth, std::string name, std::vector<char>& buffer)
{
    auto rec = std::make_unique<TRecord>();
    rec->Depth = depth;
    rec->Name = std::move(name);
    rec->Listing.Read(fd, buffer);
    // The names of the subfolders are kept: the listing itself goes to the walk.
    std::vector<std::string> subs;
    for (const TEntry* e : rec->Listing.Order)
        if (!e->Dot && e->Type == DT_DIR) subs.emplace_back(e->Raw, size_t(e->Len));
    // The walk gets a handle of its own (the starting folder's it has already).
    if (depth > 0) rec->Fd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    // The content tests of the candidates, queued in name order once the listing is on its way to the walk.
    std::vector<std::shared_ptr<TScanJob>> jobs;
    if (FPool) {
        std::shared_ptr<const int> dir;
        for (const TEntry* p : rec->Listing.Order) {
            const TEntry& e = *p;
            const size_t i = size_t(p - rec->Listing.Entries.data());
            if (e.Dot || e.Type != DT_REG || !FCandidate(e)) continue;
            if (!dir) {
                const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
                if (copy < 0) break;
                dir = std::shared_ptr<const int>(new int(copy), [](const int* p) {
                    close(*p);
                    delete p;
                });
            }
            if (rec->Listing.Jobs.empty()) rec->Listing.Jobs.resize(rec->Listing.Entries.size());
            auto job = std::make_shared<TScanJob>();
            job->Dir = dir;
            job->Name.assign(e.Raw, size_t(e.Len));
            rec->Listing.Jobs[i] = job;
            jobs.push_back(std::move(job));
        }
    }
    const std::shared_ptr<std::atomic<bool>> skipped = rec->Skipped;
    if (!Push(std::move(rec))) return false;
    if (!jobs.empty()) FPool->Add(jobs);
    jobs.clear(); // the listing holds them: the pool drops those of a listing the walk has done with
    FPath.push_back(skipped);
    bool go = true;
    for (std::string& sub : subs) {
        if (FStop) {
            go = false;
            break;
        }
        // The walk left this folder (or one above it) out: nothing more below it is read.
        if (StackSkipped()) break;
        const int subFd = openat(fd, sub.c_str(), KOpenFolder);
        if (subFd < 0) continue; // the walk finds that out itself
        go = ReadFolder(subFd, depth + 1, std::move(sub), buffer);
        close(subFd);
        if (!go) break;
    }
    FPath.pop_back();
    return go;
}

bool TFolderReadAhead::Push(std::unique_ptr<TRecord> record)
{
    std::unique_lock<std::mutex> lock(FLock);
    FChanged.wait(lock, [&] {
        return FStop || FQueue.empty() ||
               (FQueue.size() < FMaxFolders &&
                FQueuedEntries + record->Listing.Entries.size() <= FMaxEntries);
    });
    if (FStop) return false;
    FQueuedEntries += record->Listing.Entries.size();
    FQueue.push_back(std::move(record));
    FChanged.notify_all();
    return true;
}

const TFolderReadAhead::TRecord* TFolderReadAhead::Peek()
{
    std::unique_lock<std::mutex> lock(FLock);
    FChanged.wait(lock, [&] { return FDone || !FQueue.empty(); });
    return FQueue.empty() ? nullptr : FQueue.front().get();
}

std::unique_ptr<TFolderReadAhead::TRecord> TFolderReadAhead::Take()
{
    std::unique_lock<std::mutex> lock(FLock);
    FChanged.wait(lock, [&] { return FDone || !FQueue.empty(); });
    if (FQueue.empty()) return nullptr;
    std::unique_ptr<TRecord> rec = std::move(FQueue.front());
    FQueue.pop_front();
    FQueuedEntries -= rec->Listing.Entries.size();
    FChanged.notify_all();
    return rec;
}

void TFolderReadAhead::SkipBelow(const TRecord& record)
{
    record.Skipped->store(true);
    // What was already read below it comes next in the queue, deeper than it.
    for (;;) {
        const TRecord* next = Peek();
        if (!next || next->Depth <= record.Depth) return;
        Take();
    }
}
