// The program's file-operation service behind ShellFileOpe: copy, move, rename and delete of files and
// folders with the options of FileOpe.h.
//
// Safety rules:
// - a file is copied into a temporary file beside its target, which takes the target's name only when
//   every byte, the permissions and the modification time are written; a failure removes it;
// - a file that is replaced goes to the trash (with sfAllowUndo) only once its replacement is ready,
//   and comes back when the replacement cannot be put in place;
// - a move across file systems is a copy, flushed to disk, then the removal of the source; when the
//   source cannot be removed the copy is taken back;
// - a source that another program holds locked (a write lock, or an exclusive whole-file lock) is left
//   alone.
#include "FileService.h"
#include "DirState.h"
#include "FileOpe.h"

#include "FileNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

namespace {
std::function<bool(const QString&, qint64)> g_WriteFault;
std::function<void()> g_BlockHook;

constexpr qsizetype CopyBlock = 1 << 20;

QByteArray Enc(const QString& path)
{
    return EncodeFileName(path);
}

// The answers of look-ups kept while a TFileLookupScope is open (see FileService.h): a handful of names
// per item, so a short list searched in order.
struct TLookupMemo
{
    struct Entry
    {
        QString path;
        bool follow;
        bool found;
        struct stat st;
    };
    bool on = false;
    std::vector<Entry> entries;
};
thread_local TLookupMemo g_Memo;

// Stops answering from kept look-ups (the service is about to change something on disk).
void StopLookupMemo()
{
    g_Memo.on = false;
    g_Memo.entries.clear();
}

bool LookUp(const QString& path, struct stat& st, bool follow)
{
    if (g_Memo.on)
        for (const TLookupMemo::Entry& e : g_Memo.entries)
            if (e.follow == follow && e.path == path) {
                if (e.found) st = e.st;
                return e.found;
            }
    const QByteArray name = Enc(path);
    const bool found = (follow ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st)) == 0;
    if (g_Memo.on) {
        TLookupMemo::Entry e{path, follow, found, {}};
        if (found) e.st = st;
        g_Memo.entries.push_back(e);
    }
    return found;
}

bool LStat(const QString& path, struct stat& st)
{
    return LookUp(path, st, false);
}
bool Stat(const QString& path, struct stat& st)
{
    return LookUp(path, st, true);
}
bool Exists(const QString& path)
{
    struct stat st;
    return LStat(path, st);
}
bool IsDir(const QString& path)
{
    struct stat st;
    return Stat(path, st) && S_ISDIR(st.st_mode);
}

QString StripSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}
QString ParentOf(const QString& path)
{
    const qsizetype at = path.lastIndexOf(u'/');
    if (at <= 0) return QStringLiteral("/");
    return path.left(at);
}
QString NameOf(const QString& path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}
QString Join(const QString& folder, const QString& name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}
bool HasWildcard(const QString& name)
{
    return name.contains(u'*') || name.contains(u'?');
}

// An absolute, clean path without trailing "/" (the root stays "/").
QString AbsPath(const QString& path)
{
    QString p = path.trimmed().isEmpty() ? QString() : path;
    if (p.isEmpty()) return p;
    if (!p.startsWith(u'/')) p = QDir::currentPath() + u'/' + p;
    return StripSlash(QDir::cleanPath(p));
}

// The names in `folder`, without "." and ".."; false when it cannot be listed.
bool ListEntryNames(const QString& folder, QStringList& names)
{
    names.clear();
    DIR* dir = ::opendir(Enc(folder).constData());
    if (!dir) return false;
    while (dirent* e = ::readdir(dir)) {
        const QString name = DecodeFileName(e->d_name, qsizetype(strlen(e->d_name)));
        if (name != u"." && name != u"..") names << name;
    }
    ::closedir(dir);
    return true;
}

// Entries of `folder` (name order) that match `mask`; folders too unless filesOnly.
QStringList MatchingEntries(const QString& folder, const QString& mask, bool filesOnly)
{
    QStringList all, names;
    ListEntryNames(folder, all);
    const TFileMask m(mask);
    for (const QString& name : std::as_const(all))
        if (m.Matches(name) && !(filesOnly && IsDir(Join(folder, name)))) names << name;
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return CompareEntryNames(a, b) < 0; });
    QStringList paths;
    for (const QString& n : names)
        paths << Join(folder, n);
    return paths;
}

