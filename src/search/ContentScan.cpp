#include "ContentScan.h"

#include "FileNames.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// Finds the needle (at least two bytes) in the haystack: blocks of bytes are compared at once with its
// first and its last byte, and only the places where both agree are compared in full.
#if defined(__x86_64__)
const char* FindSse2(const char* hay, std::size_t len, const char* needle, std::size_t n)
{
    const __m128i first = _mm_set1_epi8(needle[0]), last = _mm_set1_epi8(needle[n - 1]);
    std::size_t i = 0;
    for (; i + (n - 1) + 16 <= len; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i + n - 1));
        unsigned hits =
            unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
        while (hits) {
            const unsigned at = unsigned(__builtin_ctz(hits));
            if (std::memcmp(hay + i + at + 1, needle + 1, n - 2) == 0) return hay + i + at;
            hits &= hits - 1;
        }
    }
    for (; i + n <= len; ++i)
        if (hay[i] == needle[0] && std::memcmp(hay + i, needle, n) == 0) return hay + i;
    return nullptr;
}

__attribute__((target("avx2"))) const char* FindAvx2(const char* hay, std::size_t len, const char* needle,
                                                     std::size_t n)
{
    const __m256i first = _mm256_set1_epi8(needle[0]), last = _mm256_set1_epi8(needle[n - 1]);
    std::size_t i = 0;
    for (; i + (n - 1) + 32 <= len; i += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(hay + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(hay + i + n - 1));
        unsigned hits = unsigned(
            _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(b, last))));
        while (hits) {
            const unsigned at = unsigned(__builtin_ctz(hits));
            if (std::memcmp(hay + i + at + 1, needle + 1, n - 2) == 0) return hay + i + at;
            hits &= hits - 1;
        }
    }
    // The rest, shorter than a wide block, in narrow ones.
    return FindSse2(hay + i, len - i, needle, n);
}

const bool GHasAvx2 = __builtin_cpu_supports("avx2");
#endif

const char* FindBytes(const char* hay, std::size_t len, const char* needle, std::size_t n)
{
    if (n == 0 || len < n) return nullptr;
    if (n == 1) return static_cast<const char*>(std::memchr(hay, needle[0], len));
#if defined(__x86_64__)
    return GHasAvx2 ? FindAvx2(hay, len, needle, n) : FindSse2(hay, len, needle, n);
#else
    return static_cast<const char*>(memmem(hay, len, needle, n));
#endif
}

} // namespace

TContentScanner::TContentScanner(const QByteArray& text, bool caseSensitive, std::size_t chunkSize)
    : FText(text), FCaseSensitive(caseSensitive), FChunk(chunkSize < 4096 ? 4096 : chunkSize)
{
    if (!FCaseSensitive) FoldAscii(FText.data(), std::size_t(FText.size()));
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
    for (; i < len; ++i) {
        const unsigned char c = p[i];
        p[i] = (unsigned char)(c - 'a') < 26u ? (unsigned char)(c - 32) : c;
    }
}

bool TContentScanner::BufferContains(const char* data, std::size_t len) const
{
    const std::size_t n = std::size_t(FText.size());
    if (n == 0 || len < n) return false;
    if (FCaseSensitive) return FindBytes(data, len, FText.constData(), n) != nullptr;
    // Fold through a bounded window, keeping the text length less one byte between windows.
    std::unique_ptr<char[]> buf(new char[FChunk + n]);
    std::size_t kept = 0, pos = 0;
    while (pos < len) {
        const std::size_t take = std::min(FChunk, len - pos);
        std::memcpy(buf.get() + kept, data + pos, take);
        FoldAscii(buf.get() + kept, take);
        const std::size_t have = kept + take;
        if (FindBytes(buf.get(), have, FText.constData(), n)) return true;
        kept = std::min(n - 1, have);
        std::memmove(buf.get(), buf.get() + have - kept, kept);
        pos += take;
    }
    return false;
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

bool TContentScanner::FdContains(int fd, qint64 regularSize)
{
    const std::size_t n = std::size_t(FText.size());
    if (n == 0) return false;
    qint64 size = regularSize;
    if (size < 0) {
        struct stat st;
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
        size = st.st_size;
    }
    if (size == 0 || size < qint64(n)) return false; // an empty file holds nothing
    if (size > qint64(FChunk)) posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    if (!FBuffer) FBuffer.reset(new char[FChunk + n]);
    char* buf = FBuffer.get();
    std::size_t kept = 0;
    qint64 total = 0;
    // The file is read up to the size it had when the search looked at it.
    while (total < size) {
        const ssize_t got = read(fd, buf + kept, FChunk);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false; // a read error: not found, like a file that cannot be read
        }
        if (got == 0) return false;
        total += got;
        if (!FCaseSensitive) FoldAscii(buf + kept, std::size_t(got));
        const std::size_t have = kept + std::size_t(got);
        if (have >= n && FindBytes(buf, have, FText.constData(), n)) return true;
        kept = std::min(n - 1, have);
        std::memmove(buf, buf + have - kept, kept);
    }
    return false;
}
