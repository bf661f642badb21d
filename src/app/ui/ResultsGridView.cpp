// How the results grid lays out, paints and scrolls its rows, and how the mouse, the cursor keys and the
// selection find them. A row number counts the rows shown from the top of the list; the rows of a folder
// follow from its position alone (its heading, then its files and its totals row when it is open), so the
// grid keeps one number per folder and nothing per row.
#include "ResultsGrid.h"
#include "ResultsLook_p.h"
#include "WinTools.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyleOptionFocusRect>

#include <algorithm>

using namespace ResultsLook;

namespace {
constexpr int Indent = 16; // the folding mark's column; files are set in by two of them
} // namespace

int TResultsGrid::indentation() const
{
    return Indent;
}

// ---------------------------------------------------------------------------------------------------
// Rows

void TResultsGrid::InvalidateRows()
{
    FRowsDirty = true;
    FRowHeight = 0;
}

void TResultsGrid::Relayout()
{
    InvalidateRows();
    updateGeometries();
    viewport()->update();
    emit RowsLaidOut();
}

void TResultsGrid::EnsureRows() const
{
    const int groups = FModel->GroupCount();
    if (!FRowsDirty && FRowStart.size() == size_t(groups) + 1) return;
    FRowsDirty = false;
    // A folder the grid has not heard of yet (its signal is still on the way) counts as folded.
    if (FOpen.size() != size_t(groups)) FOpen.resize(size_t(groups), 0);
    FRowStart.resize(size_t(groups) + 1);
    int row = 0;
    for (int g = 0; g < groups; ++g) {
        FRowStart[size_t(g)] = row;
        row += 1 + (FOpen[size_t(g)] ? FModel->GroupFileCount(g) + 1 : 0);
    }
    FRowStart[size_t(groups)] = row;
}

int TResultsGrid::RowHeightPx() const
{
    if (FRowHeight > 0) return FRowHeight;
    // Every row has the height of the tallest cell of the first folder's heading and first file.
    int h = 0;
    if (FModel->GroupCount() > 0) {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        const QModelIndex group = FModel->GroupIndex(0);
        for (const QModelIndex& row : {group, FModel->index(0, 0, group)})
            for (int c = 0; row.isValid() && c < TResultsModel::ColCount; ++c) {
                const QModelIndex cell = row.siblingAtColumn(c);
                h = std::max(h, itemDelegateForIndex(cell)->sizeHint(option, cell).height());
            }
    }
    FRowHeight = h > 0 ? h : RowHeight();
    return FRowHeight;
}

int TResultsGrid::RowTotal() const
{
    EnsureRows();
    return FRowStart.back();
}

int TResultsGrid::VisualRow(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != FModel) return -1;
    EnsureRows();
    const QModelIndex parent = index.parent();
    if (!parent.isValid()) return index.row() < FModel->GroupCount() ? FRowStart[size_t(index.row())] : -1;
    const int g = parent.row();
    if (g >= FModel->GroupCount() || !FOpen[size_t(g)]) return -1;
    return FRowStart[size_t(g)] + 1 + index.row();
}

int TResultsGrid::GroupOfRow(int row) const
{
    const auto groupsEnd = FRowStart.end() - 1;
    return int(std::upper_bound(FRowStart.begin(), groupsEnd, row) - FRowStart.begin()) - 1;
}

QModelIndex TResultsGrid::IndexOfRow(int row, int column) const
{
    if (row < 0 || row >= RowTotal()) return {};
    const int g = GroupOfRow(row);
    const int offset = row - FRowStart[size_t(g)];
    const QModelIndex heading = FModel->GroupIndex(g, column);
    return offset == 0 ? heading : FModel->index(offset - 1, column, FModel->GroupIndex(g));
}

// ---------------------------------------------------------------------------------------------------
// Folding

bool TResultsGrid::isExpanded(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != FModel || index.parent().isValid()) return false;
    const int g = index.row();
    return g < FModel->GroupCount() && size_t(g) < FOpen.size() && FOpen[size_t(g)];
}

void TResultsGrid::SetOpen(int group, bool open)
{
    EnsureRows();
    if (group < 0 || group >= FModel->GroupCount() || bool(FOpen[size_t(group)]) == open) return;
    FOpen[size_t(group)] = open;
    Relayout();
}

