// Renaming with a prefix and to an exact name, on real files in a temporary folder.
#include "AppFolders.h"
#include "FileOpe.h"
#include "RenameBatch.h"
#include "TestFiles.h"
#include "ToolsImg.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <unistd.h>

// googletest uses these overloads to print QString and QStringList values in failed expectations:
// a string in double quotes, a list in brackets joined by ", ".
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '[' << l.join(u", ").toStdString() << ']';
}

namespace {

// Each test gets a fresh temporary root: app/Datas holds the module's tables (Prefix.txt among
// them), and f holds the files being renamed.
class RenameBatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Tmp.isValid());
        Root = Tmp.path() + u'/';
        ASSERT_TRUE(QDir().mkpath(Root + "app/Datas"));
        ASSERT_TRUE(QDir().mkpath(Root + "f"));
        BuildAppFolders(Root + "app/");
        // Mode 2 gives the lower-case extensions the tests expect; for example, b.JPG becomes
        // Vacances_00002.jpg. TheExtensionFollowsTheCaseMode switches to mode 0.
        SetExtCaseMode(2);
        Datas = Root + "app/Datas/";
        Restart();
    }

    // A new module reads "Prefix.txt" again, as the next run of the program does.
    void Restart()
    {
        // The old module is destroyed before the new one is built, so the two never exist at the
        // same time.
        Tools.reset();
        Tools = std::make_unique<TImgTools>(Datas, QString());
    }
    QString Make(const QString& name, const QByteArray& content = "x")
    {
        // EXPECT rather than ASSERT, because googletest's ASSERT macros can only be used in
        // functions returning void.
        EXPECT_TRUE(WriteAll(Root + "f/" + name, content)) << name.toStdString();
        return Root + "f/" + name;
    }
    QStringList Files(const QStringList& names)
    {
        QStringList files;
        for (const QString& name : names)
            files << Root + "f/" + name;
        return files;
    }
    // QDir::Name sorts with case, so upper-case names come first in the expected lists, as
    // VACANCES_00005.JPG before vacances_00006.jpg.
    QStringList OnDisk() const { return QDir(Root + "f").entryList(QDir::Files, QDir::Name); }
    QByteArray PrefixText() const { return ReadAll(Datas + "Prefix.txt"); }
    TRenameResult Run(const QStringList& names, const QString& name, TRenameMode mode = rmPrefix,
                      const TRenameProgress& progress = {})
    {
        // The request takes full paths in the given order, and the items in the result keep that
        // order.
        return RenameFiles({Files(names), name, mode}, *Tools, progress);
    }

    QTemporaryDir Tmp;
    QString Root;
    QString Datas;
    std::unique_ptr<TImgTools> Tools;
};

TEST_F(RenameBatchTest, PrefixNumbersFollowOnFromOneRunToTheNext)
{
    Make("a.jpg", "A");
    Make("b.JPG", "B");
    Make("c.png", "C");
    TRenameResult r = Run({"a.jpg", "b.JPG", "c.png"}, "Vacances");
    EXPECT_EQ(r.Count(roRenamed), 3);
    EXPECT_FALSE(r.Stopped);
    EXPECT_EQ(OnDisk(), (QStringList{"Vacances_00001.jpg", "Vacances_00002.jpg", "Vacances_00003.png"}));
    EXPECT_EQ(ReadAll(Root + "f/Vacances_00002.jpg"), "B"); // each file took the number of its place
    EXPECT_EQ(r.Items[1].Target, Root + "f/Vacances_00002.jpg");
    // The table stores the last number used: three files starting from an empty table leave
    // Vacances;3, with a header row and CRLF line ends.
    EXPECT_EQ(PrefixText(), "Pref;Idx\r\nVacances;3\r\n");

    // Next run, another spelling: the same row goes on and keeps the new spelling.
    Restart();
    Make("d.gif");
    r = Run({"d.gif"}, "vacances");
    EXPECT_EQ(r.Items[0].Outcome, roRenamed);
    EXPECT_TRUE(OnDisk().contains("vacances_00004.gif"));
    EXPECT_EQ(PrefixText(), "Pref;Idx\r\nvacances;4\r\n");
}

