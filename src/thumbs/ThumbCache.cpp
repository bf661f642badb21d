/*
 * Keeps thumbnails in a per-user cache tree: one folder per size class ("normal", "large",
 * "x-large") and a failure folder under "fail/" named by Program, each file named by the MD5 hex
 * of the source file's URI plus ".png". ThumbSourceOf describes a source by its URI, modification
 * seconds and byte size. Store and StoreFailure write these as tEXt keys right after the IHDR
 * chunk, through a temporary file that is then renamed. Lookup reads the sized thumbnail without
 * following links, checks every chunk's CRC, and compares the keys with the source; if that
 * thumbnail is not valid, a matching failure note gives tsFailed. WriteFault is one hook for the
 * whole process that can make any write fail.
 */
#include "ThumbCache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A function-local static, so the hook exists before any caller uses it whatever the order of
// static initialisation; every TThumbCache in the process shares it, and SetThumbWriteFault
// replaces it.
std::function<bool(const QString&)>& WriteFault()
{
    static std::function<bool(const QString&)> fault;
    return fault;
}

// Both ReadPngTexts and AddPngTexts refuse data that does not begin with these 8 bytes, and its
// size is the offset of the first chunk.
const QByteArray PngSignature("\x89PNG\r\n\x1a\n", 8);

// A transparent 1x1 PNG: the body of a failure note.
const QByteArray EmptyPng("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00"
                          "\x00\x01\x08\x06\x00\x00\x00\x1f\x15\xc4\x89\x00\x00\x00\x0b\x49\x44\x41\x54\x78\x9c"
                          "\x63\x60\x00\x02\x00\x00\x05\x00\x01\x7a\x5e\xab\x3f\x00\x00\x00\x00\x49\x45\x4e\x44"
                          "\xae\x42\x60\x82",
                          68);

// Table-driven CRC-32 as carried by PNG chunks; the 256-entry table is built once on first call.
// The crc argument lets a sum be continued over several pieces, because it is inverted on entry
// and on exit.
quint32 Crc32(const char* data, qsizetype size, quint32 crc = 0)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (qsizetype i = 0; i < size; ++i)
        crc = table[(crc ^ quint8(data[i])) & 0xff] ^ (crc >> 8);
    return ~crc;
}

// Reads 4 bytes as a big-endian unsigned number, as PNG stores lengths and CRCs; e.g. bytes 00 00
// 00 0d give 13.
quint32 Be32(const char* p)
{
    return (quint32(quint8(p[0])) << 24) | (quint32(quint8(p[1])) << 16) | (quint32(quint8(p[2])) << 8) |
           quint32(quint8(p[3]));
}

void PutBe32(QByteArray& out, quint32 v)
{
    out += char(v >> 24), out += char(v >> 16), out += char(v >> 8), out += char(v);
}

// Builds one PNG chunk: a 4-byte length counting only the data, the 4-byte type, the data, then a
// CRC over type and data together (not over the length).
QByteArray Chunk(const QByteArray& type, const QByteArray& data)
{
    QByteArray out;
    PutBe32(out, quint32(data.size()));
    const QByteArray body = type + data;
    out += body;
    PutBe32(out, Crc32(body.constData(), body.size()));
    return out;
}

QString FolderOf(const QString& root, int pixels)
{
    return root + QLatin1Char('/') + ThumbSizeFolder(pixels);
}

// The keys of a thumbnail or failure note match the file as it is now.
TThumbState KeysState(const QHash<QByteArray, QByteArray>& texts, const TThumbSource& source)
{
    // A URI that differs means the file is not the one for this source (damaged), while a
    // different time or size means it belongs to an older state of the same file (stale). E.g.
    // MTime "abc" gives tsDamaged, and MTime 100 against a source at 120 gives tsStale.
    if (texts.value("Thumb::URI") != source.Uri) return tsDamaged;
    bool ok = false;
    const qint64 mtime = texts.value("Thumb::MTime").toLongLong(&ok);
    if (!ok) return tsDamaged;
    if (mtime != source.MTime) return tsStale;
    const auto size = texts.constFind("Thumb::Size");
    // Thumb::Size is optional: a file without it is checked by URI and time only, but a size that
    // is present must parse and match.
    if (size != texts.constEnd()) {
        const qint64 bytes = size->toLongLong(&ok);
        if (!ok) return tsDamaged;
        if (bytes != source.Size) return tsStale;
    }
    return tsValid;
}

