// The results list's model over the result table: grouping, footers, sorting, following the table; and the
// search request and found strings of the window's search.
#include "DateText.h"
#include "FileGrep.h"
#include "ResultsModel.h"
#include "ResultTable.h"
#include "SearchRequest.h"

#include <gtest/gtest.h>

#include <QDate>

#include <algorithm>
#include <random>

namespace {

struct Row
{
    const char* Path;
    const char* File;
    double Size;
};

void Fill(TResultTable& t, std::initializer_list<Row> rows)
{
    for (const Row& r : rows)
        t.AppendFile(QString::fromUtf8(r.Path), QString::fromUtf8(r.File), r.Size, QDate(2020, 1, 2),
                     QDate(2021, 3, 4));
}

QString Text(const TResultsModel& m, const QModelIndex& i)
{
    return m.data(i).toString();
}

// "path|file,file,...|footer" for every group, in display order.
QStringList Layout(const TResultsModel& m)
{
    QStringList out;
    for (int g = 0; g < m.rowCount(); ++g) {
        const QModelIndex gi = m.index(g, 0);
        QStringList files;
        const int n = m.rowCount(gi);
        for (int r = 0; r + 1 < n; ++r)
            files << Text(m, m.index(r, 0, gi));
        out << Text(m, gi) + u'|' + files.join(u',') + u'|' + Text(m, m.index(n - 1, 0, gi)) + u'/' +
                   Text(m, m.index(n - 1, 1, gi));
    }
    return out;
}

} // namespace

TEST(ResultsModel, GroupsFoldersInAscendingOrderWithFilesInTableOrderAndFooters)
{
    TResultTable t;
    Fill(t,
         {{"/b/", "z.txt", 1.5}, {"/a/", "y.txt", 2}, {"/b/", "a.txt", 1000.25}, {"/a/sub/", "x.txt", 0.5}});
    TResultsModel m(&t);
    EXPECT_EQ(Layout(m), QStringList({" /a/|y.txt|1 Fichier(s)/2.00", " /a/sub/|x.txt|1 Fichier(s)/0.50",
                                      " /b/|z.txt,a.txt|2 Fichier(s)/1 001.75"}));
    EXPECT_EQ(m.FileCount(), 4);
    EXPECT_DOUBLE_EQ(m.TotalSize(), 1004.25);

    // Kinds, table rows and the way back from a table row.
    const QModelIndex b = m.index(2, 0);
    EXPECT_EQ(m.RowKind(b), TResultsModel::rkGroup);
    EXPECT_EQ(m.RowKind(m.index(0, 0, b)), TResultsModel::rkFile);
    EXPECT_EQ(m.RowKind(m.index(2, 0, b)), TResultsModel::rkFooter);
    EXPECT_EQ(m.TableRow(m.index(1, 0, b)), 2);
    EXPECT_EQ(m.FileIndex(2), m.index(1, 0, b));
    EXPECT_EQ(m.parent(m.index(1, 3, b)), b);
    EXPECT_EQ(m.TableRow(b), -1);
    // Only file rows can be selected.
    EXPECT_TRUE(m.flags(m.index(0, 0, b)) & Qt::ItemIsSelectable);
    EXPECT_FALSE(m.flags(b) & Qt::ItemIsSelectable);
    EXPECT_FALSE(m.flags(m.index(2, 0, b)) & Qt::ItemIsSelectable);
    EXPECT_EQ(m.DisplayOrder(), std::vector<int>({1, 3, 0, 2}));
}