// The table says 3, and the disk already holds 4 and 5 under other spellings, so e.JPG takes 6 and
// g.png takes 7. The table then ends at 7, spelled as asked.
TEST_F(RenameBatchTest, NumbersTakenOnDiskInAnyLetterCaseAreUsedUpAndSkipped)
{
    ASSERT_TRUE(WriteAll(Datas + "Prefix.txt", "Pref;Idx\r\nVacances;3\r\n"));
    Restart();
    Make("Vacances_00004.jpg", "old4");
    Make("VACANCES_00005.JPG", "old5");
    Make("e.JPG", "E");
    Make("g.png", "G");
    const TRenameResult r = Run({"e.JPG", "g.png"}, "vacances");
    EXPECT_EQ(r.Count(roRenamed), 2);
    EXPECT_EQ(OnDisk(), (QStringList{"VACANCES_00005.JPG", "Vacances_00004.jpg", "vacances_00006.jpg",
                                     "vacances_00007.png"}));
    EXPECT_EQ(ReadAll(Root + "f/Vacances_00004.jpg"), "old4");
    EXPECT_EQ(ReadAll(Root + "f/vacances_00006.jpg"), "E");
    EXPECT_EQ(PrefixText(), "Pref;Idx\r\nvacances;7\r\n");
}

// 9999 + 1 = 10000, so the number grows past five digits instead of wrapping around.
TEST_F(RenameBatchTest, NumbersGoOnPast9999OnDiskAsInTheTable)
{
    ASSERT_TRUE(WriteAll(Datas + "Prefix.txt", "Pref;Idx\r\nX;9999\r\n"));
    Restart();
    Make("a.txt");
    Make("b.txt");
    EXPECT_EQ(Run({"a.txt", "b.txt"}, "X").Count(roRenamed), 2);
    EXPECT_EQ(OnDisk(), (QStringList{"X_10000.txt", "X_10001.txt"}));
    EXPECT_EQ(PrefixText(), "Pref;Idx\r\nX;10001\r\n");
}

TEST_F(RenameBatchTest, MissingAndRefusedFilesKeepTheirPlaceInTheOutcome)
{
    Make("a.jpg");
    const QString locked = Make("b.jpg", "held");
    Make("c.jpg");
    // A file held locked by another program cannot be renamed.
    const int fd = ::open(QFile::encodeName(locked).constData(), O_RDWR);
    ASSERT_GE(fd, 0);
    // The zeroed struct leaves l_start and l_len at 0, which locks the whole file. The lock stays
    // held through the run until the descriptor is closed.
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &fl), 0);
    // a.jpg takes 1, gone.jpg takes none, b.jpg is refused but uses 2, and c.jpg takes 3.
    const TRenameResult r = Run({"a.jpg", "gone.jpg", "b.jpg", "c.jpg"}, "P");
    ::close(fd);

    QList<TRenameOutcome> outcomes;
    for (const TRenameItem& item : r.Items)
        outcomes << item.Outcome;
    EXPECT_EQ(outcomes, (QList<TRenameOutcome>{roRenamed, roMissing, roFailed, roRenamed}));
    // The missing file used no number; the refused one used its number all the same.
    EXPECT_EQ(OnDisk(), (QStringList{"P_00001.jpg", "P_00003.jpg", "b.jpg"}));
    EXPECT_EQ(ReadAll(locked), "held");
    EXPECT_EQ(PrefixText(), "Pref;Idx\r\nP;3\r\n");
    EXPECT_EQ(r.NotRenamed(), QStringList{locked});
    EXPECT_EQ(r.Items[2].Reason, frUnreadable);
}

