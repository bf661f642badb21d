// TImageView: the program's zoomable image view. Zoom from 0.01 % to 3000 %, the mouse wheel zooms
// around the cursor, dragging either draws a rectangle to zoom into or scrolls the image (the mouse
// mode), a dark-grey gradient behind the image. While the zoom or the position changes the image is
// drawn directly; once it stays still for a moment the visible part is resampled with the Lanczos3
// filter in the background (images under 100 x 100 are enlarged pixel by pixel instead). A reduced
// reading (see ReadImageFile) can be replaced by the whole image read in the background.
#pragma once

#include "ImageChain.h"
#include "ImageRules.h"

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QWidget>

#include <atomic>
#include <memory>

class QTimer;

class TImageView : public QWidget
{
    Q_OBJECT
public:
    explicit TImageView(QWidget* parent = nullptr);
    ~TImageView() override;

    // ---- The image
    // Back to the state of a new view: no image, no notice, zoom 100 %, scroll mode, delayed Lanczos
    // filter, pending background work dropped.
    void Reset();
    // Reads the file into the view (errors leave it empty). With `fit`, the reading may be reduced to
    // what the fitted zoom of the view's present size needs, and the zoom is fitted (FitZoom with
    // FitZoomMaximum). True when an image was read.
    bool LoadFile(const QString& fileName, bool fit);
    // Shows a decoded image (no fit; the zoom stays).
    void SetImage(const TDecodedImage& image, const QString& fileName = QString());
    // Takes the image of another view (shared, not copied) with its file name, size and resolution.
    void AssignImage(const TImageView& source);
    bool HasImage() const { return !FImage.isNull(); }
    QSize ImageSize() const { return FFullSize; } // the whole upright image; empty when none
    double ImageDpi() const { return FDpi; }      // the file's own resolution, 0 when it states none
    QString FileName() const { return FFileName; }
    bool ImageReduced() const { return HasImage() && FImage.size() != FFullSize; }
    // The pixels in hand (a reduced reading until the whole image is there).
    const QImage& ImageInHand() const { return FImage; }
    // When the image in hand is reduced, reads the whole file in the background once the first
    // resampled frame is on screen; FullImageReady follows. Does nothing otherwise.
    void LoadFullImageInBackground();
    // A short text shown in the middle of the view when it holds no image.
    void SetNotice(const QString& text);
    QString Notice() const { return FNotice; }

    // ---- Zoom and position
    double Zoom() const { return FZoom; }
    // Sets the zoom (kept within 0.01 .. 3000) around the middle of the view.
    void SetZoom(double zoom);
    // Sets the zoom keeping the image point under `anchor` (view coordinates) in place.
    void SetZoomAt(double zoom, QPointF anchor);
    // The fitted zoom of the image in the view (FitZoomValue), the image centred.
    void FitZoom(double maximum);
    QSize DisplayedImageSize() const { return DisplayedSize(FFullSize, FZoom); }
    // The scroll position: the view's top-left corner in displayed-image pixels (0 along a direction in
    // which the image is smaller than the view and centred).
    QPointF ScrollPos() const { return FScroll; }
    void SetScrollPos(QPointF pos);
    // Where the whole displayed image lies, in view coordinates.
    QRectF ImageRect() const;

    // ---- Mouse and filter
    TMouseMode MouseMode() const { return FMouseMode; }
    void SetMouseMode(TMouseMode mode);
    // Applies MouseModeFor to the present image, zoom and view size.
    void UpdateMouseMode();
    TZoomFilter ZoomFilter() const { return FFilter; }
    void SetZoomFilter(TZoomFilter filter);
    // The delayed filter: off, the image is only ever drawn directly.
    void SetDelayedFilter(bool on);
    bool DelayedFilter() const { return FDelayedFilter; }
    // The pause after the last change before the visible part is resampled.
    static constexpr int FilterDelayMs = 120;
    // Whether the frame on screen is the resampled one for the present zoom, position and size.
    bool FrameFiltered() const;
    // While locked, the view does not repaint (nested locks count).
    void LockPainting();
    void UnlockPainting();

signals:
    void ZoomIn();  // the user zoomed in (wheel or rectangle)
    void ZoomOut(); // the user zoomed out (wheel)
    void DoubleClicked();
    void FilteredFrameReady();
    void FullImageReady();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    struct TFrameKey
    {
        double Zoom = 0;
        QPointF Scroll;
        QSize View;
        qint64 Image = 0;
        bool operator==(const TFrameKey& o) const
        {
            return Zoom == o.Zoom && Scroll == o.Scroll && View == o.View && Image == o.Image;
        }
    };
    TFrameKey CurrentKey() const;
    void ClampScroll();
    void Changed(); // zoom, position, size or image changed: repaint now, resample later
    void StartFilter();
    void FrameDone(const QImage& frame, QPointF pos, const TFrameKey& key, int generation);
    void StartFullLoad();
    void UpdateCursor();

    QImage FImage;
    QSize FFullSize;
    double FDpi = 0.0;
    QString FFileName;
    QString FNotice;
    double FZoom = 100.0;
    QPointF FScroll;
    TMouseMode FMouseMode = mmScroll;
    TZoomFilter FFilter = zfLanczos;
    bool FDelayedFilter = true;
    int FPaintLocks = 0;

    // The resampled frame and what it was made for.
    QImage FFrame;
    QPointF FFramePos;
    TFrameKey FFrameKey;
    bool FFirstFrameShown = false;
    bool FWantFull = false;
    bool FLoadingFull = false;
    QTimer* FFilterTimer;
    // Bumped whenever the image changes or the view is reset: answers of older jobs are dropped.
    std::shared_ptr<std::atomic<int>> FGeneration;
    int FFilterTicket = 0; // the last resampling asked for

    // Mouse drag.
    bool FDragging = false;
    Qt::MouseButton FPanButton = Qt::NoButton; // the button moving the image, while it is held
    QPoint FDragStart;
    QPointF FScrollStart;
    QRect FBand;
};

// The image helpers of the shared tables module, on a view.
// Clears the view: no image, zoom 100 %, default reading parameters.
void ResetImageView(TImageView* view);
// Reads the file into the view; with `fit` the image is fitted (FitZoom with FitZoomMaximum). Reading
// errors are swallowed; true when an image was read.
bool LoadImage(TImageView* view, const QString& fileName, bool fit);
// Fits the view's image (see FitZoomValue).
void FitZoom(TImageView* view, double maximum);
