/*
 * Small window and input helpers shared by the forms: a key-state tracker on the application,
 * focus and redraw helpers, top-most toggling, colour blending, the theme colour, application
 * creation and a focus frame for scroll views. The key state lives in two sets on one filter
 * object: Down for keys held and Pressed for keys seen since they were last asked. Until
 * InstallKeyStateTracker runs, IsKeyDown for ordinary keys and WasKeyPressed return false, and the
 * modifier checks use only the platform's modifier state.
 */
#include "WinTools.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPen>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScrollBar>
#include <QSet>
#include <QTextEdit>
#include <QThread>
#include <QWidget>

#include <cmath>

namespace {
// Default theme colour, kept until SetThemeColor gives a valid one.
QColor g_ThemeColor(221, 238, 255);

// Records which keys are down, application-wide, and which were pressed since they were last asked.
class TKeyStateFilter : public QObject
{
public:
    using QObject::QObject;
    QSet<int> Down;
    QSet<int> Pressed;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            Down.insert(key->key());
            // A key stays in Pressed until WasKeyPressed asks for it.
            Pressed.insert(key->key());
            break;
        }
        case QEvent::KeyRelease: {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Auto-repeat releases are ignored, so a held key stays in Down.
            if (!key->isAutoRepeat()) Down.remove(key->key());
            break;
        }
        case QEvent::ApplicationDeactivate:
            Down.clear(); // keys released in another application are never reported here
            break;
        default:
            break;
        }
        // Events are only observed here, never swallowed.
        return QObject::eventFilter(watched, event);
    }
};

// A QPointer, so every check sees null once the filter, a child of qApp, has been deleted.
QPointer<TKeyStateFilter> g_KeyFilter;

bool modifierDown(Qt::KeyboardModifier modifier, int key)
{
    // The tracked key counts first. Otherwise the platform's current modifier state decides, and
    // only while an application object exists.
    if (g_KeyFilter && g_KeyFilter->Down.contains(key)) return true;
    return QGuiApplication::instance() && (QGuiApplication::queryKeyboardModifiers() & modifier);
}

void fitChildren(QWidget* parent, int clientWidth, int margin)
{
    for (QObject* object : parent->children()) {
        auto* w = qobject_cast<QWidget*>(object);
        // Windows, hidden widgets and labels are skipped along with their children. Every other
        // child is trimmed and then searched in turn.
        if (!w || w->isWindow() || w->isHidden() || qobject_cast<QLabel*>(w)) continue;
        // Example: client width 400, margin 8, a control at x 300 with width 120. Its right edge,
        // 420, is at least 400, so its width becomes 400 - 8 - 300 = 92, never below 0.
        if (w->x() + w->width() >= clientWidth)
            w->resize(std::max(0, clientWidth - margin - w->x()), w->height());
        fitChildren(w, clientWidth, margin);
    }
}

void updateAll(QWidget* w)
{
    // Schedules a repaint of this widget and of each descendant that is not a separate window.
    w->update();
    for (QObject* object : w->children())
        if (auto* child = qobject_cast<QWidget*>(object); child && !child->isWindow()) updateAll(child);
}
} // namespace

void FocusWithRetry(QWidget* control, int pauseMs)
{
    // Nothing is done while the application is inactive or when the control already has the focus.
    if (!control || QGuiApplication::applicationState() != Qt::ApplicationActive || control->hasFocus())
        return;
    QPointer<QWidget> target(control);
    // Up to 21 tries, letting events run and pausing between them, for example about a second in
    // all with 50 ms pauses. The QPointer ends the loop if the control is deleted meanwhile.
    for (int attempt = 0; attempt < 21 && target; ++attempt) {
        if (target->focusPolicy() != Qt::NoFocus && target->isVisible() && target->isEnabled()) {
            target->setFocus(Qt::OtherFocusReason);
            if (target->hasFocus()) return;
        }
        QCoreApplication::processEvents();
        // A negative pause counts as 0.
        QThread::msleep(std::max(pauseMs, 0));
    }
}

void FitControlsToForm(QWidget* form, int margin)
{
    // The width compared against is the form's contents rectangle, so frame margins are excluded.
    if (form) fitChildren(form, form->contentsRect().width(), margin);
}

void SuspendRedraw(QWidget* control)
{
    if (!control) return;
    // What the control holds now is painted first: a repaint merely asked for may still be waiting, and
    // the screen would keep its older look (the rows of the list shown before) until drawing resumes.
    control->repaint();
    control->setUpdatesEnabled(false);
}

void ResumeRedraw(QWidget* control)
{
    if (!control) return;
    control->setUpdatesEnabled(true);
    // Every descendant is asked to repaint, not only the control itself.
    updateAll(control);
}

void SetTopMost(QWidget* window, bool on)
{
    if (!window) return;
    window = window->window();
    // Nothing happens when the window already has the requested state.
    if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on) return;
    const bool visible = window->isVisible();
    const QRect geometry = window->geometry();
    const bool noActivate = window->testAttribute(Qt::WA_ShowWithoutActivating);
    window->setWindowFlag(Qt::WindowStaysOnTopHint, on); // hides a visible window
    if (visible) {
        // The window is shown again at its old geometry without taking activation, then the
        // attribute is restored to what it was.
        window->setAttribute(Qt::WA_ShowWithoutActivating, true);
        window->setGeometry(geometry);
        window->show();
        window->setAttribute(Qt::WA_ShowWithoutActivating, noActivate);
    }
}

