#include "ImageChain.h"

#include "ImageRules.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QSet>

#include <libraw/libraw.h>
#include <Magick++.h>

#include <cmath>
#include <mutex>
#include <vector>

extern "C" {
#include <libswscale/swscale.h>
}

namespace {

// How each extension is read. `qt` is the Qt format that stands for it (its reader is used when Qt has
// it), `magick` the Magick++ coder used when Qt has no reader or fails on the file. Camera raw files go
// to LibRaw only: most are TIFF inside, and Qt would show their small embedded preview instead.
struct TExtRoute
{
    const char* Ext;
    const char* Qt;
    const char* Magick;
};

constexpr TExtRoute Routes[] = {
    {"tif", "tiff", "TIFF"},   {"tiff", "tiff", "TIFF"}, {"xif", "tiff", "TIFF"}, {"fax", nullptr, "FAX"},
    {"g3n", nullptr, "G3"},    {"g3f", nullptr, "G3"},   {"gif", "gif", "GIF"},   {"jpg", "jpeg", "JPEG"},
    {"jpeg", "jpeg", "JPEG"},  {"jpe", "jpeg", "JPEG"},  {"jif", "jpeg", "JPEG"}, {"pcx", nullptr, "PCX"},
    {"bmp", "bmp", "BMP"},     {"dib", "bmp", "BMP"},    {"rle", "bmp", "BMP"},   {"ico", "ico", "ICO"},
    {"cur", "cur", "CUR"},     {"png", "png", "PNG"},    {"dcm", nullptr, "DCM"}, {"dic", nullptr, "DCM"},
    {"dicom", nullptr, "DCM"}, {"wmf", nullptr, "WMF"},  {"emf", nullptr, "EMF"}, {"tga", "tga", "TGA"},
    {"targa", "tga", "TGA"},   {"vda", "tga", "TGA"},    {"icb", "tga", "TGA"},   {"vst", "tga", "TGA"},
    {"pix", nullptr, "PIX"},   {"pxm", "ppm", "PNM"},    {"ppm", "ppm", "PNM"},   {"pgm", "pgm", "PNM"},
    {"pbm", "pbm", "PNM"},     {"wbmp", "wbmp", "WBMP"}, {"jp2", "jp2", "JP2"},   {"j2k", "jp2", "J2K"},
    {"jpc", "jp2", "JPC"},     {"j2c", "jp2", "J2C"},    {"dcx", nullptr, "DCX"}, {"psd", "psd", "PSD"},
    {"wdp", "jxr", nullptr},   {"hdp", "jxr", nullptr},
};

// Camera raw extensions read through LibRaw.
constexpr const char* RawExts[] = {"crw", "cr2", "cr3", "nef", "nrw", "raw", "pef", "raf", "x3f",
                                   "bay", "orf", "srf", "mrw", "dcr", "sr2", "arw", "srw", "dng",
                                   "rw2", "rwl", "kdc", "erf", "3fr", "mef", "mos", "iiq"};

// Qt formats that are not pictures to show.
constexpr const char* QtExcluded[] = {"pdf", "ps", "eps"};

void InitMagick()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Magick::InitializeMagick(nullptr);
        // A damaged or hostile header must not make the reader reserve an absurd canvas: past these
        // limits the reading fails instead of filling memory and disk.
        Magick::ResourceLimits::width(65535);
        Magick::ResourceLimits::height(65535);
        Magick::ResourceLimits::area(qint64(1) << 30);
        Magick::ResourceLimits::memory(qint64(1) << 30);
        Magick::ResourceLimits::disk(qint64(2) << 30);
    });
}

bool MagickReads(const char* coder)
{
    if (!coder) return false;
    InitMagick();
    try {
        return Magick::CoderInfo(coder).isReadable();
    } catch (...) {
        return false;
    }
}

struct TChainTables
{
    QSet<QString> Qt;                // formats Qt reads
    QHash<QString, TExtRoute> Route; // extension -> its route
    QSet<QString> Raw;
    QStringList Extensions; // every readable extension, sorted
};

const TChainTables& Tables()
{
    static const TChainTables tables = [] {
        TChainTables t;
        // Photographs of 100 megapixels and more are common: Qt's default ceiling (256 MB) is too low.
        QImageReader::setAllocationLimit(1024);
        for (const QByteArray& f : QImageReader::supportedImageFormats())
            t.Qt.insert(QString::fromLatin1(f).toLower());
        for (const char* x : QtExcluded)
            t.Qt.remove(QString::fromLatin1(x));
        QSet<QString> readable;
        for (const TExtRoute& r : Routes) {
            const QString ext = QString::fromLatin1(r.Ext);
            t.Route.insert(ext, r);
            const bool byQt = r.Qt && t.Qt.contains(QString::fromLatin1(r.Qt));
            if (byQt || MagickReads(r.Magick)) readable.insert(ext);
        }
        for (const char* x : RawExts) {
            t.Raw.insert(QString::fromLatin1(x));
            readable.insert(QString::fromLatin1(x));
        }
        // Formats brought by Qt's image plug-ins (WebP, ICNS, SVG...) count too.
        for (const QString& f : t.Qt)
            readable.insert(f);
        t.Extensions = QStringList(readable.begin(), readable.end());
        t.Extensions.sort();
        return t;
    }();
    return tables;
}

