// Hand-made PNG files for the thumbnail tests: chunks with their checksums, a small grey image with
// extra chunks, a header announcing any size.
#pragma once

#include <QByteArray>
#include <QtGlobal>

inline quint32 TestCrc(const QByteArray& bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

inline QByteArray Be(quint32 v)
{
    QByteArray b;
    b += char(v >> 24), b += char(v >> 16), b += char(v >> 8), b += char(v);
    return b;
}

inline QByteArray TestChunk(const QByteArray& type, const QByteArray& data)
{
    return Be(quint32(data.size())) + type + data + Be(TestCrc(type + data));
}

// A grey PNG of w x h pixels, with extra chunks after IHDR.
inline QByteArray TestPng(int w, int h, const QByteArray& extra = {})
{
    QByteArray ihdr = Be(quint32(w)) + Be(quint32(h));
    ihdr += char(8), ihdr += char(0), ihdr += char(0), ihdr += char(0), ihdr += char(0);
    QByteArray raw;
    for (int y = 0; y < h; ++y)
        raw += char(0) + QByteArray(w, char(0x80));
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + TestChunk("IHDR", ihdr) + extra +
           TestChunk("IDAT", qCompress(raw).mid(4)) + TestChunk("IEND", {});
}


// A PNG whose header announces w x h pixels over a few bytes of image data.
inline QByteArray PngHeaderOnly(quint32 w, quint32 h)
{
    QByteArray ihdr = Be(w) + Be(h);
    ihdr += char(8), ihdr += char(2), ihdr += char(0), ihdr += char(0), ihdr += char(0);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + TestChunk("IHDR", ihdr) +
           TestChunk("IDAT", qCompress(QByteArray(64, '\0')).mid(4)) + TestChunk("IEND", {});
}
