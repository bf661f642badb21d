#pragma once
// The mask history of the criteria field: the file "Criteres.txt" of the find folder, one mask text a
// line (a mask text may hold several masks separated by ";"), most recent first, CR LF line ends.
#include <QString>
#include <QStringList>

// The mask every history holds.
inline const QString AllFilesMask = QStringLiteral("*.*");

// Reads the history: the lines of the file without the blank ones, and "*.*" on top when it is not in
// the list. A missing or unreadable file gives "*.*" alone. Bytes that are not UTF-8 are read as
// Windows-1252 (files written on Windows).
QStringList LoadMaskHistory(const QString& fileName);

// Writes every item, in order, one a line, replacing the file through a temporary file. False when the
// file cannot be written (the previous file is then left as it was).
bool SaveMaskHistory(const QString& fileName, const QStringList& items);

// Index of the item equal to text, letter case ignored; -1 when there is none.
int IndexOfMask(const QStringList& items, const QString& text);

// The item to select at start: the one equal to the saved text (case ignored), else "*.*", else 0.
int InitialMaskIndex(const QStringList& items, const QString& savedText);

// The most-recently-used rule when a text is confirmed: an empty text changes nothing; a text not in
// the list is inserted at the top; a text already in the list moves that item to the top. Nothing is
// ever dropped from the end. Returns true when the list changed.
bool TouchMaskHistory(QStringList& items, const QString& text);
