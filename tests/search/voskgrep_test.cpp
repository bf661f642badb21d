/*
 * Runs the built voskgrep program as a separate process and checks its exit codes, standard output
 * and standard error byte for byte. RunVoskGrep finds the program beside the test folder,
 * optionally starts it behind a prefix command such as setpriv, and collects the results in a
 * TResult. Trees come from TTree or from THostileTree, which builds raw-byte names, a path deeper
 * than PATH_MAX, special files and a looping link in a folder any user can enter. The index tests
 * also read the cache file under XDG_CACHE_HOME through the index library.
 */
#include "DocFixtures.h"
// The command-line front end, run as a program.
#include "FolderIndex.h"
#include "IndexFile.h"
#include "search_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <memory>
#include <set>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

// Code stays -1 when the run timed out, with Out and Err then empty, or when it did not exit
// normally.
struct TResult
{
    int Code = -1;
    QByteArray Out, Err;
};

// For a test program at /b/tests/x the path's sections are "", "b", "tests", "x"; keeping sections
// 0 to -3 gives "/b", so the result is /b/voskgrep.
QString VoskGrep()
{
    // The test program sits in <build>/tests, voskgrep in <build>.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -3) +
           QStringLiteral("/voskgrep");
}

// For a run as another user: the sanitizer suppression files named in the environment, copied where that
// user can read them (the build and source folders may be private to the one who built them).
QProcessEnvironment ReadableSanitizerFiles(const QTemporaryDir& copies)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Captures the path after suppressions= up to the next colon, the separator between sanitizer
    // options; only the first match in each variable is rewritten.
    const QRegularExpression file(QStringLiteral("suppressions=([^:]+)"));
    for (const QString& var : {QStringLiteral("UBSAN_OPTIONS"), QStringLiteral("LSAN_OPTIONS")}) {
        QString value = env.value(var);
        const QRegularExpressionMatch m = file.match(value);
        if (!m.hasMatch()) continue;
        const QString copy = copies.path() + u'/' + QFileInfo(m.captured(1)).fileName();
        // QFile::copy does not overwrite, so an older copy of the same name is removed first; if
        // the copy still fails, the variable keeps pointing at the original file.
        QFile::remove(copy);
        if (!QFile::copy(m.captured(1), copy)) continue;
        ::chmod(QFile::encodeName(copy).constData(), 0644);
        // Only the captured path is swapped, so "suppressions=/src/u.supp:halt_on_error=1" becomes
        // "suppressions=<copies>/u.supp:halt_on_error=1" with the other options kept.
        value.replace(m.capturedStart(1), m.capturedLength(1), copy);
        env.insert(var, value);
    }
    return env;
}

TResult RunVoskGrep(const QStringList& args, const QStringList& prefix = {})
{
    QProcess p;
    // The copies live in /tmp rather than the build folders; the folder is opened to 0755 only for
    // prefixed runs, which may run as another user, and is removed when this function returns.
    QTemporaryDir copies(QStringLiteral("/tmp/vosk-san-XXXXXX"));
    if (!prefix.isEmpty() && copies.isValid()) {
        ::chmod(QFile::encodeName(copies.path()).constData(), 0755);
        p.setProcessEnvironment(ReadableSanitizerFiles(copies));
    }
    if (prefix.isEmpty())
        p.start(VoskGrep(), args);
    else
        p.start(prefix.front(), prefix.mid(1) + QStringList{VoskGrep()} + args);
    TResult r;
    // A run still going after 30 seconds yields Code -1 and empty output instead of blocking the
    // test.
    if (!p.waitForFinished(30000)) return r;
    r.Code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.Out = p.readAllStandardOutput();
    r.Err = p.readAllStandardError();
    return r;
}

} // namespace

