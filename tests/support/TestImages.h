// Generated image files for the image tests: a two-colour pattern, files written by Qt, a JPEG with an
// EXIF orientation, and hand-made PCX, PSD and GIF files for the formats Qt does not write.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>

namespace TestImages {

// Left half red, right half blue.
inline QImage Halves(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, x < w / 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    return image;
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline QByteArray Encoded(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// The JPEG with an EXIF block holding only an orientation (1 upright ... 6 turned a quarter clockwise).
inline QByteArray WithExifOrientation(const QByteArray& jpeg, int orientation)
{
    QByteArray exif("Exif\0\0", 6);
    exif += QByteArray("MM\0\x2a\0\0\0\x08", 8);                             // big-endian TIFF header
    exif += QByteArray("\0\x01", 2);                                         // one entry
    exif += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8);                       // Orientation, SHORT, 1
    exif += char(0), exif += char(orientation), exif += QByteArray(2, '\0'); // its value
    exif += QByteArray(4, '\0');                                             // no next IFD
    QByteArray segment("\xff\xe1", 2);
    const int length = exif.size() + 2;
    segment += char(length >> 8), segment += char(length & 0xff);
    segment += exif;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// The JPEG with the size its frame header announces replaced.
inline QByteArray WithJpegSize(QByteArray jpeg, int w, int h)
{
    const qsizetype sof = jpeg.indexOf(QByteArray("\xff\xc0", 2));
    if (sof < 0) return {};
    jpeg[sof + 5] = char(h >> 8), jpeg[sof + 6] = char(h & 0xff);
    jpeg[sof + 7] = char(w >> 8), jpeg[sof + 8] = char(w & 0xff);
    return jpeg;
}

inline void PutLe16(QByteArray& b, int offset, int value)
{
    b[offset] = char(value & 0xff);
    b[offset + 1] = char((value >> 8) & 0xff);
}

// A 24-bit PCX file (three planes, run-length coded).
inline QByteArray Pcx(const QImage& image)
{
    const int w = image.width(), h = image.height();
    const int bytesPerLine = (w + 1) & ~1;
    QByteArray b(128, '\0');
    b[0] = 10, b[1] = 5, b[2] = 1, b[3] = 8;
    PutLe16(b, 8, w - 1);
    PutLe16(b, 10, h - 1);
    PutLe16(b, 12, 72);
    PutLe16(b, 14, 72);
    b[65] = 3;
    PutLe16(b, 66, bytesPerLine);
    PutLe16(b, 68, 1);
    for (int y = 0; y < h; ++y)
        for (int plane = 0; plane < 3; ++plane)
            for (int x = 0; x < bytesPerLine; ++x) {
                const QRgb p = image.pixel(std::min(x, w - 1), y);
                const int v = plane == 0 ? qRed(p) : plane == 1 ? qGreen(p) : qBlue(p);
                if (v >= 0xc0) b += char(0xc1);
                b += char(v);
            }
    return b;
}

inline void PutBe(QByteArray& b, quint32 value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        b += char((value >> (8 * i)) & 0xff);
}

// An 8-bit RGB PSD file with no layers: the merged image, raw.
inline QByteArray Psd(const QImage& image)
{
    QByteArray b("8BPS");
    PutBe(b, 1, 2);
    b += QByteArray(6, '\0');
    PutBe(b, 3, 2); // channels
    PutBe(b, quint32(image.height()), 4);
    PutBe(b, quint32(image.width()), 4);
    PutBe(b, 8, 2); // depth
    PutBe(b, 3, 2); // RGB
    PutBe(b, 0, 4); // colour mode data
    PutBe(b, 0, 4); // image resources
    PutBe(b, 0, 4); // layers and masks
    PutBe(b, 0, 2); // raw image data
    for (int plane = 0; plane < 3; ++plane)
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                b += char(plane == 0 ? qRed(p) : plane == 1 ? qGreen(p) : qBlue(p));
            }
    return b;
}

// A 1 x 1 GIF whose only pixel is red (Qt reads GIF but does not write it).
inline QByteArray RedGif()
{
    static const unsigned char bytes[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01,
                                          0x00, 0x80, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0x00,
                                          0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01,
                                          0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};
    return QByteArray(reinterpret_cast<const char*>(bytes), sizeof(bytes));
}

} // namespace TestImages
