/*
 * Converts file-system byte names to text and back without loss, orders folder entries, and
 * matches names against masks. DecodeFileName keeps valid UTF-8 as text and turns each stray byte
 * into a lone surrogate in U+DC80..U+DCFF. EncodeFileName finds those surrogates, after a fast
 * HasEscape scan, and writes the raw bytes back. UpperKey, a simple one-to-one upper-casing,
 * serves both CompareEntryNames and TFileMask::MaskFold, so masks and names are compared in the
 * same form. A TFileMask classifies its folded pattern once, so most later matches use an exact or
 * suffix comparison rather than the general wildcard walk.
 */
#include "FileNames.h"

#include "TextFile.h"

#include <fcntl.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Length of the valid UTF-8 sequence starting at p (end exclusive), or 0 when it is not valid.
int Utf8SequenceLength(const unsigned char* p, const unsigned char* end)
{
    const unsigned char c = p[0];
    if (c < 0x80) return 1;
    int len;
    char32_t cp;
    // Leads 0xC0 and 0xC1 are left out because they could only begin overlong forms; 0xF4 is the
    // highest lead that can stay at or below U+10FFFF.
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the name is invalid, so its lead byte gets escaped.
    if (end - p < len) return 0;
    for (int i = 1; i < len; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // Rejects overlong forms, code points past U+10FFFF and encoded surrogates; for example, ED A0
    // 80 builds U+D800 and returns 0.
    if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

inline bool IsEscape(char16_t u)
{
    // The escape range is 0xDC00 plus a byte from 0x80 to 0xFF; bytes below 0x80 are always valid
    // UTF-8 and are never escaped.
    return u >= 0xDC80 && u <= 0xDCFF;
}

// Whether a text holds a unit of the escape range; eight units at a time (texts are mostly paths).
bool HasEscape(QStringView text)
{
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i base = _mm_set1_epi16(short(0xDC80));
    const __m128i high = _mm_set1_epi16(short(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    for (; i + 8 <= n; i += 8) {
        const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        // u - 0xDC80 below 0x80: no bit of 0xFF80 left
        const __m128i in = _mm_cmpeq_epi16(_mm_and_si128(_mm_sub_epi16(u, base), high), zero);
        // Any set mask bit means at least one unit of the block is in the range; for example,
        // 0xDC90 - 0xDC80 = 0x10 leaves nothing under 0xFF80.
        if (_mm_movemask_epi8(in) != 0) return true;
    }
#endif
    // Handles the last n mod 8 units, or every unit when SSE2 is not available.
    for (; i < n; ++i)
        if (IsEscape(p[i])) return true;
    return false;
}

// One code point of s at i, upper-cased with the simple (one-to-one) mapping, appended to out.
inline void AppendUpper(QString& out, const QString& s, qsizetype& i)
{
    const char16_t u = s.at(i).unicode();
    if (u < 0x80) {
        out.append(QChar(u >= 'a' && u <= 'z' ? char16_t(u - 32) : u));
        ++i;
        return;
    }
    // A well-formed surrogate pair is upper-cased as one code point; a lone surrogate, escapes
    // included, is copied unchanged by the next step.
    if (QChar::isHighSurrogate(u) && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
        const char32_t cp = QChar::toUpper(QChar::surrogateToUcs4(u, s.at(i + 1).unicode()));
        out.append(QChar(QChar::highSurrogate(cp)));
        out.append(QChar(QChar::lowSurrogate(cp)));
        i += 2;
        return;
    }
    out.append(QChar(QChar::isSurrogate(u) ? u : char16_t(QChar::toUpper(char32_t(u)))));
    ++i;
}

} // namespace

QString DecodeFileName(const char* bytes, qsizetype len)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const auto* end = p + len;
    bool ascii = true;
    for (const unsigned char* q = p; q < end; ++q)
        if (*q >= 0x80) {
            ascii = false;
            break;
        }
    // Bytes below 0x80 decode the same in Latin-1 and UTF-8, so a pure ASCII name takes the
    // cheapest path.
    if (ascii) return QString::fromLatin1(bytes, len);
    bool valid = true;
    for (const unsigned char* q = p; q < end;) {
        const int n = Utf8SequenceLength(q, end);
        if (n == 0) {
            valid = false;
            break;
        }
        q += n;
    }
    // A fully valid name is decoded in one call; piecewise decoding runs only when some byte is
    // invalid.
    if (valid) return Utf8Text(QByteArrayView(bytes, len));
    QString out;
    out.reserve(len);
    while (p < end) {
        const int n = Utf8SequenceLength(p, end);
        if (n == 0) {
            // For example, a lone byte 0xE9 is not valid UTF-8 and becomes U+DCE9.
            out.append(QChar(char16_t(0xDC00 + *p)));
            ++p;
        } else {
            out.append(Utf8Text(QByteArrayView(reinterpret_cast<const char*>(p), n)));
            p += n;
        }
    }
    return out;
}

QByteArray EncodeFileName(const QString& name)
{
    if (!HasEscape(name)) return name.toUtf8();
    QByteArray out;
    out.reserve(name.size() * 2);
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t u = name.at(i).unicode();
        // A lone low surrogate in the escape range stands for one raw byte.
        if (IsEscape(u) && !(i > 0 && name.at(i - 1).isHighSurrogate())) {
            // The text before the escape is encoded as one UTF-8 run, then the raw byte follows;
            // "a", U+DCE9, "b" gives the bytes 61 E9 62.
            out.append(QStringView(name).mid(runStart, i - runStart).toUtf8());
            out.append(char(u - 0xDC00));
            runStart = i + 1;
        }
    }
    out.append(QStringView(name).mid(runStart).toUtf8());
    return out;
}

static QString UpperKey(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size();)
        AppendUpper(out, s, i);
    return out;
}

