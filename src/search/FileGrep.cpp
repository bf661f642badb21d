#include "FileGrep.h"

#include "ContentScan.h"
#include "TextCache.h"
#include "TextFold.h"
#include "DateText.h"
#include "FileNames.h"
#include "FolderIndex.h"
#include "FolderReadAhead.h"
#include "WalkGuard.h"

#include <QCoreApplication>
#include <QMutex>
#include <QSemaphore>

#include <atomic>
#include <thread>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// ---------------------------------------------------------------------------------------------------
// TGrepDateTime

QDateTime TGrepDateTime::DateTime() const
{
    const QDate d(FYear, FMonth, FDay);
    const QTime t(FHour, FMinute, FSecond, FMSec);
    if (!d.isValid() || !t.isValid()) return {};
    return QDateTime(d, t);
}

void TGrepDateTime::SetDateTime(const QDateTime& local)
{
    const QDateTime l = local.toLocalTime();
    FYear = l.date().year();
    FMonth = l.date().month();
    FDay = l.date().day();
    FHour = l.time().hour();
    FMinute = l.time().minute();
    FSecond = l.time().second();
    FMSec = l.time().msec();
}

// ---------------------------------------------------------------------------------------------------
// TSearchThread

namespace {
// Releases the waiting search thread when the queued run is done or dropped (its receiver destroyed).
// Only the one object held by the queued call may release it: it cannot be copied or moved.
struct TRunDone
{
    explicit TRunDone(std::shared_ptr<QSemaphore> sem) : Sem(std::move(sem)) {}
    TRunDone(const TRunDone&) = delete;
    TRunDone& operator=(const TRunDone&) = delete;
    ~TRunDone() { Sem->release(); }
    std::shared_ptr<QSemaphore> Sem;
};
QMutex GThreadLock; // guards TSearchThread::FGrep between the component and its thread
} // namespace

