// Single-file operations on real files in a temporary folder, with the trash of the test's own home.
#include "fileops_fixture.h"
#include "FileService.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {
const QDateTime OldTime = QDateTime(QDate(2019, 3, 14), QTime(15, 9, 26), Qt::UTC);

class FileOpeTest : public TFileOpsFixture
{
protected:
    void TearDown() override
    {
        TFileOpsFixture::TearDown();
        for (auto it = Mounts.rbegin(); it != Mounts.rend(); ++it)
            QProcess::execute("umount", {*it});
    }

    // Writes a file with a content, a modification time and permissions.
    QString Write(const QString& rel, const QByteArray& content, QFile::Permissions perms = {})
    {
        const QString path = rel.startsWith(u'/') ? rel : Root + rel;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(content);
        f.close();
        EXPECT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(OldTime, QFileDevice::FileModificationTime);
        f.close();
        if (perms) f.setPermissions(perms);
        return path;
    }
    QStringList Names(const QString& rel) const
    {
        return QDir(Root + rel)
            .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }
    static QByteArray TrashedContent(const QString& name) { return Read(TrashDir() + "/files/" + name); }
    // Mounts a small file system (root only); false when that is not possible here.
    bool Mount(const QString& rel, const QString& options)
    {
        if (::geteuid() != 0) return false;
        const QString dir = Root + rel;
        QDir().mkpath(dir);
        if (QProcess::execute("mount", {"-t", "tmpfs", "-o", options, "tmpfs", dir}) != 0) return false;
        Mounts << dir;
        return true;
    }
    bool Remount(const QString& rel, const QString& options)
    {
        return QProcess::execute("mount", {"-o", "remount," + options, Root + rel}) == 0;
    }

    QStringList Mounts;
};

TEST_F(FileOpeTest, ExtCaseModes)
{
    struct Case
    {
        int mode;
        QString in, out;
    };
    const Case cases[] = {
        {2, "/d/IMG_01.JPG", "/d/IMG_01.jpg"},
        {0, "/d/IMG_01.JPG", "/d/IMG_01.Jpg"},
        {1, "/d/img.jpeg", "/d/img.JPEG"},
        {7, "/d/Img.JpG", "/d/Img.JpG"},
        {2, "/d/NOEXT", "/d/NOEXT"},
        {2, "/d/name.", "/d/name."},
        {2, "/d/a.b/c.TXT", "/d/a.b/c.txt"},
        {2, "/d/x.y/", "/d/x.y/"},
        {2, "/d/photo.JPG.JPG", "/d/photo.JPG.jpg"},
        {2, "/d/.Xresources", "/d/.Xresources"}, // a dot-file's name is no extension
        {1, "/d/.bashrc", "/d/.bashrc"},
        {0, "/d/.X.d/.Xdefaults", "/d/.X.d/.Xdefaults"},
        {2, "/d/.config.JSON", "/d/.config.json"},
    };
    for (const auto& c : cases) {
        SetExtCaseMode(c.mode);
        EXPECT_EQ(ExtCase(c.in), c.out) << "mode " << c.mode << " " << c.in.toStdString();
    }
}

TEST_F(FileOpeTest, UniqueCopyNames)
{
    struct Case
    {
        QStringList present;
        QString asked, expected;
    };
    const Case cases[] = {
        {{}, "photo.jpg", "photo.jpg"},
        {{"photo.jpg"}, "photo.jpg", "photo - Copie.jpg"},
        {{"photo.jpg", "photo - Copie.jpg"}, "photo.jpg", "photo - Copie (2).jpg"},
        {{"photo.jpg", "photo - Copie.jpg"}, "photo - Copie.jpg", "photo - Copie (2).jpg"},
        {{"photo.jpg", "photo - Copie.jpg", "photo - Copie (2).jpg"}, "photo.jpg", "photo - Copie (3).jpg"},
        {{"photo.jpg.jpg"}, "photo.jpg.jpg", "photo.jpg - Copie.jpg"},
        {{"README"}, "README", "README - Copie"},
        // The copy takes the re-cased extension: a present ".jpg" counts for a ".JPG" name.
        {{"IMG.jpg"}, "IMG.JPG", "IMG - Copie.jpg"},
    };
    int i = 0;
    for (const auto& c : cases) {
        const QString dir = QStringLiteral("u%1/").arg(i++);
        QDir().mkpath(Root + dir);
        for (const QString& p : c.present)
            Write(dir + p, "x");
        EXPECT_EQ(UniqueCopyName(Root + dir + c.asked), Root + dir + c.expected) << c.asked.toStdString();
    }
}

