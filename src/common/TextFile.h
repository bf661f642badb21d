// The program's text files: UTF-8 with CR LF line ends; readers accept LF and read lines that are not
// valid UTF-8 as Windows-1252. Every rewrite goes through a temporary file and a rename.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

class QSaveFile;

// Valid UTF-8 as text, every character kept: QString::fromUtf8 alone drops a byte-order mark (U+FEFF) at
// the start, yet a line or a file name may begin with that character.
QString Utf8Text(QByteArrayView bytes);
// Bytes read as Windows-1252, one character each.
QString Cp1252Text(QByteArrayView bytes);
// One line of bytes as text: UTF-8 when valid, else Windows-1252.
QString DecodeTextLine(QByteArrayView bytes);
// The lines of a file (no line ends; a final empty line is not counted). False when it cannot be read.
bool ReadTextLines(const QString& file, QStringList& lines);
// Writes the lines, each followed by CR LF, atomically. False (the old file intact) on failure. When the
// first line begins with U+FEFF, a byte-order mark goes first, so that the reader (which takes one off
// the start of a file) gives that line back whole.
bool WriteTextLines(const QString& file, const QStringList& lines);
// Writes bytes atomically (temporary file + rename). False (the old file intact) on failure.
bool WriteFileAtomic(const QString& file, const QByteArray& bytes);
// Ends a write through a QSaveFile: the buffered bytes are flushed first and the target is replaced only
// when every byte reached the temporary file; otherwise the temporary file is dropped and the target
// stays as it was. (A bare commit() can report success after its own flush failed on a full disk,
// replacing the target with a short or empty file.) False when the target was not replaced. A file of
// the user's private folders (IsPrivateUserFile) gets mode 0600.
bool CommitSaveFile(QSaveFile& out);
