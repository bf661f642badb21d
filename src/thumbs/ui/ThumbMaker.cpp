#include "ThumbMaker.h"

#include "ImageChain.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QTransform>

#include <libraw/libraw.h>

#include <memory>

namespace {

constexpr const char* RawExts[] = {"crw", "cr2", "cr3", "nef", "nrw", "raw", "pef", "raf", "x3f",
                                   "bay", "orf", "srf", "mrw", "dcr", "sr2", "arw", "srw", "dng",
                                   "rw2", "rwl", "kdc", "erf", "3fr", "mef", "mos", "iiq"};

bool IsRaw(const QString& fileName)
{
    const QString ext = QFileInfo(fileName).suffix().toLower();
    for (const char* r : RawExts)
        if (ext == QLatin1String(r)) return true;
    return false;
}

// The size an image of `full` takes in a square of `pixels`, never enlarged.
QSize Fitted(QSize full, int pixels)
{
    if (full.isEmpty()) return {};
    if (full.width() <= pixels && full.height() <= pixels) return full;
    QSize out = full.scaled(pixels, pixels, Qt::KeepAspectRatio);
    return out.expandedTo(QSize(1, 1));
}

QImage Finished(QImage image, int pixels)
{
    if (image.isNull()) return image;
    // Converted before the resampling: Qt smooth-scales a 1-bit or palette image within its own format,
    // which turns its colours into black and white dither.
    const QImage::Format format = image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    if (image.format() != format) image = image.convertToFormat(format);
    const QSize target = Fitted(image.size(), pixels);
    if (target != image.size()) image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

// A JPEG is whole when its end marker is there; the reader would fill a cut file with grey without a
// word. Data may follow the marker (camera trailers), so the end of the file is searched for it.
bool JpegEnds(QIODevice& device)
{
    const qint64 start = device.pos();
    const qint64 size = device.size();
    const qint64 tail = qMin<qint64>(size - start, 256 << 10);
    if (!device.seek(size - tail)) return false;
    const QByteArray bytes = device.read(tail);
    return device.seek(start) && bytes.contains(QByteArrayLiteral("\xff\xd9"));
}

// Reads through Qt with the header checked first and, for JPEG, the DCT scaling.
QImage ReadScaled(QIODevice* device, int pixels, bool autoTransform, bool* refused)
{
    // Looked at before the reader starts: its decoder keeps its own place in the device.
    if (device->peek(3) == QByteArrayLiteral("\xff\xd8\xff") && !JpegEnds(*device)) {
        *refused = true;
        return {};
    }
    QImageReader reader(device);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(autoTransform);
    if (!reader.canRead()) return {};
    const QSize stored = reader.size();
    if (stored.isValid() && qint64(stored.width()) * stored.height() > MaxThumbSourcePixels) {
        *refused = true;
        return {};
    }
    if (reader.format() == "jpeg") {
        // Orientation turns the image after decoding: the fit is the same either way round.
        const QSize target = Fitted(stored, pixels);
        int reduction = 1;
        while (reduction < 8 && (stored.width() + reduction * 2 - 1) / (reduction * 2) >= target.width() &&
               (stored.height() + reduction * 2 - 1) / (reduction * 2) >= target.height())
            reduction *= 2;
        if (reduction > 1 && stored.isValid()) {
            reader.setScaledSize(QSize((stored.width() + reduction - 1) / reduction,
                                       (stored.height() + reduction - 1) / reduction));
            // The fast integer transform and plain upsampling: what they lose is far below a pixel of
            // the thumbnail once the image is reduced.
            reader.setQuality(49);
        }
    }
    return reader.read();
}

QImage Flipped(QImage image, int flip)
{
    // LibRaw's flip, the EXIF orientation in its own numbering: 1 mirrors the stored image left to right,
    // 2 top to bottom, then 4 swaps its axes (a mirror about the main diagonal). So 3 is half a turn, 5 a
    // quarter turn counter-clockwise, 6 a quarter turn clockwise.
    flip &= 7;
    if (flip & 3) image = image.mirrored(flip & 1, flip & 2);
    if (flip & 4) image = image.transformed(QTransform(0, 1, 1, 0, 0, 0));
    return image;
}

// The embedded preview of a camera raw file; null when it has none or it is too small for the size. A
// preview that is there but cut short or unreadable sets *refused: the file is damaged, and its sensor
// data is not trusted either.
QImage RawPreview(const QString& fileName, qint64 fileSize, int pixels, bool* refused)
{
    auto raw = std::make_unique<LibRaw>(); // large: kept off the stack
    if (raw->open_file(QFile::encodeName(fileName).constData()) != LIBRAW_SUCCESS) return {};
    if (raw->unpack_thumb() != LIBRAW_SUCCESS) return {};
    const libraw_thumbnail_t& t = raw->imgdata.thumbnail;
    // LibRaw reads the preview's stated length whatever the file holds: past the end of a cut file the
    // rest of its buffer is whatever the memory held.
    const qint64 offset = raw->get_internal_data_pointer()->internal_data.toffset;
    if (!t.thumb || t.tlength == 0 || offset < 0 || offset + qint64(t.tlength) > fileSize) {
        *refused = t.thumb != nullptr;
        return {};
    }
    QImage image;
    if (t.tformat == LIBRAW_THUMBNAIL_JPEG || t.tformat == LIBRAW_THUMBNAIL_UNKNOWN) {
        // LibRaw leaves the format unknown when the JPEG decoder cannot read the preview's header.
        QByteArray bytes = QByteArray::fromRawData(t.thumb, qsizetype(t.tlength));
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        image = ReadScaled(&buffer, pixels, false, refused);
        if (image.isNull()) *refused = true;
    } else if (t.tformat == LIBRAW_THUMBNAIL_BITMAP) {
        if (t.twidth > 0 && t.theight > 0 && qint64(t.tlength) >= qint64(t.twidth) * t.theight * 3)
            image = QImage(reinterpret_cast<const uchar*>(t.thumb), t.twidth, t.theight, int(t.twidth) * 3,
                           QImage::Format_RGB888)
                        .copy();
        else
            *refused = true;
    }
    // Other kinds of preview (layers, video frames) are not read: the sensor's image stands for them.
    if (image.isNull()) return {};
    image = Flipped(std::move(image), raw->imgdata.sizes.flip);
    // A preview well below the thumbnail's size would show blurred: the sensor's image is read instead.
    const int sensor = qMax(raw->imgdata.sizes.width, raw->imgdata.sizes.height);
    if (qMax(image.width(), image.height()) < qMin(pixels, sensor) * 3 / 4) return {};
    return image;
}

} // namespace

QImage MakeThumbImage(const QString& fileName, int pixels)
{
    const TThumbSource source = ThumbSourceOf(fileName);
    // Only regular files are opened: a pipe named like a photo would block the reader for ever.
    if (!source.Ok || source.Size == 0 || pixels <= 0) return {};
    bool refused = false;
    if (IsRaw(fileName)) {
        QImage preview = RawPreview(fileName, source.Size, pixels, &refused);
        if (!preview.isNull()) return Finished(std::move(preview), pixels);
        if (refused) return {};
        return Finished(ReadImageFile(fileName, QSize(pixels, pixels)).Image, pixels);
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QImage image = ReadScaled(&file, pixels, true, &refused);
    if (refused) return {};
    if (image.isNull()) {
        file.close();
        // The formats Qt lacks (PCX, PSD, DICOM...) go through the rest of the preview's chain, with its
        // own limits on what a header may announce.
        image = ReadImageFile(fileName, QSize(pixels, pixels)).Image;
    }
    return Finished(std::move(image), pixels);
}

QByteArray EncodeThumbPng(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // Low compression: the thumbnail is written once and read often, and a level past the first costs
    // more time than it saves bytes on photographs.
    writer.setQuality(90);
    if (!writer.write(image)) return {};
    return bytes;
}

TThumb ThumbFor(const TThumbCache& cache, const QString& fileName, int pixels)
{
    TThumb out;
    const TThumbSource source = ThumbSourceOf(fileName);
    if (!source.Ok) return out;
    const int size = ThumbSizeFor(pixels);
    const TThumbLookup found = cache.Lookup(source, size);
    if (found.State == tsFailed) return out;
    if (found.State == tsValid) {
        QImage image = QImage::fromData(found.Png, "PNG");
        // Pixels that do not decode (or a thumbnail larger than its folder allows) are made again.
        if (!image.isNull() && image.width() <= size && image.height() <= size) {
            out.Image = Finished(std::move(image), size);
            out.Outcome = toCached;
            return out;
        }
    }
    QImage image = MakeThumbImage(fileName, size);
    // The file changed while it was read: its thumbnail is not stored under its former keys.
    const TThumbSource after = ThumbSourceOf(fileName);
    const bool same = after.Ok && after.MTime == source.MTime && after.Size == source.Size;
    if (image.isNull()) {
        if (same) cache.StoreFailure(source);
        return out;
    }
    if (same) cache.Store(source, size, EncodeThumbPng(image));
    out.Image = std::move(image);
    out.Outcome = toMade;
    return out;
}