// Neighbours go through the file rows as the list shows them: across folders, in the sorted order,
// stopping at both ends.
TEST(ResultsModel, NeighbourRowsFollowTheDisplayOrder)
{
    TResultTable t;
    Fill(t, {{"/b/", "z.txt", 1}, {"/a/", "y.txt", 2}, {"/b/", "a.txt", 3}, {"/a/sub/", "x.txt", 4}});
    TResultsModel m(&t);
    auto walk = [&m](int from, int step) {
        std::vector<int> rows;
        for (int r = m.NeighbourRow(from, step); r >= 0; r = m.NeighbourRow(r, step))
            rows.push_back(r);
        return rows;
    };
    // Shown: /a/ y(1), /a/sub/ x(3), /b/ z(0) a(2).
    EXPECT_EQ(walk(1, 1), std::vector<int>({3, 0, 2}));
    EXPECT_EQ(walk(2, -1), std::vector<int>({0, 3, 1}));
    EXPECT_EQ(m.NeighbourRow(2, 1), -1);
    EXPECT_EQ(m.NeighbourRow(1, -1), -1);
    EXPECT_EQ(m.NeighbourRow(0, 0), -1);
    EXPECT_EQ(m.NeighbourRow(4, 1), -1);
    EXPECT_EQ(m.NeighbourRow(-1, 1), -1);
    // Sorted by name, /b/ shows a then z.
    m.sort(TResultsModel::ColFile, Qt::AscendingOrder);
    EXPECT_EQ(walk(1, 1), std::vector<int>({3, 2, 0}));
    EXPECT_EQ(walk(0, -1), std::vector<int>({2, 3, 1}));
}

TEST(ResultsModel, CellTextsAndAlternateRows)
{
    TResultTable t;
    t.AppendFile(u"/one/", u"lone.jpg", 1536 / 1024.0, QDate(2009, 5, 31), QDate());
    t.AppendFile(u"/three/", u"a", 2560 / 1024.0, QDate(1899, 12, 30), QDate(2010, 1, 1));
    Fill(t, {{"/three/", "b", 1}, {"/three/", "c", 1}});
    TResultsModel m(&t);
    const QModelIndex one = m.index(0, 0), three = m.index(1, 0);
    EXPECT_EQ(Text(m, m.index(0, TResultsModel::ColSize, one)), "1.50");
    EXPECT_EQ(Text(m, m.index(0, TResultsModel::ColCreated, one)), "31/05/2009");
    EXPECT_EQ(Text(m, m.index(0, TResultsModel::ColModified, one)), ""); // empty date
    EXPECT_EQ(Text(m, m.index(0, TResultsModel::ColSize, three)), "2.50");
    EXPECT_EQ(Text(m, m.index(0, TResultsModel::ColCreated, three)), ""); // the zero day of the old format
    EXPECT_EQ(Text(m, m.index(0, TResultsModel::ColModified, three)), "01/01/2010");
    // A lone file keeps the normal background; three files colour the first and the third.
    EXPECT_FALSE(m.data(m.index(0, 0, one), TResultsModel::AlternateRole).toBool());
    std::vector<bool> alt;
    for (int r = 0; r < 3; ++r)
        alt.push_back(m.data(m.index(r, 0, three), TResultsModel::AlternateRole).toBool());
    EXPECT_EQ(alt, std::vector<bool>({true, false, true}));
    EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), " Fichiers trouvés");
    EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), "Poids ( Ko )");
    EXPECT_EQ(m.headerData(2, Qt::Horizontal).toString(), "Modifié le");
    EXPECT_EQ(m.headerData(3, Qt::Horizontal).toString(), "Créé le");
}

