#include "ContentScan.h"

#include "DocumentText.h"
#include "FileNames.h"
#include "TextFold.h"

#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// ---- Finding the text in a block of bytes

// How often a byte is expected in ordinary files, higher for more often: the text is looked for by its
// two rarest bytes first, so that few places need the full comparison.
int Commonness(unsigned char c, bool folded)
{
    static const char letters[] = "etaoinsrhldcumfpgwybvkxjqz"; // the most frequent first
    if (c == ' ' || c == 0) return 100;
    const bool lower = c >= 'a' && c <= 'z', upper = c >= 'A' && c <= 'Z';
    if (lower || upper) {
        const int rank = int(std::strchr(letters, lower ? c : c + 32) - letters);
        return (lower || folded) ? 90 - rank : 50 - rank / 2;
    }
    if (c == '\n' || c == '\r' || c == '\t') return 60;
    if (c >= '0' && c <= '9') return 30;
    if (c < 0x80 && std::strchr(".,-_/:;'\"()=", c)) return 30;
    if (c >= 0x80) return 20;
    return 10; // other control bytes and signs
}

// The text being looked for, folded when case is ignored, and the two places compared first.
struct TNeedle
{
    const char* Text;
    std::size_t Len;
    std::size_t At1, At2;
};

inline unsigned char FoldByte(unsigned char c)
{
    return (unsigned char)(c - 'a') < 26u ? (unsigned char)(c - 32) : c;
}

// A byte of the haystack agrees with a folded byte of the text when, with the letter bit (0x20) forced
// on for letters of the text, both are equal: for a letter that accepts its two cases and nothing else.
inline unsigned char LetterBit(unsigned char folded, bool fold)
{
    return fold && folded >= 'A' && folded <= 'Z' ? 0x20 : 0;
}

template <bool Fold> inline bool SameAt(const char* at, const TNeedle& nd)
{
    if (!Fold) return std::memcmp(at, nd.Text, nd.Len) == 0;
    for (std::size_t j = 0; j < nd.Len; ++j)
        if (FoldByte((unsigned char)at[j]) != (unsigned char)nd.Text[j]) return false;
    return true;
}

template <bool Fold> const char* FindScalar(const char* hay, std::size_t len, const TNeedle& nd)
{
    const unsigned char c = (unsigned char)nd.Text[nd.At1], bit = LetterBit(c, Fold);
    for (std::size_t i = 0; i + nd.Len <= len; ++i)
        if (((unsigned char)hay[i + nd.At1] | bit) == (c | bit) && SameAt<Fold>(hay + i, nd)) return hay + i;
    return nullptr;
}

// Blocks of positions are tested at once on the two anchor bytes; only the positions where both agree
// are compared in full. A block is taken only when the text fits after its last position.
#if defined(__x86_64__)
template <bool Fold> const char* FindSse2(const char* hay, std::size_t len, const TNeedle& nd)
{
    const unsigned char c1 = (unsigned char)nd.Text[nd.At1], c2 = (unsigned char)nd.Text[nd.At2];
    const __m128i bit1 = _mm_set1_epi8(char(LetterBit(c1, Fold))),
                  bit2 = _mm_set1_epi8(char(LetterBit(c2, Fold)));
    const __m128i v1 = _mm_or_si128(_mm_set1_epi8(char(c1)), bit1),
                  v2 = _mm_or_si128(_mm_set1_epi8(char(c2)), bit2);
    std::size_t i = 0;
    for (; i + nd.Len + 15 <= len; i += 16) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i + nd.At1));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i + nd.At2));
        if (Fold) {
            a = _mm_or_si128(a, bit1);
            b = _mm_or_si128(b, bit2);
        }
        unsigned hits =
            unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, v1), _mm_cmpeq_epi8(b, v2))));
        while (hits) {
            const unsigned at = unsigned(__builtin_ctz(hits));
            if (SameAt<Fold>(hay + i + at, nd)) return hay + i + at;
            hits &= hits - 1;
        }
    }
    return FindScalar<Fold>(hay + i, len - i, nd);
}

