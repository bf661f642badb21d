/*
 * Folds text for comparison, with ICU turning each code point into the UTF-8 of its decomposition
 * without marks, its case folding and, for Latin letters, an ASCII spelling. One process-wide
 * TFolder, made on first use, holds the ICU objects, a Windows-1252 table and blocks of 256 cached
 * basic-plane folded forms. Append lowers ASCII inline, takes basic-plane code points from those
 * blocks and computes the rest under a lock. Fold reads UTF-16 strings; TFoldDecoder reads file
 * bytes piece by piece, holding a character cut at a piece's end in FKeep. On x86-64, SSE2 scans
 * and lowers ASCII sixteen bytes at a time.
 */
#include "TextFold.h"

#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/ucnv.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

// The folded forms of the basic plane, built 256 code points at a time when first needed.
struct TFoldBlock
{
    // Off[i] to Off[i + 1] is the slice of Pool that holds the folded form of code point 256 *
    // block + i. Off[256] closes the last slice, and an empty slice means the code point folds to
    // nothing.
    std::uint32_t Off[257];
    std::string Pool;
};

class TFolder
{
public:
    TFolder()
    {
        UErrorCode st = U_ZERO_ERROR;
        FNfkd = icu::Normalizer2::getNFKDInstance(st);
        st = U_ZERO_ERROR;
        // Latin letters without a decomposition (œ, æ, ø, đ, ł, þ ...): their ASCII spelling.
        FLatin.reset(icu::Transliterator::createInstance("Latin-ASCII", UTRANS_FORWARD, st));
        if (U_FAILURE(st)) FLatin.reset();
        // Windows-1252 through the converter, so that its five unassigned bytes keep their C1 value.
        st = U_ZERO_ERROR;
        UConverter* cnv = ucnv_open("windows-1252", &st);
        // Bytes below 0x80, and any byte the converter cannot map to a single character, keep
        // their own value. With no converter, every byte keeps its value.
        for (int b = 0; b < 256; ++b) {
            FCp1252[b] = char32_t(b);
            if (!cnv || b < 0x80) continue;
            const char in = char(b);
            UChar u[4];
            UErrorCode e = U_ZERO_ERROR;
            const int32_t n = ucnv_toUChars(cnv, u, 4, &in, 1, &e);
            if (U_SUCCESS(e) && n == 1 && u[0] != 0xFFFD && u[0] != 0x1A) FCp1252[b] = u[0];
        }
        if (cnv) ucnv_close(cnv);
    }

    const TFoldBlock& Block(unsigned b)
    {
        // The acquire load pairs with the release store below, so a thread that sees the pointer
        // also sees the filled offsets and pool. The second load, under the lock, stops two
        // threads from building the same block. Blocks are never freed.
        TFoldBlock* p = FBlocks[b].load(std::memory_order_acquire);
        if (p) return *p;
        std::lock_guard<std::mutex> lock(FLock);
        p = FBlocks[b].load(std::memory_order_relaxed);
        if (p) return *p;
        auto block = std::make_unique<TFoldBlock>();
        for (unsigned i = 0; i < 256; ++i) {
            block->Off[i] = std::uint32_t(block->Pool.size());
            Compute(char32_t(b * 256 + i), block->Pool);
        }
        block->Off[256] = std::uint32_t(block->Pool.size());
        p = block.release();
        FBlocks[b].store(p, std::memory_order_release);
        return *p;
    }

    void Slow(char32_t cp, std::string& out)
    {
        // Code points above the basic plane are not cached: each call computes its result again,
        // one thread at a time, under the same lock that guards block building.
        std::lock_guard<std::mutex> lock(FLock);
        Compute(cp, out);
    }

