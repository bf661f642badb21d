// The image reading chain: one file of each family it covers, EXIF orientation, reduced reading, the
// file's resolution, damaged files, the image test and the Lanczos resampling.
#include "ImageChain.h"
#include "ImageRules.h"
#include "TestImages.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace TestImages;

namespace {
// Compares only the red, green and blue channels, each within `tolerance`, and ignores alpha. For
// example, (255, 0, 0) against (240, 10, 5) passes at the default 24. That slack lets lossy JPEG
// output count as the expected colour.
bool Near(QRgb a, QRgb b, int tolerance = 24)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}
} // namespace

// Every file the tests write lives in `FDir`, a temporary folder that `QTemporaryDir` removes with
// the object. `Path` joins a bare name onto it, so tests refer to files by name only.
class TstImageChain : public QObject
{
    Q_OBJECT
    QTemporaryDir FDir;
    QString Path(const QString& name) const { return FDir.filePath(name); }

private slots:
    // Runs once before the tests and writes one file of each family. Later tests read some of them
    // again by name, such as halves.png and halves.pcx in `FileResolution`. PNG, TIFF and BMP are
    // saved by `QImage` from the suffix, while the JPEG, GIF, PCX and PSD bytes come from the
    // helpers.
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        const QImage halves = Halves(64, 48);
        QVERIFY(halves.save(Path("halves.png")));
        // Quality 95 keeps the JPEG's colour error small enough for `Near` at the two corners
        // checked later.
        QVERIFY(WriteBytes(Path("halves.jpg"), Encoded(halves, "JPEG", 95)));
        QVERIFY(halves.save(Path("halves.tif")));
        QVERIFY(halves.save(Path("halves.bmp")));
        QVERIFY(WriteBytes(Path("red.gif"), RedGif()));
        QVERIFY(WriteBytes(Path("halves.pcx"), Pcx(halves)));
        QVERIFY(WriteBytes(Path("halves.psd"), Psd(halves)));
    }

    void ReadsEachFamily_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("size");
        // Each row's `reader` holds the reader the chain is expected to choose: `rkQt` for the
        // five common families, `rkMagick` for PCX and PSD.
        QTest::addColumn<int>("reader");
        QTest::newRow("PNG") << "halves.png" << QSize(64, 48) << int(rkQt);
        QTest::newRow("JPEG") << "halves.jpg" << QSize(64, 48) << int(rkQt);
        QTest::newRow("TIFF") << "halves.tif" << QSize(64, 48) << int(rkQt);
        QTest::newRow("BMP") << "halves.bmp" << QSize(64, 48) << int(rkQt);
        QTest::newRow("GIF") << "red.gif" << QSize(1, 1) << int(rkQt);
        QTest::newRow("PCX through Magick++") << "halves.pcx" << QSize(64, 48) << int(rkMagick);
        QTest::newRow("PSD through Magick++") << "halves.psd" << QSize(64, 48) << int(rkMagick);
    }
    // No view size is passed, so the file is read whole: `FullSize` and the image size must match
    // and `Reduced()` must be false. The top-left corner must be red and the bottom-right corner
    // blue.
    void ReadsEachFamily()
    {
        QFETCH(QString, file);
        QFETCH(QSize, size);
        QFETCH(int, reader);
        QVERIFY(IsImageFile(file));
        const TDecodedImage d = ReadImageFile(Path(file));
        QVERIFY(d.Ok());
        QCOMPARE(int(d.Reader), reader);
        QCOMPARE(d.FullSize, size);
        QCOMPARE(d.Image.size(), size);
        QVERIFY(!d.Reduced());
        QVERIFY(Near(d.Image.pixel(0, 0), qRgb(255, 0, 0)));
        // The GIF is a single pixel, so it has no distinct bottom-right corner to check.
        if (size.width() > 1)
            QVERIFY(Near(d.Image.pixel(size.width() - 1, size.height() - 1), qRgb(0, 0, 255)));
    }

    // A quarter turn stored in EXIF: the image comes upright, with the upright size, also when reduced.
    void ExifOrientationApplied()
    {
        // Orientation 6 is the quarter turn named above. The 60 x 40 stored image must come back
        // as 40 x 60.
        QVERIFY(WriteBytes(Path("turned.jpg"), WithExifOrientation(Encoded(Halves(60, 40), "JPEG", 95), 6)));
        const TDecodedImage d = ReadImageFile(Path("turned.jpg"));
        QCOMPARE(d.FullSize, QSize(40, 60));
        QCOMPARE(d.Image.size(), QSize(40, 60));
        QVERIFY(Near(d.Image.pixel(20, 2), qRgb(255, 0, 0))); // the left (red) half is now on top
        QVERIFY(Near(d.Image.pixel(20, 57), qRgb(0, 0, 255)));

        QVERIFY(WriteBytes(Path("turned-big.jpg"),
                           WithExifOrientation(Encoded(Halves(4000, 3000), "JPEG", 80), 6)));
        // The stored 4000 x 3000 stands upright as 3000 x 4000 for a 1280 x 1024 view. The
        // expected 1500 x 2000 is exactly half of the upright size, so the reduction is applied
        // after the turn.
        const TDecodedImage big = ReadImageFile(Path("turned-big.jpg"), QSize(1280, 1024));
        QCOMPARE(big.FullSize, QSize(3000, 4000));
        QVERIFY(big.Reduced());
        QCOMPARE(big.Image.size(), QSize(1500, 2000));
        QVERIFY(Near(big.Image.pixel(750, 10), qRgb(255, 0, 0)));
    }

    // The reduced reading is never smaller than the fitted image, and only JPEG is read reduced.
    void ReducedReadingKeepsTheFit_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QSize>("view");
        QTest::addColumn<QSize>("inHand");
        // Traced on 4000 x 3000: for a 1280-wide view a quarter (1000 wide) would be narrower than
        // the view, so half is read. For 600 x 500 a quarter (1000 x 750) still covers it, while
        // an eighth (500 x 375) would not. For 400 x 300 an eighth (500 x 375) suffices. For 3900
        // x 2900 half (2000) falls short, so the file is read whole.
        QTest::newRow("JPEG at half size") << "JPEG" << QSize(1280, 1024) << QSize(2000, 1500);
        QTest::newRow("JPEG at a quarter") << "JPEG" << QSize(600, 500) << QSize(1000, 750);
        QTest::newRow("JPEG at an eighth") << "JPEG" << QSize(400, 300) << QSize(500, 375);
        QTest::newRow("JPEG, nearly whole") << "JPEG" << QSize(3900, 2900) << QSize(4000, 3000);
        QTest::newRow("PNG is read whole") << "PNG" << QSize(1280, 1024) << QSize(4000, 3000);
    }
    void ReducedReadingKeepsTheFit()
    {
        QFETCH(QString, format);
        QFETCH(QSize, view);
        QFETCH(QSize, inHand);
        // One file per format, written by the first row that needs it. The four JPEG rows share
        // big.jpg.
        const QString file = Path("big." + format.toLower());
        if (!QFile::exists(file))
            QVERIFY(WriteBytes(file, Encoded(Halves(4000, 3000), qPrintable(format), 80)));
        const TDecodedImage d = ReadImageFile(file, view);
        QCOMPARE(d.FullSize, QSize(4000, 3000));
        QCOMPARE(d.Image.size(), inHand);
        // The fitted size comes from the same `FitZoomValue` and `DisplayedSize` the view uses.
        // This ties the reduced reading to what is actually displayed.
        const QSize fitted = DisplayedSize(d.FullSize, FitZoomValue(d.FullSize, view, FitZoomMaximum));
        QVERIFY(d.Image.width() >= fitted.width() && d.Image.height() >= fitted.height());
    }

    void FileResolution()
    {
        QImage image = Halves(20, 20);
        // Density is stored in dots per metre, so 300 dpi becomes 300 / 0.0254, rounded to 11811.
        image.setDotsPerMeterX(qRound(300 / 0.0254));
        image.setDotsPerMeterY(qRound(300 / 0.0254));
        QVERIFY(image.save(Path("dpi300.png")));
        QVERIFY(std::abs(ReadImageFile(Path("dpi300.png")).Dpi - 300.0) < 0.5);
        QCOMPARE(ReadImageFile(Path("halves.png")).Dpi, 0.0); // none stated: 0
        // The PCX file goes through Magick++; the test expects 72 from it although `Pcx` was given
        // no density.
        QVERIFY(std::abs(ReadImageFile(Path("halves.pcx")).Dpi - 72.0) < 0.5);
    }

    // Damaged files give no image and no crash, through every reader of the chain.
    void DamagedFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        // Four leading bytes, then 4000 bytes of a repeating pattern. The same bytes are reused at
        // the end under a .cr2 name.
        QByteArray garbage("\xff\xd8\xff\xe0", 4);
        for (int i = 0; i < 4000; ++i)
            garbage += char((i * 7919) & 0xff);
        QTest::newRow("JPEG start, then noise") << "damaged.jpg" << garbage;
        QTest::newRow("empty JPEG") << "empty.jpg" << QByteArray();
        // Only the first 100 bytes of a valid PCX are kept; the PSD row below keeps 200.
        QTest::newRow("PCX header only") << "short.pcx" << Pcx(Halves(8, 8)).left(100);
        QTest::newRow("PSD cut short") << "short.psd" << Psd(Halves(64, 48)).left(200);
        QTest::newRow("camera raw of noise") << "noise.cr2" << garbage;
    }
    void DamagedFiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QVERIFY(WriteBytes(Path(name), bytes));
        // A view size is passed so that the reduced-reading path meets the damaged files as well.
        const TDecodedImage d = ReadImageFile(Path(name), QSize(800, 600));
        QVERIFY(!d.Ok());
        // A failure leaves `Reader` at `rkNone`, whichever reader of the chain tried the file.
        QCOMPARE(int(d.Reader), int(rkNone));
    }

    void TruncatedJpegStaysWhole()
    {
        const QByteArray full = Encoded(Halves(200, 100), "JPEG", 90);
        // Only the first half of the bytes is kept, so the header and stated size survive while
        // the picture data ends early.
        QVERIFY(WriteBytes(Path("cut.jpg"), full.left(full.size() / 2)));
        const TDecodedImage d = ReadImageFile(Path("cut.jpg"));
        // Whatever the reader makes of it, a picture it gives has the file's size.
        if (d.Ok()) QCOMPARE(d.FullSize, QSize(200, 100));
    }

    void IsImageFileFollowsTheChain_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("image");
        // "A.JPG" and "k.NEF" check that suffixes match regardless of case. "d" and "jpg" have no
        // suffix at all and must not count as images.
        for (const char* yes :
             {"a.jpg", "A.JPG", "b.jpeg", "c.png", "d.tif", "e.bmp", "f.gif", "g.pcx", "h.psd", "i.dcm",
              "j.cr2", "k.NEF", "l.tga", "m.ppm", "n.webp", "o.dcx", "p.ico"})
            QTest::newRow(yes) << QString(yes) << true;
        for (const char* no : {"a.txt", "b.pdf", "c.ps", "d", "e.doc", "f.iev", "g.all", "h.lyr", "jpg"})
            QTest::newRow(no) << QString(no) << false;
    }
    void IsImageFileFollowsTheChain()
    {
        QFETCH(QString, name);
        QFETCH(bool, image);
        // The folder prefix makes the check look at the file name within a full path.
        QCOMPARE(IsImageFile("/some/folder/" + name), image);
    }

    void LanczosResampling()
    {
        // A flat colour stays that colour; the halves stay apart; an area picks its part only.
        QImage flat(400, 300, QImage::Format_RGB32);
        flat.fill(qRgb(30, 140, 220));
        // Shrinks by exactly 4. The corner check catches any darkening where the kernel reaches
        // past the image's edge.
        const QImage small = ResampleLanczos(flat, QSize(100, 75));
        QCOMPARE(small.size(), QSize(100, 75));
        QCOMPARE(small.format(), QImage::Format_RGB32);
        QVERIFY(Near(small.pixel(50, 37), qRgb(30, 140, 220), 1));
        QVERIFY(Near(small.pixel(0, 0), qRgb(30, 140, 220), 1));

        // 400 to 133 is not a whole ratio. Pixels 10 and 122 lie far from the colour boundary near
        // 66, so only ringing that spreads far would fail them.
        const QImage halves = ResampleLanczos(Halves(400, 300), QSize(133, 100));
        QVERIFY(Near(halves.pixel(10, 50), qRgb(255, 0, 0), 2));
        QVERIFY(Near(halves.pixel(122, 50), qRgb(0, 0, 255), 2));

        // Only the right half (x 200 to 399) is resampled, to 50 x 75. Both corners must be blue,
        // so no red from outside the rectangle may leak in.
        const QImage right = ResampleLanczos(Halves(400, 300), QSize(50, 75), QRect(200, 0, 200, 300));
        QVERIFY(Near(right.pixel(0, 0), qRgb(0, 0, 255), 2));
        QVERIFY(Near(right.pixel(49, 74), qRgb(0, 0, 255), 2));

        // Enlarging works the same way; alpha stays premultiplied and valid.
        QImage clear(40, 40, QImage::Format_ARGB32_Premultiplied);
        clear.fill(Qt::transparent);
        for (int y = 0; y < 40; ++y)
            for (int x = 20; x < 40; ++x)
                clear.setPixel(x, y, qRgba(200, 0, 0, 255));
        // Enlarges 4 times, so the transparent-to-red edge at source x 20 lands near x 80 in the
        // result.
        const QImage big = ResampleLanczos(clear, QSize(160, 160));
        QCOMPARE(big.format(), QImage::Format_ARGB32_Premultiplied);
        // In premultiplied form no channel may exceed alpha. Lanczos overshoot at the edge could
        // break this, so the whole row through the edge is checked.
        for (int x = 0; x < 160; ++x) {
            const QRgb p = big.pixel(x, 80);
            QVERIFY(qRed(p) <= qAlpha(p) && qGreen(p) <= qAlpha(p) && qBlue(p) <= qAlpha(p));
        }
        QCOMPARE(qAlpha(big.pixel(5, 80)), 0);
        QCOMPARE(qAlpha(big.pixel(150, 80)), 255);

        // A null image and a zero-width target both yield a null image rather than a resampled
        // one.
        QVERIFY(ResampleLanczos(QImage(), QSize(10, 10)).isNull());
        QVERIFY(ResampleLanczos(flat, QSize(0, 10)).isNull());
    }
};

QTEST_MAIN(TstImageChain)
#include "tst_imagechain.moc"