QString ExtOf(const QString& fileName)
{
    return QFileInfo(fileName).suffix().toLower();
}

// The resolution stored in a Qt image, 0 when the reader left Qt's default (the file stated none).
double QtImageDpi(const QImage& image)
{
    static const int defaultDpm = QImage(1, 1, QImage::Format_RGB32).dotsPerMeterX();
    const int dpm = image.dotsPerMeterX();
    if (dpm <= 0 || dpm == defaultDpm) return 0.0;
    return dpm * 0.0254;
}

QImage ForDisplay(QImage image)
{
    if (image.isNull()) return image;
    if (image.hasAlphaChannel()) return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.format() == QImage::Format_RGB32) return image;
    return image.convertToFormat(QImage::Format_RGB32);
}

// The power-of-two reduction (1, 2, 4 or 8) that still keeps the fitted image whole.
int ReductionFor(QSize upright, QSize fitInto)
{
    if (!fitInto.isValid() || fitInto.isEmpty() || upright.isEmpty()) return 1;
    const double scale = FitZoomValue(upright, fitInto, FitZoomMaximum) / 100.0;
    int reduction = 1;
    while (reduction < 8 && 1.0 / (reduction * 2) >= scale)
        reduction *= 2;
    return reduction;
}

TDecodedImage ReadWithQt(const QString& fileName, QSize fitInto)
{
    TDecodedImage out;
    QImageReader reader(fileName);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    if (!reader.canRead()) return out;
    const QSize stored = reader.size();
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    const QSize upright = turned ? stored.transposed() : stored;
    // Only JPEG decodes faster at a reduced size (the DCT scaling); other readers would read the whole
    // image and shrink it, and the whole image would then have to be read a second time.
    if (stored.isValid() && reader.format() == "jpeg" && reader.supportsOption(QImageIOHandler::ScaledSize)) {
        const int reduction = ReductionFor(upright, fitInto);
        if (reduction > 1)
            reader.setScaledSize(QSize((stored.width() + reduction - 1) / reduction,
                                       (stored.height() + reduction - 1) / reduction));
    }
    QImage image = reader.read();
    if (image.isNull()) return out;
    out.Dpi = QtImageDpi(image);
    out.FullSize = upright.isValid() ? upright : image.size();
    out.Image = ForDisplay(std::move(image));
    out.Reader = rkQt;
    return out;
}

TDecodedImage ReadWithLibRaw(const QString& fileName, QSize fitInto)
{
    TDecodedImage out;
    auto raw = std::make_unique<LibRaw>(); // large: kept off the stack
    if (raw->open_file(QFile::encodeName(fileName).constData()) != LIBRAW_SUCCESS) return out;
    const libraw_image_sizes_t& sizes = raw->imgdata.sizes;
    const bool turned = sizes.flip & 4;
    // The sensor's size, near enough to choose the reduction.
    const QSize full = turned ? QSize(sizes.height, sizes.width) : QSize(sizes.width, sizes.height);
    raw->imgdata.params.use_camera_wb = 1;
    raw->imgdata.params.output_bps = 8;
    raw->imgdata.params.half_size = ReductionFor(full, fitInto) >= 2 ? 1 : 0;
    if (raw->unpack() != LIBRAW_SUCCESS || raw->dcraw_process() != LIBRAW_SUCCESS) return out;
    int error = 0;
    libraw_processed_image_t* mem = raw->dcraw_make_mem_image(&error);
    if (!mem) return out;
    if (mem->type == LIBRAW_IMAGE_BITMAP && mem->colors == 3 && mem->bits == 8) {
        QImage image(mem->data, mem->width, mem->height, int(mem->width) * 3, QImage::Format_RGB888);
        out.Image = image.convertToFormat(QImage::Format_RGB32); // a copy: the buffer is freed below
        // The processed size can differ a little from the sensor's (pixel aspect, rotated sensors).
        out.FullSize = raw->imgdata.params.half_size ? out.Image.size() * 2 : out.Image.size();
        out.Reader = rkRaw;
    }
    LibRaw::dcraw_clear_mem(mem);
    return out;
}

