/*
 * Reads and writes keys of INI-style profile files while keeping every other byte of the file as
 * it was, and offers typed access to the program's own settings file and short lists of recently
 * used folders. Each read or write loads the whole file and splits it into lines that keep their
 * raw bytes, then finds the key with locate. A write replaces or inserts single lines and writes
 * the whole file back atomically. The settings file name is a file-scope value that every Ini call
 * passes through SetIniFileName again, so an empty name resolves to the default each time.
 */
#include "IniFile.h"

#include "AppFolders.h"
#include "TextFile.h"
#include "ZQState_p.h"

#include <QFile>
#include <QFileInfo>

#include <limits>

namespace {
QString g_IniFileName;

// Built from the executable's name without its last suffix, placed in SettingsDir or, when that is
// empty, in ExecutableDir.
QString defaultIniFileName()
{
    const QString exe = ExecutableFile();
    const QString base = exe.isEmpty() ? QStringLiteral("VoskFind") : QFileInfo(exe).completeBaseName();
    return (SettingsDir.isEmpty() ? ExecutableDir() : SettingsDir) + base + QStringLiteral(".Ini");
}

// One line of a profile file: its bytes as read (line end included) and what it means.
struct TProfileLine
{
    // Kept byte for byte so that untouched lines are written back exactly, line ends included.
    QByteArray Raw;
    enum Kind
    {
        Other,
        Section,
        Key
    } Type = Other;
    QString Name;  // section or key name, trimmed
    QString Value; // key value, trimmed, surrounding quotes removed
};

QString unquote(const QString& value)
{
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
        value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

QList<TProfileLine> parseProfile(const QByteArray& all)
{
    // Splits after each "\n", and a last line without one is still a line. A line starting with
    // "[" is a section named up to the first "]" (or to the end when there is none). A line
    // holding "=" that does not start with ";" is a key split at its first "=". Every other line
    // stays Other.
    QList<TProfileLine> lines;
    int start = 0;
    while (start < all.size()) {
        int end = all.indexOf('\n', start);
        end = end < 0 ? all.size() : end + 1;
        TProfileLine line;
        line.Raw = all.mid(start, end - start);
        start = end;
        QByteArray content = line.Raw;
        while (content.endsWith('\n') || content.endsWith('\r'))
            content.chop(1);
        // A byte-order mark at the start of the file is no part of the first line (it stays in Raw).
        if (lines.isEmpty() && content.startsWith("\xEF\xBB\xBF")) content.remove(0, 3);
        const QString text = DecodeTextLine(content).trimmed();
        if (text.startsWith(QLatin1Char('['))) {
            const int close = text.indexOf(QLatin1Char(']'));
            line.Type = TProfileLine::Section;
            line.Name = (close < 0 ? text.mid(1) : text.mid(1, close - 1)).trimmed();
        } else if (!text.startsWith(QLatin1Char(';')) && text.contains(QLatin1Char('='))) {
            const int eq = text.indexOf(QLatin1Char('='));
            line.Type = TProfileLine::Key;
            line.Name = text.left(eq).trimmed();
            line.Value = unquote(text.mid(eq + 1).trimmed());
        }
        lines.append(line);
    }
    return lines;
}

// Index of the key line in the first section of that name holding it, or -1; `sectionEnd` receives
// the index after the last key of the first section of that name (-1 when there is no such section).
int locate(const QList<TProfileLine>& lines, const QString& section, const QString& key, int* sectionEnd)
{
    // Keys are found in every section of that name, comparing names without case, but sectionEnd
    // follows only the first such section. For example, with [A], x=1, ;c, [A], y=2, looking for z
    // returns -1 with sectionEnd 2, the index just after x=1, so the comment stays below a new
    // key.
    int firstEnd = -1;
    bool inSection = false, inFirst = false;
    for (int i = 0; i < lines.size(); ++i) {
        const TProfileLine& line = lines[i];
        if (line.Type == TProfileLine::Section) {
            inSection = line.Name.compare(section, Qt::CaseInsensitive) == 0;
            inFirst = inSection && firstEnd < 0;
            if (inFirst) firstEnd = i + 1;
            continue;
        }
        if (!inSection || line.Type != TProfileLine::Key) continue;
        if (line.Name.compare(key, Qt::CaseInsensitive) == 0) return i;
        if (inFirst) firstEnd = i + 1;
    }
    if (sectionEnd) *sectionEnd = firstEnd;
    return -1;
}

// Reads the whole file once. A missing file reads as empty; false when it exists but cannot be read.
bool readProfile(const QString& file, QByteArray& all)
{
    all.clear();
    // A missing file succeeds as empty, so a first write creates the file.
    if (!QFileInfo::exists(file)) return true;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return false;
    all = f.readAll();
    const bool ok = f.error() == QFileDevice::NoError;
    f.close();
    return ok;
}

bool validName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('\n')) && !name.contains(QLatin1Char('\r'));
}

