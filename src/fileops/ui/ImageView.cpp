/*
 * Shows one decoded image at a zoom percentage with a scroll offset, both measured against the
 * image's full size even when the image held is a reduced reading. Every change of zoom, position,
 * size or filter goes through Changed(), which repaints at once with Qt's quick scaling and
 * restarts a timer. When the timer fires, StartFilter resamples the visible part with Lanczos in
 * the thread pool, and FrameDone shows the result. The first such frame lets StartFullLoad replace
 * a reduced image with the whole one. Work in the background is tagged with the shared generation
 * counter and dropped when the counter has moved on.
 */
#include "ImageView.h"

#include <QCoreApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>

namespace {
// Each wheel notch zooms by this factor.
constexpr double WheelStep = 1.25;
// A zoom rectangle smaller than this (in pixels, either side) is taken for a click.
constexpr int MinBand = 5;
} // namespace

// FGeneration is shared so that background tasks can keep reading the counter after the view has
// gone; each task compares it with the value it captured.
TImageView::TImageView(QWidget* parent)
    : QWidget(parent), FFilterTimer(new QTimer(this)), FGeneration(std::make_shared<std::atomic<int>>(0))
{
    setObjectName(QStringLiteral("Img_1"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    FFilterTimer->setObjectName(QStringLiteral("Tmr_Filter"));
    FFilterTimer->setSingleShot(true);
    FFilterTimer->setInterval(FilterDelayMs);
    connect(FFilterTimer, &QTimer::timeout, this, &TImageView::StartFilter);
    UpdateCursor();
}

// The view never waits for its background work: a reading still under way when it goes finishes on its
// own and its answer is dropped (the answers come back through a guarded pointer).
TImageView::~TImageView()
{
    // Moving the counter makes tasks not yet started return at once. Answers already queued find
    // the guarded pointer null.
    ++*FGeneration;
}

// ---------------------------------------------------------------------------------------------------
// The image

void TImageView::Reset()
{
    // Moving the counter drops pending frames and full-image reads. Everything else returns to the
    // defaults: zoom 100, scroll mode and delayed Lanczos.
    ++*FGeneration;
    FFilterTimer->stop();
    FImage = QImage();
    FFullSize = QSize();
    FDpi = 0.0;
    FFileName.clear();
    FNotice.clear();
    FZoom = 100.0;
    FScroll = QPointF();
    FMouseMode = mmScroll;
    FFilter = zfLanczos;
    FDelayedFilter = true;
    FFrame = QImage();
    FFrameKey = TFrameKey();
    FFirstFrameShown = false;
    FWantFull = false;
    FLoadingFull = false;
    FDragging = false;
    FBand = QRect();
    UpdateCursor();
    update();
}

bool TImageView::LoadFile(const QString& fileName, bool fit)
{
    // Passing the view's size lets the reader decode at a reduced scale that still fills the
    // fitted view; without fit the whole image is read.
    const TDecodedImage decoded = ReadImageFile(fileName, fit ? size() : QSize());
    SetImage(decoded, fileName);
    // This has to come after SetImage, because FitZoom works from the new FFullSize.
    if (fit) FitZoom(FitZoomMaximum);
    return decoded.Ok();
}

void TImageView::SetImage(const TDecodedImage& image, const QString& fileName)
{
    // Any frame or full read under way belongs to the previous image. Clearing FFrame makes
    // painting draw the image directly until a new frame comes.
    ++*FGeneration;
    FImage = image.Image;
    // A failed reading leaves FFullSize empty, so ImageRect is empty and nothing is drawn.
    FFullSize = image.Ok() ? image.FullSize : QSize();
    FDpi = image.Dpi;
    FFileName = fileName;
    FFrame = QImage();
    FFirstFrameShown = false;
    FWantFull = false;
    FLoadingFull = false;
    ClampScroll();
    Changed();
}

void TImageView::AssignImage(const TImageView& source)
{
    TDecodedImage image;
    // The source's image may be a reduced reading. FFullSize keeps the full size, so the zoom
    // still counts in full-image pixels. A full read pending in the source is not carried over.
    image.Image = source.FImage;
    image.FullSize = source.FFullSize;
    image.Dpi = source.FDpi;
    SetImage(image, source.FFileName);
}

void TImageView::SetNotice(const QString& text)
{
    FNotice = text;
    update();
}

void TImageView::LoadFullImageInBackground()
{
    // Only an image held smaller than its full size, with a file to read again, needs this.
    if (!ImageReduced() || FFileName.isEmpty()) return;
    // When the first resampled frame is still awaited, FrameDone starts the read once that frame
    // has been shown.
    FWantFull = true;
    // The first resampled frame goes first: it is what the user is waiting for.
    if (FFirstFrameShown || FFilter == zfNearest || !FDelayedFilter) StartFullLoad();
}

void TImageView::StartFullLoad()
{
    // FLoadingFull keeps a second read of the same file from starting while one runs.
    if (!FWantFull || FLoadingFull) return;
    FLoadingFull = true;
    const QString fileName = FFileName;
    const QSize expected = FFullSize;
    // The generation is checked twice: in the worker before the long read, and on the GUI thread
    // before the result is applied.
    const int generation = FGeneration->load();
    auto current = FGeneration;
    QPointer<TImageView> self(this);
    QThreadPool::globalInstance()->start([self, fileName, expected, generation, current] {
        if (current->load() != generation) return;
        // With no fitInto the reader decodes at full scale.
        TDecodedImage whole = ReadImageFile(fileName);
        // The same picture: its size may differ by a pixel from the one a half-size reading gave.
        if (!whole.Ok() || whole.Reduced() || std::abs(whole.FullSize.width() - expected.width()) > 2 ||
            std::abs(whole.FullSize.height() - expected.height()) > 2)
            return;
        // The result is applied on the GUI thread. It is queued to the application object, and the
        // guarded pointer is checked there because the view may be gone by then.
        QMetaObject::invokeMethod(
            qApp,
            [self, whole, generation] {
                if (!self || self->FGeneration->load() != generation) return;
                // The whole image's own size replaces the expected one. It may differ from it by
                // up to 2 pixels.
                self->FImage = whole.Image;
                self->FFullSize = whole.FullSize;
                self->FWantFull = false;
                self->FLoadingFull = false;
                self->Changed();
                emit self->FullImageReady();
            },
            Qt::QueuedConnection);
    });
}

// ---------------------------------------------------------------------------------------------------
// Zoom and position

void TImageView::SetZoom(double zoom)
{
    SetZoomAt(zoom, QPointF(width() / 2.0, height() / 2.0));
}

void TImageView::SetZoomAt(double zoom, QPointF anchor)
{
    // The image point under the anchor stays put. For example, at zoom 100 with scroll (0,0) and
    // anchor (50,50), zooming to 200 gives point (50,50) and scroll (100,100)−(50,50)=(50,50). The
    // point is then still at view position (50,50).
    zoom = ClampImageZoom(zoom);
    const QRectF before = ImageRect();
    const double oldScale = FZoom / 100.0;
    // The image point under the anchor, in image pixels.
    const QPointF point = (anchor - before.topLeft()) / oldScale;
    FZoom = zoom;
    const double scale = zoom / 100.0;
    FScroll = point * scale - anchor;
    ClampScroll();
    Changed();
}

void TImageView::FitZoom(double maximum)
{
    // The fit is worked out from the full size, not from the image in hand, and the image is
    // recentred.
    FZoom = FitZoomValue(FFullSize, size(), maximum);
    FScroll = QPointF();
    ClampScroll();
    Changed();
}

void TImageView::SetScrollPos(QPointF pos)
{
    FScroll = pos;
    ClampScroll();
    Changed();
}

// A side that fits in the view is centred and its scroll is ignored. For example, 4000×3000 at 25%
// is 1000×750, which in a 1200×800 view sits at (100,25).
QRectF TImageView::ImageRect() const
{
    const double scale = FZoom / 100.0;
    const QSizeF shown(FFullSize.width() * scale, FFullSize.height() * scale);
    const double x = shown.width() <= width() ? (width() - shown.width()) / 2.0 : -FScroll.x();
    const double y = shown.height() <= height() ? (height() - shown.height()) / 2.0 : -FScroll.y();
    return QRectF(QPointF(x, y), shown);
}

void TImageView::ClampScroll()
{
    const double scale = FZoom / 100.0;
    const double w = FFullSize.width() * scale;
    const double h = FFullSize.height() * scale;
    // A shown width of 2000 in a 1200-wide view allows scroll x from 0 to 800. A side that fits
    // always gets scroll 0.
    FScroll.setX(w <= width() ? 0.0 : std::clamp(FScroll.x(), 0.0, w - width()));
    FScroll.setY(h <= height() ? 0.0 : std::clamp(FScroll.y(), 0.0, h - height()));
}

// ---------------------------------------------------------------------------------------------------
// Mouse mode and filter

void TImageView::SetMouseMode(TMouseMode mode)
{
    FMouseMode = mode;
    UpdateCursor();
}

void TImageView::UpdateMouseMode()
{
    // The mode follows from the full size, the zoom and the view size through MouseModeFor.
    SetMouseMode(MouseModeFor(FFullSize, FZoom, size()));
}

void TImageView::UpdateCursor()
{
    setCursor(FMouseMode == mmScroll ? Qt::OpenHandCursor : Qt::CrossCursor);
}

void TImageView::SetZoomFilter(TZoomFilter filter)
{
    FFilter = filter;
    Changed();
}

void TImageView::SetDelayedFilter(bool on)
{
    FDelayedFilter = on;
    if (!on) {
        FFilterTimer->stop();
        // Moving the counter also cancels a full-image read. FLoadingFull is cleared so that
        // StartFullLoad can run again while FWantFull still asks for it.
        ++*FGeneration; // the resampling under way is not wanted any more
        FLoadingFull = false;
    }
    Changed();
}

bool TImageView::FrameFiltered() const
{
    // A frame counts only while its key (zoom, scroll, view size, image) matches the present
    // state.
    return !FFrame.isNull() && FFrameKey == CurrentKey();
}

void TImageView::LockPainting()
{
    // The locks nest: only the outermost one turns updates off, and releasing it turns them on and
    // repaints.
    if (FPaintLocks++ == 0) setUpdatesEnabled(false);
}

void TImageView::UnlockPainting()
{
    if (FPaintLocks > 0 && --FPaintLocks == 0) {
        setUpdatesEnabled(true);
        update();
    }
}

TImageView::TFrameKey TImageView::CurrentKey() const
{
    TFrameKey key;
    key.Zoom = FZoom;
    key.Scroll = FScroll;
    key.View = size();
    // The cache key changes when the full image replaces a reduced one, which invalidates the old
    // frame.
    key.Image = FImage.cacheKey();
    return key;
}

void TImageView::Changed()
{
    update();
    // The frame is only resampled while none is valid. Each change restarts the timer, so
    // resampling waits until zooming or scrolling pauses.
    if (!HasImage() || FFilter != zfLanczos || !FDelayedFilter || FrameFiltered()) {
        FFilterTimer->stop();
        return;
    }
    // The first frame of an image is resampled at once: nothing is moving yet.
    FFilterTimer->start(FFirstFrameShown ? FilterDelayMs : 0);
}

void TImageView::StartFilter()
{
    if (!HasImage() || FFilter != zfLanczos || !FDelayedFilter || width() <= 0 || height() <= 0) return;
    const QRectF whole = ImageRect();
    const QRectF visible = whole.intersected(QRectF(rect()));
    if (visible.isEmpty()) return;
    const double zoom = FZoom / 100.0;                                // view pixels per image pixel
    // The image held may be reduced. With a full width of 6000, a reading 1500 wide and zoom 20%,
    // inHand is 0.25 and perSource is 0.8.
    const double inHand = double(FImage.width()) / FFullSize.width(); // source pixels per image pixel
    const double perSource = zoom / inHand;                           // view pixels per source pixel
    // The visible part in source pixels, widened by the filter's reach so that its edges are exact.
    const double reach = 3.0 * std::max(1.0, 1.0 / perSource) + 1.0;
    const QRectF wanted((visible.left() - whole.left()) / perSource - reach,
                        (visible.top() - whole.top()) / perSource - reach,
                        visible.width() / perSource + 2 * reach, visible.height() / perSource + 2 * reach);
    const QRect crop = wanted.toAlignedRect().intersected(FImage.rect());
    if (crop.isEmpty()) return;
    // The crop is scaled to view pixels, with at least 1 on each side.
    const QSize target(std::max(1, int(std::lround(crop.width() * perSource))),
                       std::max(1, int(std::lround(crop.height() * perSource))));
    // A resampled frame larger than a few screens is never needed; guard against absurd requests.
    if (qint64(target.width()) * target.height() > qint64(6) * width() * height() + 4'000'000) return;
    // This is where the crop's corner lands in the view. It may lie outside the view because of
    // the reach.
    const QPointF pos(whole.left() + crop.left() * perSource, whole.top() + crop.top() * perSource);
    const TFrameKey key = CurrentKey();
    const int generation = FGeneration->load();
    // Only the latest request's answer is accepted; older resamplings still finishing are ignored.
    const int ticket = ++FFilterTicket;
    const QImage source = FImage;
    auto current = FGeneration;
    QPointer<TImageView> self(this);
    QThreadPool::globalInstance()->start([self, source, crop, target, pos, key, generation, ticket, current] {
        if (current->load() != generation) return;
        const QImage frame = ResampleLanczos(source, target, crop);
        QMetaObject::invokeMethod(
            qApp,
            [self, frame, pos, key, generation, ticket] {
                if (self && ticket == self->FFilterTicket) self->FrameDone(frame, pos, key, generation);
            },
            Qt::QueuedConnection);
    });
}

void TImageView::FrameDone(const QImage& frame, QPointF pos, const TFrameKey& key, int generation)
{
    // The frame is discarded if the image changed, the resampling failed, or the zoom, scroll or
    // size moved since it was asked for.
    if (generation != FGeneration->load() || frame.isNull() || !(key == CurrentKey())) return;
    FFrame = frame;
    FFramePos = pos;
    FFrameKey = key;
    update();
    emit FilteredFrameReady();
    // The first frame lets a waiting full-image read begin.
    if (!FFirstFrameShown) {
        FFirstFrameShown = true;
        StartFullLoad();
    }
}

// ---------------------------------------------------------------------------------------------------
// Painting and events

void TImageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient background(0, 0, 0, height());
    background.setColorAt(0.0, QColor(104, 104, 104));
    background.setColorAt(1.0, QColor(36, 36, 36));
    painter.fillRect(rect(), background);
    if (!HasImage()) {
        if (!FNotice.isEmpty()) {
            painter.setPen(QColor(235, 235, 235));
            // Half as large again as the widget's font, whichever way that one is sized (the program's
            // font is sized in pixels, and its point size then reads -1).
            QFont font = painter.font();
            // The point size reads -1 when the font is sized in pixels, so the pixel size is
            // scaled instead.
            if (font.pixelSize() > 0)
                font.setPixelSize(qRound(font.pixelSize() * 1.5));
            else
                font.setPointSizeF(font.pointSizeF() * 1.5);
            painter.setFont(font);
            painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, FNotice);
        }
        return;
    }
    if (FrameFiltered()) {
        // The frame is already at view scale and is drawn unscaled at its recorded position.
        painter.drawImage(FFramePos, FFrame);
    } else {
        const QRectF whole = ImageRect();
        const QRectF visible = whole.intersected(QRectF(rect()));
        if (!visible.isEmpty()) {
            // This is the same mapping as StartFilter's: the visible part is taken back to pixels
            // of the image in hand.
            const double perSource = (FZoom / 100.0) / (double(FImage.width()) / FFullSize.width());
            const QRectF source((visible.left() - whole.left()) / perSource,
                                (visible.top() - whole.top()) / perSource, visible.width() / perSource,
                                visible.height() / perSource);
            // Smooth scaling is used while a Lanczos frame is awaited. With zfNearest, pixels stay
            // hard-edged.
            painter.setRenderHint(QPainter::SmoothPixmapTransform, FFilter == zfLanczos);
            painter.drawImage(visible, FImage, source);
        }
    }
    if (FDragging && !FBand.isNull()) {
        painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
        painter.setBrush(QColor(255, 255, 255, 40));
        painter.drawRect(FBand);
    }
}