// The places of block `p` (32 positions) where both anchor bytes agree, as a byte mask.
template <bool Fold>
__attribute__((target("avx2"))) inline __m256i AnchorHits(const char* p, const TNeedle& nd, __m256i v1,
                                                          __m256i v2, __m256i bit1, __m256i bit2)
{
    __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + nd.At1));
    __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + nd.At2));
    if (Fold) {
        a = _mm256_or_si256(a, bit1);
        b = _mm256_or_si256(b, bit2);
    }
    return _mm256_and_si256(_mm256_cmpeq_epi8(a, v1), _mm256_cmpeq_epi8(b, v2));
}

template <bool Fold>
__attribute__((target("avx2"))) const char* FindAvx2(const char* hay, std::size_t len, const TNeedle& nd)
{
    const unsigned char c1 = (unsigned char)nd.Text[nd.At1], c2 = (unsigned char)nd.Text[nd.At2];
    const __m256i bit1 = _mm256_set1_epi8(char(LetterBit(c1, Fold))),
                  bit2 = _mm256_set1_epi8(char(LetterBit(c2, Fold)));
    const __m256i v1 = _mm256_or_si256(_mm256_set1_epi8(char(c1)), bit1),
                  v2 = _mm256_or_si256(_mm256_set1_epi8(char(c2)), bit2);
    std::size_t i = 0;
    // Two blocks per step with one test for both: places where the anchors agree are rare.
    for (; i + nd.Len + 63 <= len; i += 64) {
        const __m256i m0 = AnchorHits<Fold>(hay + i, nd, v1, v2, bit1, bit2);
        const __m256i m1 = AnchorHits<Fold>(hay + i + 32, nd, v1, v2, bit1, bit2);
        const __m256i any = _mm256_or_si256(m0, m1);
        if (_mm256_testz_si256(any, any)) continue;
        std::uint64_t hits = std::uint64_t(unsigned(_mm256_movemask_epi8(m0))) |
                             std::uint64_t(unsigned(_mm256_movemask_epi8(m1))) << 32;
        while (hits) {
            const unsigned at = unsigned(__builtin_ctzll(hits));
            if (SameAt<Fold>(hay + i + at, nd)) return hay + i + at;
            hits &= hits - 1;
        }
    }
    for (; i + nd.Len + 31 <= len; i += 32) {
        unsigned hits = unsigned(_mm256_movemask_epi8(AnchorHits<Fold>(hay + i, nd, v1, v2, bit1, bit2)));
        while (hits) {
            const unsigned at = unsigned(__builtin_ctz(hits));
            if (SameAt<Fold>(hay + i + at, nd)) return hay + i + at;
            hits &= hits - 1;
        }
    }
    // The rest, shorter than a wide block, in narrow ones.
    return FindSse2<Fold>(hay + i, len - i, nd);
}

const bool GHasAvx2 = __builtin_cpu_supports("avx2");
#endif

const char* FindBytes(const char* hay, std::size_t len, const TNeedle& nd, bool fold)
{
    if (nd.Len == 0 || len < nd.Len) return nullptr;
    if (nd.Len == 1 && !fold) return static_cast<const char*>(std::memchr(hay, nd.Text[0], len));
#if defined(__x86_64__)
    if (GHasAvx2) return fold ? FindAvx2<true>(hay, len, nd) : FindAvx2<false>(hay, len, nd);
    return fold ? FindSse2<true>(hay, len, nd) : FindSse2<false>(hay, len, nd);
#else
    return fold ? FindScalar<true>(hay, len, nd) : FindScalar<false>(hay, len, nd);
#endif
}

// ---- Mapped files cut short

// Reading a mapped page that lies past the end of its file (the file was cut after it was mapped) raises
// SIGBUS. While a thread searches a mapping, the handler sends such a fault in that mapping back to the
// search, which then reports "not found"; any other SIGBUS goes on to the handler that was there before.
struct TFaultGuard
{
    sigjmp_buf* Env;
    const char* Lo;
    const char* Hi;
};
thread_local TFaultGuard GGuard = {nullptr, nullptr, nullptr};
struct sigaction GPreviousBus;

