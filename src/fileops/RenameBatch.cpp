#include "RenameBatch.h"

#include "FileOpe.h"
#include "FileService.h"
#include "IniFile.h"
#include "ToolsImg.h"

#include <QFileInfo>

const QString DefaultPrefix = QStringLiteral("Prefix");

namespace {
const QString RenameSection = QStringLiteral("RENAME");
const QString LastPrefixKey = QStringLiteral("LASTPREFIX");

// Past this many numbers taken in a row the prefix is given up for that file: the numbers cycle once
// the four characters of the stored number are exceeded, so the search must end somewhere.
constexpr int MaxNumbersTried = 100000;

QString FolderOf(const QString& path)
{
    return path.left(path.lastIndexOf(u'/') + 1);
}

// The extension of the file-name part, from its last dot (dot included); empty when there is none.
QString ExtensionOf(const QString& path)
{
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot);
}

TRenameItem Rename(const QString& source, const QString& target)
{
    TRenameItem item{source, target, roFailed};
    QString written = target;
    // Make-copy on: should the name be taken in the instant before the rename, the file gets a copy
    // name instead of replacing anything.
    if (RenameFileOpe(source, written, true, true, false)) {
        item.Target = written;
        item.Outcome = roRenamed;
    } else if (FileServiceSourceLocked(source)) {
        item.Reason = frUnreadable;
    } else {
        const QFileInfo folder(FolderOf(source));
        item.Reason = folder.isDir() && !folder.isWritable() ? frNoRights : frOther;
    }
    return item;
}
} // namespace

int TRenameResult::Count(TRenameOutcome outcome) const
{
    int n = 0;
    for (const TRenameItem& item : Items)
        n += item.Outcome == outcome;
    return n;
}

QStringList TRenameResult::NotRenamed() const
{
    QStringList sources;
    for (const TRenameItem& item : Items)
        if (item.Outcome == roTaken || item.Outcome == roFailed) sources << item.Source;
    return sources;
}

QString ReadLastPrefix()
{
    return IniReadString(RenameSection, LastPrefixKey, DefaultPrefix);
}

bool WriteLastPrefix(const QString& prefix)
{
    return IniWriteString(RenameSection, LastPrefixKey, prefix);
}

bool ExactNameTaken(const QString& file, const QString& name)
{
    const QString target = FolderOf(file) + name + ExtensionOf(file);
    return FileServiceExistingFile(target) || FileServiceExistingFile(ExtCase(target));
}

bool UsableRenameName(const QString& name)
{
    if (name.trimmed().isEmpty() || name == u"." || name == u"..") return false;
    for (QChar c : name)
        if (c == u'/' || c < u' ' || c == QChar(0x7F)) return false;
    return true;
}

TRenameItem RenameWithPrefix(const QString& file, const QString& prefix, TImgTools& prefixes)
{
    if (!FileServiceExistingFile(file)) return {file, {}, roMissing};
    const QString folder = FolderOf(file);
    const QString ext = ExtensionOf(file);
    QString target;
    for (int tried = 0;; ++tried) {
        if (tried == MaxNumbersTried) return {file, target, roFailed, frOther};
        target = folder + prefixes.NextPrefixName(prefix) + ext; // each call uses a number up
        if (!FileServiceExistingFile(target) && !FileServiceExistingFile(ExtCase(target))) break;
    }
    return Rename(file, target);
}

TRenameItem RenameToName(const QString& file, const QString& name)
{
    if (!FileServiceExistingFile(file)) return {file, {}, roMissing};
    const QString target = FolderOf(file) + name + ExtensionOf(file);
    // The file already carrying that name has nothing to become; another file's name is never taken
    // over (a rename must not make a copy name the user did not ask for).
    if (ExactNameTaken(file, name)) return {file, target, roTaken};
    return Rename(file, target);
}

TRenameResult RenameFiles(const TRenameRequest& request, TImgTools& prefixes, const TRenameProgress& progress)
{
    TRenameResult result;
    const int total = int(request.Files.size());
    result.Items.reserve(total);
    for (const QString& file : request.Files)
        result.Items.append({file, {}, roNotReached});
    if (!UsableRenameName(request.Name)) {
        for (TRenameItem& item : result.Items) {
            item.Outcome = roFailed;
            item.Reason = frOther;
        }
        return result;
    }
    for (int i = 0; i < total; ++i) {
        const QString& file = request.Files.at(i);
        result.Items[i] = request.Mode == rmPrefix ? RenameWithPrefix(file, request.Name, prefixes)
                                                   : RenameToName(file, request.Name);
        if (progress && !progress(i + 1, total, file) && i + 1 < total) {
            result.Stopped = true;
            break;
        }
    }
    return result;
}
