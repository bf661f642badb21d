// The thumbnail cache shared with the desktop's file managers: $XDG_CACHE_HOME/thumbnails (else
// ~/.cache/thumbnails), one folder per size ("normal" 128, "large" 256, "x-large" 512 pixels), each
// thumbnail a PNG named after the MD5 of its file's URI and carrying that URI, the file's modification
// time and size in its text chunks (Thumb::URI, Thumb::MTime, Thumb::Size). Files no reader could make a
// thumbnail of are noted under fail/vosk-find/ with the same keys.
//
// Everything read from the cache is checked (a regular file of ours, within a size bound, a PNG whose
// chunks all pass their checksum, keys matching the file as it is now) and a thumbnail that fails a check
// is made again. Writes go through a temporary file in the target folder and a rename, mode 0600 (folders
// 0700), so a reader never sees half a thumbnail; a read-only or full cache only costs the writing.
// QtCore only: the PNG pixels come from the caller, the cache adds and reads the text chunks itself.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>

// The sizes the cache holds, by their pixel bound.
enum TThumbSize : int
{
    tsNormal = 128,
    tsLarge = 256,
    tsXLarge = 512,
};

// The cache folder: $XDG_CACHE_HOME/thumbnails when that variable is set and not blank, else
// $HOME/.cache/thumbnails (no trailing "/").
QString ThumbCacheRoot();
// The folder name of a size ("normal", "large", "x-large"); the nearest larger one for other bounds.
QString ThumbSizeFolder(int pixels);
// The smallest cache size whose bound is at least `pixels` (512 for anything above 256).
TThumbSize ThumbSizeFor(int pixels);
// The URI of a local file as the cache keys it: "file://" and the absolute path's bytes, every byte
// outside the letters, digits and "-._~!$&'()*+,;=:@/" written %XX (upper-case hex).
QByteArray ThumbFileUri(const QString& path);
// The cache file name of a URI: the lower-case hex MD5 of the URI and ".png".
QString ThumbFileName(const QByteArray& uri);

// The text chunks of a PNG (tEXt, and iTXt without compression), key -> value. False, with `texts` left
// empty, when the bytes are not a whole PNG: no signature, a chunk running past the end, a bad chunk
// checksum, no IHDR first, or no IEND.
bool ReadPngTexts(const QByteArray& png, QHash<QByteArray, QByteArray>& texts);
// The PNG with tEXt chunks for these keys put right after its IHDR (in the order given). Empty when the
// bytes do not start with a PNG signature and an IHDR chunk.
QByteArray AddPngTexts(const QByteArray& png, const QList<QPair<QByteArray, QByteArray>>& texts);

// What the cache holds for a file at one size.
enum TThumbState
{
    tsMissing, // no thumbnail (or the source file cannot be looked at)
    tsValid,   // Png holds a thumbnail made from the file as it is now
    tsStale,   // a thumbnail of an older state of the file (modification time or size differs)
    tsDamaged, // a file that is not a sound thumbnail of ours (bad PNG, wrong URI, too big, not ours)
    tsFailed,  // no thumbnail but a valid failure note: no reader could make one of this state of the file
};

struct TThumbLookup
{
    TThumbState State = tsMissing;
    QByteArray Png; // tsValid: the thumbnail's bytes
};

// The facts of the source file the keys hold.
struct TThumbSource
{
    QByteArray Uri;
    qint64 MTime = 0; // seconds since the epoch
    qint64 Size = 0;
    bool Ok = false;  // false: the file is not a regular file that can be looked at
};
TThumbSource ThumbSourceOf(const QString& path);

class TThumbCache
{
public:
    // The program's folder name under fail/.
    static constexpr const char* Program = "vosk-find";
    // Cache files larger than this are not read (a thumbnail of 512 pixels stays far below).
    static constexpr qint64 MaxThumbBytes = 8 << 20;

    // root: the cache folder (ThumbCacheRoot() when blank).
    explicit TThumbCache(const QString& root = QString());
    QString Root() const { return FRoot; }

    // The cache file of a source file at a size, and its failure note.
    QString ThumbPath(const TThumbSource& source, int pixels) const;
    QString FailPath(const TThumbSource& source) const;

    // What the cache holds for the file at the size; a valid failure note is reported when no valid
    // thumbnail is there.
    TThumbLookup Lookup(const TThumbSource& source, int pixels) const;
    // Stores a thumbnail: `png` is the encoded image (at most `pixels` on each side); the keys are added
    // here. False when the source is not Ok, the PNG is not whole, or the cache cannot be written (a
    // read-only or full folder): then nothing is left behind.
    bool Store(const TThumbSource& source, int pixels, const QByteArray& png) const;
    // Notes that no thumbnail can be made of this state of the file (a 1x1 PNG with the keys).
    bool StoreFailure(const TThumbSource& source) const;

private:
    bool WriteAtomic(const QString& folder, const QString& fileName, const QByteArray& bytes) const;
    QString FRoot;
};

// Fault injection for tests: called before each write into the cache with the target path; returning
// false makes that write fail as a full disk would. Empty = none.
void SetThumbWriteFault(std::function<bool(const QString& target)> fault);
