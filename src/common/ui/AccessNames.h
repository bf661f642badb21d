// Accessible names for every control of every window, for screen readers.
//
// A control that takes the keyboard focus and has no accessible name of its own gets one, in this
// order: the text of the label whose buddy it is, its own text (buttons), its tool tip, its status tip,
// its What's This text, its placeholder text, the title of the group box holding it, its window's
// title (a window's only list or tree). The line edit of an editable combo box takes the combo box's
// name. Where the tool tip says more than the name, it becomes the
// accessible description. Names set this way follow the texts: they are taken again whenever the window
// is shown or its language changes. A name set by the code or the form is never replaced.
#pragma once

class QWidget;

// Gives names to the controls of `window` (and its children) as described above.
void ApplyAccessibleNames(QWidget* window);
// Applies ApplyAccessibleNames to every window of the application when it is shown and when its
// language changes. Call once, after the application object exists.
void InstallAccessibleNames();
