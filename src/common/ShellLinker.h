// Desktop launchers: the program's shortcut on the user's desktop as a freedesktop launcher file
// ("<name>.desktop", Type=Application), made executable so that file managers start it.
#pragma once

#include <QString>
#include <QStringList>

// What a launcher file says.
struct TShellLink
{
    QString Name;          // shown under the icon
    QString Target;        // the program started (quoted in Exec)
    QString Description;   // Comment
    QStringList Arguments; // each quoted after the program
    QString IconFile;      // empty: no Icon line
    QString WorkingFolder; // Path; empty: no Path line
};

// The text of a launcher file for `link` (UTF-8, one key per line).
QString DesktopEntryText(const TShellLink& link);

// Writes `linkFile` (through a temporary file) with the text of `link` and makes it executable.
// True when the file was written.
bool CreateShellLink(const QString& linkFile, const TShellLink& link);

// Writes folder + name + ".desktop" as a launcher of `target`: the description as comment, the
// target's folder as working folder, `iconFile` as icon. True when the file was written.
bool CreateShortcutFile(const QString& name, const QString& folder, const QString& target,
                        const QString& description, const QStringList& arguments, const QString& iconFile);

// For the all-users desktop first, then the user's desktop, each only when chosen: an existing
// launcher of that name goes to the trash, then a new one is written there. The result of the last
// write (false when neither desktop was chosen or the chosen desktop folder is unknown).
bool CreateDesktopShortcuts(const QString& name, const QString& target, const QString& description,
                            const QString& iconFile, bool onUserDesktop, bool onCommonDesktop);

// The launcher file of `name` on the user's desktop.
QString UserDesktopShortcut(const QString& name);