TEST(VoskGrep, UsageErrorsExitWithTwoAndOneLine)
{
    ASSERT_TRUE(QFileInfo::exists(VoskGrep()))
        << "build the voskgrep target first: " << VoskGrep().toStdString();
    // Each case is one bad option value, a missing option argument, or too few or too many
    // positional arguments.
    const QStringList cases[] = {
        {"--bogus", "/", "*"},
        {"--min-size", "ten", "/", "*"},
        {"--max-size", "-1", "/", "*"},
        {"--modified-after", "2020-13-01", "/", "*"},
        {"--created-before", "yesterday", "/", "*"},
        {"--attributes", "hidden,shiny", "/", "*"},
        {"--return", "dir,colour", "/", "*"},
        {"--delimiter", "ab", "/", "*"},
        {"/", "*", "--content"}, // missing argument
        {"/"},                   // missing MASKS
        {"/", "*", "extra"},
    };
    for (const QStringList& args : cases) {
        const TResult r = RunVoskGrep(args);
        EXPECT_EQ(r.Code, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.Out.isEmpty());
        // The whole complaint is one line on standard error, with nothing on standard output.
        EXPECT_EQ(r.Err.count('\n'), 1) << r.Err.constData();
    }
    const TResult help = RunVoskGrep({"--help"});
    EXPECT_EQ(help.Code, 0);
    // --help is not an error: it exits 0 and prints the usage to standard output.
    EXPECT_TRUE(help.Out.startsWith("voskgrep [OPTIONS] FOLDERS MASKS\n"));
    EXPECT_TRUE(help.Out.contains("--cancel-after N"));
    EXPECT_TRUE(help.Out.contains("--documents "));
    EXPECT_TRUE(help.Out.contains("--ignore-accents "));
}

