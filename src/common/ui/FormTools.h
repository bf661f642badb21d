// Small form chores of the program's dialogs: placing a dialog beside its owner or over the main
// window and keeping it on its monitor, the tint of their button panels, and name fields that drop the
// characters never accepted in a name.
#pragma once

class QDialog;
class QLineEdit;
class QObject;
class QPoint;
class QWidget;

// The program's main window: the top-level window of `owner` when it is a main window, else the first
// visible main window of the application, else the window of `owner` (may be null).
QWidget* MainWindowOf(QWidget* owner);
// Moves `window` so that it lies fully inside the available area of the monitor holding its centre.
void KeepOnScreen(QWidget* window);
// Centres `dialog` (sized by the caller) over the program's main window (see MainWindowOf).
void CentreOnMainWindow(QDialog* dialog, QWidget* owner);
// Puts the top-left corner of `dialog` (sized by the caller) at the owner window's top-left corner
// moved by the offsets, then keeps it on its monitor.
void PlaceBesideOwner(QDialog* dialog, QWidget* owner, int leftOffset, int topOffset);
// Fills the background of a panel with the blend of white and the theme colour, step/steps of the way.
void TintPanel(QWidget* panel, int step = 4, int steps = 8);
// Makes the field drop every forbidden name character as it is typed or pasted (see ForbiddenChars),
// and with `controlChars` every control character too (a pasted line break or tab).
void FilterNameField(QLineEdit* field, bool controlChars = false);
// Whether `watched` is the first receiver of a key event meant for `form`: its focused control, or the
// form itself when nothing in it has the focus. Forms that see keys before their controls (through an
// application-wide event filter) look at each key once, there.
bool IsFirstKeyReceiver(const QWidget* form, const QObject* watched);