void TResultsGrid::expand(const QModelIndex& index)
{
    if (IsGroupRow(index)) SetOpen(index.row(), true);
}

void TResultsGrid::collapse(const QModelIndex& index)
{
    if (IsGroupRow(index)) SetOpen(index.row(), false);
}

void TResultsGrid::expandAll()
{
    FOpen.assign(size_t(FModel->GroupCount()), 1);
    Relayout();
}

void TResultsGrid::collapseAll()
{
    FOpen.assign(size_t(FModel->GroupCount()), 0);
    Relayout();
}

QModelIndex TResultsGrid::indexBelow(const QModelIndex& index) const
{
    const int row = VisualRow(index);
    return row < 0 ? QModelIndex() : IndexOfRow(row + 1, index.column());
}

QModelIndex TResultsGrid::indexAbove(const QModelIndex& index) const
{
    const int row = VisualRow(index);
    return row < 0 ? QModelIndex() : IndexOfRow(row - 1, index.column());
}

// ---------------------------------------------------------------------------------------------------
// The model's changes

void TResultsGrid::reset()
{
    // A new structure: every folder folded, as in a tree view (the caller opens what it wants).
    QAbstractItemView::reset();
    FOpen.assign(size_t(FModel->GroupCount()), 0);
    InvalidateRows();
    updateGeometries();
    emit RowsLaidOut();
}

void TResultsGrid::doItemsLayout()
{
    InvalidateRows();
    QAbstractItemView::doItemsLayout();
}

void TResultsGrid::rowsInserted(const QModelIndex& parent, int start, int end)
{
    // A new folder comes folded. (Should the folders have been counted again already, the vector is left
    // to be fitted to them.)
    const size_t count = end >= start ? size_t(end - start + 1) : 0;
    if (!parent.isValid() && start >= 0 && size_t(start) <= FOpen.size() &&
        FOpen.size() + count == size_t(FModel->GroupCount()))
        FOpen.insert(FOpen.begin() + start, count, 0);
    QAbstractItemView::rowsInserted(parent, start, end);
    Relayout();
}

void TResultsGrid::OnRowsRemoved(const QModelIndex& parent, int start, int end)
{
    const size_t count = end >= start ? size_t(end - start + 1) : 0;
    if (!parent.isValid() && start >= 0 && size_t(end) < FOpen.size() &&
        FOpen.size() == size_t(FModel->GroupCount()) + count)
        FOpen.erase(FOpen.begin() + start, FOpen.begin() + end + 1);
    Relayout();
}

// ---------------------------------------------------------------------------------------------------
// Geometry and scrolling

int TResultsGrid::horizontalOffset() const
{
    return horizontalScrollBar()->value();
}

int TResultsGrid::verticalOffset() const
{
    return verticalScrollBar()->value() * RowHeightPx();
}

bool TResultsGrid::isIndexHidden(const QModelIndex&) const
{
    return false; // a file in a folded folder is not shown, but it is not hidden either (as in a tree)
}

void TResultsGrid::updateGeometries()
{
    // Placing the header may have it announce new geometries, which come back here.
    if (FInGeometries) return;
    const QScopedValueRollback<bool> guard(FInGeometries, true);
    const int headerHeight = FHeader->isHidden() ? 0 : FHeader->sizeHint().height();
    const int footerHeight = FFooter ? FFooter->sizeHint().height() : 0;
    setViewportMargins(0, headerHeight, 0, footerHeight);
    const QRect vp = viewport()->geometry();
    FHeader->setGeometry(vp.left(), vp.top() - headerHeight, vp.width(), headerHeight);
    QMetaObject::invokeMethod(FHeader, "updateGeometries");

    const int rowHeight = RowHeightPx();
    const int shown = std::max(1, vp.height() / rowHeight);
    QScrollBar* v = verticalScrollBar();
    v->setSingleStep(1);
    v->setPageStep(shown);
    v->setRange(0, std::max(0, RowTotal() - shown));
    QScrollBar* h = horizontalScrollBar();
    h->setSingleStep(20);
    h->setPageStep(vp.width());
    h->setRange(0, std::max(0, FHeader->length() - vp.width()));

    QAbstractItemView::updateGeometries();
    PlaceFooter();
}

