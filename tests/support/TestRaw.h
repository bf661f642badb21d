// Camera raw files made by the tests, byte by byte: a little-endian TIFF writer and, on it, a small file
// in the DNG layout (a 32 x 32 sensor image of 16-bit samples under a colour filter, an embedded JPEG
// preview, an optional small uncompressed RGB thumbnail, the Orientation tag).
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>

#include <algorithm>
#include <initializer_list>

namespace TestRaw {

enum : quint16
{
    tByte = 1,
    tAscii = 2,
    tShort = 3,
    tLong = 4,
    tSRational = 10,
};

// One entry of an IFD. Its value is Bytes (little-endian), or, when it names a block of the file or
// IFDs, their offsets (LONGs).
struct TTag
{
    quint16 Tag = 0;
    quint16 Type = tLong;
    quint32 Count = 1;
    QByteArray Bytes;
    int Block = -1;
    QList<int> Ifds;
};

inline TTag Make(quint16 tag, quint16 type, quint32 count, const QByteArray& bytes = {})
{
    TTag t;
    t.Tag = tag;
    t.Type = type;
    t.Count = count;
    t.Bytes = bytes;
    return t;
}

inline QByteArray Le(quint32 v, int bytes)
{
    QByteArray b;
    for (int i = 0; i < bytes; ++i)
        b += char((v >> (8 * i)) & 0xff);
    return b;
}

inline TTag Shorts(quint16 tag, std::initializer_list<int> values)
{
    TTag t = Make(tag, tShort, quint32(values.size()));
    for (int v : values)
        t.Bytes += Le(quint32(v), 2);
    return t;
}

inline TTag Long(quint16 tag, quint32 value)
{
    return Make(tag, tLong, 1, Le(value, 4));
}

inline TTag Bytes(quint16 tag, const QByteArray& bytes)
{
    return Make(tag, tByte, quint32(bytes.size()), bytes);
}

inline TTag Ascii(quint16 tag, const QByteArray& text)
{
    return Make(tag, tAscii, quint32(text.size() + 1), text + '\0');
}

// Signed rationals given as tenths.
inline TTag SRationals(quint16 tag, std::initializer_list<int> tenths)
{
    TTag t = Make(tag, tSRational, quint32(tenths.size()));
    for (int v : tenths)
        t.Bytes += Le(quint32(v), 4) + Le(10, 4);
    return t;
}

inline TTag OffsetOfBlock(quint16 tag, int block)
{
    TTag t = Make(tag, tLong, 1);
    t.Block = block;
    return t;
}

inline TTag OffsetsOfIfds(quint16 tag, const QList<int>& ifds)
{
    TTag t = Make(tag, tLong, quint32(ifds.size()));
    t.Ifds = ifds;
    return t;
}

// A TIFF file: Ifds[0] is the first IFD (the others are reached through tags), Blocks the image data.
struct TTiff
{
    QList<QList<TTag>> Ifds;
    QList<QByteArray> Blocks;

    // The bytes a value takes out of its entry (none when it fits in).
    static int Size(const TTag& t)
    {
        const int bytes = t.Block >= 0 ? 4 : t.Ifds.isEmpty() ? int(t.Bytes.size()) : 4 * int(t.Ifds.size());
        return bytes > 4 ? bytes : 0;
    }
    static QByteArray Value(const TTag& t, const QList<quint32>& ifdAt, const QList<quint32>& blockAt)
    {
        if (t.Block >= 0) return Le(blockAt[t.Block], 4);
        if (t.Ifds.isEmpty()) return t.Bytes;
        QByteArray b;
        for (int i : t.Ifds)
            b += Le(ifdAt[i], 4);
        return b;
    }

