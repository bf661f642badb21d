#include "DialogTools.h"

#include "WinTools.h"

#include <QDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

namespace {
// Room the window manager takes in a title bar beside the title: the icon on one side and up to three
// buttons on the other, kept on both sides of a centred title; its font may be a tenth wider than ours.
constexpr int TitleButtonsRoom = 130;
constexpr double TitleFontMargin = 1.1;
// Turns F12 into accept() for the dialog it is installed on, whatever child has the focus.
class TF12Filter : public QObject
{
public:
    explicit TF12Filter(QDialog* dialog) : QObject(dialog), FDialog(dialog) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_F12 && key->modifiers() == Qt::NoModifier) {
                if (event->type() == QEvent::KeyPress) FDialog->accept();
                event->accept();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QDialog* FDialog;
};

// Keeps `rect` inside the available area of the screen that holds its centre.
QPoint KeptOnScreen(const QRect& rect)
{
    QScreen* screen = QGuiApplication::screenAt(rect.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return rect.topLeft();
    const QRect area = screen->availableGeometry();
    QPoint at = rect.topLeft();
    at.setX(std::max(area.left(), std::min(at.x(), area.right() - rect.width())));
    at.setY(std::max(area.top(), std::min(at.y(), area.bottom() - rect.height())));
    return at;
}
} // namespace

void PrepareDialog(QDialog* dialog, QWidget* owner, int offset, bool confirmOnF12)
{
    if (confirmOnF12) dialog->installEventFilter(new TF12Filter(dialog));
    FitControlsToForm(dialog, 4);
    dialog->adjustSize();
    // Wide enough for its title, which the window manager shows with the program's name, beside the
    // close button: a language with shorter texts must not cut it.
    const QString title = dialog->windowTitle().trimmed();
    if (!title.isEmpty()) {
        QFont bold = dialog->font();
        bold.setBold(true);
        const QString shown =
            QGuiApplication::applicationDisplayName().isEmpty()
                ? title
                : title + QStringLiteral(" \u2014 ") + QGuiApplication::applicationDisplayName();
        const int need =
            int(QFontMetrics(bold).horizontalAdvance(shown) * TitleFontMargin) + TitleButtonsRoom;
        if (dialog->width() < need && dialog->maximumWidth() >= need) {
            dialog->setMinimumWidth(need);
            dialog->resize(need, dialog->height());
        }
    }
    if (owner) {
        const QRect frame = owner->window()->frameGeometry();
        QRect placed = dialog->frameGeometry();
        placed.moveCenter(frame.center() + QPoint(offset, 0));
        dialog->move(KeptOnScreen(placed));
    }
}

void ReactivateOwner(QWidget* owner)
{
    if (!owner) return;
    owner->window()->raise();
    owner->window()->activateWindow();
}