// The bytes of a cache file that passes the outer checks (a regular file of this user within the size
// bound); empty otherwise. Opened without following a link, so that nothing steers the read elsewhere.
QByteArray ReadCacheFile(const QString& path, bool* present)
{
    *present = false;
    // O_NONBLOCK keeps the open from hanging when the path names a FIFO; the fstat check that
    // follows then rejects it, because it is not a regular file.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        *present = errno != ENOENT && errno != ENOTDIR;
        return {};
    }
    *present = true;
    struct stat st{};
    QByteArray bytes;
    // Only a non-empty regular file owned by the effective user and at most MaxThumbBytes long is
    // read; every other file gives empty bytes while *present stays true.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        st.st_size <= TThumbCache::MaxThumbBytes && st.st_size > 0) {
        bytes.resize(qsizetype(st.st_size));
        qsizetype got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += n;
        }
        // A read that ends early leaves a shorter array, and its last chunk then fails the length
        // or CRC check in ReadPngTexts.
        bytes.resize(got);
    }
    ::close(fd);
    return bytes;
}

bool MakeFolder(const QString& folder)
{
    // Each missing level is made 0700: the cache tells which files a user has.
    const QStringList parts = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path;
    for (const QString& part : parts) {
        path += QLatin1Char('/') + part;
        const QByteArray name = QFile::encodeName(path);
        if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st{};
    // The final stat follows links, so the folder may also be a link to a folder; a file in its
    // place gives false.
    return ::stat(QFile::encodeName(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

void SetThumbWriteFault(std::function<bool(const QString&)> fault)
{
    WriteFault() = std::move(fault);
}

QString ThumbCacheRoot()
{
    // XDG_CACHE_HOME is used only when it is absolute; e.g. "cache" is ignored and the root
    // becomes "<home>/.cache/thumbnails".
    const QString xdg = qEnvironmentVariable("XDG_CACHE_HOME").trimmed();
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) return QDir::cleanPath(xdg) + QStringLiteral("/thumbnails");
    return QDir::cleanPath(QDir::homePath()) + QStringLiteral("/.cache/thumbnails");
}

TThumbSize ThumbSizeFor(int pixels)
{
    // The TThumbSize enumerators are compared to pixels as upper bounds; anything above the
    // tsLarge bound is x-large.
    if (pixels <= tsNormal) return tsNormal;
    if (pixels <= tsLarge) return tsLarge;
    return tsXLarge;
}

QString ThumbSizeFolder(int pixels)
{
    switch (ThumbSizeFor(pixels)) {
    case tsNormal:
        return QStringLiteral("normal");
    case tsLarge:
        return QStringLiteral("large");
    case tsXLarge:
        break;
    }
    return QStringLiteral("x-large");
}

QByteArray ThumbFileUri(const QString& path)
{
    const QByteArray bytes = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    static const QByteArray kept("-._~!$&'()*+,;=:@/");
    QByteArray uri("file://");
    uri.reserve(bytes.size() * 3 + 7);
    static const char hex[] = "0123456789ABCDEF";
    for (const char c : bytes) {
        const uchar u = uchar(c);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || kept.contains(c)) {
            uri += c;
        } else {
            uri += '%';
            uri += hex[u >> 4];
            uri += hex[u & 15];
        }
    }
    return uri;
}

QString ThumbFileName(const QByteArray& uri)
{
    // 32 hex digits of the URI's MD5 plus ".png", so the same URI always maps to the same cache
    // name in every size folder.
    return QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) +
           QStringLiteral(".png");
}

// Parses chunk by chunk. Each chunk takes 12 bytes plus its data length, the length must fit what
// remains, the CRC must match, and the first chunk must be IHDR. Text keys are published only when
// IEND is reached; on any failure texts stays cleared, and bytes after IEND are never looked at. A
// key that appears twice keeps its last value.
bool ReadPngTexts(const QByteArray& png, QHash<QByteArray, QByteArray>& texts)
{
    texts.clear();
    if (!png.startsWith(PngSignature)) return false;
    QHash<QByteArray, QByteArray> found;
    qsizetype at = PngSignature.size();
    bool first = true;
    while (at + 12 <= png.size()) {
        const char* p = png.constData() + at;
        const quint32 length = Be32(p);
        if (length > quint32(png.size() - at - 12)) return false;
        const QByteArray type(p + 4, 4);
        if (Be32(p + 8 + length) != Crc32(p + 4, qsizetype(length) + 4)) return false;
        if (first && type != "IHDR") return false;
        first = false;
        const QByteArray data(p + 8, qsizetype(length));
        if (type == "tEXt") {
            const qsizetype zero = data.indexOf('\0');
            // A tEXt chunk with an empty keyword (NUL at position 0) or with no NUL at all is
            // skipped.
            if (zero > 0) found.insert(data.left(zero), data.mid(zero + 1));
        } else if (type == "iTXt") {
            // keyword \0 compression-flag compression-method language \0 translated-keyword \0 text
            const qsizetype zero = data.indexOf('\0');
            // Only uncompressed iTXt is taken (compression flag 0); the method byte is skipped, so
            // the language tag is searched from zero+3.
            if (zero > 0 && zero + 2 < data.size() && data[zero + 1] == '\0') {
                const qsizetype lang = data.indexOf('\0', zero + 3);
                const qsizetype translated = lang < 0 ? -1 : data.indexOf('\0', lang + 1);
                if (translated >= 0) found.insert(data.left(zero), data.mid(translated + 1));
            }
        } else if (type == "IEND") {
            texts = std::move(found);
            return true;
        }
        at += qsizetype(length) + 12;
    }
    return false;
}

QByteArray AddPngTexts(const QByteArray& png, const QList<QPair<QByteArray, QByteArray>>& texts)
{
    // 8 signature bytes, then the IHDR chunk of 8 header bytes, 13 data bytes and a 4-byte CRC: 33
    // bytes. The tEXt chunks go right after it, and an IHDR of any other length is refused.
    const qsizetype ihdrEnd = PngSignature.size() + 8 + 13 + 4;
    if (!png.startsWith(PngSignature) || png.size() < ihdrEnd || png.mid(PngSignature.size() + 4, 4) != "IHDR" ||
        Be32(png.constData() + PngSignature.size()) != 13)
        return {};
    QByteArray out = png.left(ihdrEnd);
    for (const auto& [key, value] : texts)
        out += Chunk("tEXt", key + '\0' + value);
    // The rest of the image is copied unchecked; Store has already validated the input with
    // ReadPngTexts.
    out += png.mid(ihdrEnd);
    return out;
}

TThumbSource ThumbSourceOf(const QString& path)
{
    TThumbSource s;
    s.Uri = ThumbFileUri(path);
    struct stat st{};
    // stat follows links, so a link to a regular file is described by its target, while the URI
    // keeps the link's own path. On failure Ok stays unset but Uri is filled.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return s;
    // Only whole seconds are kept, matching the integer written as Thumb::MTime.
    s.MTime = qint64(st.st_mtim.tv_sec);
    s.Size = qint64(st.st_size);
    s.Ok = true;
    return s;
}

TThumbCache::TThumbCache(const QString& root)
    : FRoot(root.isEmpty() ? ThumbCacheRoot() : QDir::cleanPath(root))
{
}

QString TThumbCache::ThumbPath(const TThumbSource& source, int pixels) const
{
    return FolderOf(FRoot, pixels) + QLatin1Char('/') + ThumbFileName(source.Uri);
}

QString TThumbCache::FailPath(const TThumbSource& source) const
{
    return FRoot + QStringLiteral("/fail/") + QLatin1String(Program) + QLatin1Char('/') + ThumbFileName(source.Uri);
}

TThumbLookup TThumbCache::Lookup(const TThumbSource& source, int pixels) const
{
    TThumbLookup out;
    // Returns before touching the disk when the source could not be stat'ed.
    if (!source.Ok) return out;
    bool present = false;
    QByteArray bytes = ReadCacheFile(ThumbPath(source, pixels), &present);
    if (present) {
        QHash<QByteArray, QByteArray> texts;
        out.State = ReadPngTexts(bytes, texts) ? KeysState(texts, source) : tsDamaged;
        // A damaged or stale thumbnail is not returned, but its state stays in out unless a
        // matching failure note turns it into tsFailed.
        if (out.State == tsValid) {
            out.Png = std::move(bytes);
            return out;
        }
    }
    bool failPresent = false;
    const QByteArray note = ReadCacheFile(FailPath(source), &failPresent);
    QHash<QByteArray, QByteArray> texts;
    // The note must carry the same URI, time and size as the source, so a note for an older state
    // of the file is ignored.
    if (failPresent && ReadPngTexts(note, texts) && KeysState(texts, source) == tsValid) out.State = tsFailed;
    return out;
}

bool TThumbCache::Store(const TThumbSource& source, int pixels, const QByteArray& png) const
{
    if (!source.Ok) return false;
    QHash<QByteArray, QByteArray> ignored;
    // The input must be a complete PNG ending in IEND, because AddPngTexts checks only the IHDR
    // header.
    if (!ReadPngTexts(png, ignored)) return false;
    const QByteArray keyed = AddPngTexts(png, {{"Thumb::URI", source.Uri},
                                               {"Thumb::MTime", QByteArray::number(source.MTime)},
                                               {"Thumb::Size", QByteArray::number(source.Size)},
                                               {"Software", QByteArray("Vosk Find")}});
    if (keyed.isEmpty()) return false;
    return WriteAtomic(FolderOf(FRoot, pixels), ThumbFileName(source.Uri), keyed);
}

bool TThumbCache::StoreFailure(const TThumbSource& source) const
{
    if (!source.Ok) return false;
    const QByteArray keyed = AddPngTexts(EmptyPng, {{"Thumb::URI", source.Uri},
                                                    {"Thumb::MTime", QByteArray::number(source.MTime)},
                                                    {"Thumb::Size", QByteArray::number(source.Size)},
                                                    {"Software", QByteArray("Vosk Find")}});
    // Writes to the same folder and name that FailPath reads.
    return WriteAtomic(FRoot + QStringLiteral("/fail/") + QLatin1String(Program), ThumbFileName(source.Uri),
                       keyed);
}

bool TThumbCache::WriteAtomic(const QString& folder, const QString& fileName, const QByteArray& bytes) const
{
    if (!MakeFolder(folder)) return false;
    const QString target = folder + QLatin1Char('/') + fileName;
    // The temporary name is unique to this thread's write: several makers may store the same file.
    QByteArray temp = QFile::encodeName(target) + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    // The mode is set explicitly to owner-only, so the file does not depend on the umask or on
    // mkostemp's default.
    bool ok = ::fchmod(fd, 0600) == 0;
    // A set hook that returns false makes this write fail before any byte is written, and the
    // temporary file is then removed.
    if (ok && WriteFault() && !WriteFault()(target)) ok = false;
    qsizetype done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += n;
    }
    if (::close(fd) != 0) ok = false;
    // rename replaces the target in one step, so a reader sees either the old file or the complete
    // new one, never a partial write.
    if (ok) ok = ::rename(temp.constData(), QFile::encodeName(target).constData()) == 0;
    if (!ok) ::unlink(temp.constData());
    return ok;
}
