/*
 * Exercises TFileGrep, the recursive file search, end to end on temporary trees. It covers walk
 * order and events, mask lists, filters on size, attributes and dates, content matching, the
 * fields of found strings, links, pseudo file systems, trash folders, odd names, vanishing
 * entries, cancelling, handler exceptions and the threaded start. Most tests build a TTree, call
 * Prepare for a synchronous run and change one group of settings. They then compare FoundList or
 * the events TRecorder logs against expected lists, with the root shown as <root>. Some call
 * TWalkGuard, IsMountTop or CreationTimeMs directly for cases a plain tree cannot produce.
 */
#include "DateText.h"
#include "EnvSet.h"
#include "FileGrep.h"
#include "FileNames.h"
#include "search_fixture.h"
#include "WalkGuard.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A component set up for a plain synchronous run over the tree.
void Prepare(TFileGrep& g, const TTree& t, const QString& masks)
{
    // Synchronous, so Start returns only after the whole walk and the test can read FoundList
    // right away.
    g.SetThreadedSearch(false);
    g.SetDirs(t.Root());
    g.SetFileMasks(masks);
}

// The handles this process has open.
int OpenHandles()
{
    // Counts are only ever compared with one another, all taken the same way, so any descriptor
    // used by the listing itself does not affect the result.
    return int(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

// Keeps the second field of each found string, which is the name in the default folder;name;
// layout.
QStringList Names(const QStringList& found)
{
    QStringList names;
    for (const QString& f : found)
        names << f.section(QLatin1Char(';'), 1, 1);
    return names;
}

} // namespace

TEST(FileGrep, InitialValues)
{
    TFileGrep g;
    EXPECT_TRUE(g.Dirs().isEmpty());
    EXPECT_TRUE(g.FileMasks().isEmpty());
    EXPECT_TRUE(g.RecurseSubDirs());
    EXPECT_EQ(g.Attributes(), TFileGrepAttributes({fmAnyfile}));
    EXPECT_EQ(g.MinSize(), 0);
    EXPECT_EQ(g.MaxSize(), 0);
    EXPECT_TRUE(g.LookForDates().isEmpty());
    EXPECT_EQ(g.CreatedAfter().DateTime(), QDateTime(QDate(1990, 1, 1), QTime(0, 0)));
    EXPECT_EQ(g.ModifiedBefore().DateTime(), QDateTime(QDate(1990, 1, 1), QTime(0, 0)));
    EXPECT_TRUE(g.Content().isEmpty());
    EXPECT_TRUE(g.CaseSensitiveContent());
    EXPECT_EQ(g.ReturnValues(), TGrepReturnValues({rvDir, rvFilename}));
    EXPECT_EQ(g.ReturnDelimiter(), QLatin1Char(';'));
    EXPECT_FALSE(g.ShortDates());
    EXPECT_TRUE(g.InternalFoundList());
    EXPECT_EQ(g.OutStringList(), nullptr);
    EXPECT_TRUE(g.ThreadedSearch());
    EXPECT_EQ(g.ThreadPriority(), tpIdle);

    // The date bounds are written by copying.
    TGrepDateTime d;
    d.SetDateTime(QDateTime(QDate(2020, 5, 6), QTime(7, 8, 9)));
    g.SetCreatedBefore(d);
    d.SetYear(1999);
    // Second() also reads 9, so the time part of the bound was copied along with the date.
    EXPECT_EQ(g.CreatedBefore().Year(), 2020);
    EXPECT_EQ(g.CreatedBefore().Second(), 9);
}

TEST(FileGrep, WalkOrderAndEvents)
{
    TTree t;
    t.File(QStringLiteral("b.txt"), "1");
    t.File(QStringLiteral("A.txt"), "1");
    t.File(QStringLiteral("Y/y.txt"), "1");
    t.File(QStringLiteral("X/deep/d.txt"), "1");
    t.Dir(QStringLiteral("Z"));
    t.File(QStringLiteral("note.md"), "1");
    TFileGrep g;
    // Each mask gives its own pass over a folder, in mask order, so a file matching both masks is
    // found twice.
    Prepare(g, t, QStringLiteral("*.txt;*"));
    TRecorder r(g, t.Root());
    g.Start();
    // Entries come in case-insensitive name order (A.txt, b.txt, note.md, X). Each gets a FILE
    // event when the mask matches it and FOUND when it passes the filters. Subfolders are walked
    // after both passes over their parent; Z, being empty, shows only its dot entries.
    const QStringList expected = {
        "DIR <root>/",
        // first mask
        "FILE A.txt", "FOUND <root>/;A.txt;", "FILE b.txt", "FOUND <root>/;b.txt;",
        // second mask: "." and ".." first, never found; folders found
        "FILE .", "FILE ..", "FILE A.txt", "FOUND <root>/;A.txt;", "FILE b.txt", "FOUND <root>/;b.txt;",
        "FILE note.md", "FOUND <root>/;note.md;", "FILE X", "FOUND <root>/;X;", "FILE Y", "FOUND <root>/;Y;",
        "FILE Z", "FOUND <root>/;Z;",
        // subfolders depth first
        "DIR <root>/X/", "FILE .", "FILE ..", "FILE deep", "FOUND <root>/X/;deep;", "DIR <root>/X/deep/",
        "FILE d.txt", "FOUND <root>/X/deep/;d.txt;", "FILE .", "FILE ..", "FILE d.txt",
        "FOUND <root>/X/deep/;d.txt;", "DIR <root>/Y/", "FILE y.txt", "FOUND <root>/Y/;y.txt;", "FILE .",
        "FILE ..", "FILE y.txt", "FOUND <root>/Y/;y.txt;", "DIR <root>/Z/", "FILE .", "FILE ..", "FINISHED",
        "END"};
    EXPECT_EQ(r.Events, expected);
    // The component's own list and the strings handed to OnFound agree once the root is written as
    // <root>.
    EXPECT_EQ(QStringList(g.FoundList()).replaceInStrings(t.Root(), QStringLiteral("<root>")), r.Found());
    EXPECT_FALSE(g.Running());
}

TEST(FileGrep, MaskLists)
{
    TTree t;
    t.File(QStringLiteral("a.txt"));
    t.File(QStringLiteral(" b.txt"));
    t.File(QStringLiteral("c.TXT"));
    t.File(QStringLiteral("d.doc"));
    struct Case
    {
        const char* masks;
        QStringList names;
    };
    // Matching ignores case, since c.TXT matches *.txt; '*.*' matches all four names, each of
    // which holds a dot.
    const Case cases[] = {
        {"*.txt", {" b.txt", "a.txt", "c.TXT"}},
        {"*.txt;*.txt", {" b.txt", "a.txt", "c.TXT", " b.txt", "a.txt", "c.TXT"}}, // found twice
        {"*.doc;", {"d.doc"}},                                                     // empty last mask: nothing
        {" *.txt", {" b.txt"}},                                                    // the leading space counts
        {"", {}},
        {"*.*", {" b.txt", "a.txt", "c.TXT", "d.doc"}},
    };
    for (const Case& c : cases) {
        TFileGrep g;
        Prepare(g, t, QString::fromUtf8(c.masks));
        g.Start();
        EXPECT_EQ(Names(g.FoundList()), c.names) << "masks '" << c.masks << "'";
    }
}

TEST(FileGrep, SizeBounds)
{
    TTree t;
    t.File(QStringLiteral("empty"));
    t.File(QStringLiteral("ten"), QByteArray(10, 'x'));
    t.File(QStringLiteral("twenty"), QByteArray(20, 'x'));
    t.Dir(QStringLiteral("sub"));
    // A sparse file beyond 4 GiB: sizes are 64-bit.
    const QString big = t.Root() + QStringLiteral("/big");
    {
        // Resizing a new file extends it without writing data, so this file over 5 GiB uses almost
        // no disk where the file system supports sparse files.
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(5LL * 1024 * 1024 * 1024 + 3));
    }
    struct Case
    {
        qint64 min, max;
        QStringList names;
    };
    // Folders pass size tests as if they were empty files: any nonzero minimum drops them and
    // 'sub', while a maximum of 0 sets no upper bound. The 5 GiB row shows that sizes above 32
    // bits compare correctly.
    const Case cases[] = {
        {0, 0, {"big", "empty", "sub", "ten", "twenty"}},
        {1, 0, {"big", "ten", "twenty"}}, // no empty files, no folders
        {10, 20, {"ten", "twenty"}},      // both bounds inclusive
        {11, 19, {}},
        {0, 10, {"empty", "sub", "ten"}},
        {5LL * 1024 * 1024 * 1024, 0, {"big"}},
    };
    for (const Case& c : cases) {
        TFileGrep g;
        Prepare(g, t, QStringLiteral("*"));
        g.SetRecurseSubDirs(false);
        g.SetMinSize(c.min);
        g.SetMaxSize(c.max);
        g.Start();
        EXPECT_EQ(Names(g.FoundList()), c.names) << c.min << ".." << c.max;
    }
    TFileGrep g;
    Prepare(g, t, QStringLiteral("big"));
    g.SetReturnValues({rvFilename, rvSize});
    g.Start();
    // 5 × 1073741824 + 3 = 5368709123, printed in full in the size field.
    EXPECT_EQ(g.FoundList(), QStringList{QStringLiteral("big;5368709123;")});
}