TEST(VoskGrep, RequestsAndOutput)
{
    TTree t;
    t.File(QStringLiteral("a.txt"), "hello world");
    t.File(QStringLiteral("b.TXT"), "HELLO");
    t.File(QStringLiteral("sub/c.txt"), "x");
    t.File(QStringLiteral("new\nline.txt"), "hello");
    t.File(QStringLiteral("sub/\u00e9t\u00e9.doc"), DocFixtures::Docx(QStringLiteral("H\u00c9LLO")));
    // a.txt is dated 2010-01-02 03:04:05 and b.TXT exactly 2012-01-01 00:00:00, so the date cases
    // below can test both edges.
    t.Touch(QStringLiteral("a.txt"), QDateTime(QDate(2010, 1, 2), QTime(3, 4, 5)));
    t.Touch(QStringLiteral("b.TXT"), QDateTime(QDate(2012, 1, 1), QTime(0, 0)));
    const QString root = t.Root();
    // Expected output is built as raw bytes from the UTF-8 root, so the accented name appears in
    // the cases as its UTF-8 bytes.
    const QByteArray r = root.toUtf8();
    struct Case
    {
        QStringList args;
        QByteArray out;
    };
    // Plain --content is exact: "hello" misses b.TXT's HELLO and "héllo" misses the document's
    // HÉLLO, while --ignore-case, or --ignore-accents, which here also folds case, picks them up;
    // the .doc is searched only with --documents. The _qba literals keep the embedded NUL bytes
    // that a plain literal would end at.
    const Case cases[] = {
        {{root, "*.txt"},
         r + "/;a.txt;\n" + r + "/;b.TXT;\n" + r + "/;new\nline.txt;\n" + r + "/sub/;c.txt;\n"},
        {{"--no-recurse", "--return", "filename", "--null", root, "*.txt"},
         "a.txt;\0b.TXT;\0new\nline.txt;\0"_qba},
        {{"--no-recurse", "--content", "hello", "--return", "filename", root, "*.txt"},
         "a.txt;\nnew\nline.txt;\n"},
        {{"--no-recurse", "--content", "hello", "--ignore-case", "--return", "filename", root, "*.txt"},
         "a.txt;\nb.TXT;\nnew\nline.txt;\n"},
        {{"--content", "hello", "--return", "filename", root, "*"}, "a.txt;\nnew\nline.txt;\n"},
        {{"--content", "h\u00e9llo", "--documents", "--return", "filename", root, "*"}, ""},
        {{"--content", "H\u00c9LLO", "--documents", "--return", "filename", root, "*"},
         "\xC3\xA9t\xC3\xA9.doc;\n"},
        {{"--content", "hello", "--ignore-accents", "--return", "filename", root, "*"},
         "a.txt;\nb.TXT;\nnew\nline.txt;\n"},
        {{"--content", "hello", "--ignore-accents", "--documents", "--return", "filename", root, "*"},
         "a.txt;\nb.TXT;\nnew\nline.txt;\n\xC3\xA9t\xC3\xA9.doc;\n"},
        {{"--ignore-accents", "--return", "filename", root, "ETE*"}, "\xC3\xA9t\xC3\xA9.doc;\n"},
        {{"--min-size", "5", "--max-size", "5", "--return", "filename,size", root, "*"},
         "b.TXT;5;\nnew\nline.txt;5;\n"},
        {{"--modified-before", "2012-01-01", "--return", "filename,modified,attr", "--delimiter", "|",
          "--long-date-format", "yyyy-mm-dd hh:nn:ss", root, "*.txt"},
         "a.txt|2010-01-02 03:04:05|a\nb.TXT|2012-01-01 00:00:00|a\n"},
        {{"--modified-after", "2010-01-02 03:04:05.001", "--modified-before", "2011-01-01", root, "*.txt"},
         ""},
        {{"--short-dates", "--short-date-format", "dd.mm.yy", "--return", "modified", "--no-recurse", root,
          "a.txt"},
         "02.01.10;\n"},
        {{"--attributes", "", "--no-recurse", "--return", "filename", root, "sub"}, "sub;\n"},
        {{"--attributes", "hidden", root, "*"}, ""},
        {{"--cancel-after", "1", "--events", "--no-recurse", root, "*.txt"},
         "DIR\t" + r + "/\nFILE\ta.txt\nFOUND\t" + r + "/;a.txt;\nCANCEL\nEND\n"},
        {{"--events", "--no-recurse", "--return", "filename", root, "sub"},
         "DIR\t" + r + "/\nFILE\tsub\nFOUND\tsub;\nFINISHED\nEND\n"},
        {{"--threaded", "--events", "--no-recurse", "--return", "filename", root, "sub"},
         "DIR\t" + r + "/\nFILE\tsub\nFOUND\tsub;\nFINISHED\nEND\n"},
    };
    // Size bounds are inclusive, so 5 to 5 keeps the two 5-byte files; a --modified-after one
    // millisecond past a.txt's time drops it, and --cancel-after 1 ends with CANCEL instead of
    // FINISHED.
    for (const Case& c : cases) {
        const TResult res = RunVoskGrep(c.args);
        EXPECT_EQ(res.Code, 0) << c.args.join(' ').toStdString() << res.Err.constData();
        EXPECT_EQ(res.Out, c.out) << c.args.join(' ').toStdString();
    }
}