void TImageView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A new size changes the allowed scroll range and the frame key.
    ClampScroll();
    Changed();
}

void TImageView::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    if (delta == 0 || !HasImage()) {
        event->ignore();
        return;
    }
    event->accept();
    // One notch (120) multiplies the zoom by 1.25 and one notch back by 0.8, anchored at the
    // cursor.
    SetZoomAt(FZoom * std::pow(WheelStep, delta / 120.0), event->position());
    if (delta > 0)
        emit ZoomIn();
    else
        emit ZoomOut();
}

void TImageView::mousePressEvent(QMouseEvent* event)
{
    // The middle or right button moves the image whatever the zoom, where the left one may draw a
    // rectangle to zoom into.
    if ((event->button() == Qt::MiddleButton || event->button() == Qt::RightButton) && HasImage() &&
        !FDragging) {
        // This pan works in either mouse mode. While it lasts, a left press is passed on to
        // QWidget.
        FPanButton = event->button();
        FDragStart = event->position().toPoint();
        FScrollStart = FScroll;
        setCursor(Qt::ClosedHandCursor);
        return;
    }
    if (event->button() != Qt::LeftButton || !HasImage() || FPanButton != Qt::NoButton)
        return QWidget::mousePressEvent(event);
    FDragging = true;
    FDragStart = event->position().toPoint();
    FScrollStart = FScroll;
    FBand = QRect();
    // In zoom-rectangle mode the band is built by mouse moves.
    if (FMouseMode == mmScroll) setCursor(Qt::ClosedHandCursor);
}

