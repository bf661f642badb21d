// File-name checks and the name parts of paths.
#pragma once

#include <QChar>
#include <QString>

// The 16 characters never accepted in a name typed by the user.
extern const QString ForbiddenChars;

// The name without forbidden characters and trailing blanks when a file of that name can be created,
// else empty.
QString ValidFileName(const QString& name);
// The character, or QChar(0) when it is forbidden.
QChar FilterNameChar(QChar c);
// `folder` with its last component replaced by the checked `newName`, ending with "/".
QString ReplaceLastPathPart(const QString& folder, const QString& newName);
// The file name of `path` without its extension, trimmed.
QString FileBaseName(const QString& path);
// The folder of a file path (or the path itself) without trailing "/"; empty for blank input.
QString FolderNoSlash(const QString& path);