QString currentIniFile()
{
    SetIniFileName(g_IniFileName); // the name rule again, as on every call
    return g_IniFileName;
}

bool parseInteger(const QString& text, int& value)
{
    // Takes an optional sign, then "0x" hex, "$" hex or decimal. Empty text, another first
    // character or text left after the digits fails.
    QString t = text.trimmed();
    bool ok = false;
    qlonglong v = 0;
    bool negative = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.startsWith(QLatin1Char('-'));
        t = t.mid(1);
    }
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = t.mid(2).toLongLong(&ok, 16);
    else if (t.startsWith(QLatin1Char('$')))
        v = t.mid(1).toLongLong(&ok, 16);
    else if (!t.isEmpty() && t[0].isDigit())
        v = t.toLongLong(&ok, 10);
    if (!ok) return false;
    if (negative) v = -v;
    // For example, "0xFFFFFFFF" is 4294967295, which is out of int range but hexadecimal with "x",
    // so it becomes -1. "-0xFFFFFFFF", "$FFFFFFFF" and decimal "4294967295" fail.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
        // hexadecimal values are 32-bit patterns ("0xFFFFFFFF" is -1)
        if (v > 0 && v <= 0xFFFFFFFFLL && !negative && t.contains(QLatin1Char('x'), Qt::CaseInsensitive))
            v = qint32(quint32(v));
        else
            return false;
    }
    value = int(v);
    return true;
}
} // namespace

QString ProfileReadString(const QString& file, const QString& section, const QString& key, const QString& def,
                          bool* found)
{
    if (found) *found = false;
    QByteArray all;
    // A blank file name, an unreadable file or an absent key all give def. A key that is present
    // with an empty value gives empty text, and `found` tells these cases apart.
    if (file.trimmed().isEmpty() || !readProfile(file, all)) return def;
    const QList<TProfileLine> lines = parseProfile(all);
    const int at = locate(lines, section.trimmed(), key.trimmed(), nullptr);
    if (at < 0) return def;
    if (found) *found = true;
    return lines[at].Value;
}

bool ProfileWriteString(const QString& file, const QString& section, const QString& key, const QString& value)
{
    const QString sec = section.trimmed();
    const QString k = key.trimmed();
    // Names and values that would parse back differently are refused rather than escaped: a line
    // break anywhere, "]" in a section, or "=", a leading "[" or a leading ";" in a key.
    if (file.trimmed().isEmpty() || !validName(sec) || sec.contains(QLatin1Char(']')) || !validName(k) ||
        k.contains(QLatin1Char('=')) || k.startsWith(QLatin1Char('[')) || k.startsWith(QLatin1Char(';')) ||
        value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))
        return false;
    QByteArray all;
    if (!readProfile(file, all)) return false; // never rewrite what could not be read
    QList<TProfileLine> lines = parseProfile(all);
    // New lines take the file's line end. "\r\n" is used for an empty file, for a file holding any
    // "\r\n", or for one with no "\n" at all; otherwise "\n" is used.
    const QByteArray eol = all.isEmpty() || all.contains("\r\n") || !all.contains('\n') ? "\r\n" : "\n";
    int sectionEnd = -1;
    const int at = locate(lines, sec, k, &sectionEnd);
    if (at >= 0) {
        const TProfileLine& old = lines[at];
        QByteArray content = old.Raw;
        const QByteArray ending = content.endsWith("\r\n") ? "\r\n" : content.endsWith('\n') ? "\n" : "";
        content.chop(ending.size());
        const QString text = DecodeTextLine(content);
        // Only the value changes. The text before the first "=" keeps its spacing and case, and
        // the old line end stays, or eol is added when the line had none because it was the last
        // line.
        const QString keyPart = text.left(text.indexOf(QLatin1Char('=')));
        lines[at].Raw = (keyPart + QLatin1Char('=') + value).toUtf8() + (ending.isEmpty() ? eol : ending);
    } else {
        TProfileLine line;
        line.Raw = (k + QLatin1Char('=') + value).toUtf8() + eol;
        // With no section of that name, the header and key go at the end. The last line is ended
        // first when it lacks a line end, so the header starts a line of its own.
        if (sectionEnd < 0) {
            TProfileLine header;
            header.Raw = (QLatin1Char('[') + sec + QLatin1Char(']')).toUtf8() + eol;
            if (!lines.isEmpty() && !lines.back().Raw.endsWith('\n')) lines.back().Raw += eol;
            lines.append(header);
            lines.append(line);
        } else {
            // The key is inserted right after the last key of the first matching section, ending
            // the line before it first when that line had no line end.
            if (sectionEnd > 0 && !lines[sectionEnd - 1].Raw.endsWith('\n')) lines[sectionEnd - 1].Raw += eol;
            lines.insert(sectionEnd, line);
        }
    }
    QByteArray out;
    out.reserve(all.size() + 64);
    for (const TProfileLine& line : lines)
        out += line.Raw;
    // The whole file is rebuilt from the raw lines and replaced in one WriteFileAtomic call.
    return WriteFileAtomic(file, out);
}

