// Camera raw files, made here byte by byte in the DNG layout: the thumbnail comes from the embedded
// preview, turned as the file's Orientation says; a file without a preview gives its sensor's image; a
// damaged preview gives no thumbnail and a failure note, whatever the sensor data holds.
#include "ThumbMaker.h"

#include "TestImages.h"
#include "TestRaw.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace TestImages;
using namespace TestRaw;

namespace {

const QRgb Red = qRgb(255, 0, 0), Blue = qRgb(0, 0, 255), Green = qRgb(0, 255, 0), Yellow = qRgb(255, 255, 0);

// Four quarters: red top left, blue top right, green bottom left, yellow bottom right.
QImage Quarters(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, y < h / 2 ? (x < w / 2 ? Red : Blue) : (x < w / 2 ? Green : Yellow));
    return image;
}

bool Near(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) < 50 && qAbs(qGreen(a) - qGreen(b)) < 50 && qAbs(qBlue(a) - qBlue(b)) < 50;
}

QString Hex(QRgb c)
{
    return QColor(c).name();
}

QStringList Names(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

} // namespace

class TestThumbRaw : public QObject
{
    Q_OBJECT
    QTemporaryDir FTmp;
    QString FPhotos, FCacheRoot;

    QString Put(const QString& name, const QByteArray& bytes)
    {
        const QString path = FPhotos + "/" + name;
        if (!WriteBytes(path, bytes)) qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    void init()
    {
        FPhotos = FTmp.path() + "/photos";
        FCacheRoot = FTmp.path() + "/cache/thumbnails";
        QDir(FPhotos).removeRecursively();
        QDir(FTmp.path() + "/cache").removeRecursively();
        QVERIFY(QDir().mkpath(FPhotos));
    }

    void PreviewGivesTheThumbnail_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QSize>("size");
        // The colours at the corners of the thumbnail: top left, top right, bottom left, bottom right.
        QTest::addColumn<QList<QRgb>>("corners");
        const QByteArray jpeg = Encoded(Quarters(400, 300), "jpeg", 92);
        const auto dng = [&](int orientation, const QImage& rgb = QImage()) {
            TDngParts parts;
            parts.Jpeg = jpeg;
            parts.JpegSize = QSize(400, 300);
            parts.Orientation = orientation;
            parts.Rgb = rgb;
            return Dng(parts);
        };
        const QSize wide(256, 192), tall(192, 256);
        QTest::newRow("upright") << dng(1) << wide << QList<QRgb>{Red, Blue, Green, Yellow};
        QTest::newRow("half a turn") << dng(3) << wide << QList<QRgb>{Yellow, Green, Blue, Red};
        QTest::newRow("quarter clockwise") << dng(6) << tall << QList<QRgb>{Green, Red, Yellow, Blue};
        QTest::newRow("quarter counter-clockwise") << dng(8) << tall << QList<QRgb>{Blue, Yellow, Red, Green};
        QTest::newRow("mirrored") << dng(2) << wide << QList<QRgb>{Blue, Red, Yellow, Green};
        QTest::newRow("mirrored about the diagonal")
            << dng(5) << tall << QList<QRgb>{Red, Green, Blue, Yellow};
        // As cameras write them: a small uncompressed thumbnail first, the larger JPEG in a SubIFD.
        QImage grey(40, 30, QImage::Format_RGB32);
        grey.fill(qRgb(128, 128, 128));
        QTest::newRow("jpeg after a small thumbnail")
            << dng(1, grey) << wide << QList<QRgb>{Red, Blue, Green, Yellow};
        TDngParts bitmapOnly;
        bitmapOnly.Rgb = Quarters(320, 240);
        bitmapOnly.Orientation = 6;
        QTest::newRow("uncompressed preview")
            << Dng(bitmapOnly) << tall << QList<QRgb>{Green, Red, Yellow, Blue};
    }
    void PreviewGivesTheThumbnail()
    {
        QFETCH(QByteArray, raw);
        QFETCH(QSize, size);
        QFETCH(QList<QRgb>, corners);
        const QString photo = Put("shot.dng", raw);
        TThumbCache cache(FCacheRoot);
        const TThumb t = ThumbFor(cache, photo, 256);
        QCOMPARE(t.Outcome, toMade);
        // The sensor's image is 32 x 32 and grey: the size and the colours can only come from the preview.
        QCOMPARE(t.Image.size(), size);
        const int w = size.width(), h = size.height();
        const QPoint at[4] = {{12, 12}, {w - 13, 12}, {12, h - 13}, {w - 13, h - 13}};
        for (int i = 0; i < 4; ++i)
            QVERIFY2(
                Near(t.Image.pixel(at[i]), corners[i]),
                qPrintable(
                    QString("corner %1: %2, not %3").arg(i).arg(Hex(t.Image.pixel(at[i])), Hex(corners[i]))));
        // Stored, and read back as it was made.
        const TThumbSource src = ThumbSourceOf(photo);
        QCOMPARE(cache.Lookup(src, 256).State, tsValid);
        const TThumb again = ThumbFor(cache, photo, 256);
        QCOMPARE(again.Outcome, toCached);
        QCOMPARE(again.Image.size(), size);
        QVERIFY(Near(again.Image.pixel(at[0]), corners[0]));
        QCOMPARE(Names(FPhotos), QStringList{"shot.dng"});
    }

