#include "ContentScan.h"

#include "FileNames.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TContentScanner::TContentScanner(const QByteArray& text, bool caseSensitive, std::size_t chunkSize)
    : FText(text), FCaseSensitive(caseSensitive), FChunk(chunkSize < 4096 ? 4096 : chunkSize)
{
    if (!FCaseSensitive) FoldAscii(FText.data(), std::size_t(FText.size()));
}

TContentScanner::~TContentScanner() = default;

void TContentScanner::FoldAscii(char* data, std::size_t len)
{
    auto* p = reinterpret_cast<unsigned char*>(data);
    for (std::size_t i = 0; i < len; ++i) {
        const unsigned char c = p[i];
        p[i] = (unsigned char)(c - 'a') < 26u ? (unsigned char)(c - 32) : c;
    }
}

bool TContentScanner::BufferContains(const char* data, std::size_t len) const
{
    const std::size_t n = std::size_t(FText.size());
    if (n == 0 || len < n) return false;
    if (FCaseSensitive) return memmem(data, len, FText.constData(), n) != nullptr;
    // Fold through a bounded window, keeping the text length less one byte between windows.
    std::unique_ptr<char[]> buf(new char[FChunk + n]);
    std::size_t kept = 0, pos = 0;
    while (pos < len) {
        const std::size_t take = std::min(FChunk, len - pos);
        std::memcpy(buf.get() + kept, data + pos, take);
        FoldAscii(buf.get() + kept, take);
        const std::size_t have = kept + take;
        if (memmem(buf.get(), have, FText.constData(), n)) return true;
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
        if (have >= n && memmem(buf, have, FText.constData(), n)) return true;
        kept = std::min(n - 1, have);
        std::memmove(buf, buf + have - kept, kept);
    }
    return false;
}