TDecodedImage ReadWithMagick(const QString& fileName, const char* coder)
{
    TDecodedImage out;
    if (!MagickReads(coder)) return out;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return out;
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty()) return out;
    try {
        // Read from memory with the coder named: the file's name never reaches Magick++ (which would
        // read "[...]" in it as a frame choice) and no other coder or helper program is asked to guess.
        Magick::Blob blob(bytes.constData(), size_t(bytes.size()));
        Magick::Image image;
        image.quiet(true);
        image.subImage(0);
        image.subRange(1);
        image.magick(coder);
        try {
            image.read(blob);
        } catch (const Magick::Warning&) {
            // A warning still leaves a usable picture.
        }
        if (image.columns() == 0 || image.rows() == 0) return out;
        image.autoOrient();
        const int w = int(image.columns());
        const int h = int(image.rows());
        const bool alpha = image.matte();
        QImage pixels(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        if (pixels.isNull()) return out;
        image.write(0, 0, size_t(w), size_t(h), "BGRA", Magick::CharPixel, pixels.bits());
        const Magick::Geometry density = image.density();
        if (image.resolutionUnits() == MagickCore::PixelsPerInchResolution)
            out.Dpi = density.width();
        else if (image.resolutionUnits() == MagickCore::PixelsPerCentimeterResolution)
            out.Dpi = density.width() * 2.54;
        out.Image = ForDisplay(std::move(pixels));
        out.FullSize = out.Image.size();
        out.Reader = rkMagick;
    } catch (...) {
        return TDecodedImage();
    }
    return out;
}

} // namespace

QStringList ImageFileExtensions()
{
    return Tables().Extensions;
}

bool IsImageFile(const QString& fileName)
{
    const QString ext = ExtOf(fileName);
    if (ext.isEmpty()) return false;
    const QStringList& all = Tables().Extensions;
    return std::binary_search(all.begin(), all.end(), ext);
}

TDecodedImage ReadImageFile(const QString& fileName, QSize fitInto)
{
    const TChainTables& t = Tables();
    const QString ext = ExtOf(fileName);
    if (t.Raw.contains(ext)) return ReadWithLibRaw(fileName, fitInto);
    TDecodedImage out = ReadWithQt(fileName, fitInto);
    if (out.Ok()) return out;
    const auto route = t.Route.constFind(ext);
    if (route != t.Route.constEnd()) return ReadWithMagick(fileName, route->Magick);
    return out;
}

QImage ResampleLanczos(const QImage& source, QSize target, QRect area)
{
    if (area.isNull()) area = source.rect();
    area = area.intersected(source.rect());
    if (source.isNull() || target.isEmpty() || area.isEmpty()) return QImage();
    const bool alpha = source.hasAlphaChannel();
    // The images of the chain are already in one of these formats: no copy then.
    const QImage input =
        source.convertToFormat(alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    const int sw = area.width(), sh = area.height();
    const int tw = target.width(), th = target.height();
    // Each channel is resampled as a grey plane: the filter runs on the channel values themselves, with
    // no trip through another colour model. Premultiplied colour and alpha resample alike.
    const double lobes[2] = {3.0, SWS_PARAM_DEFAULT};
    SwsContext* context = sws_getContext(sw, sh, AV_PIX_FMT_GRAY8, tw, th, AV_PIX_FMT_GRAY8,
                                         SWS_LANCZOS | SWS_ACCURATE_RND, nullptr, nullptr, lobes);
    if (!context) return QImage();
    QImage out(target, input.format());
    if (out.isNull()) {
        sws_freeContext(context);
        return QImage();
    }
    const int inStride = (sw + 63) & ~63;
    const int outStride = (tw + 63) & ~63;
    std::vector<uint8_t> inPlane(size_t(inStride) * sh + 64);
    std::vector<uint8_t> outPlane(size_t(outStride) * th + 64);
    // 32-bit pixels are B, G, R, A in memory order on little-endian machines.
    const int channels = alpha ? 4 : 3;
    for (int c = 0; c < channels; ++c) {
        const int byte = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? c : 3 - c;
        for (int y = 0; y < sh; ++y) {
            const uchar* from = input.constScanLine(area.top() + y) + area.left() * 4 + byte;
            uint8_t* to = inPlane.data() + size_t(y) * inStride;
            for (int x = 0; x < sw; ++x)
                to[x] = from[x * 4];
        }
        const uint8_t* inPlanes[4] = {inPlane.data(), nullptr, nullptr, nullptr};
        const int inStrides[4] = {inStride, 0, 0, 0};
        uint8_t* outPlanes[4] = {outPlane.data(), nullptr, nullptr, nullptr};
        const int outStrides[4] = {outStride, 0, 0, 0};
        if (sws_scale(context, inPlanes, inStrides, 0, sh, outPlanes, outStrides) != th) {
            sws_freeContext(context);
            return QImage();
        }
        for (int y = 0; y < th; ++y) {
            const uint8_t* from = outPlane.data() + size_t(y) * outStride;
            uchar* to = out.scanLine(y) + byte;
            for (int x = 0; x < tw; ++x)
                to[x * 4] = from[x];
        }
    }
    sws_freeContext(context);
    if (!alpha) {
        for (int y = 0; y < th; ++y) {
            auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < tw; ++x)
                line[x] |= 0xff000000u;
        }
    } else {
        // The filter's ringing may push a colour above its alpha, which premultiplied pixels cannot hold.
        for (int y = 0; y < th; ++y) {
            auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < tw; ++x) {
                const QRgb p = line[x];
                const int a = qAlpha(p);
                line[x] = qRgba(std::min(qRed(p), a), std::min(qGreen(p), a), std::min(qBlue(p), a), a);
            }
        }
    }
    return out;
}