TEST(FileGrep, AttributeFilterAndLetters)
{
    TTree t;
    t.File(QStringLiteral("plain"));
    t.File(QStringLiteral(".hidden"));
    t.Dir(QStringLiteral(".hiddendir"));
    t.Dir(QStringLiteral("dir"));
    const QString ro = t.File(QStringLiteral("readonly"));
    // Mode 0444 is what the 'r' letter in the rows below relies on.
    chmod(ro.toUtf8().constData(), 0444);
    // A FIFO is neither a regular file nor a folder; the rows show it with the letter 's'.
    ASSERT_EQ(mkfifo((t.Root() + QStringLiteral("/pipe")).toUtf8().constData(), 0644), 0);
    struct Case
    {
        TFileGrepAttributes attrs;
        QStringList found; // name;letters
    };
    // Letters: r read-only, a regular file, s other kinds such as the pipe, d folder, h hidden
    // (the name starts with a dot). With fmAnyfile or nothing requested every entry passes;
    // otherwise an entry needs every requested attribute, so hidden plus archive keeps only
    // .hidden.
    const Case cases[] = {
        {{fmAnyfile}, {".hidden;ah", ".hiddendir;dh", "dir;d", "pipe;s", "plain;a", "readonly;ra"}},
        {{fmHidden}, {".hidden;ah", ".hiddendir;dh"}}, // folders included
        {{fmHidden, fmAnyfile}, {".hidden;ah", ".hiddendir;dh", "dir;d", "pipe;s", "plain;a", "readonly;ra"}},
        {{},
         {".hidden;ah", ".hiddendir;dh", "dir;d", "pipe;s", "plain;a", "readonly;ra"}}, // requests nothing
        {{fmArchive}, {".hidden;ah", "plain;a", "readonly;ra"}},
        {{fmReadOnly, fmArchive}, {"readonly;ra"}},
        {{fmSystem}, {"pipe;s"}},
        {{fmHidden, fmArchive}, {".hidden;ah"}},
    };
    for (const Case& c : cases) {
        TFileGrep g;
        Prepare(g, t, QStringLiteral("*"));
        g.SetRecurseSubDirs(false);
        g.SetAttributes(c.attrs);
        g.SetReturnValues({rvAttr, rvFilename});
        g.Start();
        EXPECT_EQ(g.FoundList(), c.found) << "attributes " << c.attrs.bits();
    }
}

TEST(FileGrep, DateBoundsAtMidnight)
{
    TTree t;
    const QDate day(2021, 6, 15);
    t.File(QStringLiteral("at-midnight"));
    // The stamps sit at the first moment of 15 June, one second after, one millisecond before, and
    // late that evening.
    t.Touch(QStringLiteral("at-midnight"), QDateTime(day, QTime(0, 0, 0, 0)));
    t.File(QStringLiteral("one-second-later"));
    t.Touch(QStringLiteral("one-second-later"), QDateTime(day, QTime(0, 0, 1)));
    t.File(QStringLiteral("day-before"));
    t.Touch(QStringLiteral("day-before"), QDateTime(day.addDays(-1), QTime(23, 59, 59, 999)));
    t.File(QStringLiteral("evening"));
    t.Touch(QStringLiteral("evening"), QDateTime(day, QTime(23, 59, 59)));
    struct Case
    {
        TGrepLookFors look;
        QDateTime after, before;
        QStringList names;
    };
    const QDateTime midnight(day, QTime(0, 0));
    const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
    // Both bounds are inclusive, so a file stamped exactly at midnight passes Before and After
    // alike, and asking for both at midnight keeps only that file. A bound whose flag is not in
    // the lookFor set is ignored.
    const Case cases[] = {
        {{lfModifiedBefore}, {}, midnight, {"at-midnight", "day-before"}},
        {{lfModifiedAfter}, midnight, {}, {"at-midnight", "evening", "one-second-later"}},
        {{lfModifiedAfter, lfModifiedBefore}, midnight, midnight, {"at-midnight"}},
        {{lfModifiedAfter},
         zero,
         {},
         {"at-midnight", "day-before", "evening", "one-second-later"}}, // 0: no test
        {{},
         midnight,
         midnight,
         {"at-midnight", "day-before", "evening", "one-second-later"}}, // not looked for
        {{lfAccessedBefore}, {}, midnight, {"at-midnight", "day-before"}},
    };
    for (const Case& c : cases) {
        TFileGrep g;
        Prepare(g, t, QStringLiteral("*"));
        g.SetLookForDates(c.look);
        // The modified and accessed bounds get the same values; only the flags in 'look' decide
        // which test applies.
        if (c.after.isValid()) {
            g.SetModifiedAfter(TGrepDateTime(c.after));
            g.SetAccessedAfter(TGrepDateTime(c.after));
        }
        if (c.before.isValid()) {
            g.SetModifiedBefore(TGrepDateTime(c.before));
            g.SetAccessedBefore(TGrepDateTime(c.before));
        }
        g.Start();
        EXPECT_EQ(Names(g.FoundList()), c.names) << "look " << c.look.bits();
    }
}

