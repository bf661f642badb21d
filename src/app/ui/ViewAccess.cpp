/*
 * Gives screen readers a way into the results list and the thumbnails view by installing an
 * accessibility factory for both classes. The factory wraps each view in TRowsAccess, a container
 * whose children are first one TRowAccess per row the list shows, then the widget's own child
 * interfaces. Row interfaces are made lazily in child() and registered with QAccessible, which
 * gives each an id. They are cached by shown row number and all deleted as soon as the list lays
 * out its rows again or its model resets, changes layout, or gains or loses rows. Each row reads
 * its name, place and state live from its view and the list through a persistent index.
 */
#include "ViewAccess.h"

#include "ResultsGrid.h"
#include "ThumbsView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QWindow>

namespace {

// One row of a view, as long as it stays at its place in the list.
class TRowAccess : public QAccessibleInterface
{
public:
    // The index is taken once, from the list's shown row number at creation; the container drops
    // the interface on any relayout, so the number never goes stale.
    TRowAccess(QAbstractItemView* view, TResultsGrid* list, int row, QAccessible::Role role)
        : FView(view), FList(list), FIndex(list->ShownRow(row)), FRole(role)
    {
    }

    // Turns false once either view is destroyed, because the QPointers go null, or once the item
    // leaves the model; the methods below check it before touching FView or FIndex.
    bool isValid() const override { return FView && FList && FIndex.isValid(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return FView ? FView->window()->windowHandle() : nullptr; }
    // The view's interface, which the factory below makes a TRowsAccess.
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(FView); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return FRole; }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text t) const override
    {
        // Only the name is given; every other text, and the name of an invalid row, is empty.
        if (t != QAccessible::Name || !isValid()) return {};
        // The texts of the row's cells, those shown and those only a reader needs.
        QStringList parts;
        const QAbstractItemModel* model = FIndex.model();
        for (int c = 0; c < model->columnCount(FIndex.parent()); ++c) {
            const QModelIndex cell = FIndex.sibling(FIndex.row(), c);
            // A cell's accessible text wins over its shown text. Blank cells are skipped, so cells
            // "photo.jpg", "" and "2 KB" give "photo.jpg, 2 KB" with no doubled separator.
            QString s = cell.data(Qt::AccessibleTextRole).toString().simplified();
            if (s.isEmpty()) s = cell.data(Qt::DisplayRole).toString().simplified();
            if (!s.isEmpty()) parts << s;
        }
        return parts.join(QStringLiteral(", "));
    }

    QRect rect() const override
    {
        if (!isValid()) return {};
        // visualRect is in viewport coordinates, and it is invalid when the view gives the row no
        // place.
        QRect r = FView->visualRect(FIndex);
        if (!r.isValid()) return {};
        // The list's row spans its columns; a thumbnail is its cell.
        if (FView == FList) r = QRect(0, r.top(), FView->viewport()->width(), r.height());
        // Mapped from the viewport rather than the view, so a header above the viewport is allowed
        // for.
        return QRect(FView->viewport()->mapToGlobal(r.topLeft()), r.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        // Invisible when the view gives the row no place or is itself hidden; offscreen when the
        // row is placed but scrolled out of the viewport.
        const QRect r = FView->visualRect(FIndex);
        if (!r.isValid() || !FView->isVisible())
            s.invisible = true;
        else if (!FView->viewport()->rect().intersects(r))
            s.offscreen = true;
        s.focusable = true;
        s.selectable = (FIndex.flags() & Qt::ItemIsSelectable) != 0;
        if (FView->selectionModel() && FView->selectionModel()->isSelected(FIndex)) s.selected = true;
        // The current row is active even while focus is elsewhere; it is focused only while this
        // view holds focus, which lets a reader follow the cursor.
        if (FView->currentIndex() == FIndex) {
            s.active = true;
            if (FView->hasFocus()) s.focused = true;
        }
        // Top-level rows are the folder headings. Their folding is read from the list even when
        // asked through the thumbnails view, since the list owns the folding.
        if (!FIndex.parent().isValid()) {
            s.expandable = true;
            s.expanded = FList->isExpanded(FIndex);
            s.collapsed = !s.expanded;
        }
        return s;
    }

private:
    QPointer<QAbstractItemView> FView;
    QPointer<TResultsGrid> FList;
    QPersistentModelIndex FIndex;
    QAccessible::Role FRole;
};

// A view whose children are the rows of the list. Row interfaces are made when asked for and dropped
// whenever the list lays its rows out again (or the view goes).
class TRowsAccess : public QAccessibleWidget
{
public:
    TRowsAccess(QAbstractItemView* view, TResultsGrid* list, QAccessible::Role role,
                QAccessible::Role rowRole)
        : QAccessibleWidget(view, role), FView(view), FList(list), FRowRole(rowRole)
    {
        // Each of these signals can change which item sits at a shown row number, so every cached
        // interface keyed by that number is dropped rather than patched.
        auto drop = [this] { DropRows(); };
        QAbstractItemModel* model = list->model();
        // The view is the context object, so the lambda stops running once the view is destroyed.
        FConnections << QObject::connect(list, &TResultsGrid::RowsLaidOut, view, drop)
                     << QObject::connect(model, &QAbstractItemModel::modelReset, view, drop)
                     << QObject::connect(model, &QAbstractItemModel::layoutChanged, view, drop)
                     << QObject::connect(model, &QAbstractItemModel::rowsInserted, view, drop)
                     << QObject::connect(model, &QAbstractItemModel::rowsRemoved, view, drop);
    }
    ~TRowsAccess() override
    {
        // Disconnected here because the view may outlive this interface while the lambda still
        // captures this.
        for (const QMetaObject::Connection& c : std::as_const(FConnections))
            QObject::disconnect(c);
        DropRows();
    }

