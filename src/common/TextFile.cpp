/*
 * Reads and writes the program's line-based text files. ReadTextLines strips one leading
 * byte-order mark, splits at LF, drops a CR before it and decodes each line on its own through
 * DecodeTextLine. DecodeTextLine reads ASCII as Latin-1, valid UTF-8 through Utf8Text and anything
 * else as Windows-1252 through the table below. WriteTextLines encodes as UTF-8 with CR LF and
 * hands the bytes to WriteFileAtomic. That writer goes through QSaveFile and finishes in
 * CommitSaveFile.
 */
#include "TextFile.h"

#include "AppFolders.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace {
// Windows-1252 differs from Latin-1 only in 0x80 to 0x9F; undefined codes map to themselves.
const char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
} // namespace

QString Utf8Text(QByteArrayView bytes)
{
    // Without a leading mark, plain fromUtf8 is enough. With one, ConvertInitialBom keeps it in
    // the text as U+FEFF.
    if (!bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder(bytes);
}

QString DecodeTextLine(QByteArrayView bytes)
{
    // A line of ASCII only reads the same under every decoding here, so the quick Latin-1 path is
    // taken.
    bool ascii = true;
    for (char c : bytes)
        if (uchar(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) return QString::fromLatin1(bytes);
    // The choice is made for each line, so one file may mix UTF-8 lines and Windows-1252 lines.
    if (bytes.isValidUtf8()) return Utf8Text(bytes);
    return Cp1252Text(bytes);
}

QString Cp1252Text(QByteArrayView bytes)
{
    // Each byte gives exactly one character, so the text is sized once. Bytes outside 0x80..0x9F
    // keep their value as the code point.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* d = text.data();
    for (char c : bytes) {
        const uchar b = uchar(c);
        *d++ = (b >= 0x80 && b < 0xA0) ? QChar(kCp1252High[b - 0x80]) : QChar(b);
    }
    return text;
}

bool ReadTextLines(const QString& file, QStringList& lines)
{
    lines.clear();
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return false;
    // The whole file is read at once, and an error during the read leaves lines empty.
    QByteArray all = f.readAll();
    const bool ok = f.error() == QFileDevice::NoError;
    f.close();
    if (!ok) return false;
    // Only one mark at the very start is removed. A second mark stays as U+FEFF at the head of the
    // first line, which is how WriteTextLines carries such a line.
    if (all.startsWith("\xEF\xBB\xBF")) all.remove(0, 3);
    if (all.isEmpty()) return true;
    QList<QByteArray> pieces = all.split('\n');
    // A final LF ends the last line rather than opening an empty one. "a\nb\n" and "a\nb" both
    // give two lines, and "a\n\n" gives "a" and "".
    if (all.endsWith('\n')) pieces.removeLast();
    lines.reserve(pieces.size());
    for (QByteArray& piece : pieces) {
        // Only one CR is taken off, so "a\r\r\n" keeps one CR.
        if (piece.endsWith('\r')) piece.chop(1);
        lines.append(DecodeTextLine(piece));
    }
    return true;
}

bool WriteFileAtomic(const QString& file, const QByteArray& bytes)
{
    if (file.trimmed().isEmpty()) return false;
    const QFileInfo info(file);
    // A folder or a read-only file at the path is refused before any temporary file is made.
    if (info.exists() && (!info.isFile() || !info.isWritable()))
        return false; // a read-only file stays as it is, even where its folder would allow a rename
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return false;
    // A short write drops the temporary file at once instead of committing part of the data.
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return false;
    }
    return CommitSaveFile(out);
}

bool CommitSaveFile(QSaveFile& out)
{
    if (IsPrivateUserFile(out.fileName())) out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!out.flush() || out.error() != QFileDevice::NoError) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

bool WriteTextLines(const QString& file, const QStringList& lines)
{
    QByteArray bytes;
    if (!lines.isEmpty() && lines.front().startsWith(QChar(0xFEFF))) bytes = "\xEF\xBB\xBF";
    for (const QString& line : lines) {
        bytes += line.toUtf8();
        // Every line, the last one included, gets CR LF, so an empty list writes an empty file.
        bytes += "\r\n";
    }
    return WriteFileAtomic(file, bytes);
}