void TResultsGrid::scrollContentsBy(int dx, int dy)
{
    Q_UNUSED(dy);
    if (dx != 0) FHeader->setOffset(horizontalScrollBar()->value());
    // The whole area again: the focus frame is painted over the rows.
    viewport()->update();
    if (dx != 0 && FFooter) FFooter->update();
}

QRect TResultsGrid::visualRect(const QModelIndex& index) const
{
    const int row = VisualRow(index);
    const int c = index.column();
    if (row < 0 || c < 0 || c >= TResultsModel::ColCount || FHeader->isSectionHidden(c)) return {};
    int x = FHeader->sectionViewportPosition(c);
    int w = FHeader->sectionSize(c);
    if (c == 0) {
        // Set in past the folding marks: a heading by one, a file or totals row by two.
        const int in = Indent * (index.parent().isValid() ? 2 : 1);
        x += in;
        w = std::max(0, w - in);
    }
    const int h = RowHeightPx();
    return {x, (row - verticalScrollBar()->value()) * h, w, h};
}

QModelIndex TResultsGrid::indexAt(const QPoint& point) const
{
    if (point.y() < 0) return {};
    const int column = FHeader->logicalIndexAt(point.x());
    if (column < 0) return {};
    return IndexOfRow(verticalScrollBar()->value() + point.y() / RowHeightPx(), column);
}

void TResultsGrid::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid() || index.model() != FModel) return;
    // A file of a folded folder: the folder opens, as in a tree.
    const QModelIndex parent = index.parent();
    if (parent.isValid() && state() == NoState && !isExpanded(parent)) expand(parent);
    const int row = VisualRow(index);
    if (row < 0) return;
    QScrollBar* v = verticalScrollBar();
    const int shown = std::max(1, viewport()->height() / RowHeightPx());
    const int top = v->value();
    switch (hint) {
    case PositionAtTop:
        v->setValue(row);
        break;
    case PositionAtBottom:
        v->setValue(row - shown + 1);
        break;
    case PositionAtCenter:
        v->setValue(row - shown / 2);
        break;
    case EnsureVisible:
        if (row < top)
            v->setValue(row);
        else if (row >= top + shown)
            v->setValue(row - shown + 1);
        break;
    }
    // Sideways, the cell's column comes into sight.
    const int c = std::clamp(index.column(), 0, TResultsModel::ColCount - 1);
    const int left = FHeader->sectionPosition(c);
    const int width = FHeader->sectionSize(c);
    const int room = viewport()->width();
    QScrollBar* h = horizontalScrollBar();
    if (left < h->value() || width > room)
        h->setValue(left);
    else if (left + width > h->value() + room)
        h->setValue(left + width - room);
}

// ---------------------------------------------------------------------------------------------------
// Cursor, mouse and selection

QModelIndex TResultsGrid::TreeMove(CursorAction action)
{
    const QModelIndex current = currentIndex();
    const int total = RowTotal();
    if (total == 0) return {};
    if (!current.isValid()) return IndexOfRow(0);
    int row = VisualRow(current);
    if (row < 0) row = VisualRow(current.parent()); // in a folded folder: from its heading
    const QModelIndex here = IndexOfRow(row, current.column());
    const int page = std::max(1, viewport()->height() / RowHeightPx());
    // Where there is no folder to go into or out of, the list moves sideways by a step.
    const auto sideways = [this](int steps) {
        QScrollBar* h = horizontalScrollBar();
        h->setValue(h->value() + steps * h->singleStep());
    };
    switch (action) {
    case MoveUp:
    case MovePrevious:
        return IndexOfRow(std::max(0, row - 1), current.column());
    case MoveDown:
    case MoveNext:
        return IndexOfRow(std::min(total - 1, row + 1), current.column());
    case MovePageUp:
        return IndexOfRow(std::max(0, row - page), current.column());
    case MovePageDown:
        return IndexOfRow(std::min(total - 1, row + page), current.column());
    case MoveHome:
        return IndexOfRow(0, current.column());
    case MoveEnd:
        return IndexOfRow(total - 1, current.column());
    case MoveLeft:
        // An open heading folds; a file or totals row goes up to its heading; a folded heading has
        // nowhere to go, and the list moves sideways instead.
        if (IsGroupRow(here)) {
            if (isExpanded(here))
                collapse(here);
            else
                sideways(-1);
            return here;
        }
        return here.parent().isValid() ? here.parent().siblingAtColumn(current.column()) : here;
    case MoveRight:
        // A folded heading opens; an open one goes down to its first row; from a file or totals row the
        // list moves sideways.
        if (IsGroupRow(here)) {
            if (!isExpanded(here)) {
                expand(here);
                return here;
            }
            return IndexOfRow(row + 1, current.column());
        }
        sideways(1);
        return here;
    }
    return here;
}