void OnBusFault(int sig, siginfo_t* info, void* context)
{
    const TFaultGuard& g = GGuard;
    const char* at = static_cast<const char*>(info->si_addr);
    if (g.Env && at >= g.Lo && at < g.Hi) siglongjmp(*g.Env, 1);
    if (GPreviousBus.sa_flags & SA_SIGINFO) {
        GPreviousBus.sa_sigaction(sig, info, context);
    } else if (GPreviousBus.sa_handler != SIG_DFL && GPreviousBus.sa_handler != SIG_IGN) {
        GPreviousBus.sa_handler(sig);
    } else {
        // Back to the default action: a faulting access runs again and ends the process as it would have
        // without this handler; a signal sent by a process is sent again.
        signal(sig, SIG_DFL);
        if (info->si_code <= 0) raise(sig);
    }
}

void InstallBusHandler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction sa;
        std::memset(&sa, 0, sizeof sa);
        sa.sa_sigaction = OnBusFault;
        // SA_NODEFER: the jump back leaves SIGBUS unblocked without saving the signal mask at each search.
        sa.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGBUS, &sa, &GPreviousBus);
    });
}

// Searches `len` bytes of the mapping [lo, hi) at `data`: 1 found, 0 not found, -1 the mapping faulted.
// Nothing between the jump point and a fault has anything to undo.
__attribute__((noinline)) int GuardedFind(const char* data, std::size_t len, const char* lo, const char* hi,
                                          const TNeedle& nd, bool fold)
{
    sigjmp_buf env;
    TFaultGuard& g = GGuard;
    g.Lo = lo;
    g.Hi = hi;
    if (sigsetjmp(env, 0) != 0) {
        g.Env = nullptr;
        return -1;
    }
    g.Env = &env;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    const bool found = FindBytes(data, len, nd, fold) != nullptr;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    g.Env = nullptr;
    return found ? 1 : 0;
}

std::size_t PageSize()
{
    static const std::size_t size = std::size_t(sysconf(_SC_PAGESIZE));
    return size;
}

} // namespace

TContentScanner::TContentScanner(const QByteArray& text, bool caseSensitive, std::size_t chunkSize,
                                 std::size_t windowSize)
    : FText(text), FCaseSensitive(caseSensitive), FChunk(chunkSize < 4096 ? 4096 : chunkSize), FWindow(0),
      FGiven(text)
{
    if (!FCaseSensitive) FoldAscii(FText.data(), std::size_t(FText.size()));
    if (windowSize > 0) {
        const std::size_t page = PageSize();
        FWindow = (std::max(windowSize, page) + page - 1) / page * page;
    }
    // The rarest byte, then the rarest one of another value (or at another place when all are equal).
    const auto* t = reinterpret_cast<const unsigned char*>(FText.constData());
    const std::size_t n = std::size_t(FText.size());
    for (std::size_t i = 1; i < n; ++i)
        if (Commonness(t[i], !FCaseSensitive) < Commonness(t[FAnchor[0]], !FCaseSensitive)) FAnchor[0] = i;
    FAnchor[1] = FAnchor[0];
    int best = 1000;
    for (std::size_t i = 0; i < n; ++i) {
        if (i == FAnchor[0]) continue;
        const int c = Commonness(t[i], !FCaseSensitive) + (t[i] == t[FAnchor[0]] ? 500 : 0);
        if (c < best) {
            best = c;
            FAnchor[1] = i;
        }
    }
}

TContentScanner::TContentScanner(const QByteArray& text, bool caseSensitive, const TContentOptions& options,
                                 std::size_t chunkSize)
    : TContentScanner(text, caseSensitive, chunkSize, options.IgnoreAccents ? 0 : 8 * 1024 * 1024)
{
    FOptions = options;
    if (FOptions.IgnoreAccents) {
        const QByteArray folded = TextFold::Fold(QString::fromUtf8(text));
        FFolded = std::make_unique<TContentScanner>(folded, true, chunkSize, 0);
        FAsciiFolded = std::make_unique<TContentScanner>(folded, false, chunkSize, 0);
    }
}

TContentScanner::~TContentScanner() = default;