    void WithoutPreviewTheSensorIsRead()
    {
        TDngParts parts;
        parts.Orientation = 6;
        const QString photo = Put("bare.dng", Dng(parts));
        const TThumb t = ThumbFor(TThumbCache(FCacheRoot), photo, 256);
        QCOMPARE(t.Outcome, toMade);
        // The sensor is 32 x 32, never enlarged; its samples are all alike: an even colour.
        QVERIFY2(t.Image.width() <= 32 && t.Image.height() <= 32 && t.Image.width() >= 16,
                 qPrintable(QString("%1 x %2").arg(t.Image.width()).arg(t.Image.height())));
        const QRgb middle = t.Image.pixel(t.Image.width() / 2, t.Image.height() / 2);
        QVERIFY(Near(t.Image.pixel(2, 2), middle));
    }

    void DamagedPreviewGivesNoThumbnail_data()
    {
        QTest::addColumn<QByteArray>("raw");
        const QByteArray jpeg = Encoded(Quarters(400, 300), "jpeg", 92);
        TDngParts parts;
        parts.Jpeg = jpeg;
        parts.JpegSize = QSize(400, 300);
        const QByteArray whole = Dng(parts);
        // The preview is the file's last block: the file ends inside it.
        QTest::newRow("file cut in the preview") << whole.left(whole.size() - jpeg.size() / 2);
        TDngParts cut = parts;
        cut.Jpeg = jpeg.left(jpeg.size() / 2);
        QTest::newRow("preview cut short") << Dng(cut);
        TDngParts noise = parts;
        noise.Jpeg = jpeg.left(2) + QByteArray(jpeg.size() - 4, '\x5a') + jpeg.right(2);
        QTest::newRow("preview of noise") << Dng(noise);
        TDngParts bomb = parts;
        bomb.Jpeg = WithJpegSize(jpeg, 60000, 60000);
        QTest::newRow("preview announcing 60000 x 60000") << Dng(bomb);
        TDngParts bitmap;
        bitmap.Rgb = Quarters(320, 240);
        const QByteArray withBitmap = Dng(bitmap);
        QTest::newRow("file cut in an uncompressed preview") << withBitmap.left(withBitmap.size() - 1000);
    }
    void DamagedPreviewGivesNoThumbnail()
    {
        QFETCH(QByteArray, raw);
        const QString photo = Put("broken.dng", raw);
        TThumbCache cache(FCacheRoot);
        const TThumb t = ThumbFor(cache, photo, 256);
        QCOMPARE(t.Outcome, toFailed);
        QVERIFY(t.Image.isNull());
        const TThumbSource src = ThumbSourceOf(photo);
        QVERIFY(QFile::exists(cache.FailPath(src)));
        QVERIFY(cache.FailPath(src).startsWith(FCacheRoot + "/fail/"));
        QCOMPARE(cache.Lookup(src, 256).State, tsFailed);
        QCOMPARE(ThumbFor(cache, photo, 256).Outcome, toFailed);
        QVERIFY(MakeThumbImage(photo, 128).isNull());
        QCOMPARE(Names(FPhotos), QStringList{"broken.dng"});
    }
};

QTEST_MAIN(TestThumbRaw)
#include "tst_thumbraw.moc"
