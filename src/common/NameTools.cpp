/*
 * Checks the file names a user types and takes apart the name parts of paths. ValidFileName drops
 * ForbiddenChars and trailing blanks, then refuses blank names, dot names and unsafe characters. A
 * name that passes is proved by creating, writing and deleting a probe file "<name>.Txt" in the
 * executable's folder. NameRefusal repeats the cheap checks afterwards to tell why a name failed,
 * and NameRefusalText turns that reason into a message. ReplaceLastPathPart combines ValidFileName
 * with FolderNoSlash and the split and join helpers to rename the last folder of a path.
 */
#include "NameTools.h"

#include "AppFolders.h"
#include "DirState.h"
#include "TextTools.h"
#include "ZQState_p.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

const QString ForbiddenChars = QStringLiteral(":;\u00A8\u00B0^\\/*\"+`,=%@'");

namespace {
// Drops every trailing character at or below the blank, so control characters go as well as
// spaces. Leading blanks stay: " a " gives " a".
QString trimRight(const QString& text)
{
    int n = text.size();
    while (n > 0 && text[n - 1] <= QLatin1Char(' '))
        --n;
    return text.left(n);
}

// Characters that make a name unusable even after ForbiddenChars went: "?" would make the name a mask
// for the file operations; control characters, DEL, "<", ">" and "|" break shell and list use.
bool hasUnsafeChar(const QString& name)
{
    for (QChar c : name)
        if (c < QLatin1Char(' ') || c == QLatin1Char('?') || c == QLatin1Char('<') || c == QLatin1Char('>') ||
            c == QLatin1Char('|') || c == QChar(0x7F))
            return true;
    return false;
}
} // namespace

QString ValidFileName(const QString& name)
{
    // Forbidden characters are removed, not refused, so "a:b" becomes "ab" before any check.
    const QString rest = trimRight(RemoveChars(name, ForbiddenChars));
    // rest.trimmed() catches a name made only of leading blanks, which trimRight leaves alone. "."
    // and ".." would name the folder itself or its parent.
    if (rest.trimmed().isEmpty() || rest == QLatin1String(".") || rest == QLatin1String("..") ||
        hasUnsafeChar(rest))
        return {};
    const QString dir = ExecutableDir();
    if (dir.isEmpty()) return {};
    // ExecutableDir ends with "/", so "notes" gives <dir>notes.Txt next to the executable.
    const QString probeName = dir + rest + QStringLiteral(".Txt");
    const QFileInfo existing(probeName);
    if (existing.exists() || existing.isSymLink())
        return rest; // the name is in use already, so the system accepts it; that file is not ours
    QFile probe(probeName);
    // NewOnly makes the open fail rather than overwrite a file that appeared after the check
    // above.
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return {};
    const bool written = probe.write("xxx\r\n") == 5;
    probe.close();
    // The probe is deleted whether or not the write worked, so the result rests on the write
    // alone.
    DeleteFileSafe(probeName, false, true);
    return written ? rest : QString();
}

TNameRefusal NameRefusal(const QString& name)
{
    // Repeats ValidFileName's cleaning so that the reason matches what it refused. "." and ".."
    // are not singled out and end as Other.
    const QString rest = trimRight(RemoveChars(name, ForbiddenChars));
    if (rest.trimmed().isEmpty()) return TNameRefusal::Blank;
    if (hasUnsafeChar(rest)) return TNameRefusal::Character;
    constexpr qsizetype NameMax = 255;
    // The limit is counted in bytes of the local file-name encoding, with the probe's suffix
    // included. With single-byte characters, a name of 252 characters gives 256 bytes and is
    // TooLong.
    if (QFile::encodeName(rest + QStringLiteral(".Txt")).size() > NameMax) return TNameRefusal::TooLong;
    return TNameRefusal::Other;
}

QString NameRefusalText(TNameRefusal refusal)
{
    switch (refusal) {
    case TNameRefusal::Character:
        return QCoreApplication::translate(
            "NameTools", "Les caractères ? < > | ne peuvent pas figurer dans un nom de fichier.");
    case TNameRefusal::TooLong:
        return QCoreApplication::translate(
            "NameTools", "Ce nom est trop long : un nom de fichier compte au plus 255 octets.");
    // Blank and Other give an empty text.
    default:
        return {};
    }
}

QChar FilterNameChar(QChar c)
{
    return ForbiddenChars.contains(c) ? QChar(0) : c;
}

QString ReplaceLastPathPart(const QString& folder, const QString& newName)
{
    QString result = folder;
    const QString checked = ValidFileName(newName);
    const QString p = FolderNoSlash(folder);
    // A path ending in ":" or a refused newName leaves folder as it is, though the result still
    // passes through AddBackslash.
    if (!p.isEmpty() && !checked.isEmpty() && !p.endsWith(QLatin1Char(':'))) {
        QStringList parts;
        // FolderNoSlash already removed trailing "/", so the last piece is the final folder.
        // "/home/u/old" with "new" gives "/home/u/new", because the leading empty piece restores
        // the first "/".
        SplitText(p, QLatin1Char('/'), parts);
        if (!parts.isEmpty()) {
            parts.last() = checked;
            result = JoinText(parts, QLatin1Char('/'));
        }
    }
    return AddBackslash(result);
}

QString FileBaseName(const QString& path)
{
    const QString p = trimRight(path);
    // Without a "/", lastIndexOf gives -1 and mid(0) keeps the whole text. Only the last dot is
    // cut: "a.tar.gz" gives "a.tar", and ".bashrc" gives an empty name.
    QString name = p.mid(p.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) name.truncate(dot);
    return name.trimmed();
}

QString FolderNoSlash(const QString& path)
{
    if (path.trimmed().isEmpty()) return {};
    QString p = path;
    const QFileInfo info(path);
    // Only an existing path that is not a folder loses its last component; a path that does not
    // exist is taken as a folder as it stands.
    if (info.exists() && !info.isDir()) p = p.left(p.lastIndexOf(QLatin1Char('/')) + 1);
    while (p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p;
}