QColor ColorBetween(const QColor& from, const QColor& to, int step, int steps)
{
    if (steps == 0) return to;
    if (step == 0) return from;
    // Each channel is a + (b - a) * step / steps, truncated. For example, red 0 to 255 at step 1
    // of 4 gives 63.
    auto channel = [&](int a, int b) { return int(std::trunc(a + double(b - a) * step / steps)); };
    const int r = channel(from.red(), to.red());
    const int g = channel(from.green(), to.green());
    const int b = channel(from.blue(), to.blue());
    // A step outside 0..steps can push a channel out of range, and then `to` is returned.
    if (r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255) return to;
    return QColor(r, g, b);
}

QColor ThemeColor()
{
    return g_ThemeColor;
}

void SetThemeColor(const QColor& color)
{
    // An invalid colour leaves the theme colour unchanged.
    if (color.isValid()) g_ThemeColor = color;
}

std::unique_ptr<QApplication> MakeApplication(int& argc, char** argv)
{
    static const char* const NoGlib = "QT_NO_GLIB";
    const bool chosen = !qEnvironmentVariableIsEmpty(NoGlib);
    // QT_NO_GLIB makes Qt use its own event dispatcher instead of GLib's. It is set only while the
    // application is built, and removed afterwards unless the environment already had it.
    if (!chosen) qputenv(NoGlib, "1");
    auto app = std::make_unique<QApplication>(argc, argv);
    if (!chosen) qunsetenv(NoGlib);
    return app;
}

void InstallKeyStateTracker()
{
    if (!qApp) return;
    // The filter is installed only once. Later calls only install the busy cursor handler again.
    if (!g_KeyFilter) {
        g_KeyFilter = new TKeyStateFilter(qApp);
        qApp->installEventFilter(g_KeyFilter);
    }
    // Busy pushes the wait cursor onto Qt's override stack and not busy pops one entry, so the
    // calls must come in pairs.
    SetShellBusyCursorHandler([](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });
}

bool IsCtrlDown()
{
    return modifierDown(Qt::ControlModifier, Qt::Key_Control);
}

bool IsAltDown()
{
    return modifierDown(Qt::AltModifier, Qt::Key_Alt);
}

bool IsKeyDown(int key)
{
    // The modifier keys go through modifierDown, so they are reported even before the tracker is
    // installed.
    if (key == Qt::Key_Control) return IsCtrlDown();
    if (key == Qt::Key_Alt) return IsAltDown();
    if (key == Qt::Key_Shift) return modifierDown(Qt::ShiftModifier, Qt::Key_Shift);
    return g_KeyFilter && g_KeyFilter->Down.contains(key);
}

bool WasKeyPressed(int key)
{
    if (!g_KeyFilter) return false;
    // remove() clears the pressed mark, so a second call returns false unless the key is still
    // held.
    return g_KeyFilter->Pressed.remove(key) || g_KeyFilter->Down.contains(key);
}

bool IsEditControlFocused()
{
    // With Ctrl or Alt held this is false whatever has the focus, so those chords still reach the
    // shortcuts.
    if (IsCtrlDown() || IsAltDown()) return false;
    QWidget* w = QApplication::focusWidget();
    if (!w) return false;
    // Check boxes, radio buttons and group boxes count as edit controls too.
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
           qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QCheckBox*>(w) ||
           qobject_cast<QRadioButton*>(w) || qobject_cast<QGroupBox*>(w);
}

void CutChildSignals(QObject* owner)
{
    // Removes every connection from any descendant to the owner. Connections going the other way
    // stay.
    for (QObject* child : owner->findChildren<QObject*>())
        QObject::disconnect(child, nullptr, owner, nullptr);
}

bool IsTextFieldKey(const QKeyEvent* event)
{
    if (!event) return false;
    const bool del = event->key() == Qt::Key_Delete;
    // Ctrl+A counts even with Shift held, but not with Alt or Meta.
    const bool selectAll = event->key() == Qt::Key_A && (event->modifiers() & Qt::ControlModifier) &&
                           !(event->modifiers() & (Qt::AltModifier | Qt::MetaModifier));
    if (!del && !selectAll) return false;
    QWidget* w = QApplication::focusWidget();
    if (!w) return false;
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return !edit->isReadOnly();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) return !spin->isReadOnly();
    // A combo box takes these keys only when it is editable.
    if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->isEditable();
    if (auto* text = qobject_cast<QTextEdit*>(w)) return !text->isReadOnly();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) return !plain->isReadOnly();
    return false;
}

namespace {
// Repaints a view's viewport when the view takes or loses the focus, for its focus frame.
class TFocusFrameWatch : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            if (auto* view = qobject_cast<QAbstractScrollArea*>(watched)) view->viewport()->update();
        // Returns false, so the view still gets its focus events.
        return false;
    }
};
} // namespace

void WatchFocusFrame(QAbstractScrollArea* view)
{
    // The watcher is parented to the view and is deleted with it.
    view->installEventFilter(new TFocusFrameWatch(view));
    // Scrolling moves the pixels already on screen, the frame's with them: the frame is painted again where
    // it belongs.
    for (QScrollBar* bar : {view->verticalScrollBar(), view->horizontalScrollBar()})
        QObject::connect(bar, &QScrollBar::valueChanged, view, [view] {
            if (view->hasFocus()) view->viewport()->update();
        });
}

void PaintFocusFrame(QAbstractScrollArea* view)
{
    if (!view->hasFocus()) return;
    // Painting on the viewport is allowed only during its paint event, so this must be called from
    // the view's paintEvent.
    QPainter p(view->viewport());
    p.setPen(QPen(view->palette().color(QPalette::Active, QPalette::Highlight), 2));
    p.setBrush(Qt::NoBrush);
    // The 2-pixel pen is centred on a rectangle inset by 1, so the whole frame lies inside the
    // viewport.
    p.drawRect(view->viewport()->rect().adjusted(1, 1, -1, -1));
}
