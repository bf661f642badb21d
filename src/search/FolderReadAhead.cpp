#include "FolderReadAhead.h"

#include "ContentScan.h"
#include "FileNames.h"
#include "FolderIndex.h"
#include "WalkGuard.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

bool IsDotName(const char* n)
{
    return n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0));
}

// Writes the upper-case form of n plain ASCII bytes to out; false when a byte is not plain ASCII (out is
// then of no use). Sixteen bytes at a time, the last block overlapping the one before it.
bool FoldAscii(const unsigned char* p, qsizetype n, char16_t* out)
{
#if defined(__SSE2__)
    if (n >= 16) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i shift = _mm_set1_epi8(char(0x80 - 'a')); // 'a' to 'z' become -128 to -103
        const __m128i limit = _mm_set1_epi8(char(-128 + 26));
        const __m128i caseBit = _mm_set1_epi8(0x20);
        for (qsizetype i = 0;; i += 16) {
            if (i + 16 > n) i = n - 16;
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            if (_mm_movemask_epi8(c) != 0) return false;
            const __m128i lower = _mm_cmplt_epi8(_mm_add_epi8(c, shift), limit);
            const __m128i up = _mm_sub_epi8(c, _mm_and_si128(lower, caseBit));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(up, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(up, zero));
            if (i + 16 == n) return true;
        }
    }
#endif
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char c = p[i];
        if (c >= 0x80) return false;
        out[i] = char16_t((unsigned char)(c - 'a') < 26u ? c - 32 : c);
    }
    return true;
}

// Appends the upper-case key of a name: straight from the bytes for plain ASCII names (and marks them).
void AppendFoldedKey(std::u16string& keys, TEntry& e)
{
    const size_t at = keys.size();
    keys.resize(at + size_t(e.Len));
    if (FoldAscii(reinterpret_cast<const unsigned char*>(e.Raw), e.Len, keys.data() + at)) {
        e.Ascii = true;
        return;
    }
    keys.resize(at);
    const QString folded = TFileMask::MaskFold(e.Name());
    keys.append(reinterpret_cast<const char16_t*>(folded.constData()), size_t(folded.size()));
}

// Key order: UTF-16 code units compared one by one (keys are short and mostly differ early).
inline int CompareKeys(QStringView a, QStringView b)
{
    const char16_t* p = a.utf16();
    const char16_t* q = b.utf16();
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i)
        if (p[i] != q[i]) return p[i] < q[i] ? -1 : 1;
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

const int KOpenFolder = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

// The locks of the read-ahead are held for short steps only. A thread that finds one taken spins a moment
// (some tens of microseconds at most) before it sleeps: putting it to sleep and waking it again costs far
// more than the wait. On a single processor the holder cannot run meanwhile: no spin there.
void Relock(std::unique_lock<std::mutex>& lock)
{
    static const int spins = std::thread::hardware_concurrency() > 1 ? 2048 : 0;
    for (int i = 0; i < spins; ++i) {
        if (lock.try_lock()) return;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
    lock.lock();
}

std::unique_lock<std::mutex> Locked(std::mutex& m)
{
    std::unique_lock<std::mutex> lock(m, std::defer_lock);
    Relock(lock);
    return lock;
}

} // namespace

void ReserveHandleRoom()
{
    static std::atomic<bool> done{false};
    if (done.exchange(true)) return;
    // Room for 1024 handles (the usual limit), or up to the process's own limit when it is lower.
    rlim_t room = 1024;
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        room = std::min(room, limit.rlim_cur);
    if (room <= 64) return; // the table's own first size
    const int fd = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    // A copy at the highest place grows the table to hold it; the room stays once the copy is closed.
    const int high = fcntl(fd, F_DUPFD_CLOEXEC, int(room - 1));
    if (high >= 0) close(high);
    close(fd);
}

TDirHandle::~TDirHandle()
{
    if (Fd >= 0) close(Fd);
}

static qint64 ToMs(const struct statx_timestamp& t)
{
    return qint64(t.tv_sec) * 1000 + qint64(t.tv_nsec) / 1000000;
}

