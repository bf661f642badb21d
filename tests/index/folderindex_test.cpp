/*
 * Tests the folder listing cache: TListingBlock holds typed entries with raw name bytes, and
 * TFolderIndex gives a recorded listing back only when it can show the listing is still current.
 * Most tests follow one order of calls: a first Take misses and fills a ticket with the injected
 * clock's time, Record stores a block against that ticket, then watches, change reports, lost
 * events and clock moves decide whether a later Take returns it. The clock is a lambda over a
 * local, so each age rule is hit exactly. Other tests cover ticket order, pseudo file systems,
 * memory after many replacements and listings given by TakeWatched.
 */
#include "FolderIndex.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// Every entry gets the same type 8, and its length comes from strlen, so the names used here must
// hold no NUL byte.
TListingBlock Block(std::initializer_list<const char*> names)
{
    TListingBlock b;
    for (const char* n : names)
        b.Add(8, n, std::char_traits<char>::length(n));
    return b;
}

// Flattens entries in ForEach order as "type:name,", e.g. Block({"x"}) gives "8:x,"; the name is
// built from its length, so non-UTF-8 bytes compare exactly.
std::string Text(const TListingBlock& b)
{
    std::string s;
    b.ForEach([&s](unsigned char type, const char* name, size_t len) {
        s += std::to_string(type) + ":" + std::string(name, len) + ",";
    });
    return s;
}

// Fd is -1 when the open fails, and the destructor closes only a valid descriptor.
struct TOpenDir
{
    explicit TOpenDir(const QString& path) : Fd(open(path.toLocal8Bit().constData(), O_RDONLY | O_DIRECTORY)) {}
    ~TOpenDir()
    {
        if (Fd >= 0) close(Fd);
    }
    int Fd;
};

} // namespace

TEST(FolderIndex, BlockKeepsTypesAndAnyNameBytes)
{
    TListingBlock b;
    b.Add(4, ".", 1);
    // The two bytes have no terminator to rely on, so the length is passed explicitly.
    b.Add(10, "\xff\xfe", 2);
    b.Add(8, "a b", 3);
    EXPECT_EQ(Text(b), "4:.,10:\xff\xfe,8:a b,");
}

