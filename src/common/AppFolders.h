// The program's folder layout, the system's special folders and the path helpers.
//
// BuildAppFolders computes every value once, at the start of the run; nothing is created on disk.
// Every folder value is absolute and ends with "/" (or is empty when the system has no such folder).
#pragma once

#include <functional>
#include <QString>
#include <QStringList>

// Identifiers of the special folders, as GetSpecialFolder takes them; each keeps its fixed number.
enum TSpecialFolder : int
{
    CSIDL_DESKTOP = 0,
    CSIDL_PROGRAMS = 2,
    CSIDL_PERSONAL = 5,
    CSIDL_FAVORITES = 6,
    CSIDL_STARTUP = 7,
    CSIDL_STARTMENU = 11,
    CSIDL_MYMUSIC = 13,
    CSIDL_MYVIDEO = 14,
    CSIDL_NETHOOD = 19,
    CSIDL_COMMON_STARTMENU = 22,
    CSIDL_COMMON_PROGRAMS = 23,
    CSIDL_COMMON_STARTUP = 24,
    CSIDL_COMMON_DESKTOPDIRECTORY = 25,
    CSIDL_APPDATA = 26,
    CSIDL_LOCAL_APPDATA = 28,
    CSIDL_MYPICTURES = 39,
    CSIDL_CDBURN_AREA = 59,
};

// Computes the whole layout and resets the shared state (see below). `appDirForTests` replaces the
// executable's folder as AppDir; only tests pass it. `prefix` names the work folder prefix + "_TMP".
void BuildAppFolders(const QString& appDirForTests = {}, const QString& prefix = {});

// Program folders (read-only views of the values computed by BuildAppFolders).
//
// Two layouts. Portable (the program folder can be written: a build folder, a copy on a USB stick):
// everything lies beside the executable, as the comments below say. Installed (the program folder cannot
// be written, or it is the "bin/" folder of a prefix that ships "share/vosk-find/"): the read-only files
// come from <prefix>/share/vosk-find/ (ShareDir), the settings file and Datas/ live in
// $XDG_CONFIG_HOME/vosk-find/, Find/ and the shown manual (Help/) in $XDG_DATA_HOME/vosk-find/, so that
// every user of the machine has their own. Only this module knows which layout is in use.
extern const QString& AppDir;        // folder of the executable
extern const QString& ShareDir;      // read-only files (language files, icon, default Datas/): AppDir
extern const QString& SettingsDir;   // folder of the settings file: AppDir
extern const QString& ProgramFile;   // the program's executable as a launcher starts it: AppDir + "VoskFind"
extern const QString& DatasDir;      // AppDir + "Datas/"
extern const QString& FindDir;       // AppDir + "Find/"
extern const QString& HelpDir;       // AppDir + "Help/"
extern const QString& RtfDir;        // AppDir + "Rtf/"
extern const QString& SkinsMiniDir;  // AppDir + "SkinsMini/"
extern const QString& AppDesktopDir; // AppDir + "Desktop/" (counts as outside AppDir)
extern const QString& ConfigImpressionsDir;
extern const QString& SkinsDir;
extern const QString& ClipartsDir;
extern const QString& TexturesDir;
extern const QString& BrushesDir;
extern const QString& MasquesDir;
extern const QString& CadresDir;
extern const QString& TmpDir;  // system temporary folder (or AppDir) + prefix + "_TMP/"
extern const QString& ScfFile; // AppDir + "Vosk.scf" when it exists, else empty