bool TResultsGrid::OnBranch(const QPoint& pos) const
{
    const QModelIndex index = indexAt(pos);
    if (!IsGroupRow(index)) return false;
    const int x = pos.x() - FHeader->sectionViewportPosition(0);
    return x >= 0 && x < Indent;
}

void TResultsGrid::mousePressEvent(QMouseEvent* event)
{
    // The folding mark of a heading opens or folds its folder, and leaves the selection alone.
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton && OnBranch(pos)) {
        const QModelIndex group = indexAt(pos).siblingAtColumn(0);
        SetOpen(group.row(), !isExpanded(group));
        event->accept();
        return;
    }
    QAbstractItemView::mousePressEvent(event);
}

void TResultsGrid::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    if (!selectionModel()) return;
    const int total = RowTotal();
    const QRect r = rect.normalized();
    const int h = RowHeightPx();
    const auto rowAt = [&](int y) {
        const int shift = y >= 0 ? y / h : -((-y + h - 1) / h);
        return verticalScrollBar()->value() + shift;
    };
    const int top = std::max(0, rowAt(r.top()));
    const int bottom = std::min(total - 1, rowAt(r.bottom()));
    // The file rows from the top row to the bottom row, a range per folder; headings and totals rows
    // are never selected.
    QItemSelection selection;
    if (top <= bottom) {
        for (int g = GroupOfRow(top); g < FModel->GroupCount() && FRowStart[size_t(g)] <= bottom; ++g) {
            if (!FOpen[size_t(g)]) continue;
            const int firstFile = FRowStart[size_t(g)] + 1;
            const int from = std::max(top, firstFile) - firstFile;
            const int to = std::min(bottom, firstFile + FModel->GroupFileCount(g) - 1) - firstFile;
            if (from > to) continue;
            const QModelIndex parent = FModel->GroupIndex(g);
            selection.append(QItemSelectionRange(FModel->index(from, 0, parent),
                                                 FModel->index(to, TResultsModel::ColCount - 1, parent)));
        }
    }
    selectionModel()->select(selection, command);
}

// ---------------------------------------------------------------------------------------------------
// Painting

void TResultsGrid::PaintBranch(QPainter* painter, const QRect& rect, bool open) const
{
    QStyleOption option;
    option.initFrom(this);
    option.rect = rect;
    option.state =
        QStyle::State_Item | QStyle::State_Children | (open ? QStyle::State_Open : QStyle::State_None);
    if (isEnabled()) option.state |= QStyle::State_Enabled;
    style()->drawPrimitive(QStyle::PE_IndicatorBranch, &option, painter, this);
}

void TResultsGrid::PaintGroupRow(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    // The whole row in the group colour, the folder written across the columns.
    const QRect row(0, option.rect.y(), viewport()->width(), option.rect.height());
    painter->fillRect(row, FModel->Colors().GroupRow);
    const int left = FHeader->sectionViewportPosition(0);
    PaintBranch(painter, QRect(left, row.y(), Indent, row.height()), isExpanded(index));
    painter->save();
    painter->setFont(GroupFont());
    painter->setPen(DarkBlue);
    QRect text(left + Indent + 2, row.y(), row.right() - 4 - (left + Indent + 2), row.height());
    const QString path = FModel->data(index).toString();
    const QFontMetrics fm = painter->fontMetrics();
    // A folded folder shows its totals on its heading: its count after the folder, its size in the
    // size column. The folder then gives way in its middle, so that its own name stays in sight.
    const QStringList totals = FoldedTotals(index);
    if (!totals.isEmpty()) {
        const int sizeLeft = FHeader->sectionViewportPosition(TResultsModel::ColSize);
        painter->drawText(
            QRect(sizeLeft, row.y(), FHeader->sectionSize(TResultsModel::ColSize) - 4, row.height()),
            Qt::AlignRight | Qt::AlignVCenter, totals[1]);
        const QString count = QStringLiteral("   ") + totals[0];
        text.setRight(std::max(text.left(), sizeLeft - 6));
        const QString shown =
            fm.elidedText(path, Qt::ElideMiddle, std::max(0, text.width() - fm.horizontalAdvance(count)));
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                          fm.elidedText(shown + count, Qt::ElideRight, text.width()));
    } else {
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                          fm.elidedText(path, Qt::ElideRight, text.width()));
    }
    painter->setPen(GridLine);
    painter->drawLine(row.left(), row.bottom(), row.right(), row.bottom());
    painter->restore();
}

