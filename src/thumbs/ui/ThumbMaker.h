// Making thumbnails of image files, and the way through the shared cache (ThumbCache.h): a valid cached
// thumbnail is used as it is, a missing, stale or damaged one is made and stored, a file no reader can
// make one of gets a failure note and is not tried again until it changes.
//
// Made for speed on large photos: a JPEG is decoded at the smallest DCT scale (1/2, 1/4, 1/8) that still
// covers the thumbnail, a camera raw file gives its embedded preview, and only the last step resamples.
// The stored orientation (EXIF, or the raw file's flip) is applied. A header announcing more than
// MaxThumbSourcePixels is refused before any decoding, as are files that are not whole. Widget-free
// (QtGui); safe to call from several threads at once.
#pragma once

#include "ThumbCache.h"

#include <QImage>
#include <QString>

// Images whose header announces more pixels than this are not decoded (a 60 000 x 60 000 header in a
// small file would otherwise make the reader reserve gigabytes).
constexpr qint64 MaxThumbSourcePixels = qint64(1) << 28;

// The thumbnail of an image file fitted into pixels x pixels (never enlarged), RGB32 or ARGB32; a null
// image when the file is not a regular file, is empty, is cut short, announces too many pixels, or no
// reader can read it (whatever its extension says: the content decides).
QImage MakeThumbImage(const QString& fileName, int pixels);

enum TThumbOutcome
{
    toCached, // read from the cache
    toMade,   // made now (and stored when the cache could be written)
    toFailed, // no thumbnail: the broken-image icon stands for it
};

struct TThumb
{
    QImage Image; // null when Outcome is toFailed
    TThumbOutcome Outcome = toFailed;
};

// The thumbnail of the file at a cache size (ThumbSizeFor(pixels)) through the cache: read, or made and
// stored; a failure is noted in the cache. Nothing is written outside the cache's folder.
TThumb ThumbFor(const TThumbCache& cache, const QString& fileName, int pixels);

// The PNG bytes of a thumbnail as the cache stores them (fast compression).
QByteArray EncodeThumbPng(const QImage& image);
