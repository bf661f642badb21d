// The full-screen preview window: how it opens, the modes, the zoom field, the key rule, the wheel and
// the double click, the floating panel, small and unreadable images.
#include "FormatText.h"
#include "FsPreview_Frm.h"
#include "ImageView.h"
#include "QtTestTools.h"
#include "TestImages.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

using namespace TestImages;

class TstFsPreview : public QObject
{
    Q_OBJECT
    QTemporaryDir FDir;
    QString Path(const QString& name) const { return FDir.filePath(name); }

    // A window-less source view the size of the screen holding `file`, loaded fitted.
    std::unique_ptr<TImageView> Source(const QString& file)
    {
        auto source = std::make_unique<TImageView>();
        source->resize(QGuiApplication::primaryScreen()->geometry().size());
        LoadImage(source.get(), Path(file), true);
        return source;
    }

    // The preview of `file`, shown (not modally) and ready.
    std::unique_ptr<TFrm_FSPreview> Open(const QString& file, int mode = pmFit)
    {
        auto source = Source(file);
        auto form = std::make_unique<TFrm_FSPreview>();
        form->Prepare(*source, mode);
        form->show();
        if (!QTest::qWaitFor([&] { return !form->Busy(); }, 3000)) return nullptr;
        return form;
    }

    static QString PixText(QSize s)
    {
        return FormatText("§0  x  §1 pixels", QVariantList{s.width(), s.height()});
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        QImage photo = Halves(3000, 2000);
        photo.setDotsPerMeterX(qRound(300 / 0.0254));
        photo.setDotsPerMeterY(qRound(300 / 0.0254));
        QVERIFY(photo.save(Path("photo.png")));
        QVERIFY(Halves(50, 40).save(Path("icon.png")));
        QVERIFY(Halves(1200, 300).save(Path("wide.png")));
        QVERIFY(WriteBytes(Path("broken.jpg"), QByteArray("\xff\xd8\xff\xe0 broken")));
    }

    void OpensFittedOverTheScreen()
    {
        auto form = Open("photo.png");
        QVERIFY(form);
        QCOMPARE(form->geometry(), QGuiApplication::primaryScreen()->geometry());
        QVERIFY(form->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(form->windowState() & Qt::WindowFullScreen); // the window manager's full-screen state
        QVERIFY(form->isFullScreen());
        QCOMPARE(form->windowTitle(), QString(" Prévisualisation de l'image..."));
        QVERIFY(!Child<QWidget>(form.get(), "Pan_Start")->isVisible());
        QVERIFY(Child<QWidget>(form.get(), "Pan_Kit")->isVisible());
        QCOMPARE(form->Mode(), int(pmFit));
        TImageView* view = form->View();
        QCOMPARE(view->Zoom(), FitZoomValue({3000, 2000}, view->size(), FitZoomMaximum));
        QCOMPARE(Child<QDoubleSpinBox>(form.get(), "Chp_Zoom")->value(),
                 std::round(view->Zoom() * 100) / 100);
        const QSize shown = view->DisplayedImageSize();
        QCOMPARE(Child<QLabel>(form.get(), "Lab_Pix")->text(), PixText(shown));
        const QString cm = QString::number(shown.width() * form->CmPerPixel(), 'f', 1) + "  x  " +
                           QString::number(shown.height() * form->CmPerPixel(), 'f', 1) + " cm";
        QCOMPARE(Child<QLabel>(form.get(), "Lab_Cm")->text(), cm);
        QVERIFY(form->CmPerPixel() > 0.0);
        QCOMPARE(Child<QLabel>(form.get(), "Lab_Tailles")->text(),
                 QString("Tailles à l'écran\n( affichage )"));
    }

    void ModesApply_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("actual size") << int(pmActual);
        QTest::newRow("print size") << int(pmPrintSize);
        QTest::newRow("fit") << int(pmFit);
        QTest::newRow("user") << int(pmUser);
    }
    void ModesApply()
    {
        QFETCH(int, mode);
        auto form = Open("photo.png", pmActual);
        QVERIFY(form);
        TImageView* view = form->View();
        QCOMPARE(view->Zoom(), 100.0);
        view->SetZoom(333.0);
        const char* names[] = {"Rgr_Mode0", "Rgr_Mode1", "Rgr_Mode2", "Rgr_Mode3"};
        QTest::mouseClick(Child<QRadioButton>(form.get(), names[mode]), Qt::LeftButton);
        QCOMPARE(form->Mode(), mode);
        // Print size: 3000 px at 300 dpi on this screen's calibration.
        const double expected[] = {333.0, FitZoomValue({3000, 2000}, view->size(), FitZoomMaximum),
                                   ClampImageZoom(PrintSizeZoom({3000, 2000}, 300.0, form->CmPerPixel())),
                                   100.0};
        QCOMPARE(view->Zoom(), expected[mode]);
        QCOMPARE(Child<QLabel>(form.get(), "Lab_Pix")->text(), PixText(view->DisplayedImageSize()));
        QVERIFY(view->hasFocus()); // the focus leaves the radio group
    }

