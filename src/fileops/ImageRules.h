// The zoom rules of the image preview, apart from any window: the fitted zoom, the displayed size, the
// print-size zoom, the mouse mode and the zoom filter. Zooms are percentages (100 = one image pixel per
// screen pixel); sizes are in pixels of the upright image.
#pragma once

#include <QSize>

// The limits of an image view's zoom.
constexpr double MinImageZoom = 0.01;
constexpr double MaxImageZoom = 3000.0;
// A fitted image is never shown larger than this, whatever room the view has.
constexpr double FitZoomCap = 750.0;
// The maximum the preview hands to the fit.
constexpr double FitZoomMaximum = 1200.0;
// Above this zoom, dragging an image larger than its view scrolls it.
constexpr double DragScrollZoom = 200.0;
// Below this width or height an image is enlarged pixel by pixel, without smoothing.
constexpr int SmoothMinSide = 100;
// The resolution an image is measured at when its file states none (dots per inch).
constexpr double MeasureDpi = 96.0;

enum TMouseMode
{
    mmZoomRect, // dragging draws a rectangle to zoom into
    mmScroll,   // dragging moves the image
};

enum TZoomFilter
{
    zfNearest, // pixels enlarged as blocks
    zfLanczos, // Lanczos3 resampling once zooming stops
};

// `zoom` kept within MinImageZoom .. MaxImageZoom.
double ClampImageZoom(double zoom);

// The fitted zoom of an image in a view: the zoom that shows the whole image; above FitZoomCap it is
// FitZoomCap, otherwise it is lowered so that the displayed width is 10 pixels less than the fitted
// width; then at most `maximum`. A fit so narrow that the margin would leave nothing keeps the plain fit.
// An empty image or view gives 100.
double FitZoomValue(QSize image, QSize view, double maximum);

// The displayed size: each side times zoom / 100, integer part.
QSize DisplayedSize(QSize image, double zoom);

// The zoom at which the image appears at its printed size: its longer side (the height when both are
// equal) in centimetres at `imageDpi`, divided by the screen's centimetres per pixel and truncated, times
// 100, divided by that side in pixels. 0 when the screen's value is 0 or the resolution is not positive;
// 100 for an empty image.
double PrintSizeZoom(QSize image, double imageDpi, double screenCmPerPixel);

// Dragging draws a zoom rectangle when the displayed image fits inside the view in both directions or
// the zoom is 200 % or less, and scrolls otherwise.
TMouseMode MouseModeFor(QSize image, double zoom, QSize view);

// Lanczos3 for an image at least 100 pixels wide and high, nearest neighbour for a smaller one.
TZoomFilter ZoomFilterFor(QSize image);
