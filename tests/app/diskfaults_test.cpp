// Every file the program rewrites, on a real small file system that is full or read-only, and a writer
// killed half-way through a large result list: the old file stays whole, and the writer says it failed.
#include "AppFolders.h"
#include "IniFile.h"
#include "MaskHistory.h"
#include "ResultList.h"
#include "ResultTable.h"
#include "TableText.h"
#include "ToolsImg.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A tmpfs of 64 KiB mounted by the test on a folder of its own, unmounted at the end.
class TSmallDisk
{
public:
    TSmallDisk()
    {
        Path = FDir.path() + QStringLiteral("/disk/");
        QDir().mkpath(Path);
        Mounted = ::mount("tmpfs", QFile::encodeName(Path).constData(), "tmpfs", 0, "size=64k") == 0;
    }
    ~TSmallDisk()
    {
        if (Mounted) ::umount2(QFile::encodeName(Path).constData(), MNT_DETACH);
    }
    TSmallDisk(const TSmallDisk&) = delete;
    TSmallDisk& operator=(const TSmallDisk&) = delete;

    // Takes every free block: a filler file grows until the file system refuses more.
    void Fill()
    {
        const int fd = ::open(QFile::encodeName(Path + QStringLiteral("filler")).constData(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        const QByteArray block(512, 'f');
        while (::write(fd, block.constData(), size_t(block.size())) > 0) {
        }
        ::close(fd);
        const QByteArray probe = QFile::encodeName(Path + QStringLiteral("probe"));
        const int p = ::open(probe.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(p, 0);
        EXPECT_LT(::write(p, "x", 1), 1) << "the disk is not full";
        ::close(p);
        ::unlink(probe.constData());
    }
    bool MakeReadOnly()
    {
        return ::mount(nullptr, QFile::encodeName(Path).constData(), nullptr, MS_REMOUNT | MS_RDONLY,
                       nullptr) == 0;
    }
    // Every file and folder on the disk but the filler, sorted.
    QStringList Entries() const
    {
        QStringList all;
        QDirIterator it(Path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString entry = it.next().mid(Path.size());
            if (entry != QLatin1String("filler")) all << entry;
        }
        all.sort();
        return all;
    }

    bool Mounted = false;
    QString Path; // ends with "/"

private:
    QTemporaryDir FDir;
};

QByteArray ReadAll(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void WriteAll(const QString& file, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A result table of `rows` files.
void FillTable(TResultTable& table, int rows, const QString& tag)
{
    for (int i = 0; i < rows; ++i)
        table.AppendFile(QStringLiteral("/home/user/Documents/%1/folder %2/").arg(tag).arg(i % 97),
                         QStringLiteral("file %1 of %2.txt").arg(i).arg(tag), 1.5 * i,
                         QDate(2020, 1, 1 + i % 28), QDate(2021, 2, 1 + i % 28));
}

const QByteArray OldList = "Path;File;Size;Created;Modified\r\n/home/u/;old.txt;1;01/01/2020;02/01/2020\r\n";

// One rewrite: the file it replaces, what that file holds first, and the rewrite. Act returns what the
// rewrite reports (true: success); a rewrite that has no report (the pruning done while the module
// opens) returns whether it ran. Folders end with "/"; `disk` is the mounted folder.
struct TRewrite
{
    const char* Name;
    QString File;
    QByteArray Old;
    std::function<bool(const QString& disk)> Act;
    bool Reports = true;
};

class DiskFaults : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root here";
        FSaved = FormatSettings();
        SetFormatSettings(TFormatSettings()); // dd/mm/yyyy, "/"
    }
    void TearDown() override
    {
        if (::geteuid() == 0) SetFormatSettings(FSaved);
    }

    static std::vector<TRewrite> Rewrites()
    {
        const QString oldDay = QDate::currentDate().addDays(-400).toString(QStringLiteral("dd/MM/yyyy"));
        const QString newDay = QDate::currentDate().addDays(-1).toString(QStringLiteral("dd/MM/yyyy"));
        return {
            {"settings file", QStringLiteral("app/Vosk.Ini"), "[Main]\r\nLeft=10\r\n; kept\r\n",
             [](const QString& disk) {
                 return ProfileWriteString(disk + QStringLiteral("app/Vosk.Ini"), QStringLiteral("Main"),
                                           QStringLiteral("Left"), QStringLiteral("20"));
             }},
            {"last result list", QStringLiteral("app/Find/LastRech.Txt"), OldList,
             [](const QString& disk) {
                 TResultTable table;
                 FillTable(table, 2000, QStringLiteral("new")); // far more than the disk holds
                 return SaveResultList(table, disk + QStringLiteral("app/Find/LastRech.Txt")).Ok;
             }},
            {"saved list, small", QStringLiteral("app/Find/Vacances.Txf"), OldList,
             [](const QString& disk) {
                 TResultTable table;
                 FillTable(table, 2, QStringLiteral("new"));
                 return SaveResultList(table, disk + QStringLiteral("app/Find/Vacances.Txf")).Ok;
             }},
            {"prefix table", QStringLiteral("app/Datas/Prefix.txt"), "Pref;Idx\r\nIMG;12\r\n",
             [](const QString& disk) {
                 TImgTools tools(disk + QStringLiteral("app/Datas/"), QString());
                 const QString name = tools.NextPrefixName(QStringLiteral("IMG"));
                 return tools.SavePrefixTable() && name == QLatin1String("IMG_00013");
             }},
            {"move history (pruned at start)", QStringLiteral("app/Datas/HistoGes.txt"),
             ("Orig;Dest;Date\r\n/a/x.jpg;/b/x.jpg;" + oldDay + "\r\n/a/y.jpg;/b/y.jpg;" + newDay + "\r\n")
                 .toUtf8(),
             [](const QString& disk) {
                 TImgTools tools(disk + QStringLiteral("app/Datas/"), QString());
                 return tools.HistoryRowsPruned() == 1;
             },
             false},
            {"mask history", QStringLiteral("app/Find/Criteres.txt"), "*.jpg\r\n*.*\r\n",
             [](const QString& disk) {
                 return SaveMaskHistory(disk + QStringLiteral("app/Find/Criteres.txt"),
                                        {QStringLiteral("*.png"), QStringLiteral("*.jpg"), AllFilesMask});
             }},
            {"folder history", QStringLiteral("app/Datas/DirCopy.Txt"), "/tmp/\r\n",
             [](const QString& disk) {
                 BuildAppFolders(disk + QStringLiteral("app/"));
                 return AddFolderHistory(QStringLiteral("DirCopy"), QStringLiteral("/"));
             }},
        };
    }

    // Runs every rewrite on a fresh disk prepared by `fault`.
    void RunAll(const char* what, const std::function<void(TSmallDisk&)>& fault)
    {
        for (const TRewrite& r : Rewrites()) {
            SCOPED_TRACE(std::string(what) + ", " + r.Name);
            TSmallDisk disk;
            if (!disk.Mounted) GTEST_SKIP() << "cannot mount a tmpfs here";
            WriteAll(disk.Path + r.File, r.Old);
            QDir().mkpath(disk.Path + QStringLiteral("app/Find"));
            QDir().mkpath(disk.Path + QStringLiteral("app/Datas"));
            fault(disk);
            if (HasFatalFailure()) return;
            const QStringList before = disk.Entries();
            if (r.Reports)
                EXPECT_FALSE(r.Act(disk.Path)) << "the rewrite said it succeeded";
            else
                EXPECT_TRUE(r.Act(disk.Path)) << "the rewrite did not run";
            EXPECT_EQ(ReadAll(disk.Path + r.File), r.Old) << "the old file changed";
            EXPECT_EQ(disk.Entries(), before) << "a temporary file was left behind";
        }
    }

    TFormatSettings FSaved;
};

TEST_F(DiskFaults, FullFileSystemKeepsEveryOldFile)
{
    RunAll("full", [](TSmallDisk& disk) { disk.Fill(); });
}

TEST_F(DiskFaults, ReadOnlyFileSystemKeepsEveryOldFile)
{
    RunAll("read-only", [](TSmallDisk& disk) { ASSERT_TRUE(disk.MakeReadOnly()); });
}

TEST_F(DiskFaults, TheRewritesWorkWhereThereIsRoom)
{
    // The same rewrites on a disk with room (the large list excepted): they succeed, so the failures
    // above come from the faults and not from the cases.
    TSmallDisk disk;
    if (!disk.Mounted) GTEST_SKIP() << "cannot mount a tmpfs here";
    for (const TRewrite& r : Rewrites()) {
        const QString name = QString::fromLatin1(r.Name);
        if (name.startsWith(QLatin1String("last result"))) continue;
        SCOPED_TRACE(r.Name);
        WriteAll(disk.Path + r.File, r.Old);
        EXPECT_TRUE(r.Act(disk.Path));
        EXPECT_NE(ReadAll(disk.Path + r.File), r.Old);
    }
}

// A writer killed at any moment of writing a large result list leaves the old list or the new one.
TEST(KilledWriter, LeavesTheOldOrTheNewResultListNeverAPart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const TFormatSettings saved = FormatSettings();
    SetFormatSettings(TFormatSettings());
    TResultTable small, large;
    FillTable(small, 3, QStringLiteral("old"));
    FillTable(large, 60000, QStringLiteral("new"));
    const QString target = dir.filePath(QStringLiteral("LastRech.Txt"));
    ASSERT_TRUE(SaveResultList(large, target).Ok);
    const QByteArray newBytes = ReadAll(target);
    ASSERT_TRUE(SaveResultList(small, target).Ok);
    const QByteArray oldBytes = ReadAll(target);
    ASSERT_GT(newBytes.size(), 4 << 20);

    int seenOld = 0, seenNew = 0;
    for (int round = 0; round < 12; ++round) {
        ASSERT_TRUE(SaveResultList(small, target).Ok);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;) {
                SaveResultList(large, target);
                SaveResultList(small, target);
            }
        }
        ::usleep(useconds_t(20000 + round * 23000)); // a different moment of the write each round
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        const QByteArray now = ReadAll(target);
        ASSERT_TRUE(now == oldBytes || now == newBytes)
            << "round " << round << ": " << now.size() << " bytes";
        (now == oldBytes ? seenOld : seenNew)++;
    }
    SetFormatSettings(saved);
    // Each round ends with whole files only; which one depends on the moment of the kill.
    EXPECT_EQ(seenOld + seenNew, 12);
}

} // namespace
