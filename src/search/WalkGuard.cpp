#include "WalkGuard.h"

#include "FileNames.h"

#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

qint64 CreationTimeMs(const struct statx& sx)
{
    const struct statx_timestamp& t =
        (sx.stx_mask & STATX_BTIME) && (sx.stx_btime.tv_sec != 0 || sx.stx_btime.tv_nsec != 0) ? sx.stx_btime
                                                                                               : sx.stx_mtime;
    return qint64(t.tv_sec) * 1000 + qint64(t.tv_nsec) / 1000000;
}

bool IsPseudoFileSystemType(const QByteArray& type)
{
    static const char* const Types[] = {"proc",        "sysfs",    "devtmpfs", "devpts",     "cgroup",
                                        "cgroup2",     "debugfs",  "tracefs",  "securityfs", "pstore",
                                        "bpf",         "configfs", "fusectl",  "mqueue",     "hugetlbfs",
                                        "binfmt_misc", "autofs"};
    for (const char* t : Types)
        if (type == t) return true;
    return false;
}

namespace {

// Magic numbers of the pseudo file systems, asked only when the mount table cannot be read. devtmpfs
// reports the magic of tmpfs and is not recognised this way.
bool IsPseudoMagic(long magic)
{
    static const unsigned long Magics[] = {
        0x9fa0,     // proc
        0x62656572, // sysfs
        0x1cd1,     // devpts
        0x27e0eb,   // cgroup
        0x63677270, // cgroup2
        0x64626720, // debugfs
        0x74726163, // tracefs
        0x73636673, // securityfs
        0x6165676c, // pstore
        0xcafe4a11, // bpf
        0x62656570, // configfs
        0x65735543, // fusectl
        0x19800202, // mqueue
        0x958458f6, // hugetlbfs
        0x42494e4d, // binfmt_misc
        0x0187,     // autofs
    };
    for (unsigned long m : Magics)
        if ((unsigned long)(magic) == m || (unsigned long)(unsigned int)(magic) == m) return true;
    return false;
}

QByteArray RealPath(const QByteArray& path)
{
    char* real = realpath(path.constData(), nullptr);
    if (!real) return {};
    QByteArray r(real);
    free(real);
    return r;
}

std::vector<std::pair<dev_t, ino_t>> GMoreMountTops;

// A user id as a folder name: decimal digits only.
bool IsUserIdName(const char* name)
{
    if (!*name) return false;
    for (; *name; ++name)
        if (*name < '0' || *name > '9') return false;
    return true;
}

// ".Trash-<uid>"
bool IsUserTrashName(const char* name)
{
    return std::strncmp(name, ".Trash-", 7) == 0 && IsUserIdName(name + 7);
}

bool IsMountTopPath(const QByteArray& path)
{
    const int fd = open(path.isEmpty() ? "/" : path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool top = IsMountTop(fd);
    close(fd);
    return top;
}

// The last name of a real path, and the path of its folder ("" for the root folder).
QByteArray LastName(const QByteArray& path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}
QByteArray FolderOf(const QByteArray& path)
{
    return path.left(std::max<qsizetype>(path.lastIndexOf('/'), 0));
}

// Whether the real folder path is a trash folder at the top of a mount (".Trash-<uid>", ".Trash/<uid>").
bool IsMountTrash(const QByteArray& path)
{
    const QByteArray name = LastName(path);
    if (IsUserTrashName(name.constData())) return IsMountTopPath(FolderOf(path));
    if (IsUserIdName(name.constData())) {
        const QByteArray holder = FolderOf(path);
        return LastName(holder) == ".Trash" && IsMountTopPath(FolderOf(holder));
    }
    return false;
}

} // namespace

bool IsMountTop(int fd)
{
    struct statx sx;
    if (fd < 0 || statx(fd, "", AT_EMPTY_PATH | AT_NO_AUTOMOUNT | AT_SYMLINK_NOFOLLOW, STATX_INO, &sx) != 0)
        return false;
    const dev_t dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    if (std::find(GMoreMountTops.begin(), GMoreMountTops.end(), std::pair<dev_t, ino_t>(dev, sx.stx_ino)) !=
        GMoreMountTops.end())
        return true;
    if (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT)
        return (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    // A kernel that does not say: the top of a mount has its parent on another device, or is its own
    // parent (the root folder).
    struct stat up;
    if (fstatat(fd, "..", &up, 0) != 0) return false;
    return up.st_dev != dev || up.st_ino == sx.stx_ino;
}

void TWalkGuard::SetMoreMountTops(std::vector<std::pair<dev_t, ino_t>> folders)
{
    GMoreMountTops = std::move(folders);
}

bool TWalkGuard::IsTrashHolder(const QByteArray& realPath)
{
    return LastName(realPath) == ".Trash" && IsMountTopPath(FolderOf(realPath));
}

bool TWalkGuard::InTrash(const QByteArray& realPath) const
{
    if (FHomeTrashKnown && (realPath == FHomeTrashReal || (realPath.startsWith(FHomeTrashReal) &&
                                                           realPath.at(FHomeTrashReal.size()) == '/')))
        return true;
    // The path itself or one of the folders it lies in.
    for (qsizetype end = realPath.size(); end > 0; end = realPath.lastIndexOf('/', end - 1)) {
        if (IsMountTrash(realPath.left(end))) return true;
    }
    return false;
}

void TWalkGuard::Begin(const QStringList& startDirs)
{
    FStartReal.clear();
    FStartIds.clear();
    FLinked.clear();
    FLinkDepth = 0;
    for (const QString& dir : startDirs) {
        if (dir.isEmpty()) continue;
        const QByteArray real = RealPath(EncodeFileName(dir));
        if (real.isEmpty()) continue;
        FStartReal.push_back(real);
        struct stat st;
        if (stat(real.constData(), &st) == 0) FStartIds.insert({st.st_dev, st.st_ino});
    }
    // The home trash, where the program's own deletions go.
    FHomeTrashKnown = false;
    FHomeTrashReal = RealPath(EncodeFileName(
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash")));
    struct stat trash;
    if (!FHomeTrashReal.isEmpty() && stat(FHomeTrashReal.constData(), &trash) == 0 &&
        S_ISDIR(trash.st_mode)) {
        FHomeTrashKnown = true;
        FHomeTrash = {trash.st_dev, trash.st_ino};
    }
    // Every mount has its own device number, given by the mount table beside its type.
    FPseudoDevices.clear();
    QFile mounts(QStringLiteral("/proc/self/mountinfo"));
    FMountsKnown = mounts.open(QIODevice::ReadOnly);
    if (!FMountsKnown) return;
    for (const QByteArray& line : mounts.readAll().split('\n')) {
        // "id parent major:minor root mount-point options [optional fields] - type source options"
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 3) continue;
        const qsizetype dash = fields.indexOf("-");
        if (dash < 0 || dash + 1 >= fields.size() || !IsPseudoFileSystemType(fields.at(dash + 1))) continue;
        const QList<QByteArray> numbers = fields.at(2).split(':');
        if (numbers.size() != 2) continue;
        FPseudoDevices.insert(makedev(numbers.at(0).toUInt(), numbers.at(1).toUInt()));
    }
}

void TWalkGuard::SetPseudoDevices(std::vector<dev_t> devices)
{
    FPseudoDevices = std::unordered_set<dev_t>(devices.begin(), devices.end());
    FMountsKnown = true;
}

bool TWalkGuard::IsPseudo(int fd, dev_t dev) const
{
    if (FMountsKnown) return FPseudoDevices.count(dev) != 0;
    struct statfs sf;
    return fd >= 0 && fstatfs(fd, &sf) == 0 && IsPseudoMagic(long(sf.f_type));
}

bool TWalkGuard::InsideStart(const QByteArray& realPath) const
{
    for (const QByteArray& start : FStartReal) {
        if (start == "/" || realPath == start) return true;
        if (realPath.startsWith(start) && realPath.at(start.size()) == '/') return true;
    }
    return false;
}

void TWalkGuard::StartFolder(const QString& dir, int fd)
{
    FLinkDepth = 0;
    FStartInPseudo = false;
    FStartInTrash = false;
    FTrashHolders.assign(1, false);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) return;
    FStartInPseudo = IsPseudo(fd, st.st_dev);
    const QByteArray real = RealPath(EncodeFileName(dir));
    FStartInTrash = InTrash(real);
    FTrashHolders.back() = !FStartInTrash && IsTrashHolder(real);
}

TWalkGuard::TStep TWalkGuard::Step(int dirFd, const QString& parentPath, const char* name, unsigned char type,
                                   int subFd, const struct stat& st)
{
    TStep step;
    if (!FStartInPseudo && IsPseudo(subFd, st.st_dev)) return step;
    bool isLink = type == DT_LNK;
    if (type == DT_UNKNOWN) {
        struct stat own;
        isLink = fstatat(dirFd, name, &own, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(own.st_mode);
    }
    const std::pair<dev_t, ino_t> id(st.st_dev, st.st_ino);
    const bool walked = FStartIds.count(id) != 0 || FLinked.count(id) != 0;
    const bool trashRule = !FStartInTrash;
    if (trashRule && FHomeTrashKnown && id == FHomeTrash) return step;
    if (isLink) {
        const QByteArray real = RealPath(EncodeFileName(parentPath) + name);
        if (real.isEmpty() || InsideStart(real) || walked) return step;
        if (trashRule && InTrash(real)) return step;
        step.ViaLink = true;
        step.TrashHolder = trashRule && IsTrashHolder(real);
    } else {
        // Below a link, a plain subfolder may still be one walked already (a starting folder, or a
        // folder another link led to).
        if (FLinkDepth > 0 && walked) return step;
        // The names are looked at first: the top of a mount is asked only of a trash folder's parent.
        if (trashRule) {
            if (name[0] == '.') {
                if (IsUserTrashName(name) && IsMountTop(dirFd)) return step;
                step.TrashHolder = std::strcmp(name, ".Trash") == 0 && IsMountTop(dirFd);
            } else if (!FTrashHolders.empty() && FTrashHolders.back() && IsUserIdName(name)) {
                return step;
            }
        }
    }
    step.Enter = true;
    return step;
}

bool TWalkGuard::PlainStep(const char* name, const std::pair<dev_t, ino_t>& id, TStep& step) const
{
    step = TStep();
    if (!FMountsKnown || FLinkDepth > 0) return false;
    if (!FStartInPseudo && FPseudoDevices.count(id.first) != 0) return true;
    const bool trashRule = !FStartInTrash;
    if (trashRule && FHomeTrashKnown && id == FHomeTrash) return true;
    if (trashRule) {
        if (name[0] == '.') {
            if (IsUserTrashName(name) || std::strcmp(name, ".Trash") == 0) return false;
        } else if (!FTrashHolders.empty() && FTrashHolders.back() && IsUserIdName(name)) {
            return true;
        }
    }
    step.Enter = true;
    return true;
}

void TWalkGuard::Enter(const TStep& step, const struct stat& st)
{
    if (step.ViaLink) ++FLinkDepth;
    if (FLinkDepth > 0) FLinked.insert({st.st_dev, st.st_ino});
    FTrashHolders.push_back(step.TrashHolder);
}

void TWalkGuard::Leave(const TStep& step)
{
    if (step.ViaLink) --FLinkDepth;
    if (FTrashHolders.size() > 1) FTrashHolders.pop_back();
}
