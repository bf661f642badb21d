/*
 * Checks the global folder layout that BuildAppFolders computes from a program folder, and the
 * helpers that compare, classify and protect folders. Each test starts from the AppDirTest
 * fixture, whose temporary Root holds app/ and user/. A new BuildAppFolders call recomputes every
 * global such as AppDir, DatasDir or TmpDir, resets shared state and runs the registered reset
 * handlers, so later expectations read the values of the last build. A writable program folder
 * keeps everything beside it. A read-only one from ReadOnlyArea moves the user's files to the XDG
 * configuration and data folders, which only PrepareAppFolders creates and fills.
 */
#include "appdir_fixture.h"

#include "TextFile.h"

#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>

namespace {
// Builds the expected prefix of the per-user folders from HOME, with the final "/" that every
// layout folder carries.
QString home()
{
    return qEnvironmentVariable("HOME") + QLatin1Char('/');
}
} // namespace

using AppFoldersTest = AppDirTest;

// Builds the layout on an empty folder under Root with the prefix "Pre", which shows only in the
// name of the work folder, e.g. <temp>/Pre_TMP/.
TEST_F(AppFoldersTest, LayoutIsComputedFromTheProgramFolderAndCreatesNothing)
{
    MakeDir(QStringLiteral("empty/"));
    const QString empty = Root.path() + QStringLiteral("/empty/");
    BuildAppFolders(empty, QStringLiteral("Pre"));
    // Each case binds a reference to the global itself, so the loop compares the values the build
    // just left without copying them.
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
    // EXPECT goes on after a mismatch, so every wrong folder in the table is reported in one run.
    for (const auto& c : cases)
        EXPECT_EQ(c.value, c.expected);
    // Only the presence of ComputerName is checked, since its value depends on the machine.
    EXPECT_FALSE(ComputerName.isEmpty());
    // Nothing was created on disk.
    EXPECT_TRUE(QDir(empty).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    // Even the work folder under the system temporary folder is only named by the build, not made.
    EXPECT_FALSE(QFileInfo::exists(TmpDir));
}

// ScfFile is checked at build time, not on each read. It is empty after the fixture's build
// because app/ holds no Vosk.scf, and only a rebuild after the file appears sets it to its full
// name.
TEST_F(AppFoldersTest, ShellCommandFileOnlyWhenPresent)
{
    EXPECT_TRUE(ScfFile.isEmpty());
    MakeFile(QStringLiteral("app/Vosk.scf"));
    BuildAppFolders(App);
    EXPECT_EQ(ScfFile, App + "Vosk.scf");
}

// Every piece of shared state is first given a non-default value, so each expectation after the
// build proves a reset rather than an untouched default.
TEST_F(AppFoldersTest, SharedStateIsResetAndHandlersRun)
{
    TranslatorReady = true;
    SkinFile = QStringLiteral("x.qss");
    ImgNotFoundFile = QStringLiteral("x.jpg");
    ScreenCmPerPixel = 0.03;
    int resets = 0;
    // The scope registers the counting handler and removes it when the test ends, so the handler
    // cannot outlive the captured counter.
    const TAppFoldersResetScope handler([&resets] { ++resets; });
    BuildAppFolders(App);
    EXPECT_FALSE(TranslatorReady);
    EXPECT_TRUE(SkinFile.isEmpty());
    EXPECT_TRUE(ImgNotFoundFile.isEmpty());
    EXPECT_EQ(ScreenCmPerPixel, 0);
    // The copy suffixes are set rather than cleared; §0 in the numbered one is a FormatText
    // placeholder, e.g. 2 gives " - Copie (2)".
    EXPECT_EQ(CopyNameSuffix, QStringLiteral(" - Copie"));
    EXPECT_EQ(CopyNameSuffixN, QStringLiteral(" - Copie (§0)"));
    // One build runs each registered handler exactly once.
    EXPECT_EQ(resets, 1);
}

// Handlers run in the order they were added. second is removed before the first build. While that
// build runs, third removes itself and fourth, so fourth never runs, and the next build runs only
// first.
TEST_F(AppFoldersTest, ResetHandlersCanBeRemoved)
{
    // Counts are taken relative to the handlers already registered when the test begins, so the
    // checks hold whatever else is registered.
    const int registered = AppFoldersResetHandlerCount();
    QStringList calls;
    {
        const TAppFoldersResetScope first([&calls] { calls << "first"; });
        const quint64 second = AddAppFoldersResetHandler([&calls] { calls << "second"; });
        // A handler that removes itself and a later one while the resets run.
        quint64 third = 0, fourth = 0;
        // third and fourth are declared before this lambda captures them by reference, so it can
        // name its own id and fourth's id once that is assigned.
        third = AddAppFoldersResetHandler([&] {
            calls << "third";
            RemoveAppFoldersResetHandler(third);
            RemoveAppFoldersResetHandler(fourth);
        });
        fourth = AddAppFoldersResetHandler([&calls] { calls << "fourth"; });
        EXPECT_EQ(AppFoldersResetHandlerCount(), registered + 4);
        RemoveAppFoldersResetHandler(second);
        BuildAppFolders(App);
        // fourth does not run: a removal made during the run also covers handlers not yet reached.
        EXPECT_EQ(calls, QStringList({"first", "third"}));
        calls.clear();
        BuildAppFolders(App);
        EXPECT_EQ(calls, QStringList({"first"}));
        RemoveAppFoldersResetHandler(fourth); // gone already, or an unknown id: nothing happens
        RemoveAppFoldersResetHandler(0);
        // Add returns id 0 for an empty handler, the same id Remove ignores just above.
        EXPECT_EQ(AddAppFoldersResetHandler({}), 0u); // an empty handler is not registered
        // Only first's scope still holds a handler: second, third and fourth are removed and the
        // empty one was never added.
        EXPECT_EQ(AppFoldersResetHandlerCount(), registered + 1);
    }
    // The scope removed its handler: the captured list is never touched again.
    EXPECT_EQ(AppFoldersResetHandlerCount(), registered);
    calls.clear();
    BuildAppFolders(App);
    EXPECT_TRUE(calls.isEmpty());
}

// ProtectedFolders keeps a fixed order. The program's folders come first (AppDir at 0, DatasDir at
// 1, AppDesktopDir at 12), then system roots such as / and /home/, with user folders such as
// DocumentsDir and SysTempDir also listed.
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

// AddBackslash appends "/" whenever it is missing, even to a file name, and leaves blank input
// alone. ExtractDir always returns a folder with its final "/": the parent of an existing file, or
// an existing folder itself. A path that does not exist counts as a file only when its last part
// has an extension, so new.dir/sub stays a folder.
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

// SameName ignores case by default, accented letters included, and compares exactly when its third
// argument is true. SameFolder compares the folder of its first argument with the second, ignoring
// case and the final "/".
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
    // IsSubFolderOf counts a folder as its own sub-folder and ignores case and the final "/". It
    // matches whole folder names only, so /data/A is no parent of /data/AB. It is false when
    // either side is empty.
    for (const auto& c : cases)
        EXPECT_EQ(IsSubFolderOf(c.parent, c.child), c.expected)
            << c.parent.toStdString() << " " << c.child.toStdString();
}