TEST_F(FileOpeTest, CopyKeepsContentTimeAndPermissions)
{
    const QString src =
        Write("a/IMG_01.JPG", "pixels", QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup);
    const TFileOpeResult r = CopyFileOpe(src, Root + "b/", false, true, false);
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(r.Target, Root + "b/IMG_01.jpg");
    const QFileInfo copy(r.Target);
    EXPECT_EQ(Read(r.Target), "pixels");
    EXPECT_EQ(copy.lastModified().toUTC(), OldTime);
    EXPECT_EQ(copy.permissions() & 0x0FFF, QFileInfo(src).permissions() & 0x0FFF);
    EXPECT_EQ(Read(src), "pixels");
    EXPECT_EQ(Names("b"), QStringList{"IMG_01.jpg"}); // no temporary file left
}

TEST_F(FileOpeTest, CopyNamesAndExtensionModes)
{
    struct Case
    {
        int mode;
        QString src, dest;
        bool makeCopy;
        QStringList present; // in the destination folder
        QString target;      // expected, relative; empty = Ok false
    };
    const Case cases[] = {
        {2, "s/IMG_01.JPG", "d/", false, {}, "d/IMG_01.jpg"},
        {0, "s/IMG_01.JPG", "d/", false, {}, "d/IMG_01.Jpg"},
        {1, "s/img_01.jpg", "d/", false, {}, "d/img_01.JPG"},
        {2, "s/photo.jpg", "d/new.JPG", false, {}, "d/new.jpg"},
        {2, "s/photo.jpg", "d/photo.jpg", true, {"photo.jpg"}, "d/photo - Copie.jpg"},
        {2,
         "s/photo.jpg",
         "d/photo.jpg",
         true,
         {"photo.jpg", "photo - Copie.jpg"},
         "d/photo - Copie (2).jpg"},
        {2, "s/photo.jpg", "d/deep/er/photo.jpg", false, {}, "d/deep/er/photo.jpg"}, // folders created
        {2, "s/photo.jpg", "d/newfolder", false, {}, "d/newfolder/photo.jpg"},       // no extension: a folder
        {2, "s/photo.jpg", "s/photo.jpg", false, {}, ""},                            // onto itself
        {2, "s/photo.jpg", "s/photo.jpg", true, {}, "s/photo - Copie.jpg"},
        {2, "s/photo.jpg", "s/PHOTO.JPG", false, {}, "s/PHOTO.jpg"}, // another name: another file
        {2, "s/photo.jpg", "s/photo.JPG", false, {}, ""},            // its extension case makes it the source
    };
    int i = 0;
    for (const auto& c : cases) {
        SetExtCaseMode(c.mode);
        const QString base = QStringLiteral("c%1/").arg(i++);
        const QString src = Write(base + c.src, "data");
        for (const QString& p : c.present)
            Write(base + "d/" + p, "other");
        const QStringList before = Names(base + "s");
        const TFileOpeResult r = CopyFileOpe(src, Root + base + c.dest, c.makeCopy, true, false);
        if (c.target.isEmpty()) {
            EXPECT_FALSE(r.Ok) << c.dest.toStdString();
            EXPECT_EQ(Names(base + "s"), before);
        } else {
            EXPECT_TRUE(r.Ok) << c.dest.toStdString();
            EXPECT_EQ(r.Target, Root + base + c.target);
            EXPECT_EQ(Read(r.Target), "data");
        }
        EXPECT_EQ(Read(src), "data");
        for (const QString& p : c.present)
            EXPECT_EQ(Read(Root + base + "d/" + p), "other");
    }
}