    char32_t Cp1252(unsigned char b) const { return FCp1252[b]; }

private:
    // Compatibility decomposition, without the marks that sit on a base letter.
    void Strip(icu::UnicodeString& s) const
    {
        UErrorCode st = U_ZERO_ERROR;
        if (FNfkd) {
            icu::UnicodeString d = FNfkd->normalize(s, st);
            if (U_SUCCESS(st)) s = d;
        }
        icu::UnicodeString kept;
        for (int32_t i = 0; i < s.length();) {
            const UChar32 c = s.char32At(i);
            i += U16_LENGTH(c);
            const int8_t t = u_charType(c);
            // Only non-spacing and enclosing marks are dropped; spacing marks stay. For example, é
            // decomposes to e and U+0301, and the U+0301 is dropped.
            if (t == U_NON_SPACING_MARK || t == U_ENCLOSING_MARK) continue;
            kept.append(c);
        }
        s = kept;
    }

    static bool LatinLetter(UChar32 c)
    {
        const bool latin = (c >= 0x80 && c <= 0x24F) || (c >= 0x1E00 && c <= 0x1EFF) ||
                           (c >= 0x2C60 && c <= 0x2C7F) || (c >= 0xA720 && c <= 0xA7FF) ||
                           (c >= 0xAB30 && c <= 0xAB6F);
        // The ranges alone include non-letters such as × (U+00D7); u_isalpha keeps those out.
        return latin && u_isalpha(c);
    }

    void Compute(char32_t cp, std::string& out) const
    {
        // ASCII only needs lowering and never reaches ICU.
        if (cp < 0x80) {
            out.push_back(char(cp >= 'A' && cp <= 'Z' ? cp + 32 : cp));
            return;
        }
        // Surrogates and values above U+10FFFF append nothing, which is how lone surrogates are
        // dropped.
        if (U_IS_SURROGATE(cp) || cp > 0x10FFFF) return;
        icu::UnicodeString s{UChar32(cp)};
        Strip(s);
        // Folding sits between two strips, so marks that the folded form decomposes into are
        // removed as well.
        s.foldCase();
        Strip(s);
        bool latin = false;
        for (int32_t i = 0; i < s.length(); i += U16_LENGTH(s.char32At(i)))
            latin = latin || LatinLetter(s.char32At(i));
        // The transliterator runs only when a Latin letter survives, and its output goes through
        // the same folding and stripping. For example, ł (U+0142) has no decomposition, stays ł
        // after folding, and comes out as l.
        if (latin && FLatin) {
            FLatin->transliterate(s);
            s.foldCase();
            Strip(s);
        }
        s.toUTF8String(out);
    }

    const icu::Normalizer2* FNfkd = nullptr;
    std::unique_ptr<icu::Transliterator> FLatin;
    char32_t FCp1252[256];
    std::mutex FLock;
    std::array<std::atomic<TFoldBlock*>, 256> FBlocks{};
};

TFolder& Folder()
{
    // Never destroyed: helper threads may still fold while the program ends.
    static TFolder* folder = new TFolder;
    return *folder;
}

inline void Append(char32_t cp, std::string& out)
{
    if (cp < 0x80) {
        // cp - 'A' is unsigned, so code points below 'A' wrap to large values and a single
        // comparison tests A to Z. For example, '0' (0x30) wraps and is kept as it is.
        out.push_back(char(cp - 'A' < 26u ? cp + 32 : cp));
        return;
    }
    if (cp <= 0xFFFF) {
        // cp >> 8 picks the block and cp & 0xFF picks the slot: é (U+00E9) is slot 0xE9 of block
        // 0.
        const TFoldBlock& b = Folder().Block(unsigned(cp >> 8));
        const unsigned i = cp & 0xFF;
        out.append(b.Pool, b.Off[i], b.Off[i + 1] - b.Off[i]);
        return;
    }
    Folder().Slow(cp, out);
}