TEST(ResultsModel, SizeAndFooterTexts)
{
    const struct
    {
        double Kb;
        const char* Text;
    } cases[] = {{0, "0.00"},
                 {1.5, "1.50"},
                 {2.5, "2.50"},
                 {999.994, "999.99"},
                 {999.996, "1 000.00"},
                 {1234.5, "1 234.50"},
                 {1234567.891, "1 234 567.89"},
                 {100000, "100 000.00"}};
    for (const auto& c : cases)
        EXPECT_EQ(TResultsModel::SizeText(c.Kb), QString::fromUtf8(c.Text)) << c.Kb;
    // The selection count is singular for 0 and 1.
    EXPECT_EQ(TResultsModel::GridFooterText(12345, 0), "12345 Fichiers ( 0 sélectionné )");
    EXPECT_EQ(TResultsModel::GridFooterText(12345, 1), "12345 Fichiers ( 1 sélectionné )");
    EXPECT_EQ(TResultsModel::GridFooterText(12345, 2), "12345 Fichiers ( 2 sélectionnés )");
    EXPECT_EQ(TResultsModel::GridFooterText(1, 1), "1 Fichier ( 1 sélectionné )");
    EXPECT_EQ(TResultsModel::GridFooterText(0, 0), "0 Fichiers ( 0 sélectionné )");
    EXPECT_EQ(TResultsModel::FolderFooterText(0), "0 Fichier(s)");
}

TEST(ResultsModel, SortsFilesWithinEachFolderOnSeveralColumns)
{
    TResultTable t;
    Fill(t, {{"/b/", "c", 2}, {"/b/", "A", 1}, {"/a/", "x", 5}, {"/b/", "b", 2}, {"/a/", "y", 9}});
    TResultsModel m(&t);
    m.sort(TResultsModel::ColFile, Qt::AscendingOrder);
    EXPECT_EQ(Layout(m)[1], " /b/|A,b,c|3 Fichier(s)/5.00");
    // Size descending: equal sizes keep the name order of the previous click.
    m.sort(TResultsModel::ColSize, Qt::DescendingOrder);
    EXPECT_EQ(Layout(m), QStringList({" /a/|y,x|2 Fichier(s)/14.00", " /b/|b,c,A|3 Fichier(s)/5.00"}));
    // The keys survive a rebuild (a new search or a load).
    t.DisableControls();
    t.EnableControls();
    EXPECT_EQ(Layout(m), QStringList({" /a/|y,x|2 Fichier(s)/14.00", " /b/|b,c,A|3 Fichier(s)/5.00"}));
    // A row added while the list is shown goes to its sorted place.
    t.AppendFile(u"/b/", u"big", 3, QDate(), QDate());
    EXPECT_EQ(Layout(m)[1], " /b/|big,b,c,A|4 Fichier(s)/8.00");
    EXPECT_EQ(m.TableRow(m.FileIndex(5)), 5);
}

TEST(ResultsModel, NamesSortInNaturalOrderAndTiesByName)
{
    TResultTable t;
    Fill(t, {{"/a/", "archive_25", 1},
             {"/a/", "archive_9", 1},
             {"/a/", "Archive_10", 2},
             {"/a/", "archive_100", 1},
             {"/a/", "b", 1}});
    TResultsModel m(&t);
    m.sort(TResultsModel::ColFile, Qt::AscendingOrder);
    EXPECT_EQ(Layout(m)[0], " /a/|archive_9,Archive_10,archive_25,archive_100,b|5 Fichier(s)/6.00");
    m.sort(TResultsModel::ColFile, Qt::DescendingOrder);
    EXPECT_EQ(Layout(m)[0], " /a/|b,archive_100,archive_25,Archive_10,archive_9|5 Fichier(s)/6.00");
    // Equal sizes fall back on the names, in their natural order, whatever the previous order.
    for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        m.sort(TResultsModel::ColSize, order);
        EXPECT_EQ(Layout(m)[0], order == Qt::AscendingOrder
                                    ? " /a/|archive_9,archive_25,archive_100,b,Archive_10|5 Fichier(s)/6.00"
                                    : " /a/|Archive_10,archive_9,archive_25,archive_100,b|5 Fichier(s)/6.00");
    }
}

