#include "appdir_fixture.h"

#include "DirState.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

using DirStateTest = AppDirTest;

TEST_F(DirStateTest, StateOfFolders)
{
    MakeDir(QStringLiteral("user/Sub/"));
    MakeDir(QStringLiteral("app/Captures/"));
    MakeDir(QStringLiteral("app/Find/Inner/"));
    const QStringList trashBefore = TrashedNames();
    const QString docsSub = DocumentsDir + "Sub/";
    QDir().mkpath(docsSub);
    const struct
    {
        QString folder;
        bool writable, modifiable, exists;
    } cases[] = {
        {DocumentsDir, true, false, true}, // protected
        {docsSub, true, true, true},       // sub-folders of protected ones are not
        {User + "Sub/", true, true, true},
        {User + "Sub/file.txt", true, true, true}, // the folder of a file name
        {FindDir, false, true, true},              // the program's own folders are no destination
        {FindDir + "Inner/", false, true, true},
        {App, false, false, true},
        {AppDesktopDir, true, false, true},    // except its Desktop folder
        {App + "Captures/", true, true, true}, // and folders holding "CAPTURES"
        {User + "missing/", false, false, false},
        {QString(), false, false, false},
    };
    for (const auto& c : cases) {
        const TDirState s = GetDirState(c.folder);
        EXPECT_EQ(s.Writable, c.writable) << c.folder.toStdString();
        EXPECT_EQ(s.Modifiable, c.modifiable) << c.folder.toStdString();
        EXPECT_EQ(s.Exists, c.exists) << c.folder.toStdString();
    }
    // The probe leaves nothing behind.
    EXPECT_EQ(QDir(User + "Sub/").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList());
    EXPECT_EQ(TrashedNames(), trashBefore);
}

TEST_F(DirStateTest, DriveRootsAreCachedAsNotWritable)
{
    for (const QString& root : {QStringLiteral("/"), QStringLiteral("/proc/")}) {
        TDirState s = GetDirState(root);
        EXPECT_TRUE(s.Exists) << root.toStdString();
        EXPECT_FALSE(s.Writable);
        EXPECT_FALSE(s.Modifiable);
        s = GetDirState(root);
        EXPECT_FALSE(s.Exists) << "cached: " << root.toStdString();
    }
    BuildAppFolders(App); // a new run forgets the cache
    EXPECT_TRUE(GetDirState(QStringLiteral("/")).Exists);
}

TEST_F(DirStateTest, ReadOnlyMediumFailsTheProbeAndIsCached)
{
    const QString area = ReadOnlyArea({"photos/"});
    if (area.isEmpty()) GTEST_SKIP() << "no read-only folder can be set up here";
    const QString photos = area + "photos/";
    TDirState s = GetDirState(photos);
    EXPECT_TRUE(s.Exists);
    EXPECT_FALSE(s.Writable);
    EXPECT_FALSE(s.Modifiable);
    s = GetDirState(photos.toUpper().replace(area.toUpper(), area)); // the cache ignores case
    EXPECT_FALSE(s.Exists);
    s = GetDirState(photos);
    EXPECT_FALSE(s.Exists) << "the second call does not probe again";
}

TEST_F(DirStateTest, ProbeNeverTouchesAUserFileOfTheSameName)
{
    const QString mine = MakeFile(QStringLiteral("user/GetDirState.txt"), "my notes");
    const TDirState s = GetDirState(User);
    EXPECT_TRUE(s.Writable);
    EXPECT_EQ(ReadAll(mine), QByteArray("my notes"));
    EXPECT_EQ(QDir(User).entryList(QDir::Files | QDir::Hidden), QStringList{"GetDirState.txt"});
}

TEST_F(DirStateTest, ProbeUnderAnotherNameIsRemovedForGood)
{
    // A folder with a very short path, where deletions of user files always go to the trash: only
    // root can make one (at the top of the file system).
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a folder with a short path";
    QString shortDir;
    for (char c = '0'; c <= '9' && shortDir.isEmpty(); ++c) {
        const QByteArray path = QByteArray("/v") + c;
        if (::mkdir(path.constData(), 0700) == 0) shortDir = QString::fromLatin1(path) + u'/';
    }
    if (shortDir.isEmpty()) GTEST_SKIP() << "no free short folder name";
    const auto removeShortDir = qScopeGuard([&] { QDir(shortDir).removeRecursively(); });
    // Someone's file holds the usual probe name: the probe takes another one.
    QFile mine(shortDir + "GetDirState.txt");
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write("my notes");
    mine.close();
    const QStringList trashBefore = TrashedNames();
    EXPECT_TRUE(GetDirState(shortDir).Writable);
    EXPECT_EQ(QDir(shortDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"GetDirState.txt"});
    EXPECT_EQ(TrashedNames(), trashBefore);
}