void TContentScanner::FoldAscii(char* data, std::size_t len)
{
    auto* p = reinterpret_cast<unsigned char*>(data);
    std::size_t i = 0;
#if defined(__x86_64__)
    // Sixteen bytes at a time: a byte b with b - 'a' < 26 (unsigned) loses 32.
    const __m128i a = _mm_set1_epi8('a'), z = _mm_set1_epi8(25), gap = _mm_set1_epi8(32);
    for (; i + 16 <= len; i += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i off = _mm_sub_epi8(v, a);
        const __m128i lower = _mm_cmpeq_epi8(_mm_min_epu8(off, z), off);
        v = _mm_sub_epi8(v, _mm_and_si128(lower, gap));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), v);
    }
#endif
    for (; i < len; ++i)
        p[i] = FoldByte(p[i]);
}

bool TContentScanner::BufferContains(const char* data, std::size_t len) const
{
    if (FFolded) {
        std::string folded;
        TFoldDecoder decoder;
        decoder.Feed(data, len, folded);
        decoder.Finish(folded);
        return FFolded->FText.size() > 0 && FFolded->BufferContains(folded.data(), folded.size());
    }
    const TNeedle nd{FText.constData(), std::size_t(FText.size()), FAnchor[0], FAnchor[1]};
    return FindBytes(data, len, nd, !FCaseSensitive) != nullptr;
}

bool TContentScanner::FileContains(const QString& path)
{
    return FileContains(AT_FDCWD, EncodeFileName(path).constData());
}

