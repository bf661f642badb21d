/*
 * Tests the INI reader and writer on Vosk.Ini in the fixture's program folder, plus the folder
 * values and folder histories kept in DatasDir. Reads match sections and keys regardless of case,
 * tolerate damaged bytes, and return the given default when a value is missing or unusable. Writes
 * change only the line they concern, keep every other byte and the file's permissions, and return
 * false without touching the file when the input or the medium refuses them. A history is a line
 * file named after its key plus ".Txt", saved newest first and loaded without missing folders.
 */
#include "appdir_fixture.h"

#include "TextFile.h"

#include <QFile>
#include <QFileInfo>

namespace {
class IniFileTest : public AppDirTest
{
protected:
    // The file the INI functions use in these tests, as the reads right after WriteIni show.
    QString Ini() const { return AppDir + QStringLiteral("Vosk.Ini"); }
    // Plants raw bytes the writer would never produce. An ASSERT failure in this void helper only
    // leaves the helper, not the calling test.
    void WriteIni(const QByteArray& bytes) const
    {
        QFile f(Ini());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};
} // namespace

// An empty or blank name falls back to a default name inside AppDir ending in .Ini; any other name
// is used as given.
TEST_F(IniFileTest, FileNameRule)
{
    SetIniFileName(QString());
    EXPECT_TRUE(IniFileName().startsWith(AppDir));
    EXPECT_TRUE(IniFileName().endsWith(QLatin1String(".Ini")));
    SetIniFileName(QStringLiteral("   "));
    EXPECT_TRUE(IniFileName().endsWith(QLatin1String(".Ini")));
    SetIniFileName(Ini());
    EXPECT_EQ(IniFileName(), Ini());
}

// Values are trimmed unless quoted; quotes are dropped and the spaces inside them kept. Integers
// accept 0x hex. 99999999999 does not fit and gives the default, while 0xFFFFFFFF reads as -1.
TEST_F(IniFileTest, ReadsIgnoringCaseTrimmingAndQuotes)
{
    WriteIni("; settings\r\n[Find]\r\nCritere = *.jpg \r\nQuoted=\"  a b \"\r\n"
             "[CONFIG]\r\nExtCasse=0x1F\r\nneg=-12\r\nbig=99999999999\r\nhexneg=0xFFFFFFFF\r\n");
    EXPECT_EQ(IniReadString("FIND", "CRITERE", "*.*"), QStringLiteral("*.jpg"));
    EXPECT_EQ(IniReadString("find", "critere", "*.*"), QStringLiteral("*.jpg"));
    EXPECT_EQ(IniReadString("FIND", "QUOTED", {}), QStringLiteral("  a b "));
    EXPECT_EQ(IniReadString("FIND", "MISSING", "*.*"), QStringLiteral("*.*"));
    EXPECT_EQ(IniReadString("NOSECTION", "CRITERE", "d"), QStringLiteral("d"));
    EXPECT_EQ(IniReadString("CONFIG", "CRITERE", "d"), QStringLiteral("d")); // keys belong to their section
    EXPECT_EQ(IniReadInteger("CONFIG", "EXTCASSE", 2), 31);
    EXPECT_EQ(IniReadInteger("CONFIG", "NEG", 2), -12);
    EXPECT_EQ(IniReadInteger("CONFIG", "BIG", 2), 2);
    EXPECT_EQ(IniReadInteger("CONFIG", "HEXNEG", 2), -1);
}

// The UTF-8 byte order mark before [Find] is skipped, so the first section is found both before
// and after a rewrite.
TEST_F(IniFileTest, ByteOrderMarkAtTheStartIsNoPartOfTheFirstSection)
{
    WriteIni("\xEF\xBB\xBF[Find]\r\nCritere=*.png\r\n");
    EXPECT_EQ(IniReadString("FIND", "CRITERE", "*.*"), QStringLiteral("*.png"));
    ASSERT_TRUE(IniWriteString("Find", "Critere", "*.gif"));
    EXPECT_EQ(IniReadString("FIND", "CRITERE", "*.*"), QStringLiteral("*.gif"));
}

// Each row writes a value, then reads it both ways. IniReadBool is true for any nonzero integer,
// false for 0, and gives its default for text or an empty value. IniReadInteger trims spaces,
// accepts 0x, and refuses trailing text such as 12abc.
TEST_F(IniFileTest, BooleanAndIntegerEncodings)
{
    const struct
    {
        const char* stored;
        bool boolDefault;
        bool expectedBool;
        int expectedInt; // with default 7
    } cases[] = {
        {"1", false, true, 1},      {"0", true, false, 0},     {"2", false, true, 2},
        {"yes", false, false, 7},   {"yes", true, true, 7},    {"", true, true, 7},
        {"12abc", false, false, 7}, {"0x10", false, true, 16}, {" 42 ", false, true, 42},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(IniWriteString("FIND", "VALUE", QString::fromUtf8(c.stored)));
        EXPECT_EQ(IniReadBool("FIND", "VALUE", c.boolDefault), c.expectedBool) << c.stored;
        EXPECT_EQ(IniReadInteger("FIND", "VALUE", 7), c.expectedInt) << c.stored;
    }
    // Booleans are stored as 1 and 0.
    ASSERT_TRUE(IniWriteBool("FIND", "RECURSE", true));
    EXPECT_EQ(IniReadString("FIND", "RECURSE", {}), QStringLiteral("1"));
    ASSERT_TRUE(IniWriteBool("FIND", "RECURSE", false));
    EXPECT_EQ(IniReadString("FIND", "RECURSE", {}), QStringLiteral("0"));
    ASSERT_TRUE(IniWriteInteger("FIND", "POIDS", -250));
    EXPECT_EQ(IniReadInteger("FIND", "POIDS", 0), -250);
}

// An existing key is rewritten on its own line. A new key goes after the section's last key,
// before its blank line, and a new section is appended at the end. Comments and other sections
// stay untouched, and added lines use the file's own CRLF endings.
TEST_F(IniFileTest, WritingKeepsEverythingElse)
{
    const QByteArray before = "; comment = kept\r\n[Find]\r\nCritere=*.*\r\n\r\n[Other]\r\nA=1\r\n";
    WriteIni(before);
    ASSERT_TRUE(IniWriteString("FIND", "CRITERE", "*.png"));    // existing key: replaced in place
    ASSERT_TRUE(IniWriteString("find", "Recurse", "1"));        // new key: added to its section
    ASSERT_TRUE(IniWriteString("RENAME", "LASTPREFIX", "Été")); // new section at the end
    EXPECT_EQ(ReadAll(Ini()), QByteArray("; comment = kept\r\n[Find]\r\nCritere=*.png\r\nRecurse=1\r\n\r\n"
                                         "[Other]\r\nA=1\r\n[RENAME]\r\nLASTPREFIX=Été\r\n"));
    EXPECT_EQ(IniReadString("rename", "lastprefix", {}), QStringLiteral("Été"));
}

// Reading a missing file gives defaults without creating it. The first write creates it with the
// section spelled as in the call and CRLF line ends.
TEST_F(IniFileTest, CreatedOnFirstWrite)
{
    ASSERT_FALSE(QFileInfo::exists(Ini()));
    EXPECT_EQ(IniReadString("FIND", "PATH", "d"), QStringLiteral("d"));
    EXPECT_FALSE(QFileInfo::exists(Ini())); // reading creates nothing
    ASSERT_TRUE(IniWriteString("FIND", "PATH", "/x/"));
    EXPECT_EQ(ReadAll(Ini()), QByteArray("[FIND]\r\nPATH=/x/\r\n"));
}

// The file starts with NUL and invalid bytes and uses bare LF. Unparsable lines are skipped, and
// the first of duplicate keys wins. A line that is not UTF-8 is read as Windows-1252, and a last
// line without a new line still counts.
TEST_F(IniFileTest, DamagedFileReadsWhatItCanAndIsNeverTruncated)
{
    static const char raw[] = "\0\0binary\0\x01\xFF\xFE garbage\n[FIND]\nno equals sign here\nKey=first\n"
                              "KEY=second\nLatin=caf\xE9\n[CONFIG]\nEXTCASSE=1";
    // sizeof - 1 keeps the embedded NUL bytes at which a C string would stop, dropping only the
    // literal's final NUL.
    const QByteArray damaged(raw, sizeof(raw) - 1);
    WriteIni(damaged);
    EXPECT_EQ(IniReadString("FIND", "KEY", {}), QStringLiteral("first"));  // the first of duplicates
    EXPECT_EQ(IniReadString("FIND", "LATIN", {}), QStringLiteral("café")); // Windows-1252 line
    EXPECT_EQ(IniReadInteger("CONFIG", "EXTCASSE", 2), 1);                 // no final new line
    // A new key in the last section is appended after the final line, so a LF, matching the file,
    // is added first to end that line.
    ASSERT_TRUE(IniWriteString("CONFIG", "ZQKURSKIN", "a.qss"));
    const QByteArray after = ReadAll(Ini());
    EXPECT_TRUE(after.startsWith(damaged)) << "every byte of the damaged file is kept";
    EXPECT_EQ(after.mid(damaged.size()), QByteArray("\nZQKURSKIN=a.qss\n"));
    // Only the first KEY line is rewritten; the duplicate KEY=second stays.
    ASSERT_TRUE(IniWriteString("FIND", "KEY", "new"));
    EXPECT_EQ(IniReadString("FIND", "KEY", {}), QStringLiteral("new"));
    EXPECT_TRUE(ReadAll(Ini()).contains("KEY=second\n"));
    EXPECT_TRUE(ReadAll(Ini()).startsWith(QByteArray("\0\0binary\0", 9)));
}

// Each row is refused: an empty section or key, "=" in a key, "]" in a section, or CR or LF in a
// value would break the line format.
TEST_F(IniFileTest, RefusedWritesLeaveTheFileAlone)
{
    WriteIni("[FIND]\r\nA=1\r\n");
    const struct
    {
        const char *section, *key, *value;
    } cases[] = {
        {"", "A", "x"},      {"FIND", "", "x"},           {"FIND", "A=B", "x"},
        {"FI]ND", "A", "x"}, {"FIND", "A", "two\nlines"}, {"FIND", "A", "cr\rhere"},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(IniWriteString(c.section, c.key, c.value)) << c.section << "/" << c.key;
    EXPECT_EQ(ReadAll(Ini()), QByteArray("[FIND]\r\nA=1\r\n"));
}

// Checks a read-only file, then a folder that cannot be written; a write needs the folder to be
// writable even when the file itself is.
TEST_F(IniFileTest, UnwritableFileOrFolderMakesTheWriterReturnFalse)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root; the read-only medium case is in dirstate_test";
    WriteIni("[FIND]\r\nA=1\r\n");
    QFile::setPermissions(Ini(), QFile::ReadOwner);
    EXPECT_FALSE(IniWriteString("FIND", "A", "2"));
    EXPECT_EQ(IniReadString("FIND", "A", {}), QStringLiteral("1"));
    // Permissions are restored before each next step, so later reads and the fixture's cleanup of
    // Root can proceed.
    QFile::setPermissions(Ini(), QFile::ReadOwner | QFile::WriteOwner);
    QFile::setPermissions(App, QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_FALSE(IniWriteString("FIND", "A", "3"));
    QFile::setPermissions(App, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(IniReadString("FIND", "A", {}), QStringLiteral("1"));
}

// The rewritten file must keep the owner and group bits of the old one and leave no other *.Ini*
// file in the folder.
TEST_F(IniFileTest, RewriteKeepsPermissions)
{
    WriteIni("[FIND]\r\nA=1\r\n");
    const auto perms = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(Ini(), perms));
    const auto before = QFile::permissions(Ini());
    ASSERT_TRUE(IniWriteString("FIND", "A", "2"));
    EXPECT_EQ(QFile::permissions(Ini()), before);
    EXPECT_TRUE(QDir(App).entryList({QStringLiteral("*.Ini*")}, QDir::Files | QDir::Hidden) ==
                QStringList{QStringLiteral("Vosk.Ini")})
        << "no temporary file is left behind";
}

// IniReadFolder returns a stored absolute folder with its final "/" only while that folder exists.
// A deleted or relative value gives the default, and when the default is missing too, PicturesDir.
TEST_F(IniFileTest, FolderValues)
{
    const QString docs = DocumentsDir;
    const QString gone = MakeDir(QStringLiteral("user/gone/"));
    ASSERT_TRUE(IniWriteString("FIND", "PATH", gone));
    QDir(gone).removeRecursively();
    EXPECT_EQ(IniReadFolder("find", "path", docs), docs); // a deleted folder reads as the default
    EXPECT_EQ(IniReadFolder("FIND", "PATH", User + "nothing/"), PicturesDir); // then the pictures folder
    ASSERT_TRUE(IniWriteString("FIND", "PATH", User.chopped(1)));
    EXPECT_EQ(IniReadFolder("FIND", "PATH", docs), User); // with its final "/"
    ASSERT_TRUE(IniWriteString("FIND", "PATH", QStringLiteral("relative/dir")));
    EXPECT_EQ(IniReadFolder("FIND", "PATH", docs), docs);
}

// IniWriteFolder stores the folder of a path only when it exists and is not one of the program's
// own folders, with AppDesktopDir and forced writes excepted. It returns whether it wrote, and
// PATH is reset to User after each write so every row starts alike.
TEST_F(IniFileTest, WhichFoldersAreRemembered)
{
    ASSERT_TRUE(IniWriteString("FIND", "PATH", User));
    const struct
    {
        QString folder;
        bool force, written;
        QString stored;
    } cases[] = {
        {FindDir, false, false, User}, // the program's own folders: never
        {App, false, false, User},
        {AppDesktopDir, false, true, AppDesktopDir}, // except its Desktop folder
        {FindDir, true, true, FindDir},              // unless forced
        {User + "report.txt", false, true, User},    // the folder of a file name
        {User + "missing/", false, false, User},     // a folder that does not exist
        {QStringLiteral("/proc/"), false, true, QStringLiteral("/proc/")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IniWriteFolder("FIND", "PATH", c.folder, c.force), c.written) << c.folder.toStdString();
        if (!c.written) continue;
        EXPECT_EQ(IniReadString("FIND", "PATH", {}), c.stored) << c.folder.toStdString();
        ASSERT_TRUE(IniWriteString("FIND", "PATH", User));
    }
}

TEST_F(IniFileTest, FolderHistoryLoadKeepsExistingFoldersUpTo31)
{
    QStringList lines;
    for (int i = 0; i < 40; ++i)
        lines << MakeDir(QStringLiteral("user/h%1/").arg(i));
    lines.insert(3, User + "deleted/");
    lines.insert(5, QStringLiteral("relative/"));
    lines.insert(7, QString());
    lines[10].chop(1); // a line without its final "/"
    ASSERT_TRUE(WriteTextLines(DatasDir + "VOSKFINDDIR.Txt", lines));
    const QByteArray before = ReadAll(DatasDir + "VOSKFINDDIR.Txt");
    QStringList list{QStringLiteral("stale")};
    EXPECT_TRUE(LoadFolderHistory(QStringLiteral("VOSKFINDDIR"), list));
    ASSERT_EQ(list.size(), 31);
    EXPECT_EQ(list[0], User + "h0/");
    EXPECT_EQ(list[3], User + "h3/");
    EXPECT_EQ(list[7], User + "h7/"); // was line 10, without "/"
    EXPECT_EQ(list[30], User + "h30/");
    EXPECT_EQ(ReadAll(DatasDir + "VOSKFINDDIR.Txt"), before); // the file is not rewritten

    // A history file that does not exist gives false and an empty list.
    EXPECT_FALSE(LoadFolderHistory(QStringLiteral("NoSuchHistory"), list));
    EXPECT_TRUE(list.isEmpty());
}

// With a 50-line history, adding puts the new folder first and drops the oldest line to keep 50.
TEST_F(IniFileTest, FolderHistoryAdd)
{
    const QString file = DatasDir + "WorkDir.Txt";
    QStringList lines;
    for (int i = 0; i < 50; ++i)
        lines << QStringLiteral("/old/%1/").arg(i);
    ASSERT_TRUE(WriteTextLines(file, lines));

    ASSERT_TRUE(AddFolderHistory(QStringLiteral("WorkDir"), User + "a.txt")); // the folder of a file name
    QStringList read;
    ASSERT_TRUE(ReadTextLines(file, read));
    ASSERT_EQ(read.size(), 50);
    EXPECT_EQ(read.first(), User);
    EXPECT_EQ(read.last(), QStringLiteral("/old/48/")); // the oldest dropped, missing folders kept

    // Adding a folder already listed moves it to the top without duplicating it.
    ASSERT_TRUE(AddFolderHistory(QStringLiteral("WorkDir"), QStringLiteral("/old/20/")));
    ASSERT_TRUE(ReadTextLines(file, read));
    EXPECT_EQ(read.size(), 50);
    EXPECT_EQ(read[0], QStringLiteral("/old/20/"));
    EXPECT_EQ(read[1], User);
    EXPECT_EQ(read.count(QStringLiteral("/old/20/")), 1);

    QFile::remove(file);
    ASSERT_TRUE(WriteTextLines(file, {QStringLiteral("/top/")}));
    {
        // The modification time is set back to 2000, so a new time afterwards proves the file was
        // written again.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(QDateTime(QDate(2000, 1, 1), QTime(0, 0)), QFileDevice::FileModificationTime);
    }
    ASSERT_TRUE(AddFolderHistory(QStringLiteral("WorkDir"), QStringLiteral("/top/"))); // top: unchanged ...
    EXPECT_EQ(ReadAll(file), QByteArray("/top/\r\n"));
    EXPECT_NE(QFileInfo(file).lastModified().date().year(), 2000); // ... but saved again

    ASSERT_TRUE(AddFolderHistory(QStringLiteral("Fresh"), User)); // a new history file
    EXPECT_EQ(ReadAll(DatasDir + "Fresh.Txt"), (User + "\r\n").toUtf8());
}

// With DatasDir removed, adding a folder fails instead of recreating the folder.
TEST_F(IniFileTest, FolderHistoryWithoutItsFolderReportsFalse)
{
    QDir(DatasDir).removeRecursively();
    EXPECT_FALSE(AddFolderHistory(QStringLiteral("VOSKFINDDIR"), User));
    EXPECT_FALSE(QFileInfo::exists(DatasDir)); // the installation folder is not invented
}

// With the program folder on a read-only medium, every settings writer fails and the file stays
// byte for byte as before.
TEST_F(IniFileTest, SettingsAndHistoryOnAReadOnlyMediumAreLeftUntouched)
{
    const QString area = ReadOnlyArea({"app/Datas/", "app/Vosk.Ini", "app/Datas/VOSKFINDDIR.Txt"});
    if (area.isEmpty()) GTEST_SKIP() << "no read-only folder can be set up here";
    BuildAppFolders(area + "app/");
    SetIniFileName(AppDir + "Vosk.Ini");
    const QByteArray before = ReadAll(AppDir + "Vosk.Ini");
    EXPECT_FALSE(IniWriteString("FIND", "A", "2"));
    EXPECT_FALSE(IniWriteString("FIND", "NEW", "2"));
    EXPECT_FALSE(IniWriteBool("FIND", "RECURSE", true));
    EXPECT_FALSE(IniWriteInteger("FIND", "POIDS", 3));
    EXPECT_EQ(IniReadString("FIND", "A", {}), QStringLiteral("1"));
    EXPECT_EQ(ReadAll(AppDir + "Vosk.Ini"), before);
    // A program folder that cannot be written keeps its histories in the user's own folder, which
    // only the start makes: until then nothing is written, and the medium's copy never.
    EXPECT_FALSE(AddFolderHistory(QStringLiteral("VOSKFINDDIR"), User));
    EXPECT_EQ(ReadAll(area + "app/Datas/VOSKFINDDIR.Txt"), before);
    // After preparation, DatasDir is the user's folder holding a copy of the default history, so
    // the add succeeds there while the medium's file stays as it was.
    ASSERT_TRUE(PrepareAppFolders());
    EXPECT_EQ(ReadAll(DatasDir + "VOSKFINDDIR.Txt"), before); // the default, copied
    EXPECT_TRUE(AddFolderHistory(QStringLiteral("VOSKFINDDIR"), User));
    EXPECT_EQ(ReadAll(area + "app/Datas/VOSKFINDDIR.Txt"), before);
    EXPECT_TRUE(ReadAll(DatasDir + "VOSKFINDDIR.Txt").startsWith(User.toUtf8()));
}
