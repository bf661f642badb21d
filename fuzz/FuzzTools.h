// Shared pieces of the fuzz targets: a scratch folder for the files handed to the readers, the input
// cut into typed parts, and a check that stops the run (and keeps the input) when a rule is broken.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(cond)                                                                                     \
    do {                                                                                                     \
        if (!(cond)) {                                                                                       \
            std::fprintf(stderr, "check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__);                   \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (0)

// The folder of this run (ends with "/"), removed at exit.
inline const QString& FuzzDir()
{
    static QTemporaryDir dir;
    static const QString path = dir.path() + QLatin1Char('/');
    return path;
}

// Writes the bytes to `name` in the scratch folder and returns the full name.
inline QString WriteFuzzFile(const QString& name, const QByteArray& bytes)
{
    const QString file = FuzzDir() + name;
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) std::abort();
    return file;
}

// Reads the input from the front: small numbers and texts cut at a 0 byte, the rest as one block.
class TFuzzInput
{
public:
    TFuzzInput(const uint8_t* data, size_t size) : FData(reinterpret_cast<const char*>(data)), FLeft(size) {}

    uint8_t Byte()
    {
        if (FLeft == 0) return 0;
        --FLeft;
        return uint8_t(*FData++);
    }
    bool Bool() { return Byte() & 1; }
    // Bytes up to the next 0 byte (which is consumed), or the rest.
    QByteArray Part()
    {
        size_t n = 0;
        while (n < FLeft && FData[n] != 0)
            ++n;
        QByteArray part(FData, qsizetype(n));
        const size_t used = n < FLeft ? n + 1 : n;
        FData += used;
        FLeft -= used;
        return part;
    }
    QString Text() { return QString::fromUtf8(Part()); }
    QByteArray Rest()
    {
        QByteArray rest(FData, qsizetype(FLeft));
        FData += FLeft;
        FLeft = 0;
        return rest;
    }

private:
    const char* FData;
    size_t FLeft;
};