TEST_F(FileOpeTest, ReplacedFileGoesToTheTrash)
{
    const QString src = Write("s/report.txt", "new");
    const QString old = Write("d/report.txt", "old");
    const TFileOpeResult r = CopyFileOpe(src, old, false, true, false);
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(Read(old), "new");
    ASSERT_EQ(Trashed(), QStringList{"report.txt"});
    EXPECT_EQ(TrashedContent("report.txt"), "old");

    // Moving over it again: the replaced copy goes to the trash too.
    const QString src2 = Write("s2/report.txt", "newer");
    ASSERT_TRUE(MoveFileOpe(src2, Root + "d/", false, true, false).Ok);
    EXPECT_EQ(Read(old), "newer");
    EXPECT_FALSE(QFile::exists(src2));
    EXPECT_EQ(Trashed().size(), 2);
}

TEST_F(FileOpeTest, ProgramFolderFilesAreReplacedForGood)
{
    const QString src = Write("s/VoskFind.chm", "english");
    const QString help = Write("app/Help/VoskFind.chm", "french");
    ASSERT_TRUE(CopyFileOpe(src, help, false, false, false).Ok);
    EXPECT_EQ(Read(help), "english");
    EXPECT_TRUE(Trashed().isEmpty());
}

TEST_F(FileOpeTest, MoveNamesAndRename)
{
    const QString src = Write("s/photo.jpg", "moved");
    Write("d/photo.jpg", "stays");
    const TFileOpeResult r = MoveFileOpe(src, Root + "d/", true, true, false);
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(r.Target, Root + "d/photo - Copie.jpg");
    EXPECT_EQ(Read(r.Target), "moved");
    EXPECT_EQ(Read(Root + "d/photo.jpg"), "stays");
    EXPECT_FALSE(QFile::exists(src));

    // Moving onto itself without make-copy changes nothing.
    EXPECT_FALSE(MoveFileOpe(r.Target, r.Target, false, true, false).Ok);
    EXPECT_EQ(Read(r.Target), "moved");

    // Rename with make-copy: the name used is handed back.
    QString dest = Root + "d/photo.JPG";
    ASSERT_TRUE(RenameFileOpe(r.Target, dest, true, true, false));
    EXPECT_EQ(dest, Root + "d/photo - Copie (2).jpg"); // "photo - Copie.jpg" is the source itself
    EXPECT_EQ(Read(dest), "moved");

    QString same = dest;
    EXPECT_FALSE(RenameFileOpe(dest, same, false, true, false));
    QString masked = Root + "d/x.jpg";
    EXPECT_FALSE(RenameFileOpe(Root + "d/*.jpg", masked, false, true, false));
    QString missing = Root + "d/y.jpg";
    EXPECT_FALSE(RenameFileOpe(Root + "d/nothing.jpg", missing, false, true, false));
    EXPECT_EQ(Names("d"), (QStringList{"photo - Copie (2).jpg", "photo.jpg"}));
}

TEST_F(FileOpeTest, NamesDifferingByCaseAreDifferentFiles)
{
    // Copy onto a different file whose name differs only by case: it is replaced (and trashed).
    const QString upper = Write("s/Report.txt", "new");
    const QString lower = Write("s/report.txt", "old");
    const TFileOpeResult r = CopyFileOpe(upper, lower, false, true, false);
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(r.Target, lower);
    EXPECT_EQ(Read(lower), "new");
    EXPECT_EQ(Read(upper), "new");
    EXPECT_EQ(Trashed(), QStringList{"report.txt"});
    EXPECT_EQ(TrashedContent("report.txt"), "old");

    // A rename that only changes the case.
    QString dest = Root + "r/NOTES.txt";
    const QString notes = Write("r/Notes.txt", "notes");
    ASSERT_TRUE(RenameFileOpe(notes, dest, false, true, false));
    EXPECT_EQ(dest, Root + "r/NOTES.txt");
    EXPECT_EQ(Names("r"), QStringList{"NOTES.txt"});
    EXPECT_EQ(Read(dest), "notes");
    // ... but not one that the extension case turns back into the same name.
    QString same = Root + "r/NOTES.TXT";
    EXPECT_FALSE(RenameFileOpe(dest, same, false, true, false));
    EXPECT_EQ(Names("r"), QStringList{"NOTES.txt"});

    // Two names of one file are the file itself.
    const QString linked = Root + "r/linked.txt";
    ASSERT_EQ(::link(QFile::encodeName(dest).constData(), QFile::encodeName(linked).constData()), 0);
    EXPECT_FALSE(CopyFileOpe(dest, linked, false, true, false).Ok);
    EXPECT_EQ(Read(linked), "notes");
    EXPECT_EQ(Trashed(), QStringList{"report.txt"});
}

