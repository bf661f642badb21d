// The content test: does a file hold a byte string? A file that fits in the read buffer is read in one
// call; a larger one is mapped into memory a window at a time (windows overlapping by the length of the
// text less one byte), so memory stays flat whatever the file size and the result is that of scanning the
// whole file at once. A file cut short while it is mapped is caught (the fault is turned into "not
// found") instead of killing the process.
#pragma once

#include "DocumentText.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <memory>
#include <string>

class TTextCache;

// What the content test looks at besides the bytes of a file. Both off: the bytes, as they are.
struct TContentOptions
{
    // A PDF, OpenDocument or Office Open XML file (told by its first bytes) is tested on its text; a
    // document that gives no text (encrypted, damaged, too slow ...) does not hold the text.
    bool Documents = false;
    // Texts are compared in their folded form (case and accents ignored, TextFold), and a plain file is
    // read as text in its encoding (TFoldDecoder) rather than as bytes.
    bool IgnoreAccents = false;
    // Where the texts of documents are kept between searches (none: every document is read each time).
    TTextCache* Cache = nullptr;
    // The bounds of reading one document (size, expanded XML, time).
    TExtractLimits Limits;
    bool Any() const { return Documents || IgnoreAccents; }
};

class TContentScanner
{
public:
    // `text` is searched as it is when `caseSensitive`, otherwise with the letters a to z folded to
    // A to Z on both sides (no other byte is changed). Files up to `chunkSize` bytes are read in one
    // call, larger ones mapped `windowSize` bytes at a time; with `windowSize` 0 every file is read, in
    // chunks of `chunkSize`.
    TContentScanner(const QByteArray& text, bool caseSensitive, std::size_t chunkSize = 256 * 1024,
                    std::size_t windowSize = 8 * 1024 * 1024);
    // The same with `options`; with IgnoreAccents the text is looked for in its folded form whatever
    // `caseSensitive` says (a text that folds to nothing is found nowhere).
    TContentScanner(const QByteArray& text, bool caseSensitive, const TContentOptions& options,
                    std::size_t chunkSize = 256 * 1024);
    ~TContentScanner();
    TContentScanner(const TContentScanner&) = delete;
    TContentScanner& operator=(const TContentScanner&) = delete;

    // The searched text after folding.
    const QByteArray& Text() const { return FText; }
    // The text as given, and the options (to make another scanner alike).
    const QByteArray& GivenText() const { return FGiven; }
    bool CaseSensitive() const { return FCaseSensitive; }
    const TContentOptions& Options() const { return FOptions; }

    // True when the regular file `name` (relative to the open folder `dirFd`, or a path when dirFd is
    // AT_FDCWD) holds the text. Anything that is not a regular file, cannot be opened or fails to read,
    // and an empty file, gives false.
    bool FileContains(int dirFd, const char* name);
    bool FileContains(const QString& path);
    // The same on a file already open for reading (left open; its position is neither used nor moved).
    // With `regularSize` >= 0 the caller has checked that the file is regular and of that size;
    // otherwise the file is checked here. Bytes past `regularSize` are not looked at; a file found
    // shorter than that (cut while it is scanned) is searched up to where it ends.
    bool FdContains(int fd, qint64 regularSize = -1);

    // True when the memory block holds the text (the same rule, without a file). With options, the
    // block is a plain file's bytes (decoded and folded when accents are ignored).
    bool BufferContains(const char* data, std::size_t len) const;
    // True when a UTF-8 text (a document's) holds the text, by the scanner's rule of comparison.
    bool TextContains(const std::string& utf8) const;

    // Converts a-z to A-Z in place.
    static void FoldAscii(char* data, std::size_t len);

private:
    bool ReadContains(int fd, qint64 from, qint64 size);
    bool OptionsContains(int fd, qint64 regularSize);
    bool BytesContains(int fd, qint64 regularSize);
    bool FoldedReadContains(int fd, qint64 size);
    // 1 found, 0 not found, -1 the file cannot be mapped from `from` on (to be read instead).
    int MappedContains(int fd, qint64& from, qint64 size) const;

    QByteArray FText;
    bool FCaseSensitive;
    std::size_t FChunk;
    std::size_t FWindow;
    // The two places of the text compared first at every position: those of its rarest bytes.
    std::size_t FAnchor[2] = {0, 0};
    std::unique_ptr<char[]> FBuffer; // chunk + text length
    QByteArray FGiven;
    TContentOptions FOptions;
    // With IgnoreAccents: the folded text, looked for byte for byte in folded texts.
    std::unique_ptr<TContentScanner> FFolded;
    // The same text with a to z in either case, looked for in plain ASCII bytes (which fold to themselves
    // lowered).
    std::unique_ptr<TContentScanner> FAsciiFolded;
    std::string FFoldBuffer;
};