// What one operation did, so that a failure can take it back.
class TJournal
{
public:
    void CreatedFile(const QString& path) { FSteps.push_back({Step::File, path, {}}); }
    void CreatedDir(const QString& path) { FSteps.push_back({Step::Dir, path, {}}); }
    void Trashed(const QString& original, const QString& inTrash)
    {
        FSteps.push_back({Step::Trash, original, inTrash});
    }
    void Moved(const QString& from, const QString& to) { FSteps.push_back({Step::Move, to, from}); }
    // Takes over the steps of another journal (they are taken back after this one's earlier steps).
    void Append(TJournal& other)
    {
        FSteps.insert(FSteps.end(), other.FSteps.begin(), other.FSteps.end());
        other.FSteps.clear();
    }

    void Rollback()
    {
        for (auto it = FSteps.rbegin(); it != FSteps.rend(); ++it) {
            switch (it->kind) {
            case Step::File:
                ::unlink(Enc(it->path).constData());
                break;
            case Step::Dir:
                ::rmdir(Enc(it->path).constData());
                break;
            case Step::Move:
                ::rename(Enc(it->path).constData(), Enc(it->other).constData());
                break;
            case Step::Trash:
                RestoreFromTrash(it->path, it->other);
                break;
            }
        }
        FSteps.clear();
    }

    static void RestoreFromTrash(const QString& original, const QString& inTrash)
    {
        if (inTrash.isEmpty() || Exists(original)) return;
        if (::rename(Enc(inTrash).constData(), Enc(original).constData()) != 0) return;
        // The trash keeps the item's description beside it: files/NAME <-> info/NAME.trashinfo.
        const QString trashRoot = ParentOf(ParentOf(inTrash));
        ::unlink(Enc(trashRoot + QStringLiteral("/info/") + NameOf(inTrash) + QStringLiteral(".trashinfo"))
                     .constData());
    }

private:
    struct Step
    {
        enum Kind
        {
            File,
            Dir,
            Trash,
            Move
        } kind;
        QString path;
        QString other;
    };
    std::vector<Step> FSteps;
};

// Sends an existing entry to the trash; false when the trash cannot take it.
bool Trash(const QString& path, TJournal& journal)
{
    QString inTrash;
    if (!MoveToTrash(path, &inTrash)) return false;
    journal.Trashed(path, inTrash);
    return true;
}

// True when another program holds the file locked against readers: a write lock on any part of it or an
// exclusive whole-file lock. Our own shared locks are released when `fd` is closed.
bool HeldLocked(int fd)
{
    struct flock fl = {};
    fl.l_type = F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    if (::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK) return true;
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) return true;
    return false;
}

