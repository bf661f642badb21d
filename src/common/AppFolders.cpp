/*
 * Works out every folder and file path the program uses and keeps them in file-scope strings that
 * other units read through const references. BuildAppFolders resets state shared with other units,
 * runs the registered reset handlers, then fills the paths. It chooses between a portable layout,
 * where everything sits beside the executable, and an installed layout, which pairs read-only
 * shipped files with the user's own config and data folders. PrepareAppFolders then creates the
 * writable folders and copies the shipped defaults into them. The rest are path helpers: trailing
 * slashes, folder comparisons, the protected-folder list, and whether a folder is on a local fixed
 * disk, read from /proc and /sys.
 */
#include "AppFolders.h"
#include "Language.h"

#include "ZQState_p.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
// The folders among these hold a trailing slash once set, from AddBackslash or a literal "/", and
// are empty when unknown.
QString g_AppDir, g_DatasDir, g_FindDir, g_HelpDir, g_RtfDir, g_SkinsMiniDir, g_AppDesktopDir;
QString g_ConfigImpressionsDir, g_SkinsDir, g_ClipartsDir, g_TexturesDir, g_BrushesDir, g_MasquesDir,
    g_CadresDir;
QString g_TmpDir, g_ScfFile;
QString g_ShareDir, g_SettingsDir, g_ProgramFile;
// The user's own folders of the installed layout; both empty in the portable layout.
QString g_UserConfigDir, g_UserDataDir;
QString g_DesktopDir, g_CommonDesktopDir, g_DocumentsDir, g_PicturesDir, g_MusicDir, g_VideosDir, g_CdBurnDir,
    g_FavoritesDir, g_NetHoodDir, g_LocalAppDataDir, g_AppDataDir, g_ProgramsDir, g_StartMenuDir,
    g_StartupDir, g_CommonProgramsDir, g_CommonStartMenuDir, g_CommonStartupDir, g_QuickLaunchDir,
    g_SysTempDir, g_SystemDir, g_WindowsDir, g_SystemDrive, g_SystemUsersDir, g_ComputerName;
// Filled in the fixed order of step 9. It may hold empty entries, which IsProtectedFolder skips.
QStringList g_Protected;

// Ids come from a counter that only grows, so removing one id can never remove a handler
// registered later.
struct TResetHandler
{
    quint64 Id;
    std::function<void()> Reset;
};
std::vector<TResetHandler>& resetHandlers()
{
    // A function-local static is built on first use, so registering works whatever order the
    // units' statics start in.
    static std::vector<TResetHandler> handlers;
    return handlers;
}
quint64 g_LastResetHandlerId = 0;

QString standardDir(QStandardPaths::StandardLocation location, const QString& sub = {})
{
    const QString base = QStandardPaths::writableLocation(location);
    // An unknown location gives an empty string instead of a bare "/" or a relative path.
    if (base.isEmpty()) return {};
    // With sub empty the slash is added once; with sub "autostart", "/home/u/.config" becomes
    // "/home/u/.config/autostart/".
    return AddBackslash(AddBackslash(base) + sub);
}

// Mount points as "/proc/self/mountinfo" escapes them: blanks, tabs, new lines, backslashes in octal.
QString unescapeMount(const QByteArray& field)
{
    QByteArray out;
    for (int i = 0; i < field.size(); ++i) {
        bool octal = false;
        // An escape needs three characters after the backslash, and toInt with base 8 fails on any
        // non-octal digit, so "/mnt/my\040disk" gives "/mnt/my disk" while a stray backslash is
        // copied as it is.
        const int code = i + 3 < field.size() && field[i] == '\\' ? field.mid(i + 1, 3).toInt(&octal, 8) : 0;
        if (octal) {
            out.append(char(code));
            i += 3;
        } else {
            out.append(field[i]);
        }
    }
    return QString::fromUtf8(out);
}

struct TMount
{
    QString Point, FsType, Source;
};

