#include "ImageRules.h"

#include <gtest/gtest.h>

namespace {

struct FitCase
{
    const char* Name;
    QSize Image;
    QSize View;
    double Maximum;
    double Zoom;
};

TEST(ImageRules, FitZoomValue)
{
    const FitCase cases[] = {
        // Small images stop at 750 %, whatever room there is; a lower maximum still wins.
        {"icon capped", {50, 40}, {1280, 1024}, FitZoomMaximum, 750.0},
        {"icon under a lower maximum", {50, 40}, {1280, 1024}, 500.0, 500.0},
        // Width-limited: 1280 wide, 10 pixels given up -> 1270 / 6000.
        {"photo", {6000, 4000}, {1280, 1024}, FitZoomMaximum, 1270.0 * 100.0 / 6000.0},
        // Height-limited: 1024 / 6000 fits, width 682 -> 672.
        {"portrait", {4000, 6000}, {1280, 1024}, FitZoomMaximum, 672.0 * 100.0 / 4000.0},
        // A sliver keeps the plain fit instead of a zoom of 0 or less.
        {"sliver", {5, 4000}, {1280, 1024}, FitZoomMaximum, 25.6},
        {"empty image", {0, 0}, {1280, 1024}, FitZoomMaximum, 100.0},
        {"empty view", {50, 40}, {0, 0}, FitZoomMaximum, 100.0},
    };
    for (const FitCase& c : cases)
        EXPECT_NEAR(FitZoomValue(c.Image, c.View, c.Maximum), c.Zoom, 1e-9) << c.Name;
}

TEST(ImageRules, FittedPhotoLeavesTenPixelsOfWidth)
{
    const double zoom = FitZoomValue({6000, 4000}, {1280, 1024}, FitZoomMaximum);
    EXPECT_EQ(DisplayedSize({6000, 4000}, zoom), QSize(1270, 846));
    EXPECT_EQ(DisplayedSize({50, 40}, 750.0), QSize(375, 300));
    EXPECT_EQ(DisplayedSize({0, 0}, 750.0), QSize(0, 0));
}

TEST(ImageRules, PrintSizeZoom)
{
    const double cm96 = 2.54 / 96.0; // a 96 dpi screen
    // 6000 px at 300 dpi = 50.8 cm = 1920 screen pixels -> 32 %.
    EXPECT_NEAR(PrintSizeZoom({6000, 4000}, 300.0, cm96), 32.0, 1e-9);
    // The longer side counts, the height when both are equal.
    EXPECT_NEAR(PrintSizeZoom({4000, 6000}, 300.0, cm96), 32.0, 1e-9);
    EXPECT_NEAR(PrintSizeZoom({3000, 3000}, 96.0, cm96), 100.0, 1e-9);
    // Truncated to whole screen pixels: 1000 px at 72 dpi = 1333.33 px -> 1333.
    EXPECT_NEAR(PrintSizeZoom({1000, 10}, 72.0, cm96), 133.3, 1e-9);
    // No calibration or no resolution: 0 (the view then shows its smallest zoom); no image: 100.
    EXPECT_EQ(PrintSizeZoom({6000, 4000}, 300.0, 0.0), 0.0);
    EXPECT_EQ(PrintSizeZoom({6000, 4000}, 0.0, cm96), 0.0);
    EXPECT_EQ(PrintSizeZoom({0, 0}, 300.0, cm96), 100.0);
    EXPECT_EQ(ClampImageZoom(0.0), MinImageZoom);
    EXPECT_EQ(ClampImageZoom(5000.0), MaxImageZoom);
}

struct ModeCase
{
    const char* Name;
    QSize Image;
    double Zoom;
    TMouseMode Mode;
};

TEST(ImageRules, MouseModeFor)
{
    const QSize view(1280, 1024);
    const ModeCase cases[] = {
        {"icon fitted", {50, 40}, 750.0, mmZoomRect},        // fits the view
        {"photo at 100 %", {6000, 4000}, 100.0, mmZoomRect}, // larger, but 200 % or less
        {"photo at 200 %", {6000, 4000}, 200.0, mmZoomRect},
        {"photo at 250 %", {6000, 4000}, 250.0, mmScroll},
        {"small image at 300 %", {400, 300}, 300.0, mmZoomRect}, // 1200 x 900 still fits
        {"small image at 400 %", {400, 300}, 400.0, mmScroll},   // 1600 x 1200 does not
    };
    for (const ModeCase& c : cases)
        EXPECT_EQ(MouseModeFor(c.Image, c.Zoom, view), c.Mode) << c.Name;
}

TEST(ImageRules, ZoomFilterFor)
{
    EXPECT_EQ(ZoomFilterFor({50, 40}), zfNearest);
    EXPECT_EQ(ZoomFilterFor({99, 500}), zfNearest);
    EXPECT_EQ(ZoomFilterFor({500, 99}), zfNearest);
    EXPECT_EQ(ZoomFilterFor({100, 100}), zfLanczos);
    EXPECT_EQ(ZoomFilterFor({6000, 4000}), zfLanczos);
}

} // namespace