// Lowers A to Z in place, sixteen bytes at a time where it can.
void LowerAscii(char* data, std::size_t len)
{
    auto* p = reinterpret_cast<unsigned char*>(data);
    std::size_t i = 0;
#if defined(__x86_64__)
    // For each byte, off = v - 'A' wraps, and min(off, 25) equals off only when off is at most 25,
    // that is, for A to Z; those bytes get 32 added. 'a' gives off 0x20 and 0xC3 gives 0x82, so
    // both are kept.
    const __m128i a = _mm_set1_epi8('A'), z = _mm_set1_epi8(25), gap = _mm_set1_epi8(32);
    for (; i + 16 <= len; i += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i off = _mm_sub_epi8(v, a);
        const __m128i upper = _mm_cmpeq_epi8(_mm_min_epu8(off, z), off);
        v = _mm_add_epi8(v, _mm_and_si128(upper, gap));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), v);
    }
#endif
    for (; i < len; ++i)
        if (unsigned(p[i] - 'A') < 26u) p[i] = (unsigned char)(p[i] + 32);
}

// The end of the run of ASCII bytes that starts at `i`.
std::size_t AsciiRunEnd(const unsigned char* p, std::size_t i, std::size_t end)
{
#if defined(__x86_64__)
    // movemask gathers the sixteen high bits, and zero means all sixteen bytes are ASCII; the byte
    // loop then finds the exact end.
    while (i + 16 <= end && _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i))) == 0)
        i += 16;
#endif
    while (i < end && p[i] < 0x80)
        ++i;
    return i;
}

} // namespace

void TextFold::AppendFolded(char32_t cp, std::string& out)
{
    Append(cp, out);
}

bool TextFold::IsAscii(const char* data, std::size_t len)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    std::size_t i = 0;
#if defined(__x86_64__)
    // Sixty-four bytes a step: their high bits gathered, tested once.
    for (; i + 64 <= len; i += 64) {
        const auto* v = reinterpret_cast<const __m128i*>(p + i);
        const __m128i any = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(v), _mm_loadu_si128(v + 1)),
                                         _mm_or_si128(_mm_loadu_si128(v + 2), _mm_loadu_si128(v + 3)));
        if (_mm_movemask_epi8(any) != 0) return false;
    }
#endif
    // Fewer than 64 remaining bytes are checked by AsciiRunEnd.
    return AsciiRunEnd(p, i, len) == len;
}

void TextFold::LowerAscii(char* data, std::size_t len)
{
    ::LowerAscii(data, len);
}

QByteArray TextFold::Fold(QStringView text)
{
    std::string out;
    // One byte per UTF-16 unit, which is the exact size for ASCII text.
    out.reserve(size_t(text.size()));
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        char32_t c = p[i++];
        // A lead with no trail after it stays a surrogate, and Append turns it into nothing.
        if (U16_IS_LEAD(c) && i < n && U16_IS_TRAIL(p[i])) c = char32_t(U16_GET_SUPPLEMENTARY(c, p[i++]));
        Append(c, out);
    }
    return QByteArray(out.data(), qsizetype(out.size()));
}

QString TextFold::FoldName(QStringView text)
{
    return QString::fromUtf8(Fold(text));
}

void TFoldDecoder::Feed(const char* data, std::size_t len, std::string& out)
{
    // With nothing kept, the piece is decoded in place without a copy.
    if (FKept == 0) {
        Decode(reinterpret_cast<const unsigned char*>(data), len, false, out);
        return;
    }
    // A character cut by the previous piece: decoded with the start of this one.
    std::string joined(reinterpret_cast<const char*>(FKeep), FKept);
    joined.append(data, len);
    // Cleared before decoding, because Decode stores whatever it keeps afresh.
    FKept = 0;
    Decode(reinterpret_cast<const unsigned char*>(joined.data()), joined.size(), false, out);
}

void TFoldDecoder::Finish(std::string& out)
{
    const std::string rest(reinterpret_cast<const char*>(FKeep), FKept);
    FKept = 0;
    // With last true, a sniff on fewer than three bytes is settled, a cut UTF-8 sequence goes out
    // byte by byte as Windows-1252, and an odd UTF-16 byte is dropped.
    Decode(reinterpret_cast<const unsigned char*>(rest.data()), rest.size(), true, out);
}