TEST(ResultsModel, FollowsAppendsDeletesAndDetaching)
{
    TResultTable t;
    Fill(t, {{"/m/", "1", 1}, {"/m/", "2", 2}, {"/z/", "3", 3}});
    TResultsModel m(&t);
    // A new folder is inserted at its place, a known one grows.
    Fill(t, {{"/a/", "4", 4}, {"/m/", "5", 5}});
    EXPECT_EQ(Layout(m), QStringList({" /a/|4|1 Fichier(s)/4.00", " /m/|1,2,5|3 Fichier(s)/8.00",
                                      " /z/|3|1 Fichier(s)/3.00"}));
    // Deleting rows: a folder that loses all its files goes, the others lose theirs; later rows move up.
    t.DeleteRows({0, 2, 3});
    EXPECT_EQ(Layout(m), QStringList({" /m/|2,5|2 Fichier(s)/7.00"}));
    EXPECT_EQ(m.TableRow(m.index(1, 0, m.index(0, 0))), 1);
    EXPECT_EQ(Text(m, m.index(1, 0, m.index(0, 0))), t.File(1));
    EXPECT_DOUBLE_EQ(m.TotalSize(), 7);
    // Detached: nothing shown; reattached: everything again.
    t.DisableControls();
    EXPECT_EQ(m.rowCount(), 0);
    Fill(t, {{"/n/", "6", 6}});
    t.EnableControls();
    EXPECT_EQ(Layout(m), QStringList({" /m/|2,5|2 Fichier(s)/7.00", " /n/|6|1 Fichier(s)/6.00"}));
    t.Empty();
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_EQ(m.FileCount(), 0);
}

TEST(ResultsModel, FolderOrderIgnoresCaseThenTellsCasesApart)
{
    // Accents, a folded sharp s, letters outside the basic plane (surrogate pairs), a blank against "/",
    // a prefix: a list rebuilt at once and a list shown while its rows come in give the same order, the
    // order of the case-insensitive compare with the exact text breaking ties.
    QStringList all;
    for (const char16_t* p :
         {u"/b/", u"/É/", u"/a b/", u"/é/", u"/E/", u"/e/", u"/ß/", u"/ẞ/", u"/SS/", u"/\U00010400/",
          u"/\U00010428/", u"/\U00010427/", u"/\uFFFD/", u"/a/", u"/A/", u"/a/x/", u"/a/X/", u"/Z/"})
        all << QString::fromUtf16(p);
    // Pairs after a shared start, where two paths first differ, and before other text.
    for (const char16_t* p : {u"/a\U00010428/", u"/A\U00010400/", u"/\U00010400a/", u"/\U00010428B/",
                              u"/\U00010428/\uFFFD/", u"/b\U00010400/", u"/B\uFFFD/"})
        all << QString::fromUtf16(p);
    // Without the surrogate pairs too: the folders are then ordered by keys of 16-bit units.
    QStringList basic;
    for (const QString& p : all)
        if (std::none_of(p.begin(), p.end(), [](QChar c) { return c.isSurrogate(); })) basic << p;
    for (const QStringList& paths : {all, basic}) {
        SCOPED_TRACE(paths.size());
        QStringList expected = paths;
        std::sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) {
            const int c = QString::compare(a, b, Qt::CaseInsensitive);
            return c != 0 ? c < 0 : a < b;
        });
        for (QString& p : expected)
            p.prepend(u' ');

        auto groups = [](const TResultsModel& m) {
            QStringList out;
            for (int g = 0; g < m.rowCount(); ++g)
                out << m.data(m.index(g, 0)).toString();
            return out;
        };
        TResultTable rebuilt;
        rebuilt.DisableControls();
        for (const QString& p : paths)
            rebuilt.AppendFile(p, u"f", 1, QDate(), QDate());
        TResultsModel atOnce(&rebuilt);
        rebuilt.EnableControls();
        EXPECT_EQ(groups(atOnce), expected);

        TResultTable shown;
        TResultsModel rowByRow(&shown);
        for (const QString& p : paths)
            shown.AppendFile(p, u"f", 1, QDate(), QDate());
        EXPECT_EQ(groups(rowByRow), expected);
    }
}