// The mount holding `path` (an existing, canonical path): the longest mount point that is a prefix.
bool findMount(const QString& path, TMount& mount)
{
    QFile f(QStringLiteral("/proc/self/mountinfo"));
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray all = f.readAll();
    f.close();
    const QString target = AddBackslash(path);
    int best = -1;
    for (const QByteArray& line : all.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const int dash = fields.indexOf("-");
        // Field 4 is the mount point; after the "-" separator come the file system type and then
        // the source. Lines without all of these are skipped.
        if (fields.size() < 5 || dash < 0 || dash + 2 >= fields.size()) continue;
        const QString point = unescapeMount(fields[4]);
        // The slash on both sides keeps "/home" from matching "/homework". Example: for
        // "/home/u/x/" the mounts "/" and "/home" both match, and "/home/" wins with 6 characters
        // against 1.
        const QString pointDir = AddBackslash(point);
        if (!target.startsWith(pointDir)) continue;
        if (pointDir.size() >= best) { // a later mount on the same point hides the earlier one
            best = pointDir.size();
            mount = {point, QString::fromUtf8(fields[dash + 1]), unescapeMount(fields[dash + 2])};
        }
    }
    return best >= 0;
}

// The installed layout's read-only folder: <prefix>/share/vosk-find/ when AppDir is a prefix's "bin/"
// folder holding it, else empty.
QString prefixShareDir(const QString& appDir)
{
    QDir bin(appDir);
    // The program folder must be named "bin" and have a parent; the share folder must then exist.
    if (bin.dirName() != QLatin1String("bin") || !bin.cdUp()) return {};
    const QString share = AddBackslash(bin.absolutePath()) + QStringLiteral("share/vosk-find/");
    return QFileInfo(share).isDir() ? share : QString();
}

// A program folder that cannot be written is installed. So is a prefix's "bin/" shipping
// share/vosk-find/ even where this user could write it (root running /usr/bin/vosk-find): its settings
// must not land among the system's programs.
bool isInstalledLayout(const QString& appDir, const QString& shareDir)
{
    if (!shareDir.isEmpty()) return true;
    // access() checks the real user's write permission on the program folder itself.
    return ::access(QFile::encodeName(appDir).constData(), W_OK) != 0;
}

bool insideFolder(const QString& folder, const QString& path)
{
    // Folders are stored with a trailing slash, so the prefix test stops at folder boundaries; an
    // empty folder never contains anything.
    return !folder.isEmpty() && AddBackslash(path).startsWith(folder);
}

bool makePrivateDir(const QString& dir)
{
    if (!QDir().mkpath(dir)) return false;
    // The mode is set to owner-only even when the folder already existed, since mkpath also
    // succeeds then.
    return QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

constexpr QFileDevice::Permissions PrivateFileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Copies the files of `from` (subfolders included) into `to` where they are missing, or, with
// `refresh`, older than the shipped one.
void copyDefaults(const QString& from, const QString& to, bool refresh)
{
    // Hidden files are copied too, from every subfolder.
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // The path relative to from is kept under to.
        const QString target = to + source.mid(from.size());
        const QFileInfo have(target);
        // A file already present is kept, unless refresh is on and the present copy is older than
        // the shipped one.
        if (have.exists() && !(refresh && have.lastModified() < it.fileInfo().lastModified())) continue;
        makePrivateDir(have.absolutePath());
        // Removed first because QFile::copy does not overwrite an existing file.
        QFile::remove(target);
        if (QFile::copy(source, target)) QFile::setPermissions(target, PrivateFileMode);
    }
}

QString readSmallFile(const QString& name)
{
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly)) return {};
    // At most 64 bytes are read; a missing or unreadable file gives an empty string.
    return QString::fromUtf8(f.read(64)).trimmed();
}
} // namespace

