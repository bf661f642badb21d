// The image view: fitting, rectangle zoom and drag scroll by the mouse-mode rule, wheel zoom around the
// cursor, the Lanczos frame once zooming stops (never for small images), the whole image read after a
// reduced one, and a file that cannot be read.
#include "ImageView.h"
#include "TestImages.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace TestImages;

class TstImageView : public QObject
{
    Q_OBJECT
    QTemporaryDir FDir;
    QString Path(const QString& name) const { return FDir.filePath(name); }

    // A shown view of 1280 x 1024 holding `file`, fitted.
    static std::unique_ptr<TImageView> FittedView(const QString& file)
    {
        auto view = std::make_unique<TImageView>();
        view->resize(1280, 1024);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get())) return nullptr;
        ResetImageView(view.get());
        if (!LoadImage(view.get(), file, true)) return nullptr;
        view->SetZoomFilter(ZoomFilterFor(view->ImageSize()));
        view->UpdateMouseMode();
        return view;
    }

    static void Drag(QWidget* w, QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(w, button, Qt::NoModifier, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), w->mapToGlobal(QPointF(to)), Qt::NoButton, button,
                         Qt::NoModifier);
        QApplication::sendEvent(w, &move);
        QTest::mouseRelease(w, button, Qt::NoModifier, to);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        QVERIFY(Halves(50, 40).save(Path("icon.png")));
        QVERIFY(Halves(6000, 4000).save(Path("photo.png")));
        QVERIFY(WriteBytes(Path("photo.jpg"), Encoded(Halves(6000, 4000), "JPEG", 80)));
        QVERIFY(Halves(400, 300).save(Path("small.png")));
    }

    // 50 x 40: nearest neighbour, fitted to 750 % at most, dragging draws a rectangle that is zoomed into.
    void IconZoomsIntoARectangle()
    {
        auto view = FittedView(Path("icon.png"));
        QVERIFY(view);
        QCOMPARE(view->Zoom(), 750.0);
        QCOMPARE(view->ZoomFilter(), zfNearest);
        QCOMPARE(view->MouseMode(), mmZoomRect);
        const QRectF shown = view->ImageRect();
        QCOMPARE(shown.size(), QSizeF(375, 300));
        // A 320 x 256 band (a quarter of the view): the zoom doubles twice over, centred on the band.
        const QPoint from(shown.left() + 10, shown.top() + 10);
        const QPoint to = from + QPoint(320, 256);
        const QPointF pointInImage = (QRectF(from, to).center() - shown.topLeft()) / 7.5;
        QSignalSpy zoomIn(view.get(), &TImageView::ZoomIn);
        Drag(view.get(), from, to);
        QCOMPARE(zoomIn.count(), 1);
        QCOMPARE(view->Zoom(), 3000.0); // 750 x 4 = 3000, the limit
        const QPointF nowAt = view->ImageRect().topLeft() + pointInImage * 30.0;
        QVERIFY2(QLineF(nowAt, QPointF(640, 512)).length() < 1.0, "the band's centre comes to the middle");
        // The icon is never resampled: its pixels stay blocks.
        QTest::qWait(3 * TImageView::FilterDelayMs);
        QVERIFY(!view->FrameFiltered());
    }

    // 6000 x 4000: fitted with 10 pixels of width to spare; at 100 % dragging still zooms a rectangle,
    // above 200 % it scrolls.
    void PhotoScrollsOnlyAbove200()
    {
        auto view = FittedView(Path("photo.png"));
        QVERIFY(view);
        QCOMPARE(view->DisplayedImageSize(), QSize(1270, 846));
        QCOMPARE(view->ZoomFilter(), zfLanczos);
        view->SetZoom(100.0);
        view->UpdateMouseMode();
        QCOMPARE(view->MouseMode(), mmZoomRect);
        view->SetZoom(250.0);
        view->UpdateMouseMode();
        QCOMPARE(view->MouseMode(), mmScroll);
        const QPointF before = view->ScrollPos();
        Drag(view.get(), QPoint(600, 500), QPoint(500, 450));
        QCOMPARE(view->ScrollPos(), before + QPointF(100, 50));
        QCOMPARE(view->Zoom(), 250.0);
        // Scrolling stops at the image's edges.
        view->SetScrollPos(QPointF(-500, 1e9));
        QCOMPARE(view->ScrollPos(), QPointF(0, 4000 * 2.5 - 1024));

        // The middle and right buttons move the image at any zoom, 100 % included, and zoom nothing.
        view->SetZoom(100.0);
        view->UpdateMouseMode();
        QCOMPARE(view->MouseMode(), mmZoomRect);
        for (Qt::MouseButton button : {Qt::MiddleButton, Qt::RightButton}) {
            view->SetScrollPos(QPointF(1000, 1000));
            Drag(view.get(), QPoint(600, 500), QPoint(400, 300), button);
            QCOMPARE(view->ScrollPos(), QPointF(1200, 1200));
            QCOMPARE(view->Zoom(), 100.0);
        }
    }

    void WheelZoomsAroundTheCursor()
    {
        auto view = FittedView(Path("small.png"));
        QVERIFY(view);
        const QPointF cursor(700, 400);
        const double zoom = view->Zoom();
        const QPointF pointInImage = (cursor - view->ImageRect().topLeft()) / (zoom / 100);
        QSignalSpy in(view.get(), &TImageView::ZoomIn);
        QSignalSpy out(view.get(), &TImageView::ZoomOut);
        QWheelEvent wheel(cursor, view->mapToGlobal(cursor), QPoint(), QPoint(0, 240), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.get(), &wheel);
        QCOMPARE(in.count(), 1);
        QVERIFY(view->Zoom() > zoom);
        const QPointF nowAt = view->ImageRect().topLeft() + pointInImage * (view->Zoom() / 100);
        QVERIFY(QLineF(nowAt, cursor).length() < 1.0);
        QWheelEvent back(cursor, view->mapToGlobal(cursor), QPoint(), QPoint(0, -120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.get(), &back);
        QCOMPARE(out.count(), 1);
    }

    // The Lanczos frame comes once the zoom stays still, and only matches the zoom it was made for.
    void LanczosFrameOnceZoomingStops()
    {
        auto view = FittedView(Path("small.png"));
        QVERIFY(view);
        QTRY_VERIFY(view->FrameFiltered());
        view->SetZoom(view->Zoom() * 1.5);
        QVERIFY(!view->FrameFiltered());
        QSignalSpy ready(view.get(), &TImageView::FilteredFrameReady);
        QTRY_VERIFY(view->FrameFiltered());
        QCOMPARE(ready.count(), 1);
        // Switched off (as when the preview closes), nothing is resampled any more.
        view->SetDelayedFilter(false);
        view->SetZoom(view->Zoom() / 2);
        QTest::qWait(3 * TImageView::FilterDelayMs);
        QVERIFY(!view->FrameFiltered());
    }

    // A JPEG fitted is read reduced; the whole image follows in the background.
    void WholeImageFollowsAReducedOne()
    {
        auto view = FittedView(Path("photo.jpg"));
        QVERIFY(view);
        QVERIFY(view->ImageReduced());
        QCOMPARE(view->ImageSize(), QSize(6000, 4000));
        const double zoom = view->Zoom();
        QSignalSpy full(view.get(), &TImageView::FullImageReady);
        view->LoadFullImageInBackground();
        QTRY_COMPARE_WITH_TIMEOUT(full.count(), 1, 20000);
        QVERIFY(!view->ImageReduced());
        QCOMPARE(view->ImageInHand().size(), QSize(6000, 4000));
        QCOMPARE(view->Zoom(), zoom);
        QTRY_VERIFY(view->FrameFiltered());
    }

    // A view closed while its whole image is still being read: the reading ends on its own, unheard.
    void ClosingDuringTheBackgroundReading()
    {
        auto view = FittedView(Path("photo.jpg"));
        QVERIFY(view);
        view->LoadFullImageInBackground();
        QTRY_VERIFY(view->FrameFiltered()); // the whole-image reading starts now
        QElapsedTimer clock;
        clock.start();
        view.reset();
        QVERIFY(clock.elapsed() < 200); // no wait for the worker
        QTest::qWait(3000);             // its answer arrives and is dropped
    }

    void UnreadableFileLeavesAnEmptyView()
    {
        QVERIFY(WriteBytes(Path("broken.jpg"), QByteArray("\xff\xd8\xff\xe0 not a picture")));
        TImageView view;
        view.resize(800, 600);
        QVERIFY(!LoadImage(&view, Path("broken.jpg"), true));
        QVERIFY(!view.HasImage());
        QCOMPARE(view.Zoom(), 100.0);
        QCOMPARE(view.DisplayedImageSize(), QSize(0, 0));
        FitZoom(&view, FitZoomMaximum);
        QCOMPARE(view.Zoom(), 100.0);
        QImage shot(view.size(), QImage::Format_RGB32);
        view.render(&shot); // paints the background alone
    }
};

QTEST_MAIN(TstImageView)
#include "tst_imageview.moc"
