#include "WinTools.h"

#include "DialogTools.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>
#include <QVBoxLayout>
#include <QWidget>

// A child that signals while it is being deleted, as a header or a line edit does when its window goes.
class TNoisyChild : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~TNoisyChild() override { emit Noise(); }
signals:
    void Noise();
};

// A widget that listens to its child with a member function and a lambda, and cuts them (or not) first
// thing in its destructor. Calls reaching it are counted.
class TListeningOwner : public QWidget
{
    Q_OBJECT
public:
    static inline int Calls = 0;
    explicit TListeningOwner(bool cut) : FCut(cut)
    {
        Child = new TNoisyChild(this);
        connect(Child, &TNoisyChild::Noise, this, &TListeningOwner::Heard);
        connect(Child, &TNoisyChild::Noise, this, [this] { Heard(); });
    }
    ~TListeningOwner() override
    {
        if (FCut) CutChildSignals(this);
    }
    void Heard() { ++Calls; }
    TNoisyChild* Child;

private:
    bool FCut;
};

class TestWinTools : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InstallKeyStateTracker(); }

    void colorBetween_data()
    {
        QTest::addColumn<QColor>("from");
        QTest::addColumn<QColor>("to");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("steps");
        QTest::addColumn<QColor>("expected");
        const QColor white(255, 255, 255), theme(221, 238, 255), grey(128, 128, 128);
        QTest::newRow("dialog") << white << theme << 4 << 8 << QColor(238, 246, 255);
        QTest::newRow("band") << white << theme << 6 << 8 << QColor(229, 242, 255);
        QTest::newRow("grey 2/10") << grey << theme << 2 << 10 << QColor(146, 150, 153);
        QTest::newRow("no steps") << white << theme << 3 << 0 << theme;
        QTest::newRow("step 0") << white << theme << 0 << 8 << white;
        QTest::newRow("whole way") << white << theme << 8 << 8 << theme;
        QTest::newRow("beyond: error")
            << QColor(0, 0, 0) << QColor(200, 200, 200) << 3 << 2 << QColor(200, 200, 200);
    }
    void colorBetween()
    {
        QFETCH(QColor, from);
        QFETCH(QColor, to);
        QFETCH(int, step);
        QFETCH(int, steps);
        QFETCH(QColor, expected);
        QCOMPARE(ColorBetween(from, to, step, steps), expected);
    }

    void themeColor()
    {
        QCOMPARE(ThemeColor(), QColor(221, 238, 255));
        SetThemeColor(QColor(10, 20, 30));
        QCOMPARE(ThemeColor(), QColor(10, 20, 30));
        SetThemeColor(QColor()); // an invalid colour is ignored
        QCOMPARE(ThemeColor(), QColor(10, 20, 30));
        SetThemeColor(QColor(221, 238, 255));
    }

    void fitControlsToForm()
    {
        QWidget form;
        form.resize(300, 200);
        auto* edit = new QLineEdit(&form);
        edit->setGeometry(10, 10, 300, 20); // reaches past the edge
        auto* exact = new QLineEdit(&form);
        exact->setGeometry(100, 40, 200, 20); // reaches the edge exactly
        auto* button = new QPushButton(&form);
        button->setGeometry(10, 70, 50, 20); // short of the edge
        auto* label = new QLabel(&form);
        label->setGeometry(0, 100, 400, 20); // labels are left alone
        auto* hidden = new QLineEdit(&form);
        hidden->setGeometry(0, 130, 400, 20);
        hidden->hide();
        auto* panel = new QWidget(&form);
        panel->setGeometry(0, 160, 300, 40);
        auto* inner = new QLineEdit(panel);
        inner->setGeometry(20, 5, 290, 20); // compared with the form's width, left within its panel
        FitControlsToForm(&form, 4);
        QCOMPARE(edit->width(), 286);
        QCOMPARE(exact->width(), 196);
        QCOMPARE(button->width(), 50);
        QCOMPARE(label->width(), 400);
        QCOMPARE(hidden->width(), 400);
        QCOMPARE(panel->width(), 296);
        QCOMPARE(inner->width(), 276);
    }

    void redraw()
    {
        QWidget w;
        auto* child = new QLineEdit(&w);
        SuspendRedraw(&w);
        QVERIFY(!w.updatesEnabled());
        QVERIFY(!child->updatesEnabled());
        ResumeRedraw(&w);
        QVERIFY(w.updatesEnabled());
        QVERIFY(child->updatesEnabled());
        SuspendRedraw(nullptr);
        ResumeRedraw(nullptr);
    }

    void topMost()
    {
        QWidget w;
        w.setGeometry(50, 60, 200, 100);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QRect before = w.geometry();
        SetTopMost(&w, true);
        QVERIFY(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(w.isVisible());
        QCOMPARE(w.geometry(), before);
        SetTopMost(&w, false);
        QVERIFY(!w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(w.isVisible());
        QCOMPARE(w.geometry(), before);
    }

    void keyState()
    {
        QWidget w;
        auto* edit = new QLineEdit(&w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(!IsKeyDown(Qt::Key_Escape));
        QTest::keyPress(edit, Qt::Key_Escape);
        QVERIFY(IsKeyDown(Qt::Key_Escape));
        QTest::keyRelease(edit, Qt::Key_Escape);
        QVERIFY(!IsKeyDown(Qt::Key_Escape));
        // A press between two samples is not lost.
        QVERIFY(WasKeyPressed(Qt::Key_Escape));
        QVERIFY(!WasKeyPressed(Qt::Key_Escape));
        QTest::keyPress(edit, Qt::Key_Control);
        QVERIFY(IsCtrlDown());
        QVERIFY(!IsAltDown());
        QTest::keyRelease(edit, Qt::Key_Control);
        QVERIFY(!IsCtrlDown());
        QTest::keyPress(edit, Qt::Key_Alt);
        QVERIFY(IsAltDown());
        QTest::keyRelease(edit, Qt::Key_Alt);
        QVERIFY(!IsAltDown());
    }

    void editControlFocused()
    {
        QWidget w;
        auto* edit = new QLineEdit(&w);
        auto* combo = new QComboBox(&w);
        combo->setEditable(true);
        auto* check = new QCheckBox(&w);
        auto* button = new QPushButton(&w);
        button->setFocusPolicy(Qt::StrongFocus);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        const struct
        {
            QWidget* target;
            bool expected;
        } cases[] = {{edit, true}, {combo, true}, {check, true}, {button, false}};
        for (const auto& c : cases) {
            c.target->setFocus();
            QCOMPARE(IsEditControlFocused(), c.expected);
        }
        edit->setFocus();
        QTest::keyPress(edit, Qt::Key_Control);
        QVERIFY(!IsEditControlFocused()); // Ctrl down: a shortcut, not typing
        QTest::keyRelease(edit, Qt::Key_Control);
        QVERIFY(IsEditControlFocused());
    }

    void focusWithRetry()
    {
        QWidget w;
        auto* first = new QLineEdit(&w);
        auto* second = new QLineEdit(&w);
        auto* disabled = new QLineEdit(&w);
        disabled->setEnabled(false);
        auto* hidden = new QLineEdit(&w);
        hidden->hide();
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        first->setFocus();
        FocusWithRetry(second, 10);
        QVERIFY(second->hasFocus());
        FocusWithRetry(disabled, 1);
        QVERIFY(second->hasFocus());
        FocusWithRetry(hidden, 1); // gives up after its tries, without an error
        QVERIFY(second->hasFocus());
        // Shown while retrying: the focus follows.
        QTimer::singleShot(20, hidden, [hidden] { hidden->show(); });
        FocusWithRetry(hidden, 5);
        QVERIFY(hidden->hasFocus());
        FocusWithRetry(nullptr, 1);
    }

    void cutChildSignals()
    {
        // The connections work up to the destructor; from its first line the dying child no longer
        // reaches the half-destroyed owner, while a listener that is not the owner still hears it.
        TListeningOwner::Calls = 0;
        int outside = 0;
        QObject listener;
        auto* owner = new TListeningOwner(true);
        connect(owner->Child, &TNoisyChild::Noise, &listener, [&outside] { ++outside; });
        emit owner->Child->Noise();
        QCOMPARE(TListeningOwner::Calls, 2);
        delete owner;
        QCOMPARE(TListeningOwner::Calls, 2);
        QCOMPARE(outside, 2);
    }

    void waitKeepsEventsRunning()
    {
        bool fired = false;
        QTimer::singleShot(10, this, [&fired] { fired = true; });
        WaitWithMessages(100);
        QVERIFY(fired);
    }

    // A dialog whose controls need less room than its title (a language with short texts) is widened for
    // the title; one that may not grow keeps its width.
    void preparedDialogHoldsItsTitle()
    {
        QApplication::setApplicationDisplayName(QStringLiteral("Vosk Find"));
        for (const bool fixed : {false, true}) {
            QDialog d;
            auto* layout = new QVBoxLayout(&d);
            layout->addWidget(new QPushButton(QStringLiteral("OK"), &d));
            d.setWindowTitle(QStringLiteral(" Create a new folder, with a title longer than its buttons..."));
            if (fixed) d.setFixedWidth(150);
            PrepareDialog(&d, nullptr, 0, false);
            QFont bold = d.font();
            bold.setBold(true);
            const int title = QFontMetrics(bold).horizontalAdvance(d.windowTitle().trimmed());
            if (fixed)
                QCOMPARE(d.width(), 150);
            else
                QVERIFY2(d.width() > title && d.minimumWidth() > title,
                         qPrintable(QString::number(d.width())));
        }
    }

    // A view drawing the focus frame shows it along its edge while it has the focus, and only then.
    void focusFrameFollowsTheFocus()
    {
        struct TView : QListWidget
        {
            void paintEvent(QPaintEvent* event) override
            {
                QListWidget::paintEvent(event);
                PaintFocusFrame(this);
            }
        };
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* view = new TView;
        auto* other = new QLineEdit;
        layout->addWidget(view);
        layout->addWidget(other);
        view->addItems({"a", "b"});
        WatchFocusFrame(view);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const QColor frame = view->palette().color(QPalette::Active, QPalette::Highlight);
        const auto edge = [view] {
            QApplication::processEvents();
            return view->viewport()->grab().toImage().pixelColor(1, view->viewport()->height() / 2);
        };
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        QVERIFY(edge() != frame);
        view->setFocus();
        QTRY_VERIFY(view->hasFocus());
        QTRY_COMPARE(edge(), frame);
        other->setFocus();
        QTRY_VERIFY(edge() != frame);

        // Scrolled while it has the focus, the view shows its frame along its edges only: the frame's
        // pixels are not moved into the list with the rows (what is on screen, not a fresh painting).
        view->clear();
        for (int i = 0; i < 300; ++i)
            view->addItem(QStringLiteral("row %1").arg(i));
        view->setFocus();
        QTRY_VERIFY(view->hasFocus());
        view->clearSelection();
        QTest::qWait(50);
        const auto framePixelsInside = [&] {
            const QImage shot = window.screen()->grabWindow(window.winId()).toImage();
            const QRect inside = view->viewport()->rect().adjusted(6, 6, -6, -6);
            const QPoint at = view->viewport()->mapTo(&window, QPoint(0, 0));
            const qreal ratio = shot.devicePixelRatio();
            int found = 0;
            for (int y = inside.top(); y <= inside.bottom(); ++y)
                for (int x : {inside.left(), inside.center().x(), inside.right()})
                    if (shot.pixelColor(QPoint(x + at.x(), y + at.y()) * ratio) == frame) ++found;
            return found;
        };
        for (int step = 0; step < 3; ++step) {
            view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + 7);
            QTest::qWait(30);
        }
        QCOMPARE(framePixelsInside(), 0);
    }
};

QTEST_MAIN(TestWinTools)
#include "tst_wintools.moc"