// Read-only views of the globals: other units see every rebuild without being able to assign.
const QString& AppDir = g_AppDir;
const QString& ShareDir = g_ShareDir;
const QString& SettingsDir = g_SettingsDir;
const QString& ProgramFile = g_ProgramFile;
const QString& DatasDir = g_DatasDir;
const QString& FindDir = g_FindDir;
const QString& HelpDir = g_HelpDir;
const QString& RtfDir = g_RtfDir;
const QString& SkinsMiniDir = g_SkinsMiniDir;
const QString& AppDesktopDir = g_AppDesktopDir;
const QString& ConfigImpressionsDir = g_ConfigImpressionsDir;
const QString& SkinsDir = g_SkinsDir;
const QString& ClipartsDir = g_ClipartsDir;
const QString& TexturesDir = g_TexturesDir;
const QString& BrushesDir = g_BrushesDir;
const QString& MasquesDir = g_MasquesDir;
const QString& CadresDir = g_CadresDir;
const QString& TmpDir = g_TmpDir;
const QString& ScfFile = g_ScfFile;
const QString& DesktopDir = g_DesktopDir;
const QString& CommonDesktopDir = g_CommonDesktopDir;
const QString& DocumentsDir = g_DocumentsDir;
const QString& PicturesDir = g_PicturesDir;
const QString& MusicDir = g_MusicDir;
const QString& VideosDir = g_VideosDir;
const QString& CdBurnDir = g_CdBurnDir;
const QString& FavoritesDir = g_FavoritesDir;
const QString& NetHoodDir = g_NetHoodDir;
const QString& LocalAppDataDir = g_LocalAppDataDir;
const QString& AppDataDir = g_AppDataDir;
const QString& ProgramsDir = g_ProgramsDir;
const QString& StartMenuDir = g_StartMenuDir;
const QString& StartupDir = g_StartupDir;
const QString& CommonProgramsDir = g_CommonProgramsDir;
const QString& CommonStartMenuDir = g_CommonStartMenuDir;
const QString& CommonStartupDir = g_CommonStartupDir;
const QString& QuickLaunchDir = g_QuickLaunchDir;
const QString& SysTempDir = g_SysTempDir;
const QString& SystemDir = g_SystemDir;
const QString& WindowsDir = g_WindowsDir;
const QString& SystemDrive = g_SystemDrive;
const QString& SystemUsersDir = g_SystemUsersDir;
const QString& ComputerName = g_ComputerName;

bool TranslatorReady = false;
QString SkinFile;
QString ImgNotFoundFile;
double ScreenCmPerPixel = 0;
// French until the layout is built, which takes them in the interface language.
QString CopyNameSuffix = QStringLiteral(" - Copie");
QString CopyNameSuffixN = QStringLiteral(" - Copie (§0)");

QString ExecutableFile()
{
    // applicationFilePath needs the application object; before it exists the /proc link to the
    // running executable is read instead.
    if (QCoreApplication::instance()) return QCoreApplication::applicationFilePath();
    return QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
}

QString ExecutableDir()
{
    // After a build this returns the folder chosen there, so a test's appDirForTests stays in
    // force.
    if (!g_AppDir.isEmpty()) return g_AppDir;
    const QString exe = ExecutableFile();
    return exe.isEmpty() ? QString() : AddBackslash(QFileInfo(exe).absolutePath());
}

quint64 AddAppFoldersResetHandler(std::function<void()> reset)
{
    // A null function is not stored and gets id 0, which RemoveAppFoldersResetHandler ignores.
    if (!reset) return 0;
    const quint64 id = ++g_LastResetHandlerId;
    resetHandlers().push_back({id, std::move(reset)});
    return id;
}

void RemoveAppFoldersResetHandler(quint64 id)
{
    if (id == 0) return;
    auto& handlers = resetHandlers();
    std::erase_if(handlers, [id](const TResetHandler& h) { return h.Id == id; });
}

int AppFoldersResetHandlerCount()
{
    return int(resetHandlers().size());
}