// Matching is by whole folder names: appendix/ beside app/ does not count although its name starts
// with "app", and a file inside FindDir counts like its folder.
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

// IsLocalFixedMount decides from the type and source strings alone. tmpfs and overlay are local,
// network types (nfs4, cifs, fuse.sshfs) and optical types (iso9660, udf) are not. An ext4 source
// naming /dev/sr0 is refused by its source, while an unknown /dev source with a disk type is
// accepted.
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
    // IsLocalFixedFolder applies the check to the folder holding a path, which must exist; empty
    // input is false.
    EXPECT_TRUE(IsLocalFixedFolder(User));
    EXPECT_TRUE(IsLocalFixedFolder(User + "file.txt")); // the folder of a file name
    EXPECT_FALSE(IsLocalFixedFolder(User + "missing/"));
    EXPECT_FALSE(IsLocalFixedFolder(QString()));
}

// IsDriveRoot is true for / and for mount points such as /proc/, and false for ordinary folders
// and empty input.
TEST_F(AppFoldersTest, DriveRoots)
{
    EXPECT_TRUE(IsDriveRoot(QStringLiteral("/")));
    EXPECT_TRUE(IsDriveRoot(QStringLiteral("/proc/"))); // a mounted file system
    EXPECT_FALSE(IsDriveRoot(User));
    EXPECT_FALSE(IsDriveRoot(QString()));
}

