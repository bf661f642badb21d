#include "DirState.h"

#include "AppFolders.h"
#include "NameTools.h"
#include "ZQState_p.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace {
QStringList g_NotWritable; // folders found not writable, and drive roots

bool inCache(const QString& folder)
{
    return g_NotWritable.contains(folder, Qt::CaseInsensitive);
}

// Creates a fresh probe file in `folder` and removes it again. A file of that name that is already
// there belongs to someone else: it is left alone and another name is probed.
bool probeFolder(const QString& folder)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        const QString name =
            attempt == 0 ? QStringLiteral("GetDirState.txt")
                         : QStringLiteral("GetDirState-%1.txt").arg(QRandomGenerator::global()->generate());
        QFile probe(folder + name);
        if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFileInfo(probe.fileName()).isSymLink() || QFileInfo::exists(probe.fileName())) continue;
            return false;
        }
        const bool written = probe.write("GetDirState\r\n") > 0 && probe.flush();
        probe.close();
        const bool closed = probe.error() == QFileDevice::NoError;
        // Created here a moment ago under whatever name was free: removed for good, never trashed.
        QFile::remove(probe.fileName());
        return written && closed;
    }
    return false;
}

// The folder part of a file name, ending with "/".
QString folderPart(const QString& file)
{
    const int slash = file.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : file.left(slash + 1);
}

// Whether a deletion in folder `d` may be permanent. Folder texts are compared with their exact case:
// on this platform a folder whose name differs only by case is another folder, and treating it as a
// program folder would remove a user's file for good.
bool permanentFor(const QString& d, bool permanentAllowed)
{
    if (d.trimmed().size() < 5) return false;
    if (permanentAllowed) return true;
    if (!AppDir.isEmpty() && d.startsWith(AppDir)) return true;
    return !TmpDir.isEmpty() && d == TmpDir && QFileInfo(d).isDir();
}

bool existsOrLink(const QFileInfo& info)
{
    return info.exists() || info.isSymLink();
}
} // namespace

void ResetDirStateCache()
{
    g_NotWritable.clear();
}

TDirState GetDirState(const QString& folder)
{
    TDirState state;
    const QString f = ExtractDir(folder);
    if (f.isEmpty() || inCache(f) || !QFileInfo(f).isDir()) return state;
    state.Exists = true;
    if (IsDriveRoot(f)) {
        g_NotWritable.append(f);
        return state;
    }
    if (!probeFolder(f)) {
        g_NotWritable.append(f);
        return state;
    }
    state.Writable = true;
    const bool hasComponent = !QDir::cleanPath(f).split(QLatin1Char('/'), Qt::SkipEmptyParts).isEmpty();
    state.Modifiable = !IsProtectedFolder(f) && hasComponent;
    if (!f.toUpper().contains(QLatin1String("CAPTURES")) && IsInsideAppDir(f) && !IsDevMachine())
        state.Writable = false;
    return state;
}

bool DeleteFileSafe(const QString& file, bool toTrash, bool permanentAllowed)
{
    if (file.trimmed().isEmpty()) return false;
    const QFileInfo info(file);
    const QString path = info.absoluteFilePath();
    if (!existsOrLink(info) || (info.isDir() && !info.isSymLink())) return false;
    bool permanent = false;
    if (!toTrash) {
        if (info.fileName().compare(QLatin1String("GetDirState.txt"), Qt::CaseInsensitive) == 0)
            permanent = true;
        else
            permanent = permanentFor(folderPart(path), permanentAllowed);
    }
    if (permanent) return QFile::remove(path);
    return MoveToTrash(path);
}

bool DeleteFolderSafe(const QString& folder, bool toTrash, bool permanentAllowed)
{
    const QString noSlash = FolderNoSlash(folder);
    if (noSlash.isEmpty()) return false;
    const QFileInfo given(folder);
    if (existsOrLink(given) && !given.isDir())
        return false; // a file is not a folder: never take its whole folder instead
    const QFileInfo info(noSlash);
    if (!existsOrLink(info)) return false;
    const QString path = info.absoluteFilePath();
    const bool permanent = !toTrash && permanentFor(AddBackslash(path), permanentAllowed);
    if (!permanent) return MoveToTrash(path);
    if (info.isSymLink()) return QFile::remove(path); // the link, never what it points to
    return QDir(path).removeRecursively();
}

bool MoveToTrash(const QString& path, QString* inTrash)
{
    // The trash's record of the entry is named by the entry's name, "-" and a number of four digits when
    // the name is taken in the trash, and ".trashinfo".
    constexpr qsizetype Record = 5 + 10;
    if (QFile::encodeName(QFileInfo(path).fileName()).size() + Record > FileNameWidth) return false;
    return QFile::moveToTrash(path, inTrash);
}

bool IsDevMachine()
{
    return AppDir.toUpper().startsWith(QLatin1String("/DEVZQ/"));
}

bool ForceFolder(const QString& folder)
{
    const QString f = folder.trimmed().isEmpty() ? QString() : QDir::cleanPath(folder);
    if (f.isEmpty() || QFileInfo(f).isRelative()) return false;
    if (!QFileInfo(f).isDir()) QDir().mkpath(f);
    return QFileInfo(f).isDir();
}