// The facts of `name` in the open folder dirFd; with a null name, of the open file dirFd itself.
TEntryInfo ReadEntryInfo(int dirFd, const char* name)
{
    TEntryInfo info;
    struct statx sx;
    const unsigned mask = STATX_BASIC_STATS | STATX_BTIME;
    if (!name) {
        if (statx(dirFd, "", AT_STATX_SYNC_AS_STAT | AT_EMPTY_PATH, mask, &sx) != 0) return info;
    } else if (statx(dirFd, name, AT_STATX_SYNC_AS_STAT, mask, &sx) != 0) {
        // A symbolic link that leads nowhere is still an entry of the folder: describe the link.
        if (statx(dirFd, name, AT_STATX_SYNC_AS_STAT | AT_SYMLINK_NOFOLLOW, mask, &sx) != 0) return info;
    }
    info.Ok = true;
    const mode_t m = sx.stx_mode;
    info.IsDir = S_ISDIR(m);
    info.IsReg = S_ISREG(m);
    info.IsLink = S_ISLNK(m);
    info.ReadOnly = (m & S_IWUSR) == 0;
    info.Size = info.IsDir ? 0 : qint64(sx.stx_size);
    info.ModifiedMs = ToMs(sx.stx_mtime);
    info.AccessedMs = ToMs(sx.stx_atime);
    info.CreatedMs = CreationTimeMs(sx);
    return info;
}

QString TEntry::DecodeName() const
{
    return DecodeFileName(Raw, Len);
}

void TFolderListing::Clear()
{
    Jobs.clear();
    Infos.clear();
    Order.clear();
    Entries.clear();
    Keys.clear();
    Names.clear();
}

void TFolderListing::Read(int fd, std::vector<char>& buffer, const TEntryFilter& want, bool facts,
                          TFolderIndex* index)
{
    Load(fd, nullptr, buffer, want, facts, index);
}

bool TFolderListing::ReadWatched(TFolderIndex& index, quint64 dev, quint64 ino, quint64 parentIno,
                                 const TEntryFilter& want)
{
    thread_local TListingBlock given;
    if (!index.TakeWatched(dev, ino, parentIno, given)) return false;
    static thread_local std::vector<char> none;
    Load(-1, &given, none, want, false, nullptr);
    if (given.Bytes().capacity() > 256 * 1024) TListingBlock().Bytes().swap(given.Bytes());
    return true;
}

bool TFolderListing::ReadStamped(TFolderIndex& index, const TFolderStamp& stamp, const TEntryFilter& want)
{
    thread_local TListingBlock given;
    if (!index.TakeStamped(stamp, given)) return false;
    static thread_local std::vector<char> none;
    Load(-1, &given, none, want, false, nullptr);
    if (given.Bytes().capacity() > 256 * 1024) TListingBlock().Bytes().swap(given.Bytes());
    return true;
}

