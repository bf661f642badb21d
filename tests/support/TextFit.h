// Whether every text of a window is shown whole: labels, buttons, check and radio boxes, group box
// titles and column captions of its visible widgets, compared with the room their widget gives them.
#pragma once

#include <algorithm>
#include <cmath>

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAction>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QStringList>
#include <QStyle>
#include <QTextDocument>
#include <QWidget>

// One line per text that does not fit: "<object name> \"<text>\": <what is short>". Labels of class
// TElidedLabel are elided to their room by design (a path, whole in its tooltip) and left out, as are
// the widgets named in `skip`.
inline QStringList ClippedTexts(const QWidget* root, const QStringList& skip = {})
{
    QStringList faults;
    auto fault = [&](const QWidget* w, const QString& text, const QString& what) {
        faults << QStringLiteral("%1/%2 \"%3\": %4")
                      .arg(QString::fromLatin1(w->window()->metaObject()->className()), w->objectName(),
                           QString(text).replace(u'\n', u'|'), what);
    };
    for (const QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->isWindow() || skip.contains(w->objectName())) continue;
        // A layout given less room than its content needs lays its widgets over each other.
        if (const QLayout* layout = w->parentWidget() ? w->parentWidget()->layout() : nullptr;
            layout && layout->indexOf(const_cast<QWidget*>(w)) >= 0) {
            for (int i = layout->indexOf(const_cast<QWidget*>(w)) + 1; i < layout->count(); ++i) {
                const QWidget* other = layout->itemAt(i)->widget();
                if (other && other->isVisible() && other->geometry().intersects(w->geometry()))
                    fault(w, w->objectName(), QStringLiteral("overlaps %1").arg(other->objectName()));
            }
        }
        if (w->inherits("TElidedLabel")) continue;
        if (const auto* label = qobject_cast<const QLabel*>(w)) {
            const QString text = label->text();
            if (text.trimmed().isEmpty()) continue;
            const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(),
                                                              -label->margin(), -label->margin());
            if (label->wordWrap() || label->textFormat() == Qt::RichText ||
                (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
                // Wrapped or rich text: the lines it needs at the width it has.
                const int need = label->heightForWidth(label->width());
                if (need > label->height())
                    fault(w, text, QStringLiteral("%1 px high for %2 needed").arg(label->height()).arg(need));
                if (!label->wordWrap()) {
                    QTextDocument doc;
                    doc.setDefaultFont(label->font());
                    doc.setDocumentMargin(0);
                    doc.setHtml(text);
                    const int width = int(std::ceil(doc.idealWidth()));
                    if (width > room.width())
                        fault(w, text, QStringLiteral("%1 px wide for %2").arg(room.width()).arg(width));
                }
                continue;
            }
            const QSize need = label->fontMetrics().size(Qt::TextShowMnemonic, text);
            if (need.width() > room.width() || need.height() > room.height())
                fault(w, text,
                      QStringLiteral("%1x%2 for %3x%4")
                          .arg(room.width())
                          .arg(room.height())
                          .arg(need.width())
                          .arg(need.height()));
        } else if (const auto* push = qobject_cast<const QPushButton*>(w)) {
            // The style's floor under a button's width is no room the text needs: the text, the icon,
            // the style's margin and frame are.
            QString text = push->text();
            if (text.trimmed().isEmpty()) continue;
            text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
            const QStyle* style = push->style();
            int need = push->fontMetrics().horizontalAdvance(text) +
                       style->pixelMetric(QStyle::PM_ButtonMargin) +
                       2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth);
            if (!push->icon().isNull()) need += push->iconSize().width() + 4;
            if (push->isDefault() || push->autoDefault())
                need += 2 * style->pixelMetric(QStyle::PM_ButtonDefaultIndicator);
            const int lineHeight = push->fontMetrics().height();
            if (push->width() < need || push->height() < lineHeight)
                fault(w, text,
                      QStringLiteral("%1x%2 for %3 wide, %4 high")
                          .arg(push->width())
                          .arg(push->height())
                          .arg(need)
                          .arg(lineHeight));
        } else if (const auto* header = qobject_cast<const QHeaderView*>(w)) {
            if (!header->model() || header->orientation() != Qt::Horizontal) continue;
            for (int s = 0; s < header->count(); ++s) {
                if (header->isSectionHidden(s)) continue;
                const QString text = header->model()->headerData(s, Qt::Horizontal).toString();
                if (text.trimmed().isEmpty()) continue;
                const int need = header->fontMetrics().horizontalAdvance(text) +
                                 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin);
                // A section reaching past the view's right edge is seen by scrolling.
                const int size = header->sectionSize(s);
                if (header->sectionViewportPosition(s) + size > header->viewport()->width()) continue;
                if (size < need)
                    fault(w, text, QStringLiteral("section %1 px wide for %2").arg(size).arg(need));
            }
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
            const QString text = button->text();
            if (text.trimmed().isEmpty()) continue;
            const QSize hint = button->sizeHint();
            const int lineHeight = button->fontMetrics().height();
            if (button->width() < hint.width() || button->height() < lineHeight)
                fault(w, text,
                      QStringLiteral("%1x%2 for %3 wide, %4 high")
                          .arg(button->width())
                          .arg(button->height())
                          .arg(hint.width())
                          .arg(lineHeight));
        } else if (const auto* group = qobject_cast<const QGroupBox*>(w)) {
            const QString title = group->title();
            if (title.trimmed().isEmpty()) continue;
            // Its minimum holds the title (and the check box of a checkable one) and its content.
            const int need = group->minimumSizeHint().width();
            if (group->width() < need)
                fault(w, title, QStringLiteral("%1 px wide for %2").arg(group->width()).arg(need));
        }
    }
    // The hints the window's status bar shows (of its widgets and of its menu commands): written whole
    // in the bar, on the lines a wrapping bar gives them or on the one line of a plain bar.
    for (const QStatusBar* bar : root->findChildren<QStatusBar*>()) {
        if (!bar->isVisible()) continue;
        QStringList hints;
        for (const QWidget* w : root->findChildren<QWidget*>())
            if (!w->statusTip().isEmpty() && w->isVisible()) hints << w->statusTip();
        for (const QAction* a : root->findChildren<QAction*>())
            if (!a->statusTip().isEmpty()) hints << a->statusTip();
        // A plain bar writes its message 6 px from either side over its whole height; a wrapping one
        // keeps 4 px above and below too.
        const bool wraps = bar->inherits("TWrapStatusBar");
        const QRect room = bar->rect().adjusted(6, wraps ? 4 : 0, -6, wraps ? -4 : 0);
        const QFontMetrics fm = bar->fontMetrics();
        for (const QString& hint : hints) {
            const QRect need = wraps
                                   ? fm.boundingRect(QRect(0, 0, room.width(), 10000), Qt::TextWordWrap, hint)
                                   : QRect(0, 0, fm.horizontalAdvance(hint), fm.height());
            if (need.width() > room.width() || need.height() > room.height())
                fault(bar, hint,
                      QStringLiteral("hint %1x%2 for %3x%4")
                          .arg(room.width())
                          .arg(room.height())
                          .arg(need.width())
                          .arg(need.height()));
        }
    }
    return faults;
}