bool IsSourceLocked(const QString& path)
{
    const int fd = ::open(Enc(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false; // a move does not need to read it
    struct stat st;
    const bool locked = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && HeldLocked(fd);
    ::close(fd);
    return locked;
}

bool WriteAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// Puts the finished temporary file `tmp` under the name `target`. An existing target is replaced: sent
// to the trash first with toTrash, else replaced in one step.
bool PlaceFile(const QString& tmp, const QString& target, bool replace, bool toTrash, TJournal& journal)
{
    struct stat st;
    if (LStat(target, st)) {
        if (!replace || S_ISDIR(st.st_mode)) return false;
        if (toTrash && !Trash(target, journal)) return false;
    }
    if (::rename(Enc(tmp).constData(), Enc(target).constData()) != 0) return false;
    journal.CreatedFile(target);
    return true;
}

// Unnamed files (O_TMPFILE) get a name through their /proc/self/fd link: both must be available.
bool UnnamedFilesLinkable()
{
    static const bool available = ::access("/proc/self/fd", X_OK) == 0;
    return available;
}

bool LinkUnnamed(int fd, const QString& target)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    return ::linkat(AT_FDCWD, link, AT_FDCWD, Enc(target).constData(), AT_SYMLINK_FOLLOW) == 0;
}

// Copies the content, the permissions and the times of the regular file `src` to `target`. targetFree:
// the caller has just found no entry of that name (a name taken since then makes the final link fail, so
// nothing is replaced on that word).
bool CopyRegularFile(const QString& src, const QString& target, bool replace, bool toTrash, bool flush,
                     TJournal& journal, bool targetFree = false)
{
    const int in = ::open(Enc(src).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    struct stat st;
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode) || HeldLocked(in)) {
        ::close(in);
        return false;
    }
    // When the name is free, the copy is written to an unnamed file of the destination folder that gets
    // its name in one step once complete: one new folder entry instead of a temporary one renamed.
    int out = -1;
    struct stat tst;
    if ((targetFree || !LStat(target, tst)) && UnnamedFilesLinkable())
        out = ::open(Enc(ParentOf(target)).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    const bool unnamed = out >= 0;
    QByteArray tmpName;
    if (!unnamed) {
        tmpName = Enc(Join(ParentOf(target), QStringLiteral(".vosk-copy-XXXXXX")));
        out = ::mkostemp(tmpName.data(), O_CLOEXEC);
        if (out < 0) {
            ::close(in);
            return false;
        }
    }
    bool ok = true;
    QByteArray buffer;
    qint64 written = 0;
    // The kernel copies the blocks itself when it can (no trip through this process's memory); a file
    // system that cannot do it for these two files gets plain reads and writes, and so does a file that
    // claims to be empty (files of pseudo file systems show a size of 0).
    bool inKernel = st.st_size > 0;
    while (ok) {
        if (g_WriteFault && written < st.st_size && !g_WriteFault(target, written)) {
            errno = ENOSPC;
            ok = false;
            break;
        }
        ssize_t n;
        if (inKernel) {
            n = ::copy_file_range(in, nullptr, out, nullptr, size_t(CopyBlock), 0);
            if (n < 0 && written == 0 &&
                (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP ||
                 errno == EPERM)) {
                inKernel = false;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                ok = false;
                break;
            }
        } else {
            if (buffer.isEmpty()) buffer = QByteArray(CopyBlock, Qt::Uninitialized);
            n = ::read(in, buffer.data(), size_t(buffer.size()));
            if (n < 0) {
                if (errno == EINTR) continue;
                ok = false;
                break;
            }
            if (n > 0) ok = WriteAll(out, buffer.constData(), n);
        }
        if (n == 0) break;
        written += n;
        if (g_BlockHook) g_BlockHook();
    }
    if (ok) ok = ::fchmod(out, st.st_mode & 0777) == 0;
    if (ok) {
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ok = ::futimens(out, times) == 0;
    }
    if (ok && flush) ok = ::fsync(out) == 0;
    if (unnamed) {
        // A name taken meanwhile makes the link fail: nothing is replaced without the rules above.
        if (ok) ok = LinkUnnamed(out, target);
        if (ok) journal.CreatedFile(target);
        if (::close(out) != 0) ok = false;
        ::close(in);
        return ok;
    }
    if (::close(out) != 0) ok = false;
    ::close(in);
    if (ok) ok = PlaceFile(DecodeFileName(tmpName), target, replace, toTrash, journal);
    if (!ok) ::unlink(tmpName.constData());
    return ok;
}

bool CopySymlink(const QString& src, const QString& target, bool replace, bool toTrash, TJournal& journal)
{
    QByteArray link(4096, Qt::Uninitialized);
    const ssize_t n = ::readlink(Enc(src).constData(), link.data(), size_t(link.size()));
    if (n < 0 || n >= link.size()) return false;
    link.truncate(n);
    struct stat st;
    if (LStat(target, st)) {
        if (!replace || S_ISDIR(st.st_mode)) return false;
        if (toTrash) {
            if (!Trash(target, journal)) return false;
        } else if (::unlink(Enc(target).constData()) != 0) {
            return false;
        }
    }
    if (::symlink(link.constData(), Enc(target).constData()) != 0) return false;
    journal.CreatedFile(target);
    return true;
}

bool CopyTree(const QString& src, const QString& target, bool toTrash, bool flush, TJournal& journal);

// Copies one entry of a folder being copied (symbolic links are copied as links).
bool CopyEntry(const QString& src, const QString& target, bool toTrash, bool flush, TJournal& journal)
{
    struct stat st;
    if (!LStat(src, st)) return false;
    if (S_ISLNK(st.st_mode)) return CopySymlink(src, target, true, toTrash, journal);
    if (S_ISDIR(st.st_mode)) return CopyTree(src, target, toTrash, flush, journal);
    if (S_ISREG(st.st_mode)) return CopyRegularFile(src, target, true, toTrash, flush, journal);
    return false; // devices, pipes and sockets cannot be copied
}

// Copies a folder with its content into `target`, merging with a folder already there.
bool CopyTree(const QString& src, const QString& target, bool toTrash, bool flush, TJournal& journal)
{
    struct stat st;
    if (!Stat(src, st) || !S_ISDIR(st.st_mode)) return false;
    struct stat tst;
    if (LStat(target, tst)) {
        if (!S_ISDIR(tst.st_mode)) return false;
    } else {
        if (::mkdir(Enc(target).constData(), 0700) != 0) return false;
        journal.CreatedDir(target);
    }
    QStringList names;
    if (!ListEntryNames(src, names)) return false;
    for (const QString& name : names)
        if (!CopyEntry(Join(src, name), Join(target, name), toTrash, flush, journal)) return false;
    ::chmod(Enc(target).constData(), st.st_mode & 0777);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::utimensat(AT_FDCWD, Enc(target).constData(), times, 0);
    return true;
}

// Removes a folder with its content; false at the first entry that cannot be removed.
bool RemoveTree(const QString& path)
{
    struct stat st;
    if (!LStat(path, st)) return false;
    if (!S_ISDIR(st.st_mode)) return ::unlink(Enc(path).constData()) == 0;
    QStringList names;
    if (!ListEntryNames(path, names)) return false;
    for (const QString& name : names)
        if (!RemoveTree(Join(path, name))) return false;
    return ::rmdir(Enc(path).constData()) == 0;
}

// Every folder of the tree lets its entries be removed (checked before a move across file systems
// removes the source, so that a refusal is found before anything is copied).
bool TreeRemovable(const QString& path)
{
    if (::access(Enc(ParentOf(path)).constData(), W_OK | X_OK) != 0) return false;
    struct stat st;
    if (!LStat(path, st) || !S_ISDIR(st.st_mode)) return true;
    QStringList names;
    if (!ListEntryNames(path, names)) return false;
    for (const QString& name : names)
        if (!TreeRemovable(Join(path, name))) return false;
    return true;
}

// Creates `folder` with its missing parents, each recorded in the journal.
bool MakePath(const QString& folder, TJournal& journal)
{
    if (folder.isEmpty()) return false;
    if (IsDir(folder)) return true;
    if (Exists(folder)) return false;
    if (!MakePath(ParentOf(folder), journal)) return false;
    StopLookupMemo();
    if (::mkdir(Enc(folder).constData(), 0777) != 0) return IsDir(folder);
    journal.CreatedDir(folder);
    return true;
}

// "name (2).ext", "name (3).ext" ... : the first free name beside `target`.
QString CollisionName(const QString& target)
{
    const QString folder = ParentOf(target);
    const QString name = NameOf(target);
    qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0 || IsDir(target)) dot = name.size();
    const QString base = name.left(dot);
    const QString ext = name.mid(dot);
    for (int n = 2;; ++n) {
        const QString candidate = Join(folder, base + QStringLiteral(" (%1)").arg(n) + ext);
        if (!Exists(candidate)) return candidate;
    }
}

