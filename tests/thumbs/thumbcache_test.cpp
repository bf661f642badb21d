// The thumbnail cache: keys and names, storing and finding, stale and damaged thumbnails, failure notes,
// a read-only or full cache folder.
#include "ThumbCache.h"
#include "TestPng.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// Gives an empty array both when the file cannot be opened and when it is empty, so a comparison
// with expected bytes cannot tell those two apart.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncates any earlier content and is true only when the open works and every byte is written, so
// a short write counts as failure.
bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Sets access and modification time to the same whole second; ASSERT_EQ in a void helper returns
// from this helper only, and the calling test goes on.
void SetMTime(const QString& path, qint64 seconds)
{
    struct timeval t[2] = {{time_t(seconds), 0}, {time_t(seconds), 0}};
    ASSERT_EQ(::utimes(QFile::encodeName(path).constData(), t), 0);
}

// The 07777 mask keeps the permission, setuid, setgid and sticky bits and drops the file type, so
// a private file compares equal to 0600; -1 when stat fails.
int ModeOf(const QString& path)
{
    struct stat st{};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Every file under a folder, relative to it.
QStringList FilesUnder(const QString& dir)
{
    QStringList out;
    QDir base(dir);
    // Walks only into real folders: a symbolic link, even one to a folder, is listed as an entry,
    // so a link left in the cache shows up instead of being followed.
    std::function<void(const QString&)> walk = [&](const QString& d) {
        for (const QFileInfo& fi : QDir(d).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                                         QDir::System)) {
            if (fi.isDir() && !fi.isSymLink())
                walk(fi.filePath());
            else
                out << base.relativeFilePath(fi.filePath());
        }
    };
    walk(dir);
    // Sorted so the list can be compared with an expected list whatever order the folder gives.
    out.sort();
    return out;
}

// Each test gets its own temporary tree with a cache root that does not exist yet and a photos
// folder holding one 1000-byte file at a fixed time.
class ThumbCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Tmp.isValid());
        // Left uncreated so tests can check that the cache makes its own folders, or none when
        // nothing is stored.
        Root = Tmp.path() + "/cache/thumbnails";
        Photos = Tmp.path() + "/photos";
        ASSERT_TRUE(QDir().mkpath(Photos));
        // The space in the name makes its URI need an escape, checked later as %20.
        Photo = Photos + "/holiday 1.jpg";
        ASSERT_TRUE(WriteAll(Photo, QByteArray(1000, 'x')));
        // A fixed time lets Thumb::MTime be compared with the literal 1700000000.
        SetMTime(Photo, 1700000000);
    }
    void TearDown() override
    {
        // Clears the write hook so a fault set by one test cannot reach the next.
        SetThumbWriteFault({});
        for (const QString& m : Mounts)
            QProcess::execute("umount", {m});
    }
    bool Mount(const QString& dir, const QString& options)
    {
        // Mounting needs root; false lets the caller skip instead of failing.
        if (::geteuid() != 0) return false;
        QDir().mkpath(dir);
        if (QProcess::execute("mount", {"-t", "tmpfs", "-o", options, "tmpfs", dir}) != 0) return false;
        // Recorded only after a successful mount, so TearDown unmounts only what was mounted.
        Mounts << dir;
        return true;
    }

    QTemporaryDir Tmp;
    QString Root, Photos, Photo;
    QStringList Mounts;
};

} // namespace

// Each case checks one group of characters: space, #, ?, %, brackets, braces, ^, `, |, backslash
// and quote are escaped, the unreserved and sub-delimiter characters with : and @ are kept, and a
// non-ASCII letter is escaped byte by byte of its UTF-8 form, so é gives %C3%A9.
TEST(ThumbKeys, UriEscapesEveryByteOutsideTheKeptSet)
{
    struct Case
    {
        const char* Path;
        const char* Uri;
    } cases[] = {
        {"/home/jens/photos/me.png", "file:///home/jens/photos/me.png"},
        {"/a b/c#d?e%f.jpg", "file:///a%20b/c%23d%3Fe%25f.jpg"},
        {"/x/[1]{2}^`|\\\".png", "file:///x/%5B1%5D%7B2%7D%5E%60%7C%5C%22.png"},
        {"/k/-._~!$&'()*+,;=:@.png", "file:///k/-._~!$&'()*+,;=:@.png"},
        {"/été/ñ.jpg", "file:///%C3%A9t%C3%A9/%C3%B1.jpg"},
    };
    // Streaming the path into the failure message names the case that broke.
    for (const Case& c : cases)
        EXPECT_EQ(ThumbFileUri(QString::fromUtf8(c.Path)), QByteArray(c.Uri)) << c.Path;
    // The name the desktop's file managers give the same file.
    EXPECT_EQ(ThumbFileName("file:///home/jens/photos/me.png"), "c6ee772d9e49320e97ec29a7eb5b1697.png");
}

