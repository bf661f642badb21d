#include "WindowPlace.h"

#include "IniFile.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QSplitter>
#include <QWidget>

namespace {
const QString SectionGeneral = QStringLiteral("GENERAL");
} // namespace

TWindowPlace ReadWindowPlace()
{
    TWindowPlace p;
    const int w = IniReadInteger(SectionGeneral, QStringLiteral("WINWIDTH"), 0);
    const int h = IniReadInteger(SectionGeneral, QStringLiteral("WINHEIGHT"), 0);
    if (w > 0 && h > 0)
        p.Normal = QRect(IniReadInteger(SectionGeneral, QStringLiteral("WINLEFT"), 0),
                         IniReadInteger(SectionGeneral, QStringLiteral("WINTOP"), 0), w, h);
    p.Maximised = IniReadBool(SectionGeneral, QStringLiteral("WINMAX"), false);
    p.PanelWidth = std::max(0, IniReadInteger(SectionGeneral, QStringLiteral("PANELWIDTH"), 0));
    return p;
}

void WriteWindowPlace(const TWindowPlace& place)
{
    if (!place.Normal.isValid()) return;
    // Every write rewrites the settings file safely (and slowly): only the values that changed go out.
    const TWindowPlace saved = ReadWindowPlace();
    const struct
    {
        const char* Key;
        int Value, Saved;
    } values[] = {
        {"WINLEFT", place.Normal.x(), saved.Normal.isValid() ? saved.Normal.x() : place.Normal.x() + 1},
        {"WINTOP", place.Normal.y(), saved.Normal.isValid() ? saved.Normal.y() : place.Normal.y() + 1},
        {"WINWIDTH", place.Normal.width(), saved.Normal.width()},
        {"WINHEIGHT", place.Normal.height(), saved.Normal.height()},
        {"PANELWIDTH", place.PanelWidth, place.PanelWidth > 0 ? saved.PanelWidth : 0},
    };
    for (const auto& v : values)
        if (v.Value != v.Saved) IniWriteInteger(SectionGeneral, QString::fromLatin1(v.Key), v.Value);
    if (place.Maximised != saved.Maximised)
        IniWriteBool(SectionGeneral, QStringLiteral("WINMAX"), place.Maximised);
}

bool PlaceIsOnAScreen(const QRect& rect)
{
    if (!rect.isValid()) return false;
    // At least the top band of the window (where its title is grabbed) shows on some screen.
    const QRect top(rect.x(), rect.y(), rect.width(), std::min(rect.height(), 40));
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect seen = screen->availableGeometry().intersected(top);
        if (seen.width() >= std::min(100, rect.width()) && seen.height() >= std::min(20, top.height()))
            return true;
    }
    return false;
}

QRect FitPlaceToArea(const QRect& rect, const QRect& area, const QSize& minimum, const QMargins& frame)
{
    const QRect room = area.marginsRemoved(frame);
    const QSize size = rect.size().boundedTo(room.size()).expandedTo(minimum);
    // Moved in from the right and bottom first, so that a window larger than the room keeps its top left
    // corner (and its title) on the screen.
    const int x = std::max(room.left(), std::min(rect.x(), room.right() + 1 - size.width()));
    const int y = std::max(room.top(), std::min(rect.y(), room.bottom() + 1 - size.height()));
    return QRect(QPoint(x, y), size);
}

namespace {
// The window's frame: its own once it has been shown, else the usual title bar and borders.
QMargins FrameOf(const QWidget* window)
{
    const QRect outer = window->frameGeometry(), inner = window->geometry();
    return window->isVisible() && outer != inner
               ? QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                          outer.right() - inner.right(), outer.bottom() - inner.bottom())
               : QMargins(4, 30, 4, 4);
}
} // namespace

void FitMinimumToScreen(QWidget* window, QWidget* yielding)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QSize room = screen->availableGeometry().marginsRemoved(FrameOf(window)).size();
    const QSize minimum = window->minimumSize().expandedTo(window->minimumSizeHint());
    const int excess = minimum.width() - room.width();
    if (excess > 0 && yielding) {
        // The yielding control keeps room for a few columns of text.
        constexpr int Floor = 200;
        if (yielding->minimumWidth() > Floor)
            yielding->setMinimumWidth(std::max(Floor, yielding->minimumWidth() - excess));
    }
    window->setMinimumSize(minimum.boundedTo(room));
    // A window already made larger by its minimum comes back within the screen too.
    if (window->width() > room.width() || window->height() > room.height())
        window->resize(window->size().boundedTo(room).expandedTo(window->minimumSize()));
}

void RestoreWindowPlace(QWidget* window, QSplitter* splitter, const TWindowPlace& place)
{
    if (place.Normal.isValid() && PlaceIsOnAScreen(place.Normal)) {
        QRect rect(place.Normal.topLeft(), place.Normal.size().expandedTo(window->minimumSize()));
        // The screen that shows most of it; the frame is the window's own once it has been shown, else the
        // usual title bar and borders.
        const QScreen* best = nullptr;
        qint64 bestArea = 0;
        for (const QScreen* screen : QGuiApplication::screens()) {
            const QRect seen = screen->availableGeometry().intersected(rect);
            const qint64 a = qint64(seen.width()) * seen.height();
            if (a > bestArea) {
                best = screen;
                bestArea = a;
            }
        }
        if (best)
            rect = FitPlaceToArea(rect, best->availableGeometry(), window->minimumSize(), FrameOf(window));
        window->setGeometry(rect);
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        if (place.Normal.isValid()) window->resize(place.Normal.size().expandedTo(window->minimumSize()));
        const QRect area = screen->availableGeometry();
        window->move(area.x() + (area.width() - window->width()) / 2,
                     area.y() + (area.height() - window->height()) / 2);
    }
    if (splitter && place.PanelWidth > 0) {
        const int total = splitter->width() > 0 ? splitter->width() : window->width();
        splitter->setSizes({place.PanelWidth, std::max(1, total - place.PanelWidth)});
    }
    if (place.Maximised) window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

TWindowPlace CurrentWindowPlace(const QWidget* window, const QSplitter* splitter)
{
    TWindowPlace p;
    const bool max = window->isMaximized() || window->isFullScreen();
    p.Normal = max ? window->normalGeometry() : window->geometry();
    if (!p.Normal.isValid()) p.Normal = window->geometry();
    p.Maximised = max;
    if (splitter && !splitter->sizes().isEmpty()) p.PanelWidth = splitter->sizes().first();
    return p;
}

QSplitter* SplitPanels(QBoxLayout* layout, QWidget* left, QWidget* right)
{
    auto* splitter = new QSplitter(Qt::Horizontal, layout->parentWidget());
    splitter->setObjectName(QStringLiteral("Spl_Main"));
    layout->removeWidget(left);
    layout->removeWidget(right);
    left->setMaximumWidth(std::max(left->minimumWidth(), 1) * 2);
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setCollapsible(0, false);
    splitter->setCollapsible(1, false);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setHandleWidth(5);
    layout->addWidget(splitter);
    return splitter;
}