// srcIsDir: the source is a folder (or a link to one); targetFree: no entry of the target's name was found.
bool CopyOne(const QString& src, bool srcIsDir, const QString& target, bool targetFree, bool toTrash,
             TJournal& journal)
{
    if (srcIsDir) return CopyTree(src, target, toTrash, false, journal);
    return CopyRegularFile(src, target, true, toTrash, false, journal, targetFree);
}

// What the caller already knows about a move's entries (each pointer may be null: looked up then).
struct TMoveKnown
{
    const struct stat* Src = nullptr;    // lstat of the source
    const struct stat* Target = nullptr; // lstat of the target, when it exists
    bool TargetFree = false;             // no entry of the target's name was found
    const struct stat* Folder = nullptr; // stat of the target's folder
};

bool MoveOne(const QString& src, const QString& target, bool toTrash, TJournal& journal,
             const TMoveKnown& known = {});

// Moves the content of folder `src` into the existing folder `target`, then removes `src`.
bool MergeFolder(const QString& src, const QString& target, bool toTrash, TJournal& journal)
{
    QStringList names;
    if (!ListEntryNames(src, names)) return false;
    for (const QString& name : names) {
        TJournal one; // each entry is moved whole or not at all
        if (!MoveOne(Join(src, name), Join(target, name), toTrash, one)) {
            one.Rollback();
            return false;
        }
    }
    return ::rmdir(Enc(src).constData()) == 0;
}

// Renames `from` to `to`. mustBeFree: `to` was found free, and a file that takes that name meanwhile is
// not replaced (the rename fails with EEXIST) where the file system can tell.
bool RenameEntry(const QString& from, const QString& to, bool mustBeFree)
{
    const QByteArray a = Enc(from), b = Enc(to);
    if (mustBeFree) {
        if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0) return true;
        if (errno != EINVAL && errno != ENOSYS) return false;
    }
    return ::rename(a.constData(), b.constData()) == 0;
}