TEST(ThumbKeys, SizesAndRoot)
{
    EXPECT_EQ(ThumbSizeFolder(128), "normal");
    EXPECT_EQ(ThumbSizeFolder(256), "large");
    EXPECT_EQ(ThumbSizeFolder(512), "x-large");
    // A wanted size picks the folder that holds it: 100 gives normal, 200 large and 2000 x-large.
    EXPECT_EQ(ThumbSizeFor(100), tsNormal);
    EXPECT_EQ(ThumbSizeFor(200), tsLarge);
    EXPECT_EQ(ThumbSizeFor(2000), tsXLarge);
    // The trailing slash in the variable is not doubled in the root.
    qputenv("XDG_CACHE_HOME", "/some/cache/");
    EXPECT_EQ(ThumbCacheRoot(), "/some/cache/thumbnails");
    // A value of only blanks counts as unset, so the root falls back to the home folder.
    qputenv("XDG_CACHE_HOME", "  ");
    EXPECT_EQ(ThumbCacheRoot(), QDir::homePath() + "/.cache/thumbnails");
}

TEST(ThumbKeys, PngTextsAreReadOnlyFromAWholePng)
{
    // The length is given because the literal holds NULs: keyword (11), its NUL, compression flag
    // and method, empty language tag and empty translated keyword each ended by NUL (5 zero bytes
    // in all), then the 10-byte text, 26 bytes.
    QByteArray itxt("Thumb::Mime\0\0\0\0\0image/jpeg", 26);
    const QByteArray png = TestPng(2, 2, TestChunk("tEXt", QByteArray("Thumb::URI\0file:///a", 20)) +
                                             TestChunk("iTXt", itxt));
    QHash<QByteArray, QByteArray> texts;
    ASSERT_TRUE(ReadPngTexts(png, texts));
    EXPECT_EQ(texts.value("Thumb::URI"), "file:///a");
    EXPECT_EQ(texts.value("Thumb::Mime"), "image/jpeg");

    // One flipped bit inside the otherwise whole file must make the read fail as a whole.
    QByteArray badCrc = png;
    badCrc[40] = char(badCrc[40] ^ 1);
    // Copies that lack the last 12 bytes, have one changed bit, lack the first byte, are empty or
    // hold only the first 20 bytes.
    const QByteArray damaged[] = {png.left(png.size() - 12), badCrc, png.mid(1), QByteArray(), png.left(20)};
    for (const QByteArray& d : damaged) {
        EXPECT_FALSE(ReadPngTexts(d, texts));
        // A failed read also empties the map, so the entries from the good read before do not
        // stay.
        EXPECT_TRUE(texts.isEmpty());
    }
    // Input that is no PNG gives nothing back rather than bytes with chunks added.
    EXPECT_TRUE(AddPngTexts("not a png at all, not at all", {{"a", "b"}}).isEmpty());
    const QByteArray added = AddPngTexts(TestPng(3, 1), {{"K", "v1"}, {"L", "v2"}});
    ASSERT_TRUE(ReadPngTexts(added, texts));
    EXPECT_EQ(texts.value("K"), "v1");
    EXPECT_EQ(texts.value("L"), "v2");
}

