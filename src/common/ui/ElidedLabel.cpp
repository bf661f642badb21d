/*
 * Paints the label's text elided in the middle to fit its contents rectangle, and sizes the label
 * by where it sits. Under a menu bar, sizeHint briefly sets FMeasuring so that the bar's nested
 * size query sees this label as zero-wide.
 */
#include "ElidedLabel.h"

#include <QMenuBar>
#include <QPainter>
#include <QStyle>

#include <algorithm>

TElidedLabel::TElidedLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QSize TElidedLabel::minimumSizeHint() const
{
    return {0, QLabel::minimumSizeHint().height()};
}

QSize TElidedLabel::sizeHint() const
{
    const QSize full = QLabel::sizeHint();
    // While the menu bar measures, the label asks for no width, so the bar reports only its menus
    // and the nested call ends here.
    if (FMeasuring) return {0, full.height()};
    auto* bar = qobject_cast<QMenuBar*>(parentWidget());
    if (!bar) return full;
    // The menu bar's own wish without this label is the room its menus need.
    FMeasuring = true;
    const int menus = bar->sizeHint().width();
    FMeasuring = false;
    // For example, a 500-wide bar whose menus need 320 gives 180, capped by the text's full width.
    return {std::clamp(bar->width() - menus, 0, full.width()), full.height()};
}

QString TElidedLabel::ShownText() const
{
    const QRect r = contentsRect();
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, std::max(0, r.width()));
}

void TElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = contentsRect();
    p.setPen(palette().color(foregroundRole()));
    style()->drawItemText(&p, r, int(alignment()), palette(), isEnabled(), ShownText(), foregroundRole());
}