void TResultsGrid::PaintRow(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const
{
    const QItemSelectionModel* sm = selectionModel();
    const bool selected = sm && sm->isSelected(index);
    const QModelIndex current = currentIndex();
    const bool focused = hasFocus() && current.row() == index.row() && current.parent() == index.parent();
    const QPalette::ColorGroup cg = !isEnabled()       ? QPalette::Disabled
                                    : isActiveWindow() ? QPalette::Active
                                                       : QPalette::Inactive;
    const int y = option.rect.y();
    const int h = option.rect.height();
    const int rowLeft = FHeader->sectionViewportPosition(0);
    // The folding marks' columns before the first cell: the selection's colour when the row is selected.
    if (selected)
        painter->fillRect(QRect(rowLeft, y, 2 * Indent, h), option.palette.brush(cg, QPalette::Highlight));
    for (int c = 0; c < TResultsModel::ColCount; ++c) {
        if (FHeader->isSectionHidden(c)) continue;
        QStyleOptionViewItem cell = option;
        int x = FHeader->sectionViewportPosition(c);
        int w = FHeader->sectionSize(c);
        if (c == 0) {
            x += 2 * Indent;
            w -= 2 * Indent;
        }
        cell.rect = QRect(x, y, std::max(0, w), h);
        if (selected) cell.state |= QStyle::State_Selected;
        cell.state &= ~QStyle::State_HasFocus; // one frame round the row, below
        cell.viewItemPosition = c == 0                             ? QStyleOptionViewItem::Beginning
                                : c == TResultsModel::ColCount - 1 ? QStyleOptionViewItem::End
                                                                   : QStyleOptionViewItem::Middle;
        const QModelIndex at = index.siblingAtColumn(c);
        itemDelegateForIndex(at)->paint(painter, cell, at);
    }
    if (focused) {
        // One focus frame round the whole row.
        QStyleOptionFocusRect frame;
        frame.QStyleOption::operator=(option);
        frame.state |= QStyle::State_KeyboardFocusChange;
        frame.backgroundColor = option.palette.color(cg, selected ? QPalette::Highlight : QPalette::Base);
        frame.rect = QRect(rowLeft, y, FHeader->length(), h);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, painter, this);
    }
    painter->save();
    painter->setPen(GridLine);
    painter->drawLine(rowLeft, y + h - 1, viewport()->width(), y + h - 1);
    for (int c = 0; c < TResultsModel::ColCount; ++c) {
        const int x = FHeader->sectionViewportPosition(c) + FHeader->sectionSize(c) - 1;
        painter->drawLine(x, y, x, y + h - 1);
    }
    painter->restore();
}

void TResultsGrid::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const int total = RowTotal();
    const int h = RowHeightPx();
    const int top = verticalScrollBar()->value();
    const QRect area = event->rect();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.state |= QStyle::State_Enabled;
    if (isActiveWindow()) option.state |= QStyle::State_Active;
    const int first = top + std::max(0, area.top()) / h;
    const int last = std::min(total - 1, top + std::max(0, area.bottom()) / h);
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = IndexOfRow(row);
        option.rect = QRect(0, (row - top) * h, viewport()->width(), h);
        if (IsGroupRow(index))
            PaintGroupRow(&painter, option, index);
        else
            PaintRow(&painter, option, index);
    }
    painter.end();
    if (ShowsNoMatchNote()) {
        QPainter p(viewport());
        p.setPen(palette().color(QPalette::PlaceholderText));
        p.drawText(viewport()->rect().adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap,
                   NoMatchNoteText());
    }
    PaintFocusFrame(this);
}