TEST_F(ThumbCacheTest, StoredThumbnailIsFoundWithItsKeysAndModes)
{
    TThumbCache cache(Root);
    const TThumbSource src = ThumbSourceOf(Photo);
    ASSERT_TRUE(src.Ok);
    EXPECT_EQ(src.MTime, 1700000000);
    EXPECT_EQ(src.Size, 1000);
    EXPECT_EQ(cache.Lookup(src, 256).State, tsMissing);
    ASSERT_TRUE(cache.Store(src, 256, TestPng(4, 3)));

    // The expected path is built apart from the cache: root, the folder for 256, and the name
    // derived from the photo's URI.
    const QString path = Root + "/large/" + ThumbFileName(ThumbFileUri(Photo));
    EXPECT_EQ(cache.ThumbPath(src, 256), path);
    EXPECT_EQ(ModeOf(path), 0600);
    EXPECT_EQ(ModeOf(Root + "/large"), 0700);
    QHash<QByteArray, QByteArray> texts;
    ASSERT_TRUE(ReadPngTexts(ReadAll(path), texts));
    // The URI is built from the encoded photos folder plus the file name with its space escaped as
    // %20.
    EXPECT_EQ(texts.value("Thumb::URI"), "file://" + QFile::encodeName(Photos) + "/holiday%201.jpg");
    EXPECT_EQ(texts.value("Thumb::MTime"), "1700000000");
    EXPECT_EQ(texts.value("Thumb::Size"), "1000");

    const TThumbLookup found = cache.Lookup(src, 256);
    EXPECT_EQ(found.State, tsValid);
    // Lookup gives the file's bytes as stored, texts included, not only the PNG that was passed to
    // Store.
    EXPECT_EQ(found.Png, ReadAll(path));
    // Other sizes are their own thumbnails.
    EXPECT_EQ(cache.Lookup(src, 128).State, tsMissing);
    EXPECT_EQ(cache.Lookup(src, 512).State, tsMissing);
    // Only the cache was written to: the photos' folder holds the photo alone, the cache no leftover.
    EXPECT_EQ(FilesUnder(Photos), QStringList{"holiday 1.jpg"});
    EXPECT_EQ(FilesUnder(Root), QStringList{"large/" + ThumbFileName(src.Uri)});
}

TEST_F(ThumbCacheTest, ChangedFileMakesTheThumbnailStale)
{
    TThumbCache cache(Root);
    ASSERT_TRUE(cache.Store(ThumbSourceOf(Photo), 128, TestPng(2, 2)));
    // One second later is enough to make the stored time differ.
    SetMTime(Photo, 1700000001);
    EXPECT_EQ(cache.Lookup(ThumbSourceOf(Photo), 128).State, tsStale);
    // Same time, other size: stale too.
    ASSERT_TRUE(cache.Store(ThumbSourceOf(Photo), 128, TestPng(2, 2)));
    // Writing 999 bytes and setting the time back leaves only Thumb::Size differing, 1000 stored
    // against 999 now.
    ASSERT_TRUE(WriteAll(Photo, QByteArray(999, 'y')));
    SetMTime(Photo, 1700000001);
    EXPECT_EQ(cache.Lookup(ThumbSourceOf(Photo), 128).State, tsStale);
    // A thumbnail made by another program without Thumb::Size still counts by its time.
    const TThumbSource src = ThumbSourceOf(Photo);
    // Written directly, with only the URI and a time matching the photo's current one.
    ASSERT_TRUE(WriteAll(cache.ThumbPath(src, 128),
                         AddPngTexts(TestPng(2, 2), {{"Thumb::URI", src.Uri}, {"Thumb::MTime", "1700000001"}})));
    EXPECT_EQ(cache.Lookup(src, 128).State, tsValid);
}