void BuildAppFolders(const QString& appDirForTests, const QString& prefix)
{
    // 1. Shared state of the other units (every run starts with the native French texts).
    ResetLanguage();
    TranslatorReady = false;
    SkinFile.clear();
    ImgNotFoundFile.clear();
    ScreenCmPerPixel = 0;
    // Translated at each build, so a rebuild after the translator changes picks up the new texts.
    CopyNameSuffix = QCoreApplication::translate("ZQTools", " - Copie");
    CopyNameSuffixN = QCoreApplication::translate("ZQTools", " - Copie (§0)");
    ResetDirStateCache();
    // By id, looked up each time: a handler may add or remove handlers while it runs.
    std::vector<quint64> ids;
    for (const TResetHandler& h : resetHandlers())
        ids.push_back(h.Id);
    for (const quint64 id : ids) {
        const auto& handlers = resetHandlers();
        const auto it = std::find_if(handlers.begin(), handlers.end(),
                                     [id](const TResetHandler& h) { return h.Id == id; });
        if (it == handlers.end()) continue;
        const std::function<void()> reset = it->Reset; // stays valid if the handler removes itself
        reset();
    }

    // 2. The program folder.
    g_AppDir.clear();
    // A blank test folder counts as none; a relative one is made absolute against the current
    // folder.
    if (!appDirForTests.trimmed().isEmpty())
        g_AppDir = AddBackslash(QDir(appDirForTests).absolutePath());
    else
        g_AppDir = ExecutableDir();

    // 4. Special folders.
    g_DesktopDir = GetSpecialFolder(CSIDL_DESKTOP);
    g_CommonDesktopDir = GetSpecialFolder(CSIDL_COMMON_DESKTOPDIRECTORY);
    g_DocumentsDir = GetSpecialFolder(CSIDL_PERSONAL);
    g_PicturesDir = GetSpecialFolder(CSIDL_MYPICTURES);
    g_MusicDir = GetSpecialFolder(CSIDL_MYMUSIC);
    g_VideosDir = GetSpecialFolder(CSIDL_MYVIDEO);
    g_CdBurnDir = GetSpecialFolder(CSIDL_CDBURN_AREA);
    g_FavoritesDir = GetSpecialFolder(CSIDL_FAVORITES);
    g_NetHoodDir = GetSpecialFolder(CSIDL_NETHOOD);
    g_LocalAppDataDir = GetSpecialFolder(CSIDL_LOCAL_APPDATA);
    g_AppDataDir = GetSpecialFolder(CSIDL_APPDATA);
    g_ProgramsDir = GetSpecialFolder(CSIDL_PROGRAMS);
    g_StartMenuDir = GetSpecialFolder(CSIDL_STARTMENU);
    g_StartupDir = GetSpecialFolder(CSIDL_STARTUP);
    g_CommonProgramsDir = GetSpecialFolder(CSIDL_COMMON_PROGRAMS);
    g_CommonStartMenuDir = GetSpecialFolder(CSIDL_COMMON_STARTMENU);
    g_CommonStartupDir = GetSpecialFolder(CSIDL_COMMON_STARTUP);
    g_QuickLaunchDir.clear(); // no quick-launch bar on this platform
    g_SysTempDir = AddBackslash(QDir::tempPath());

    // 5. The work folder.
    const QString tmpBase = QFileInfo(g_SysTempDir).isDir() ? g_SysTempDir : g_AppDir;
    g_TmpDir = tmpBase + prefix + QStringLiteral("_TMP/");

    // 6. Program subfolders.
    auto sub = [](const char* name) { return g_AppDir + QLatin1String(name) + QLatin1Char('/'); };
    g_DatasDir = sub("Datas");
    g_HelpDir = sub("Help");
    const QString prefixShare = prefixShareDir(g_AppDir);
    // Cleared before the layout is chosen, so a rebuild into the portable layout leaves no user
    // folders from an earlier build.
    g_UserConfigDir.clear();
    g_UserDataDir.clear();
    // Installed: shipped files are read from the share folder, or from the program folder when
    // there is none, and settings go to the user's config folder. Portable: all three are the
    // program folder.
    if (isInstalledLayout(g_AppDir, prefixShare)) {
        g_ShareDir = prefixShare.isEmpty() ? g_AppDir : prefixShare;
        g_UserConfigDir = standardDir(QStandardPaths::GenericConfigLocation, QStringLiteral("vosk-find"));
        g_UserDataDir = standardDir(QStandardPaths::GenericDataLocation, QStringLiteral("vosk-find"));
        g_SettingsDir = g_UserConfigDir;
        g_ProgramFile = g_AppDir + QStringLiteral("vosk-find");
    } else {
        g_ShareDir = g_AppDir;
        g_SettingsDir = g_AppDir;
        g_ProgramFile = g_AppDir + QStringLiteral("VoskFind");
    }
    // These stay under the program folder in both layouts; only Datas, Find and Help move below.
    g_ConfigImpressionsDir = sub("ConfigImpressions");
    g_SkinsDir = sub("Skins");
    g_SkinsMiniDir = sub("SkinsMini");
    g_RtfDir = sub("Rtf");
    g_FindDir = sub("Find");
    // Set after the sub() calls so they win in the installed layout: Datas goes under config, Find
    // and Help under data.
    if (!g_UserConfigDir.isEmpty()) {
        g_DatasDir = g_UserConfigDir + QStringLiteral("Datas/");
        g_FindDir = g_UserDataDir + QStringLiteral("Find/");
        g_HelpDir = g_UserDataDir + QStringLiteral("Help/");
    }
    g_ClipartsDir = sub("Cliparts");
    g_TexturesDir = sub("Textures");
    g_BrushesDir = sub("Brushes");
    g_MasquesDir = sub("Masques");
    g_CadresDir = sub("Cadres");
    g_AppDesktopDir = sub("Desktop");

    // 7. System folders, computer name, system drive.
    g_SystemDir = QStringLiteral("/usr/bin/");
    g_WindowsDir = QStringLiteral("/usr/");
    g_SystemDrive = QStringLiteral("/");
    g_SystemUsersDir = QStringLiteral("/home/");
    g_ComputerName = QSysInfo::machineHostName();
    // A blank host name is replaced by a translated placeholder so the name is never empty.
    if (g_ComputerName.trimmed().isEmpty())
        g_ComputerName = QCoreApplication::translate("ZQTools", "Inconnu");

    // 8. The pseudo-random generator of the C library.
    std::srand(unsigned(std::time(nullptr)));

    // 9. The protected folders, in their fixed order.
    g_Protected = {g_AppDir,
                   g_DatasDir,
                   g_HelpDir,
                   g_ConfigImpressionsDir,
                   g_SkinsDir,
                   g_SkinsMiniDir,
                   g_ClipartsDir,
                   g_TexturesDir,
                   g_BrushesDir,
                   g_MasquesDir,
                   g_CadresDir,
                   g_RtfDir,
                   g_AppDesktopDir,
                   g_SystemDrive,
                   g_SystemUsersDir,
                   g_SystemDir,
                   g_WindowsDir,
                   g_NetHoodDir,
                   g_SysTempDir,
                   g_PicturesDir,
                   g_MusicDir,
                   g_VideosDir,
                   g_CdBurnDir,
                   g_FavoritesDir,
                   g_DocumentsDir,
                   g_DesktopDir,
                   g_ProgramsDir,
                   g_StartMenuDir,
                   g_StartupDir,
                   g_QuickLaunchDir,
                   g_CommonDesktopDir,
                   g_CommonProgramsDir,
                   g_CommonStartMenuDir,
                   g_CommonStartupDir,
                   g_LocalAppDataDir};

    // 10. The shell command file.
    const QString scf = g_AppDir + QStringLiteral("Vosk.scf");
    // Empty when the file is absent, so callers can test for emptiness.
    g_ScfFile = QFileInfo(scf).isFile() ? scf : QString();
}