void TFoldDecoder::Decode(const unsigned char* p, std::size_t len, bool last, std::string& out)
{
    std::size_t i = 0;
    if (FState == sSniff) {
        // Too few bytes to tell: wait for more (unless this is all there is).
        if (len < 3 && !last) {
            // For example, a first piece of EF BB is kept whole; joined with a next piece that
            // starts with BF, the three bytes show the UTF-8 mark, which is skipped.
            std::memcpy(FKeep, p, len);
            FKept = len;
            return;
        }
        if (len >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
            FState = sUtf16LE;
            i = 2;
        } else if (len >= 2 && p[0] == 0xFE && p[1] == 0xFF) {
            FState = sUtf16BE;
            i = 2;
        } else {
            FState = sUtf8;
            if (len >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) i = 3;
        }
    }
    TFolder& folder = Folder();
    if (FState == sUtf8) {
        std::size_t end = len;
        if (!last) {
            // Keep a lead byte whose sequence runs past the end of the piece.
            for (std::size_t k = len; k > i && k + 4 > len; --k) {
                const unsigned char b = p[k - 1];
                if (b < 0x80) break;
                if (b >= 0xC0) {
                    // Only the last three bytes can start a cut sequence. For a piece ending E2
                    // 82, 82 is a trail byte and E2 at len - 2 needs two trails; len - 2 + 1 + 2
                    // exceeds len, so end becomes len - 2 and both bytes are kept.
                    if (k - 1 + 1 + U8_COUNT_TRAIL_BYTES(b) > len) end = k - 1;
                    break;
                }
            }
        }
        out.reserve(out.size() + (end - i));
        while (i < end) {
            if (p[i] < 0x80) {
                // A run of ASCII: copied, then lowered, in one go.
                const std::size_t j = AsciiRunEnd(p, i, end), at = out.size();
                out.append(reinterpret_cast<const char*>(p + i), j - i);
                LowerAscii(out.data() + at, j - i);
                i = j;
                continue;
            }
            const std::size_t start = i;
            UChar32 c;
            // U8_NEXT moves i past the bytes it read; for an invalid sequence, c is negative.
            U8_NEXT(p, i, end, c);
            if (c < 0) {
                // Each byte of a bad sequence is read as Windows-1252: a lone E9 followed by x
                // becomes é, which folds to e.
                for (std::size_t k = start; k < i; ++k)
                    Append(folder.Cp1252(p[k]), out);
            } else {
                Append(char32_t(c), out);
            }
        }
        // At most three bytes, the cut sequence, are kept; when last is set, end is len and
        // nothing is kept.
        FKept = len - end;
        std::memcpy(FKeep, p + end, FKept);
        return;
    }
    const bool le = FState == sUtf16LE;
    auto unit = [&](std::size_t at) {
        // Builds one code unit from two bytes, in the order the byte-order mark gave.
        return char16_t(le ? (p[at] | (p[at + 1] << 8)) : ((p[at] << 8) | p[at + 1]));
    };
    while (i + 1 < len) {
        const char16_t u = unit(i);
        if (U16_IS_LEAD(u)) {
            // A lead followed by anything other than a trail is passed on alone and folds to
            // nothing, as does a lead at the end of the last piece.
            if (i + 3 < len) {
                const char16_t t = unit(i + 2);
                if (U16_IS_TRAIL(t)) {
                    Append(char32_t(U16_GET_SUPPLEMENTARY(u, t)), out);
                    i += 4;
                    continue;
                }
            } else if (!last) {
                break; // its trail may come with the next piece
            }
        }
        Append(u, out);
        i += 2;
    }
    // Otherwise up to three bytes stay: a cut lead unit plus an odd byte.
    if (last) i = len; // an odd last byte is no character
    FKept = len - i;
    std::memcpy(FKeep, p + i, FKept);
}