bool TContentScanner::FileContains(int dirFd, const char* name)
{
    if (FText.isEmpty()) return false;
    // O_NONBLOCK: opening a pipe or a device must never wait; it is refused below anyway.
    const int fd = openat(dirFd, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    const bool found = FdContains(fd);
    close(fd);
    return found;
}

bool TContentScanner::TextContains(const std::string& utf8) const
{
    if (!FFolded) {
        const TNeedle nd{FText.constData(), std::size_t(FText.size()), FAnchor[0], FAnchor[1]};
        return nd.Len > 0 && FindBytes(utf8.data(), utf8.size(), nd, !FCaseSensitive) != nullptr;
    }
    std::string folded;
    TFoldDecoder decoder(TFoldDecoder::eUtf8);
    decoder.Feed(utf8.data(), utf8.size(), folded);
    decoder.Finish(folded);
    return FFolded->FText.size() > 0 && FFolded->BufferContains(folded.data(), folded.size());
}

bool TContentScanner::OptionsContains(int fd, qint64 regularSize)
{
    // The caller's facts are enough for a plain file; a document's text is cached under all of them.
    struct stat st;
    if ((FOptions.Documents || regularSize < 0) && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) return false;
    const qint64 size = regularSize < 0            ? qint64(st.st_size)
                        : FOptions.Documents ? std::min<qint64>(regularSize, st.st_size)
                                             : regularSize;
    if (size == 0) return false;
    if (FOptions.Documents) {
        const TExtracted doc = ReadDocumentText(fd, st, FOptions.Limits, FOptions.Cache);
        if (doc.Status == TExtracted::Failed) return false;
        if (doc.Status == TExtracted::HasText) return TextContains(doc.Text);
    }
    if (FFolded) return FoldedReadContains(fd, size);
    return BytesContains(fd, size);
}

bool TContentScanner::FoldedReadContains(int fd, qint64 size)
{
    const std::size_t n = std::size_t(FFolded->FText.size());
    if (n == 0) return false;
    if (!FBuffer) FBuffer.reset(new char[FChunk + FText.size()]);
    char* buf = FBuffer.get();
    TFoldDecoder decoder;
    // Kept from file to file: most files are small, and a large buffer made for each costs more than
    // reading it.
    std::string& folded = FFoldBuffer;
    folded.clear();
    qint64 at = 0;
    if (size > qint64(FChunk)) posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    // The folded text of each chunk is searched after the last bytes of the one before it.
    bool ended = false;
    while (!ended) {
        const ssize_t got = at < size ? pread(fd, buf, std::size_t(std::min<qint64>(qint64(FChunk), size - at)), off_t(at)) : 0;
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (got > 0 && decoder.AsciiAsIs() && TextFold::IsAscii(buf, std::size_t(got))) {
            // Plain ASCII folds to itself lowered: the chunk is searched where it lies, with case
            // ignored, and only the places that start in the kept tail are compared on folded bytes.
            decoder.TookAscii();
            at += got;
            const std::size_t len = std::size_t(got), head = std::min(n - 1, len);
            if (!folded.empty()) {
                const std::size_t from = folded.size();
                folded.append(buf, head);
                TextFold::LowerAscii(folded.data() + from, head);
                if (FFolded->BufferContains(folded.data(), folded.size())) return true;
            }
            if (FAsciiFolded->BufferContains(buf, len)) return true;
            if (len >= n - 1) {
                folded.assign(buf + len - (n - 1), n - 1);
                TextFold::LowerAscii(folded.data(), n - 1);
            } else if (folded.empty()) {
                folded.assign(buf, len);
                TextFold::LowerAscii(folded.data(), len);
            }
            if (folded.size() > n - 1) folded.erase(0, folded.size() - (n - 1));
            continue;
        }
        if (got == 0) {
            decoder.Finish(folded);
            ended = true;
        } else {
            at += got;
            decoder.Feed(buf, std::size_t(got), folded);
        }
        if (FFolded->BufferContains(folded.data(), folded.size())) return true;
        const std::size_t keep = std::min(n - 1, folded.size());
        folded.erase(0, folded.size() - keep);
    }
    return false;
}

bool TContentScanner::FdContains(int fd, qint64 regularSize)
{
    const std::size_t n = std::size_t(FText.size());
    if (n == 0) return false;
    if (FOptions.Any()) return OptionsContains(fd, regularSize);
    return BytesContains(fd, regularSize);
}

bool TContentScanner::BytesContains(int fd, qint64 regularSize)
{
    const std::size_t n = std::size_t(FText.size());
    qint64 size = regularSize;
    if (size < 0) {
        struct stat st;
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
        size = st.st_size;
    }
    if (size == 0 || size < qint64(n)) return false; // an empty file holds nothing
    qint64 from = 0;
    if (size > qint64(FChunk)) {
        posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        if (FWindow > 0) {
            const int mapped = MappedContains(fd, from, size);
            if (mapped >= 0) return mapped == 1;
        }
    }
    return ReadContains(fd, from, size);
}

int TContentScanner::MappedContains(int fd, qint64& from, qint64 size) const
{
    const TNeedle nd{FText.constData(), std::size_t(FText.size()), FAnchor[0], FAnchor[1]};
    InstallBusHandler();
    // Each window is searched together with the first bytes of the next one, so that a text across the
    // boundary is seen; windows start on page boundaries.
    for (; from < size; from += qint64(FWindow)) {
        const std::size_t len = std::size_t(std::min<qint64>(size - from, qint64(FWindow + nd.Len - 1)));
        if (len < nd.Len) return 0;
        void* map = mmap(nullptr, len, PROT_READ, MAP_PRIVATE, fd, off_t(from));
        if (map == MAP_FAILED) return -1;
        const char* data = static_cast<const char*>(map);
        const int found = GuardedFind(data, len, data, data + len, nd, !FCaseSensitive);
        munmap(map, len);
        if (found != 0) return found > 0 ? 1 : 0; // a fault: the file was cut short, and searched to there
    }
    return 0;
}

bool TContentScanner::ReadContains(int fd, qint64 from, qint64 size)
{
    const TNeedle nd{FText.constData(), std::size_t(FText.size()), FAnchor[0], FAnchor[1]};
    const std::size_t n = nd.Len;
    if (!FBuffer) FBuffer.reset(new char[FChunk + n]);
    char* buf = FBuffer.get();
    std::size_t kept = 0;
    qint64 at = from;
    // The file is read up to the size it had when the search looked at it.
    while (at < size) {
        const ssize_t got = pread(fd, buf + kept, FChunk, off_t(at));
        if (got < 0) {
            if (errno == EINTR) continue;
            return false; // a read error: not found, like a file that cannot be read
        }
        if (got == 0) return false;
        at += got;
        const std::size_t have = kept + std::size_t(got);
        if (FindBytes(buf, have, nd, !FCaseSensitive)) return true;
        kept = std::min(n - 1, have);
        std::memmove(buf, buf + have - kept, kept);
    }
    return false;
}
