// Renaming found files: several files with a prefix and the next numbers of that prefix, or one file to
// an exact new name. Runs without a window; the caller shows the progress and turns the outcome of each
// file into words.
#pragma once

#include "FileBatch.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TImgTools;

enum TRenameMode
{
    rmPrefix,    // Name is a prefix: each file gets prefix + "_" + its next number
    rmExactName, // Name is the new name without extension
};

enum TRenameOutcome
{
    roNotReached, // the batch stopped before this file
    roRenamed,    // the file has its new name (Target)
    roMissing,    // no file of that name any more: nothing done, no number used
    roTaken,      // the exact new name is held by another file: the file keeps its name
    roFailed,     // the rename was refused (rights, lock, invalid name): the file keeps its name
};

struct TRenameRequest
{
    QStringList Files; // full names
    QString Name;      // the prefix or the exact name, without extension
    TRenameMode Mode = rmPrefix;
};

struct TRenameItem
{
    QString Source;
    QString Target; // the full name written (roRenamed), or the name tried (roTaken, roFailed)
    TRenameOutcome Outcome = roNotReached;
    TFailReason Reason = frNone; // roFailed: the likely cause (frUnreadable: locked; frNoRights: folder)
};

struct TRenameResult
{
    QList<TRenameItem> Items; // one per requested file, in the request's order
    bool Stopped = false;     // the progress callback asked to stop before the last file
    int Count(TRenameOutcome outcome) const;
    // The sources that still have their name on disk (taken or failed): their rows stay in the list.
    QStringList NotRenamed() const;
};

// Called after each file (also a missing one) with the number of files done, the total and the file's
// full name; returns false to stop before the next file.
using TRenameProgress = std::function<bool(int done, int total, const QString& name)>;

// The prefix used last: settings section "RENAME", key "LASTPREFIX"; "Prefix" when none is stored.
extern const QString DefaultPrefix;
QString ReadLastPrefix();
bool WriteLastPrefix(const QString& prefix);

// Whether the file's folder + `name` + the file's extension names an existing file, as given or as
// ExtCase would write it (the file itself counts).
bool ExactNameTaken(const QString& file, const QString& name);

// Whether `name` can be a prefix or a new name: not blank, not "." or "..", no "/" and no control
// character. (The dialog filters the typed characters; this guards the file system.)
bool UsableRenameName(const QString& name);

// Renames one file with the prefix: the next number of the prefix is taken from `prefixes` (and used
// up, "Prefix.txt" written); while a file of the file's folder + that indexed name + the file's
// extension exists (in any letter case, since prefixes ignore it), the next number is taken again. The file is then
// renamed with its extension re-cased by ExtCase. A failed rename keeps its number used. A missing
// file uses no number.
TRenameItem RenameWithPrefix(const QString& file, const QString& prefix, TImgTools& prefixes);
// Renames one file to folder + name + its own extension (re-cased by ExtCase). A file already holding
// that name (as given or re-cased) is never replaced: the outcome is roTaken.
TRenameItem RenameToName(const QString& file, const QString& name);

// Renames the files of the request one at a time, in order. An unusable name renames nothing (every
// file roFailed, no number used).
TRenameResult RenameFiles(const TRenameRequest& request, TImgTools& prefixes,
                          const TRenameProgress& progress = {});
