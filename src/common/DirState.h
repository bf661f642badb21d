// Folder state (may the program write, move or delete here?) and safe deletion.
#pragma once

#include <QString>

struct TDirState
{
    bool Writable = false;   // a probe file could be created here and it is not a program folder
    bool Modifiable = false; // the probe succeeded, not a protected folder, not a drive root
    bool Exists = false;     // the folder exists and is not in the non-writable cache
};

// The state of the folder of `folder` (see ExtractDir). Folders found not writable and drive roots
// are remembered until BuildAppFolders runs again.
TDirState GetDirState(const QString& folder);

// Deletes one file: user files go to the trash, the program's own files (in AppDir, in TmpDir, the
// probe files) are removed for good. `toTrash` forces the trash; `permanentAllowed` allows removal
// for good. True on success.
bool DeleteFileSafe(const QString& file, bool toTrash = false, bool permanentAllowed = false);
// The same decision for a folder with its content.
bool DeleteFolderSafe(const QString& folder, bool toTrash = false, bool permanentAllowed = false);

// Sends a file, a folder or a link to the trash (QFile::moveToTrash), `inTrash` receiving where it went. An
// entry whose name is too long for the trash to describe is refused: the trash records it under its name, a
// number and ".trashinfo", which must fit in one name (QFile::moveToTrash would try longer names for good).
bool MoveToTrash(const QString& path, QString* inTrash = nullptr);

// True when the program runs from the development folder (AppDir under "/devzq/", any case).
bool IsDevMachine();

// Creates the folder `folder` with every missing parent folder; true when it is a folder afterwards.
bool ForceFolder(const QString& folder);
