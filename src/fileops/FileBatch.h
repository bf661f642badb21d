// File batches on the selected files: copy, move or delete a list of files one at a time, with a
// decision asked part-way when a target name is taken, a stop between items, and one outcome per item.
// No window is involved: the caller supplies the progress and conflict callbacks.
#pragma once

#include <functional>
#include <QList>
#include <QString>
#include <QStringList>

enum TBatchKind
{
    bkCopy,   // copy each file into the destination folder
    bkMove,   // move each file into the destination folder
    bkDelete, // send each file to the trash
};

// The answer to a name conflict (the target already exists in the destination folder).
enum TConflictAnswer
{
    caReplace,  // the existing target goes to the trash, the file takes its name
    caKeepBoth, // the file is written under the first free copy name
    caSkip,     // nothing is done for this file
    caStop,     // nothing is done for this file and the batch ends here
};

enum TItemOutcome
{
    ioNotReached, // the batch ended before this item
    ioDone,       // copied, moved or deleted
    ioSkipped,    // left as it was by the conflict answer (or the target is the file itself)
    ioMissing,    // the file no longer exists: passed over
    ioFailed,     // the operation was tried and did not succeed; the file is where it was
};

// Why an item failed, as far as can be told afterwards.
enum TFailReason
{
    frNone,
    frUnreadable,   // the file cannot be read (rights) or another program holds it locked
    frNoRights,     // the destination folder (or, for delete and move, the file's folder) refuses changes
    frDiskFull,     // not enough free space in the destination for the file
    frTrashRefused, // delete: the trash did not take it (a name too long for its record, for instance)
    frOther,
};

struct TBatchRequest
{
    TBatchKind Kind = bkCopy;
    QStringList Sources; // full file names, in the order to process them
    QString DestFolder;  // copy and move: the destination folder (created again when missing)
};

struct TBatchItem
{
    QString Source;
    QString Target; // the full name written (copy and move, when done)
    TItemOutcome Outcome = ioNotReached;
    TFailReason Reason = frNone;
};

struct TBatchResult
{
    QList<TBatchItem> Items; // one per source, same order
    bool Stopped = false;    // ended early: the progress callback or a conflict answer stopped it
    int Count(TItemOutcome outcome) const;
    // The sources whose operation failed, in order.
    QStringList FailedSources() const;
};

struct TBatchHooks
{
    // Called after each item that counts as a step (see RunFileBatch), with the number of items
    // finished so far. Returning false stops the batch before the next item. May be empty.
    std::function<bool(int done, int total, const QString& source)> Progress;
    // Called before each item is worked on, with its full name (a missing file included). May be empty.
    std::function<void(const QString& source)> Starting;
    // Called when the target name of a copy or move is taken, with the full name of the file in place
    // there: the target, or the name its extension case gives it when only that one exists. May be
    // empty (the file is skipped).
    std::function<TConflictAnswer(const QString& source, const QString& existing)> Conflict;
};

// Runs the batch, one item at a time; a file is never stopped half-way (copies go through a temporary
// file). Replaced and deleted files go to the trash. A file that no longer exists is passed over: for a
// copy without a progress step, for move and delete with one. Copying or moving a file onto itself
// ("Replace" into its own folder) leaves it untouched and counts as skipped.
TBatchResult RunFileBatch(const TBatchRequest& request, const TBatchHooks& hooks);

// The reason a failed operation on `source` most likely had (probed after the failure).
TFailReason ProbeFailReason(TBatchKind kind, const QString& source, const QString& destFolder);

// Percentage of `done` out of `total`, rounded down; 0 when total is 0.
int BatchPercent(int done, int total);