TEST_F(FileOpeTest, MaskSourceMovesEveryMatch)
{
    Write("app/Install/VoskFind.Eng.lng", "eng");
    Write("app/Install/VoskFind.ntv.LNG", "ntv");
    Write("app/Install/readme.txt", "txt");
    Write("app/VoskFind.Eng.lng", "older");
    const TFileOpeResult r = MoveFileOpe(Root + "app/Install/*.Lng", AppDir, false, false, false);
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(r.Target, AppDir);
    EXPECT_EQ(Read(AppDir + "VoskFind.Eng.lng"), "eng");
    EXPECT_EQ(Read(AppDir + "VoskFind.ntv.LNG"), "ntv");
    EXPECT_EQ(Names("app/Install"), QStringList{"readme.txt"});

    // A mask that matches nothing is no existing file.
    EXPECT_FALSE(MoveFileOpe(Root + "app/Install/*.dll", AppDir, false, false, false).Ok);
    // Copy with a mask.
    ASSERT_TRUE(CopyFileOpe(Root + "app/Install/*.t?t", Root + "out", false, true, false).Ok);
    EXPECT_EQ(Read(Root + "out/readme.txt"), "txt");
}

TEST_F(FileOpeTest, ServiceCollisionsAndDeletion)
{
    const QString src = Write("s/photo.jpg", "one");
    Write("d/photo.jpg", "taken");
    Write("d/photo (2).jpg", "taken too");
    const TShellOptions collide = ShellBaseOptions() | sfRenameOnCollision;
    ASSERT_TRUE(ShellFileOpe(src, Root + "d/photo.jpg", soCopy, collide));
    EXPECT_EQ(Read(Root + "d/photo (3).jpg"), "one");
    ASSERT_TRUE(ShellFileOpe(Root + "d/photo.jpg", Root + "d/photo.jpg", soCopy, collide)); // onto itself
    EXPECT_EQ(Read(Root + "d/photo (4).jpg"), "taken");
    EXPECT_FALSE(ShellFileOpe(Root + "d", Root + "d", soCopy, collide)); // a folder into itself
    EXPECT_FALSE(ShellFileOpe(Root + "d/photo.jpg", Root + "d/photo.jpg", soCopy, ShellBaseOptions()));

    // Deletion: to the trash with undo, for good without.
    ASSERT_TRUE(ShellFileOpe(Root + "d/photo (3).jpg", {}, soDelete, ShellBaseOptions() | sfAllowUndo));
    EXPECT_EQ(Trashed(), QStringList{"photo (3).jpg"});
    ASSERT_TRUE(ShellFileOpe(Root + "d", {}, soDelete, ShellBaseOptions()));
    EXPECT_FALSE(QFileInfo::exists(Root + "d"));
    EXPECT_FALSE(ShellFileOpe(Root + "d/none.txt", {}, soDelete, ShellBaseOptions()));
    EXPECT_FALSE(ShellFileOpe(QString(), Root + "x", soCopy, ShellBaseOptions()));
}

