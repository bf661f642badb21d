// The folder listing service on a small real folder tree.
#include "Grep_Dm.h"

#include "FileGrep.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <new>
#include <ostream>

// These overloads let gtest print strings and lists readably in failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << l.join(" | ").toStdString();
}

namespace {
class GrepDmTest : public ::testing::Test
{
protected:
    // The tree mixes the letter case of extensions, includes a ';' in a name (the mask separator),
    // and has a folder named sub.Txf that matches the file mask.
    void SetUp() override
    {
        ASSERT_TRUE(Tmp.isValid());
        Root = Tmp.path() + "/Find/";
        for (const char* f : {"a.Txf", "b.txf", "c.txt", "odd;name.Txf", "sub.Txf/d.Txf", "sub.Txf/e.txt"}) {
            const QString path = Root + f;
            // mkpath creates each file's parent folder, and the WriteOnly open then creates the
            // empty file.
            QDir().mkpath(path.left(path.lastIndexOf('/')));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }
    QStringList Paths(std::initializer_list<const char*> names) const
    {
        QStringList l;
        for (const char* n : names)
            l << Root + n;
        return l;
    }

    QTemporaryDir Tmp;
    QString Root;
    // One service object is reused by every call in a test, so calls must not leak into one
    // another.
    TDm_Grep Dm;
};

TEST_F(GrepDmTest, ListsMatchingEntries)
{
    struct Case
    {
        const char* what;
        QString folder, masks;
        bool recurse;
        QStringList expected;
    };
    const QString noSlash = Root.chopped(1);
    const Case cases[] = {
        {"saved lists, folders named like one too", Root, "*.Txf", false,
         Paths({"a.Txf", "b.txf", "odd;name.Txf", "sub.Txf"})},
        {"without trailing slash", noSlash, "*.Txf", false,
         Paths({"a.Txf", "b.txf", "odd;name.Txf", "sub.Txf"})},
        {"a file names its folder", Root + "c.txt", "*.txt", false, Paths({"c.txt"})},
        {"every entry, no dot entries", Root, "*.*", false,
         Paths({"a.Txf", "b.txf", "c.txt", "odd;name.Txf", "sub.Txf"})},
        {"empty masks mean every entry", Root, "", false,
         Paths({"a.Txf", "b.txf", "c.txt", "odd;name.Txf", "sub.Txf"})},
        {"two masks, with subfolders", Root, "*.txt;d.*", true,
         Paths({"c.txt", "sub.Txf/e.txt", "sub.Txf/d.Txf"})},
    };
    for (const auto& c : cases) {
        // The list is seeded with an entry that ListFiles must replace rather than append to.
        QStringList list{"left over"};
        const bool any = Dm.ListFiles(list, c.folder, c.masks, c.recurse);
        // Both lists are sorted so that only the set of entries is compared here; order is checked
        // in OrderAndRelease.
        QStringList sortedGot = list, sortedWant = c.expected;
        sortedGot.sort(Qt::CaseInsensitive);
        sortedWant.sort(Qt::CaseInsensitive);
        EXPECT_EQ(sortedGot, sortedWant) << c.what;
        EXPECT_EQ(any, !c.expected.isEmpty()) << c.what;
        // The service keeps its own copy of the listing it returned.
        EXPECT_EQ(Dm.Listing(), list) << c.what;
    }
}

TEST_F(GrepDmTest, OrderAndRelease)
{
    QStringList list;
    ASSERT_TRUE(Dm.ListFiles(list, Root, "*.Txf", false));
    // Name order, letter case ignored.
    EXPECT_EQ(list, Paths({"a.Txf", "b.txf", "odd;name.Txf", "sub.Txf"}));
    // Releasing the listing empties only the service's copy.
    Dm.ReleaseListing();
    EXPECT_TRUE(Dm.Listing().isEmpty());
    EXPECT_EQ(list.size(), 4); // the caller's copy stays
}

TEST_F(GrepDmTest, MissingFolderListsNothing)
{
    QStringList list{"stale"};
    // A missing folder gives false and clears the caller's stale list.
    EXPECT_FALSE(Dm.ListFiles(list, Root + "nowhere/", "*.*", true));
    EXPECT_TRUE(list.isEmpty());
    EXPECT_FALSE(Dm.ListFiles(list, Root, "*.none", false));
    EXPECT_TRUE(list.isEmpty());
}
} // namespace

TEST_F(GrepDmTest, AFailedListingLeavesTheServiceUsable)
{
    // The handler is saved so that it can be put back after the throwing one.
    const auto found = Dm.Grep_1->OnFound;
    Dm.Grep_1->OnFound = [](TFileGrep*, const QString&) { throw std::bad_alloc(); };
    QStringList list;
    // The exception raised while listing comes back as false instead of escaping the call.
    EXPECT_FALSE(Dm.ListFiles(list, Root, "*.txt", false));
    Dm.Grep_1->OnFound = found;
    // With the handler restored, the same service lists normally again.
    EXPECT_TRUE(Dm.ListFiles(list, Root, "*.txt", false));
    EXPECT_EQ(list, Paths({"c.txt"}));
}
