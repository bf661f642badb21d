#include "appdir_fixture.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString home()
{
    return qEnvironmentVariable("HOME") + QLatin1Char('/');
}
} // namespace

using AppFoldersTest = AppDirTest;

TEST_F(AppFoldersTest, LayoutIsComputedFromTheProgramFolderAndCreatesNothing)
{
    MakeDir(QStringLiteral("empty/"));
    const QString empty = Root.path() + QStringLiteral("/empty/");
    BuildAppFolders(empty, QStringLiteral("Pre"));
    const struct
    {
        const QString& value;
        QString expected;
    } cases[] = {
        {AppDir, empty},
        {DatasDir, empty + "Datas/"},
        {FindDir, empty + "Find/"},
        {HelpDir, empty + "Help/"},
        {RtfDir, empty + "Rtf/"},
        {SkinsMiniDir, empty + "SkinsMini/"},
        {AppDesktopDir, empty + "Desktop/"},
        {CadresDir, empty + "Cadres/"},
        {TmpDir, AddBackslash(QDir::tempPath()) + "Pre_TMP/"},
        {ScfFile, QString()},
        {DesktopDir, home() + "Desktop/"},
        {DocumentsDir, home() + "Documents/"},
        {PicturesDir, home() + "Pictures/"},
        {MusicDir, home() + "Music/"},
        {VideosDir, home() + "Videos/"},
        {LocalAppDataDir, home() + ".local/share/"},
        {AppDataDir, home() + ".config/"},
        {ProgramsDir, home() + ".local/share/applications/"},
        {StartupDir, home() + ".config/autostart/"},
        {CommonProgramsDir, QStringLiteral("/usr/share/applications/")},
        {CommonStartupDir, QStringLiteral("/etc/xdg/autostart/")},
        {CommonDesktopDir, QString()},
        {FavoritesDir, QString()},
        {QuickLaunchDir, QString()},
        {SystemDir, QStringLiteral("/usr/bin/")},
        {WindowsDir, QStringLiteral("/usr/")},
        {SystemDrive, QStringLiteral("/")},
        {SystemUsersDir, QStringLiteral("/home/")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value, c.expected);
    EXPECT_FALSE(ComputerName.isEmpty());
    // Nothing was created on disk.
    EXPECT_TRUE(QDir(empty).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(TmpDir));
}

TEST_F(AppFoldersTest, ShellCommandFileOnlyWhenPresent)
{
    EXPECT_TRUE(ScfFile.isEmpty());
    MakeFile(QStringLiteral("app/Vosk.scf"));
    BuildAppFolders(App);
    EXPECT_EQ(ScfFile, App + "Vosk.scf");
}

TEST_F(AppFoldersTest, SharedStateIsResetAndHandlersRun)
{
    TranslatorReady = true;
    SkinFile = QStringLiteral("x.qss");
    ImgNotFoundFile = QStringLiteral("x.jpg");
    ScreenCmPerPixel = 0.03;
    int resets = 0;
    const TAppFoldersResetScope handler([&resets] { ++resets; });
    BuildAppFolders(App);
    EXPECT_FALSE(TranslatorReady);
    EXPECT_TRUE(SkinFile.isEmpty());
    EXPECT_TRUE(ImgNotFoundFile.isEmpty());
    EXPECT_EQ(ScreenCmPerPixel, 0);
    EXPECT_EQ(CopyNameSuffix, QStringLiteral(" - Copie"));
    EXPECT_EQ(CopyNameSuffixN, QStringLiteral(" - Copie (§0)"));
    EXPECT_EQ(resets, 1);
}

TEST_F(AppFoldersTest, ResetHandlersCanBeRemoved)
{
    const int registered = AppFoldersResetHandlerCount();
    QStringList calls;
    {
        const TAppFoldersResetScope first([&calls] { calls << "first"; });
        const quint64 second = AddAppFoldersResetHandler([&calls] { calls << "second"; });
        // A handler that removes itself and a later one while the resets run.
        quint64 third = 0, fourth = 0;
        third = AddAppFoldersResetHandler([&] {
            calls << "third";
            RemoveAppFoldersResetHandler(third);
            RemoveAppFoldersResetHandler(fourth);
        });
        fourth = AddAppFoldersResetHandler([&calls] { calls << "fourth"; });
        EXPECT_EQ(AppFoldersResetHandlerCount(), registered + 4);
        RemoveAppFoldersResetHandler(second);
        BuildAppFolders(App);
        EXPECT_EQ(calls, QStringList({"first", "third"}));
        calls.clear();
        BuildAppFolders(App);
        EXPECT_EQ(calls, QStringList({"first"}));
        RemoveAppFoldersResetHandler(fourth); // gone already, or an unknown id: nothing happens
        RemoveAppFoldersResetHandler(0);
        EXPECT_EQ(AddAppFoldersResetHandler({}), 0u); // an empty handler is not registered
        EXPECT_EQ(AppFoldersResetHandlerCount(), registered + 1);
    }
    // The scope removed its handler: the captured list is never touched again.
    EXPECT_EQ(AppFoldersResetHandlerCount(), registered);
    calls.clear();
    BuildAppFolders(App);
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(AppFoldersTest, ProtectedFoldersInTheirOrderAndExactMembership)
{
    const QStringList& p = ProtectedFolders();
    ASSERT_GE(p.size(), 20);
    EXPECT_EQ(p[0], AppDir);
    EXPECT_EQ(p[1], DatasDir);
    EXPECT_EQ(p[12], AppDesktopDir);
    EXPECT_EQ(p[13], QStringLiteral("/"));
    EXPECT_EQ(p[14], QStringLiteral("/home/"));
    EXPECT_TRUE(p.contains(DocumentsDir));
    EXPECT_TRUE(p.contains(SysTempDir));
    EXPECT_TRUE(IsProtectedFolder(DocumentsDir));
    EXPECT_TRUE(IsProtectedFolder(DocumentsDir.chopped(1))); // with or without the final "/"
    EXPECT_FALSE(IsProtectedFolder(DocumentsDir + "Sub/"));  // sub-folders are not protected
    EXPECT_FALSE(IsProtectedFolder(FindDir));
    EXPECT_FALSE(IsProtectedFolder(QString()));
}

TEST_F(AppFoldersTest, AddBackslashAndExtractDir)
{
    const QString existingFile = MakeFile(QStringLiteral("user/data.bin"));
    const QString existingNoExt = MakeFile(QStringLiteral("user/README"));
    const struct
    {
        QString in, addBackslash, extractDir;
    } cases[] = {
        {"", "", ""},
        {"   ", "   ", ""},
        {"/", "/", "/"},
        {User, User, User},
        {User.chopped(1), User, User},
        {existingFile, existingFile + "/", User},
        {existingNoExt, existingNoExt + "/", User},
        {User + "report", User + "report/", User + "report/"}, // nothing there, no extension: a folder
        {User + "report.txt", User + "report.txt/", User},     // nothing there, extension: a file
        {User + "new.dir/sub", User + "new.dir/sub/", User + "new.dir/sub/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AddBackslash(c.in), c.addBackslash) << c.in.toStdString();
        EXPECT_EQ(ExtractDir(c.in), c.extractDir) << c.in.toStdString();
    }
}

TEST_F(AppFoldersTest, NameAndFolderComparisons)
{
    EXPECT_TRUE(SameName(QStringLiteral("Été.TXT"), QStringLiteral("été.txt")));
    EXPECT_FALSE(SameName(QStringLiteral("A"), QStringLiteral("a"), true));
    EXPECT_TRUE(SameFolder(User, User.chopped(1)));
    EXPECT_TRUE(SameFolder(User + "x.txt", User.toUpper()));        // b need not exist
    EXPECT_FALSE(SameFolder(User + "missing/", User + "missing/")); // a must exist
    const struct
    {
        QString parent, child;
        bool expected;
    } cases[] = {
        {"/data/A/", "/data/A/B/", true}, {"/data/A", "/data/A/B", true},   {"/data/A/", "/data/AB/", false},
        {"/data/A/", "/data/A/", true},   {"/data/a/", "/DATA/A/b/", true}, {"", "/data/A/", false},
        {"/data/A/", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSubFolderOf(c.parent, c.child), c.expected)
            << c.parent.toStdString() << " " << c.child.toStdString();
}

TEST_F(AppFoldersTest, InsideAppDirExceptItsDesktop)
{
    MakeDir(QStringLiteral("app/Desktop/Sub/"));
    MakeDir(QStringLiteral("appendix/"));
    const struct
    {
        QString path;
        bool expected;
    } cases[] = {
        {App, true},
        {FindDir, true},
        {FindDir + "LastRech.Txt", true},
        {AppDesktopDir, false},
        {AppDesktopDir + "Sub/", true}, // only the Desktop folder itself counts as outside
        {Root.path() + "/appendix/", false},
        {User, false},
        {QString(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsInsideAppDir(c.path), c.expected) << c.path.toStdString();
}

TEST_F(AppFoldersTest, LocalFixedMountDecision)
{
    const struct
    {
        const char* type;
        const char* source;
        bool expected;
    } cases[] = {
        {"tmpfs", "tmpfs", true},       {"overlay", "overlay", true},     {"nfs4", "srv:/export", false},
        {"cifs", "//srv/share", false}, {"fuse.sshfs", "me@srv:", false}, {"iso9660", "/dev/sr0", false},
        {"udf", "/dev/sr1", false},     {"ext4", "/dev/sr0", false},      {"ext4", "/dev/no-such-disk", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsLocalFixedMount(c.type, c.source), c.expected) << c.type << " " << c.source;
    EXPECT_TRUE(IsLocalFixedFolder(User));
    EXPECT_TRUE(IsLocalFixedFolder(User + "file.txt")); // the folder of a file name
    EXPECT_FALSE(IsLocalFixedFolder(User + "missing/"));
    EXPECT_FALSE(IsLocalFixedFolder(QString()));
}

TEST_F(AppFoldersTest, DriveRoots)
{
    EXPECT_TRUE(IsDriveRoot(QStringLiteral("/")));
    EXPECT_TRUE(IsDriveRoot(QStringLiteral("/proc/"))); // a mounted file system
    EXPECT_FALSE(IsDriveRoot(User));
    EXPECT_FALSE(IsDriveRoot(QString()));
}