    // The rows first, then the view's own child widgets (its header, the thumbnails view over the list).
    int RowCount() const { return FList ? FList->ShownRowCount() : 0; }
    int childCount() const override { return RowCount() + QAccessibleWidget::childCount(); }

    QAccessibleInterface* child(int index) const override
    {
        const int rows = RowCount();
        // Indexes past the rows go to the widget's own children: with 120 rows, child(121) is the
        // widget's second child.
        if (index >= rows) return QAccessibleWidget::child(index - rows);
        if (index < 0) return nullptr;
        if (const QAccessible::Id id = FRows.value(index)) return QAccessible::accessibleInterface(id);
        // A cached id is reused, so a reader gets the same interface each time it asks; a new one
        // is registered, which hands its ownership to QAccessible.
        auto* row = new TRowAccess(FView, FList, index, FRowRole);
        FRows.insert(index, QAccessible::registerAccessibleInterface(row));
        return row;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Only cached rows are searched, which is enough because a row interface exists only after
        // child() has made it.
        for (auto it = FRows.cbegin(); it != FRows.cend(); ++it)
            if (QAccessible::accessibleInterface(it.value()) == child) return it.key();
        const int widget = QAccessibleWidget::indexOfChild(child);
        return widget < 0 ? -1 : RowCount() + widget;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        if (!FView || !FList) return nullptr;
        // x and y are global coordinates. The hit index is turned back into the list's shown row,
        // so a thumbnail maps to the same child number as its row in the list.
        const QModelIndex at = FView->indexAt(FView->viewport()->mapFromGlobal(QPoint(x, y)));
        return at.isValid() ? child(FList->ShownRowOf(at)) : nullptr;
    }

    QAccessibleInterface* focusChild() const override
    {
        if (!FView || !FList || !FView->hasFocus()) return nullptr;
        // A negative row means the current index is not shown.
        const int row = FList->ShownRowOf(FView->currentIndex());
        return row >= 0 ? child(row) : nullptr;
    }

private:
    // Const because child() fills the cache from a const method; FRows is mutable for that reason.
    void DropRows() const
    {
        for (const QAccessible::Id id : std::as_const(FRows))
            QAccessible::deleteAccessibleInterface(id);
        FRows.clear();
    }

    QPointer<QAbstractItemView> FView;
    QPointer<TResultsGrid> FList;
    QAccessible::Role FRowRole;
    mutable QHash<int, QAccessible::Id> FRows;
    QList<QMetaObject::Connection> FConnections;
};

// The list is its own source of rows. The thumbnails view takes its rows from the list it shows,
// so both containers have the same children in the same order and differ only in their roles.
QAccessibleInterface* ViewFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("TResultsGrid")) {
        auto* list = static_cast<TResultsGrid*>(object);
        return new TRowsAccess(list, list, QAccessible::Tree, QAccessible::TreeItem);
    }
    if (className == QLatin1String("TThumbsView")) {
        auto* view = static_cast<TThumbsView*>(object);
        return new TRowsAccess(view, view->List(), QAccessible::List, QAccessible::ListItem);
    }
    return nullptr;
}

} // namespace

void InstallViewAccess()
{
    // Later calls return at once, so the factory is installed a single time.
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(ViewFactory);
}
