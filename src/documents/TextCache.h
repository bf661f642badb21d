// The cache of the texts taken out of documents, one file per document under a folder (by default
// $XDG_CACHE_HOME/vosk-find/text/). An entry is keyed by the file's device, inode, size, modification
// and change times, so any change to the file makes it a new entry. Entries are written through a
// temporary file and a rename, mode 0600, and checked when read (format, key, length, checksum, owner):
// one that does not pass is removed and counts as missing. The folder is kept under a byte bound by
// removing the entries used longest ago.
#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <string>
#include <sys/stat.h>

struct TFileStamp
{
    std::uint64_t Dev = 0, Ino = 0, Size = 0, MtimeNs = 0, CtimeNs = 0;
    static TFileStamp Of(const struct stat& st);
    bool operator==(const TFileStamp&) const = default;
};

class TTextCache
{
public:
    // `folder` is created (0700) when first written.
    explicit TTextCache(const QString& folder = DefaultFolder(), qint64 limitBytes = 512LL * 1024 * 1024);
    static QString DefaultFolder();
    // The cache every search shares.
    static TTextCache& Shared();

    enum TLookup
    {
        Missing,
        HasText,
        NoText // the document was recorded as giving no text
    };
    TLookup Get(const TFileStamp& stamp, std::string& text);
    // Records a text (or, hasText false, that the document gives none). Failures to write are ignored.
    void Put(const TFileStamp& stamp, bool hasText, const std::string& text);
    // Removes the entries used longest ago until the folder holds at most the bound.
    void Trim();
    const QString& Folder() const { return FFolder; }

private:
    std::string EntryPath(const TFileStamp& stamp) const;
    QString FFolder;
    std::string FFolderBytes;
    qint64 FLimit;
    std::atomic<qint64> FWritten{0};
};
