/*
 * Holds the helpers the dialogs share. MainWindowOf picks the window that CentreOnMainWindow
 * centres over, and both placing functions end with KeepOnScreen. TintPanel colours a panel,
 * FilterNameField installs a validator that strips characters, and IsFirstKeyReceiver picks one
 * receiver for a key seen through an event filter.
 */
#include "FormTools.h"

#include "NameTools.h"
#include "WinTools.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QScreen>
#include <QValidator>

namespace {
// Removes the forbidden characters from what the field is about to hold; the cursor stays after the
// characters kept.
class TNameCharValidator : public QValidator
{
public:
    TNameCharValidator(QObject* parent, bool controlChars) : QValidator(parent), FControlChars(controlChars)
    {
    }
    State validate(QString& input, int& pos) const override
    {
        QString kept;
        kept.reserve(input.size());
        int newPos = pos;
        for (int i = 0; i < input.size(); ++i) {
            const QChar c = input[i];
            // A character is dropped when FilterNameChar gives a null QChar for it, or, when
            // control characters are filtered, when it is below space or is DEL.
            if (FilterNameChar(c).isNull() || (FControlChars && (c < u' ' || c == QChar(0x7F)))) {
                // Each dropped character before the cursor moves the cursor back by one. For
                // example, pasting "a\tb" with the cursor at 3 leaves "ab" with the cursor at 2,
                // if a and b are kept.
                if (i < pos) --newPos;
                continue;
            }
            kept += input[i];
        }
        input = kept;
        pos = std::max(0, std::min(newPos, int(kept.size())));
        // The result is always Acceptable, because the input has already been reduced to the kept
        // characters.
        return Acceptable;
    }

private:
    bool FControlChars;
};
} // namespace

QWidget* MainWindowOf(QWidget* owner)
{
    QWidget* window = owner ? owner->window() : nullptr;
    if (qobject_cast<QMainWindow*>(window)) return window;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(top) && top->isVisible()) return top;
    return window;
}

void KeepOnScreen(QWidget* window)
{
    const QRect frame = window->frameGeometry();
    QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (!screen) screen = window->screen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    QPoint at = frame.topLeft();
    // The left bound is applied last, so a window wider than the area keeps its left edge on
    // screen. For example, with an area of 0..1919 and a width of 800, x 1500 becomes 1120.
    at.setX(std::max(area.left(), std::min(at.x(), area.right() + 1 - frame.width())));
    at.setY(std::max(area.top(), std::min(at.y(), area.bottom() + 1 - frame.height())));
    if (at != frame.topLeft()) window->move(at);
}

void CentreOnMainWindow(QDialog* dialog, QWidget* owner)
{
    QWidget* main = MainWindowOf(owner);
    if (!main) return;
    QRect placed = dialog->frameGeometry();
    placed.moveCenter(main->frameGeometry().center());
    dialog->move(placed.topLeft());
    KeepOnScreen(dialog);
}

void PlaceBesideOwner(QDialog* dialog, QWidget* owner, int leftOffset, int topOffset)
{
    if (!owner) return;
    const QPoint corner = owner->window()->frameGeometry().topLeft();
    dialog->move(corner + QPoint(leftOffset, topOffset));
    KeepOnScreen(dialog);
}

void TintPanel(QWidget* panel, int step, int steps)
{
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, ColorBetween(Qt::white, ThemeColor(), step, steps));
    panel->setPalette(palette);
    panel->setAutoFillBackground(true);
}

void FilterNameField(QLineEdit* field, bool controlChars)
{
    field->setValidator(new TNameCharValidator(field, controlChars));
}

bool IsFirstKeyReceiver(const QWidget* form, const QObject* watched)
{
    if (!watched->isWidgetType() || static_cast<const QWidget*>(watched)->window() != form) return false;
    const QWidget* first = QApplication::focusWidget();
    // A focused widget in another window does not count, and the form itself is then the receiver.
    if (first && first->window() != form) first = nullptr;
    return watched == (first ? static_cast<const QObject*>(first) : static_cast<const QObject*>(form));
}