// Symbolic links to folders: a destination link receives the file inside the folder it points to, and a
// source link to a folder is copied as that folder.
TEST_F(FileOpeTest, LinksToFolders)
{
    Write("real/keep.txt", "keep");
    const QString link = Root + "link";
    ASSERT_EQ(::symlink(QFile::encodeName(Root + "real").constData(), QFile::encodeName(link).constData()),
              0);
    const struct
    {
        TShellOpeKind kind;
        const char* name;
    } cases[] = {{soCopy, "copied.txt"}, {soMove, "moved.txt"}};
    for (const auto& c : cases) {
        const QString src = Write(QString("s/") + c.name, c.name);
        ASSERT_TRUE(ShellFileOpe(src, link, c.kind, ShellBaseOptions() | sfAllowUndo)) << c.name;
        EXPECT_EQ(Read(Root + "real/" + c.name), c.name);
        EXPECT_EQ(QFileInfo::exists(src), c.kind == soCopy) << c.name;
    }
    EXPECT_TRUE(QFileInfo(link).isSymLink());

    ASSERT_TRUE(ShellFileOpe(link, Root + "copy", soCopy, ShellBaseOptions()));
    EXPECT_FALSE(QFileInfo(Root + "copy").isSymLink());
    EXPECT_EQ(Names("copy"), (QStringList{"copied.txt", "keep.txt", "moved.txt"}));
    // A folder reached through a link still never goes into itself.
    EXPECT_FALSE(ShellFileOpe(link, Root + "link/inner", soCopy, ShellBaseOptions()));
    EXPECT_FALSE(QFileInfo::exists(Root + "real/inner"));
}

// Look-ups kept for one operation: reused until the service changes something itself or the scope ends.
TEST_F(FileOpeTest, KeptLookUps)
{
    const QString src = Write("s/a.txt", "a");
    {
        TFileLookupScope scope;
        EXPECT_FALSE(FileServiceExistingFile(Root + "d/a.txt"));
        EXPECT_FALSE(FileServiceExistingFolder(Root + "d"));
        // A folder the service makes and a file it writes are seen at once.
        ASSERT_TRUE(FileServiceMakePath(Root + "d"));
        EXPECT_EQ(FileServiceEntryKind(Root + "d"), ekFolder);
        ASSERT_TRUE(CopyFileOpe(src, Root + "d/", true, true, false).Ok);
        EXPECT_TRUE(FileServiceExistingFile(Root + "d/a.txt"));
    }
    TFileLookupScope scope;
    EXPECT_EQ(FileServiceEntryKind(Root + "s/b.txt"), ekNone);
    Write("s/b.txt", "b");
    EXPECT_EQ(FileServiceEntryKind(Root + "s/b.txt"), ekNone); // the kept answer
    scope.End();
    EXPECT_EQ(FileServiceEntryKind(Root + "s/b.txt"), ekFile);
}

// A name found free and taken by another program before the file is written under it: the other file is
// kept, nothing is written over it, and the source stays.
TEST_F(FileOpeTest, NameTakenMeanwhileIsNeverReplaced)
{
    for (const TShellOpeKind kind : {soCopy, soMove}) {
        const QString src = Write("s/a.txt", "mine");
        const QString target = Root + "d/a.txt";
        QDir().mkpath(Root + "d");
        QFile::remove(target);
        TFileLookupScope scope;
        // The refused copy of a folder into itself looks the target name up (found free) and changes
        // nothing: the operation below starts from that answer.
        EXPECT_FALSE(ShellFileOpe(Root + "d", target, soCopy, ShellBaseOptions()));
        Write(target, "theirs"); // after the check
        EXPECT_FALSE(ShellFileOpe(src, target, kind, ShellBaseOptions() | sfAllowUndo)) << int(kind);
        EXPECT_EQ(Read(target), "theirs") << int(kind);
        EXPECT_EQ(Read(src), "mine") << int(kind);
        EXPECT_EQ(Names("d"), QStringList{"a.txt"}) << int(kind);
    }
    EXPECT_TRUE(Trashed().isEmpty());
}

