#include "RenameBatch.h"

#include "FileOpe.h"
#include "FileService.h"
#include "IniFile.h"
#include "ToolsImg.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

const QString DefaultPrefix = QStringLiteral("Prefix");

namespace {
const QString RenameSection = QStringLiteral("RENAME");
const QString LastPrefixKey = QStringLiteral("LASTPREFIX");

// Past this many numbers taken in a row the prefix is given up for that file, so that a folder crowded
// with numbered names cannot keep the search for a free number going for ever.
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

QString NameOf(const QString& path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// The names found in the folders a prefix batch writes into, case-folded: read once per folder and
// kept up to date with the batch's own renames. Prefixes ignore letter case, so a number counts as
// taken when a file carries it in any letter case (Vacances_00004.jpg takes vacances_00004.jpg).
class TFolderNames
{
public:
    bool Holds(const QString& fullName)
    {
        const QString folder = FolderOf(fullName);
        auto it = FNames.find(folder);
        if (it == FNames.end()) {
            QSet<QString> names;
            for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
                names.insert(name.toCaseFolded());
            it = FNames.insert(folder, names);
        }
        return it->contains(NameOf(fullName).toCaseFolded());
    }
    void Renamed(const QString& from, const QString& to)
    {
        if (auto it = FNames.find(FolderOf(from)); it != FNames.end())
            it->remove(NameOf(from).toCaseFolded());
        if (auto it = FNames.find(FolderOf(to)); it != FNames.end()) it->insert(NameOf(to).toCaseFolded());
    }

private:
    QHash<QString, QSet<QString>> FNames;
};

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
TRenameItem PrefixRename(const QString& file, const QString& prefix, TImgTools& prefixes, TFolderNames& names)
{
    if (!FileServiceExistingFile(file)) return {file, {}, roMissing};
    const QString folder = FolderOf(file);
    const QString ext = ExtensionOf(file);
    QString target;
    for (int tried = 0;; ++tried) {
        if (tried == MaxNumbersTried) return {file, target, roFailed, frOther};
        target = folder + prefixes.NextPrefixName(prefix) + ext; // each call uses a number up
        if (!FileServiceExistingFile(target) && !FileServiceExistingFile(ExtCase(target)) &&
            !names.Holds(target))
            break;
    }
    TRenameItem item = Rename(file, target);
    if (item.Outcome == roRenamed) names.Renamed(file, item.Target);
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

TRenameItem RenameWithPrefix(const QString& file, const QString& prefix, TImgTools& prefixes)
{
    TFolderNames names;
    return PrefixRename(file, prefix, prefixes, names);
}

bool UsableRenameName(const QString& name)
{
    if (name.trimmed().isEmpty() || name == u"." || name == u"..") return false;
    for (QChar c : name)
        if (c == u'/' || c < u' ' || c == QChar(0x7F)) return false;
    return true;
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
    TFolderNames names;
    for (int i = 0; i < total; ++i) {
        const QString& file = request.Files.at(i);
        result.Items[i] = request.Mode == rmPrefix ? PrefixRename(file, request.Name, prefixes, names)
                                                   : RenameToName(file, request.Name);
        if (progress && !progress(i + 1, total, file) && i + 1 < total) {
            result.Stopped = true;
            break;
        }
    }
    return result;
}