TEST(FileGrep, CreationBoundUsesTheBirthTime)
{
    TTree t;
    t.File(QStringLiteral("new"));
    // The modification time says 2001, the birth time (or, without one, that same 2001) decides.
    t.Touch(QStringLiteral("new"), QDateTime(QDate(2001, 1, 1), QTime(12, 0)));
    struct statx sx;
    // The file was just created, so a reported birth time is within the last day and the file is
    // found. Without one, the 2001 modification time decides and the file is missed.
    const bool hasBirth =
        statx(AT_FDCWD, (t.Root() + "/new").toUtf8().constData(), 0, STATX_BTIME, &sx) == 0 &&
        (sx.stx_mask & STATX_BTIME);
    TFileGrep g;
    Prepare(g, t, QStringLiteral("new"));
    g.SetLookForDates({lfCreateAfter});
    g.SetCreatedAfter(TGrepDateTime(QDateTime::currentDateTime().addDays(-1)));
    g.Start();
    EXPECT_EQ(g.FoundList().size(), hasBirth ? 1 : 0);
}

TEST(FileGrep, FoldersAndContent)
{
    TTree t;
    // A folder whose name matches the text mask, to see how folders behave once content is
    // searched.
    t.Dir(QStringLiteral("match.txt"));
    t.File(QStringLiteral("yes.txt"), "one needle here");
    t.File(QStringLiteral("no.txt"), "nothing");
    t.File(QStringLiteral("upper.txt"), "NEEDLE");
    t.File(QStringLiteral("empty.txt"));
    struct Case
    {
        const char* content;
        bool caseSensitive;
        QStringList names;
    };
    // An empty content text turns the content test off, so even empty.txt is found; without case
    // sensitivity 'nEEdle' matches the upper-case NEEDLE.
    const Case cases[] = {
        {"", true, {"empty.txt", "match.txt", "no.txt", "upper.txt", "yes.txt"}},
        {"needle", true, {"yes.txt"}}, // the folder is never found with a content text
        {"needle", false, {"upper.txt", "yes.txt"}},
        {"nEEdle", false, {"upper.txt", "yes.txt"}},
    };
    for (const Case& c : cases) {
        TFileGrep g;
        Prepare(g, t, QStringLiteral("*.txt"));
        g.SetContent(QString::fromUtf8(c.content));
        g.SetCaseSensitiveContent(c.caseSensitive);
        g.Start();
        EXPECT_EQ(Names(g.FoundList()), c.names) << c.content;
    }
}

TEST(FileGrep, FoundStringFields)
{
    TTree t;
    t.File(QStringLiteral("sub/f.txt"), "12345");
    t.Touch(QStringLiteral("sub/f.txt"), QDateTime(QDate(2003, 4, 5), QTime(6, 7, 8)));
    const TFormatSettings saved = FormatSettings();
    TFormatSettings fs = saved;
    fs.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    fs.LongDateFormat = QStringLiteral("yyyy-mm-dd hh:nn:ss");
    fs.DateSeparator = QLatin1Char('/');
    SetFormatSettings(fs);
    struct Case
    {
        QString dirs;
        TGrepReturnValues rv;
        bool shortDates;
        QChar delim;
        QString found;
    };
    const QString sub = t.Root() + QStringLiteral("/sub/");
    // Fields always appear as folder, name, size, date, attribute, whatever order the set lists
    // them in. Each is followed by the delimiter except the attribute letters, which come last
    // with none after them. The folder ends in a slash whether the start had one or not, and an
    // empty set gives an empty string.
    const Case cases[] = {
        {t.Root(), {rvDir, rvFilename}, false, ';', sub + ";f.txt;"},
        {t.Root() + "/", {rvDir, rvFilename}, false, ';', sub + ";f.txt;"},
        {t.Root() + "/sub", {rvDir, rvFilename}, false, ';', sub + ";f.txt;"},
        {t.Root(), {rvAttr, rvFilename}, false, ';', "f.txt;a"},
        {t.Root(), {rvLastModifiedDate, rvSize, rvFilename, rvDir}, true, '|', sub + "|f.txt|5|05/04/2003|"},
        {t.Root(), {rvLastModifiedDate, rvAttr}, false, ';', "2003-04-05 06:07:08;a"},
        {t.Root(), {}, false, ';', ""},
    };
    for (const Case& c : cases) {
        TFileGrep g;
        Prepare(g, t, QStringLiteral("f.txt"));
        g.SetDirs(c.dirs);
        g.SetReturnValues(c.rv);
        g.SetShortDates(c.shortDates);
        g.SetReturnDelimiter(c.delim);
        g.Start();
        EXPECT_EQ(g.FoundList(), QStringList{c.found});
    }
    SetFormatSettings(saved);
}