TEST_F(RenameBatchTest, StoppingLeavesTheRestAsTheyWere)
{
    Make("a.jpg");
    Make("b.jpg");
    Make("c.jpg");
    QList<int> calls;
    // Each call is encoded as done * 10 + total, so 13 means one of three done. At done 2 the
    // callback returns false and the third file is never reached.
    const TRenameResult r =
        Run({"a.jpg", "b.jpg", "c.jpg"}, "P", rmPrefix, [&](int done, int total, const QString&) {
            calls << done * 10 + total;
            return done < 2;
        });
    EXPECT_TRUE(r.Stopped);
    EXPECT_EQ(calls, (QList<int>{13, 23}));
    EXPECT_EQ(r.Count(roRenamed), 2);
    EXPECT_EQ(r.Items[2].Outcome, roNotReached);
    EXPECT_EQ(OnDisk(), (QStringList{"P_00001.jpg", "P_00002.jpg", "c.jpg"}));
    EXPECT_TRUE(r.NotRenamed().isEmpty()); // a file not reached is no failure
}

TEST_F(RenameBatchTest, ExactNameNeverTakesAnotherFilesName)
{
    struct Case
    {
        const char* What;
        QStringList Present; // besides the file renamed, Vacances_00012.JPG
        const char* Name;
        TRenameOutcome Outcome;
        const char* Result; // the file's name afterwards
    };
    // A name taken only by the case of its extension still counts as taken. Asking for the file's
    // own name is also reported as taken, and the file is left in place.
    const Case cases[] = {
        {"a free name", {}, "Plage", roRenamed, "Plage.jpg"},
        {"the name is taken", {"Plage.jpg"}, "Plage", roTaken, "Vacances_00012.JPG"},
        {"taken as given", {"Plage.JPG"}, "Plage", roTaken, "Vacances_00012.JPG"},
        {"its own name", {}, "Vacances_00012", roTaken, "Vacances_00012.JPG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Each case starts from an empty f folder, so files from the previous case cannot make a
        // name taken.
        QDir(Root + "f").removeRecursively();
        QDir().mkpath(Root + "f");
        const QString file = Make("Vacances_00012.JPG", "mine");
        for (const QString& other : c.Present)
            Make(other, "other");
        const TRenameResult r = Run({"Vacances_00012.JPG"}, QString::fromUtf8(c.Name), rmExactName);
        EXPECT_EQ(r.Items[0].Outcome, c.Outcome);
        EXPECT_EQ(ReadAll(Root + "f/" + c.Result), "mine");
        for (const QString& other : c.Present)
            EXPECT_EQ(ReadAll(Root + "f/" + other), "other");
        EXPECT_EQ(OnDisk().size(), c.Present.size() + 1);
    }
    EXPECT_FALSE(QFile::exists(Datas + "Prefix.txt")); // an exact name uses no number
    // A single-file rename reports a missing source as missing instead of failed.
    EXPECT_EQ(RenameToName(Root + "f/none.jpg", "X").Outcome, roMissing);
}

TEST_F(RenameBatchTest, AnUnusableNameRenamesNothing)
{
    Make("a.jpg");
    // The names are empty, blank, a parent reference, one containing a folder separator, and one
    // containing a tab. Each must fail in both modes, before any number is taken or the table is
    // written.
    for (const char* name : {"", "  ", "..", "sub/x", "a\tb"}) {
        SCOPED_TRACE(name);
        for (TRenameMode mode : {rmPrefix, rmExactName}) {
            const TRenameResult r = Run({"a.jpg"}, QString::fromUtf8(name), mode);
            EXPECT_EQ(r.Items[0].Outcome, roFailed);
        }
    }
    EXPECT_EQ(OnDisk(), QStringList{"a.jpg"});
    EXPECT_FALSE(QFile::exists(Datas + "Prefix.txt"));
}

TEST_F(RenameBatchTest, TheExtensionFollowsTheCaseMode)
{
    SetExtCaseMode(0);
    Make("a.jPEG");
    Make("noext");
    EXPECT_EQ(Run({"a.jPEG", "noext"}, "P").Count(roRenamed), 2);
    // Mode 0 turns jPEG into Jpeg, and a file without an extension gets none.
    EXPECT_EQ(OnDisk(), (QStringList{"P_00001.Jpeg", "P_00002"}));
}

} // namespace