bool PrepareAppFolders()
{
    // Portable layout: only the Find folder is ensured, and the result is true when it exists or
    // could be made.
    if (g_UserConfigDir.isEmpty()) return QFileInfo(g_FindDir).isDir() || QDir().mkpath(g_FindDir);
    bool made = true;
    for (const QString& dir : {g_UserConfigDir, g_UserDataDir, g_DatasDir, g_FindDir, g_HelpDir})
        made = makePrivateDir(dir) && made;
    // Data files are only added when missing, which keeps the user's edited copies; Help is
    // refreshed.
    copyDefaults(g_ShareDir + QStringLiteral("Datas/"), g_DatasDir, false);
    // The shown manual is a copy the program rewrites, so the manuals move to a folder it may write;
    // a newer package brings newer manuals.
    copyDefaults(g_ShareDir + QStringLiteral("Help/"), g_HelpDir, true);
    return made;
}

bool IsPrivateUserFile(const QString& file)
{
    // Only the installed layout has private user files; a blank name is never one.
    if (g_UserConfigDir.isEmpty() || file.trimmed().isEmpty()) return false;
    const QString full = QFileInfo(file).absoluteFilePath();
    return insideFolder(g_UserConfigDir, full) || insideFolder(g_UserDataDir, full);
}

const QStringList& ProtectedFolders()
{
    return g_Protected;
}