TEST(FileGrep, FoundFactsAreTheFactsOfTheFoundStringDuringOnFoundOnly)
{
    TTree t;
    t.File(QStringLiteral("sub/a;b.txt"), "12345");
    t.Touch(QStringLiteral("sub/a;b.txt"), QDateTime(QDate(2003, 4, 5), QTime(6, 7, 8, 9)));
    t.File(QStringLiteral("sub/été.txt"), QByteArray(3000, 'x'));
    QFile::setPermissions(t.Root() + QStringLiteral("/sub/été.txt"), QFileDevice::ReadOwner);
    t.Dir(QStringLiteral("sub/.folder"));
    const TFormatSettings saved = FormatSettings();
    TFormatSettings fs = saved;
    fs.LongDateFormat = QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz");
    SetFormatSettings(fs);
    TFileGrep g;
    Prepare(g, t, QStringLiteral("*"));
    g.SetReturnValues(
        {rvDir, rvFilename, rvSize, rvCreateDate, rvLastAccessDate, rvLastModifiedDate, rvAttr});
    g.SetReturnDelimiter(u'|');
    // Each found string written again from the facts handed over with it; null at every other event.
    QStringList fromFacts;
    bool elsewhere = false;
    // Any non-null FoundFacts at these other events sets elsewhere, which must stay false.
    g.OnDirChange = [&](TFileGrep* s, const QString&) { elsewhere = elsewhere || s->FoundFacts(); };
    g.OnFileChange = [&](TFileGrep* s, const QString&) { elsewhere = elsewhere || s->FoundFacts(); };
    g.OnEnd = [&](TFileGrep* s) { elsewhere = elsewhere || s->FoundFacts(); };
    g.OnFound = [&](TFileGrep* s, const QString&) {
        const TFoundFacts* f = s->FoundFacts();
        if (!f) {
            fromFacts << QStringLiteral("no facts");
            return;
        }
        // Dates are formatted from the millisecond counts in local time with the same long format,
        // so the rebuilt string matches only if the facts carry the exact times in the found
        // string, milliseconds included.
        auto date = [&](qint64 ms) {
            return FormatDateTime(fs.LongDateFormat, QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime));
        };
        QString attr;
        // Rebuilds the letters in the order r, a, s, v, d, h, the order the found strings show
        // (ra, dh, ah).
        for (const auto& [bit, letter] : {std::pair{faReadOnly, 'r'},
                                          {faArchive, 'a'},
                                          {faSysFile, 's'},
                                          {faVolumeID, 'v'},
                                          {faDirectory, 'd'},
                                          {faHidden, 'h'}})
            if (f->Attributes & bit) attr += QLatin1Char(letter);
        fromFacts << f->Dir.toString() + u'|' + f->Name.toString() + u'|' + QString::number(f->Size) + u'|' +
                         date(f->CreatedMs) + u'|' + date(f->AccessedMs) + u'|' + date(f->ModifiedMs) + u'|' +
                         attr;
    };
    g.Start();
    SetFormatSettings(saved);
    // The folder "sub", the hidden folder, then the two files, read-only one included.
    ASSERT_EQ(g.FoundList().size(), 4);
    EXPECT_EQ(fromFacts, g.FoundList());
    EXPECT_TRUE(g.FoundList()[0].endsWith(QStringLiteral("|d")));
    EXPECT_TRUE(g.FoundList()[1].endsWith(QStringLiteral("|dh")));
    // The ';' inside the name is kept as written, and the delimiter here is '|'.
    EXPECT_TRUE(g.FoundList()[2].startsWith(t.Root() + QStringLiteral("/sub/|a;b.txt|5|")));
    // The .009 shows that the milliseconds of the modification time reach the found string.
    EXPECT_TRUE(g.FoundList()[2].endsWith(QStringLiteral("|2003-04-05 06:07:08.009|a")));
    EXPECT_TRUE(g.FoundList()[3].contains(QStringLiteral("|été.txt|3000|")));
    if (!RunningAsRoot()) {
        EXPECT_TRUE(g.FoundList()[3].endsWith(QStringLiteral("|ra")));
    }
    EXPECT_FALSE(elsewhere);
    EXPECT_EQ(g.FoundFacts(), nullptr);
    // Withdrawn too when the handler throws.
    g.OnFound = [](TFileGrep*, const QString&) { throw std::runtime_error("handler failed"); };
    EXPECT_THROW(g.Start(), std::runtime_error);
    EXPECT_EQ(g.FoundFacts(), nullptr);
}

