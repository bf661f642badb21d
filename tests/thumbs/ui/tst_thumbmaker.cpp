// Making thumbnails: size and orientation, the way through the cache, every kind of bad input, and the
// background loader.
#include "ThumbLoader.h"
#include "ThumbMaker.h"

#include "TestImages.h"
#include "TestPng.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

using namespace TestImages;

namespace {

// Lists each entry as name, size and modification time in milliseconds, sorted by name, so
// comparing two listings shows any file added, removed, resized or touched.
QStringList Listing(const QString& dir)
{
    QStringList out;
    for (const QFileInfo& fi : QDir(dir).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                                       QDir::System, QDir::Name))
        out << fi.fileName() + ":" + QString::number(fi.size()) + ":" +
                   QString::number(fi.lastModified().toMSecsSinceEpoch());
    return out;
}

// Each channel must differ by at most 39, which leaves room for JPEG loss and the blur of scaling.
bool Near(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) < 40 && qAbs(qGreen(a) - qGreen(b)) < 40 && qAbs(qBlue(a) - qBlue(b)) < 40;
}

} // namespace

// QtTest runs each private slot as a test and calls init before each; the temporary folder lives
// as long as the object, so init must clear what earlier tests left.
class TestThumbMaker : public QObject
{
    Q_OBJECT
    QTemporaryDir FTmp;
    QString FPhotos, FCacheRoot;

