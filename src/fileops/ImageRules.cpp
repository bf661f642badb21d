#include "ImageRules.h"

#include <algorithm>
#include <cmath>

namespace {
// Integer part of a product that is whole in exact arithmetic but may land a hair below in floating
// point (1280 * 100 / 6000 * 6000 / 100 gives 1279.999...).
double Whole(double value)
{
    return std::floor(value + 1e-9);
}
} // namespace

double ClampImageZoom(double zoom)
{
    if (!(zoom == zoom)) return 100.0; // NaN
    return std::clamp(zoom, MinImageZoom, MaxImageZoom);
}

double FitZoomValue(QSize image, QSize view, double maximum)
{
    if (image.width() <= 0 || image.height() <= 0 || view.width() <= 0 || view.height() <= 0) return 100.0;
    const double fit = std::min(view.width() * 100.0 / image.width(), view.height() * 100.0 / image.height());
    double zoom = fit;
    if (fit > FitZoomCap) {
        zoom = FitZoomCap;
    } else {
        const double fittedWidth = Whole(image.width() * fit / 100.0);
        const double narrowed = (fittedWidth - 10.0) * 100.0 / image.width();
        // A sliver of an image cannot give up 10 pixels: a zoom of 0 or less would hide it.
        if (narrowed > 0.0) zoom = narrowed;
    }
    if (zoom > maximum) zoom = maximum;
    return ClampImageZoom(zoom);
}

QSize DisplayedSize(QSize image, double zoom)
{
    if (image.width() <= 0 || image.height() <= 0) return QSize(0, 0);
    return QSize(int(Whole(image.width() * zoom / 100.0)), int(Whole(image.height() * zoom / 100.0)));
}

double PrintSizeZoom(QSize image, double imageDpi, double screenCmPerPixel)
{
    const int side = image.width() > image.height() ? image.width() : image.height();
    if (side <= 0) return 100.0;
    if (screenCmPerPixel <= 0.0 || imageDpi <= 0.0) return 0.0;
    const double sideCm = side / imageDpi * 2.54;
    const double screenPixels = Whole(sideCm / screenCmPerPixel);
    return screenPixels * 100.0 / side;
}

TMouseMode MouseModeFor(QSize image, double zoom, QSize view)
{
    const QSize shown = DisplayedSize(image, zoom);
    const bool fits = shown.width() <= view.width() && shown.height() <= view.height();
    return fits || zoom <= DragScrollZoom ? mmZoomRect : mmScroll;
}

TZoomFilter ZoomFilterFor(QSize image)
{
    return image.width() >= SmoothMinSide && image.height() >= SmoothMinSide ? zfLanczos : zfNearest;
}