void TFolderListing::Load(int fd, const TListingBlock* given, std::vector<char>& buffer, const TEntryFilter& want,
                          bool facts, TFolderIndex* index)
{
    Clear();
    // With a filter, what the search does with each entry is decided as the entry is read, and only the
    // entries the walk looks at again are kept: "." and "..", those the filter wants, and those that may
    // be folders.
    const bool readable = fd >= 0 || given;
    const bool filtered = readable && bool(want);
    if (readable) {
        // Read straight from the folder's own handle, in large batches (or taken from the index). The
        // names and keys go to one store each and the entries' places in them are fixed once every entry
        // is in (the stores may move while they grow).
        thread_local std::vector<qsizetype> keyAt;
        keyAt.clear();
        const auto add = [&](const char* name, size_t len, unsigned char type, quint64 ino) {
            TEntry e;
            e.Len = qsizetype(len);
            e.Type = type;
            e.Ino = ino;
            e.Dot = IsDotName(name);
            e.Raw = name;
            const qsizetype key = qsizetype(Keys.size());
            AppendFoldedKey(Keys, e);
            if (filtered && !e.Dot) {
                e.Key = QStringView(Keys.data() + key, qsizetype(Keys.size()) - key);
                e.Want = want(e);
                if (e.Want == wNone && e.Type != DT_DIR && e.Type != DT_LNK && e.Type != DT_UNKNOWN) {
                    Keys.resize(size_t(key));
                    return;
                }
            }
            e.Raw = reinterpret_cast<const char*>(Names.size()); // its offset, for now
            Names.append(name, size_t(e.Len) + 1);
            keyAt.push_back(key);
            Entries.push_back(std::move(e));
        };
        // The index gives the listing when it knows it to be current; otherwise the folder is read in
        // full (every entry, whatever the filter) and recorded when it was read to its end.
        TFolderStamp stamp;
        TFolderIndex::TTicket ticket;
        thread_local TListingBlock block;
        // Adds the entries of a block, with the inode of each folder entry when the block has them.
        const auto addBlock = [&add](const TListingBlock& b) {
            const bool inos = !b.DirInos.empty();
            size_t dir = 0;
            b.ForEach([&](unsigned char type, const char* name, size_t len) {
                quint64 ino = 0;
                if (type == DT_DIR && inos && dir < b.DirInos.size()) ino = b.DirInos[dir++];
                add(name, len, type, ino);
            });
        };
        const bool indexed = !given && index && ReadFolderStamp(fd, stamp);
        if (given) {
            addBlock(*given);
        } else if (indexed && index->Take(fd, stamp, block, ticket)) {
            addBlock(block);
        } else if (indexed) {
            block.Clear();
            ssize_t got;
            while ((got = getdents64(fd, buffer.data(), buffer.size())) > 0) {
                for (ssize_t at = 0; at < got;) {
                    const auto* de = reinterpret_cast<const struct dirent64*>(buffer.data() + at);
                    at += de->d_reclen;
                    block.Add(de->d_type, de->d_name, std::strlen(de->d_name));
                    if (de->d_type == DT_DIR) block.DirInos.push_back(quint64(de->d_ino));
                }
            }
            // A folder that could not be read to its end is never recorded.
            if (got == 0) index->Record(stamp, ticket, block);
            addBlock(block);
        } else {
            for (;;) {
                const ssize_t got = getdents64(fd, buffer.data(), buffer.size());
                if (got <= 0) break;
                if (!filtered) {
                    // Room for the batch, growing by at least half again so that a large folder read in
                    // many batches is not copied at each one.
                    size_t count = 0, bytes = 0;
                    for (ssize_t at = 0; at < got; ++count) {
                        const auto* de = reinterpret_cast<const struct dirent64*>(buffer.data() + at);
                        at += de->d_reclen;
                        bytes += de->d_reclen;
                    }
                    if (Entries.size() + count > Entries.capacity())
                        Entries.reserve(
                            std::max(Entries.size() + count, Entries.capacity() + Entries.capacity() / 2));
                    if (Names.size() + bytes > Names.capacity())
                        Names.reserve(std::max(Names.size() + bytes, Names.capacity() + Names.capacity() / 2));
                }
                for (ssize_t at = 0; at < got;) {
                    const auto* de = reinterpret_cast<const struct dirent64*>(buffer.data() + at);
                    at += de->d_reclen;
                    add(de->d_name, std::strlen(de->d_name), de->d_type, quint64(de->d_ino));
                }
            }
        }
        // A watched folder: where it lies, so that a later search can take it from its parent's listing.
        if (indexed && ticket.Watched) {
            struct stat up;
            if (fstatat(fd, "..", &up, 0) == 0)
                index->SetParent(stamp.Dev, stamp.Ino, quint64(up.st_dev) == stamp.Dev ? quint64(up.st_ino) : 0);
        }
        if (block.Bytes().capacity() > 256 * 1024) TListingBlock().Bytes().swap(block.Bytes());
        if (block.DirInos.capacity() > 32 * 1024) std::vector<quint64>().swap(block.DirInos);
        for (size_t i = 0; i < Entries.size(); ++i) {
            TEntry& e = Entries[i];
            e.Raw = Names.data() + reinterpret_cast<std::uintptr_t>(e.Raw);
            const qsizetype end = i + 1 < Entries.size() ? keyAt[i + 1] : qsizetype(Keys.size());
            e.Key = QStringView(Keys.data() + keyAt[i], end - keyAt[i]);
        }
        if (keyAt.capacity() > 4096) std::vector<qsizetype>().swap(keyAt); // a large folder's, not kept
    }
    Order.reserve(Entries.size());
    for (TEntry& e : Entries)
        Order.push_back(&e);
    std::sort(Order.begin(), Order.end(), [](const TEntry* a, const TEntry* b) {
        // "." and ".." first, then upper-case text, then the exact text
        if (a->Dot != b->Dot) return a->Dot;
        if (a->Dot) return a->Len < b->Len;
        const int k = CompareKeys(a->Key, b->Key);
        if (k != 0) return k < 0;
        return QString::compare(a->Name(), b->Name(), Qt::CaseSensitive) < 0;
    });
    // The facts of the entries the search looks at, read from the same handle right after the names.
    if (!filtered) return;
    if (std::any_of(Entries.begin(), Entries.end(), [](const TEntry& e) { return e.Want == wFacts; }))
        Infos.resize(Entries.size());
    if (facts && fd >= 0) ReadFacts(fd, 0, Entries.size());
}

