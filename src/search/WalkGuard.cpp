#include "WalkGuard.h"

#include "FileNames.h"

#include <QFile>

#include <climits>
#include <cstdlib>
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

} // namespace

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

void TWalkGuard::StartFolder(int fd)
{
    FLinkDepth = 0;
    FStartInPseudo = false;
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) return;
    FStartInPseudo = IsPseudo(fd, st.st_dev);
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
    if (isLink) {
        const QByteArray real = RealPath(EncodeFileName(parentPath) + name);
        if (real.isEmpty() || InsideStart(real) || walked) return step;
        step.ViaLink = true;
    } else if (FLinkDepth > 0 && walked) {
        // Below a link, a plain subfolder may still be one walked already (a starting folder, or a
        // folder another link led to).
        return step;
    }
    step.Enter = true;
    return step;
}

void TWalkGuard::Enter(const TStep& step, const struct stat& st)
{
    if (step.ViaLink) ++FLinkDepth;
    if (FLinkDepth > 0) FLinked.insert({st.st_dev, st.st_ino});
}

void TWalkGuard::Leave(const TStep& step)
{
    if (step.ViaLink) --FLinkDepth;
}