TEST(ResultsModel, FolderOrderWhateverTheOrderTheFoldersCameIn)
{
    // Folders of a depth-first walk in name order, with names that sort apart from their paths (a blank, a
    // dash, an underscore and capitals around "/"), arriving in walk order, sorted, reversed, shuffled, or
    // as runs in order one after the other: the groups always take the one order.
    QStringList walk;
    const QStringList names = {"a", "A b", "a-c", "a_d", "B", "b0", "b 1", "Ç", "c", "z"};
    for (const QString& x : names) {
        walk << u'/' + x + u'/';
        for (const QString& y : names) {
            walk << u'/' + x + u'/' + y + u'/';
            for (const QString& z : names.mid(0, 4))
                walk << u'/' + x + u'/' + y + u'/' + z + u'/';
        }
    }
    QStringList expected = walk;
    std::sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) {
        const int c = QString::compare(a, b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    QStringList reversed(expected.rbegin(), expected.rend());
    QStringList shuffled = walk;
    std::mt19937 random(7);
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    QStringList runs; // three sorted runs, then a single folder
    for (int k = 0; k < 3; ++k)
        for (qsizetype i = k; i < expected.size() - 1; i += 3)
            runs << expected[i];
    runs << expected.last();
    for (const QStringList& arrival : {walk, expected, reversed, shuffled, runs}) {
        ASSERT_EQ(arrival.size(), expected.size());
        TResultTable t;
        t.DisableControls();
        for (const QString& p : arrival)
            t.AppendFile(p, u"f", 1, QDate(), QDate());
        TResultsModel m(&t);
        t.EnableControls();
        QStringList groups;
        for (int g = 0; g < m.GroupCount(); ++g)
            groups << m.GroupPath(g);
        EXPECT_EQ(groups, expected);
    }
}

TEST(ResultsModel, ManyRowsGroupOnceEach)
{
    TResultTable t;
    t.DisableControls();
    for (int i = 0; i < 20000; ++i)
        t.AppendFile(QStringLiteral("/d%1/").arg(i % 7), QStringLiteral("f%1").arg(i), 1, QDate(), QDate());
    TResultsModel m(&t);
    t.EnableControls();
    ASSERT_EQ(m.GroupCount(), 7);
    int files = 0;
    for (int g = 0; g < 7; ++g)
        files += m.GroupFileCount(g);
    EXPECT_EQ(files, 20000);
    EXPECT_EQ(m.GroupPath(0), "/d0/");
    EXPECT_DOUBLE_EQ(m.TotalSize(), 20000);
}

// ---------------------------------------------------------------------------------------------------
// The request and the found strings

TEST(SearchRequest, MaskText)
{
    const struct
    {
        const char* Typed;
        const char* Masks;
    } cases[] = {{"", "*.*"},
                 {"   ", "*.*"},
                 {".jpg", "*.jpg"},
                 {" .jpg", " .jpg"},
                 {".jpg;.png", "*.jpg;.png"},
                 {"*.txt", "*.txt"},
                 {"a?c", "a?c"},
                 // Plain words are looked for inside the names; masks with a wildcard or a dot stay exact.
                 {"crêpes", "*crêpes*"},
                 {"Thumbs.db", "Thumbs.db"},
                 {"crêpes; gâteau ;*.jpg", "*crêpes*;*gâteau*;*.jpg"},
                 {".jpg;vacances", "*.jpg;*vacances*"},
                 {"Recette crêpes", "*Recette crêpes*"},
                 {"a;;b", "*a*;;*b*"},
                 {"x; ;y", "*x*; ;*y*"}};
    for (const auto& c : cases)
        EXPECT_EQ(SearchMasks(QString::fromUtf8(c.Typed)), QString::fromUtf8(c.Masks)) << c.Typed;
}

TEST(SearchRequest, BuiltFromTheCriteria)
{
    TFileGrep grep;
    SetupWindowGrep(grep);
    EXPECT_FALSE(grep.ThreadedSearch());
    EXPECT_FALSE(grep.CaseSensitiveContent());
    EXPECT_FALSE(grep.InternalFoundList());
    EXPECT_TRUE(grep.ShortDates());
    EXPECT_EQ(grep.ReturnValues(),
              TGrepReturnValues({rvDir, rvFilename, rvSize, rvCreateDate, rvLastModifiedDate}));

    TSearchCriteria c;
    c.Folder = QStringLiteral("/data/photos");
    c.MaskText = QStringLiteral(".jpg");
    c.Recurse = true;
    BuildSearchRequest(c, grep);
    EXPECT_EQ(grep.Dirs(), "/data/photos");
    EXPECT_EQ(grep.FileMasks(), "*.jpg");
    EXPECT_TRUE(grep.RecurseSubDirs());
    EXPECT_EQ(grep.MinSize(), 1);
    EXPECT_EQ(grep.MaxSize(), 0);
    EXPECT_TRUE(grep.LookForDates().isEmpty());
    EXPECT_EQ(grep.Content(), "");

    // Sizes: the number is kilobytes; 0 or unchecked leaves only "not empty".
    const struct
    {
        bool Checked;
        qint64 Number;
        int Bound;
        qint64 Min, Max;
    } sizes[] = {
        {true, 100, 0, 1, 102400}, {true, 100, 1, 102400, 0}, {true, 0, 0, 1, 0}, {false, 100, 0, 1, 0}};
    for (const auto& s : sizes) {
        c.SizeChecked = s.Checked;
        c.SizeNumber = s.Number;
        c.SizeBound = s.Bound;
        BuildSearchRequest(c, grep);
        EXPECT_EQ(grep.MinSize(), s.Min) << s.Number << ' ' << s.Bound;
        EXPECT_EQ(grep.MaxSize(), s.Max) << s.Number << ' ' << s.Bound;
    }

    // A creation bound after one day and a modification bound before another apply together.
    c.CreaChecked = true;
    c.CreaMode = 2;
    c.CreaDay = QDate(2020, 6, 1);
    c.ModifChecked = true;
    c.ModifMode = 1;
    c.ModifDay = QDate(2021, 2, 3);
    c.ContentChecked = true;
    c.ContentText = QStringLiteral(" Hello World ");
    c.Recurse = false;
    BuildSearchRequest(c, grep);
    EXPECT_EQ(grep.LookForDates(), TGrepLookFors({lfCreateAfter, lfModifiedBefore}));
    EXPECT_EQ(grep.CreatedAfter().DateTime(), QDateTime(QDate(2020, 6, 1), QTime(0, 0)));
    EXPECT_EQ(grep.ModifiedBefore().DateTime(), QDateTime(QDate(2021, 2, 3), QTime(0, 0)));
    EXPECT_EQ(grep.Content(), " Hello World ");
    EXPECT_FALSE(grep.RecurseSubDirs());
    EXPECT_FALSE(grep.SearchDocuments());
    EXPECT_FALSE(grep.IgnoreAccents());
    // The two content options are taken as they are, each on its own.
    for (const auto& [docs, accents] : {std::pair{true, false}, std::pair{false, true}, std::pair{false, false}}) {
        c.SearchDocuments = docs;
        c.IgnoreAccents = accents;
        BuildSearchRequest(c, grep);
        EXPECT_EQ(grep.SearchDocuments(), docs);
        EXPECT_EQ(grep.IgnoreAccents(), accents);
    }

    // The other two bounds, and the criteria dropped again by the next request.
    c.CreaMode = 1;
    c.ModifMode = 2;
    BuildSearchRequest(c, grep);
    EXPECT_EQ(grep.LookForDates(), TGrepLookFors({lfCreateBefore, lfModifiedAfter}));
    c.CreaChecked = false;
    c.ModifMode = 0;
    c.ContentText = QStringLiteral("   ");
    BuildSearchRequest(c, grep);
    EXPECT_TRUE(grep.LookForDates().isEmpty());
    EXPECT_EQ(grep.Content(), "");
}

TEST(SearchRequest, FoundStringsBecomeRows)
{
    const struct
    {
        const char* Found;
        bool Ok;
        const char* Path;
        const char* File;
        qint64 Size;
    } cases[] = {
        {"/a/b/;c.txt;1536;31/05/2009;01/06/2009;", true, "/a/b/", "c.txt", 1536},
        {"/a;b/;c;d.txt;2560;31/05/2009;01/06/2009;", true, "/a;b/", "c;d.txt", 2560},
        {"/a/;;x;;5;31/05/2009;01/06/2009;", true, "/a/", ";x;", 5},
        {"/a/;c.txt;big;31/05/2009;01/06/2009;", true, "/a/", "c.txt", 0},
        {"/a/;c.txt;007;31/05/2009;01/06/2009;", true, "/a/", "c.txt", 7},
        {"/a/;c.txt;-12;31/05/2009;01/06/2009;", true, "/a/", "c.txt", -12},
        {"/a/;c.txt;9876543210123;31/05/2009;01/06/2009;", true, "/a/", "c.txt", 9876543210123},
        {"/a/;c.txt;;31/05/2009;01/06/2009;", true, "/a/", "c.txt", 0},
        {"/a/;c.txt;1;2;", false, "", "", 0},
        {"/a/;c.txt;1;31/05/2009;01/06/2009", false, "", "", 0},
        {"nofolder;1;31/05/2009;01/06/2009;", false, "", "", 0},
    };
    for (const auto& c : cases) {
        TFoundFields f;
        const QString found = QString::fromUtf8(c.Found);
        ASSERT_EQ(SplitFoundString(found, f), c.Ok) << c.Found;
        if (!c.Ok) continue;
        EXPECT_EQ(f.Path.toString(), QString::fromUtf8(c.Path)) << c.Found;
        EXPECT_EQ(f.File.toString(), QString::fromUtf8(c.File)) << c.Found;
        EXPECT_EQ(f.SizeBytes, c.Size) << c.Found;
    }

    TResultTable t;
    EXPECT_EQ(AppendFoundString(t, u"/x/;a;b.txt;1536;31/05/2009;not a date;"), 0);
    EXPECT_EQ(AppendFoundString(t, u"garbage"), -1);
    ASSERT_EQ(t.RecordCount(), 1);
    EXPECT_EQ(t.Path(0), "/x/");
    EXPECT_EQ(t.File(0), "a;b.txt");
    EXPECT_DOUBLE_EQ(t.Size(0), 1.5);
    EXPECT_EQ(t.Created(0), QDate(2009, 5, 31));
    EXPECT_FALSE(t.Modified(0).isValid());

    // The same date texts one row after the other, then under other regional settings: each row reads
    // its days with the settings in force.
    const TFormatSettings saved = FormatSettings();
    TFormatSettings dayFirst;
    dayFirst.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    TFormatSettings monthFirst = dayFirst;
    monthFirst.ShortDateFormat = QStringLiteral("mm/dd/yyyy");
    TResultTable days;
    SetFormatSettings(dayFirst);
    AppendFoundString(days, u"/x/;a;1;01/02/2009;03/04/2009;");
    AppendFoundString(days, u"/x/;b;1;01/02/2009;03/04/2009;");
    SetFormatSettings(monthFirst);
    AppendFoundString(days, u"/x/;c;1;01/02/2009;03/04/2009;");
    SetFormatSettings(saved);
    ASSERT_EQ(days.RecordCount(), 3);
    EXPECT_EQ(days.Created(1), QDate(2009, 2, 1));
    EXPECT_EQ(days.Modified(1), QDate(2009, 4, 3));
    EXPECT_EQ(days.Created(2), QDate(2009, 1, 2));
    EXPECT_EQ(days.Modified(2), QDate(2009, 3, 4));
}