bool MoveOne(const QString& src, const QString& target, bool toTrash, TJournal& journal,
             const TMoveKnown& known)
{
    struct stat st;
    if (known.Src)
        st = *known.Src;
    else if (!LStat(src, st))
        return false;
    const bool isDir = S_ISDIR(st.st_mode);
    if (S_ISREG(st.st_mode) && IsSourceLocked(src)) return false;
    struct stat tst;
    bool targetExists;
    if (known.Target) {
        tst = *known.Target;
        targetExists = true;
    } else {
        targetExists = !known.TargetFree && LStat(target, tst);
    }
    if (targetExists) {
        if (isDir && S_ISDIR(tst.st_mode)) return MergeFolder(src, target, toTrash, journal);
        if (isDir || S_ISDIR(tst.st_mode)) return false;
    }
    // Same file system: one rename. The replaced file goes to the trash first and comes back when the
    // rename fails.
    struct stat pst;
    if (known.Folder) pst = *known.Folder;
    const bool sameFs = (known.Folder || Stat(ParentOf(target), pst)) && pst.st_dev == st.st_dev;
    if (sameFs) {
        TJournal replaced;
        if (targetExists && toTrash && !Trash(target, replaced)) return false;
        if (RenameEntry(src, target, !targetExists)) {
            journal.Append(replaced);
            journal.Moved(src, target);
            return true;
        }
        const int err = errno;
        replaced.Rollback();
        if (err != EXDEV) return false;
    }

    // Another file system: copy (flushed to disk), then remove the source.
    if (!TreeRemovable(src)) return false;
    TJournal copy;
    bool ok;
    if (S_ISLNK(st.st_mode))
        ok = CopySymlink(src, target, true, toTrash, copy);
    else if (isDir)
        ok = !targetExists && CopyTree(src, target, toTrash, true, copy);
    else if (S_ISREG(st.st_mode))
        ok = CopyRegularFile(src, target, true, toTrash, true, copy);
    else
        ok = false;
    if (!ok) {
        copy.Rollback();
        return false;
    }
    if (!isDir) {
        if (::unlink(Enc(src).constData()) != 0) {
            copy.Rollback();
            return false;
        }
        journal.Append(copy);
        return true;
    }
    // A folder: the complete copy stays even when some source entry refuses to go, so nothing is lost.
    return RemoveTree(src);
}

bool DeleteOne(const QString& path, bool toTrash)
{
    if (toTrash) return MoveToTrash(path);
    return RemoveTree(path);
}
} // namespace

bool FileServiceExistingFile(const QString& name)
{
    const QString path = AbsPath(name);
    if (path.isEmpty()) return false;
    if (HasWildcard(NameOf(path))) {
        const QStringList found = MatchingEntries(ParentOf(path), NameOf(path), false);
        return !found.isEmpty() && !IsDir(found.first());
    }
    // A link that leads nowhere is still an entry of its folder (a search lists it): it is there to copy,
    // move or put in the trash as a link.
    struct stat st;
    if (Stat(path, st)) return !S_ISDIR(st.st_mode);
    return LStat(path, st) && S_ISLNK(st.st_mode);
}

bool FileServiceExistingFolder(const QString& name)
{
    const QString path = AbsPath(name);
    return !path.isEmpty() && !HasWildcard(NameOf(path)) && IsDir(path);
}

TFileLookupScope::TFileLookupScope() : FOwner(!g_Memo.on)
{
    if (FOwner) g_Memo.on = true;
}

TFileLookupScope::~TFileLookupScope()
{
    End();
}

void TFileLookupScope::End()
{
    if (FOwner) StopLookupMemo();
    FOwner = false;
}

TEntryKind FileServiceEntryKind(const QString& name)
{
    const QString path = AbsPath(name);
    if (path.isEmpty()) return ekNone;
    if (HasWildcard(NameOf(path))) return FileServiceExistingFile(path) ? ekFile : ekNone;
    struct stat st;
    if (!Stat(path, st)) return ekNone;
    return S_ISDIR(st.st_mode) ? ekFolder : ekFile;
}

void FileServiceRestoreFromTrash(const QString& original, const QString& inTrash)
{
    TJournal::RestoreFromTrash(original, inTrash);
}

