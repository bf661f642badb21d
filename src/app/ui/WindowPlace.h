// Where the main window comes back: its size and place, whether it was maximised, and the width of the
// criteria panel beside the results list (section GENERAL of the settings file). The panel and the list
// are parted by a splitter the user can drag.
#pragma once

#include <QMargins>
#include <QRect>

class QBoxLayout;
class QSplitter;
class QWidget;

struct TWindowPlace
{
    QRect Normal; // the window's normal (not maximised) geometry; invalid when none is saved
    bool Maximised = false;
    int PanelWidth = 0; // the criteria panel's width; 0 when none is saved
};

// Read from / written to the settings file (keys WINLEFT, WINTOP, WINWIDTH, WINHEIGHT, WINMAX and
// PANELWIDTH of GENERAL).
TWindowPlace ReadWindowPlace();
void WriteWindowPlace(const TWindowPlace& place);

// Whether enough of `rect` lies on one of the screens to be seen and grabbed.
bool PlaceIsOnAScreen(const QRect& rect);

// `rect` (a window's geometry without its frame) moved, and shrunk when it must, so that the window with its
// frame lies whole in `area`; never smaller than `minimum`. A place saved on a larger screen comes back
// whole on a smaller one.
QRect FitPlaceToArea(const QRect& rect, const QRect& area, const QSize& minimum, const QMargins& frame);

// Puts the window at its saved place: the saved geometry, kept whole on the screen it lies on, when it lies
// on a screen, else the window's current size centred on the primary screen; maximised again when it was.
// The panel gets its width.
void RestoreWindowPlace(QWidget* window, QSplitter* splitter, const TWindowPlace& place);
// On a screen too small for the window's minimum size (its frame aside), lowers that minimum to what the
// screen shows, the width taken first from `yielding` (a control that can scroll): every control of the
// window stays reachable. The window keeps its minimum on a screen large enough; a window larger than the
// screen is made smaller.
void FitMinimumToScreen(QWidget* window, QWidget* yielding);
// The window's place now.
TWindowPlace CurrentWindowPlace(const QWidget* window, const QSplitter* splitter);

// Replaces the two widgets of `layout` by a splitter holding them (the left one keeps its width when the
// window grows, and may grow up to twice its minimum width). Returns the splitter ("Spl_Main").
QSplitter* SplitPanels(QBoxLayout* layout, QWidget* left, QWidget* right);