TEST(FileGrep, DateTextsOfManyFilesAtTheEdgesOfDays)
{
    // One search over files dated at the first and last moments of neighbouring local days (and a day
    // decades away, sharing a slot of the day texts kept by the walk): each file gets its own day's text,
    // with a pattern that shows only the day and with one that shows the time too.
    TTree t;
    QList<QDateTime> dates;
    for (int d = 0; d < 6; ++d) {
        // Six days from 26 March 2021, each with four stamps: midnight, one millisecond later,
        // noon and the last millisecond. Any date text reused across a day boundary would show as
        // a neighbouring day's date.
        const QDate day = QDate(2021, 3, 26).addDays(d); // over the spring clock change of many zones
        dates << QDateTime(day, QTime(0, 0)) << QDateTime(day, QTime(0, 0, 0, 1))
              << QDateTime(day, QTime(12, 0)) << QDateTime(day, QTime(23, 59, 59, 999));
    }
    dates << QDateTime(QDate(1957, 3, 26), QTime(23, 59, 59))
          << QDateTime(QDate(2021, 3, 26).addDays(64), QTime(1, 0));
    for (int i = 0; i < dates.size(); ++i) {
        // Two-digit numbers (f00 to f25 for the 26 dates) keep name order equal to index order, so
        // the expected list can be built in index order.
        const QString name = QStringLiteral("f%1.txt").arg(i, 2, 10, QLatin1Char('0'));
        t.File(name);
        t.Touch(name, dates.at(i));
    }
    const TFormatSettings saved = FormatSettings();
    TFormatSettings fs = saved;
    fs.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    fs.LongDateFormat = QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz");
    SetFormatSettings(fs);
    // Zones written out in full (no zone database needed): none, one an hour east with its clock change
    // at 2:00, one five hours west with its clock change at midnight.
    const QByteArray savedZone = qgetenv("TZ");
    for (const char* zone : {"UTC0", "CET-1CEST,M3.5.0,M10.5.0/3", "CST5CDT,M3.2.0/0,M11.1.0/1"})
        for (bool shortDates : {true, false}) {
            qputenv("TZ", zone);
            // tzset makes the C library read the new TZ before the run starts.
            tzset();
            TFileGrep g;
            Prepare(g, t, QStringLiteral("*.txt"));
            g.SetReturnValues({rvFilename, rvLastModifiedDate});
            g.SetShortDates(shortDates);
            g.Start();
            QStringList expected;
            for (int i = 0; i < dates.size(); ++i) {
                // The expected text comes from QFileInfo's own modification time through the same
                // formatter, so the file system's timestamp precision cannot make the two
                // disagree.
                const QDateTime onDisk =
                    QFileInfo(t.Root() + QStringLiteral("/f%1.txt").arg(i, 2, 10, QLatin1Char('0')))
                        .lastModified();
                expected << QStringLiteral("f%1.txt;").arg(i, 2, 10, QLatin1Char('0')) +
                                FormatDateTime(shortDates ? fs.ShortDateFormat : fs.LongDateFormat, onDisk) +
                                QLatin1Char(';');
            }
            EXPECT_EQ(g.FoundList(), expected)
                << (shortDates ? "short dates" : "long dates") << " in " << zone;
        }
    // A TZ that was absent before is removed again rather than set to an empty value.
    if (savedZone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", savedZone);
    tzset();
    SetFormatSettings(saved);
}

TEST(FileGrep, SeveralStartingFoldersMissingAndBlankOnes)
{
    TTree t;
    t.File(QStringLiteral("a/1.txt"));
    t.File(QStringLiteral("b/2.txt"));
    TFileGrep g;
    Prepare(g, t, QStringLiteral("*.txt"));
    // The start list is split on ';': b, then a missing folder, an empty entry, a, and a trailing
    // empty entry. The missing folder still gets its DIR event; the empty entries get none.
    g.SetDirs(t.Root() + "/b;" + t.Root() + "/missing;;" + t.Root() + "/a;");
    TRecorder r(g, t.Root(), false);
    g.Start();
    EXPECT_EQ(r.Events, QStringList({"DIR <root>/b/", "FOUND <root>/b/;2.txt;", "DIR <root>/missing/",
                                     "DIR <root>/a/", "FOUND <root>/a/;1.txt;", "FINISHED", "END"}));
}

TEST(FileGrep, LinkedFoldersAreWalkedWithACycleGuard)
{
    TTree t;
    t.File(QStringLiteral("real/in.txt"));
    t.File(QStringLiteral("top/t.txt"));
    ASSERT_EQ(symlink("../real", (t.Root() + "/top/link").toUtf8().constData()), 0);
    ASSERT_EQ(symlink("..", (t.Root() + "/top/up").toUtf8().constData()), 0); // a cycle
    ASSERT_EQ(symlink("nowhere", (t.Root() + "/top/dangling.txt").toUtf8().constData()), 0);
    TFileGrep g;
    Prepare(g, t, QStringLiteral("*.txt"));
    g.SetDirs(t.Root() + "/top");
    g.SetReturnValues({rvDir, rvFilename, rvAttr});
    TRecorder r(g, t.Root(), false);
    g.Start();
    // The dangling link matches the mask and is found with no attribute letters, while the folder
    // link 'link' is walked under its own path.
    EXPECT_EQ(r.Events,
              QStringList({"DIR <root>/top/", "FOUND <root>/top/;dangling.txt;", "FOUND <root>/top/;t.txt;a",
                           "DIR <root>/top/link/", "FOUND <root>/top/link/;in.txt;a",
                           // "up" leads to the root folder: its "top" is the starting folder and
                           // its "real" was walked through "link"
                           "DIR <root>/top/up/", "FINISHED", "END"}));
}

TEST(FileGrep, EveryFileIsFoundOnceWhateverTheLinks)
{
    TTree t;
    t.File(QStringLiteral("start/a.txt"));
    t.File(QStringLiteral("start/sub/s.txt"));
    t.File(QStringLiteral("out/o.txt"));
    t.File(QStringLiteral("out/deep/d.txt"));
    t.File(QStringLiteral("other/x.txt"));
    const struct
    {
        const char* name;
        const char* target;
    } links[] = {
        {"start/in", "sub"},           // inside the starting folder: walked under its own path
        {"start/self", "."},           // the starting folder itself
        {"start/l1", "../out"},        // outside: walked once
        {"start/l2", "../out"},        // a second link to the same folder
        {"start/l3", "../out/deep"},   // a folder already walked through l1
        {"start/up", ".."},            // an ancestor: its "start" and "out" are walked already
        {"start/sys", "/proc"},        // a pseudo file system
        {"other/back", "../start/sub"} // into a starting folder given later
    };
    for (const auto& l : links)
        ASSERT_EQ(symlink(l.target, (t.Root() + "/" + l.name).toUtf8().constData()), 0) << l.name;
    TFileGrep g;
    // 'cpuinfo' would match a file in /proc, so the expected list shows that the link to /proc is
    // not entered.
    Prepare(g, t, QStringLiteral("*.txt;cpuinfo"));
    g.SetDirs(t.Root() + "/start;" + t.Root() + "/other");
    g.SetReturnValues({rvDir, rvFilename});
    TRecorder r(g, t.Root(), false);
    g.Start();
    // Each real file appears once, under the first path that reached it. Out's files come through
    // l1, and s.txt comes under start/sub even though 'in' sorts before it; other/back is not
    // entered, since start/sub was walked already.
    EXPECT_EQ(r.Found(),
              QStringList({"<root>/start/;a.txt;", "<root>/start/l1/;o.txt;", "<root>/start/l1/deep/;d.txt;",
                           "<root>/start/sub/;s.txt;", "<root>/other/;x.txt;"}));
    EXPECT_FALSE(r.Events.contains(QStringLiteral("DIR <root>/start/sys/")));
}

TEST(FileGrep, PseudoFileSystemsAreWalkedOnlyWhenTheSearchStartsInOne)
{
    // A start inside /proc walks its subfolders.
    TFileGrep g;
    g.SetThreadedSearch(false);
    // ostype is a standard entry of /proc/sys/kernel, so the single expected name does not depend
    // on the machine.
    g.SetDirs(QStringLiteral("/proc/sys/kernel"));
    g.SetFileMasks(QStringLiteral("ostype"));
    g.SetReturnValues({rvFilename});
    g.Start();
    EXPECT_EQ(g.FoundList(), QStringList{QStringLiteral("ostype;")});
    // A mount of a pseudo file system below a plain starting folder is not entered; below a starting
    // folder that lies in one, it is.
    TTree t;
    t.Dir(QStringLiteral("mnt"));
    // Folder descriptors for the root and mnt; mnt's own device number is then passed to
    // SetPseudoDevices, so the guard treats mnt as lying on a pseudo file system.
    const int root = open(t.Root().toUtf8().constData(), O_RDONLY | O_DIRECTORY);
    const int mnt = open((t.Root() + "/mnt").toUtf8().constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(root, 0);
    ASSERT_GE(mnt, 0);
    struct stat st;
    ASSERT_EQ(fstat(mnt, &st), 0);
    for (const bool startInPseudo : {false, true}) {
        TWalkGuard guard;
        guard.Begin({t.Root()});
        guard.SetPseudoDevices({st.st_dev});
        guard.StartFolder(t.Root(), startInPseudo ? root : -1); // -1: a start elsewhere
        // Step decides about one entry from its parent's descriptor, path, name, type, own
        // descriptor and stat; Enter must match whether the start counted as inside the pseudo
        // device.
        EXPECT_EQ(guard.Step(root, t.Root() + "/", "mnt", DT_DIR, mnt, st).Enter, startInPseudo);
    }
    close(mnt);
    close(root);
}

namespace {
// The found files (folder and name) of a synchronous search of "*.jpg" from these starting folders.
QStringList FoundJpegs(const TTree& t, const QString& dirs)
{
    TFileGrep g;
    Prepare(g, t, QStringLiteral("*.jpg"));
    g.SetDirs(dirs);
    g.SetReturnValues({rvDir, rvFilename});
    g.Start();
    return QStringList(g.FoundList()).replaceInStrings(t.Root(), QStringLiteral("<root>"));
}

} // namespace

TEST(FileGrep, HomeTrashIsWalkedOnlyWhenTheSearchStartsInIt)
{
    TTree t;
    t.File(QStringLiteral("home/Documents/IMG_0001.jpg"));
    t.File(QStringLiteral("home/.local/share/Trash/files/IMG_0001.jpg"));
    t.File(QStringLiteral("home/.local/share/Trash/files/old/IMG_0002.jpg"));
    t.File(QStringLiteral("home/.local/share/Trash/info/IMG_0001.jpg.trashinfo"));
    t.File(QStringLiteral("home/.local/share/other/IMG_0003.jpg"));
    t.File(QStringLiteral("elsewhere/IMG_0004.jpg"));
    t.Dir(QStringLiteral("data"));
    // 'deleted' under elsewhere links straight into the trash's files folder.
    ASSERT_EQ(
        symlink("../home/.local/share/Trash/files", (t.Root() + "/elsewhere/deleted").toUtf8().constData()),
        0);
    const QString home = t.Root() + "/home";
    const QString trash = home + "/.local/share/Trash";
    struct Case
    {
        const char* dataHome; // below the root
        QString dirs;
        QStringList found;
    };
    // The home trash is taken to be Trash under XDG_DATA_HOME: the last row moves that variable to
    // 'data', and the same folder is then walked like any other.
    const Case cases[] = {
        // The home: everything but the trash.
        {"home/.local/share",
         home,
         {"<root>/home/.local/share/other/;IMG_0003.jpg;", "<root>/home/Documents/;IMG_0001.jpg;"}},
        // A start in the trash, or below it, walks it.
        {"home/.local/share",
         trash,
         {"<root>/home/.local/share/Trash/files/;IMG_0001.jpg;",
          "<root>/home/.local/share/Trash/files/old/;IMG_0002.jpg;"}},
        {"home/.local/share",
         trash + "/files/old",
         {"<root>/home/.local/share/Trash/files/old/;IMG_0002.jpg;"}},
        // A link into the trash is not entered; a start through it is a start in the trash.
        {"home/.local/share", t.Root() + "/elsewhere", {"<root>/elsewhere/;IMG_0004.jpg;"}},
        {"home/.local/share",
         t.Root() + "/elsewhere/deleted",
         {"<root>/elsewhere/deleted/;IMG_0001.jpg;", "<root>/elsewhere/deleted/old/;IMG_0002.jpg;"}},
        // With the data folder elsewhere, that folder is an ordinary one.
        {"data",
         home,
         {"<root>/home/.local/share/other/;IMG_0003.jpg;",
          "<root>/home/.local/share/Trash/files/;IMG_0001.jpg;",
          "<root>/home/.local/share/Trash/files/old/;IMG_0002.jpg;", "<root>/home/Documents/;IMG_0001.jpg;"}},
    };
    for (const Case& c : cases) {
        const TEnvSet dataHome("XDG_DATA_HOME", (t.Root() + "/" + c.dataHome).toUtf8());
        EXPECT_EQ(FoundJpegs(t, c.dirs), c.found) << c.dataHome << " " << c.dirs.toStdString();
    }
}

TEST(FileGrep, TrashFoldersAtTheTopOfAMountAreWalkedOnlyWhenTheSearchStartsInOne)
{
    TTree t;
    t.File(QStringLiteral("disk/.Trash-1000/files/a.jpg"));
    t.File(QStringLiteral("disk/.Trash/1000/files/b.jpg"));
    t.File(QStringLiteral("disk/.Trash/notes/c.jpg"));       // not a user's trash
    t.File(QStringLiteral("disk/.Trash-abc/d.jpg"));         // not a user id
    t.File(QStringLiteral("disk/2024/e.jpg"));               // digits, but not in ".Trash"
    t.File(QStringLiteral("disk/photos/.Trash-1000/f.jpg")); // not at the top of the mount
    t.File(QStringLiteral("other/g.jpg"));
    ASSERT_EQ(symlink("../disk/.Trash-1000", (t.Root() + "/other/bin").toUtf8().constData()), 0);
    ASSERT_EQ(symlink("../disk/.Trash", (t.Root() + "/other/shared").toUtf8().constData()), 0);
    struct stat disk;
    // The device and inode of 'disk' are what SetMoreMountTops takes to mark it as the top of a
    // mount.
    ASSERT_EQ(stat((t.Root() + "/disk").toUtf8().constData(), &disk), 0);
    const QString d = t.Root() + "/disk";
    const QStringList plain = {"<root>/disk/.Trash/notes/;c.jpg;", "<root>/disk/.Trash-abc/;d.jpg;",
                               "<root>/disk/2024/;e.jpg;", "<root>/disk/photos/.Trash-1000/;f.jpg;"};
    struct Case
    {
        bool mountTop; // "disk" is taken as the top of a mount
        QString dirs;
        QStringList found;
    };
    // At a mount top, .Trash-<digits> and the numeric folders inside .Trash are skipped unless the
    // search starts in them. .Trash itself and folders such as .Trash-abc and 2024 are walked as
    // usual.
    const Case cases[] = {
        {true, d, plain},
        {true, d + "/.Trash-1000", {"<root>/disk/.Trash-1000/files/;a.jpg;"}},
        {true, d + "/.Trash-1000/files", {"<root>/disk/.Trash-1000/files/;a.jpg;"}},
        {true, d + "/.Trash/1000", {"<root>/disk/.Trash/1000/files/;b.jpg;"}},
        // ".Trash" holds the users' trash folders: they are not entered from it.
        {true, d + "/.Trash", {"<root>/disk/.Trash/notes/;c.jpg;"}},
        // Links to a trash folder, or to a ".Trash", lead to the same decisions.
        {true, t.Root() + "/other", {"<root>/other/;g.jpg;", "<root>/other/shared/notes/;c.jpg;"}},
        {true, t.Root() + "/other/bin", {"<root>/other/bin/files/;a.jpg;"}},
        // Not the top of a mount: every folder is an ordinary one.
        {false,
         d,
         {"<root>/disk/.Trash/1000/files/;b.jpg;", "<root>/disk/.Trash/notes/;c.jpg;",
          "<root>/disk/.Trash-1000/files/;a.jpg;", "<root>/disk/.Trash-abc/;d.jpg;",
          "<root>/disk/2024/;e.jpg;", "<root>/disk/photos/.Trash-1000/;f.jpg;"}},
    };
    for (const Case& c : cases) {
        // The list of extra mount tops is process-wide; it is emptied after the loop so that later
        // tests see no extra tops.
        TWalkGuard::SetMoreMountTops(c.mountTop
                                         ? std::vector<std::pair<dev_t, ino_t>>{{disk.st_dev, disk.st_ino}}
                                         : std::vector<std::pair<dev_t, ino_t>>{});
        EXPECT_EQ(FoundJpegs(t, c.dirs), c.found) << c.mountTop << " " << c.dirs.toStdString();
    }
    TWalkGuard::SetMoreMountTops({});
}

TEST(FileGrep, TopsOfMountsAreRecognised)
{
    TTree t;
    t.Dir(QStringLiteral("sub"));
    const struct
    {
        QString path;
        bool top;
    } cases[] = {{"/", true}, {"/proc", true}, {t.Root(), false}, {t.Root() + "/sub", false}};
    for (const auto& c : cases) {
        const int fd = open(c.path.toUtf8().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(fd, 0) << c.path.toStdString();
        EXPECT_EQ(IsMountTop(fd), c.top) << c.path.toStdString();
        close(fd);
    }
    // An invalid descriptor is answered with false.
    EXPECT_FALSE(IsMountTop(-1));
}

TEST(FileGrep, CreationTimeIsTheBirthTimeOnlyWhenOneIsReported)
{
    struct Case
    {
        bool reported;
        qint64 birthSec, birthNsec;
        qint64 expectedMs;
    };
    // Milliseconds are seconds × 1000 plus nanoseconds / 1000000: 1000 s and 5000000 ns give
    // 1000005. A birth of exactly zero falls back to the 2000 s modification time, giving 2000000,
    // yet 0 s with 7000000 ns counts and gives 7.
    const Case cases[] = {
        {true, 1000, 5000000, 1000005}, // a birth time
        {true, 0, 0, 2000000},          // reported but zero: the modification time
        {false, 1000, 0, 2000000},      // not reported
        {true, 0, 7000000, 7},          // only its fraction is set
    };
    for (const Case& c : cases) {
        // Value-initialised, so fields the cases leave alone, such as the modification
        // nanoseconds, are zero.
        struct statx sx
        {
        };
        sx.stx_mask = STATX_BASIC_STATS | (c.reported ? STATX_BTIME : 0);
        sx.stx_btime.tv_sec = c.birthSec;
        sx.stx_btime.tv_nsec = quint32(c.birthNsec);
        sx.stx_mtime.tv_sec = 2000;
        EXPECT_EQ(CreationTimeMs(sx), c.expectedMs) << c.reported << " " << c.birthSec;
    }
}

TEST(FileGrep, NamesWithAnyBytesAreDeliveredAsTheyAre)
{
    TTree t;
    // Names holding the default delimiter, a newline, bytes that are not valid UTF-8, and bytes
    // above 0x7F; DecodeFileName and EncodeFileName must carry each one through exactly.
    const QByteArray raw[] = {"semi;colon.txt", "new\nline.txt", "bad\xff\xfe.txt", "caf\xc3\xa9.txt"};
    for (const QByteArray& r : raw)
        t.File(DecodeFileName(r));
    TFileGrep g;
    Prepare(g, t, QStringLiteral("*.txt"));
    g.SetReturnValues({rvFilename});
    // '/' cannot occur in a file name, so chopping the last character removes exactly the
    // delimiter, even for names holding ';' or a newline.
    g.SetReturnDelimiter(QLatin1Char('/'));
    g.Start();
    QList<QByteArray> got;
    for (const QString& f : g.FoundList())
        got << EncodeFileName(f.chopped(1));
    EXPECT_EQ(got,
              QList<QByteArray>({"bad\xff\xfe.txt", "caf\xc3\xa9.txt", "new\nline.txt", "semi;colon.txt"}));
}

TEST(FileGrep, UnreadableAndRemovedEntries)
{
    TTree t;
    t.File(QStringLiteral("a.txt"));
    t.File(QStringLiteral("b.txt"));
    t.File(QStringLiteral("gone/x.txt"));
    t.File(QStringLiteral("locked/y.txt"));
    t.File(QStringLiteral("z.txt"));
    // Permission bits do not stop root: that case is only checked as an ordinary user.
    const bool asRoot = RunningAsRoot();
    if (!asRoot) chmod((t.Root() + "/locked").toUtf8().constData(), 0);
    // Runs with read-ahead off and at 64; b.txt and gone/x.txt are recreated each time because the
    // handler deletes them.
    for (int depth : {0, 64}) {
        TFileGrep::SetReadAheadFolders(depth);
        t.File(QStringLiteral("b.txt"));
        t.File(QStringLiteral("gone/x.txt"));
        TFileGrep g;
        Prepare(g, t, QStringLiteral("*.txt"));
        TRecorder r(g, t.Root(), false);
        // While the walk looks at a.txt, b.txt and the folder "gone" disappear. b.txt was read with its
        // folder and is reported as it was then, as a directory search does; "gone" is not entered.
        g.OnFileChange = [&](TFileGrep*, const QString& name) {
            if (name == QLatin1String("a.txt")) {
                QFile::remove(t.Root() + "/b.txt");
                QFile::remove(t.Root() + "/gone/x.txt");
                rmdir((t.Root() + "/gone").toUtf8().constData());
            }
        };
        g.Start();
        QStringList expected = {"DIR <root>/", "FOUND <root>/;a.txt;", "FOUND <root>/;b.txt;",
                                "FOUND <root>/;z.txt;"};
        // Root can read the locked folder, so y.txt is found; for other users only its DIR event
        // appears, and the walk carries on to the end.
        if (asRoot)
            expected << "DIR <root>/locked/"
                     << "FOUND <root>/locked/;y.txt;";
        else
            expected << "DIR <root>/locked/";
        expected << "FINISHED"
                 << "END";
        EXPECT_EQ(r.Events, expected) << "read-ahead depth " << depth;
    }
    // The process-wide read-ahead depth and the folder's mode are both put back before the test
    // ends.
    TFileGrep::SetReadAheadFolders(64);
    chmod((t.Root() + "/locked").toUtf8().constData(), 0755);
}

TEST(FileGrep, CancelDuringAndBeforeARun)
{
    TTree t;
    for (const char* n : {"a/1.txt", "a/2.txt", "b/3.txt", "c/4.txt"})
        t.File(QString::fromUtf8(n));
    {
        TFileGrep g;
        Prepare(g, t, QStringLiteral("*.txt"));
        TRecorder r(g, t.Root(), false);
        // The recorder's OnFound is kept and called first, so the FOUND event is logged before the
        // cancel.
        auto record = g.OnFound;
        g.OnFound = [&](TFileGrep* s, const QString& f) {
            record(s, f);
            s->Cancel();
        };
        g.Start();
        // The cancel takes effect right after the current found string: the events show CANCEL and
        // END but no FINISHED.
        EXPECT_EQ(r.Events,
                  QStringList({"DIR <root>/", "DIR <root>/a/", "FOUND <root>/a/;1.txt;", "CANCEL", "END"}));
        EXPECT_EQ(g.FoundList().size(), 1); // delivered strings stay
        // The cancel request was cleared: the next run goes to its end.
        g.OnFound = record;
        r.Events.clear();
        g.Start();
        EXPECT_EQ(r.Found().size(), 4);
        EXPECT_EQ(r.Events.last(2), QStringList({"FINISHED", "END"}));
    }
    {
        // A cancel made while no search runs ends the next run at its first abort test.
        TFileGrep g;
        Prepare(g, t, QStringLiteral("*.txt"));
        g.SetDirs(t.Root() + "/a;" + t.Root() + "/b");
        TRecorder r(g, t.Root(), true);
        g.Cancel();
        g.Start();
        // Both starting folders get their DIR event before the pending cancel stops the run, and
        // no file is looked at.
        EXPECT_EQ(r.Events, QStringList({"DIR <root>/a/", "DIR <root>/b/", "CANCEL", "END"}));
    }
}

TEST(FileGrep, HandlerExceptionEndsTheRunAndLeavesNothingOpen)
{
    TTree t;
    for (const char* n : {"a/b/c/1.txt", "a/b/c/2.txt", "d/3.txt"})
        t.File(QString::fromUtf8(n));
    TFileGrep g;
    Prepare(g, t, QStringLiteral("*.txt"));
    TRecorder r(g, t.Root(), false);
    const auto record = g.OnFound;
    // The count of open descriptors is taken before any run, and after a thrown exception it must
    // be the same again.
    const int handles = OpenHandles();
    // Thrown deep in the tree, with a handle open on every folder of the path and on the file.
    g.OnFound = [](TFileGrep*, const QString&) { throw std::runtime_error("handler failed"); };
    EXPECT_THROW(g.Start(), std::runtime_error);
    EXPECT_FALSE(g.Running());
    EXPECT_EQ(OpenHandles(), handles);
    // A cancel pending when the handler threw does not stop the next run either.
    g.OnFound = [](TFileGrep* s, const QString&) {
        s->Cancel();
        throw std::runtime_error("handler failed");
    };
    EXPECT_THROW(g.Start(), std::runtime_error);
    EXPECT_FALSE(g.Running());

    g.OnFound = record;
    r.Events.clear();
    g.Start();
    // 1.txt and 2.txt, deep under a/b/c, come before d's 3.txt because the walk goes depth first
    // in name order.
    EXPECT_EQ(Names(r.Found()), QStringList({"1.txt", "2.txt", "3.txt"}));
    ASSERT_GE(r.Events.size(), 2);
    EXPECT_EQ(r.Events.last(2), QStringList({"FINISHED", "END"}));
    EXPECT_EQ(OpenHandles(), handles);
}

TEST(FileGrep, OutStringListModelIsFilledAndForgotten)
{
    TTree t;
    t.File(QStringLiteral("one.txt"));
    t.File(QStringLiteral("two.txt"));
    TFileGrep g;
    Prepare(g, t, QStringLiteral("*.txt"));
    // With the internal list off, found strings go only to the model, added after what it already
    // held.
    g.SetInternalFoundList(false);
    auto* model = new QStringListModel;
    model->setStringList({QStringLiteral("kept")});
    g.SetOutStringList(model);
    g.Start();
    EXPECT_EQ(model->stringList(), QStringList({"kept", t.Root() + "/;one.txt;", t.Root() + "/;two.txt;"}));
    EXPECT_TRUE(g.FoundList().isEmpty());
    delete model;
    // After the model is deleted OutStringList reads null, so the component follows the model's
    // lifetime.
    EXPECT_EQ(g.OutStringList(), nullptr);
    g.Start(); // no crash: the destroyed model was forgotten
}

TEST(FileGrep, DestroyedFromItsOwnHandler)
{
    TTree t;
    t.File(QStringLiteral("a/1.txt"));
    t.File(QStringLiteral("b/2.txt"));
    auto* g = new TFileGrep;
    Prepare(*g, t, QStringLiteral("*.txt"));
    int found = 0, ends = 0;
    // The handler deletes the component at the first find; Start must then return without raising
    // any more events, so found stays at 1 and OnEnd never runs.
    g->OnFound = [&](TFileGrep* s, const QString&) {
        ++found;
        delete s;
    };
    g->OnEnd = [&](TFileGrep*) { ++ends; };
    g->Start(); // returns without touching the destroyed component
    EXPECT_EQ(found, 1);
    EXPECT_EQ(ends, 0);
}

TEST(FileGrep, ThreadedStartHandsTheRunToTheEventLoop)
{
    int argc = 1;
    char name[] = "search_tests";
    char* argv[] = {name, nullptr};
    // The queued run and the timers below need an application object; it lives only for this test.
    QCoreApplication app(argc, argv);
    TTree t;
    t.File(QStringLiteral("a/1.txt"));
    t.File(QStringLiteral("b/2.txt"));
    TFileGrep g;
    g.SetDirs(t.Root());
    g.SetFileMasks(QStringLiteral("*.txt"));
    ASSERT_TRUE(g.ThreadedSearch());
    TRecorder r(g, t.Root(), false);
    bool ended = false;
    Qt::HANDLE runThread = nullptr;
    auto record = g.OnFound;
    g.OnFound = [&](TFileGrep* s, const QString& f) {
        record(s, f);
        runThread = QThread::currentThreadId();
        s->Start(); // a second start while the run goes on does nothing
    };
    g.OnEnd = [&](TFileGrep*) {
        r.Events << QStringLiteral("END");
        ended = true;
    };
    // Start returns before any event, with the run still queued.
    g.Start();
    EXPECT_TRUE(r.Events.isEmpty()); // returned at once
    EXPECT_TRUE(g.Running());
    g.Start(); // does nothing while the thread is recorded
    QElapsedTimer timer;
    timer.start();
    // Events are pumped for at most ten seconds, so a stuck run fails the ASSERT instead of
    // hanging the test program.
    while (!ended && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(ended);
    EXPECT_EQ(runThread, QThread::currentThreadId()); // the run executes on the main thread
    EXPECT_EQ(r.Events, QStringList({"DIR <root>/", "DIR <root>/a/", "FOUND <root>/a/;1.txt;",
                                     "DIR <root>/b/", "FOUND <root>/b/;2.txt;", "FINISHED", "END"}));
    EXPECT_EQ(g.FoundList().size(), 2);
    EXPECT_FALSE(g.Running());

    // Pending messages are handled once per folder, in the synchronous mode too.
    g.SetThreadedSearch(false);
    int ticks = 0;
    // A zero-delay timer is posted before the synchronous run; OnEnd expects it to have fired
    // once, so pending events are handled during the walk.
    QTimer::singleShot(0, [&] { ++ticks; });
    g.OnEnd = [&](TFileGrep*) { EXPECT_EQ(ticks, 1); };
    // OnFound is cleared so the earlier handler, which calls Start again, is not used for this
    // run.
    g.OnFound = nullptr;
    g.Start();
    EXPECT_EQ(ticks, 1);

    // Destroying a component whose threaded run is still queued drops the run.
    auto* pending = new TFileGrep;
    pending->SetDirs(t.Root());
    pending->SetFileMasks(QStringLiteral("*"));
    bool ran = false;
    pending->OnEnd = [&](TFileGrep*) { ran = true; };
    pending->Start();
    // A QPointer reads null once the thread object is destroyed, which the loop below waits for.
    QPointer<TSearchThread> thread = pending->SearchThread();
    delete pending;
    timer.restart();
    while (thread && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(thread.isNull()); // the thread ended and destroyed itself

    // The thread lasts as long as its run: a threaded run cancelled in its first starting folder
    // enters none of the others.
    TFileGrep cancelled;
    cancelled.SetDirs(t.Root() + "/a;" + t.Root() + "/b");
    cancelled.SetFileMasks(QStringLiteral("*.txt"));
    TRecorder events(cancelled, t.Root(), false);
    bool threadRan = false;
    auto recordDir = cancelled.OnDirChange;
    cancelled.OnDirChange = [&](TFileGrep* s, const QString& dir) {
        recordDir(s, dir);
        // Checked inside the handler: while its run is going on, the thread object exists and is
        // running.
        threadRan = s->SearchThread() && s->SearchThread()->isRunning();
        s->Cancel();
    };
    ended = false;
    cancelled.OnEnd = [&](TFileGrep*) {
        events.Events << QStringLiteral("END");
        ended = true;
    };
    cancelled.Start();
    timer.restart();
    while (!ended && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(threadRan);
    EXPECT_EQ(events.Events, QStringList({"DIR <root>/a/", "CANCEL", "END"}));
    EXPECT_FALSE(cancelled.Running());

    // Each ended thread deletes itself from the event loop: run one until they are all gone, so that
    // none is left over when the test program ends.
    QEventLoop loop;
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    loop.exec();
}