    // qFatal ends the whole run, since no test can go on without its photo.
    QString Put(const QString& name, const QByteArray& bytes)
    {
        const QString path = FPhotos + "/" + name;
        if (!WriteBytes(path, bytes)) qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    void init()
    {
        // A decoder that lost its place in the file only warns, and leaves a grey picture.
        QTest::failOnWarning(QRegularExpression("JPEG file structure"));
        FPhotos = FTmp.path() + "/photos";
        FCacheRoot = FTmp.path() + "/cache/thumbnails";
        // Removing photos and cache before each test keeps one test's thumbnails and notes from
        // reaching the next.
        QDir(FPhotos).removeRecursively();
        QDir(FTmp.path() + "/cache").removeRecursively();
        QVERIFY(QDir().mkpath(FPhotos));
    }

    void LargeJpegIsFittedAndCached()
    {
        // Grain makes the file far larger than a reader's buffer: the decoder reads it in many pieces.
        QImage grainy = Halves(1600, 1200);
        // A fixed seed gives the same noise and so the same file every run.
        quint32 seed = 7;
        for (int y = 0; y < grainy.height(); ++y)
            for (int x = 0; x < grainy.width(); ++x) {
                // The well-known C library linear congruential step; the bits from 16 up, taken
                // mod 41 and less 20, give a shift from -20 to 20.
                seed = seed * 1103515245u + 12345u;
                const int n = int((seed >> 16) % 41) - 20;
                const QRgb p = grainy.pixel(x, y);
                // Green gets a further 20 on top of the shift; qBound keeps each channel within
                // 0..255.
                grainy.setPixel(x, y, qRgb(qBound(0, qRed(p) + n, 255), qBound(0, qGreen(p) + n + 20, 255),
                                           qBound(0, qBlue(p) + n, 255)));
            }
        const QByteArray bytes = Encoded(grainy, "jpeg", 95);
        // Checks the grain did make a file over 300000 bytes.
        QVERIFY(bytes.size() > 300000);
        const QString photo = Put("big.jpg", bytes);
        TThumbCache cache(FCacheRoot);
        const TThumb made = ThumbFor(cache, photo, 256);
        QCOMPARE(made.Outcome, toMade);
        // 1600x1200 is 4:3, so its longer side fitted to 256 gives 256x192.
        QCOMPARE(made.Image.size(), QSize(256, 192));
        // Points 20 and 236 on the middle row lie well inside the red and the blue part.
        QVERIFY(Near(made.Image.pixel(20, 96), qRgb(255, 0, 0)));
        QVERIFY(Near(made.Image.pixel(236, 96), qRgb(0, 0, 255)));
        const TThumbSource src = ThumbSourceOf(photo);
        QCOMPARE(cache.Lookup(src, 256).State, tsValid);
        QVERIFY(cache.ThumbPath(src, 256).startsWith(FCacheRoot + "/large/"));

        // Asked again for the same size, the thumbnail comes from the cache.
        const TThumb again = ThumbFor(cache, photo, 256);
        QCOMPARE(again.Outcome, toCached);
        QCOMPARE(again.Image.size(), QSize(256, 192));
        // Each size has its own thumbnail.
        QCOMPARE(ThumbFor(cache, photo, 128).Image.size(), QSize(128, 96));
        QCOMPARE(ThumbFor(cache, photo, 512).Image.size(), QSize(512, 384));
    }

    void OrientationIsAppliedAndSmallImagesStay_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("red");
        QTest::addColumn<QPoint>("blue");
        // Turned a quarter clockwise: the left half (red) comes on top.
        QTest::newRow("exif 6") << WithExifOrientation(Encoded(Halves(400, 200), "jpeg", 95), 6) << "turned.jpg"
                                << QSize(64, 128) << QPoint(32, 10) << QPoint(32, 118);
        // A half turn keeps 128x64 but swaps the sides, so red is now on the right at x 118 and
        // blue on the left.
        QTest::newRow("exif 3") << WithExifOrientation(Encoded(Halves(400, 200), "jpeg", 95), 3) << "upside.jpg"
                                << QSize(128, 64) << QPoint(118, 32) << QPoint(10, 32);
        // 50x40 is already within 128 and stays at its own size; it is not enlarged.
        QTest::newRow("small png") << Encoded(Halves(50, 40), "png") << "small.png" << QSize(50, 40)
                                   << QPoint(5, 20) << QPoint(45, 20);
        // The content decides the format, not the name; 300x100 fitted to 128 gives 128x42, as
        // 128*100/300 is 42.67 cut down.
        QTest::newRow("png named jpg") << Encoded(Halves(300, 100), "png") << "other.jpg" << QSize(128, 42)
                                       << QPoint(10, 20) << QPoint(118, 20);
        // A two-colour palette, red for index 0 and blue for 1, split at x 150.
        QImage mono(300, 200, QImage::Format_Mono);
        mono.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x)
                mono.setPixel(x, y, x < 150 ? 0 : 1);
        // 300x200 fitted to 128 gives 128x85 (85.33 cut down).
        QTest::newRow("1-bit palette png") << Encoded(mono, "png") << "mono.png" << QSize(128, 85) << QPoint(10, 40)
                                           << QPoint(118, 40);
        // 256x256 halves to 128x128.
        QTest::newRow("bmp") << Encoded(Halves(256, 256), "bmp") << "b.bmp" << QSize(128, 128) << QPoint(10, 64)
                             << QPoint(118, 64);
    }
    void OrientationIsAppliedAndSmallImagesStay()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(QPoint, red);
        QFETCH(QPoint, blue);
        // The cache is a temporary here; only the returned image is checked.
        const TThumb t = ThumbFor(TThumbCache(FCacheRoot), Put(name, bytes), 128);
        QCOMPARE(t.Outcome, toMade);
        QCOMPARE(t.Image.size(), size);
        QVERIFY(Near(t.Image.pixel(red), qRgb(255, 0, 0)));
        QVERIFY(Near(t.Image.pixel(blue), qRgb(0, 0, 255)));
    }

    void BadInputGivesNoThumbnail_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("noted"); // a failure note is expected in the cache
        const QByteArray jpeg = Encoded(Halves(640, 480), "jpeg", 90);
        const QByteArray png = Encoded(Halves(640, 480), "png");
        QTest::newRow("truncated jpeg") << "cut.jpg" << jpeg.left(jpeg.size() / 2) << true;
        QTest::newRow("truncated png") << "cut.png" << png.left(png.size() / 2) << true;
        QTest::newRow("zero bytes") << "empty.jpg" << QByteArray() << true;
        // The header claims 60000x60000 pixels; such a file must fail instead of being decoded at
        // that size.
        QTest::newRow("huge jpeg header") << "bomb.jpg" << WithJpegSize(jpeg, 60000, 60000) << true;
        QTest::newRow("huge png header") << "bomb.png" << PngHeaderOnly(60000, 60000) << true;
        // Plain text repeated to 800 bytes under a photo's name.
        QTest::newRow("text named jpg") << "notes.jpg" << QByteArray("just some words\n").repeated(50) << true;
        QTest::newRow("garbage raw") << "shot.nef" << QByteArray(5000, '\x42') << true;
    }
    void BadInputGivesNoThumbnail()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, noted);
        const QString path = Put(name, bytes);
        const QStringList before = Listing(FPhotos);
        TThumbCache cache(FCacheRoot);
        const TThumb t = ThumbFor(cache, path, 256);
        QCOMPARE(t.Outcome, toFailed);
        QVERIFY(t.Image.isNull());
        // The note file exists exactly when the row expects one.
        QCOMPARE(QFile::exists(cache.FailPath(ThumbSourceOf(path))), noted);
        QCOMPARE(cache.Lookup(ThumbSourceOf(path), 256).State, tsFailed);
        // The note holds: the file is not read again.
        QCOMPARE(ThumbFor(cache, path, 256).Outcome, toFailed);
        // The photos folder is unchanged: nothing was written beside the photo.
        QCOMPARE(Listing(FPhotos), before);
        // Making the image directly, without the cache, fails too, at another size as well.
        QVERIFY(MakeThumbImage(path, 128).isNull());
    }

    void FileThatCannotBeOpenedIsNotWaitedFor()
    {
        // A pipe would block a reader for ever; a folder named like a photo; a file that cannot be read.
        const QString fifo = FPhotos + "/pipe.jpg";
        // The photos folder's pipe is opened by no writer, so a blocking open would never return.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY(QDir().mkpath(FPhotos + "/folder.jpg"));
        QStringList paths{fifo, FPhotos + "/folder.jpg", FPhotos + "/gone.jpg"};
        const QString locked = Put("locked.jpg", Encoded(Halves(64, 64), "jpeg"));
        // Clears every permission bit so the owner cannot read it either.
        QFile::setPermissions(locked, QFileDevice::Permissions());
        if (::geteuid() != 0) paths << locked; // root reads it all the same
        const QStringList before = Listing(FPhotos);
        TThumbCache cache(FCacheRoot);
        for (const QString& p : paths) {
            const TThumb t = ThumbFor(cache, p, 128);
            QCOMPARE(t.Outcome, toFailed);
            QVERIFY(t.Image.isNull());
        }
        // Nothing in the photos folder was added or touched by the failed attempts.
        QCOMPARE(Listing(FPhotos), before);
    }

    void StaleOrDamagedCacheIsMadeAgain()
    {
        const QString photo = Put("p.png", Encoded(Halves(300, 300), "png"));
        TThumbCache cache(FCacheRoot);
        QCOMPARE(ThumbFor(cache, photo, 128).Outcome, toMade);
        // The file changes: its thumbnail is made from the new content.
        QImage green(300, 300, QImage::Format_RGB32);
        green.fill(qRgb(0, 255, 0));
        Put("p.png", Encoded(green, "png"));
        // A time far from now, so the new content counts as changed even when written within the
        // same second as the first.
        struct timeval t[2] = {{time_t(1800000000), 0}, {time_t(1800000000), 0}};
        QCOMPARE(::utimes(QFile::encodeName(photo).constData(), t), 0);
        TThumb now = ThumbFor(cache, photo, 128);
        QCOMPARE(now.Outcome, toMade);
        // The middle pixel must come from the new green content, not the old halves.
        QVERIFY(Near(now.Image.pixel(64, 64), qRgb(0, 255, 0)));
        QCOMPARE(ThumbFor(cache, photo, 128).Outcome, toCached);

        // Whole chunks and right keys, but pixels that do not decode.
        const TThumbSource src = ThumbSourceOf(photo);
        // Carries the photo's right URI and time, so only its pixels can make it unusable.
        const QByteArray broken = AddPngTexts(TestPng(4, 4, {}).replace(QByteArray("IDAT"), QByteArray("IDAT")),
                                              {{"Thumb::URI", src.Uri},
                                               {"Thumb::MTime", QByteArray::number(src.MTime)}});
        QByteArray badPixels = broken;
        const qsizetype idat = badPixels.indexOf("IDAT");
        // Corrupt the compressed data and fix the chunk's checksum so only the pixels are wrong.
        const quint32 len = (quint32(quint8(badPixels[idat - 4])) << 24) | (quint32(quint8(badPixels[idat - 3])) << 16) |
                            (quint32(quint8(badPixels[idat - 2])) << 8) | quint32(quint8(badPixels[idat - 1]));
        // Every data byte is set to 0xA5 so the compressed stream cannot decode.
        for (quint32 i = 0; i < len; ++i)
            badPixels[idat + 4 + i] = char(0xA5);
        // The checksum is computed again over type and data and written after the data, so the
        // chunk itself stays whole.
        const QByteArray crc = Be(TestCrc(badPixels.mid(idat, 4 + len)));
        badPixels.replace(idat + 4 + len, 4, crc);
        QVERIFY(WriteBytes(cache.ThumbPath(src, 128), badPixels));
        // Lookup accepts it, since chunks and keys are right; only decoding can find the bad
        // pixels.
        QCOMPARE(cache.Lookup(src, 128).State, tsValid);
        now = ThumbFor(cache, photo, 128);
        // ThumbFor makes the thumbnail again from the photo, and the next call finds the new one
        // cached.
        QCOMPARE(now.Outcome, toMade);
        QVERIFY(Near(now.Image.pixel(64, 64), qRgb(0, 255, 0)));
        QCOMPARE(ThumbFor(cache, photo, 128).Outcome, toCached);
    }

    void CacheThatCannotBeWrittenStillGivesTheThumbnail()
    {
        const QString photo = Put("q.jpg", Encoded(Halves(400, 300), "jpeg"));
        // A file stands where the cache folder should be.
        QVERIFY(QDir().mkpath(FTmp.path() + "/cache"));
        // A plain file takes the cache root's path, so no folder can be made under it.
        QVERIFY(WriteBytes(FCacheRoot, "not a folder"));
        const QStringList before = Listing(FPhotos);
        TThumbCache cache(FCacheRoot);
        // Both rounds are made anew, since nothing could be stored after the first.
        for (int round = 0; round < 2; ++round) {
            const TThumb t = ThumbFor(cache, photo, 256);
            QCOMPARE(t.Outcome, toMade);
            QCOMPARE(t.Image.size(), QSize(256, 192));
        }
        QCOMPARE(Listing(FPhotos), before);
        // The cache's parent still holds only the blocking file.
        QCOMPARE(Listing(FTmp.path() + "/cache").size(), 1);
    }

    void LoaderMakesTheWantedFilesFirstAndDropsTheRest()
    {
        QStringList files;
        // Widths 200 to 205 make each file differ.
        for (int i = 0; i < 6; ++i)
            files << Put(QString("f%1.jpg").arg(i), Encoded(Halves(200 + i, 100), "jpeg"));
        // The first file wanted is slow to make (a PNG has no reduced-scale decoding): the worker is still
        // on it when the second list comes, even on a loaded machine.
        files << Put("bad.jpg", "no picture") << Put("big.png", Encoded(Halves(6000, 4000), "png"));
        TThumbLoader loader(FCacheRoot, 1);
        QSignalSpy ready(&loader, &TThumbLoader::Ready);
        QSignalSpy idle(&loader, &TThumbLoader::Idle);
        // The large PNG leads the first list so it is being made when the second list comes.
        loader.Want({files[7], files[0], files[1]}, 128);
        // Replaced at once: at most the file already taken stays from the first list.
        loader.Want({files[2], files[6], files[3]}, 128);
        // Waits up to ten seconds for the loader to report it is idle.
        QVERIFY(idle.wait(10000));
        QStringList got;
        for (const QList<QVariant>& r : ready) {
            got << r[0].toString();
            QCOMPARE(r[1].toInt(), 128);
            // Each Ready gives path, size and image; only the undecodable file gives a null image.
            QCOMPARE(r[2].value<QImage>().isNull(), r[0].toString() == files[6]);
        }
        // The last three results follow the second list's order; at most one more, the file taken
        // from the first list, comes before them, and files[1] is never made.
        QVERIFY(got.size() >= 3);
        QCOMPARE(got.mid(got.size() - 3), QStringList({files[2], files[6], files[3]}));
        QVERIFY(got.size() <= 4);
        QVERIFY(!got.contains(files[1]));
        // Nothing stays queued once the loader is idle.
        QCOMPARE(loader.Pending(), 0);
    }
};

// The class is declared in this .cpp, so its moc output must be included here for Q_OBJECT to
// build.
QTEST_MAIN(TestThumbMaker)
#include "tst_thumbmaker.moc"
