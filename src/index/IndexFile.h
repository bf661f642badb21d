// The index's cache file: the recorded listings saved by the program (while it runs and at close) and by
// command-line runs, and loaded at the next start, shared by the program and any number of command-line
// runs.
//
// Format (native byte order, this machine only): a 48-byte header, then one record per folder.
//   header: "VOSKIDX\0", version, header size, owner's user id, the forgetting time (seconds since the
//   epoch, 0 for none: listings read before it were forgotten), record count, payload size, 64-bit
//   checksum of the payload.
//   record: device, inode, change stamp (ns), read time (ns), block size (u32), the listing block.
// A file is trusted only when everything checks: its owner and the header's are the user, the sizes
// add up, the checksum matches and every block is well formed. Anything else is dropped whole (the
// caller rebuilds it); a loaded listing is still checked by its stamp before use, so records of folders
// gone or changed since are never used.
//
// Writers merge: under the exclusive lock, a writer reads the file as it is now and keeps the listings of
// the other writers for the folders it has not read, or has read before them (the later read wins), so
// records saved meanwhile by another run are never lost. Listings read before the forgetting time are
// dropped by every writer, so a run that loaded the file before "forget" cannot bring them back. The file
// holds at most KIndexFileMaxEntries entries: past that, the listings read longest ago are left out.
#pragma once

#include <QByteArray>
#include <QString>

class TFolderIndex;

// The cache file's path: $XDG_CACHE_HOME/vosk-find/index.bin (~/.cache when the variable is unset).
QString IndexFilePath();

enum TIndexLoad
{
    ilLoaded,  // every record added to the index
    ilMissing, // no file: nothing added
    ilRejected // damaged, foreign or of another version: nothing added
};

// Reads the file at `path` into `index` under a shared lock of its lock file.
TIndexLoad LoadIndexFile(const QString& path, TFolderIndex& index);
// Checks the bytes of a cache file and adds its records to `index` only when all of them check
// (`uid`: the user the header must name). The reader behind LoadIndexFile.
bool ParseIndexFile(const QByteArray& bytes, uint uid, TFolderIndex& index);
// The checksum of a payload, as the header holds it.
quint64 IndexFileChecksum(const char* p, size_t n);
// The offsets of the header's owner, payload size and checksum fields, and the header's size.
enum : size_t
{
    KIndexOwnerAt = 16,
    KIndexForgottenAt = 20,
    KIndexPayloadSizeAt = 32,
    KIndexChecksumAt = 40,
    KIndexHeaderSize = 48
};

// The most entries (names, "." and ".." included) the file holds: about 80 MiB of file and as much memory
// once loaded with names of a usual length.
constexpr quint64 KIndexFileMaxEntries = 4'000'000;

// Writes every listing of `index` to `path`, merged with the listings the file holds now (see above),
// at most `maxEntries` entries, mode 0600, its folder made 0700, through a temporary file and a rename,
// under an exclusive lock of its lock file: a full disk or a crash leaves the old file whole. The index
// is held only while its listings are copied. False when it could not be written (nor locked).
bool SaveIndexFile(const QString& path, const TFolderIndex& index, quint64 maxEntries = KIndexFileMaxEntries);
// Removes the file at `path` when it does not check (under the exclusive lock, so that a good file just
// written by another run is left alone). True when a damaged or foreign file was removed.
bool RemoveRejectedIndexFile(const QString& path);
// Forgets every listing of the file: it is written empty, with the time now as its forgetting time.
// False when it could not be written (nor locked).
bool ForgetIndexFile(const QString& path);