    QByteArray Bytes() const
    {
        // Header, the IFDs (entries by tag), their values longer than four bytes, then the blocks, each
        // at an even offset.
        QList<QList<TTag>> ifds = Ifds;
        for (QList<TTag>& ifd : ifds)
            std::sort(ifd.begin(), ifd.end(), [](const TTag& a, const TTag& b) { return a.Tag < b.Tag; });
        quint32 pos = 8;
        QList<quint32> ifdAt, blockAt;
        for (const QList<TTag>& ifd : ifds) {
            ifdAt << pos;
            pos += quint32(2 + 12 * ifd.size() + 4);
        }
        QList<QList<quint32>> valueAt;
        for (const QList<TTag>& ifd : ifds) {
            valueAt << QList<quint32>();
            for (const TTag& t : ifd) {
                valueAt.last() << pos;
                pos += quint32((Size(t) + 1) & ~1);
            }
        }
        for (const QByteArray& b : Blocks) {
            blockAt << pos;
            pos += quint32((b.size() + 1) & ~1);
        }
        QByteArray out("II\x2a\0", 4);
        out += Le(8, 4);
        QByteArray heap; // the longer values, in the order of valueAt
        for (int i = 0; i < ifds.size(); ++i) {
            out += Le(quint32(ifds[i].size()), 2);
            for (int k = 0; k < ifds[i].size(); ++k) {
                const TTag& t = ifds[i][k];
                out += Le(t.Tag, 2) + Le(t.Type, 2) + Le(t.Count, 4);
                const QByteArray value = Value(t, ifdAt, blockAt);
                if (value.size() > 4) {
                    out += Le(valueAt[i][k], 4);
                    heap += value;
                    if (value.size() & 1) heap += '\0';
                } else {
                    out += value + QByteArray(4 - value.size(), '\0');
                }
            }
            out += Le(0, 4); // no next IFD: the others hang from SubIFDs
        }
        out += heap;
        for (const QByteArray& b : Blocks) {
            out += b;
            if (b.size() & 1) out += '\0';
        }
        Q_ASSERT(quint32(out.size()) == pos);
        return out;
    }
};

// What goes into a DNG file.
struct TDngParts
{
    QByteArray Jpeg; // the preview, a JPEG file (empty: none)
    QSize JpegSize;  // the preview's size as its IFD states it
    QImage Rgb;      // a small uncompressed RGB thumbnail in IFD0, in front of the preview (null: none)
    int Orientation = 1;
    quint16 Sensor = 1000; // the value of every sensor sample (of 4095)
};

// A DNG file: IFD0 holds the small RGB thumbnail when there is one, otherwise the JPEG preview; the
// sensor image (32 x 32, RGGB) and, after a thumbnail, the JPEG preview hang from IFD0's SubIFDs.
inline QByteArray Dng(const TDngParts& parts)
{
    constexpr int SensorSide = 32;
    TTiff tiff;
    QByteArray sensor;
    for (int i = 0; i < SensorSide * SensorSide; ++i)
        sensor += Le(parts.Sensor, 2);
    tiff.Blocks << sensor;
    const auto jpegIfd = [&] {
        tiff.Blocks << parts.Jpeg;
        return QList<TTag>{Long(254, 1), // a reduced-size copy
                           Long(256, quint32(parts.JpegSize.width())),
                           Long(257, quint32(parts.JpegSize.height())),
                           Shorts(258, {8, 8, 8}),
                           Shorts(259, {7}), // JPEG
                           Shorts(262, {6}), // YCbCr
                           OffsetOfBlock(273, int(tiff.Blocks.size() - 1)),
                           Shorts(277, {3}),
                           Long(278, quint32(parts.JpegSize.height())),
                           Long(279, quint32(parts.Jpeg.size()))};
    };
    const QList<TTag> sensorIfd{Long(254, 0),          Long(256, SensorSide),
                                Long(257, SensorSide), Shorts(258, {16}),
                                Shorts(259, {1}),     // uncompressed
                                Shorts(262, {32803}), // colour filter array
                                OffsetOfBlock(273, 0), Shorts(277, {1}),
                                Long(278, SensorSide), Long(279, quint32(sensor.size())),
                                Shorts(33421, {2, 2}), Bytes(33422, QByteArray("\0\1\1\2", 4)),
                                Long(50717, 4095)};
    QList<TTag> first;
    QList<int> subIfds{1};
    tiff.Ifds << QList<TTag>() << sensorIfd;
    if (!parts.Rgb.isNull()) {
        const QImage rgb = parts.Rgb.convertToFormat(QImage::Format_RGB888);
        QByteArray pixels;
        for (int y = 0; y < rgb.height(); ++y)
            pixels += QByteArray(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 3);
        tiff.Blocks << pixels;
        first = {Long(254, 1),
                 Long(256, quint32(rgb.width())),
                 Long(257, quint32(rgb.height())),
                 Shorts(258, {8, 8, 8}),
                 Shorts(259, {1}),
                 Shorts(262, {2}), // RGB
                 OffsetOfBlock(273, int(tiff.Blocks.size() - 1)),
                 Shorts(277, {3}),
                 Long(278, quint32(rgb.height())),
                 Long(279, quint32(pixels.size()))};
        if (!parts.Jpeg.isEmpty()) {
            tiff.Ifds << jpegIfd();
            subIfds << 2;
        }
    } else if (!parts.Jpeg.isEmpty()) {
        first = jpegIfd();
    }
    first << Shorts(274, {parts.Orientation}) << Ascii(271, "Test") << Ascii(272, "Sensor")
          << Bytes(50706, QByteArray("\1\4\0\0", 4)) << Bytes(50707, QByteArray("\1\1\0\0", 4))
          << Ascii(50708, "Test Sensor")
          << SRationals(50721, {10, 0, 0, 0, 10, 0, 0, 0, 10}) // ColorMatrix1: the identity
          << Shorts(50778, {21});                              // CalibrationIlluminant1: D65
    first << OffsetsOfIfds(330, subIfds);
    tiff.Ifds[0] = first;
    return tiff.Bytes();
}

} // namespace TestRaw
