// The settings file ("Vosk.Ini") and the folder history lists.
//
// Each call opens the file, performs one read or one write and closes it: nothing is cached. Section and
// key names match ignoring case; other sections, keys, comments and unreadable lines are kept as they
// are. A write replaces the file through a temporary file and a rename, so that a crash never leaves
// half a file; a file that cannot be read is never rewritten.
#pragma once

#include <QString>
#include <QStringList>

// The settings file in use; blank = the default (the executable's name with ".Ini", in AppDir).
void SetIniFileName(const QString& name);
QString IniFileName();

QString IniReadString(const QString& section, const QString& key, const QString& def = {});
bool IniWriteString(const QString& section, const QString& key, const QString& value);
bool IniReadBool(const QString& section, const QString& key, bool def);
bool IniWriteBool(const QString& section, const QString& key, bool value);
int IniReadInteger(const QString& section, const QString& key, int def);
bool IniWriteInteger(const QString& section, const QString& key, int value);
// A remembered folder that exists (ending with "/"), else `def` (or the pictures folder).
QString IniReadFolder(const QString& section, const QString& key, const QString& def);
// Remembers the folder of `folder` when it is on a fixed local disk and (unless forced) outside the
// program's folders. True when a value was written.
bool IniWriteFolder(const QString& section, const QString& key, const QString& folder, bool force = false);

// The same operations on any profile file (used by the helpers above and by tests).
QString ProfileReadString(const QString& file, const QString& section, const QString& key, const QString& def,
                          bool* found = nullptr);
bool ProfileWriteString(const QString& file, const QString& section, const QString& key,
                        const QString& value);

// Folder histories: DatasDir + name + ".Txt", one folder per line, most recent first.
// Fills `list` with at most 31 existing folders; true when the file could be read.
bool LoadFolderHistory(const QString& name, QStringList& list);
QStringList LoadFolderHistory(const QString& name);
// Puts the folder of `folder` at the top (at most 50 entries) and saves the list; true when saved.
bool AddFolderHistory(const QString& name, const QString& folder);
