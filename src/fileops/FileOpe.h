// Single-file operations: copy, move and rename of one file or folder, silently, with replaced files
// sent to the trash, and the naming helpers for copies and extensions.
#pragma once

#include <functional>
#include <QFlags>
#include <QString>

struct TFileOpeResult
{
    bool Ok = false; // true when the operation succeeded
    QString Target;  // the full name actually written
};

// Operation kinds of the file-operation service.
enum TShellOpeKind
{
    soCopy,
    soRename,
    soMove,
    soDelete,
};

// Options of the file-operation service, in their traditional order.
enum TShellOption
{
    sfFilesOnly = 0x01,         // wildcards select files only
    sfNoConfirmation = 0x02,    // never ask (always the case here)
    sfNoConfirmMkDir = 0x04,    // create missing folders without asking
    sfRenameOnCollision = 0x08, // an existing target makes "name (2).ext", "name (3).ext" ...
    sfNoErrorUI = 0x10,         // never show an error
    sfSilent = 0x20,            // no progress display
    sfSimpleProgress = 0x40,    // progress without file names (no display here)
    sfAllowUndo = 0x80,         // replaced or deleted files go to the trash
};
Q_DECLARE_FLAGS(TShellOptions, TShellOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TShellOptions)

// The options every file operation starts from.
inline constexpr TShellOptions ShellBaseOptions()
{
    return TShellOptions(sfNoConfirmation | sfNoConfirmMkDir | sfNoErrorUI | sfSilent);
}

// The program's file-operation service. `source` may be a file, a folder, or a folder followed by a
// mask holding "*" or "?" (every entry matching it). `dest` is a full target name or, for several
// sources or a destination ending with "/", a folder. Copies keep the modification time and the
// permissions; moves across file systems copy then remove. A failure part-way leaves the source intact
// and removes what was partly written. True only when everything succeeded.
bool ShellFileOpe(const QString& source, const QString& dest, TShellOpeKind kind, TShellOptions options);

TFileOpeResult CopyFileOpe(const QString& source, const QString& dest, bool makeCopy, bool toRecycleBin,
                           bool keep);
TFileOpeResult MoveFileOpe(const QString& source, const QString& dest, bool makeCopy, bool toRecycleBin,
                           bool keep);
// dest: in, the full new name; out, the name actually used.
bool RenameFileOpe(const QString& source, QString& dest, bool makeCopy, bool toRecycleBin, bool keep);

// The first free name "base - Copie.ext", "base - Copie (2).ext" ... when `fullName` exists, else
// `fullName`; passed through ExtCase.
QString UniqueCopyName(const QString& fullName);
// The name with its extension re-cased by the extension case mode.
QString ExtCase(const QString& fullName);

// Extension case mode: 0 = ".Jpg", 1 = ".JPG", 2 = ".jpg" (default), other = unchanged.
int ExtCaseMode();
void SetExtCaseMode(int mode);

// The copy-name suffixes in the current language: " - Copie" and " - Copie (§0)".
QString CopySuffix();
QString CopySuffixNumbered();

// Fault injection for tests: called before every block written by a copy with the target file name and
// the bytes written so far; returning false makes that write fail as a full disk would. Empty = none.
void SetFileOpeWriteFault(std::function<bool(const QString& target, qint64 written)> fault);
// Called after every block a copy writes (a block is 1 MiB), so that a caller on the window's thread
// can keep its window repainting during a long copy. The hook must not start another file operation.
// Empty = none.
void SetFileOpeBlockHook(std::function<void()> hook);