TEST_F(ThumbCacheTest, DamagedCacheFileIsReportedAndReplaced)
{
    TThumbCache cache(Root);
    const TThumbSource src = ThumbSourceOf(Photo);
    const QString path = cache.ThumbPath(src, 256);
    // Carries the right URI and time, so it would be found valid as it stands.
    const QByteArray good = AddPngTexts(TestPng(2, 2), {{"Thumb::URI", src.Uri}, {"Thumb::MTime", "1700000000"}});
    QByteArray badCrc = good;
    badCrc[good.size() - 20] = char(badCrc[good.size() - 20] ^ 0x55);
    // Each case is a file at the thumbnail's place that Lookup must report damaged and Store must
    // replace: cut or changed bytes, nothing, a whole PNG for another URI, a missing or unreadable
    // time, and one longer than MaxThumbBytes.
    struct Case
    {
        const char* Name;
        QByteArray Bytes;
    } cases[] = {
        {"truncated", good.left(good.size() / 2)},
        {"checksum", badCrc},
        {"empty", QByteArray()},
        {"another file's", AddPngTexts(TestPng(2, 2), {{"Thumb::URI", "file:///else"}, {"Thumb::MTime", "1700000000"}})},
        {"no time", AddPngTexts(TestPng(2, 2), {{"Thumb::URI", src.Uri}})},
        {"bad time", AddPngTexts(TestPng(2, 2), {{"Thumb::URI", src.Uri}, {"Thumb::MTime", "soon"}})},
        {"too big", good + QByteArray(TThumbCache::MaxThumbBytes, '\0')},
    };
    // Made by hand since WriteAll makes no folders and no Store has run yet.
    ASSERT_TRUE(QDir().mkpath(Root + "/large"));
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteAll(path, c.Bytes)) << c.Name;
        EXPECT_EQ(cache.Lookup(src, 256).State, tsDamaged) << c.Name;
        // Store overwrites the damaged file, so each round starts from a valid thumbnail before
        // the next bad bytes are written.
        ASSERT_TRUE(cache.Store(src, 256, TestPng(2, 2))) << c.Name;
        EXPECT_EQ(cache.Lookup(src, 256).State, tsValid) << c.Name;
    }
    // A link put in the thumbnail's place is not followed (it would read and replace another file).
    const QString elsewhere = Tmp.path() + "/elsewhere.png";
    ASSERT_TRUE(WriteAll(elsewhere, good));
    // The thumbnail file from the last round is removed so the link can take its name.
    QFile::remove(path);
    ASSERT_TRUE(QFile::link(elsewhere, path));
    EXPECT_EQ(cache.Lookup(src, 256).State, tsDamaged);
    ASSERT_TRUE(cache.Store(src, 256, TestPng(3, 3)));
    // The link's target keeps its bytes after Store, and the path becomes a plain file.
    EXPECT_EQ(ReadAll(elsewhere), good);
    EXPECT_FALSE(QFileInfo(path).isSymLink());
}

TEST_F(ThumbCacheTest, FailureNoteHoldsUntilTheFileChanges)
{
    TThumbCache cache(Root);
    ASSERT_TRUE(cache.StoreFailure(ThumbSourceOf(Photo)));
    // The note lives under a folder of its own beneath fail, apart from the size folders.
    EXPECT_TRUE(cache.FailPath(ThumbSourceOf(Photo)).startsWith(Root + "/fail/vosk-find/"));
    EXPECT_EQ(ModeOf(cache.FailPath(ThumbSourceOf(Photo))), 0600);
    // One note counts for every size, not just the one asked for.
    EXPECT_EQ(cache.Lookup(ThumbSourceOf(Photo), 128).State, tsFailed);
    EXPECT_EQ(cache.Lookup(ThumbSourceOf(Photo), 512).State, tsFailed);
    // A new time on the photo makes the old note no longer count, so Lookup gives missing rather
    // than failed.
    SetMTime(Photo, 1700000005);
    EXPECT_EQ(cache.Lookup(ThumbSourceOf(Photo), 128).State, tsMissing);
    // A thumbnail wins over an old note.
    ASSERT_TRUE(cache.StoreFailure(ThumbSourceOf(Photo)));
    ASSERT_TRUE(cache.Store(ThumbSourceOf(Photo), 128, TestPng(1, 1)));
    EXPECT_EQ(cache.Lookup(ThumbSourceOf(Photo), 128).State, tsValid);
}

