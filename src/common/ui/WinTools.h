// Window helpers: focus, layout fitting, repaint control, topmost windows, the theme colour, the key
// state and the wait that keeps the interface alive.
#pragma once

#include "ZQTools.h" // WaitWithMessages and the other shared services

#include <QColor>

#include <memory>

class QAbstractScrollArea;
class QApplication;
class QObject;
class QKeyEvent;
class QWidget;

// The program's application object, on Qt's own event loop rather than the GLib one: a search lets the
// messages through once per folder, and a pass with nothing to do costs about 0.5 µs on Qt's loop against
// 0.8 µs on GLib's (measured with the main window open). The program's GIO calls are synchronous and need
// no GLib loop. A QT_NO_GLIB the user set is kept; otherwise the variable is set only while the object
// is made, so the programs this one starts get the environment it was given.
std::unique_ptr<QApplication> MakeApplication(int& argc, char** argv);

// Gives the focus to `control`, retrying up to 21 times with `pauseMs` between tries.
void FocusWithRetry(QWidget* control, int pauseMs = 10);
// Shortens the visible controls of `form` that reach its right edge, leaving `margin` pixels.
void FitControlsToForm(QWidget* form, int margin = 4);
// Stops the control's drawing once it has painted what it holds now; ResumeRedraw draws it again.
void SuspendRedraw(QWidget* control);
void ResumeRedraw(QWidget* control);
// Puts the window in or out of the topmost band without moving, sizing or activating it.
void SetTopMost(QWidget* window, bool on);
// The colour `step`/`steps` of the way from `from` to `to`.
QColor ColorBetween(const QColor& from, const QColor& to, int step, int steps);
// The theme colour (initially RGB 221, 238, 255).
QColor ThemeColor();
void SetThemeColor(const QColor& color);

// The key-state tracker: an application-wide event filter recording which keys are down. Install it
// once the QApplication exists (also installs the hourglass of ShellOpen).
void InstallKeyStateTracker();
bool IsCtrlDown();
bool IsAltDown();
// Whether the key (a Qt::Key value) is down at this moment.
bool IsKeyDown(int key);
// Whether the key was pressed since the previous call for that key (a press between two samples).
bool WasKeyPressed(int key);
// True when the focused widget is a text-entry-like control and neither Ctrl nor Alt is down.
bool IsEditControlFocused();

// Cuts every connection from the owner's descendants to the owner itself. Called first thing in a
// widget's destructor: the children live on until the QObject base deletes them, and a signal they send
// meanwhile (hidden with the window, a resized header, a focus change) must not reach a member function or
// a lambda of an object whose destructor has already run.
void CutChildSignals(QObject* owner);
// True when `event` is a key the focused editable text field handles itself, so a window-wide shortcut
// must let it through: Delete (with any modifiers) and Ctrl+A (select the text) in a line edit (an
// editable combo box's one included), a spin box or a text editor that is not read-only.
bool IsTextFieldKey(const QKeyEvent* event);

// Shows that a list or a tree holds the keyboard focus, whose selected rows look the same with or without
// it: a frame in the selection colour along the edge of its viewport. Call at the end of the view's
// paintEvent; the view repaints its viewport when it takes or loses the focus (WatchFocusFrame).
void PaintFocusFrame(QAbstractScrollArea* view);
void WatchFocusFrame(QAbstractScrollArea* view);
