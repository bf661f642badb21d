#include "FileBatch.h"

#include "DirState.h"
#include "FileOpe.h"
#include "FileService.h"

#include <QFileInfo>
#include <QStorageInfo>

#include <unistd.h>

namespace {

QString NameOf(const QString& path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString FolderOf(const QString& path)
{
    return path.left(path.lastIndexOf(u'/') + 1);
}

bool Writable(const QString& folder)
{
    return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

// The file that takes the target name: the name itself or the name the extension case would give it;
// empty when neither exists.
QString TakenName(const QString& target)
{
    if (FileServiceExistingFile(target)) return target;
    const QString cased = ExtCase(target);
    return cased != target && FileServiceExistingFile(cased) ? cased : QString();
}

// The copy or move would write the file onto itself: the target (or the name the extension case gives
// it) is the source, by its name or through a link (the single-file operations refuse it).
bool SameFile(const QString& source, const QString& target)
{
    if (FileServiceSameFile(source, target)) return true;
    const QString cased = ExtCase(target);
    return cased != target && FileServiceSameFile(source, cased);
}

} // namespace

int TBatchResult::Count(TItemOutcome outcome) const
{
    int n = 0;
    for (const TBatchItem& item : Items)
        n += item.Outcome == outcome ? 1 : 0;
    return n;
}

QStringList TBatchResult::FailedSources() const
{
    QStringList out;
    for (const TBatchItem& item : Items)
        if (item.Outcome == ioFailed) out << item.Source;
    return out;
}

int BatchPercent(int done, int total)
{
    if (total <= 0) return 0;
    return int(qint64(done) * 100 / total);
}

TFailReason ProbeFailReason(TBatchKind kind, const QString& source, const QString& destFolder)
{
    const QFileInfo info(source);
    // Copying reads the file; a move to another file system does too.
    if (kind != bkDelete && (!info.isReadable() || FileServiceSourceLocked(source))) return frUnreadable;
    if ((kind == bkMove || kind == bkDelete) && !Writable(FolderOf(info.absoluteFilePath())))
        return frNoRights;
    if (kind == bkDelete) return frTrashRefused;
    const QString folder = destFolder.endsWith(u'/') ? destFolder : destFolder + u'/';
    if (QFileInfo(folder).isDir() && !Writable(folder)) return frNoRights;
    const QStorageInfo storage(folder);
    if (storage.isValid() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < info.size())
        return frDiskFull;
    return frOther;
}

TBatchResult RunFileBatch(const TBatchRequest& request, const TBatchHooks& hooks)
{
    TBatchResult result;
    const int total = int(request.Sources.size());
    result.Items.reserve(total);
    for (const QString& source : request.Sources) {
        TBatchItem item;
        item.Source = source;
        result.Items.append(item);
    }
    QString folder = request.DestFolder;
    if (!folder.isEmpty() && !folder.endsWith(u'/')) folder += u'/';

    for (int i = 0; i < total; ++i) {
        TBatchItem& item = result.Items[i];
        const QString& source = item.Source;
        bool step = true;
        if (hooks.Starting) hooks.Starting(source);
        // The checks below and those of the single-file operation share their look-ups.
        TFileLookupScope lookups;
        if (!FileServiceExistingFile(source)) {
            item.Outcome = ioMissing;
            // A copy passes over a missing file at once; move and delete count it as a step.
            step = request.Kind != bkCopy;
        } else if (request.Kind == bkDelete) {
            lookups.End();
            const bool ok = DeleteFileSafe(source, true);
            item.Outcome = ok ? ioDone : ioFailed;
            if (!ok) item.Reason = ProbeFailReason(bkDelete, source, QString());
        } else {
            const QString target = folder + NameOf(source);
            TConflictAnswer answer = caKeepBoth;
            const QString taken = TakenName(target);
            if (!taken.isEmpty()) {
                lookups.End(); // the files may change while the question is up
                answer = hooks.Conflict ? hooks.Conflict(source, taken) : caSkip;
                if (answer == caStop) {
                    result.Stopped = true;
                    return result;
                }
            }
            if (answer == caSkip || (answer == caReplace && SameFile(source, target))) {
                item.Outcome = ioSkipped;
            } else {
                const bool makeCopy = answer != caReplace;
                const TFileOpeResult done = request.Kind == bkCopy
                                                ? CopyFileOpe(source, target, makeCopy, true, false)
                                                : MoveFileOpe(source, target, makeCopy, true, false);
                item.Outcome = done.Ok ? ioDone : ioFailed;
                item.Target = done.Target;
                if (!done.Ok) item.Reason = ProbeFailReason(request.Kind, source, folder);
            }
        }
        lookups.End();
        if (step && hooks.Progress && !hooks.Progress(i + 1, total, source)) {
            result.Stopped = i + 1 < total;
            return result;
        }
    }
    return result;
}