int CompareEntryNames(const QString& a, const QString& b)
{
    const int byKey = QString::compare(UpperKey(a), UpperKey(b), Qt::CaseSensitive);
    if (byKey != 0) return byKey;
    // Names with equal keys, such as "ABC" and "abc", are ordered by their exact text ("ABC"
    // first), so 0 comes only for identical names.
    return QString::compare(a, b, Qt::CaseSensitive);
}

// ---------------------------------------------------------------------------------------------------

QString TFileMask::MaskFold(const QString& s)
{
    return UpperKey(s);
}

TFileMask::TFileMask(const QString& mask) : FText(mask), FFolded(MaskFold(mask))
{
    // An empty mask never matches all; a mask made only of stars does.
    FMatchAll = !FFolded.isEmpty();
    for (QChar c : FFolded)
        if (c != QLatin1Char('*')) {
            FMatchAll = false;
            break;
        }
    // For example, "report.*" gets the stem "REPORT", whose kind is kExact, so the bare name
    // "report" matches as well.
    if (FFolded.size() >= 2 && FFolded.endsWith(QLatin1String(".*"))) {
        FHasStem = true;
        FStem = FFolded.left(FFolded.size() - 2);
        bool stars = true;
        for (QChar c : FStem)
            if (c != QLatin1Char('*')) stars = false;
        if (stars && !FStem.isEmpty()) FMatchAll = true; // "*.*"
    }
    FKind = KindOf(FFolded);
    FStemKind = KindOf(FStem);
    FTail = TailOf(FKind, FFolded);
    FStemTail = TailOf(FStemKind, FStem);
}

QString TFileMask::TailOf(TKind kind, const QString& pattern)
{
    // An empty tail passes the endsWith filter in MatchesFolded for every name, so non-wildcard
    // kinds are decided by MatchesPattern alone.
    if (kind != kWild) return QString();
    const qsizetype star = pattern.lastIndexOf(QLatin1Char('*'));
    if (star < 0) return QString();
    const QString tail = pattern.mid(star + 1);
    // A tail holding "?" cannot be compared literally; for "*A*.LOG" the tail is ".LOG".
    return tail.contains(QLatin1Char('?')) ? QString() : tail;
}

TFileMask::TKind TFileMask::KindOf(QStringView pattern)
{
    const bool star = pattern.startsWith(QLatin1Char('*'));
    const QStringView text = star ? pattern.mid(1) : pattern;
    if (text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('?'))) return kWild;
    if (!star) return kExact;
    // "*" steps over whole characters: a text that starts with the second half of a surrogate pair could
    // match inside a character, so it keeps the general match.
    if (!text.isEmpty() && text.front().isLowSurrogate()) return kWild;
    // For example, "FOO" is kExact, "*.TXT" is kSuffix, and "A*B" or "*.T?T" is kWild; a lone "*"
    // is kSuffix with no text, so it matches any name.
    return kSuffix;
}

namespace {

inline qsizetype CharLen(QStringView s, qsizetype i)
{
    // Gives 2 for a well-formed surrogate pair, so "?" and star backtracking step over whole code
    // points.
    return (s.at(i).isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) ? 2 : 1;
}

// Wildcard match of a folded name against a folded pattern: "*" any run, "?" one character.
bool WildMatch(QStringView pat, QStringView name)
{
    // starP is the pattern position after the last "*" seen, and starN is where that star's run
    // ends. On a mismatch the run grows by one character and matching resumes at starP. For
    // example, "*AB" against "AAB" fails at the second A, retries from n=1, and matches.
    qsizetype p = 0, n = 0, starP = -1, starN = 0;
    const qsizetype pn = pat.size(), nn = name.size();
    while (n < nn) {
        if (p < pn) {
            const QChar pc = pat.at(p);
            if (pc == QLatin1Char('*')) {
                starP = ++p;
                starN = n;
                continue;
            }
            if (pc == QLatin1Char('?')) {
                n += CharLen(name, n);
                ++p;
                continue;
            }
            if (pc == name.at(n)) {
                ++p;
                ++n;
                continue;
            }
        }
        if (starP < 0) return false;
        p = starP;
        starN += CharLen(name, starN);
        n = starN;
    }
    // Trailing stars match the empty rest of the name.
    while (p < pn && pat.at(p) == QLatin1Char('*'))
        ++p;
    return p == pn;
}

} // namespace

bool TFileMask::WildMatches(QStringView pattern, QStringView name)
{
    return WildMatch(pattern, name);
}

bool TFileMask::Matches(const QString& name) const
{
    return MatchesFolded(MaskFold(name));
}

bool MatchesMask(const QString& name, const QString& mask)
{
    return TFileMask(mask).Matches(name);
}

bool FolderCanBeListed(const QString& folder)
{
    // An empty path is refused before any open call is made.
    if (folder.isEmpty()) return false;
    // O_DIRECTORY makes the open fail on anything that is not a folder, and EncodeFileName gives
    // back the exact bytes of names with escaped bytes.
    const int fd = ::open(EncodeFileName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}