TEST_F(FileOpeTest, FoldersCopyAndMove)
{
    Write("tree/a.txt", "a");
    Write("tree/sub/b.txt", "b");
    TFileOpeResult r = CopyFileOpe(Root + "tree/", Root + "copy", false, true, false);
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(r.Target, Root + "copy/");
    EXPECT_EQ(Read(Root + "copy/sub/b.txt"), "b");

    // Into an existing folder: the folder goes inside it, and the target says so.
    r = MoveFileOpe(Root + "tree", Root + "copy", false, true, false);
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(r.Target, Root + "copy/tree/");
    EXPECT_EQ(Read(Root + "copy/tree/sub/b.txt"), "b");
    EXPECT_FALSE(QFileInfo::exists(Root + "tree"));

    // Never into itself.
    EXPECT_FALSE(CopyFileOpe(Root + "copy", Root + "copy/inner", false, true, false).Ok);
    EXPECT_FALSE(QFileInfo::exists(Root + "copy/inner/copy"));
}

TEST_F(FileOpeTest, WriteFailureLeavesEverythingAsItWas)
{
    const QByteArray big(3 << 20, 'z'); // several blocks
    const QString src = Write("s/big.bin", big);
    const QString old = Write("d/big.bin", "previous");
    SetFileOpeWriteFault([](const QString&, qint64 written) { return written < (1 << 20); });
    EXPECT_FALSE(CopyFileOpe(src, Root + "d/", false, true, false).Ok);
    EXPECT_FALSE(CopyFileOpe(src, Root + "d/", true, true, false).Ok);
    EXPECT_EQ(Read(old), "previous");
    EXPECT_EQ(Read(src), big);
    EXPECT_EQ(Names("d"), QStringList{"big.bin"});
    EXPECT_TRUE(Trashed().isEmpty());
}

// The file in place carries the camera's upper-case extension and the replacement is written with the
// extension case of the settings: the old file goes to the trash first and only the new name is left.
TEST_F(FileOpeTest, ReplacingUnderAnotherExtensionCaseLeavesOneFile)
{
    for (const bool move : {false, true}) {
        SCOPED_TRACE(move ? "move" : "copy");
        QDir(Root + "d").removeRecursively();
        QDir(TrashDir()).removeRecursively();
        const QString src = Write("s/IMG_0001.JPG", "incoming");
        Write("d/IMG_0001.JPG", "in place");
        const TFileOpeResult r = move ? MoveFileOpe(src, Root + "d/IMG_0001.JPG", false, true, false)
                                      : CopyFileOpe(src, Root + "d/IMG_0001.JPG", false, true, false);
        ASSERT_TRUE(r.Ok);
        EXPECT_EQ(r.Target, Root + "d/IMG_0001.jpg");
        EXPECT_EQ(Names("d"), QStringList{"IMG_0001.jpg"});
        EXPECT_EQ(Read(r.Target), "incoming");
        ASSERT_EQ(Trashed(), QStringList{"IMG_0001.JPG"});
        EXPECT_EQ(TrashedContent("IMG_0001.JPG"), "in place");
        EXPECT_EQ(QFile::exists(src), !move);
    }

    // A write that fails puts the file in place back under its own name.
    QDir(Root + "d").removeRecursively();
    QDir(TrashDir()).removeRecursively();
    const QString big = Write("s/BIG.JPG", QByteArray(3 << 20, 'z'));
    Write("d/BIG.JPG", "kept");
    SetFileOpeWriteFault([](const QString&, qint64 written) { return written < (1 << 20); });
    EXPECT_FALSE(CopyFileOpe(big, Root + "d/", false, true, false).Ok);
    EXPECT_EQ(Names("d"), QStringList{"BIG.JPG"});
    EXPECT_EQ(Read(Root + "d/BIG.JPG"), "kept");
    EXPECT_TRUE(Trashed().isEmpty());
    SetFileOpeWriteFault({});

    // In the program's own folders the file in place is replaced for good, never left beside the new one.
    const QString help = Write("s/GUIDE.HTML", "new guide");
    Write("app/Help/GUIDE.HTML", "old guide");
    ASSERT_TRUE(CopyFileOpe(help, Root + "app/Help/GUIDE.HTML", false, false, false).Ok);
    EXPECT_EQ(Names("app/Help"), QStringList{"GUIDE.html"});
    EXPECT_EQ(Read(Root + "app/Help/GUIDE.html"), "new guide");
    EXPECT_TRUE(Trashed().isEmpty());
}