// When a recorded listing may be given back: the stamp must be unchanged, and either older than the age
// rule at the read, or the folder watched since before the read with no change reported since.
TEST(FolderIndex, ListingIsGivenBackOnlyWhenKnownCurrent)
{
    QTemporaryDir dir;
    TOpenDir d(dir.path());
    ASSERT_GE(d.Fd, 0);
    TFolderStamp stamp;
    ASSERT_TRUE(ReadFolderStamp(d.Fd, stamp));
    const qint64 age = TFolderIndex::KStampAgeNs;
    struct Case
    {
        const char* What;
        // At exactly the age the stamp counts as old ("old stamp" is taken), while one nanosecond
        // less is refused, so the boundary is inclusive.
        qint64 ReadAfterStamp; // the read's time minus the stamp
        qint64 StampMoved;     // the folder's stamp now minus the recorded one
        bool WatchBefore, ChangeAfter, WatchAfter, Overflow;
        bool Taken;
        bool Distrust = false; // events lost after the read
    } cases[] = {
        {"old stamp", age, 0, false, false, false, false, true},
        {"stamp just too young", age - 1, 0, false, false, false, false, false},
        {"stamp in the future", -age, 0, false, false, false, false, false},
        {"stamp moved", age * 2, 1, false, false, false, false, false},
        {"stamp moved back", age * 2, -1, false, false, false, false, false},
        {"young but watched before the read", 0, 0, true, false, false, false, true},
        {"watched, then a change reported", 0, 0, true, true, false, false, false},
        {"watched only after the read", 0, 0, false, false, true, false, false},
        {"watched, but events overflowed", 0, 0, true, false, false, true, false},
        {"watched, but the stamp moved", 0, 1, true, false, false, false, false},
        {"old stamp, change reported", age, 0, true, true, false, false, false},
        {"watched, but events were lost", 0, 0, true, false, false, false, false, true},
        {"old stamp, events lost", age, 0, true, false, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Captured by reference, so later changes to now are seen by the index's clock.
        qint64 now = 0;
        TFolderIndex index([&now] { return now; });
        if (c.WatchBefore) index.Watch(stamp.Dev, stamp.Ino);
        TListingBlock got;
        TFolderIndex::TTicket ticket;
        now = stamp.ChangeNs + c.ReadAfterStamp;
        // Nothing is recorded yet, so the first Take must miss; it stamps the ticket with now as
        // its read time.
        ASSERT_FALSE(index.Take(d.Fd, stamp, got, ticket));
        ASSERT_TRUE(ticket.Recordable);
        EXPECT_EQ(ticket.ReadNs, now);
        index.Record(stamp, ticket, Block({".", "..", "x"}));
        if (c.ChangeAfter) index.Changed(stamp.Dev, stamp.Ino);
        if (c.WatchAfter) index.Watch(stamp.Dev, stamp.Ino);
        if (c.Overflow) index.SetWatchesTrusted(false);
        if (c.Distrust) index.DistrustWatches();
        TFolderStamp later = stamp;
        later.ChangeNs += c.StampMoved;
        // Moving the clock far ahead shows that what counts is the age at the read, not the
        // current time: "stamp just too young" still fails.
        now += 100 * age;
        got.Clear();
        EXPECT_EQ(index.Take(d.Fd, later, got, ticket), c.Taken);
        if (c.Taken) {
            EXPECT_EQ(Text(got), "8:.,8:..,8:x,");
        }
    }
}

TEST(FolderIndex, ChangeDuringTheReadKeepsTheWatchFromVouching)
{
    QTemporaryDir dir;
    TOpenDir d(dir.path());
    TFolderStamp stamp;
    ASSERT_TRUE(ReadFolderStamp(d.Fd, stamp));
    // The clock sits on the stamp, so the stamp is young and only the watch could vouch.
    TFolderIndex index([&stamp] { return stamp.ChangeNs; });
    index.Watch(stamp.Dev, stamp.Ino);
    TListingBlock got;
    TFolderIndex::TTicket ticket;
    ASSERT_FALSE(index.Take(d.Fd, stamp, got, ticket));
    // The change comes between Take and Record, so the listing recorded with this ticket is not
    // vouched for.
    index.Changed(stamp.Dev, stamp.Ino); // reported while the folder was being read
    index.Record(stamp, ticket, Block({"a"}));
    EXPECT_FALSE(index.VouchedByWatch(stamp.Dev, stamp.Ino));
    // This miss hands out a new ticket whose read begins after the change, and that ticket is the
    // one recorded next.
    EXPECT_FALSE(index.Take(d.Fd, stamp, got, ticket));
    // The next read, begun after the change, is vouched for again.
    index.Record(stamp, ticket, Block({"a", "b"}));
    EXPECT_TRUE(index.Take(d.Fd, stamp, got, ticket));
    EXPECT_EQ(Text(got), "8:a,8:b,");
}

TEST(FolderIndex, OlderReadDoesNotReplaceANewerOne)
{
    QTemporaryDir dir;
    TOpenDir d(dir.path());
    TFolderStamp stamp;
    ASSERT_TRUE(ReadFolderStamp(d.Fd, stamp));
    // The clock stands exactly the age rule past the stamp, so the stamp alone vouches for a
    // recorded listing.
    TFolderIndex index([&stamp] { return stamp.ChangeNs + TFolderIndex::KStampAgeNs; });
    TListingBlock got;
    TFolderIndex::TTicket first, second;
    ASSERT_FALSE(index.Take(d.Fd, stamp, got, first));
    ASSERT_FALSE(index.Take(d.Fd, stamp, got, second));
    index.Record(stamp, second, Block({"new"}));
    // The first ticket is older than the one already recorded, so its block must not replace
    // "new".
    index.Record(stamp, first, Block({"old"}));
    ASSERT_TRUE(index.Take(d.Fd, stamp, got, first));
    EXPECT_EQ(Text(got), "8:new,");
}

TEST(FolderIndex, PseudoFileSystemsAreNeverRecorded)
{
    TOpenDir d(QStringLiteral("/proc"));
    ASSERT_GE(d.Fd, 0);
    TFolderStamp stamp;
    ASSERT_TRUE(ReadFolderStamp(d.Fd, stamp));
    TFolderIndex index;
    TListingBlock got;
    TFolderIndex::TTicket ticket;
    EXPECT_FALSE(index.Take(d.Fd, stamp, got, ticket));
    EXPECT_FALSE(ticket.Recordable);
    // Take has marked the ticket not recordable, so this Record leaves the count of folders at
    // zero.
    index.Record(stamp, ticket, Block({"1"}));
    EXPECT_EQ(index.Stats().Folders, 0u);
}

TEST(FolderIndex, ReplacedListingsStayWholeThroughCompaction)
{
    QTemporaryDir dir;
    TOpenDir d(dir.path());
    TFolderStamp base;
    ASSERT_TRUE(ReadFolderStamp(d.Fd, base));
    TFolderIndex index([&base] { return base.ChangeNs + 2 * TFolderIndex::KStampAgeNs; });
    const std::string longName(200, 'n');
    // Many folders (by inode), each replaced many times: the arena's garbage is taken out on the way.
    for (int round = 0; round < 40; ++round)
        for (quint64 ino = 1; ino <= 300; ++ino) {
            // The stamp grows each round, so every Take misses and each Record replaces that
            // inode's earlier listing.
            TFolderStamp s{base.Dev, ino, base.ChangeNs + round}; // changed each round
            TListingBlock got;
            TFolderIndex::TTicket ticket;
            ASSERT_FALSE(index.Take(d.Fd, s, got, ticket));
            TListingBlock b;
            const std::string n = longName + std::to_string(ino) + "-" + std::to_string(round);
            b.Add(8, n.data(), n.size());
            index.Record(s, ticket, b);
        }
    const TFolderIndex::TStats stats = index.Stats();
    EXPECT_EQ(stats.Folders, 300u);
    EXPECT_EQ(stats.Entries, 300u);
    // 300 folders of about 205-byte names take roughly 62 KB; keeping all 40 rounds would be near
    // 2.5 MB, far above this 660000-byte bound.
    EXPECT_LT(stats.MemoryBytes, 300u * 10 * 220); // not 40 rounds of names
    for (quint64 ino = 1; ino <= 300; ++ino) {
        TListingBlock got;
        TFolderIndex::TTicket ticket;
        // Only the round-39 name survives for each inode, so no listing was mixed with an older
        // one during compaction.
        ASSERT_TRUE(index.Take(d.Fd, TFolderStamp{base.Dev, ino, base.ChangeNs + 39}, got, ticket));
        EXPECT_EQ(Text(got), "8:" + longName + std::to_string(ino) + "-39,");
    }
    index.Forget(base.Dev, 7);
    index.Clear();
    EXPECT_EQ(index.Stats().Folders, 0u);
    EXPECT_EQ(index.Stats().Entries, 0u);
}

// A listing is given without its folder being looked at only when its watch vouches for it, the inodes
// of its folder entries are known and it was last seen below the folder the walk comes from.
TEST(FolderIndex, ListingWithoutOpeningNeedsWatchInodesAndParent)
{
    QTemporaryDir dir;
    TOpenDir d(dir.path());
    TFolderStamp stamp;
    ASSERT_TRUE(ReadFolderStamp(d.Fd, stamp));
    const quint64 parent = 77;
    struct TCase
    {
        const char* What;
        bool Watched, Inos, ChangedAfter;
        quint64 RecordedParent, AskedParent;
        bool Given;
    } cases[] = {
        {"watched, inodes, same parent", true, true, false, parent, parent, true},
        {"not watched", false, true, false, parent, parent, false},
        {"no inodes (as loaded from the file)", true, false, false, parent, parent, false},
        {"change reported since", true, true, true, parent, parent, false},
        {"seen below another folder", true, true, false, parent, parent + 1, false},
        {"parent not known (top of a mount)", true, true, false, 0, 0, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        // The clock sits on the stamp, so only the watch can vouch, and only TakeWatched can give
        // the listing.
        TFolderIndex index([&stamp] { return stamp.ChangeNs; }); // young: the stamp vouches for nothing
        if (c.Watched) index.Watch(stamp.Dev, stamp.Ino);
        TListingBlock got;
        TFolderIndex::TTicket ticket;
        ASSERT_FALSE(index.Take(d.Fd, stamp, got, ticket));
        // The ticket reports whether the folder was watched at the time of the read.
        EXPECT_EQ(ticket.Watched, c.Watched);
        TListingBlock b;
        b.Add(4, ".", 1);
        b.Add(4, "sub", 3);
        b.Add(8, "f", 1);
        if (c.Inos) b.DirInos = {11, 12};
        index.Record(stamp, ticket, b);
        // The parent is set after Record; a recorded and asked parent of 0 still gives nothing.
        index.SetParent(stamp.Dev, stamp.Ino, c.RecordedParent);
        if (c.ChangedAfter) index.Changed(stamp.Dev, stamp.Ino);
        EXPECT_EQ(index.TakeWatched(stamp.Dev, stamp.Ino, c.AskedParent, got), c.Given);
        // Unopened counts the listings TakeWatched gave out, so it is 1 only in the case where the
        // listing was given.
        EXPECT_EQ(index.Stats().Unopened, c.Given ? 1u : 0u);
        if (c.Given) {
            EXPECT_EQ(Text(got), "4:.,4:sub,8:f,");
            EXPECT_EQ(got.DirInos, (std::vector<quint64>{11, 12}));
        }
    }
}