bool IsProtectedFolder(const QString& folder)
{
    // The match is exact apart from case, not a prefix test: "/usr" becomes "/usr/" and matches
    // the system folder, while "/usr/lib/" matches nothing.
    const QString f = AddBackslash(folder);
    if (f.isEmpty()) return false;
    for (const QString& p : g_Protected)
        if (!p.isEmpty() && p.compare(f, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QString AddBackslash(const QString& path)
{
    // A blank path comes back as it is rather than becoming "/".
    if (path.trimmed().isEmpty() || path.endsWith(QLatin1Char('/'))) return path;
    return path + QLatin1Char('/');
}

QString ExtractDir(const QString& path)
{
    // An existing folder keeps its whole path. An existing file gives its folder. A missing path
    // counts as a file when its last part has a dot: "/a/b.txt" gives "/a/", "/a/b" gives "/a/b/".
    if (path.trimmed().isEmpty()) return {};
    const QFileInfo info(path);
    if (info.isDir()) return AddBackslash(path);
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folderPart = slash < 0 ? QString() : path.left(slash + 1);
    if (info.exists()) return folderPart;
    const QString name = path.mid(slash + 1);
    if (name.contains(QLatin1Char('.'))) return folderPart; // taken as a file name
    return AddBackslash(path);
}

bool SameName(const QString& a, const QString& b, bool caseSensitive)
{
    return a.compare(b, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
}

bool SameFolder(const QString& a, const QString& b)
{
    const QString da = ExtractDir(a);
    // False whenever the first path's folder does not exist, whatever the second is.
    if (da.isEmpty() || !QFileInfo(da).isDir()) return false;
    return da.compare(ExtractDir(b), Qt::CaseInsensitive) == 0;
}

bool IsSubFolderOf(const QString& parent, const QString& child)
{
    if (parent.trimmed().isEmpty() || child.trimmed().isEmpty()) return false;
    // A prefix test on upper-cased folders, which both end in a slash, so a folder counts as
    // inside itself: "/a/" contains "/a/b/c.txt" and "/a/".
    const QString p = ExtractDir(parent).toUpper();
    return !p.isEmpty() && ExtractDir(child).toUpper().startsWith(p);
}

bool IsInsideAppDir(const QString& path)
{
    if (g_AppDir.isEmpty() || path.trimmed().isEmpty()) return false;
    const QString f = AddBackslash(path);
    // Anything in the user's private folders counts as the program's own.
    if (insideFolder(g_UserConfigDir, f) || insideFolder(g_UserDataDir, f)) return true;
    // The path's first AppDir.size() characters must name the program folder. The result is false
    // when the path's folder is the Desktop subfolder itself.
    return SameFolder(f.left(g_AppDir.size()), g_AppDir) && !SameFolder(f, g_AppDesktopDir);
}

bool IsLocalFixedMount(const QString& fsType, const QString& source)
{
    static const QStringList network = {QStringLiteral("nfs"),
                                        QStringLiteral("nfs4"),
                                        QStringLiteral("cifs"),
                                        QStringLiteral("smb3"),
                                        QStringLiteral("smbfs"),
                                        QStringLiteral("ncpfs"),
                                        QStringLiteral("afs"),
                                        QStringLiteral("ceph"),
                                        QStringLiteral("glusterfs"),
                                        QStringLiteral("9p"),
                                        QStringLiteral("coda"),
                                        QStringLiteral("lustre"),
                                        QStringLiteral("davfs"),
                                        QStringLiteral("fuse.sshfs"),
                                        QStringLiteral("fuse.rclone"),
                                        QStringLiteral("fuse.davfs2"),
                                        QStringLiteral("fuse.curlftpfs"),
                                        QStringLiteral("fuse.s3fs"),
                                        QStringLiteral("fuse.gvfsd-fuse"),
                                        QStringLiteral("fuse.glusterfs")};
    static const QStringList optical = {QStringLiteral("iso9660"), QStringLiteral("udf")};
    const QString type = fsType.toLower();
    // Network and optical file systems are never local and fixed, whatever their source.
    if (network.contains(type) || optical.contains(type)) return false;
    if (!source.startsWith(QLatin1String("/dev/")))
        return true; // tmpfs, overlay and other local file systems without a block device
    // Resolves links such as the /dev/disk/by-uuid entries to the device node; the source is kept
    // when it cannot be resolved.
    QString device = QFileInfo(source).canonicalFilePath();
    if (device.isEmpty()) device = source;
    const QString name = device.mid(device.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.startsWith(QLatin1String("sr"))) return false; // optical drive
    QString sys = QFileInfo(QStringLiteral("/sys/class/block/") + name).canonicalFilePath();
    if (sys.isEmpty()) return true;
    // For a partition such as sda1, the /sys entry holds a "partition" file and its parent entry,
    // sda, holds the "removable" flag.
    if (QFileInfo::exists(sys + QStringLiteral("/partition")))
        sys = QFileInfo(sys).absolutePath(); // the whole disk holds the flag
    // Only a flag reading "1" marks a removable disk; a missing or unreadable flag counts as
    // fixed.
    return readSmallFile(sys + QStringLiteral("/removable")) != QLatin1String("1");
}

bool IsLocalFixedFolder(const QString& path)
{
    const QString f = ExtractDir(path);
    if (f.isEmpty()) return false;
    const QFileInfo info(f);
    if (!info.isDir()) return false;
    TMount mount;
    if (!findMount(info.canonicalFilePath(), mount)) return false;
    return IsLocalFixedMount(mount.FsType, mount.Source);
}

bool IsDriveRoot(const QString& folder)
{
    const QString f = AddBackslash(folder);
    if (f.isEmpty()) return false;
    if (f == QLatin1String("/")) return true;
    struct stat self
    {
    }, parent{};
    const QByteArray name = QFile::encodeName(f);
    if (::stat(name.constData(), &self) != 0 || ::stat((name + "..").constData(), &parent) != 0) return false;
    // A mount root is on a different device from its "..", and the file system root is its own
    // "..", with the same inode.
    return self.st_dev != parent.st_dev || self.st_ino == parent.st_ino;
}

QString GetSpecialFolder(int csidl)
{
    // Each id maps to a standard location of the user's; the shared menu and autostart ids give
    // fixed system folders.
    switch (csidl) {
    case CSIDL_DESKTOP:
        return standardDir(QStandardPaths::DesktopLocation);
    case CSIDL_PERSONAL:
        return standardDir(QStandardPaths::DocumentsLocation);
    case CSIDL_MYPICTURES:
        return standardDir(QStandardPaths::PicturesLocation);
    case CSIDL_MYMUSIC:
        return standardDir(QStandardPaths::MusicLocation);
    case CSIDL_MYVIDEO:
        return standardDir(QStandardPaths::MoviesLocation);
    case CSIDL_LOCAL_APPDATA:
        return standardDir(QStandardPaths::GenericDataLocation);
    case CSIDL_APPDATA:
        return standardDir(QStandardPaths::GenericConfigLocation);
    case CSIDL_PROGRAMS:
    case CSIDL_STARTMENU:
        return standardDir(QStandardPaths::GenericDataLocation, QStringLiteral("applications"));
    case CSIDL_STARTUP:
        return standardDir(QStandardPaths::GenericConfigLocation, QStringLiteral("autostart"));
    case CSIDL_COMMON_PROGRAMS:
    case CSIDL_COMMON_STARTMENU:
        return QStringLiteral("/usr/share/applications/");
    case CSIDL_COMMON_STARTUP:
        return QStringLiteral("/etc/xdg/autostart/");
    // Ids with no counterpart give an empty string, which the protected list and the other folders
    // then hold as empty.
    default: // all-users desktop, CD burning area, favourites, network neighbourhood: none here
        return {};
    }
}
