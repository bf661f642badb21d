#include "RowHeights.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>

namespace {
constexpr int RowMargin = 2; // above and below the line

// The view's delegate with a floor under its row heights.
class TFontRowDelegate : public QStyledItemDelegate
{
public:
    TFontRowDelegate(int minimumHeight, QObject* parent)
        : QStyledItemDelegate(parent), FMinimum(minimumHeight)
    {
        setObjectName(QStringLiteral("FontRowDelegate"));
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index); // takes the item's font from the model
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(std::max({size.height(), FontRowHeight(opt.font), FMinimum}));
        return size;
    }

private:
    int FMinimum;
};
} // namespace

int FontRowHeight(const QFont& font)
{
    const QFontMetricsF metrics(font);
    // Line spacing holds the ascent, the descent and the leading; rounded up so no pixel row is lost.
    return int(std::ceil(metrics.lineSpacing())) + 2 * RowMargin;
}

void FitRowsToFont(QAbstractItemView* view, int minimumHeight)
{
    if (!view) return;
    // A font change of the view lays its items out again, asking the delegate anew.
    view->setItemDelegate(new TFontRowDelegate(minimumHeight, view));
}
