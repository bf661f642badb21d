// Reading image files for the preview: Qt's image readers first (with the image-format plug-ins), then
// LibRaw for camera raw files, then Magick++ for the formats Qt lacks (PCX, PSD, DICOM, JPEG 2000, DCX,
// WMF, fax...). Whether a file counts as an image follows what this chain can really read on this
// system. Also the Lanczos3 resampling (libswscale) the image view uses once zooming stops. Widget-free
// (QtGui).
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

enum TImageReaderKind
{
    rkNone,   // nothing could read the file
    rkQt,     // a Qt image reader
    rkRaw,    // LibRaw (camera raw)
    rkMagick, // Magick++
};

struct TDecodedImage
{
    // Upright (the stored orientation, such as the EXIF one, applied); null when the file could not be
    // read. Opaque images come as RGB32, others as premultiplied ARGB32.
    QImage Image;
    // The upright size of the whole image (Image may be a reduced reading of it).
    QSize FullSize;
    // The resolution the file states, in dots per inch; 0 when it states none.
    double Dpi = 0.0;
    TImageReaderKind Reader = rkNone;

    bool Ok() const { return !Image.isNull(); }
    bool Reduced() const { return Ok() && Image.size() != FullSize; }
};

// The extensions (lower case, without the dot) this system can read as images, sorted.
QStringList ImageFileExtensions();
// Whether the file's extension is one of ImageFileExtensions() (letter case ignored).
bool IsImageFile(const QString& fileName);

// Reads an image file; errors give a result without an image (never an exception). When `fitInto` is
// a valid size and the reader can decode at a reduced scale (JPEG's scaled decoding, half-size camera
// raw), the image may come smaller than FullSize, but never smaller than the image fitted into
// `fitInto` (FitZoomValue with FitZoomMaximum), so that the fitted view loses nothing.
TDecodedImage ReadImageFile(const QString& fileName, QSize fitInto = QSize());

// The `area` of `source` (the whole image when null) resampled to `target` with the Lanczos3 filter of
// libswscale, channel by channel; alpha kept (the result is RGB32 or premultiplied ARGB32). A null image
// when the source, the area or the target is empty or the resampling fails.
QImage ResampleLanczos(const QImage& source, QSize target, QRect area = QRect());
