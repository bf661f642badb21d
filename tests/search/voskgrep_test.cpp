// The command-line front end, run as a program.
#include "search_fixture.h"

#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

struct TResult
{
    int Code = -1;
    QByteArray Out, Err;
};

QString VoskGrep()
{
    // The test program sits in <build>/tests, voskgrep in <build>.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -3) +
           QStringLiteral("/voskgrep");
}

TResult RunVoskGrep(const QStringList& args)
{
    QProcess p;
    p.start(VoskGrep(), args);
    TResult r;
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
        EXPECT_EQ(r.Err.count('\n'), 1) << r.Err.constData();
    }
    const TResult help = RunVoskGrep({"--help"});
    EXPECT_EQ(help.Code, 0);
    EXPECT_TRUE(help.Out.startsWith("voskgrep [OPTIONS] FOLDERS MASKS\n"));
    EXPECT_TRUE(help.Out.contains("--cancel-after N"));
}

TEST(VoskGrep, RequestsAndOutput)
{
    TTree t;
    t.File(QStringLiteral("a.txt"), "hello world");
    t.File(QStringLiteral("b.TXT"), "HELLO");
    t.File(QStringLiteral("sub/c.txt"), "x");
    t.File(QStringLiteral("new\nline.txt"), "hello");
    t.Touch(QStringLiteral("a.txt"), QDateTime(QDate(2010, 1, 2), QTime(3, 4, 5)));
    t.Touch(QStringLiteral("b.TXT"), QDateTime(QDate(2012, 1, 1), QTime(0, 0)));
    const QString root = t.Root();
    const QByteArray r = root.toUtf8();
    struct Case
    {
        QStringList args;
        QByteArray out;
    };
    const Case cases[] = {
        {{root, "*.txt"},
         r + "/;a.txt;\n" + r + "/;b.TXT;\n" + r + "/;new\nline.txt;\n" + r + "/sub/;c.txt;\n"},
        {{"--no-recurse", "--return", "filename", "--null", root, "*.txt"},
         "a.txt;\0b.TXT;\0new\nline.txt;\0"_qba},
        {{"--no-recurse", "--content", "hello", "--return", "filename", root, "*.txt"},
         "a.txt;\nnew\nline.txt;\n"},
        {{"--no-recurse", "--content", "hello", "--ignore-case", "--return", "filename", root, "*.txt"},
         "a.txt;\nb.TXT;\nnew\nline.txt;\n"},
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
    for (const Case& c : cases) {
        const TResult res = RunVoskGrep(c.args);
        EXPECT_EQ(res.Code, 0) << c.args.join(' ').toStdString() << res.Err.constData();
        EXPECT_EQ(res.Out, c.out) << c.args.join(' ').toStdString();
    }
}

TEST(VoskGrep, MissingStartingFolderExitsWithOne)
{
    TTree t;
    t.File(QStringLiteral("a.txt"));
    const QString missing = t.Root() + QStringLiteral("/missing");
    // The folder that exists is still searched; the missing one is named on standard error.
    const TResult r = RunVoskGrep({"--return", "filename", missing + ";" + t.Root(), "*.txt"});
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(r.Out, "a.txt;\n");
    EXPECT_TRUE(r.Err.contains(missing.toUtf8())) << r.Err.constData();
    EXPECT_EQ(r.Err.count('\n'), 1);
    const TResult alone = RunVoskGrep({missing, "*"});
    EXPECT_EQ(alone.Code, 1);
    EXPECT_TRUE(alone.Out.isEmpty());
}

TEST(VoskGrep, PathsPrintsFullPathsOnly)
{
    TTree t;
    t.File(QStringLiteral("semi;colon.txt"));
    t.File(QStringLiteral("sub/new\nline.txt"));
    t.Dir(QStringLiteral("found.txt"));
    ASSERT_EQ(symlink("sub", (t.Root() + "/twice").toUtf8().constData()), 0); // inside: not walked again
    const QByteArray r = t.Root().toUtf8();
    struct Case
    {
        QStringList args;
        QByteArray out;
    };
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