namespace {
// The expected per-user folders follow QStandardPaths with a final "/", so they track
// XDG_CONFIG_HOME and XDG_DATA_HOME as the process sees them.
QString xdgConfig()
{
    return AddBackslash(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}
QString xdgData()
{
    return AddBackslash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}
// Permission bits of path (the low 12 bits of st_mode, e.g. 0700), or -1 when stat fails, so a
// missing file never matches an expected mode.
int modeOf(const QString& path)
{
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}
} // namespace

// A program folder that cannot be written: the read-only files come from the prefix's share folder and
// the user's files go to the XDG folders, each program folder still absolute and ending with "/".
TEST_F(AppFoldersTest, ProgramFolderNotWritableGivesTheInstalledLayout)
{
    // Names ending with "/" are made as folders; the returned prefix holds bin/ and the share
    // folder with the read-only defaults.
    const QString prefix =
        ReadOnlyArea({QStringLiteral("bin/"), QStringLiteral("share/vosk-find/Datas/Prefix.txt"),
                      QStringLiteral("share/vosk-find/Help/Vosk.html")});
    if (prefix.isEmpty()) GTEST_SKIP() << "no read-only folder can be set up here";
    // bin is passed without its final "/", yet AppDir is expected back with it.
    BuildAppFolders(prefix + "bin");
    const QString config = xdgConfig() + "vosk-find/", data = xdgData() + "vosk-find/";
    const struct
    {
        const QString& value;
        QString expected;
    } cases[] = {
        {AppDir, prefix + "bin/"},
        {ShareDir, prefix + "share/vosk-find/"},
        {SettingsDir, config},
        {DatasDir, config + "Datas/"},
        {FindDir, data + "Find/"},
        {HelpDir, data + "Help/"},
        {ProgramFile, prefix + "bin/vosk-find"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value, c.expected);
    EXPECT_FALSE(QFileInfo::exists(config)) << "the builder alone creates nothing";

    // The user's folders are the program's own, like the program folder itself.
    EXPECT_TRUE(IsInsideAppDir(FindDir + "x.Txf"));
    EXPECT_TRUE(IsInsideAppDir(DatasDir));
    EXPECT_FALSE(IsInsideAppDir(User));
    EXPECT_TRUE(IsProtectedFolder(DatasDir));
}

// Without a share folder beside it, an unwritable program folder holds its read-only files itself.
TEST_F(AppFoldersTest, UnwritableFolderWithoutPrefixReadsItsOwnFiles)
{
    // A read-only area holding one file and no share folder beside it.
    const QString area = ReadOnlyArea({QStringLiteral("VoskFind.Eng.lng")});
    if (area.isEmpty()) GTEST_SKIP() << "no read-only folder can be set up here";
    BuildAppFolders(area);
    EXPECT_EQ(ShareDir, area);
    EXPECT_EQ(SettingsDir, xdgConfig() + "vosk-find/");
    // The settings folder and the executable name follow the installed layout whenever the program
    // folder cannot be written, even without a share folder.
    EXPECT_EQ(ProgramFile, area + "vosk-find");
}

// The first start makes the user's folders (0700), copies the defaults (0600) and keeps what the user
// changed; files the program writes there are 0600; two users' folders never meet.
TEST_F(AppFoldersTest, FirstStartCopiesDefaultsAndKeepsFilesPrivate)
{
    const QString prefix =
        ReadOnlyArea({QStringLiteral("bin/"), QStringLiteral("share/vosk-find/Datas/Prefix.txt"),
                      QStringLiteral("share/vosk-find/Datas/sub/Deep.txt"),
                      QStringLiteral("share/vosk-find/Help/Vosk.html")});
    if (prefix.isEmpty()) GTEST_SKIP() << "no read-only folder can be set up here";
    BuildAppFolders(prefix + "bin");
    // BuildAppFolders only computes the user's folders, so PrepareAppFolders must run before
    // anything is written there; the nested sub/Deep.txt shows the defaults are copied
    // recursively.
    ASSERT_TRUE(PrepareAppFolders());
    for (const QString& dir : {SettingsDir, xdgData() + "vosk-find/", DatasDir, FindDir, HelpDir})
        EXPECT_EQ(modeOf(dir), 0700) << dir.toStdString();
    for (const QString& file : {DatasDir + "Prefix.txt", DatasDir + "sub/Deep.txt", HelpDir + "Vosk.html"}) {
        EXPECT_EQ(ReadAll(file), QByteArray("[FIND]\r\nA=1\r\n")) << file.toStdString();
        EXPECT_EQ(modeOf(file), 0600) << file.toStdString();
    }

    // A later start keeps the user's version of a default.
    ASSERT_TRUE(WriteTextLines(DatasDir + "Prefix.txt", {QStringLiteral("mine")}));
    // A second preparation copies only what is missing, so the user's edited default survives.
    ASSERT_TRUE(PrepareAppFolders());
    EXPECT_EQ(ReadAll(DatasDir + "Prefix.txt"), QByteArray("mine\r\n"));

    // Settings, histories and lists written by the program.
    SetIniFileName(SettingsDir + "Vosk.Ini");
    // The settings, folder history and text list below each create their file in the user's
    // folders. IsPrivateUserFile accepts them, but not a file in an ordinary user folder.
    ASSERT_TRUE(IniWriteString(QStringLiteral("FIND"), QStringLiteral("PATH"), User));
    AddFolderHistory(QStringLiteral("VOSKFINDDIR"), User);
    ASSERT_TRUE(WriteTextLines(FindDir + "LastRech.Txt", {User}));
    for (const QString& file :
         {SettingsDir + "Vosk.Ini", DatasDir + "VOSKFINDDIR.Txt", FindDir + "LastRech.Txt"}) {
        EXPECT_TRUE(IsPrivateUserFile(file)) << file.toStdString();
        EXPECT_EQ(modeOf(file), 0600) << file.toStdString();
    }
    EXPECT_FALSE(IsPrivateUserFile(User + "x.txt"));

    // Another user (another XDG configuration and data folder) starts with the defaults only.
    const QString other = MakeDir(QStringLiteral("other/"));
    // The XDG variables are saved, pointed at another home for one build, then restored. The
    // layout keeps the other user's folders because it is computed only at build time.
    const QByteArray config = qgetenv("XDG_CONFIG_HOME"), data = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(other + "config"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(other + "data"));
    BuildAppFolders(prefix + "bin");
    qputenv("XDG_CONFIG_HOME", config);
    qputenv("XDG_DATA_HOME", data);
    ASSERT_TRUE(PrepareAppFolders());
    EXPECT_EQ(SettingsDir, other + "config/vosk-find/");
    EXPECT_EQ(ReadAll(DatasDir + "Prefix.txt"), QByteArray("[FIND]\r\nA=1\r\n"));
    EXPECT_FALSE(QFileInfo::exists(DatasDir + "VOSKFINDDIR.Txt"));
    EXPECT_FALSE(QFileInfo::exists(FindDir + "LastRech.Txt"));
}

// The portable layout keeps everything beside the executable and leaves file modes to the system.
TEST_F(AppFoldersTest, WritableProgramFolderStaysPortable)
{
    // With a writable program folder, the share and settings folders are AppDir itself and the
    // executable keeps its portable name.
    BuildAppFolders(App);
    EXPECT_EQ(ShareDir, App);
    EXPECT_EQ(SettingsDir, App);
    EXPECT_EQ(ProgramFile, App + "VoskFind");
    EXPECT_EQ(FindDir, App + "Find/");
    // PrepareAppFolders recreates the removed FindDir here too, while making no XDG folder.
    QDir(FindDir).removeRecursively();
    ASSERT_TRUE(PrepareAppFolders());
    EXPECT_TRUE(QFileInfo(FindDir).isDir());
    EXPECT_FALSE(QFileInfo::exists(xdgConfig() + "vosk-find"));
    // No file counts as a private user file in the portable layout, not even one in the program's
    // own Find folder.
    EXPECT_FALSE(IsPrivateUserFile(FindDir + "LastRech.Txt"));
}
