// Which folders a search walks beyond its plain subfolders: symbolic links to folders, mounted pseudo
// file systems and trash folders. A search never finds a file twice: a link whose target lies inside one
// of the starting folders is not entered (that folder is walked under its own path), a link that leads
// outside is entered, and each real folder reached through a link is walked at most once per search.
// Pseudo file systems (proc, sysfs, devtmpfs ...) are not entered unless the starting folder lies in one.
// Nor are the trash folders, whose files the user counts as deleted, unless the starting folder lies in
// one: the home trash ($XDG_DATA_HOME/Trash), and at the top of a mount ".Trash-<uid>" and ".Trash/<uid>"
// (of any user id).
// Also the creation time rule of a file's facts.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <unordered_set>
#include <utility>
#include <vector>

// The creation time of a file in ms since the epoch: its birth time when the file system reports one
// that is not zero, else its modification time.
qint64 CreationTimeMs(const struct statx& sx);

// Whether a mounted file system of this type is a pseudo file system that a search does not enter.
bool IsPseudoFileSystemType(const QByteArray& type);

// Whether the open folder fd is the top folder of a mount (the root folder included).
bool IsMountTop(int fd);

class TWalkGuard
{
public:
    // One decision of Step: whether the subfolder is walked, and whether it is reached through a link.
    struct TStep
    {
        bool Enter = false;
        bool ViaLink = false;
        bool TrashHolder = false; // a ".Trash" at the top of a mount: its "<uid>" subfolders are trash
    };

    // Prepares a search over these starting folders (as typed; blank pieces are ignored): their real
    // paths, the devices of the mounted pseudo file systems and the home trash.
    void Begin(const QStringList& startDirs);
    // The starting folder `dir` (as typed) is about to be walked from its open handle (-1 when it cannot
    // be opened).
    void StartFolder(const QString& dir, int fd);
    // Decides the entry `name` (a dirent `type`) of the open folder dirFd whose path is `parentPath`
    // (ending with "/"); the entry is open as the folder subFd with the facts st.
    TStep Step(int dirFd, const QString& parentPath, const char* name, unsigned char type, int subFd,
               const struct stat& st);
    // Decides, without looking at the disk, a plain subfolder `name` (an entry typed as a folder, not a
    // link) whose identity `id` is on the device of the folder being walked, as Step would: false when
    // the decision needs a look at the disk (below a link, a name a trash folder may have, or the mount
    // table unknown). `step` is then the one Step would give.
    bool PlainStep(const char* name, const std::pair<dev_t, ino_t>& id, TStep& step) const;
    // Brackets the walk of a folder that Step let in.
    void Enter(const TStep& step, const struct stat& st);
    void Leave(const TStep& step);

    // Test seam: the devices taken as pseudo file systems (replaces what Begin read).
    void SetPseudoDevices(std::vector<dev_t> devices);
    // Test seam, for every guard of the process: folders (device and inode) taken as tops of mounts
    // besides the real ones.
    static void SetMoreMountTops(std::vector<std::pair<dev_t, ino_t>> folders);

private:
    struct TIdHash
    {
        size_t operator()(const std::pair<dev_t, ino_t>& id) const
        {
            return std::hash<quint64>()(quint64(id.second) * 1000003u ^ quint64(id.first));
        }
    };
    bool IsPseudo(int fd, dev_t dev) const;
    bool InsideStart(const QByteArray& realPath) const;
    // Whether the real folder path is a trash folder, or lies inside one.
    bool InTrash(const QByteArray& realPath) const;
    // Whether the real folder path is a ".Trash" at the top of a mount.
    static bool IsTrashHolder(const QByteArray& realPath);

    std::vector<QByteArray> FStartReal;       // real paths of the starting folders, no trailing "/"
    std::unordered_set<dev_t> FPseudoDevices; // devices of the mounted pseudo file systems
    bool FMountsKnown = false;                // false: the file system type is asked per folder
    bool FStartInPseudo = false;              // the current starting folder lies in a pseudo one
    bool FStartInTrash = false;               // the current starting folder lies in a trash folder
    bool FHomeTrashKnown = false;             // the home trash exists: FHomeTrash is its id
    std::pair<dev_t, ino_t> FHomeTrash;
    QByteArray FHomeTrashReal;       // its real path
    std::vector<bool> FTrashHolders; // per folder of the current path: a ".Trash" at a mount top
    int FLinkDepth = 0;              // folders on the current path reached through a link
    std::unordered_set<std::pair<dev_t, ino_t>, TIdHash> FStartIds, FLinked; // walked at most once
};