TSearchThread::TSearchThread(TFileGrep* grep) : FGrep(grep)
{
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

TSearchThread::~TSearchThread() = default;

void TSearchThread::Detach()
{
    FGrep = nullptr;
}

void TSearchThread::run()
{
    auto sem = std::make_shared<QSemaphore>(0);
    {
        QMutexLocker lock(&GThreadLock);
        TFileGrep* grep = FGrep;
        if (!grep) return;
        auto done = std::make_shared<TRunDone>(sem);
        QMetaObject::invokeMethod(
            grep, [grep, done] { grep->Execute(); }, Qt::QueuedConnection);
    }
    sem->acquire();
}

// ---------------------------------------------------------------------------------------------------
// The walk

namespace {

int Attributes(const char* name, const TEntryInfo& info)
{
    int a = 0;
    if (info.ReadOnly) a |= faReadOnly;
    if (name[0] == '.') a |= faHidden;
    if (info.IsDir)
        a |= faDirectory;
    else if (info.IsReg)
        a |= faArchive;
    else if (!info.IsLink)
        a |= faSysFile;
    return a;
}

// Closes its file when it goes out of scope.
struct TFileHandle
{
    int Fd = -1;
    ~TFileHandle() { Close(); }
    void Close()
    {
        if (Fd >= 0) close(Fd);
        Fd = -1;
    }
};

} // namespace

// One run of a component: the working values of the request and the depth-first walk.
class TGrepWalker
{
public:
    explicit TGrepWalker(TFileGrep* grep);
    // Walks every starting folder; false when the component was destroyed during the run.
    bool Run();

private:
    bool Gone() const { return !*FAlive; }
    bool Aborted() const { return Gone() || FGrep->Aborted(); }
    // Walks one folder, from its listing read ahead when one is given (the listings of its real
    // subfolders then come from the read-ahead too); false when the component was destroyed.
    // With `given`, the folder's listing taken from the index without opening it (dirFd is KLazyFd).
    bool Walk(int dirFd, const QString& path, const TFolderReadAhead::TNodeRef& node,
              TFolderListing* given = nullptr);
    // Walks a plain subfolder of the folder being walked from the index alone when the index's watch
    // vouches for it; false (nothing done) when it must be opened. `alive` is false when the component
    // was destroyed.
    bool WalkWatched(const QString& path, const TEntry& e, bool& alive);
    // The same for a plain subfolder whose listing the index vouches for by its stamp, read from the
    // folder's parent without opening the folder.
    bool WalkStamped(const QString& path, const TEntry& e, bool& alive);
    // The status of `name` in the folder being walked (not following a final link), looked up from the
    // nearest open folder of the current path without opening any folder; false when it cannot be.
    bool StatInFolder(const char* name, struct stat& st);
    // Walks a folder listed from memory (not opened), as a subfolder of the current frame.
    bool WalkUnopened(const QString& path, const TEntry& e, const struct stat& st, const TWalkGuard::TStep& step,
                      TFolderListing& listing, bool watched);
    // The handle of the folder being walked: a folder taken from the index is opened on first need
    // (from its parent's handle); -1 when it cannot be, or is no longer the folder the index described.
    int FolderFd(int dirFd) { return dirFd == KLazyFd ? FrameFd(FFrames.size() - 1) : dirFd; }
    int FrameFd(size_t i);
    static constexpr int KLazyFd = -2;
    // The folders on the current path, for FolderFd.
    struct TFrame
    {
        int Fd = -1;
        bool Own = false; // opened by FrameFd: closed when the walk leaves the folder
        const char* Name = nullptr; // in its parent's listing
        quint64 Dev = 0, Ino = 0;
        // Its listing is vouched for by its watch: so are its permissions since its subfolders were
        // watched (a change of them is reported), and they may be taken from memory.
        bool Watched = false;
    };
    std::vector<TFrame> FFrames;
    void PushFrame(int fd, const char* name, quint64 dev, quint64 ino, bool watched = false)
    {
        FFrames.push_back({fd, false, name, dev, ino, watched});
    }
    void PopFrame()
    {
        if (FFrames.back().Own) close(FFrames.back().Fd);
        FFrames.pop_back();
    }
    bool FWatchedWalk = false; // the starting folder is vouched for by its watch: listings from memory
    // The starting folder's listing is current by its stamp: its subfolders are checked by their stamps
    // from their parents and walked from memory where they match, opened only when needed.
    bool FStampWalk = false;
    std::string FStatPath; // scratch for StatInFolder
    // Decides one entry; false when the component was destroyed.
    bool Decide(int dirFd, const QString& path, const TEntry& e, TFolderListing& listing);
    // What the search does with an entry of a listing.
    TWant Want(const TEntry& e) const;
    // Whether an entry's facts pass the size, attribute and date tests.
    bool PassesFacts(const char* name, const TEntryInfo& info) const;
    // The test of a regular file of a content search (from the read-ahead when a helper has it);
    // `info`: the facts read with it.
    bool Tested(int dirFd, const TEntry& e, TFolderListing& listing, TEntryInfo& info);
    // The found string of an entry; nameAt and nameLength are set to the name's place in it (nameAt -1
    // when the string does not hold it).
    QString FoundString(const QString& path, const TEntry& e, const TEntryInfo& info, qsizetype& nameAt,
                        qsizetype& nameLength) const;
    QString DateText(qint64 ms) const;
    // A date text that does not show the time of day is the same for a whole local day: the days met
    // lately are kept with their bounds (ms since the epoch, end excluded).
    struct TDayText
    {
        qint64 From = 0, To = 0;
        QString Text;
    };
    bool FDateOnly = false;
    mutable TDayText FDays[64];

    TFileGrep* FGrep;
    std::shared_ptr<bool> FAlive;
    QStringList FDirs;
    std::vector<TFileMask> FMasks;
    std::optional<TContentScanner> FScanner;
    TContentOptions FOptions;
    bool FCaseSensitive = true;
    bool FFoldNames = false;
    // Whether an entry's name matches a mask (in folded form when accents are ignored).
    bool MaskMatches(const TFileMask& mask, const TEntry& e) const
    {
        if (!FFoldNames || e.Ascii) return mask.MatchesFolded(e.Key);
        return mask.MatchesFolded(TFileMask::MaskFold(TextFold::FoldName(e.Key)));
    }
    qint64 FBounds[6] = {0, 0, 0, 0, 0, 0}; // ms since the epoch; 0 = off
    bool FAnyBound = false;
    int FAttrMask = faAnyFile;
    qint64 FMinSize, FMaxSize;
    bool FRecurse;
    TGrepReturnValues FReturn;
    QChar FDelim;
    QString FDatePattern;
    std::vector<std::pair<dev_t, ino_t>> FPathIds; // folders on the current path: the cycle guard
    TWalkGuard FGuard;                             // folder links and pseudo file systems
    std::vector<char> FDirBuffer = std::vector<char>(64 * 1024);
    std::unique_ptr<TScanPool> FPool;             // content tests ahead of the walk
    std::unique_ptr<TFolderReadAhead> FReadAhead; // of the current starting folder
};

namespace {
std::atomic<int> GReadAheadFolders{64};

// The helpers that read folders ahead, and test contents ahead when they have no folder to read: one per
// core besides the walk's own (the walk reads the next folders and runs the next tests too whenever it
// catches up with them), at most four. More only switch between each other: separate testers beside the
// readers cost a content search of small files on two cores about a fifth more time.
int ReadAheadThreads()
{
    return std::clamp(int(std::thread::hardware_concurrency()) - 1, 1, 4);
}
} // namespace

void TFileGrep::SetReadAheadFolders(int folders)
{
    GReadAheadFolders = std::max(folders, 0);
}

int TFileGrep::ReadAheadFolders()
{
    return GReadAheadFolders;
}

TGrepWalker::TGrepWalker(TFileGrep* grep) : FGrep(grep), FAlive(grep->FAlive)
{
    // 1. content text: bytes of its UTF-8 form; a to z folded when case is ignored (by the scanner)
    FOptions.Documents = grep->FSearchDocuments;
    FOptions.IgnoreAccents = grep->FIgnoreAccents;
    if (FOptions.Documents) FOptions.Cache = &TTextCache::Shared();
    FOptions.Limits = grep->FDocumentLimits;
    if (!grep->FContent.isEmpty()) {
        if (FOptions.Any())
            FScanner.emplace(grep->FContent.toUtf8(), grep->FCaseSensitiveContent, FOptions);
        else
            FScanner.emplace(grep->FContent.toUtf8(), grep->FCaseSensitiveContent);
    }
    FCaseSensitive = grep->FCaseSensitiveContent;
    // 2. the masks, cut at every ";" as typed (folded when accents are ignored)
    FFoldNames = grep->FIgnoreAccents;
    for (const QString& m : grep->FFileMasks.split(QLatin1Char(';')))
        FMasks.emplace_back(FFoldNames ? TextFold::FoldName(m) : m);
    // 3. the starting folders
    FDirs = grep->FDirs.split(QLatin1Char(';'));
    // 4. the date bounds; a bound on or before 30 December 1899 00:00 (the zero date) is off
    const TGrepDateTime* values[6] = {&grep->FCreatedAfter,   &grep->FCreatedBefore, &grep->FAccessedAfter,
                                      &grep->FAccessedBefore, &grep->FModifiedAfter, &grep->FModifiedBefore};
    const qint64 zero = QDateTime(QDate(1899, 12, 30), QTime(0, 0)).toMSecsSinceEpoch();
    for (int i = 0; i < 6; ++i) {
        if (!grep->FLookForDates.contains(TGrepLookFor(i))) continue;
        const QDateTime dt = values[i]->DateTime();
        if (!dt.isValid()) continue;
        const qint64 ms = dt.toMSecsSinceEpoch();
        if (ms > zero) {
            FBounds[i] = ms;
            FAnyBound = true;
        }
    }
    // 5. the attribute mask
    const TFileGrepAttributes a = grep->FAttributes;
    if (a.contains(fmAnyfile))
        FAttrMask = faAnyFile;
    else
        FAttrMask = (a.contains(fmHidden) ? faHidden : 0) | (a.contains(fmSystem) ? faSysFile : 0) |
                    (a.contains(fmReadOnly) ? faReadOnly : 0) | (a.contains(fmArchive) ? faArchive : 0);
    // 6.
    FMinSize = grep->FMinSize;
    FMaxSize = grep->FMaxSize;
    FRecurse = grep->FRecurseSubDirs;
    FReturn = grep->FReturnValues;
    FDelim = grep->FReturnDelimiter;
    const TFormatSettings& fs = FormatSettings();
    FDatePattern = grep->FShortDates ? fs.ShortDateFormat : fs.LongDateFormat;
    // Whether the pattern shows the time of day: the first, middle and last moments of a day write alike.
    {
        const QDate day(2001, 2, 3);
        const QString first = FormatDateTime(FDatePattern, QDateTime(day, QTime(0, 0)));
        FDateOnly = first == FormatDateTime(FDatePattern, QDateTime(day, QTime(12, 34, 56, 789))) &&
                    first == FormatDateTime(FDatePattern, QDateTime(day, QTime(23, 59, 59, 999)));
    }
    FReturn.contains(rvLastModifiedDate);
}

bool TGrepWalker::Run()
{
    ReserveHandleRoom();
    FGuard.Begin(FDirs);
    for (const QString& dir : FDirs) {
        if (FGrep->FSearchThread && Aborted()) continue;
        if (Gone()) return false;
        // A blank piece (as in "a;;b" or a trailing ";") names no folder: it is skipped rather than
        // taken for the root of the file system.
        if (dir.isEmpty()) continue;
        const QString path = dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
        // Held by an object: the handle is closed however the walk ends (an event handler may throw).
        TFileHandle folder;
        folder.Fd = open(EncodeFileName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        FPathIds.clear();
        FGuard.StartFolder(dir, folder.Fd);
        while (!FFrames.empty())
            PopFrame();
        FWatchedWalk = false;
        FStampWalk = false;
        struct stat rootSt;
        if (folder.Fd >= 0 && fstat(folder.Fd, &rootSt) == 0) {
            FPathIds.emplace_back(rootSt.st_dev, rootSt.st_ino);
            PushFrame(folder.Fd, nullptr, quint64(rootSt.st_dev), quint64(rootSt.st_ino));
            // A tree its watches keep current is walked from memory: its listings come straight from the
            // index, and a folder is opened only when a file facts or content test needs it.
            FWatchedWalk = FGrep->FFolderIndex &&
                           FGrep->FFolderIndex->VouchedByWatch(quint64(rootSt.st_dev), quint64(rootSt.st_ino));
            FFrames.back().Watched = FWatchedWalk;
            // Not for a content search, whose reading of contents the helpers share.
            FStampWalk = !FWatchedWalk && !FScanner && FGrep->FFolderIndex &&
                         FGrep->FFolderIndex->Current(FolderStampOf(rootSt));
        } else {
            PushFrame(folder.Fd, nullptr, 0, 0);
        }
        struct TEndFrames
        {
            TGrepWalker& W;
            ~TEndFrames()
            {
                while (!W.FFrames.empty())
                    W.PopFrame();
            }
        } endFrames{*this};
        // The listings below the folder are read ahead on helper threads, which end (and let go of every
        // handle) however the walk ends.
        TFolderReadAhead::TNodeRef top;
        if (folder.Fd >= 0 && GReadAheadFolders > 0 && !FWatchedWalk && !FStampWalk) {
            // The helpers read the facts of the entries the walk will look at, and with a content text
            // test the regular files ahead.
            if (FScanner && !FPool)
                FPool = std::make_unique<TScanPool>(
                    FScanner->Text(), FCaseSensitive,
                    [this](const char* name, const TEntryInfo& info) { return PassesFacts(name, info); },
                    FOptions);
            FReadAhead = std::make_unique<TFolderReadAhead>(
                folder.Fd, size_t(GReadAheadFolders.load()), size_t(GReadAheadFolders.load()) * 4096,
                ReadAheadThreads(), [this](const TEntry& e) { return Want(e); }, FPool.get(),
                FGrep->FFolderIndex);
            top = FReadAhead->Root();
            if (!top) FReadAhead.reset();
        }
        struct TEndReadAhead
        {
            std::unique_ptr<TFolderReadAhead>& Reader;
            TFolderReadAhead::TNodeRef& Top;
            ~TEndReadAhead()
            {
                Top.reset();
                Reader.reset();
            }
        } endReadAhead{FReadAhead, top};
        if (!Walk(folder.Fd, path, top)) return false;
    }
    return true;
}

namespace {
// The path of a subfolder, made in one piece (a name takes at most one unit a byte).
QString SubfolderPath(const QString& path, const TEntry& e)
{
    QString sub;
    sub.reserve(path.size() + e.Len + 1);
    sub += path;
    if (e.Ascii)
        sub += QLatin1StringView(e.Raw, e.Len);
    else
        sub += e.Name();
    sub += QLatin1Char('/');
    return sub;
}
} // namespace

int TGrepWalker::FrameFd(size_t i)
{
    TFrame& f = FFrames[i];
    if (f.Fd != KLazyFd) return f.Fd;
    const int parent = i > 0 ? FrameFd(i - 1) : -1;
    int fd = parent >= 0 ? openat(parent, f.Name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY) : -1;
    if (fd >= 0) {
        struct stat st;
        if (fstat(fd, &st) != 0 || quint64(st.st_dev) != f.Dev || quint64(st.st_ino) != f.Ino) {
            close(fd);
            fd = -1;
        }
    }
    f.Fd = fd;
    f.Own = fd >= 0;
    return fd;
}

bool TGrepWalker::WalkWatched(const QString& path, const TEntry& e, bool& alive)
{
    alive = true;
    if (!FWatchedWalk || e.Type != DT_DIR || e.Ino == 0 || FFrames.empty()) return false;
    const TFrame& here = FFrames.back();
    if (here.Ino == 0 || !here.Watched) return false;
    const std::pair<dev_t, ino_t> id(dev_t(here.Dev), ino_t(e.Ino));
    if (std::find(FPathIds.begin(), FPathIds.end(), id) != FPathIds.end()) return false;
    TWalkGuard::TStep step;
    if (!FGuard.PlainStep(e.Raw, id, step)) return false;
    if (!step.Enter) return true; // not walked, as Step decides for it
    TFolderListing listing;
    if (!listing.ReadWatched(*FGrep->FFolderIndex, here.Dev, e.Ino, here.Ino,
                             [this](const TEntry& x) { return Want(x); }))
        return false;
    struct stat st = {};
    st.st_dev = id.first;
    st.st_ino = id.second;
    alive = WalkUnopened(path, e, st, step, listing, true);
    return true;
}

bool TGrepWalker::StatInFolder(const char* name, struct stat& st)
{
    size_t i = FFrames.size();
    while (i > 0 && FFrames[i - 1].Fd == KLazyFd)
        --i;
    if (i == 0 || FFrames[i - 1].Fd < 0) return false;
    const int fd = FFrames[i - 1].Fd;
    if (i == FFrames.size()) return fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
    FStatPath.clear();
    for (; i < FFrames.size(); ++i) {
        FStatPath += FFrames[i].Name;
        FStatPath += '/';
    }
    FStatPath += name;
    return fstatat(fd, FStatPath.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool TGrepWalker::WalkStamped(const QString& path, const TEntry& e, bool& alive)
{
    alive = true;
    if (!FStampWalk || e.Type != DT_DIR || FFrames.empty()) return false;
    const TFrame& here = FFrames.back();
    if (here.Ino == 0) return false;
    struct stat st;
    // A folder of another device (the top of a mount) is opened and decided as the live walk does.
    if (!StatInFolder(e.Raw, st) || !S_ISDIR(st.st_mode) || quint64(st.st_dev) != here.Dev) return false;
    const std::pair<dev_t, ino_t> id(st.st_dev, st.st_ino);
    if (std::find(FPathIds.begin(), FPathIds.end(), id) != FPathIds.end()) return false;
    TWalkGuard::TStep step;
    if (!FGuard.PlainStep(e.Raw, id, step)) return false;
    if (!step.Enter) return true; // not walked, as Step decides for it
    TFolderListing listing;
    if (!listing.ReadStamped(*FGrep->FFolderIndex, FolderStampOf(st), [this](const TEntry& x) { return Want(x); }))
        return false;
    alive = WalkUnopened(path, e, st, step, listing, false);
    return true;
}

bool TGrepWalker::WalkUnopened(const QString& path, const TEntry& e, const struct stat& st,
                               const TWalkGuard::TStep& step, TFolderListing& listing, bool watched)
{
    FPathIds.emplace_back(st.st_dev, st.st_ino);
    PushFrame(KLazyFd, e.Raw, quint64(st.st_dev), quint64(st.st_ino), watched);
    FGuard.Enter(step, st);
    const bool alive = Walk(KLazyFd, SubfolderPath(path, e), nullptr, &listing);
    FGuard.Leave(step);
    PopFrame();
    FPathIds.pop_back();
    return alive;
}

bool TGrepWalker::Walk(int dirFd, const QString& path, const TFolderReadAhead::TNodeRef& node,
                       TFolderListing* given)
{
    // 1. let the user interface breathe once per folder
    if (QCoreApplication::instance()) {
        QCoreApplication::processEvents();
        if (Gone()) return false;
    }
    // 2.
    if (FGrep->OnDirChange) {
        FGrep->OnDirChange(FGrep, path);
        if (Gone()) return false;
    }
    // The folder is read once (here or ahead of the walk); an unreadable folder has no entries.
    TFolderListing own;
    TFolderListing* listing = node ? &node->Listing : given;
    if (!listing) {
        own.Read(dirFd, FDirBuffer, [this](const TEntry& e) { return Want(e); }, true, FGrep->FFolderIndex);
        listing = &own;
    } else if (given && !given->Infos.empty()) {
        // Taken from memory: the facts of the entries the search looks at are read now, from the folder.
        const int fd = FolderFd(dirFd);
        if (fd >= 0) given->ReadFacts(fd, 0, given->Entries.size());
    }
    const std::vector<const TEntry*>& order = listing->Order;

    // 3. every mask in turn (with one mask, an entry matches it when the listing marked it wanted)
    const bool oneMask = FMasks.size() == 1 && dirFd != -1;
    for (const TFileMask& mask : FMasks) {
        for (const TEntry* e : order) {
            if (!(oneMask && !e->Dot ? e->Want != wNone : MaskMatches(mask, *e))) continue;
            if (Aborted()) return !Gone();
            if (FGrep->OnFileChange) {
                FGrep->OnFileChange(FGrep, e->Name());
                if (Gone()) return false;
            }
            if (!Decide(dirFd, path, *e, *listing)) return false;
        }
    }

    // 4. the subfolders, depth first
    if (Aborted() || !FRecurse) return !Gone();
    size_t nextChild = 0;
    for (const TEntry* e : order) {
        if (e->Dot) continue;
        bool maybeDir = e->Type == DT_DIR || e->Type == DT_LNK || e->Type == DT_UNKNOWN;
        if (maybeDir && !node) {
            bool alive = true;
            if (WalkWatched(path, *e, alive) || WalkStamped(path, *e, alive)) {
                if (!alive) return false;
                maybeDir = false;
            }
        }
        if (maybeDir) {
            const int realFd = FolderFd(dirFd);
            // A real subfolder of a folder read ahead comes from the read-ahead, open (or with the error
            // that kept it shut); the walk opens everything else itself.
            TFolderReadAhead::TNodeRef child;
            if (node && e->Type == DT_DIR && nextChild < node->Children.size())
                child = node->Children[nextChild++];
            TFileHandle own;
            int subFd = -1;
            if (child) {
                FReadAhead->Await(child);
                if (child->Dir)
                    subFd = child->Dir->Fd;
                else
                    errno = child->OpenError;
            } else {
                own.Fd = openat(realFd, e->Raw, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
                subFd = own.Fd;
            }
            if (subFd >= 0) {
                struct stat st;
                bool enter = fstat(subFd, &st) == 0;
                // A folder read ahead that has been removed since is skipped, as one that can no longer
                // be opened.
                if (enter && child && st.st_nlink == 0) enter = false;
                const std::pair<dev_t, ino_t> id(st.st_dev, st.st_ino);
                // Never enter a folder that is already on the current path (a link cycle).
                if (enter && std::find(FPathIds.begin(), FPathIds.end(), id) != FPathIds.end()) enter = false;
                TWalkGuard::TStep step;
                if (enter) {
                    step = FGuard.Step(realFd, path, e->Raw, e->Type, subFd, st);
                    enter = step.Enter;
                }
                bool alive = true;
                if (enter) {
                    FPathIds.push_back(id);
                    PushFrame(subFd, e->Raw, quint64(st.st_dev), quint64(st.st_ino));
                    FGuard.Enter(step, st);
                    alive = Walk(subFd, SubfolderPath(path, *e), child);
                    FGuard.Leave(step);
                    PopFrame();
                    FPathIds.pop_back();
                    if (child && alive) FReadAhead->Done(child);
                } else if (child) {
                    FReadAhead->Skip(child);
                }
                if (!alive) return false;
            } else {
                if (child) FReadAhead->Skip(child);
                if (e->Type == DT_DIR && errno != ENOENT && errno != ENOTDIR) {
                    // A folder that cannot be opened is still entered: it has no entries. One that has
                    // vanished since the listing is skipped.
                    PushFrame(-1, e->Raw, 0, 0);
                    const bool alive = Walk(-1, SubfolderPath(path, *e), nullptr);
                    PopFrame();
                    if (!alive) return false;
                }
            }
        }
        if (Aborted()) return !Gone();
    }
    return true;
}

TWant TGrepWalker::Want(const TEntry& e) const
{
    bool match = false;
    for (const TFileMask& mask : FMasks)
        if ((match = MaskMatches(mask, e))) break;
    if (!match) return wNone;
    if (!FScanner) return wFacts;
    // A content search reads the facts of a regular file with its content, and never finds a folder.
    if (e.Type == DT_REG) return wTest;
    return e.Type == DT_DIR ? wNoFacts : wFacts;
}

bool TGrepWalker::PassesFacts(const char* name, const TEntryInfo& info) const
{
    // 1. size
    if (info.Size < FMinSize || (FMaxSize != 0 && info.Size > FMaxSize)) return false;
    // 3. attributes: every requested one must be present
    if (FAttrMask != faAnyFile && (Attributes(name, info) & FAttrMask) != FAttrMask) return false;
    // 4. dates, inclusive bounds at full precision
    if (FAnyBound) {
        const qint64 t[6] = {info.CreatedMs,  info.CreatedMs,  info.AccessedMs,
                             info.AccessedMs, info.ModifiedMs, info.ModifiedMs};
        for (int i = 0; i < 6; ++i) {
            if (FBounds[i] == 0) continue;
            const bool after = (i % 2) == 0;
            if (after ? t[i] < FBounds[i] : t[i] > FBounds[i]) return false;
        }
    }
    return true;
}

bool TGrepWalker::Tested(int dirFd, const TEntry& e, TFolderListing& listing, TEntryInfo& info)
{
    // A test queued ahead serves the first look at its entry only: a later look (the entry matches a
    // further mask) reads the file again.
    std::shared_ptr<TScanJob> job;
    if (!listing.Jobs.empty()) job = std::move(listing.Jobs[size_t(&e - listing.Entries.data())]);
    if (job && !job->Claim()) {
        // A helper has taken it. While it is on it, the walk runs the next queued tests (it needs them
        // soon) rather than wait.
        while (FPool && !job->Ended() && FPool->RunNext(*FScanner)) {
        }
        return job->Result(info);
    }
    // Not started (the walk has it now, and nobody else waits for it): the walk tests the file itself.
    return TestFile(
        dirFd, e.Raw, *FScanner,
        [this](const char* name, const TEntryInfo& i) { return PassesFacts(name, i); }, info);
}

bool TGrepWalker::Decide(int dirFd, const QString& path, const TEntry& e, TFolderListing& listing)
{
    // 2. "." and ".." never pass (and have no file facts).
    if (e.Dot || dirFd == -1) return true;
    // The facts are those of the entry as it was read, as a directory search gives them: with the
    // folder's listing, or for a regular file of a content search, with its content. An entry that was
    // gone by then is not found.
    const TEntryInfo* info = &listing.Info(e);
    TEntryInfo tested;
    if (e.Want == wTest) {
        // 1., 3. to 6. on the file as it was opened once
        if (!Tested(FolderFd(dirFd), e, listing, tested)) return true;
        info = &tested;
    } else {
        if (e.Want == wNoFacts || !info->Ok) return true;
        // 1., 3. and 4.
        if (!PassesFacts(e.Raw, *info)) return true;
        // 5. folders are found only without a content text; 6. the content test, last
        if (FScanner && (info->IsDir || !info->IsReg || !FScanner->FileContains(FolderFd(dirFd), e.Raw)))
            return true;
    }
    qsizetype nameAt = -1, nameLength = 0;
    const QString found = FoundString(path, e, *info, nameAt, nameLength);
    const QStringView name = nameAt >= 0 ? QStringView(found).mid(nameAt, nameLength) : QStringView(e.Name());
    if (FGrep->OnFound) {
        // The same entry in binary form, for the handler only: withdrawn when it returns (or throws),
        // unless it destroyed the component.
        const TFoundFacts facts{path,
                                name,
                                info->Size,
                                info->CreatedMs,
                                info->AccessedMs,
                                info->ModifiedMs,
                                Attributes(e.Raw, *info)};
        struct TFactsShown
        {
            TFileGrep* Grep;
            const std::shared_ptr<bool>& Alive;
            ~TFactsShown()
            {
                if (*Alive) Grep->FFoundFacts = nullptr;
            }
        } shown{FGrep, FAlive};
        FGrep->FFoundFacts = &facts;
        FGrep->OnFound(FGrep, found);
        if (Gone()) return false;
    }
    if (QStringListModel* model = FGrep->FOutStringList.data()) {
        const int row = model->rowCount();
        if (model->insertRows(row, 1)) model->setData(model->index(row), found);
        if (Gone()) return false;
    }
    if (FGrep->FInternalFoundList) FGrep->FFoundList.append(found);
    return true;
}

QString TGrepWalker::DateText(qint64 ms) const
{
    if (!FDateOnly) return FormatDateTime(FDatePattern, QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime));
    const qint64 dayMs = 86400000;
    TDayText& known = FDays[size_t((ms >= 0 ? ms / dayMs : (ms + 1) / dayMs - 1) & 63)];
    if (ms >= known.From && ms < known.To) return known.Text;
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
    const QDate day = local.date();
    known.Text = FormatDateTime(FDatePattern, local);
    known.From = QDateTime(day, QTime(0, 0)).toMSecsSinceEpoch();
    known.To = QDateTime(day.addDays(1), QTime(0, 0)).toMSecsSinceEpoch();
    // A day whose bounds the time zone makes odd (a clock change at midnight) is not kept.
    if (!(ms >= known.From && ms < known.To)) known.From = known.To = 0;
    return known.Text;
}

QString TGrepWalker::FoundString(const QString& path, const TEntry& e, const TEntryInfo& info,
                                 qsizetype& nameAt, qsizetype& nameLength) const
{
    // Its pieces first, then the string written in one piece at its exact length: appending each piece
    // costs more than the text it copies. A plain ASCII name goes in straight from its bytes.
    const bool dir = FReturn.contains(rvDir), file = FReturn.contains(rvFilename),
               size = FReturn.contains(rvSize);
    const bool rawName = file && e.Ascii;
    const QString* decoded = file && !rawName ? &e.Name() : nullptr;
    char digits[24];
    const qsizetype digitCount =
        size ? qsizetype(std::to_chars(digits, digits + sizeof digits, info.Size).ptr - digits) : 0;
    QString dates[3];
    int dateCount = 0;
    if (FReturn.contains(rvCreateDate)) dates[dateCount++] = DateText(info.CreatedMs);
    if (FReturn.contains(rvLastAccessDate)) dates[dateCount++] = DateText(info.AccessedMs);
    if (FReturn.contains(rvLastModifiedDate)) dates[dateCount++] = DateText(info.ModifiedMs);
    char attrs[6];
    int attrCount = 0;
    if (FReturn.contains(rvAttr)) {
        const int a = Attributes(e.Raw, info);
        for (const auto& [bit, letter] :
             {std::pair{faReadOnly, 'r'}, std::pair{faArchive, 'a'}, std::pair{faSysFile, 's'},
              std::pair{faVolumeID, 'v'}, std::pair{faDirectory, 'd'}, std::pair{faHidden, 'h'}})
            if (a & bit) attrs[attrCount++] = letter;
    }

    const qsizetype nameSize = !file ? 0 : rawName ? e.Len : decoded->size();
    qsizetype length =
        (dir ? path.size() + 1 : 0) + (file ? nameSize + 1 : 0) + (size ? digitCount + 1 : 0) + attrCount;
    for (int i = 0; i < dateCount; ++i)
        length += dates[i].size() + 1;
    QString s(length, Qt::Uninitialized);
    char16_t* const begin = reinterpret_cast<char16_t*>(s.data());
    char16_t* out = begin;
    const auto text = [&out](QStringView t) {
        std::copy_n(t.utf16(), t.size(), out);
        out += t.size();
    };
    const auto latin1 = [&out](const char* p, qsizetype n) {
        for (qsizetype i = 0; i < n; ++i)
            *out++ = char16_t((unsigned char)p[i]);
    };
    const char16_t delim = FDelim.unicode();
    if (dir) {
        text(path);
        *out++ = delim;
    }
    if (file) {
        nameAt = out - begin;
        if (rawName)
            latin1(e.Raw, e.Len);
        else
            text(*decoded);
        nameLength = nameSize;
        *out++ = delim;
    }
    if (size) {
        latin1(digits, digitCount);
        *out++ = delim;
    }
    for (int i = 0; i < dateCount; ++i) {
        text(dates[i]);
        *out++ = delim;
    }
    latin1(attrs, attrCount);
    Q_ASSERT(out - begin == length);
    return s;
}

// ---------------------------------------------------------------------------------------------------
// TFileGrep

TFileGrep::TFileGrep(QObject* owner) : QObject(owner) {}

TFileGrep::~TFileGrep()
{
    Cancel();
    *FAlive = false; // a run still on the stack stops at once without touching this object
    QMutexLocker lock(&GThreadLock);
    if (TSearchThread* t = FSearchThread.data()) t->Detach();
}

void TFileGrep::SetThreadPriority(TThreadPriority v)
{
    if (v == FThreadPriority) return;
    FThreadPriority = v;
    if (TSearchThread* t = FSearchThread.data())
        if (t->isRunning()) t->setPriority(QThread::Priority(int(v)));
}

bool TFileGrep::Aborted() const
{
    if (FSearchThread && FSearchThread->isInterruptionRequested()) return true;
    // The closing flag stays set once an application object has gone: only a live one counts.
    return FCancel || (QCoreApplication::instance() && QCoreApplication::closingDown());
}

void TFileGrep::Cancel()
{
    FCancel = true;
    if (TSearchThread* t = FSearchThread.data()) t->requestInterruption();
}

void TFileGrep::Start()
{
    if (FSearchThread || FRunning) return;
    FFoundList.clear();
    // Without an application object there is no event loop to hand the run to: run it now.
    if (!FThreadedSearch || !QCoreApplication::instance()) {
        Execute();
        return;
    }
    auto* t = new TSearchThread(this);
    FSearchThread = t;
    t->start(QThread::Priority(int(FThreadPriority)));
}

void TFileGrep::ReleaseSearchThread()
{
    if (TSearchThread* t = FSearchThread.data()) {
        t->requestInterruption();
        FSearchThread = nullptr;
    }
}

void TFileGrep::Execute()
{
    if (FRunning) return;
    FRunning = true;
    std::shared_ptr<bool> alive = FAlive;
    try {
        {
            TGrepWalker walker(this);
            if (!walker.Run()) return; // destroyed during the run
        }
        ReleaseSearchThread();
        const bool cancelled = FCancel;
        if (cancelled) {
            if (OnCancel) OnCancel(this);
        } else if (OnFinished) {
            OnFinished(this);
        }
    } catch (...) {
        // An event handler threw: the run is over all the same, and the next Start must work.
        if (*alive) {
            ReleaseSearchThread();
            FCancel = false;
            FRunning = false;
        }
        throw;
    }
    if (!*alive) return;
    FCancel = false;
    FRunning = false;
    if (OnEnd) OnEnd(this);
}
