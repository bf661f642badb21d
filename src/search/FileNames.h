// File names as the engine hands them around: byte names of the file system as text and back without
// loss, the name order of folder listings, and the mask rules.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The text of a file-system name. Valid UTF-8 decodes as such (as QFile::decodeName); every byte that is
// not part of valid UTF-8 becomes the lone surrogate U+DC80 + byte, so that EncodeFileName gives the
// name's exact bytes back. Use EncodeFileName (not QFile::encodeName) to reach such a file again.
QString DecodeFileName(const char* bytes, qsizetype len);
inline QString DecodeFileName(const QByteArray& bytes)
{
    return DecodeFileName(bytes.constData(), bytes.size());
}
QByteArray EncodeFileName(const QString& name);
// Whether a search can list the folder: it exists, is a folder, and this user may read it.
bool FolderCanBeListed(const QString& folder);

// The order of entries in a folder listing: names compared as upper-case text, code unit by code unit;
// names that differ only in case in the order of their exact text. Negative, 0 or positive.
int CompareEntryNames(const QString& a, const QString& b);

// One file-name mask: letter case ignored (Unicode), "*" any run of characters,
// "?" one character, a mask ending in ".*" also matches the name without that ending (so "*.*" matches
// every name, with or without a dot); an empty mask matches nothing.
class TFileMask
{
public:
    TFileMask() = default;
    explicit TFileMask(const QString& mask);
    bool Matches(const QString& name) const;
    // Same test on a name already converted with MaskFold (asked of every entry of every folder).
    bool MatchesFolded(QStringView foldedName) const
    {
        if (FFolded.isEmpty()) return false;
        if (FMatchAll) return true;
        // A wildcard pattern is tried only on names that end with its text after its last "*".
        if (foldedName.endsWith(FTail) && MatchesPattern(FKind, FFolded, foldedName)) return true;
        return FHasStem && foldedName.endsWith(FStemTail) && MatchesPattern(FStemKind, FStem, foldedName);
    }
    const QString& Text() const { return FText; }
    bool IsEmpty() const { return FText.isEmpty(); }
    // The case-folded form names and masks are compared in.
    static QString MaskFold(const QString& s);

private:
    // How a folded pattern is matched: the general wildcard match, or for the common plain forms a
    // straight comparison of the name with it (no wildcard) or of the name's end with it ("*" and text).
    enum TKind : unsigned char
    {
        kWild,
        kExact,
        kSuffix
    };
    static TKind KindOf(QStringView pattern);
    static bool MatchesPattern(TKind kind, QStringView pattern, QStringView name)
    {
        switch (kind) {
        case kExact:
            return name.size() == pattern.size() && name == pattern;
        case kSuffix: {
            // The text after the leading "*", compared from its end: names mostly differ in their last
            // unit.
            qsizetype n = pattern.size() - 1;
            if (name.size() < n) return false;
            const char16_t* p = pattern.utf16() + pattern.size();
            const char16_t* q = name.utf16() + name.size();
            while (n-- > 0)
                if (*--p != *--q) return false;
            return true;
        }
        case kWild:
            break;
        }
        return WildMatches(pattern, name);
    }
    static bool WildMatches(QStringView pattern, QStringView name);

    QString FText;
    QString FFolded; // the mask in folded form
    QString FStem;   // for a mask ending in ".*": the folded mask without it
    bool FHasStem = false;
    bool FMatchAll = false; // "*" or "*.*" (or only stars)
    TKind FKind = kWild, FStemKind = kWild;
    // Of a wildcard pattern whose text after its last "*" has no "?": that text, which every name it
    // matches ends with (empty otherwise).
    QString FTail, FStemTail;
    static QString TailOf(TKind kind, const QString& pattern);
};

bool MatchesMask(const QString& name, const QString& mask);
