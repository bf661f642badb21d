// File batches without a window: one outcome per item, stops between items, scripted conflict answers,
// missing and locked files, a write failure, replaced and deleted files in the trash.
#include "FileBatch.h"
#include "fileops_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

class FileBatchTest : public TFileOpsFixture
{
protected:
    void SetUp() override
    {
        TFileOpsFixture::SetUp();
        Src = Root + "src/";
        Dst = Root + "dst/";
        QDir().mkpath(Src);
        QDir().mkpath(Dst);
    }

    static QString Write(const QString& path, const QByteArray& content)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
    QStringList Names(const QString& folder) const
    {
        return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    }
    // Three source files a.txt, b.txt, c.txt holding their own names.
    QStringList ThreeSources()
    {
        return {Write(Src + "a.txt", "a"), Write(Src + "b.txt", "b"), Write(Src + "c.txt", "c")};
    }
    static QList<TItemOutcome> Outcomes(const TBatchResult& r)
    {
        QList<TItemOutcome> out;
        for (const TBatchItem& item : r.Items)
            out << item.Outcome;
        return out;
    }

    QString Src, Dst;
};

TEST_F(FileBatchTest, CopyAllAndProgressSteps)
{
    const QStringList sources = ThreeSources();
    QList<int> steps;
    TBatchHooks hooks;
    hooks.Progress = [&](int done, int total, const QString&) {
        EXPECT_EQ(total, 3);
        steps << done;
        return true;
    };
    const TBatchResult r = RunFileBatch({bkCopy, sources, Dst}, hooks);
    EXPECT_EQ(Outcomes(r), QList<TItemOutcome>({ioDone, ioDone, ioDone}));
    EXPECT_EQ(steps, QList<int>({1, 2, 3}));
    EXPECT_FALSE(r.Stopped);
    EXPECT_EQ(Names(Dst), QStringList({"a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(Read(Dst + "b.txt"), "b");
    EXPECT_EQ(Names(Src).size(), 3);
    EXPECT_EQ(r.Items[1].Target, Dst + "b.txt");
}

// The progress callback stops the batch between items: later items are not reached, nothing half done.
TEST_F(FileBatchTest, StopAfterProgress)
{
    struct Case
    {
        TBatchKind Kind;
        QStringList LeftInSource;
    } cases[] = {
        {bkCopy, {"a.txt", "b.txt", "c.txt"}},
        {bkMove, {"b.txt", "c.txt"}},
        {bkDelete, {"b.txt", "c.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Kind));
        QDir(Src).removeRecursively();
        QDir(Dst).removeRecursively();
        TBatchHooks hooks;
        hooks.Progress = [](int done, int, const QString&) { return done < 1; };
        const TBatchResult r = RunFileBatch({c.Kind, ThreeSources(), Dst}, hooks);
        EXPECT_TRUE(r.Stopped);
        EXPECT_EQ(Outcomes(r), QList<TItemOutcome>({ioDone, ioNotReached, ioNotReached}));
        EXPECT_EQ(Names(Src), c.LeftInSource);
    }
}

// Each conflict answer, with the target holding "old" in the destination.
TEST_F(FileBatchTest, ConflictAnswers)
{
    struct Case
    {
        TBatchKind Kind;
        TConflictAnswer Answer;
        TItemOutcome Outcome;
        QStringList DestNames;
        QByteArray DestContent; // of dst/b.txt
        QStringList Trash;
        bool SourceStays;
    } cases[] = {
        {bkCopy, caSkip, ioSkipped, {"b.txt"}, "old", {}, true},
        {bkCopy, caReplace, ioDone, {"b.txt"}, "b", {"b.txt"}, true},
        {bkCopy, caKeepBoth, ioDone, {"b - Copie.txt", "b.txt"}, "old", {}, true},
        {bkMove, caSkip, ioSkipped, {"b.txt"}, "old", {}, true},
        {bkMove, caReplace, ioDone, {"b.txt"}, "b", {"b.txt"}, false},
        {bkMove, caKeepBoth, ioDone, {"b - Copie.txt", "b.txt"}, "old", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("kind %1 answer %2").arg(c.Kind).arg(c.Answer).toStdString());
        QDir(Src).removeRecursively();
        QDir(Dst).removeRecursively();
        QDir(TrashDir()).removeRecursively();
        const QString source = Write(Src + "b.txt", "b");
        Write(Dst + "b.txt", "old");
        QStringList asked;
        TBatchHooks hooks;
        hooks.Conflict = [&](const QString& s, const QString& t) {
            asked << s << t;
            return c.Answer;
        };
        const TBatchResult r = RunFileBatch({c.Kind, {source}, Dst}, hooks);
        EXPECT_EQ(asked, QStringList({source, Dst + "b.txt"}));
        EXPECT_EQ(r.Items[0].Outcome, c.Outcome);
        EXPECT_EQ(Names(Dst), c.DestNames);
        EXPECT_EQ(Read(Dst + "b.txt"), c.DestContent);
        EXPECT_EQ(Trashed(), c.Trash);
        EXPECT_EQ(QFileInfo::exists(source), c.SourceStays);
    }
}

// The conflict names the file really in place: the one whose name differs from the target only by the
// case the extension would be given.
TEST_F(FileBatchTest, ConflictNamesTheFileInPlace)
{
    const QString source = Write(Src + "b.TXT", "b");
    Write(Dst + "b.txt", "old");
    QStringList asked;
    TBatchHooks hooks;
    hooks.Conflict = [&](const QString& s, const QString& existing) {
        asked << s << existing;
        return caSkip;
    };
    const TBatchResult r = RunFileBatch({bkCopy, {source}, Dst}, hooks);
    EXPECT_EQ(asked, QStringList({source, Dst + "b.txt"}));
    EXPECT_EQ(r.Items[0].Outcome, ioSkipped);
}

// Each item is announced before it is worked on, a missing one included, in the order of the batch.
TEST_F(FileBatchTest, StartingAnnouncesEachItemBeforeItsWork)
{
    for (TBatchKind kind : {bkCopy, bkMove, bkDelete}) {
        SCOPED_TRACE(int(kind));
        QDir(Src).removeRecursively();
        QDir(Dst).removeRecursively();
        const QStringList sources = ThreeSources();
        QFile::remove(sources[1]);
        QStringList announced;
        QList<bool> untouched; // the file still in its place, nothing written yet
        TBatchHooks hooks;
        hooks.Starting = [&](const QString& source) {
            announced << source;
            const bool missing = source == sources[1];
            untouched << (QFileInfo::exists(source) == !missing &&
                          !QFileInfo::exists(Dst + QFileInfo(source).fileName()));
        };
        RunFileBatch({kind, sources, Dst}, hooks);
        EXPECT_EQ(announced, sources);
        EXPECT_EQ(untouched, QList<bool>({true, true, true}));
    }
}

// Three files, only the second one taken in the destination and skipped; then a stop answer ends the batch
// at once, without a progress step for that item.
TEST_F(FileBatchTest, SkipOneConflictThenStop)
{
    const QStringList sources = ThreeSources();
    Write(Dst + "b.txt", "old");
    TBatchHooks hooks;
    hooks.Conflict = [](const QString&, const QString&) { return caSkip; };
    TBatchResult r = RunFileBatch({bkCopy, sources, Dst}, hooks);
    EXPECT_EQ(Outcomes(r), QList<TItemOutcome>({ioDone, ioSkipped, ioDone}));
    EXPECT_EQ(Read(Dst + "b.txt"), "old");

    QList<int> steps;
    hooks.Progress = [&](int done, int, const QString&) {
        steps << done;
        return true;
    };
    hooks.Conflict = [](const QString&, const QString&) { return caStop; };
    QFile::remove(Dst + "a.txt");
    r = RunFileBatch({bkMove, sources, Dst}, hooks); // a.txt moves, b.txt conflicts: stop
    EXPECT_TRUE(r.Stopped);
    EXPECT_EQ(Outcomes(r), QList<TItemOutcome>({ioDone, ioNotReached, ioNotReached}));
    EXPECT_EQ(steps, QList<int>({1}));
    EXPECT_EQ(Names(Src), QStringList({"b.txt", "c.txt"}));
}

// Copying into the files' own folder: every file is a conflict; replace leaves the file as it is
// (counted as skipped, not as a failure), keep-both writes "name - Copie.ext" beside it.
TEST_F(FileBatchTest, CopyIntoOwnFolder)
{
    const QString a = Write(Src + "a.txt", "a");
    for (TConflictAnswer answer : {caReplace, caSkip}) {
        TBatchHooks hooks;
        hooks.Conflict = [answer](const QString&, const QString&) { return answer; };
        const TBatchResult r = RunFileBatch({bkCopy, {a}, Src}, hooks);
        EXPECT_EQ(r.Items[0].Outcome, ioSkipped);
        EXPECT_EQ(Names(Src), QStringList({"a.txt"}));
        EXPECT_EQ(Read(a), "a");
        EXPECT_TRUE(Trashed().isEmpty());
    }
    TBatchHooks hooks;
    hooks.Conflict = [](const QString&, const QString&) { return caKeepBoth; };
    const TBatchResult r = RunFileBatch({bkCopy, {a}, Src}, hooks);
    EXPECT_EQ(r.Items[0].Outcome, ioDone);
    EXPECT_EQ(Names(Src), QStringList({"a - Copie.txt", "a.txt"}));
}

// A missing file is passed over: without a progress step for a copy, with one for move and delete.
TEST_F(FileBatchTest, MissingFilePassedOver)
{
    for (TBatchKind kind : {bkCopy, bkMove, bkDelete}) {
        SCOPED_TRACE(int(kind));
        QDir(Src).removeRecursively();
        QDir(Dst).removeRecursively();
        const QStringList sources = ThreeSources();
        QFile::remove(sources[1]);
        QList<int> steps;
        TBatchHooks hooks;
        hooks.Progress = [&](int done, int, const QString&) {
            steps << done;
            return true;
        };
        const TBatchResult r = RunFileBatch({kind, sources, Dst}, hooks);
        EXPECT_EQ(Outcomes(r), QList<TItemOutcome>({ioDone, ioMissing, ioDone}));
        EXPECT_EQ(steps, kind == bkCopy ? QList<int>({1, 3}) : QList<int>({1, 2, 3}));
        EXPECT_EQ(r.Count(ioFailed), 0);
    }
}

TEST_F(FileBatchTest, DeleteSendsToTrashWithInfo)
{
    const TBatchResult r = RunFileBatch({bkDelete, ThreeSources(), {}}, {});
    EXPECT_EQ(r.Count(ioDone), 3);
    EXPECT_TRUE(Names(Src).isEmpty());
    EXPECT_EQ(Trashed(), QStringList({"a.txt", "b.txt", "c.txt"}));
    EXPECT_TRUE(QFileInfo::exists(TrashDir() + "/info/b.txt.trashinfo"));
}

// A destination folder removed after it was chosen is made again, with its parents.
TEST_F(FileBatchTest, VanishedDestinationMadeAgain)
{
    const QString deep = Root + "gone/deeper/";
    const TBatchResult r = RunFileBatch({bkMove, ThreeSources(), deep}, {});
    EXPECT_EQ(r.Count(ioDone), 3);
    EXPECT_EQ(Names(deep), QStringList({"a.txt", "b.txt", "c.txt"}));
}

// Failures are outcomes with a reason, never a success: a file another program holds locked, a full disk
// (injected write fault), a destination that refuses writes.
TEST_F(FileBatchTest, FailuresAreReported)
{
    const QStringList sources = ThreeSources();
    const int fd = ::open(QFile::encodeName(sources[0]).constData(), O_RDWR);
    ASSERT_GE(fd, 0);
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &fl), 0);
    SetFileOpeWriteFault([](const QString& target, qint64) { return !target.endsWith("b.txt"); });
    TBatchResult r = RunFileBatch({bkCopy, sources, Dst}, {});
    ::close(fd);
    SetFileOpeWriteFault({});
    EXPECT_EQ(Outcomes(r), QList<TItemOutcome>({ioFailed, ioFailed, ioDone}));
    EXPECT_EQ(r.Items[0].Reason, frUnreadable);
    EXPECT_NE(r.Items[1].Reason, frNone);
    EXPECT_EQ(r.FailedSources(), QStringList({sources[0], sources[1]}));
    EXPECT_EQ(Names(Dst), QStringList({"c.txt"})); // no partial file left behind

    EXPECT_EQ(ProbeFailReason(bkCopy, sources[2], Dst), frOther);
}

TEST(BatchPercentTest, RoundsDown)
{
    EXPECT_EQ(BatchPercent(0, 0), 0);
    EXPECT_EQ(BatchPercent(1, 3), 33);
    EXPECT_EQ(BatchPercent(2, 3), 66);
    EXPECT_EQ(BatchPercent(1, 10), 10);
    EXPECT_EQ(BatchPercent(10000, 10000), 100);
}

} // namespace
