/*
 * Reads, writes and orders the mask history list. Loading drops blank lines and puts "*.*" on top
 * when it is missing; the lookups and the move-to-top rule compare letters case-blind.
 */
#include "MaskHistory.h"

#include "TextFile.h"

QStringList LoadMaskHistory(const QString& fileName)
{
    QStringList items;
    // A failed read gives no lines, so the result is "*.*" alone.
    if (!ReadTextLines(fileName, items)) items.clear();
    // Walking backwards keeps the indexes still to be visited valid as items are removed.
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        if (items.at(i).trimmed().isEmpty()) items.removeAt(i);
    }
    if (!items.contains(AllFilesMask)) items.prepend(AllFilesMask);
    return items;
}

bool SaveMaskHistory(const QString& fileName, const QStringList& items)
{
    return WriteTextLines(fileName, items);
}

int IndexOfMask(const QStringList& items, const QString& text)
{
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i).compare(text, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    }
    return -1;
}

int InitialMaskIndex(const QStringList& items, const QString& savedText)
{
    int index = IndexOfMask(items, savedText);
    if (index < 0) index = IndexOfMask(items, AllFilesMask);
    if (index < 0 && !items.isEmpty()) index = 0;
    return index;
}

bool TouchMaskHistory(QStringList& items, const QString& text)
{
    if (text.isEmpty()) return false;
    const int index = IndexOfMask(items, text);
    // Already on top: the list stays as it is.
    if (index == 0) return false;
    if (index > 0)
        items.move(index, 0);
    else
        items.prepend(text);
    return true;
}
