// The content test: does a file hold a byte string? The file is read in fixed-size chunks that overlap
// by the length of the text less one byte, so memory stays flat whatever the file size and the result is
// that of scanning the whole file at once.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <memory>

class TContentScanner
{
public:
    // `text` is searched as it is when `caseSensitive`, otherwise with the letters a to z folded to
    // A to Z on both sides (no other byte is changed).
    TContentScanner(const QByteArray& text, bool caseSensitive, std::size_t chunkSize = 256 * 1024);
    ~TContentScanner();
    TContentScanner(const TContentScanner&) = delete;
    TContentScanner& operator=(const TContentScanner&) = delete;

    // The searched text after folding.
    const QByteArray& Text() const { return FText; }

    // True when the regular file `name` (relative to the open folder `dirFd`, or a path when dirFd is
    // AT_FDCWD) holds the text. Anything that is not a regular file, cannot be opened or fails to read,
    // and an empty file, gives false.
    bool FileContains(int dirFd, const char* name);
    bool FileContains(const QString& path);
    // The same on a file already open for reading (left open). With `regularSize` >= 0 the caller has
    // checked that the file is regular and of that size; otherwise the file is checked here.
    bool FdContains(int fd, qint64 regularSize = -1);

    // True when the memory block holds the text (the same rule, without a file).
    bool BufferContains(const char* data, std::size_t len) const;

    // Converts a-z to A-Z in place.
    static void FoldAscii(char* data, std::size_t len);

private:
    QByteArray FText;
    bool FCaseSensitive;
    std::size_t FChunk;
    std::unique_ptr<char[]> FBuffer; // chunk + text length
};