    // Typing 250 and leaving the field sets 250 %; the labels and the mouse mode follow.
    void ZoomFieldSetsTheZoom()
    {
        auto form = Open("photo.png");
        QVERIFY(form);
        auto* field = Child<QDoubleSpinBox>(form.get(), "Chp_Zoom");
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, "250");
        QVERIFY(form->isVisible()); // typing does not close
        QCOMPARE(form->View()->Zoom(), FitZoomValue({3000, 2000}, form->View()->size(), FitZoomMaximum));
        form->View()->setFocus(); // leaving the field
        QCOMPARE(form->View()->Zoom(), 250.0);
        QCOMPARE(Child<QLabel>(form.get(), "Lab_Pix")->text(), PixText(QSize(7500, 5000)));
        QCOMPARE(form->View()->MouseMode(), mmScroll);
        // The arrows apply 50 ms after the last step.
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Up);
        QCOMPARE(form->View()->Zoom(), 250.0);
        QTRY_COMPARE(form->View()->Zoom(), 251.0);
    }

    void KeyRule_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("closes");
        QTest::newRow("letter in the zoom field") << "Chp_Zoom" << int(Qt::Key_A) << 0 << false;
        QTest::newRow("digit in the zoom field") << "Chp_Zoom" << int(Qt::Key_5) << 0 << false;
        QTest::newRow("Ctrl+letter in the zoom field")
            << "Chp_Zoom" << int(Qt::Key_A) << int(Qt::ControlModifier) << true;
        QTest::newRow("Alt+letter in the zoom field")
            << "Chp_Zoom" << int(Qt::Key_A) << int(Qt::AltModifier) << true;
        QTest::newRow("ESC in the zoom field") << "Chp_Zoom" << int(Qt::Key_Escape) << 0 << true;
        QTest::newRow("arrow on a mode button") << "Rgr_Mode1" << int(Qt::Key_Down) << 0 << false;
        QTest::newRow("letter on the image") << "Img_1" << int(Qt::Key_A) << 0 << true;
        QTest::newRow("space on the image") << "Img_1" << int(Qt::Key_Space) << 0 << true;
        QTest::newRow("F1 on the image") << "Img_1" << int(Qt::Key_F1) << 0 << true;
        QTest::newRow("Right without a list") << "Img_1" << int(Qt::Key_Right) << 0 << true;
        QTest::newRow("Page Down without a list") << "Img_1" << int(Qt::Key_PageDown) << 0 << true;
    }
    void KeyRule()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, closes);
        auto form = Open("photo.png");
        QVERIFY(form);
        auto* target = form->findChild<QWidget*>(focus);
        QVERIFY(target);
        target->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_COMPARE(!form->isVisible(), closes);
        if (!closes) {
            QTest::qWait(300);
            QVERIFY(form->isVisible());
        }
    }

    // With a list behind it, the arrow and page keys go through its images in the present mode; at
    // either end the image stays; the zoom field keeps its arrows; any other key still closes.
    void NeighbourKeysGoThroughTheList_data()
    {
        QTest::addColumn<int>("forward");
        QTest::addColumn<int>("back");
        QTest::newRow("arrows") << int(Qt::Key_Right) << int(Qt::Key_Left);
        QTest::newRow("pages") << int(Qt::Key_PageDown) << int(Qt::Key_PageUp);
    }
    void NeighbourKeysGoThroughTheList()
    {
        QFETCH(int, forward);
        QFETCH(int, back);
        const QStringList list = {Path("photo.png"), Path("wide.png"), Path("icon.png")};
        int at = 0;
        QList<int> steps;
        auto form = Open("photo.png", pmActual);
        QVERIFY(form);
        form->SetNeighbour([&](int step) {
            steps << step;
            const int next = at + step;
            if (next < 0 || next >= list.size()) return QString();
            at = next;
            return list[at];
        });
        TImageView* view = form->View();
        auto press = [&](int key) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(key)); };

        press(forward);
        QCOMPARE(view->ImageSize(), QSize(1200, 300));
        QCOMPARE(view->Zoom(), 100.0); // still the actual size
        QCOMPARE(form->Mode(), int(pmActual));
        QCOMPARE(Child<QLabel>(form.get(), "Lab_Pix")->text(), PixText(QSize(1200, 300)));
        // Fitted, the next image is fitted too.
        QTest::mouseClick(Child<QRadioButton>(form.get(), "Rgr_Mode1"), Qt::LeftButton);
        press(forward);
        QCOMPARE(view->ImageSize(), QSize(50, 40));
        QCOMPARE(view->Zoom(), FitZoomValue({50, 40}, view->size(), FitZoomMaximum));
        QCOMPARE(view->ZoomFilter(), zfNearest);
        // The last image: the key leaves it there.
        press(forward);
        QCOMPARE(view->ImageSize(), QSize(50, 40));
        QVERIFY(form->isVisible());
        // The user's zoom stays as it is on the way back.
        view->SetZoom(37.0);
        QTest::mouseClick(Child<QRadioButton>(form.get(), "Rgr_Mode0"), Qt::LeftButton);
        press(back);
        QCOMPARE(view->ImageSize(), QSize(1200, 300));
        QCOMPARE(view->Zoom(), 37.0);
        QCOMPARE(view->ZoomFilter(), zfLanczos);
        QCOMPARE(steps, QList<int>({1, 1, 1, -1}));
        // In the zoom field the arrows move the cursor and the page keys step the value.
        auto* field = Child<QDoubleSpinBox>(form.get(), "Chp_Zoom");
        field->setFocus();
        press(forward);
        press(back);
        QCOMPARE(steps.size(), 4);
        QCOMPARE(view->ImageSize(), QSize(1200, 300));
        QVERIFY(form->isVisible());
        // Another key closes.
        view->setFocus();
        press(Qt::Key_Space);
        QTRY_VERIFY(!form->isVisible());
    }

    // An image that cannot be read on the way shows the notice; the next readable one clears it.
    void NeighbourThatCannotBeReadShowsTheNotice()
    {
        const QStringList list = {Path("photo.png"), Path("broken.jpg"), Path("icon.png")};
        int at = 0;
        auto form = Open("photo.png");
        QVERIFY(form);
        form->SetNeighbour([&](int step) { return list.value(at += step); });
        QTest::keyClick(form->View(), Qt::Key_Right);
        QVERIFY(!form->View()->HasImage());
        QCOMPARE(form->View()->Notice(), QString("Cette image ne peut pas être lue."));
        QTest::keyClick(form->View(), Qt::Key_Right);
        QCOMPARE(form->View()->ImageSize(), QSize(50, 40));
        QCOMPARE(form->View()->Notice(), QString());
    }

    void KeysIgnoredUntilReady()
    {
        auto source = Source("photo.png");
        TFrm_FSPreview form;
        form.Prepare(*source, pmFit);
        form.show();
        QVERIFY(form.Busy());
        QTest::keyClick(&form, Qt::Key_A);
        QVERIFY(form.isVisible());
        QTRY_VERIFY(!form.Busy());
        QTest::keyClick(form.View(), Qt::Key_A);
        QTRY_VERIFY(!form.isVisible());
    }

    // The wheel zooms at once and selects "Zoom utilisateur" 50 ms after the last step.
    void WheelSwitchesToUserMode()
    {
        auto form = Open("photo.png");
        QVERIFY(form);
        TImageView* view = form->View();
        const double fitted = view->Zoom();
        const QPointF at(view->width() / 2.0, view->height() / 2.0);
        QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &wheel);
        QVERIFY(view->Zoom() > fitted);
        QCOMPARE(form->Mode(), int(pmFit));
        QTRY_COMPARE(form->Mode(), int(pmUser));
        QCOMPARE(Child<QDoubleSpinBox>(form.get(), "Chp_Zoom")->value(),
                 std::round(view->Zoom() * 100) / 100);
        QCOMPARE(Child<QLabel>(form.get(), "Lab_Pix")->text(), PixText(view->DisplayedImageSize()));
        // A double click goes back to the fit.
        QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, at.toPoint());
        QCOMPARE(form->Mode(), int(pmFit));
        QCOMPARE(view->Zoom(), fitted);
    }

    void PanelStaysInsideTheView()
    {
        auto form = Open("photo.png");
        QVERIFY(form);
        auto* kit = Child<QWidget>(form.get(), "Pan_Kit");
        kit->move(form->width() + 500, -40);
        form->resize(form->width() - 100, form->height() - 100);
        QTRY_COMPARE(kit->x(), form->View()->width() - 25 - kit->width());
        QCOMPARE(kit->y(), 5);
        // Dragged by its labels with the left button.
        auto* label = Child<QWidget>(form.get(), "Lab_Tailles");
        const QPoint start = kit->pos();
        QTest::mousePress(label, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5),
                         label->mapToGlobal(QPointF(5, 5)) + QPointF(-200, 100), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(label, &move);
        QTest::mouseRelease(label, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QCOMPARE(kit->pos(), start + QPoint(-200, 100));
    }

    void CloseIconCloses()
    {
        auto form = Open("photo.png");
        QVERIFY(form);
        QTest::mouseClick(Child<QWidget>(form.get(), "Image2"), Qt::LeftButton);
        QTRY_VERIFY(!form->isVisible());
    }

    void SmallIconIsNotSmoothed()
    {
        auto form = Open("icon.png");
        QVERIFY(form);
        QCOMPARE(form->View()->ZoomFilter(), zfNearest);
        QCOMPARE(form->View()->Zoom(), 750.0);
        QCOMPARE(form->View()->MouseMode(), mmZoomRect);
    }

    // An image that cannot be read: the window still opens, empty, with a notice drawn half as large
    // again as the font, and closes on a key. The program's font is sized in pixels, a default one in
    // points: either is enlarged without a font warning.
    void UnreadableImageGivesAnEmptyView_data()
    {
        QTest::addColumn<bool>("pixelFont");
        QTest::newRow("font sized in pixels") << true;
        QTest::newRow("font sized in points") << false;
    }
    void UnreadableImageGivesAnEmptyView()
    {
        QFETCH(bool, pixelFont);
        const QFont before = QApplication::font();
        QFont font(QStringLiteral("Liberation Sans"));
        if (pixelFont)
            font.setPixelSize(13);
        else
            font.setPointSize(10);
        QApplication::setFont(font);
        const auto restore = qScopeGuard([&] { QApplication::setFont(before); });
        QTest::failOnWarning(QRegularExpression(QStringLiteral("^QFont::")));

        auto form = Open("broken.jpg");
        QVERIFY(form);
        QVERIFY(!form->View()->HasImage());
        QVERIFY(!form->View()->Notice().isEmpty());
        // The notice's ink (light on the dark background) is taller than a line of the font itself.
        const QImage shot = form->View()->grab().toImage();
        int top = shot.height(), bottom = -1;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (qRed(shot.pixel(x, y)) > 180) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    break;
                }
        QVERIFY2(bottom - top + 1 > QFontMetrics(font).height(),
                 qPrintable(QString("ink %1 px, font line %2 px")
                                .arg(bottom - top + 1)
                                .arg(QFontMetrics(font).height())));
        QCOMPARE(Child<QLabel>(form.get(), "Lab_Pix")->text(), PixText(QSize(0, 0)));
        QCOMPARE(form->PrintZoom(), 100.0);
        QTest::keyClick(form->View(), Qt::Key_Space);
        QTRY_VERIFY(!form->isVisible());
    }

    // The entry runs modally and returns once a key has closed the window.
    void ShowPreviewReturnsOnAKey()
    {
        auto source = Source("photo.png");
        bool seen = false;
        WhenModal<TFrm_FSPreview>([&](TFrm_FSPreview* form) {
            QVERIFY(form);
            seen = QTest::qWaitFor([form] { return !form->Busy(); }, 3000);
            QTest::keyClick(form->View(), Qt::Key_Return);
        });
        ShowPreview(nullptr, *source, pmFit);
        QVERIFY(seen);
    }
};

QTEST_MAIN(TstFsPreview)
#include "tst_fspreview.moc"