namespace {

// A tree with every kind of entry a walk can trip on, in a folder any user can enter (the test's own
// temporary folder is private to root). Names are raw bytes.
class THostileTree
{
public:
    // QTemporaryDir makes its folder private to its owner; opening it to 0755 lets the runs as
    // user 65534 reach the tree. Root keeps the path as bytes so raw names can be appended.
    THostileTree() : FDir(QStringLiteral("/tmp/vosk-hostile-XXXXXX"))
    {
        Root = QFile::encodeName(FDir.path());
        ::chmod(Root.constData(), 0755);
    }
    // These removals run before FDir is destroyed, since members are destroyed after the
    // destructor body, so FDir's removal no longer meets the deep chain or the raw names.
    ~THostileTree()
    {
        // The deep chain is longer than a path may be: remove it from the inside with folder handles. A
        // name that is not UTF-8 cannot be removed by its text: remove it by its bytes.
        RemoveDeep();
        for (const QByteArray& raw : FRawNames)
            ::unlink((Root + '/' + raw).constData());
    }
    void File(const QByteArray& rel, const QByteArray& content = "needle")
    {
        // Names that are not valid UTF-8 are remembered so the destructor can unlink them by their
        // bytes.
        if (!QByteArrayView(rel).isValidUtf8()) FRawNames << rel;
        const int fd = ::open((Root + '/' + rel).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        // An ASSERT failure in this void helper returns from the helper only, not from the test.
        ASSERT_GE(fd, 0) << rel.constData();
        ASSERT_EQ(::write(fd, content.constData(), size_t(content.size())), content.size());
        ::close(fd);
    }
    // `levels` folders of `width` bytes each, below "deep/", with `file` at the bottom; returns the
    // folder of that file (longer than PATH_MAX).
    QByteArray Deep(int levels, int width, const QByteArray& file)
    {
        QByteArray path = Root + "/deep";
        ::mkdir(path.constData(), 0755);
        // Each level is made and entered relative to the open handle of the level above, so no
        // call gets the long path.
        int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const QByteArray name(width, 'd');
        for (int i = 0; i < levels; ++i) {
            ::mkdirat(fd, name.constData(), 0755);
            const int next = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(fd);
            fd = next;
            // path is only the text returned to the caller: 22 levels of 200 bytes add 22 × 201 =
            // 4422 bytes.
            path += '/' + name;
        }
        const int f = ::openat(fd, file.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ::write(f, "needle", 6);
        ::close(f);
        ::close(fd);
        FDeepLevels = levels;
        FDeepName = name;
        FDeepFile = file;
        return path;
    }

    QByteArray Root;

private:
    void RemoveDeep()
    {
        if (!FDeepLevels) return;
        // fds[i] is the handle of level i, with "deep" itself as level 0, so the vector holds
        // FDeepLevels + 1 handles.
        std::vector<int> fds{::open((Root + "/deep").constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
        for (int i = 0; i < FDeepLevels; ++i)
            fds.push_back(::openat(fds.back(), FDeepName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        ::unlinkat(fds.back(), FDeepFile.constData(), 0);
        // Works upward: handle i is closed and its folder, by then empty, removed from its parent
        // i − 1; "deep" itself is left for FDir's removal.
        for (int i = FDeepLevels; i > 0; --i) {
            ::close(fds[size_t(i)]);
            ::unlinkat(fds[size_t(i - 1)], FDeepName.constData(), AT_REMOVEDIR);
        }
        ::close(fds[0]);
    }

    QTemporaryDir FDir;
    int FDeepLevels = 0;
    QByteArray FDeepName, FDeepFile;
    QList<QByteArray> FRawNames;
};

// The output ends with a NUL, so split leaves one empty last piece, which is dropped; sorting
// makes the comparison independent of walk order.
QList<QByteArray> Records(const QByteArray& out)
{
    QList<QByteArray> records = out.split('\0');
    if (!records.isEmpty() && records.back().isEmpty()) records.removeLast();
    std::sort(records.begin(), records.end());
    return records;
}

} // namespace

// A folder path longer than PATH_MAX, a folder link that loops, a FIFO and a socket under a matching
// name, a folder the user may not read, names with a line break, bytes that are not UTF-8 and names
// of 255 bytes: the walk ends, finds what it should and prints every record exactly.
TEST(VoskGrep, HostileTreeIsWalkedToTheEnd)
{
    THostileTree t;
    const QByteArray r = t.Root;
    // 251 + 4 = 255 bytes, the name length limit on Linux.
    const QByteArray longName = QByteArray(251, 'n') + ".txt";
    ASSERT_EQ(longName.size(), 255);
    t.File("a.txt");
    t.File("new\nline.txt");
    t.File("bad\xff\xfe.txt");
    t.File(longName);
    t.File("other.dat");
    ASSERT_EQ(::mkfifo((r + "/pipe.txt").constData(), 0644), 0);
    {
        const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray sock = r + "/sock.txt";
        // address is zero-filled, so copying a path shorter than sun_path leaves its terminating
        // NUL; bind then creates the socket file.
        ASSERT_LT(size_t(sock.size()), sizeof(address.sun_path));
        std::copy(sock.begin(), sock.end(), address.sun_path);
        ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ::close(s); // the socket file stays
    }
    ASSERT_EQ(::mkdir((r + "/loop").constData(), 0755), 0);
    t.File("loop/in.txt");
    // back points to the root, so following links would cycle; loop/in.txt must still be reported
    // once.
    ASSERT_EQ(::symlink("..", (r + "/loop/back").constData()), 0);
    // locked is 0700 and owned by the test's user; its file is expected only in the cases run as
    // root itself.
    ASSERT_EQ(::mkdir((r + "/locked").constData(), 0700), 0);
    t.File("locked/secret.txt");
    // 22 levels of 200 bytes put bottom.txt below a folder path over 4096 bytes long.
    const QByteArray deep = t.Deep(22, 200, "bottom.txt");
    ASSERT_GT(deep.size(), 4096);

    // Expected in every case: the deep and looped files once each, and raw-byte and line-break
    // names printed as they are.
    const QList<QByteArray> common = {
        r + "/;" + longName + ";", r + "/;a.txt;",         r + "/;bad\xff\xfe.txt;",
        r + "/;new\nline.txt;",    deep + "/;bottom.txt;", r + "/loop/;in.txt;",
    };
    const QList<QByteArray> special = {r + "/;pipe.txt;", r + "/;sock.txt;"};
    // Root reads every folder; an ordinary user (here, or "nobody" below) does not see inside "locked".
    const bool asRoot = ::geteuid() == 0;
    const QList<QByteArray> secret =
        asRoot ? QList<QByteArray>{r + "/locked/;secret.txt;"} : QList<QByteArray>{};

    struct Case
    {
        const char* what;
        QStringList args, prefix;
        QList<QByteArray> expected;
    };
    const QString root = QFile::decodeName(r);
    // Prefix that runs voskgrep as user and group 65534 with no supplementary groups.
    const QStringList nobody = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    QList<Case> cases = {
        // Names only: the FIFO and the socket are entries like any other.
        {"names", {"--null", root, "*.txt"}, {}, common + special + secret},
        // Content: only regular files are read; the FIFO never blocks the walk.
        {"content", {"--null", "--content", "needle", root, "*.txt"}, {}, common + secret},
    };
    // Switching user needs root, so the cases as that user are added only then; they expect
    // nothing from inside locked.
    if (asRoot) {
        cases.append({"names, as nobody", {"--null", root, "*.txt"}, nobody, common + special});
        cases.append(
            {"content, as nobody", {"--null", "--content", "needle", root, "*.txt"}, nobody, common});
    } else {
        std::printf("not root: the unreadable folder is checked only when the test can switch user\n");
    }
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TResult res = RunVoskGrep(c.args, c.prefix);
        EXPECT_EQ(res.Code, 0) << res.Err.constData();
        EXPECT_TRUE(res.Out.endsWith('\0'));
        std::sort(c.expected.begin(), c.expected.end());
        EXPECT_EQ(Records(res.Out), c.expected);
    }
}

TEST(VoskGrep, MissingStartingFolderExitsWithOne)
{
    TTree t;
    t.File(QStringLiteral("a.txt"));
    const QString missing = t.Root() + QStringLiteral("/missing");
    // The folder that exists is still searched; the missing one is named on standard error.
    const TResult r = RunVoskGrep({"--return", "filename", missing + ";" + t.Root(), "*.txt"});
    // Exit code 1 marks a starting folder that could not be searched, yet the existing folder's
    // match still comes out and the error takes one line.
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(r.Out, "a.txt;\n");
    EXPECT_TRUE(r.Err.contains(missing.toUtf8())) << r.Err.constData();
    EXPECT_EQ(r.Err.count('\n'), 1);
    // With only the missing folder there is nothing to print, but the code is still 1.
    const TResult alone = RunVoskGrep({missing, "*"});
    EXPECT_EQ(alone.Code, 1);
    EXPECT_TRUE(alone.Out.isEmpty());
}

TEST(VoskGrep, PathsPrintsFullPathsOnly)
{
    TTree t;
    t.File(QStringLiteral("semi;colon.txt"));
    t.File(QStringLiteral("sub/new\nline.txt"));
    // A folder named found.txt matches the mask just as a file does.
    t.Dir(QStringLiteral("found.txt"));
    ASSERT_EQ(symlink("sub", (t.Root() + "/twice").toUtf8().constData()), 0); // inside: not walked again
    const QByteArray r = t.Root().toUtf8();
    struct Case
    {
        QStringList args;
        QByteArray out;
    };
    // --paths prints each full path alone, so the ; inside a name is not taken as a field end, and
    // --return size changes nothing.
    const Case cases[] = {
        {{"--paths", t.Root(), "*.txt"},
         r + "/found.txt\n" + r + "/semi;colon.txt\n" + r + "/sub/new\nline.txt\n"},
        {{"--paths", "--null", t.Root(), "*.txt"},
         r + "/found.txt\0"_qba + r + "/semi;colon.txt\0"_qba + r + "/sub/new\nline.txt\0"_qba},
        {{"--paths", "--return", "size", "--no-recurse", t.Root(), "semi*"}, r + "/semi;colon.txt\n"},
    };
    for (const Case& c : cases) {
        const TResult res = RunVoskGrep(c.args);
        EXPECT_EQ(res.Code, 0) << c.args.join(' ').toStdString() << res.Err.constData();
        EXPECT_EQ(res.Out, c.out) << c.args.join(' ').toStdString();
    }
}

TEST(VoskGrep, HomeTrashIsSearchedOnlyFromInside)
{
    // The home of the test run (tests/isolated.sh): its trash holds a deleted photo.
    const QString data = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
    ASSERT_FALSE(data.isEmpty());
    const QString home = QDir::homePath();
    ASSERT_TRUE(data.startsWith(home + u'/')) << data.toStdString();
    // The trash lies under home, so a search from home reaches it unless it is skipped.
    const QString trash = data + QStringLiteral("/Trash");
    QDir().mkpath(trash + QStringLiteral("/files"));
    QDir().mkpath(home + QStringLiteral("/Pictures"));
    for (const QString& f :
         {trash + QStringLiteral("/files/IMG_0001.jpg"), home + QStringLiteral("/Pictures/IMG_0001.jpg")}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << f.toStdString();
    }
    // From home only the Pictures copy is found; starting in the trash folder itself finds the
    // deleted one.
    const TResult fromHome = RunVoskGrep({"--paths", home, "IMG_*.jpg"});
    EXPECT_EQ(fromHome.Code, 0) << fromHome.Err.constData();
    EXPECT_EQ(fromHome.Out, (home + QStringLiteral("/Pictures/IMG_0001.jpg\n")).toUtf8());
    const TResult fromTrash = RunVoskGrep({"--paths", trash, "IMG_*.jpg"});
    EXPECT_EQ(fromTrash.Code, 0) << fromTrash.Err.constData();
    EXPECT_EQ(fromTrash.Out, (trash + QStringLiteral("/files/IMG_0001.jpg\n")).toUtf8());
}

// With --index the output is the same; the cache file is made privately, used by the next run, and one
// that is damaged is dropped and made again.
TEST(VoskGrep, IndexGivesTheSameOutputAndRebuildsABadCache)
{
    TTree t;
    t.File(QStringLiteral("a/b.txt"), "12345");
    t.File(QStringLiteral("a/C.TXT"));
    t.File(QStringLiteral("d/e/f.dat"), "x");
    // Masks are separated by ;.
    const QStringList args{QStringLiteral("--return"), QStringLiteral("dir,filename,size,attr"), t.Root(),
                           QStringLiteral("*.txt;*")};
    const TResult live = RunVoskGrep(args);
    ASSERT_EQ(live.Code, 0);
    ASSERT_FALSE(live.Out.isEmpty());
    const QString cache = qEnvironmentVariable("XDG_CACHE_HOME") + QStringLiteral("/vosk-find/index.bin");
    // Removed so the first indexed run must build the cache and the second reads it; both must
    // print what the live walk printed, with nothing on standard error.
    QFile::remove(cache);
    const QStringList indexed = QStringList{QStringLiteral("--index")} + args;
    for (int run = 0; run < 2; ++run) {
        const TResult r = RunVoskGrep(indexed);
        EXPECT_EQ(r.Code, 0);
        EXPECT_EQ(r.Out, live.Out) << run;
        EXPECT_TRUE(r.Err.isEmpty()) << r.Err.constData();
    }
    struct stat st;
    ASSERT_EQ(stat(QFile::encodeName(cache).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const qint64 good = st.st_size;
    EXPECT_GT(good, 48);
    // Damaged: cut short.
    ASSERT_EQ(truncate(QFile::encodeName(cache).constData(), good / 2), 0);
    const TResult again = RunVoskGrep(indexed);
    EXPECT_EQ(again.Out, live.Out);
    ASSERT_EQ(stat(QFile::encodeName(cache).constData(), &st), 0);
    EXPECT_EQ(st.st_size, good);
}

// Runs of voskgrep --index at once, each on its own tree, beside what the program saved before: every
// run's listings end up in one sound file, and the program's stay.
TEST(VoskGrep, SimultaneousIndexRunsKeepEveryonesListings)
{
    const QString cache = qEnvironmentVariable("XDG_CACHE_HOME") + QStringLiteral("/vosk-find/index.bin");
    QFile::remove(cache);
    // A record the program saved earlier, under a device and inode pair the test picks; it must
    // survive the concurrent runs.
    TFolderIndex program; // a folder the program recorded
    TFolderIndex::TRecord own;
    own.Stamp = TFolderStamp{1, 424242, WallClockNs() - 10'000'000'000LL};
    own.ReadNs = WallClockNs();
    own.Block.Add(8, "kept", 4);
    program.AddRecord(own);
    ASSERT_TRUE(SaveIndexFile(cache, program));

    const int runs = 8;
    std::vector<std::unique_ptr<TTree>> trees;
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int r = 0; r < runs; ++r) {
        trees.push_back(std::make_unique<TTree>());
        for (int f = 0; f < 20; ++f)
            trees.back()->File(QStringLiteral("d%1/sub/f%2.txt").arg(r).arg(f));
    }
    // Every process is started before any is waited on, so the runs overlap.
    for (int r = 0; r < runs; ++r) {
        processes.push_back(std::make_unique<QProcess>());
        processes.back()->start(
            VoskGrep(), {QStringLiteral("--index"), trees[size_t(r)]->Root(), QStringLiteral("*.txt")});
    }
    for (int r = 0; r < runs; ++r) {
        QProcess& p = *processes[size_t(r)];
        ASSERT_TRUE(p.waitForFinished(60000)) << r;
        EXPECT_EQ(p.exitCode(), 0) << r;
        EXPECT_EQ(p.readAllStandardOutput().count('\n'), 20) << r;
        EXPECT_TRUE(p.readAllStandardError().isEmpty()) << r;
    }
    TFolderIndex loaded;
    ASSERT_EQ(LoadIndexFile(cache, loaded), ilLoaded);
    std::set<std::pair<quint64, quint64>> folders;
    // Collects the folder identity, device and inode, of every record in the loaded cache.
    loaded.ForEachRecord([&folders](const TFolderIndex::TRecord& rec) {
        folders.insert({rec.Stamp.Dev, rec.Stamp.Ino});
    });
    EXPECT_EQ(folders.count({1, 424242}), 1u);
    for (int r = 0; r < runs; ++r)
        for (const QString& rel : {QString(), QStringLiteral("/d%1/sub").arg(r)}) {
            struct stat st;
            ASSERT_EQ(stat(QFile::encodeName(trees[size_t(r)]->Root() + rel).constData(), &st), 0);
            EXPECT_EQ(folders.count({quint64(st.st_dev), quint64(st.st_ino)}), 1u) << r << rel.toStdString();
        }
    // Each tree: its root, d<r> and d<r>/sub; and the program's folder.
    EXPECT_EQ(folders.size(), size_t(runs * 3 + 1));
}

TEST(VoskGrep, SizesWithUnitsAndDatesBeforeNowSelectFiles)
{
    TTree t;
    // 3072 and 1000 bytes straddle 1K, read as 1024 bytes: --min-size 1K keeps big, --max-size 1K
    // keeps small, and 0.5K, 512 bytes, keeps neither.
    t.File(QStringLiteral("big.bin"), QByteArray(3 * 1024, 'x'));
    t.File(QStringLiteral("small.bin"), QByteArray(1000, 'x'));
    // small.bin is ten days old, so it lies before the 7d and 1w bounds and after 2w, while
    // big.bin is new.
    t.Touch(QStringLiteral("small.bin"), QDateTime::currentDateTime().addDays(-10));
    struct Case
    {
        QStringList args;
        QByteArray out;
    };
    const Case cases[] = {
        {{"--min-size", "1K"}, "big.bin;\n"},
        {{"--max-size", "1K"}, "small.bin;\n"},
        {{"--min-size", "1000"}, "big.bin;\nsmall.bin;\n"}, // a plain number stays bytes
        {{"--max-size", "0.5K"}, ""},
        {{"--modified-after", "7d"}, "big.bin;\n"},
        {{"--modified-before", "1w"}, "small.bin;\n"},
        {{"--modified-after", "2w"}, "big.bin;\nsmall.bin;\n"},
    };
    for (const Case& c : cases) {
        const TResult r = RunVoskGrep(c.args + QStringList{"--return", "filename", t.Root(), "*.bin"});
        EXPECT_EQ(r.Code, 0) << c.args.join(' ').toStdString() << r.Err.constData();
        EXPECT_EQ(r.Out, c.out) << c.args.join(' ').toStdString();
    }
}

TEST(VoskGrep, ErrorsSayWhatIsAcceptedAndVersionIsShown)
{
    // Each message must name the bad value or option and say what would be accepted.
    const struct
    {
        QStringList Args;
        const char* Says;
    } cases[] = {
        {{"--min-size", "ten", "/", "*"},
         "--min-size: \"ten\" is not a size; give a number of bytes (500) or"},
        {{"--created-before", "yesterday", "/", "*"}, "\"yesterday\" is not a date; give YYYY-MM-DD"},
        {{"--return", "dir,colour", "/", "*"},
         "accepted: dir, filename, attr, size, created, accessed, modified"},
        {{"/", "*", "--content"}, "--content: missing argument (--content TEXT)"},
        {{"--bogus", "/", "*"}, "voskgrep --help lists the options"},
        {{"/"}, "expected FOLDERS and MASKS, got 1 argument(s)"},
    };
    for (const auto& c : cases) {
        const TResult r = RunVoskGrep(c.Args);
        EXPECT_EQ(r.Code, 2);
        EXPECT_TRUE(r.Err.startsWith("voskgrep: ")) << r.Err.constData();
        EXPECT_TRUE(r.Err.contains(c.Says)) << r.Err.constData();
    }
    // --version wins over the other arguments: it exits 0 and prints only the name and a two-part
    // version number.
    const TResult version = RunVoskGrep({"--version", "/", "*"});
    EXPECT_EQ(version.Code, 0);
    EXPECT_TRUE(QString::fromUtf8(version.Out)
                    .contains(QRegularExpression(QStringLiteral("^voskgrep \\d+\\.\\d+\n$"))))
        << version.Out.constData();
}
