// Copy, move and rename of one file or folder, and the names of copies.
#include "FileOpe.h"

#include "AppFolders.h"
#include "DirState.h"
#include "FileService.h"
#include "FormatText.h"
#include "NameTools.h"

#include <QFile>

namespace {
int g_ExtCaseMode = 2;

QString NamePart(const QString& path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}
QString FolderPart(const QString& path)
{
    return path.left(path.lastIndexOf(u'/') + 1);
}
bool HasWildcard(const QString& path)
{
    const QString name = NamePart(path);
    return name.contains(u'*') || name.contains(u'?');
}
// The extension of the name part, from its last dot (dot included); empty when there is none.
QString ExtensionOf(const QString& path)
{
    const QString name = NamePart(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot);
}
QString WithSlash(const QString& folder)
{
    return folder.isEmpty() || folder.endsWith(u'/') ? folder : folder + u'/';
}
bool InsideFolder(const QString& parent, const QString& folder)
{
    if (parent.isEmpty()) return false;
    const QString p = FileServiceAbsPath(parent), f = FileServiceAbsPath(folder);
    return f == p || f.startsWith(p == u"/" ? p : p + u'/');
}
// The program's own folders, where a replaced file is removed for good instead of going to the trash.
bool IsProgramFolder(const QString& folder)
{
    return IsInsideAppDir(WithSlash(folder)) || InsideFolder(TmpDir, folder);
}

// The rule deciding whether replaced files go to the trash: always outside the program's folders
// unless the caller keeps them; a blank or very short folder always.
void ApplyRecycleRule(const QString& folder, bool& toRecycleBin, bool& keep)
{
    if (!toRecycleBin) {
        if (folder.trimmed().size() < 5 || (!IsProgramFolder(folder) && !keep)) toRecycleBin = true;
    }
    if (toRecycleBin) keep = false;
}

// The options of one operation. Replaced files go to the trash when the recycle bin is asked for, and
// also outside the program's own folders (a user's file is never removed for good).
TShellOptions OptionsFor(const QString& folder, bool makeCopy, bool toRecycleBin)
{
    TShellOptions options = ShellBaseOptions();
    if (makeCopy) options |= sfRenameOnCollision;
    if (toRecycleBin || !IsProgramFolder(folder)) options |= sfAllowUndo;
    return options;
}

// A file of that name exists, also under its re-cased form (the name ExtCase will give it).
bool NameTaken(const QString& path)
{
    if (FileServiceExistingFile(path)) return true;
    const QString cased = ExtCase(path);
    return cased != path && FileServiceExistingFile(cased);
}

// The file a replacement takes the place of may carry another letter case of the extension than the
// name written (the camera's "IMG_0001.JPG" replaced by a copy written as "IMG_0001.jpg"). On a file
// system that tells letter cases apart the two names are two files, so the one in place is set aside
// first, as a replaced file is: to the trash, or, in the program's own folders, under a temporary name
// removed once the replacement is written. A failed write puts it back.
class TReplacedName
{
public:
    // `given`: the name the caller asked for; `written`: the name that will be written.
    TReplacedName(const QString& given, const QString& written, const QString& source, bool toTrash)
    {
        if (given == written || !FileServiceExistingFile(given) || FileServiceSameFile(given, source))
            return;
        FOriginal = given;
        FToTrash = toTrash;
    }
    // False when the file in place could not be set aside (nothing is written then).
    bool SetAside()
    {
        if (FOriginal.isEmpty()) return true;
        if (FToTrash) return FAside = MoveToTrash(FOriginal, &FInTrash);
        FAsidePath = FolderPart(FOriginal) + QStringLiteral(".vosk-replaced-") + NamePart(FOriginal);
        if (FileServiceEntryKind(FAsidePath) != ekNone) return false;
        return FAside = QFile::rename(FOriginal, FAsidePath);
    }
    void Done(bool written)
    {
        if (!FAside) return;
        if (written) {
            if (!FToTrash) QFile::remove(FAsidePath);
        } else if (FToTrash) {
            FileServiceRestoreFromTrash(FOriginal, FInTrash);
        } else if (FileServiceEntryKind(FOriginal) == ekNone) {
            QFile::rename(FAsidePath, FOriginal);
        }
        FAside = false;
    }

private:
    QString FOriginal, FInTrash, FAsidePath;
    bool FToTrash = false;
    bool FAside = false;
};

TFileOpeResult CopyOrMove(const QString& source, const QString& dest, bool makeCopy, bool toRecycleBin,
                          bool keep, bool move)
{
    TFileOpeResult result;
    try {
        const TShellOpeKind kind = move ? soMove : soCopy;
        const TEntryKind sourceKind = FileServiceEntryKind(source);
        if (sourceKind == ekFile) {
            QString folder, name;
            const TEntryKind destKind = FileServiceEntryKind(dest);
            if (destKind == ekFolder) {
                folder = dest;
            } else if (destKind == ekFile || !ExtensionOf(dest).isEmpty()) {
                folder = FolderPart(dest);
                name = NamePart(dest);
            } else {
                folder = dest;
            }
            folder = WithSlash(folder);
            if (folder.trimmed().isEmpty()) folder = FolderPart(FileServiceAbsPath(source));
            // A copy into a folder also takes the source's name (as a move does), so that the name
            // written gets its extension case and is the target reported.
            if (HasWildcard(source))
                name.clear();
            else if (name.isEmpty())
                name = NamePart(FileServiceAbsPath(source));
            QString target = folder + name;
            // Onto itself, under the given name or the one its extension case gives it: nothing to do.
            if (!makeCopy && !name.isEmpty() &&
                (FileServiceSameFile(target, source) || FileServiceSameFile(ExtCase(target), source)))
                return result;
            ApplyRecycleRule(folder, toRecycleBin, keep);
            if (!FileServiceMakePath(folder)) return result;
            if (!name.isEmpty() && makeCopy) target = UniqueCopyName(target);
            const QString given = target;
            target = ExtCase(target);
            const TShellOptions options = OptionsFor(folder, makeCopy, toRecycleBin);
            TReplacedName replaced(makeCopy || name.isEmpty() ? target : given, target, source,
                                   options.testFlag(sfAllowUndo));
            if (!replaced.SetAside()) return result;
            const bool ok = ShellFileOpe(source, target, kind, options);
            replaced.Done(ok);
            if (ok) {
                result.Ok = true;
                result.Target = target;
            }
        } else if (sourceKind == ekFolder && !FileServiceExistingFile(dest)) {
            const QString destPath = FileServiceAbsPath(dest);
            if (destPath.isEmpty()) return result;
            ApplyRecycleRule(destPath, toRecycleBin, keep);
            const QString parent = FolderPart(destPath);
            if (!FileServiceMakePath(parent)) return result;
            // An existing destination folder receives the source folder inside it.
            const QString written = FileServiceExistingFolder(destPath)
                                        ? WithSlash(destPath) + NamePart(FileServiceAbsPath(source))
                                        : destPath;
            if (ShellFileOpe(FileServiceAbsPath(source), destPath, kind,
                             OptionsFor(destPath, makeCopy, toRecycleBin))) {
                result.Ok = true;
                result.Target = WithSlash(written);
            }
        }
    } catch (...) {
        return TFileOpeResult();
    }
    return result;
}
} // namespace

