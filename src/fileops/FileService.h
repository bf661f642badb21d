// Internal helpers of the file-operation service shared by the single-file operations.
#pragma once

#include <QString>

// "An existing file": the entry found under the name (for a name holding "*" or "?", the first entry
// matching it in name order) exists and is not a folder.
bool FileServiceExistingFile(const QString& name);
// An existing folder (no mask).
bool FileServiceExistingFolder(const QString& name);
// Both questions above at the cost of one look-up: what the name is.
enum TEntryKind
{
    ekNone,
    ekFile,
    ekFolder,
};
TEntryKind FileServiceEntryKind(const QString& name);
// Creates the folder with its missing parents; true when it exists afterwards.
bool FileServiceMakePath(const QString& folder);
// The absolute, clean form of a path, without trailing "/" (the root stays "/").
QString FileServiceAbsPath(const QString& path);
// Whether two names are one file: the same full name, or two names of one entry (same device and inode,
// links followed, as through a link to the folder). Names that differ only by case are two files here.
bool FileServiceSameFile(const QString& a, const QString& b);
// Puts back an entry that MoveToTrash sent from `original` to `inTrash` (its description in the trash
// goes too); nothing happens when `original` is taken again meanwhile.
void FileServiceRestoreFromTrash(const QString& original, const QString& inTrash);
// True when another program holds the file locked against readers.
bool FileServiceSourceLocked(const QString& name);

// While a scope is open, the service answers a look-up of a name it has already looked up from the first
// answer, so that the checks of one file operation (by the caller, then by the operation itself) each
// cost one system call. The service stops at its first change on disk (a folder made, a file written,
// moved or deleted); a caller ends the scope before anything else may change the files (a question to
// the user, events). Scopes do not nest: an inner one does nothing.
class TFileLookupScope
{
public:
    TFileLookupScope();
    ~TFileLookupScope();
    TFileLookupScope(const TFileLookupScope&) = delete;
    TFileLookupScope& operator=(const TFileLookupScope&) = delete;
    void End();

private:
    bool FOwner;
};
