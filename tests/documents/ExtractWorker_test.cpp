/*
 * Tests extraction through a separate helper process. One helper serves document after document,
 * and a hanging or crashing document costs only its own helper. No helper thread or child process
 * is left behind. Children scans /proc for processes whose parent is this test, and Threads counts
 * this process's threads. ReadFile opens and stats a file and passes both to ReadDocumentText.
 * TTestHelper points ExtractWorkers at the test helper program and, on destruction, shuts the
 * workers down before resetting the program.
 */
#include "DocFixtures.h"
#include "DocumentText.h"
#include "ExtractWorker.h"
#include "TextCache.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace DocFixtures;

namespace {

// The processes whose parent is this test (a helper not yet collected counts too).
std::vector<pid_t> Children()
{
    std::vector<pid_t> out;
    const QStringList procs = QDir(u"/proc"_qs).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& p : procs) {
        bool number = false;
        const pid_t pid = pid_t(p.toInt(&number));
        // Skips entries of /proc that are not process ids, such as "self".
        if (!number) continue;
        QFile f(u"/proc/"_qs + p + u"/stat"_qs);
        // A process may exit between the listing and the open.
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QByteArray stat = f.readAll();
        // pid (name) state ppid ...: the name may hold spaces and parentheses.
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toInt() == getpid()) out.push_back(pid);
    }
    return out;
}

int Threads()
{
    // Each entry of /proc/self/task is one thread of this process.
    return int(QDir(u"/proc/self/task"_qs).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// Reads one file's text the way a search does.
TExtracted ReadFile(const QString& path, const TExtractLimits& limits, TTextCache* cache, TFileStamp* stamp = nullptr)
{
    // With O_CLOEXEC, a helper started during the read does not inherit this descriptor.
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0) << path.toStdString();
    struct stat st;
    fstat(fd, &st);
    // The stamp comes from the same fstat result that ReadDocumentText gets, so cache lookups use
    // its key.
    if (stamp) *stamp = TFileStamp::Of(st);
    TExtracted r = ReadDocumentText(fd, st, limits, cache);
    close(fd);
    return r;
}

QString Write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.path() + u'/' + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // QFile closes and flushes when it goes out of scope, before the path is read back.
    return path;
}

// The tests' helper, which hangs or crashes on the documents that ask for it; back to the usual one after.
struct TTestHelper
{
    TTestHelper() { ExtractWorkers::SetProgram(QStringLiteral(VOSK_EXTRACT_TEST)); }
    ~TTestHelper()
    {
        ExtractWorkers::Shutdown();
        ExtractWorkers::SetProgram(QString());
    }
};

} // namespace

TEST(ExtractWorker, OneHelperReadsDocumentAfterDocument)
{
    const TTestHelper helper;
    QTemporaryDir dir;
    const QString text = u"Le rapport de l'été"_qs;
    const int threads = Threads();
    const QString files[] = {Write(dir, u"a.pdf"_qs, Pdf(text)), Write(dir, u"b.docx"_qs, Docx(text)),
                             Write(dir, u"c.odt"_qs, Odt(text)), Write(dir, u"d.pdf"_qs, "%PDF-1.4 damaged")};
    std::vector<pid_t> seen;
    for (const QString& f : files) {
        const TExtracted r = ReadFile(f, TExtractLimits(), nullptr);
        // "%PDF-1.4 damaged" is detected as a PDF but cannot be read.
        if (f.endsWith(u"d.pdf"_qs)) {
            // The helper's answer comes through whole: a lasting failure.
            EXPECT_EQ(r.Status, TExtracted::Failed);
            EXPECT_TRUE(r.Lasting);
        } else {
            ASSERT_EQ(r.Status, TExtracted::HasText) << f.toStdString() << " " << r.Reason.toStdString();
            EXPECT_NE(r.Text.find(text.toStdString()), std::string::npos) << r.Text;
        }
        const std::vector<pid_t> now = Children();
        // Exactly one child after every document shows that the helper is kept between documents,
        // not started for each one.
        ASSERT_EQ(now.size(), 1u);
        seen.push_back(now[0]);
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), seen[0]), qsizetype(seen.size())); // the same helper
    // Reading through the helper leaves no extra thread in this process.
    EXPECT_EQ(Threads(), threads);
    ExtractWorkers::Shutdown();
    // Shutdown ends the helper and collects it, so no child remains, not even an unreaped one.
    EXPECT_TRUE(Children().empty());
}

TEST(ExtractWorker, AHangingOrCrashingDocumentCostsOnlyItsHelper)
{
    const TTestHelper helper;
    QTemporaryDir dir;
    TTextCache cache(dir.path() + u"/cache"_qs);
    TExtractLimits limits;
    // 1500 ms is long enough for a good document and short enough to give up a hung helper.
    limits.TimeoutMs = 1500;
    const QString text = u"rapport annuel"_qs;
    const QByteArray pdf = Pdf(text);
    struct
    {
        const char* Name;
        QByteArray Bytes;
        bool Bad;
    } docs[] = {
        {"good1.pdf", pdf, false},
        {"hang.pdf", pdf + "%vosk-test-hang\n", true},
        {"good2.docx", Docx(text), false},
        {"crash.pdf", pdf + "%vosk-test-crash\n", true},
        {"good3.pdf", pdf, false},
        {"hang.docx", Zip({{"word/document.xml", "<w:document/>"}, {"notes.txt", "%vosk-test-hang"}}, true), true},
        {"crash.odt", Zip({{"mimetype", "application/vnd.oasis.opendocument.text"}, {"content.xml", "%vosk-test-crash"}}, true), true},
        {"good4.odt", Odt(text), false},
    };
    const int threads = Threads();
    for (const auto& d : docs) {
        TFileStamp stamp;
        const auto start = std::chrono::steady_clock::now();
        // Good documents follow the bad ones, so each later success also shows that a new helper
        // has taken over.
        const TExtracted r = ReadFile(Write(dir, QString::fromLatin1(d.Name), d.Bytes), limits, &cache, &stamp);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        std::string cached;
        if (d.Bad) {
            EXPECT_EQ(r.Status, TExtracted::Failed) << d.Name;
            // Unlike a damaged document, a hang or crash is not a lasting failure, and nothing
            // about it is cached.
            EXPECT_FALSE(r.Lasting) << d.Name;
            EXPECT_TRUE(r.Text.empty()) << d.Name;
            // Nothing recorded: a later search tries again.
            EXPECT_EQ(cache.Get(stamp, cached), TTextCache::Missing) << d.Name;
        } else {
            ASSERT_EQ(r.Status, TExtracted::HasText) << d.Name << " " << r.Reason.toStdString();
            EXPECT_NE(r.Text.find(text.toStdString()), std::string::npos) << d.Name;
            EXPECT_EQ(cache.Get(stamp, cached), TTextCache::HasText) << d.Name;
        }
        // A hanging helper is given up at the bound, not much later.
        EXPECT_LT(ms, limits.TimeoutMs + 5000) << d.Name;
        // The helper that hung or crashed is killed and collected: at most the one in use is left.
        EXPECT_LE(Children().size(), 1u) << d.Name;
    }
    EXPECT_EQ(Threads(), threads);
    ExtractWorkers::Shutdown();
    EXPECT_TRUE(Children().empty());
}