// Special and system folders ("" when the system gives none).
extern const QString& DesktopDir;        // CSIDL_DESKTOP
extern const QString& CommonDesktopDir;  // CSIDL_COMMON_DESKTOPDIRECTORY
extern const QString& DocumentsDir;      // CSIDL_PERSONAL
extern const QString& PicturesDir;       // CSIDL_MYPICTURES
extern const QString& MusicDir;          // CSIDL_MYMUSIC
extern const QString& VideosDir;         // CSIDL_MYVIDEO
extern const QString& CdBurnDir;         // CSIDL_CDBURN_AREA
extern const QString& FavoritesDir;      // CSIDL_FAVORITES
extern const QString& NetHoodDir;        // CSIDL_NETHOOD
extern const QString& LocalAppDataDir;   // CSIDL_LOCAL_APPDATA
extern const QString& AppDataDir;        // CSIDL_APPDATA
extern const QString& ProgramsDir;       // CSIDL_PROGRAMS
extern const QString& StartMenuDir;      // CSIDL_STARTMENU
extern const QString& StartupDir;        // CSIDL_STARTUP
extern const QString& CommonProgramsDir; // CSIDL_COMMON_PROGRAMS
extern const QString& CommonStartMenuDir;
extern const QString& CommonStartupDir;
extern const QString& QuickLaunchDir;
extern const QString& SysTempDir;     // the system temporary folder
extern const QString& SystemDir;      // "/usr/bin/"
extern const QString& WindowsDir;     // "/usr/"
extern const QString& SystemDrive;    // root of the system drive: "/"
extern const QString& SystemUsersDir; // the system drive's users folder: "/home/"
extern const QString& ComputerName;   // host name, "Inconnu" when unknown (no trailing "/")

// Makes the folders the program writes in: FindDir when missing; in the installed layout also the
// per-user folders (mode 0700), with the default contents of Datas/ and the manuals copied from ShareDir
// when missing there (a manual also when the shipped one is newer), each copy mode 0600. Returns false
// when a folder could not be made; a file that cannot be copied is left out.
bool PrepareAppFolders();
// True when `file` belongs to one user's private folders of the installed layout: it must be written
// with mode 0600 (settings, lists and histories hold file names). Always false in the portable layout.
bool IsPrivateUserFile(const QString& file);

// The protected folders (each ending with "/", empty entries for folders the system lacks).
const QStringList& ProtectedFolders();
bool IsProtectedFolder(const QString& folder);

// Shared state given its start value by BuildAppFolders; owned and changed by other units.
extern bool TranslatorReady;    // the translation layer has been initialised
extern QString SkinFile;        // current skin file
extern QString ImgNotFoundFile; // placeholder-image path
extern double ScreenCmPerPixel; // screen calibration, 0 = unknown
extern QString CopyNameSuffix;  // " - Copie"
extern QString CopyNameSuffixN; // " - Copie (§0)"
// Registers a reset run by every BuildAppFolders call (for state that lives in higher layers). The
// returned id removes it again; 0 when `reset` is empty. A handler that captures anything shorter-lived
// than the program must be removed before that goes (TAppFoldersResetScope does it on scope exit).
quint64 AddAppFoldersResetHandler(std::function<void()> reset);
// Removes a handler registered above; an unknown or 0 id is ignored.
void RemoveAppFoldersResetHandler(quint64 id);
// How many handlers are registered.
int AppFoldersResetHandlerCount();

// A reset handler registered for the lifetime of this object.
class TAppFoldersResetScope
{
public:
    explicit TAppFoldersResetScope(std::function<void()> reset)
        : FId(AddAppFoldersResetHandler(std::move(reset)))
    {
    }
    ~TAppFoldersResetScope() { RemoveAppFoldersResetHandler(FId); }
    TAppFoldersResetScope(const TAppFoldersResetScope&) = delete;
    TAppFoldersResetScope& operator=(const TAppFoldersResetScope&) = delete;

private:
    quint64 FId;
};

// Path helpers.
QString AddBackslash(const QString& path);
QString ExtractDir(const QString& path);
bool SameName(const QString& a, const QString& b, bool caseSensitive = false);
bool SameFolder(const QString& a, const QString& b);
bool IsSubFolderOf(const QString& parent, const QString& child);
// True inside AppDir (except AppDesktopDir) and, in the installed layout, inside the user's own
// folders of the program.
bool IsInsideAppDir(const QString& path);
bool IsLocalFixedFolder(const QString& path);
QString GetSpecialFolder(int csidl);
// True when `folder` is "/" or the root of a mounted file system.
bool IsDriveRoot(const QString& folder);
// The decision behind IsLocalFixedFolder for one mount: its file-system type and source.
bool IsLocalFixedMount(const QString& fsType, const QString& source);