TEST_F(ThumbCacheTest, SourceThatIsNoRegularFileHasNoThumbnail)
{
    TThumbCache cache(Root);
    const QString fifo = Photos + "/pipe.jpg";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A pipe, a missing file and a folder: none gives a usable source.
    for (const QString& path : {fifo, Photos + "/missing.jpg", Photos}) {
        const TThumbSource src = ThumbSourceOf(path);
        EXPECT_FALSE(src.Ok) << path.toStdString();
        EXPECT_EQ(cache.Lookup(src, 128).State, tsMissing);
        EXPECT_FALSE(cache.Store(src, 128, TestPng(1, 1)));
        EXPECT_FALSE(cache.StoreFailure(src));
    }
    // None of these refused calls made even the cache root.
    EXPECT_FALSE(QFileInfo::exists(Root));
    // Bytes that are no PNG are refused even for a good source, and no file is left at the normal
    // size.
    EXPECT_FALSE(cache.Store(ThumbSourceOf(Photo), 128, "not a png"));
    EXPECT_FALSE(QFileInfo::exists(Root + "/normal/" + ThumbFileName(ThumbFileUri(Photo))));
}

TEST_F(ThumbCacheTest, WriteFailureLeavesNothingBehind)
{
    TThumbCache cache(Root);
    QStringList asked;
    // The hook records each target it is asked about and fails every write.
    SetThumbWriteFault([&](const QString& target) {
        asked << target;
        return false;
    });
    EXPECT_FALSE(cache.Store(ThumbSourceOf(Photo), 256, TestPng(2, 2)));
    EXPECT_FALSE(cache.StoreFailure(ThumbSourceOf(Photo)));
    // One attempt for the thumbnail and one for the note.
    EXPECT_EQ(asked.size(), 2);
    // FilesUnder lists files only, so this shows no file stayed; an empty folder would not appear.
    EXPECT_TRUE(FilesUnder(Root).isEmpty()) << FilesUnder(Root).join(' ').toStdString();
    // Once the hook is cleared, storing works again, so the failures came from the hook alone.
    SetThumbWriteFault({});
    EXPECT_TRUE(cache.Store(ThumbSourceOf(Photo), 256, TestPng(2, 2)));
}

TEST_F(ThumbCacheTest, ReadOnlyOrFullCacheFolderOnlyCostsTheWriting)
{
    // A regular file where the size's folder should be: no folder can be made.
    ASSERT_TRUE(QDir().mkpath(Root));
    // A plain file named normal stands where the folder for 128 would be made.
    ASSERT_TRUE(WriteAll(Root + "/normal", "x"));
    TThumbCache cache(Root);
    EXPECT_FALSE(cache.Store(ThumbSourceOf(Photo), 128, TestPng(2, 2)));
    EXPECT_EQ(cache.Lookup(ThumbSourceOf(Photo), 128).State, tsMissing);
    // The blocking file keeps its content.
    EXPECT_EQ(ReadAll(Root + "/normal"), "x");

    // Real read-only and full file systems (root only).
    const QString ro = Tmp.path() + "/ro/thumbnails";
    const QString full = Tmp.path() + "/full";
    // The parent of ro is mounted read-only so its thumbnails folder cannot be made; full has 8k
    // of room and 64 inodes. When the second mount fails the first stays listed, and TearDown
    // unmounts it.
    if (!Mount(Tmp.path() + "/ro", "size=1m,ro") || !Mount(full, "size=8k,nr_inodes=64"))
        GTEST_SKIP() << "mounting needs root";
    EXPECT_FALSE(TThumbCache(ro).Store(ThumbSourceOf(Photo), 128, TestPng(2, 2)));
    EXPECT_EQ(TThumbCache(ro).Lookup(ThumbSourceOf(Photo), 128).State, tsMissing);
    // The big thumbnail does not fit: no half file, no temporary file stays.
    TThumbCache fullCache(full + "/thumbnails");
    // The 64 KiB chunk makes the thumbnail far larger than the 8k file system.
    EXPECT_FALSE(fullCache.Store(ThumbSourceOf(Photo), 512, TestPng(2, 2, TestChunk("veRy", QByteArray(64 << 10, 'n')))));
    // Any file found, temporary or partial, is reported as a failure by name.
    for (const QString& f : FilesUnder(full))
        ADD_FAILURE() << "left behind: " << f.toStdString();
    EXPECT_EQ(fullCache.Lookup(ThumbSourceOf(Photo), 512).State, tsMissing);
}
