// The chores every dialog of the program shares: F12 confirms, the dialog opens centred over its
// owner (or shifted by an offset), its controls are fitted to the form, and the owner is active again
// once the dialog is gone.
#pragma once

class QDialog;
class QWidget;

// Makes F12 confirm `dialog` (accept()) unless `confirmOnF12` is false, fits the controls that reach
// the right edge, widens it for its title when it may grow, and centres the dialog over the window of `owner`, moved `offset` pixels to the
// right (negative: to the left). Call it once the dialog is filled, just before exec().
void PrepareDialog(QDialog* dialog, QWidget* owner, int offset = 0, bool confirmOnF12 = true);
// Brings the window of `owner` back to the front and activates it (after a dialog closed).
void ReactivateOwner(QWidget* owner);
