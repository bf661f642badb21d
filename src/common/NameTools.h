// File-name checks and the name parts of paths.
#pragma once

#include <QChar>
#include <QString>

// The widths of the table fields that hold file names and paths: a name holds at most 255 bytes and a path
// the system can open fewer than 4096, each byte giving at most one character, so such fields never cut a
// name or a path the system can use (a longer path, cut, stays too long to name any file).
constexpr int FileNameWidth = 255;
constexpr int FilePathWidth = 4096;

// The 16 characters never accepted in a name typed by the user.
extern const QString ForbiddenChars;

// The name without forbidden characters and trailing blanks when a file of that name can be created,
// else empty.
QString ValidFileName(const QString& name);
// Why ValidFileName gave nothing for `name` (ask only then), for a word to the user: `Character` for a
// character the system refuses in a name (? < > | and control characters; forbidden characters are only
// dropped), `TooLong` for a name the system cannot hold (255 bytes, with the ".Txt" of the probe), `Blank`
// when nothing is left, `Other` for any other failure of the probe.
enum class TNameRefusal
{
    Blank,
    Character,
    TooLong,
    Other,
};
TNameRefusal NameRefusal(const QString& name);
// What to tell the user about a refusal, in the interface language; empty when it needs no word (nothing
// typed, or a failure the user cannot act on).
QString NameRefusalText(TNameRefusal refusal);
// The character, or QChar(0) when it is forbidden.
QChar FilterNameChar(QChar c);
// `folder` with its last component replaced by the checked `newName`, ending with "/".
QString ReplaceLastPathPart(const QString& folder, const QString& newName);
// The file name of `path` without its extension, trimmed.
QString FileBaseName(const QString& path);
// The folder of a file path (or the path itself) without trailing "/"; empty for blank input.
QString FolderNoSlash(const QString& path);