void TFolderListing::ReadFacts(int fd, size_t from, size_t to)
{
    if (Infos.empty()) return;
    for (size_t i = from; i < to; ++i)
        if (Entries[i].Want == wFacts) Infos[i] = ReadEntryInfo(fd, Entries[i].Raw);
}

const TEntryInfo& TFolderListing::Info(const TEntry& e) const
{
    static const TEntryInfo none;
    return Infos.empty() ? none : Infos[size_t(&e - Entries.data())];
}

bool TestFile(int dirFd, const char* name, TContentScanner& scanner, const TFactsFilter& passes,
              TEntryInfo& info)
{
    info = TEntryInfo();
    // O_NONBLOCK: opening a pipe or a device must never wait; it is refused below anyway.
    const int fd = openat(dirFd, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    info = ReadEntryInfo(fd, nullptr);
    const bool holds =
        info.Ok && info.IsReg && (!passes || passes(name, info)) && scanner.FdContains(fd, info.Size);
    close(fd);
    return holds;
}

bool TScanJob::Claim()
{
    int waiting = Waiting;
    return FState.compare_exchange_strong(waiting, Claimed, std::memory_order_acquire);
}

void TScanJob::Run(TContentScanner& scanner, const TFactsFilter& passes)
{
    FHolds = TestFile(Dir->Fd, Name.c_str(), scanner, passes, FInfo);
    FState.store(Done, std::memory_order_release);
    // Only the walk ever waits for a job, and mostly it finds it done: waking nobody costs next to nothing.
    FState.notify_all();
}

bool TScanJob::Ended() const
{
    return FState.load(std::memory_order_acquire) == Done;
}

bool TScanJob::Result(TEntryInfo& info)
{
    for (int state; (state = FState.load(std::memory_order_acquire)) != Done;)
        FState.wait(state, std::memory_order_acquire);
    info = FInfo;
    return FHolds;
}

TScanPool::TScanPool(const QByteArray& text, bool caseSensitive, TFactsFilter passes,
                     const TContentOptions& options)
    : FText(text), FCaseSensitive(caseSensitive), FOptions(options), FPasses(std::move(passes))
{
}

std::unique_ptr<TContentScanner> TScanPool::MakeScanner() const
{
    if (FOptions.Any()) return std::make_unique<TContentScanner>(FText, FCaseSensitive, FOptions);
    return std::make_unique<TContentScanner>(FText, FCaseSensitive);
}

bool TScanPool::HasQueued()
{
    const auto lock = Locked(FLock);
    return !FQueue.empty();
}

void TScanPool::Add(const std::vector<std::shared_ptr<TScanJob>>& jobs)
{
    const auto lock = Locked(FLock);
    for (const auto& job : jobs)
        if (job) FQueue.push_back(job);
}

bool TScanPool::RunNext(TContentScanner& scanner)
{
    for (;;) {
        std::shared_ptr<TScanJob> job;
        {
            const auto lock = Locked(FLock);
            if (FQueue.empty()) return false;
            job = FQueue.front().lock();
            FQueue.pop_front();
        }
        if (job && job->Claim()) {
            job->Run(scanner, FPasses);
            return true;
        }
    }
}

// The key of the child at `position` among its siblings: its parent's key and the position, so that keys in
// byte order are folders in the walk's order (a folder before everything below it). A position takes one
// byte below 192, two below 8 384 and nine otherwise; no form is the start of another, so a key starts with
// a folder's key exactly when it is that folder's or one below it. Most keys stay short enough to be kept
// inside the string itself.
std::string TFolderReadAhead::ChildKey(const std::string& parent, size_t position)
{
    char code[9];
    size_t n = 0;
    if (position < 192) {
        code[n++] = char(position);
    } else if (position < 192 + 8192) {
        const size_t p = position - 192;
        code[n++] = char(0xC0 | (p >> 8));
        code[n++] = char(p & 0xFF);
    } else {
        const std::uint64_t p = std::uint64_t(position - 192 - 8192);
        code[n++] = char(0xE0);
        for (int shift = 56; shift >= 0; shift -= 8)
            code[n++] = char((p >> shift) & 0xFF);
    }
    std::string key;
    key.reserve(parent.size() + n); // exactly: a short key stays inside the string
    key.append(parent).append(code, n);
    return key;
}

TFolderReadAhead::TFolderReadAhead(int rootFd, std::size_t maxFolders, std::size_t maxEntries, int threads,
                                   TEntryFilter want, TScanPool* pool, TFolderIndex* index)
    : FMaxFolders(std::max<std::size_t>(maxFolders, 1)), FMaxEntries(std::max<std::size_t>(maxEntries, 1)),
      FWant(std::move(want)), FPool(pool), FIndex(index)
{
    // The starting folder is listed from a fresh handle of its own, so that the walk's handle keeps its
    // read position.
    const int fd = fcntl(rootFd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return;
    FRoot = std::make_shared<TNode>();
    FRoot->Name = ".";
    FRoot->ParentDir = std::make_shared<TDirHandle>(fd);
    FWaiting.emplace(std::string_view(FRoot->Key), FRoot);
    for (int i = 0; i < std::max(threads, 1); ++i)
        FThreads.emplace_back([this] { Work(); });
}

TFolderReadAhead::~TFolderReadAhead()
{
    {
        const auto lock = Locked(FLock);
        ReleaseDone();
        FStop = true;
    }
    FWork.notify_all();
    for (std::thread& t : FThreads)
        t.join();
    FWaiting.clear();
    // A node holds its parent and the parent its children: the tree is taken apart from the top.
    std::vector<TNodeRef> nodes;
    if (FRoot) nodes.push_back(std::move(FRoot));
    while (!nodes.empty()) {
        TNodeRef n = std::move(nodes.back());
        nodes.pop_back();
        for (TNodeRef& c : n->Children)
            nodes.push_back(std::move(c));
        n->Children.clear();
    }
}

TFolderReadAhead::TNodeRef TFolderReadAhead::Root()
{
    if (!FRoot) return nullptr;
    Await(FRoot);
    return FRoot->Dir ? FRoot : nullptr;
}

bool TFolderReadAhead::Hidden(const TNode& node) const
{
    for (const TNode* n = &node; n; n = n->Parent.get())
        if (n->Skipped) return true;
    return false;
}

void TFolderReadAhead::Work()
{
    std::vector<char> buffer(64 * 1024);
    std::vector<TLeftover> leftovers;
    std::unique_ptr<TContentScanner> scanner;
    auto lock = Locked(FLock);
    for (;;) {
        while (!FStop && (FWaiting.empty() || FAheadFolders >= FMaxFolders || FAheadEntries >= FMaxEntries)) {
            // With no folder to read, the facts of a large folder or the content tests queued ahead are
            // read here.
            if (HelpWithFacts(lock)) continue;
            if (FPool && FPool->HasQueued()) {
                lock.unlock();
                if (!scanner) scanner = FPool->MakeScanner();
                FPool->RunNext(*scanner);
                Relock(lock);
                continue;
            }
            ++FIdle;
            FWork.wait(lock);
            --FIdle;
        }
        if (FStop) return;
        TNodeRef node = FWaiting.begin()->second;
        FWaiting.erase(FWaiting.begin());
        node->State = TNode::Reading;
        TakeSpare(node->Listing);
        leftovers.swap(FLeftovers);
        lock.unlock();
        EmptyLeftovers(leftovers);
        ReadNode(node, buffer, lock);
        KeepSpares(leftovers);
    }
}

void TFolderReadAhead::TakeSpare(TFolderListing& listing)
{
    if (FSpares.empty()) return;
    listing = std::move(FSpares.back());
    FSpares.pop_back();
}

void TFolderReadAhead::EmptyLeftovers(std::vector<TLeftover>& leftovers)
{
    // A listing that held a large folder is freed rather than kept: spares stay small.
    constexpr size_t KeepEntries = 256, KeepBytes = 16 * 1024;
    for (TLeftover& l : leftovers) {
        l.Dir.reset();
        TFolderListing& f = l.Listing;
        if (f.Entries.capacity() > KeepEntries || f.Names.capacity() > KeepBytes) {
            f = TFolderListing();
            continue;
        }
        f.Clear();
    }
}

void TFolderReadAhead::KeepSpares(std::vector<TLeftover>& leftovers)
{
    for (TLeftover& l : leftovers)
        if (l.Listing.Entries.capacity() > 0 && FSpares.size() < FMaxFolders)
            FSpares.push_back(std::move(l.Listing));
    leftovers.clear();
}

void TFolderReadAhead::ReadNode(const TNodeRef& node, std::vector<char>& buffer,
                                std::unique_lock<std::mutex>& lock)
{
    const int fd = openat(node->ParentDir->Fd, node->Name.c_str(), KOpenFolder);
    const int error = fd < 0 ? errno : 0;
    node->ParentDir.reset();
    TDirRef dir;
    std::vector<TNodeRef> children;
    std::vector<std::shared_ptr<TScanJob>> jobs;
    TFolderListing& listing = node->Listing;
    if (fd >= 0) {
        dir = std::make_shared<TDirHandle>(fd);
        listing.Read(fd, buffer, FWant, false, FIndex);
        ReadSharedFacts(listing, fd);
        children.reserve(size_t(std::count_if(listing.Entries.begin(), listing.Entries.end(),
                                              [](const TEntry& e) { return !e.Dot && e.Type == DT_DIR; })));
        size_t position = 0;
        for (const TEntry* e : listing.Order) {
            if (e->Dot || e->Type != DT_DIR) continue;
            auto child = std::make_shared<TNode>();
            child->Key = ChildKey(node->Key, position++);
            child->Name.assign(e->Raw, size_t(e->Len));
            child->Parent = node;
            child->ParentDir = dir;
            children.push_back(std::move(child));
        }
        // The tests of the files of a content search, queued in name order once the listing is published.
        if (FPool) {
            for (const TEntry* p : listing.Order) {
                const TEntry& e = *p;
                if (e.Want != wTest) continue;
                if (listing.Jobs.empty()) listing.Jobs.resize(listing.Entries.size());
                auto job = std::make_shared<TScanJob>();
                job->Dir = dir;
                job->Name.assign(e.Raw, size_t(e.Len));
                listing.Jobs[size_t(p - listing.Entries.data())] = job;
                jobs.push_back(std::move(job));
            }
        }
    }
    bool published = false;
    {
        Relock(lock);
        node->Dir = std::move(dir);
        node->OpenError = error;
        node->State = TNode::Read;
        if (!Hidden(*node)) {
            published = true;
            node->Children = std::move(children);
            for (const TNodeRef& c : node->Children)
                FWaiting.emplace(std::string_view(c->Key), c);
            node->Counted = true;
            ++FAheadFolders;
            FAheadEntries += listing.Entries.size();
        }
        // The listing holds the jobs: the pool drops those of a listing the walk has done with.
        if (published && !jobs.empty()) FPool->Add(jobs);
        if (FWalkWaits) FReady.notify_all();
        if (FIdle > 0 && published &&
            ((!node->Children.empty() && FAheadFolders < FMaxFolders && FAheadEntries < FMaxEntries) ||
             !jobs.empty()))
            FWork.notify_all();
    }
}

namespace {
const size_t KFactsChunk = 64;               // entries a thread takes at a time
const size_t KSharedFacts = 4 * KFactsChunk; // fewer wanted entries are read by the reader alone
} // namespace

void TFolderReadAhead::ReadSharedFacts(TFolderListing& listing, int fd)
{
    const size_t n = listing.Entries.size();
    if (listing.Infos.empty()) return;
    bool shared = false;
    if (size_t(std::count_if(listing.Entries.begin(), listing.Entries.end(),
                             [](const TEntry& e) { return e.Want == wFacts; })) >= KSharedFacts) {
        const auto lock = Locked(FLock);
        // A thread still busy with the chunks of the previous folder must be done before the counter is
        // used again.
        if (!FFactsListing && FFactsHelpers.load() == 0) {
            shared = true;
            FFactsListing = &listing;
            FFactsFd = fd;
            FFactsEnd = n;
            FFactsNext.store(0);
            if (FWalkWaits) FReady.notify_all();
            if (FIdle > 0) FWork.notify_all();
        }
    }
    if (!shared) {
        listing.ReadFacts(fd, 0, n);
        return;
    }
    ReadFactChunks(listing, fd, n);
    {
        const auto lock = Locked(FLock);
        FFactsListing = nullptr; // nobody joins from now on
    }
    // The chunks others have taken are read before the listing is published (a chunk is short).
    while (FFactsHelpers.load(std::memory_order_acquire) > 0)
        std::this_thread::yield();
}

void TFolderReadAhead::ReadFactChunks(TFolderListing& listing, int fd, size_t n)
{
    for (size_t from; (from = FFactsNext.fetch_add(KFactsChunk)) < n;)
        listing.ReadFacts(fd, from, std::min(from + KFactsChunk, n));
}

bool TFolderReadAhead::HelpWithFacts(std::unique_lock<std::mutex>& lock)
{
    if (!FFactsListing || FFactsNext.load() >= FFactsEnd) return false;
    TFolderListing* listing = FFactsListing;
    const int fd = FFactsFd;
    const size_t n = FFactsEnd;
    FFactsHelpers.fetch_add(1);
    lock.unlock();
    ReadFactChunks(*listing, fd, n);
    FFactsHelpers.fetch_sub(1, std::memory_order_release);
    Relock(lock);
    return true;
}

void TFolderReadAhead::Await(const TNodeRef& node)
{
    auto lock = Locked(FLock);
    if (!FWalked.empty()) {
        ReleaseDone();
        WakeHelpers();
    }
    // While the folder is not read, the walk reads: that folder when no helper has started it, else the
    // next one that no helper has started (it is needed soon), and only waits when there is none.
    while (node->State != TNode::Read) {
        TNodeRef next;
        if (node->State == TNode::Waiting) {
            FWaiting.erase(std::string_view(node->Key));
            next = node;
        } else if (!FWaiting.empty() && FAheadFolders < FMaxFolders && FAheadEntries < FMaxEntries) {
            next = FWaiting.begin()->second;
            FWaiting.erase(FWaiting.begin());
        }
        if (next) {
            next->State = TNode::Reading;
            TakeSpare(next->Listing);
            lock.unlock();
            if (FWalkBuffer.empty()) FWalkBuffer.resize(64 * 1024);
            ReadNode(next, FWalkBuffer, lock);
            continue;
        }
        if (HelpWithFacts(lock)) continue;
        FWalkWaits = true;
        FReady.wait(lock);
        FWalkWaits = false;
    }
    // Taken by the walk: no longer ahead of it.
    if (node->Counted) {
        node->Counted = false;
        --FAheadFolders;
        FAheadEntries -= node->Listing.Entries.size();
        WakeHelpers();
    }
}

void TFolderReadAhead::WakeHelpers()
{
    // Helpers stopped by the bound start again only once half of it is free: they work in runs rather
    // than a folder at a time.
    if (FIdle > 0 && !FWaiting.empty() && FAheadFolders <= FMaxFolders / 2 &&
        FAheadEntries <= FMaxEntries / 2)
        FWork.notify_all();
}

void TFolderReadAhead::Release(TNode& node)
{
    if (node.Counted) {
        node.Counted = false;
        --FAheadFolders;
        FAheadEntries -= node.Listing.Entries.size();
    }
    for (const TNodeRef& c : node.Children)
        Release(*c);
    node.Children.clear();
    if (node.State == TNode::Read) Discard(node);
}

void TFolderReadAhead::Discard(TNode& node)
{
    if (!node.Dir && node.Listing.Entries.empty()) return;
    FLeftovers.push_back({std::move(node.Listing), std::move(node.Dir)});
    node.Listing = TFolderListing();
    node.Dir.reset();
}

void TFolderReadAhead::Unqueue(std::string_view keyPrefix)
{
    auto it = FWaiting.lower_bound(keyPrefix);
    while (it != FWaiting.end() && it->first.substr(0, keyPrefix.size()) == keyPrefix)
        it = FWaiting.erase(it);
}

void TFolderReadAhead::Skip(const TNodeRef& node)
{
    const auto lock = Locked(FLock);
    ReleaseDone();
    node->Skipped = true;
    Unqueue(node->Key);
    Release(*node);
    WakeHelpers();
}

void TFolderReadAhead::Done(const TNodeRef& node)
{
    // Let go of with the walk's next step that takes the lock anyway: one hand-off a folder fewer.
    FWalked.push_back(node);
}

void TFolderReadAhead::ReleaseDone()
{
    for (const TNodeRef& node : FWalked)
        Release(*node);
    FWalked.clear();
}