bool FileServiceSameFile(const QString& a, const QString& b)
{
    const QString pa = AbsPath(a), pb = AbsPath(b);
    if (pa.isEmpty() || pb.isEmpty()) return false;
    if (pa == pb) return true;
    struct stat sa, sb;
    return Stat(pa, sa) && Stat(pb, sb) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool FileServiceMakePath(const QString& folder)
{
    TJournal journal;
    return MakePath(AbsPath(folder), journal);
}

QString FileServiceAbsPath(const QString& path)
{
    return AbsPath(path);
}

void SetFileOpeWriteFault(std::function<bool(const QString& target, qint64 written)> fault)
{
    g_WriteFault = std::move(fault);
}

void SetFileOpeBlockHook(std::function<void()> hook)
{
    g_BlockHook = std::move(hook);
}

bool FileServiceSourceLocked(const QString& path)
{
    return IsSourceLocked(AbsPath(path));
}

bool ShellFileOpe(const QString& source, const QString& dest, TShellOpeKind kind, TShellOptions options)
{
    try {
        const QString src = AbsPath(source);
        if (src.isEmpty()) return false;
        const bool toTrash = options.testFlag(sfAllowUndo);
        const bool pattern = HasWildcard(NameOf(src));
        QStringList sources;
        // Each entry is looked up once here; the steps below work from what was found.
        struct stat srcSt;
        if (pattern) {
            if (kind == soRename) return false;
            sources = MatchingEntries(ParentOf(src), NameOf(src), options.testFlag(sfFilesOnly));
        } else if (LStat(src, srcSt)) {
            sources << src;
        }
        if (sources.isEmpty()) return false;

        if (kind == soDelete) {
            StopLookupMemo();
            for (const QString& s : sources)
                if (!DeleteOne(s, toTrash)) return false;
            return true;
        }

        const QString dst = AbsPath(dest);
        if (dst.isEmpty()) return false;
        // The destination is a folder (links followed) unless it is renamed to.
        struct stat dstSt;
        bool dstLooked = false, dstExists = false, intoFolder = false;
        if (kind != soRename) {
            if (pattern || dest.endsWith(u'/')) {
                intoFolder = true;
            } else {
                dstExists = LStat(dst, dstSt);
                dstLooked = true;
                intoFolder = dstExists && (S_ISDIR(dstSt.st_mode) || (S_ISLNK(dstSt.st_mode) && IsDir(dst)));
            }
        }
        for (const QString& s : sources) {
            TJournal journal;
            struct stat sst = srcSt;
            if (pattern && !LStat(s, sst)) return false;
            QString target = intoFolder ? Join(dst, NameOf(s)) : dst;
            struct stat tst;
            bool targetExists;
            if (!intoFolder && dstLooked) {
                tst = dstSt;
                targetExists = dstExists;
            } else {
                targetExists = LStat(target, tst);
            }
            // The same entry: the same name, or two names of one file.
            const bool same =
                target == s || (targetExists && tst.st_dev == sst.st_dev && tst.st_ino == sst.st_ino);
            if (same) {
                if (kind != soCopy || !options.testFlag(sfRenameOnCollision)) return false;
                target = CollisionName(target);
                targetExists = false;
            } else if (options.testFlag(sfRenameOnCollision) && targetExists) {
                target = CollisionName(target);
                targetExists = false;
            }
            const bool srcIsDir = S_ISDIR(sst.st_mode) || (S_ISLNK(sst.st_mode) && IsDir(s));
            // A folder never goes into itself or one of its own subfolders.
            if (srcIsDir && (target == s || target.startsWith(Join(s, QString())))) return false;
            const QString folder = ParentOf(target);
            struct stat fst;
            const bool folderKnown = Stat(folder, fst) && S_ISDIR(fst.st_mode);
            // From here on the entries change.
            StopLookupMemo();
            if (!folderKnown) {
                if (kind == soRename || !MakePath(folder, journal)) {
                    journal.Rollback();
                    return false;
                }
            }
            TMoveKnown known;
            known.Src = &sst;
            known.Target = targetExists ? &tst : nullptr;
            known.TargetFree = !targetExists;
            known.Folder = folderKnown ? &fst : nullptr;
            if (kind == soCopy ? !CopyOne(s, srcIsDir, target, !targetExists, toTrash, journal)
                               : !MoveOne(s, target, toTrash, journal, known)) {
                journal.Rollback();
                return false;
            }
        }
        return true;
    } catch (...) {
        return false;
    }
}
