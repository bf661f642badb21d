// The mask history file "Criteres.txt": loading, the most-recently-used rule, saving.
#include "MaskHistory.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Writes the bytes unchanged as Criteres.txt in the given folder and returns that path, or an
// empty string if the file cannot be opened for writing; whether the write itself succeeded is not
// checked.
QString WriteBytes(const QTemporaryDir& dir, const QByteArray& bytes)
{
    const QString name = dir.filePath(QStringLiteral("Criteres.txt"));
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(bytes);
    return name;
}

// Returns an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray ReadBytes(const QString& name)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

} // namespace

TEST(MaskHistory, LoadDropsBlankLinesAndPutsAllFilesOnTop)
{
    struct Case
    {
        const char* Name;
        QByteArray Bytes;
        QStringList Expected;
    };
    // "*.*" is added at the top only when the file lacks it; when present it keeps its own
    // position, as the second case shows.
    const Case cases[] = {
        {"blank lines and no *.*",
         "*.jpg\r\n\r\n   \r\n*.png;*.gif\r\n\t\r\n",
         {"*.*", "*.jpg", "*.png;*.gif"}},
        {"*.* kept where it is", "*.txt\r\n*.*\r\n*.doc\r\n", {"*.txt", "*.*", "*.doc"}},
        {"LF line ends", "*.a\n*.b\n", {"*.*", "*.a", "*.b"}},
        {"no final line end", "*.a\r\n*.b", {"*.*", "*.a", "*.b"}},
        {"empty file", "", {"*.*"}},
        {"text around the masks kept as typed", " *.log \r\n", {"*.*", " *.log "}},
        {"Windows-1252 bytes", "caf\xe9*.txt\r\n", {"*.*", QString::fromUtf8("café*.txt")}},
    };
    for (const Case& c : cases) {
        // A fresh folder for each case, so no case reads a file left by another.
        QTemporaryDir dir;
        const QString file = WriteBytes(dir, c.Bytes);
        EXPECT_EQ(LoadMaskHistory(file), c.Expected) << c.Name;
    }
}

TEST(MaskHistory, MissingOrUnreadableFileGivesAllFilesOnly)
{
    QTemporaryDir dir;
    // Both a missing file and a folder standing in its place give the list holding only "*.*".
    EXPECT_EQ(LoadMaskHistory(dir.filePath(QStringLiteral("none.txt"))), QStringList{"*.*"});
    // A folder in place of the file cannot be read either.
    QDir(dir.path()).mkdir(QStringLiteral("Criteres.txt"));
    EXPECT_EQ(LoadMaskHistory(dir.filePath(QStringLiteral("Criteres.txt"))), QStringList{"*.*"});
}

TEST(MaskHistory, InitialSelection)
{
    const QStringList items{"*.*", "*.JPG;*.png", "*.txt"};
    EXPECT_EQ(InitialMaskIndex(items, QStringLiteral("*.jpg;*.PNG")), 1); // letter case ignored
    EXPECT_EQ(InitialMaskIndex(items, QStringLiteral("*.doc")), 0);       // not in the list: "*.*"
    // The fallback is the position of "*.*" in the list, not simply index 0: here it sits second,
    // so the result is 1.
    EXPECT_EQ(InitialMaskIndex({"*.txt", "*.*"}, QStringLiteral("")), 1);
}