int ExtCaseMode()
{
    return g_ExtCaseMode;
}
void SetExtCaseMode(int mode)
{
    g_ExtCaseMode = mode;
}

QString CopySuffix()
{
    return CopyNameSuffix;
}

QString CopySuffixNumbered()
{
    return CopyNameSuffixN;
}

QString ExtCase(const QString& fullName)
{
    // A name whose only dot is its first character (".Xresources") has no extension.
    if (NamePart(fullName).lastIndexOf(u'.') <= 0) return fullName;
    const QString ext = ExtensionOf(fullName);
    if (ext.size() <= 1) return fullName;
    QString cased;
    switch (g_ExtCaseMode) {
    case 0:
        cased = u'.' + ext.mid(1, 1).toUpper() + ext.mid(2).toLower();
        break;
    case 1:
        cased = ext.toUpper();
        break;
    case 2:
        cased = ext.toLower();
        break;
    default:
        cased = ext;
        break;
    }
    return FolderPart(fullName) + FileBaseName(fullName) + cased;
}

QString UniqueCopyName(const QString& fullName)
{
    if (!NameTaken(fullName)) return ExtCase(fullName);
    const QString folder = FolderPart(fullName);
    const QString ext = ExtensionOf(fullName);
    QString base = FileBaseName(fullName);
    const QString suffix = CopySuffix();
    const qsizetype cut = base.indexOf(suffix);
    if (cut >= 0) base.truncate(cut);
    QString candidate = base + suffix + ext;
    for (int n = 2; NameTaken(folder + candidate); ++n)
        candidate = base + FormatText(CopySuffixNumbered(), n) + ext;
    return ExtCase(folder + candidate);
}

TFileOpeResult CopyFileOpe(const QString& source, const QString& dest, bool makeCopy, bool toRecycleBin,
                           bool keep)
{
    return CopyOrMove(source, dest, makeCopy, toRecycleBin, keep, false);
}

TFileOpeResult MoveFileOpe(const QString& source, const QString& dest, bool makeCopy, bool toRecycleBin,
                           bool keep)
{
    return CopyOrMove(source, dest, makeCopy, toRecycleBin, keep, true);
}

bool RenameFileOpe(const QString& source, QString& dest, bool makeCopy, bool toRecycleBin, bool keep)
{
    try {
        if (HasWildcard(source)) return false;
        const QString folder = FolderPart(dest);
        ApplyRecycleRule(folder, toRecycleBin, keep);
        const TShellOptions options = OptionsFor(folder, makeCopy, toRecycleBin);
        if (FileServiceExistingFile(source)) {
            if (!makeCopy &&
                (FileServiceSameFile(dest, source) || FileServiceSameFile(ExtCase(dest), source)))
                return false;
            QString target = makeCopy ? UniqueCopyName(dest) : dest;
            target = ExtCase(target);
            dest = target;
            return ShellFileOpe(source, target, soRename, options);
        }
        if (FileServiceExistingFolder(source) && !FileServiceExistingFolder(dest))
            return ShellFileOpe(FileServiceAbsPath(source), FileServiceAbsPath(dest), soRename, options);
    } catch (...) {
    }
    return false;
}
