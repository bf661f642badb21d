/*
 * Writes freedesktop launcher files for the program. DesktopEntryText builds the entry text from a
 * TShellLink, quoting each Exec word and then escaping every string value. CreateShellLink saves
 * that text through QSaveFile and adds execute bits. CreateShortcutFile fills a TShellLink from
 * plain arguments. CreateDesktopShortcuts calls CreateShortcutFile once for each chosen desktop,
 * after removing any launcher of the same name there. Every launcher file is named after the given
 * name plus ".desktop".
 */
#include "ShellLinker.h"

#include "AppFolders.h"
#include "DirState.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QString LinkExtension = QStringLiteral(".desktop");

// A value of the "string" kind: backslash and line breaks escaped.
QString EscapeValue(const QString& value)
{
    QString out;
    // The reservation covers only the unescaped length; each escape makes the text grow beyond it.
    out.reserve(value.size());
    for (QChar c : value) {
        // Only these four characters change: a line break becomes the two characters "\n". This
        // keeps every value on its own key line.
        switch (c.unicode()) {
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// One argument of Exec in double quotes: inside them ", `, $ and \ take a backslash, and a percent
// sign is doubled so that it is not read as a field code.
QString QuoteArgument(const QString& arg)
{
    QString out = QStringLiteral("\"");
    for (QChar c : arg) {
        // The quote, backtick, dollar and backslash take a backslash, and a percent sign is
        // doubled: 50% becomes "50%%", and a"b becomes "a\"b".
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') out += u'\\';
        if (c == u'%') out += u'%';
        out += c;
    }
    return out + u'"';
}

} // namespace

QString DesktopEntryText(const TShellLink& link)
{
    // The target is always the first word of Exec, and each argument follows as its own quoted
    // word. Tracing a\b: quoting gives "a\\b", and EscapeValue below doubles both backslashes
    // again, so the file holds "a\\\\b".
    QStringList exec{QuoteArgument(link.Target)};
    for (const QString& arg : link.Arguments)
        exec << QuoteArgument(arg);
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\nVersion=1.0\n");
    text += QStringLiteral("Name=") + EscapeValue(link.Name) + u'\n';
    if (!link.Description.isEmpty())
        text += QStringLiteral("Comment=") + EscapeValue(link.Description) + u'\n';
    // Exec is itself a string value: the quoting above comes first, then the string escapes.
    text += QStringLiteral("Exec=") + EscapeValue(exec.join(u' ')) + u'\n';
    if (!link.WorkingFolder.isEmpty())
        text += QStringLiteral("Path=") + EscapeValue(link.WorkingFolder) + u'\n';
    if (!link.IconFile.isEmpty()) text += QStringLiteral("Icon=") + EscapeValue(link.IconFile) + u'\n';
    // The program is started without a terminal window.
    text += QStringLiteral("Terminal=false\n");
    return text;
}

bool CreateShellLink(const QString& linkFile, const TShellLink& link)
{
    // QSaveFile writes a temporary file and replaces linkFile only on commit, so a failed save
    // leaves any old launcher whole.
    QSaveFile file(linkFile);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(DesktopEntryText(link).toUtf8());
    if (!file.commit()) return false;
    // Execute bits for owner, user, group and others are added on top of the permissions the
    // committed file has. True reports the save, not this change.
    QFile::setPermissions(linkFile, QFile::permissions(linkFile) | QFileDevice::ExeOwner |
                                        QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther);
    return true;
}

bool CreateShortcutFile(const QString& name, const QString& folder, const QString& target,
                        const QString& description, const QStringList& arguments, const QString& iconFile)
{
    // An empty folder or name would give a path with no folder or a launcher named only
    // ".desktop".
    if (folder.isEmpty() || name.isEmpty()) return false;
    TShellLink link;
    link.Name = name;
    link.Target = target;
    link.Description = description;
    link.Arguments = arguments;
    link.IconFile = iconFile;
    // The launcher starts the target in the target's own folder.
    link.WorkingFolder = ExtractDir(target);
    return CreateShellLink(AddBackslash(folder) + name + LinkExtension, link);
}

bool CreateDesktopShortcuts(const QString& name, const QString& target, const QString& description,
                            const QString& iconFile, bool onUserDesktop, bool onCommonDesktop)
{
    bool result = false;
    // Both desktops are handled alike; an empty desktop folder gives false without touching any
    // file.
    auto writeOn = [&](const QString& desktop) {
        if (desktop.isEmpty()) return false;
        const QString file = AddBackslash(desktop) + name + LinkExtension;
        // isSymLink also catches a dangling link, which QFileInfo::exists reports as missing, so
        // that stale entry goes too.
        if (QFileInfo::exists(file) || QFileInfo(file).isSymLink()) DeleteFileSafe(file);
        return CreateShortcutFile(name, desktop, target, description, {}, iconFile);
    };
    // The common desktop is written first and result is overwritten, so with both chosen only the
    // user desktop's outcome is returned.
    if (onCommonDesktop) result = writeOn(CommonDesktopDir);
    if (onUserDesktop) result = writeOn(DesktopDir);
    return result;
}

QString UserDesktopShortcut(const QString& name)
{
    // Empty when the user desktop folder is unknown. Nothing is checked on disk; this only builds
    // the path.
    return DesktopDir.isEmpty() ? QString() : DesktopDir + name + LinkExtension;
}