TEST(MaskHistory, MostRecentlyUsedRule)
{
    struct Case
    {
        const char* Name;
        QStringList Before;
        QString Text;
        QStringList After;
        bool Changed;
    };
    // The existing spelling stays when only letter case differs ("*.TXT" moves up rather than
    // "*.txt" being added). Changed is false only when the text is already on top or is empty.
    const Case cases[] = {
        {"new text goes on top", {"*.*", "*.txt"}, "*.jpg", {"*.jpg", "*.*", "*.txt"}, true},
        {"known text moves to the top", {"*.*", "*.txt", "*.doc"}, "*.doc", {"*.doc", "*.*", "*.txt"}, true},
        {"known text in another case keeps the item", {"*.*", "*.TXT"}, "*.txt", {"*.TXT", "*.*"}, true},
        {"top item stays", {"*.txt", "*.*"}, "*.txt", {"*.txt", "*.*"}, false},
        {"empty text changes nothing", {"*.*"}, "", {"*.*"}, false},
    };
    for (const Case& c : cases) {
        QStringList items = c.Before;
        EXPECT_EQ(TouchMaskHistory(items, c.Text), c.Changed) << c.Name;
        EXPECT_EQ(items, c.After) << c.Name;
    }
    // Nothing is ever dropped from the end.
    QStringList many;
    // Each of the 300 distinct masks goes on top, so the last one touched, "*.299", comes first
    // and none is dropped.
    for (int i = 0; i < 300; ++i)
        TouchMaskHistory(many, QStringLiteral("*.%1").arg(i));
    EXPECT_EQ(many.size(), 300);
    EXPECT_EQ(many.first(), QStringLiteral("*.299"));
}

TEST(MaskHistory, SaveWritesEveryItemWithCrLfAndReadsBack)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Criteres.txt"));
    QStringList items{"*.*"};
    // 200 items plus "*.*" make 201 lines, each ending in CRLF, which gives the count of 201
    // below; é is written as its UTF-8 bytes.
    for (int i = 0; i < 200; ++i)
        items << QStringLiteral("*.e%1;é%1").arg(i);
    ASSERT_TRUE(SaveMaskHistory(file, items));
    const QByteArray bytes = ReadBytes(file);
    EXPECT_TRUE(bytes.startsWith("*.*\r\n*.e0;\xc3\xa9"));
    EXPECT_EQ(bytes.count("\r\n"), 201);
    EXPECT_EQ(LoadMaskHistory(file), items);
}

TEST(MaskHistory, SaveIntoReadOnlyFolderFailsAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString file = WriteBytes(dir, "*.old\r\n");
    // The owner's write bit is removed from the folder; root can still write, so the failure is
    // checked only when the folder really is not writable.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    const bool writable = QFileInfo(dir.path()).isWritable(); // true when running as root
    if (!writable) {
        EXPECT_FALSE(SaveMaskHistory(file, {"*.*", "*.new"}));
        EXPECT_EQ(ReadBytes(file), QByteArray("*.old\r\n"));
    }
    // Write permission is restored so the temporary folder can be removed and the next check
    // reaches the missing subfolder.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A file name inside a missing folder cannot be written either.
    EXPECT_FALSE(SaveMaskHistory(dir.filePath(QStringLiteral("missing/Criteres.txt")), {"*.*"}));
}

TEST(MaskHistory, ItemsWithAByteOrderMarkCharacterReadBack)
{
    // Found by fuzzing: a line made of U+FEFF characters lost its first one on reading, then came back
    // blank and vanished. The input is kept as it was found.
    QTemporaryDir dir;
    // The explicit length keeps the embedded NUL bytes, which a plain C string would cut at the
    // first one.
    const QByteArray found(
        "j\r\n\0\0\r\n\n\n\r\n\xef\xbb\xbf\xef\xbb\xbf\n\nt\n\n\r\xb1.j\r\n\0\0\r\n\n\n\r\n\n\n*\n", 40);
    const QStringList items = LoadMaskHistory(WriteBytes(dir, found));
    EXPECT_TRUE(items.contains(QString(2, QChar(0xFEFF))));
    const QString copy = dir.filePath(QStringLiteral("Copy.txt"));
    // Both the loaded list and a list whose first item is a single U+FEFF must survive a save and
    // reload unchanged; a leading U+FEFF is the case where one character went missing.
    for (const QStringList& list : {items, QStringList{QString(QChar(0xFEFF)), AllFilesMask}}) {
        ASSERT_TRUE(SaveMaskHistory(copy, list));
        EXPECT_EQ(LoadMaskHistory(copy), list);
    }
}