TEST_F(FileOpeTest, SourceGoneOrLocked)
{
    EXPECT_FALSE(CopyFileOpe(Root + "s/none.txt", Root + "new/", false, true, false).Ok);
    EXPECT_FALSE(QFileInfo::exists(Root + "new")); // nothing created for a missing source

    const QString src = Write("s/locked.txt", "held");
    const int fd = ::open(QFile::encodeName(src).constData(), O_RDWR);
    ASSERT_GE(fd, 0);
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &fl), 0);
    EXPECT_FALSE(CopyFileOpe(src, Root + "d/", false, true, false).Ok);
    EXPECT_FALSE(MoveFileOpe(src, Root + "d/", false, true, false).Ok);
    EXPECT_EQ(Read(src), "held");
    EXPECT_FALSE(QFileInfo::exists(Root + "d/locked.txt"));
    ::close(fd);
    EXPECT_TRUE(CopyFileOpe(src, Root + "d/", false, true, false).Ok);
}

TEST_F(FileOpeTest, FullDisk)
{
    if (!Mount("small", "size=64k")) GTEST_SKIP() << "needs root to mount a small file system";
    const QByteArray big(200 * 1024, 'q');
    const QString src = Write("s/big.bin", big);
    const QString old = Write("small/big.bin", "previous");
    EXPECT_FALSE(CopyFileOpe(src, Root + "small/", false, true, false).Ok);
    EXPECT_FALSE(MoveFileOpe(src, Root + "small/", false, true, false).Ok);
    EXPECT_EQ(Read(src), big);
    EXPECT_EQ(Read(old), "previous");
    EXPECT_EQ(Names("small"), QStringList{"big.bin"});
    EXPECT_TRUE(Trashed().isEmpty());
}

TEST_F(FileOpeTest, MoveAcrossFileSystems)
{
    if (!Mount("other", "size=1m")) GTEST_SKIP() << "needs root to mount a second file system";
    const QString src = Write("other/photo.jpg", "far", QFile::ReadOwner | QFile::WriteOwner);
    const TFileOpeResult r = MoveFileOpe(src, Root + "d/", false, true, false);
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(Read(r.Target), "far");
    EXPECT_EQ(QFileInfo(r.Target).lastModified().toUTC(), OldTime);
    EXPECT_FALSE(QFileInfo::exists(src));

    Write("other/tree/x/y.txt", "y");
    ASSERT_TRUE(MoveFileOpe(Root + "other/tree", Root + "moved", false, true, false).Ok);
    EXPECT_EQ(Read(Root + "moved/x/y.txt"), "y");
    EXPECT_FALSE(QFileInfo::exists(Root + "other/tree"));
}

TEST_F(FileOpeTest, ReadOnlyFileSystems)
{
    if (!Mount("ro", "size=1m")) GTEST_SKIP() << "needs root to mount a read-only file system";
    const QString inRo = Write("ro/keep.txt", "kept");
    ASSERT_TRUE(Remount("ro", "ro"));
    const QString src = Write("s/a.txt", "a");
    // Target not writable.
    EXPECT_FALSE(CopyFileOpe(src, Root + "ro/", false, true, false).Ok);
    EXPECT_FALSE(MoveFileOpe(src, Root + "ro/sub/", false, true, false).Ok);
    EXPECT_EQ(Read(src), "a");
    // Source that cannot be removed: the move is refused and its copy taken back.
    EXPECT_FALSE(MoveFileOpe(inRo, Root + "d/", false, true, false).Ok);
    EXPECT_EQ(Read(inRo), "kept");
    EXPECT_FALSE(QFileInfo::exists(Root + "d/keep.txt"));
}
} // namespace