void TImageView::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    const QPoint pos = event->position().toPoint();
    if (FPanButton != Qt::NoButton) {
        SetScrollPos(FScrollStart - QPointF(pos - FDragStart));
        return;
    }
    if (!FDragging) return;
    if (FMouseMode == mmScroll) {
        SetScrollPos(FScrollStart - QPointF(pos - FDragStart));
    } else {
        // The band covers exactly the pixels dragged over.
        FBand = QRect(QPoint(std::min(FDragStart.x(), pos.x()), std::min(FDragStart.y(), pos.y())),
                      QSize(std::abs(pos.x() - FDragStart.x()), std::abs(pos.y() - FDragStart.y())));
        update();
    }
}

void TImageView::mouseReleaseEvent(QMouseEvent* event)
{
    if (FPanButton != Qt::NoButton && event->button() == FPanButton) {
        FPanButton = Qt::NoButton;
        UpdateCursor();
        return;
    }
    if (event->button() != Qt::LeftButton || !FDragging) return QWidget::mouseReleaseEvent(event);
    FDragging = false;
    const QRect band = FBand;
    FBand = QRect();
    UpdateCursor();
    // A drag in scroll mode, or a band under MinBand on either side, ends without zooming.
    if (FMouseMode != mmZoomRect || band.width() < MinBand || band.height() < MinBand) {
        update();
        return;
    }
    // The rectangle's contents fill the view, centred.
    const QRectF whole = ImageRect();
    const double scale = FZoom / 100.0;
    // The band's centre is taken in full-image pixels. In a 1200×800 view, a 300×100 band gives
    // factor min(4,8)=4.
    const QPointF centre = (QRectF(band).center() - whole.topLeft()) / scale; // image pixels
    const double factor = std::min(double(width()) / band.width(), double(height()) / band.height());
    FZoom = ClampImageZoom(FZoom * factor);
    const double newScale = FZoom / 100.0;
    // The band's centre is placed at the view's centre, then clamped.
    FScroll = centre * newScale - QPointF(width() / 2.0, height() / 2.0);
    ClampScroll();
    Changed();
    emit ZoomIn();
}

void TImageView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Clearing FDragging means the release that follows the double click neither pans nor
        // zooms.
        FDragging = false;
        emit DoubleClicked();
    }
}

// ---------------------------------------------------------------------------------------------------
// The helpers

void ResetImageView(TImageView* view)
{
    // A null view is ignored.
    if (view) view->Reset();
}

bool LoadImage(TImageView* view, const QString& fileName, bool fit)
{
    if (!view) return false;
    // The lock turns the image change and the fit into a single repaint instead of several
    // intermediate ones.
    view->LockPainting();
    const bool ok = view->LoadFile(fileName, fit);
    view->UnlockPainting();
    return ok;
}

void FitZoom(TImageView* view, double maximum)
{
    if (!view) return;
    view->LockPainting();
    view->FitZoom(maximum);
    view->UnlockPainting();
}