void SetIniFileName(const QString& name)
{
    // A blank name selects the default; any other name is kept as given, untrimmed.
    g_IniFileName = name.trimmed().isEmpty() ? defaultIniFileName() : name;
}

QString IniFileName()
{
    return currentIniFile();
}

QString IniReadString(const QString& section, const QString& key, const QString& def)
{
    return ProfileReadString(currentIniFile(), section, key, def);
}

bool IniWriteString(const QString& section, const QString& key, const QString& value)
{
    return ProfileWriteString(currentIniFile(), section, key, value);
}

bool IniReadBool(const QString& section, const QString& key, bool def)
{
    // Any integer other than 0 reads as true, so "2" or "-1" is true. Text that is not an integer
    // gives def.
    return IniReadInteger(section, key, def ? 1 : 0) != 0;
}

bool IniWriteBool(const QString& section, const QString& key, bool value)
{
    return IniWriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

int IniReadInteger(const QString& section, const QString& key, int def)
{
    bool found = false;
    // `found` is asked for so that a missing key and an unparsable value both give def, not 0.
    const QString text = ProfileReadString(currentIniFile(), section, key, {}, &found);
    int value = def;
    if (!found || !parseInteger(text, value)) return def;
    return value;
}

bool IniWriteInteger(const QString& section, const QString& key, int value)
{
    return IniWriteString(section, key, QString::number(value));
}

QString IniReadFolder(const QString& section, const QString& key, const QString& def)
{
    QString fallback = def;
    // The default counts only when it is an existing folder, else PicturesDir is used. The stored
    // value must in turn be an existing absolute folder, or the fallback wins. An empty
    // PicturesDir with nothing usable gives empty text, which is not passed to AddBackslash.
    if (fallback.trimmed().isEmpty() || !QFileInfo(fallback).isDir()) fallback = PicturesDir;
    QString result = IniReadString(section.toUpper(), key.toUpper(), fallback);
    if (result.trimmed().isEmpty() || !QFileInfo(result).isDir() || QFileInfo(result).isRelative())
        result = fallback;
    if (!result.trimmed().isEmpty()) result = AddBackslash(result);
    return result;
}

bool IniWriteFolder(const QString& section, const QString& key, const QString& folder, bool force)
{
    const QString f = ExtractDir(folder);
    // Only the folder part is stored. Folders that IsLocalFixedFolder refuses, and folders inside
    // the program's folder unless `force` is set, are not written and give false.
    if (f.isEmpty() || !IsLocalFixedFolder(f)) return false;
    if (!force && IsInsideAppDir(f)) return false;
    return IniWriteString(section, key, f);
}

bool LoadFolderHistory(const QString& name, QStringList& list)
{
    list.clear();
    const QString file = DatasDir + name + QStringLiteral(".Txt");
    if (DatasDir.isEmpty() || !QFileInfo(file).isFile()) return false;
    QStringList lines;
    const bool ok = ReadTextLines(file, lines);
    // Blank, relative or vanished folders are dropped and the rest get AddBackslash, but the file
    // is not rewritten. The return is ReadTextLines' result, and false when DatasDir is empty or
    // the file is missing.
    for (int i = lines.size() - 1; i >= 0; --i) {
        const QFileInfo info(lines[i]);
        if (lines[i].trimmed().isEmpty() || info.isRelative() || !info.isDir())
            lines.removeAt(i);
        else
            lines[i] = AddBackslash(lines[i]);
    }
    // Loading keeps 31 entries while AddFolderHistory stores up to 50, so later entries stay only
    // in the file.
    while (lines.size() > 31)
        lines.removeLast();
    list = lines;
    return ok;
}

QStringList LoadFolderHistory(const QString& name)
{
    QStringList list;
    LoadFolderHistory(name, list);
    return list;
}

bool AddFolderHistory(const QString& name, const QString& folder)
{
    if (DatasDir.isEmpty()) return false;
    const QString file = DatasDir + name + QStringLiteral(".Txt");
    QStringList lines;
    // An unreadable history starts over empty instead of failing the write.
    if (QFileInfo(file).isFile() && !ReadTextLines(file, lines)) lines.clear();
    const QString f = ExtractDir(folder);
    if (f.isEmpty()) return false;
    // Folder names differ by case on this platform: the same folder is the same text.
    const int at = lines.indexOf(f);
    // A new folder goes to the front and the list is cut to 50. A known folder moves to the front,
    // and one already first is written back unchanged.
    if (at < 0) {
        lines.prepend(f);
        while (lines.size() > 50)
            lines.removeLast();
    } else if (at > 0) {
        lines.move(at, 0);
    }
    return WriteTextLines(file, lines);
}