TEST_F(DirStateTest, FileDeletionGoesToTheTrashOrForGood)
{
    const QString tmpWork = TmpDir;
    QDir().mkpath(tmpWork);
    const struct
    {
        QString file;
        bool toTrash, permanentAllowed;
        bool trashed; // false: removed for good
    } cases[] = {
        {MakeFile("user/photo.jpg"), false, false, true},         // a user file: the trash
        {MakeFile("user/forced.jpg"), false, true, false},        // permanent allowed
        {MakeFile("app/Find/LastRech.Txt"), false, false, false}, // the program's own file
        {MakeFile("app/Find/Saved.Txf"), true, false, true},      // the trash when asked
        {MakeFile("user/GetDirState.txt"), false, false, false},  // a probe file
        {tmpWork + "scratch.tmp", false, false, false},           // the work folder
    };
    MakeFile(QDir(Root.path()).relativeFilePath(tmpWork + "scratch.tmp"));
    for (const auto& c : cases) {
        ASSERT_TRUE(QFileInfo::exists(c.file)) << c.file.toStdString();
        const QStringList before = TrashedNames();
        EXPECT_TRUE(DeleteFileSafe(c.file, c.toTrash, c.permanentAllowed)) << c.file.toStdString();
        EXPECT_FALSE(QFileInfo::exists(c.file));
        const QString name = QFileInfo(c.file).fileName();
        EXPECT_EQ(TrashedNames().contains(name), c.trashed) << c.file.toStdString();
        if (c.trashed) {
            const QString info = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                                 "/Trash/info/" + name + ".trashinfo";
            EXPECT_TRUE(ReadAll(info).contains(QFile::encodeName(c.file))) << "restorable";
        }
    }
    EXPECT_FALSE(DeleteFileSafe(QString()));
    EXPECT_FALSE(DeleteFileSafe(User + "missing.jpg"));
    EXPECT_FALSE(DeleteFileSafe(User)); // a folder is not a file
    QDir(tmpWork).removeRecursively();
}

TEST_F(DirStateTest, FolderDifferingOnlyByCaseFromAProgramFolderIsAUserFolder)
{
    // Root/APP/ is another folder than AppDir (Root/app/) on this platform: its files are user files.
    const QString file = MakeFile("APP/holiday.jpg");
    EXPECT_TRUE(DeleteFileSafe(file));
    EXPECT_TRUE(TrashedNames().contains("holiday.jpg")) << "not removed for good";
    BuildAppFolders(App, "Case");
    const QString otherTmp = TmpDir.chopped(5) + "_tmp/"; // TmpDir is ".../Case_TMP/"
    QDir().mkpath(otherTmp);
    MakeFile(QDir(Root.path()).relativeFilePath(otherTmp + "draft.txt"));
    EXPECT_TRUE(DeleteFileSafe(otherTmp + "draft.txt"));
    EXPECT_TRUE(TrashedNames().contains("draft.txt"));
    QDir(otherTmp).removeRecursively();
}

TEST_F(DirStateTest, FolderDeletion)
{
    MakeFile("user/album/a.jpg");
    MakeFile("app/Install/new.html");
    MakeFile("user/keep/inside.txt");
    QFile::link(User + "keep", User + "link");
    EXPECT_TRUE(DeleteFolderSafe(User + "album/"));
    EXPECT_FALSE(QFileInfo::exists(User + "album"));
    EXPECT_TRUE(TrashedNames().contains("album"));
    EXPECT_TRUE(DeleteFolderSafe(App + "Install/", false, true)); // the update folder: for good
    EXPECT_FALSE(QFileInfo::exists(App + "Install"));
    EXPECT_FALSE(TrashedNames().contains("Install"));
    EXPECT_TRUE(DeleteFolderSafe(User + "link", false, true)); // a link: the link only
    EXPECT_TRUE(QFileInfo::exists(User + "keep/inside.txt"));
    EXPECT_FALSE(DeleteFolderSafe(User + "keep/inside.txt", false, true)); // a file, not its folder
    EXPECT_TRUE(QFileInfo::exists(User + "keep/inside.txt"));
    EXPECT_FALSE(DeleteFolderSafe(QStringLiteral("/")));
    EXPECT_FALSE(DeleteFolderSafe(QString()));
    EXPECT_FALSE(DeleteFolderSafe(User + "missing/"));
}

TEST_F(DirStateTest, DevelopmentMachine)
{
    EXPECT_FALSE(IsDevMachine());
    BuildAppFolders(QStringLiteral("/DevZQ/VoskFind")); // the layout creates nothing, so any path will do
    EXPECT_TRUE(IsDevMachine());
    BuildAppFolders(QStringLiteral("/opt/devzqx/VoskFind"));
    EXPECT_FALSE(IsDevMachine());
}
