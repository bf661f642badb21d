/*
 * Unit tests for the file-name helpers: the forbidden-character set and its per-character filter,
 * turning a proposed name into one the file system accepts, renaming the last part of a folder
 * path, and taking base names and trailing slashes off paths. The fixture-based tests run on the
 * AppDirTest folders, which supply App, User, MakeFile, ReadAll, TrashedNames and ReadOnlyArea.
 * ValidFileName is judged by its result and by its side effects: afterwards the program folder
 * must hold no files, the trash must be unchanged, and an existing file named like the tested name
 * must keep its content.
 */
#include "appdir_fixture.h"

#include "NameTools.h"

#include <QFileInfo>

using NameToolsTest = AppDirTest;

TEST(ForbiddenCharsTest, TheSixteenCharactersInTheirOrder)
{
    // Order is compared as well as content, so reordering the constant fails this test even when
    // the set of characters stays the same.
    EXPECT_EQ(ForbiddenChars, QString::fromUtf8(":;\u00A8\u00B0^\\/*\"+`,=%@'"));
    EXPECT_EQ(ForbiddenChars.size(), 16);
    // Each forbidden character filters to a null QChar, and the streamed code point names the one
    // that failed.
    for (QChar c : ForbiddenChars)
        EXPECT_TRUE(FilterNameChar(c).isNull()) << int(c.unicode());
    // Characters outside the set pass through unchanged, including the space, é and ?<>|, which
    // ValidFileName rejects on its own in the cases below.
    for (QChar c : QStringLiteral("aZ9 é._-()?<>|"))
        EXPECT_EQ(FilterNameChar(c), c) << int(c.unicode());
}

TEST_F(NameToolsTest, ValidFileName)
{
    // Taken before any call, so the final check can show that ValidFileName sent nothing to the
    // trash.
    const QStringList trashBefore = TrashedNames();
    const struct
    {
        QString in, out;
    } cases[] = {
        {"Mes photos  ", "Mes photos"},
        {"a:b?", ""}, // "ab?" cannot be a name: "?" would make it a mask
        {"a:b", "ab"},
        {"Vacances 2024 / été", "Vacances 2024  été"},
        {"a<b", ""},
        {"a|b", ""},
        {QString("tab\there"), ""},
        {"***", ""},
        {"   ", ""},
        {"", ""},
        {".", ""},
        {"..", ""},
        {QString(260, QChar('n')), ""}, // too long for the file system
        {"  lead", "  lead"},
    };
    // Forbidden characters are dropped and trailing spaces trimmed, but leading spaces stay. "a:b"
    // becomes "ab", and the slash in "Vacances 2024 / été" leaves two spaces behind. A result that
    // would still hold a mask or control character, or is blank, "." or "..", or is too long,
    // comes back empty rather than partly cleaned.
    for (const auto& c : cases)
        EXPECT_EQ(ValidFileName(c.in), c.out) << c.in.toStdString();
    // The probes are gone, nothing went to the trash.
    EXPECT_EQ(QDir(App).entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_EQ(TrashedNames(), trashBefore);
}

TEST_F(NameToolsTest, ValidFileNameNeverTouchesAFileOfTheProbeName)
{
    // Known content, so the test notices if checking a name of the same stem overwrites or removes
    // this file.
    const QString marker = MakeFile("app/LangFind.Txt", "ENG");
    EXPECT_EQ(ValidFileName(QStringLiteral("LangFind")), QStringLiteral("LangFind"));
    EXPECT_EQ(ReadAll(marker), QByteArray("ENG"));
}

TEST_F(NameToolsTest, ValidFileNameInAReadOnlyProgramFolder)
{
    // ReadOnlyArea gives an empty path when no read-only folder can be made, which is why the test
    // skips then.
    const QString area = ReadOnlyArea({"app/"});
    if (area.isEmpty()) GTEST_SKIP() << "no read-only folder can be set up here";
    BuildAppFolders(area + "app/");
    // Even a plain name is refused here, so a name is only accepted when the program folder allows
    // it.
    EXPECT_EQ(ValidFileName(QStringLiteral("Nouveau")), QString());
}

TEST_F(NameToolsTest, ReplaceLastPathPart)
{
    const QString file = MakeFile("user/Old/file.txt");
    const struct
    {
        QString folder, name, out;
    } cases[] = {
        {"/data/Old/", "New", "/data/New/"},
        {"/data/Old", "New", "/data/New/"},
        {"/data/Old/", "N*ew", "/data/New/"},
        {"/data/Old/", "a:b?", "/data/Old/"}, // refused name: unchanged
        {"/data/Old/", "", "/data/Old/"},
        {"/", "New", "/"}, // the root stays as it is
        {"", "New", ""},
        {file, "Renamed", User + "Renamed/"}, // the folder of an existing file
    };
    // The new name is filtered as ValidFileName does, so N*ew gives New, and the result always
    // ends in a slash. The folder comes back unchanged when the name is refused or empty, or when
    // there is no last part to replace, as with the root or an empty path. For an existing file,
    // the folder holding it is the one renamed.
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceLastPathPart(c.folder, c.name), c.out) << c.folder.toStdString();
}

TEST_F(NameToolsTest, FileBaseNameAndFolderNoSlash)
{
    const QString file = MakeFile("user/photo.jpg");
    const struct
    {
        QString path, base;
    } bases[] = {
        {"/a/photo.jpg.jpg", "photo.jpg"},
        {"/a/README", "README"},
        {"/a/ name .txt  ", "name"},
        {"/a/.hidden", ""},
        {"/a/b/", ""},
        {"", ""},
        {"plain.txt", "plain"},
    };
    // Only the last extension goes and spaces are trimmed, so photo.jpg.jpg gives photo.jpg and "
    // name .txt  " gives name. A dot-file or a path ending in a slash has no base name.
    for (const auto& c : bases)
        EXPECT_EQ(FileBaseName(c.path), c.base) << c.path.toStdString();
    const struct
    {
        QString path, out;
    } folders[] = {
        {"/data/A///", "/data/A"},
        {"/data/A", "/data/A"},
        {"/", ""},
        {"", ""},
        {"  ", ""},
        {file, User.chopped(1)},
        {User + "new.txt", User + "new.txt"},
    };
    // Every trailing slash is removed, and the root and blank input both give an empty string. An
    // existing file gives its folder, while a path that does not exist yet is kept whole.
    for (const auto& c : folders)
        EXPECT_EQ(FolderNoSlash(c.path), c.out) << c.path.toStdString();
}
