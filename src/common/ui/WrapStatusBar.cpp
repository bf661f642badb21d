/*
 * Paints the status bar's temporary message itself, word-wrapped inside MessageRect, and keeps the
 * bar at least two text lines tall in both size hints. With no message, the base class paints as
 * usual.
 */
#include "WrapStatusBar.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

namespace {
// The margin the message keeps from the bar's edges.
const int KMargin = 4;
} // namespace

TWrapStatusBar::TWrapStatusBar(QWidget* parent) : QStatusBar(parent)
{
    // paintEvent draws the message itself, so every change of message has to ask for a repaint.
    connect(this, &QStatusBar::messageChanged, this, [this] { update(); });
}

QSize TWrapStatusBar::sizeHint() const
{
    QSize s = QStatusBar::sizeHint();
    // For example, a line spacing of 17 px gives a height of at least 2*17 + 2*4 = 42 px.
    s.setHeight(std::max(s.height(), 2 * fontMetrics().lineSpacing() + 2 * KMargin));
    return s;
}

QSize TWrapStatusBar::minimumSizeHint() const
{
    QSize s = QStatusBar::minimumSizeHint();
    s.setHeight(std::max(s.height(), 2 * fontMetrics().lineSpacing() + 2 * KMargin));
    return s;
}

QRect TWrapStatusBar::MessageRect() const
{
    return rect().adjusted(KMargin + 2, KMargin, -KMargin - 2, -KMargin);
}

void TWrapStatusBar::paintEvent(QPaintEvent* event)
{
    const QString message = currentMessage();
    if (message.isEmpty()) {
        QStatusBar::paintEvent(event);
        return;
    }
    QPainter p(this);
    QStyleOption opt;
    opt.initFrom(this);
    // The base paintEvent is bypassed, so the panel background is drawn here before the text goes
    // over it.
    style()->drawPrimitive(QStyle::PE_PanelStatusBar, &opt, &p, this);
    p.setPen(palette().windowText().color());
    p.drawText(MessageRect(), Qt::AlignLeading | Qt::AlignVCenter | Qt::TextWordWrap, message);
}
