/*
 * Draws the results model as a grid of thumbnail cells under folder headings, using the list's own
 * model and selection model so the current row and the selection are one across both views.
 * EnsureLayout caches the top of each folder in FGroupY and rebuilds it only when marked dirty or
 * when the column or folder count changes; every rectangle, hit test, scroll range and key move is
 * computed from that cache. Scrolling, resizing and showing call RequestVisible, which merges into
 * one SendWishes per event-loop pass; SendWishes asks the loader for image files that are on
 * screen or near it. OnThumbReady files each result in FImages or FFailed and repaints. Folding is
 * read from and applied to the list, whose RowsLaidOut signal redoes the layout.
 */
#include "ThumbsView.h"

#include "ImageChain.h"
#include "ResultsGrid.h"
#include "ThumbLoader.h"
#include "ThumbsChoice.h"

#include <QAccessible>
#include <QApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMimeDatabase>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace {

// A cell is FPixels plus this on each side: 128 pixels gives a cell 144 wide.
constexpr int CellPad = 8;   // around the picture, each side
constexpr int NameGap = 4;   // between the picture and the name
const char* BrokenIconName = "image-missing";

} // namespace

TThumbsView::TThumbsView(TResultsGrid* list, const QString& cacheRoot, QWidget* parent)
    : QAbstractItemView(parent)
    , FList(list)
    , FModel(list->Model())
    , FLoader(new TThumbLoader(cacheRoot, 0, this))
{
    setObjectName(QStringLiteral("Dbg_Thumbs"));
    // The icon theme of the desktop, or the one installed with the program when none is set.
    if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QLatin1String("hicolor"))
        QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    setModel(FModel);
    // One selection for both views: the list's handlers read it whichever view the user works in.
    QItemSelectionModel* own = selectionModel();
    // setModel made a selection model of its own; the list's takes its place, and the unused one
    // is deleted.
    setSelectionModel(FList->selectionModel());
    delete own;
    setSelectionMode(ExtendedSelection);
    setSelectionBehavior(SelectRows);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(ScrollPerPixel);
    setEditTriggers(NoEditTriggers);
    setMouseTracking(false);
    FImages.setMaxCost(256 << 10); // kilobytes: a bound only, the margin rule keeps far fewer
    FWishTimer.setSingleShot(true);
    // A zero-delay single shot fires once the pending events are handled, so many requests made in
    // one pass lead to a single SendWishes.
    FWishTimer.setInterval(0);
    connect(&FWishTimer, &QTimer::timeout, this, &TThumbsView::SendWishes);
    connect(FLoader, &TThumbLoader::Ready, this, &TThumbsView::OnThumbReady);
    // Any change of rows or of folding only marks the layout dirty; it is rebuilt when next
    // needed.
    connect(FList, &TResultsGrid::RowsLaidOut, this, &TThumbsView::Relayout);
    connect(FModel, &QAbstractItemModel::modelReset, this, &TThumbsView::Relayout);
    connect(FModel, &QAbstractItemModel::layoutChanged, this, &TThumbsView::Relayout);
    connect(FModel, &QAbstractItemModel::rowsInserted, this, &TThumbsView::Relayout);
    connect(FModel, &QAbstractItemModel::rowsRemoved, this, &TThumbsView::Relayout);
    SetThumbPixels(128);
}

TThumbsView::~TThumbsView() = default;

// ---------------------------------------------------------------------------------------------------
// Size and paths

void TThumbsView::SetThumbPixels(int pixels)
{
    pixels = ::StepThumbPixels(pixels, 0);
    // With the same size and no pending relayout there is nothing to redo; a dirty layout still
    // goes through.
    if (pixels == FPixels && !FDirty) return;
    const bool changed = pixels != FPixels;
    FPixels = pixels;
    // The thumbnails of the other size go: they are read again from the cache at this one.
    FImages.clear();
    FFailed.clear();
    const QModelIndex current = currentIndex();
    Relayout();
    // Every cell has moved, so the current cell is centred again.
    if (current.isValid()) scrollTo(current, PositionAtCenter);
    // Only a real change is signalled; ThumbsRun writes the new size to the settings on this
    // signal.
    if (changed) emit ThumbPixelsChanged(FPixels);
}

void TThumbsView::StepThumbPixels(int steps)
{
    SetThumbPixels(::StepThumbPixels(FPixels, steps));
}

QString TThumbsView::FilePath(const QModelIndex& index) const
{
    // Headings and other non-file rows have no path.
    if (FModel->RowKind(index) != TResultsModel::rkFile) return {};
    QString folder = FModel->GroupPath(FModel->GroupOf(index));
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    // For example, folder "/home/a" and file "b.jpg" give "/home/a/b.jpg"; a folder that already
    // ends in "/" gets no second one.
    return folder + FModel->index(index.row(), TResultsModel::ColFile, index.parent()).data().toString();
}

TThumbsView::TCellKind TThumbsView::CellKind(const QModelIndex& index) const
{
    const QString path = FilePath(index);
    // Non-image files show their type icon; image files show the decoded picture, a broken mark
    // once loading failed, or a waiting frame.
    if (path.isEmpty() || !IsImageFile(path)) return tkIcon;
    if (FImages.contains(path)) return tkImage;
    if (FFailed.contains(path)) return tkBroken;
    return tkWaiting;
}

int TThumbsView::PendingCount() const
{
    return FLoader->Pending();
}

// ---------------------------------------------------------------------------------------------------
// Layout

int TThumbsView::CellWidth() const
{
    return FPixels + 2 * CellPad;
}

int TThumbsView::CellHeight() const
{
    // The cell holds the picture, the padding, the gap and one line for the name: 128 pixels with
    // a 16-pixel font line gives 128 + 16 + 4 + 16 = 164.
    return FPixels + 2 * CellPad + NameGap + fontMetrics().height();
}

int TThumbsView::HeadingHeight() const
{
    return fontMetrics().height() + 10;
}

int TThumbsView::Columns() const
{
    // There is at least one column even when the viewport is narrower than a cell; for example,
    // 600 / 144 gives 4 columns.
    return std::max(1, viewport()->width() / CellWidth());
}

bool TThumbsView::GroupOpen(int group) const
{
    // The folding state lives only in the list; this view never stores it.
    return FList->isExpanded(FModel->GroupIndex(group));
}

void TThumbsView::Relayout()
{
    // Only the flag is set here; updateGeometries then rebuilds the layout through EnsureLayout.
    FDirty = true;
    updateGeometries();
    viewport()->update();
    RequestVisible();
}

// It is const but rebuilds the cache, so it can be called from every const geometry method.
void TThumbsView::EnsureLayout() const
{
    const int groups = FModel->GroupCount();
    const int columns = Columns();
    // FGroupY holds one entry per folder plus a final one for the total height, so a change in the
    // folder count also forces a rebuild.
    if (!FDirty && FColumns == columns && FGroupY.size() == size_t(groups) + 1) return;
    FDirty = false;
    FColumns = columns;
    FGroupY.resize(size_t(groups) + 1);
    int y = 0;
    const int head = HeadingHeight();
    const int cell = CellHeight();
    for (int g = 0; g < groups; ++g) {
        FGroupY[size_t(g)] = y;
        y += head;
        // Cell rows are rounded up. For example, 9 files in 4 columns make (9 + 3) / 4 = 3 rows,
        // so a 24-high heading plus 3 × 164 adds 516; a folded folder adds only its heading.
        if (GroupOpen(g)) y += (FModel->GroupFileCount(g) + columns - 1) / columns * cell;
    }
    FGroupY[size_t(groups)] = y;
}

QRect TThumbsView::HeadingRect(int group) const
{
    EnsureLayout();
    return QRect(0, FGroupY[size_t(group)], viewport()->width(), HeadingHeight());
}

QRect TThumbsView::CellRect(int group, int pos) const
{
    EnsureLayout();
    const int row = pos / FColumns;
    const int column = pos % FColumns;
    return QRect(column * CellWidth(), FGroupY[size_t(group)] + HeadingHeight() + row * CellHeight(), CellWidth(),
                 CellHeight());
}

int TThumbsView::GroupAtY(int y) const
{
    EnsureLayout();
    const int groups = FModel->GroupCount();
    // Points above the top, below the last folder, or in an empty model belong to no folder.
    if (groups == 0 || y < 0 || y >= FGroupY[size_t(groups)]) return -1;
    // upper_bound finds the first folder top below y, and the one before it holds y. For example,
    // tops {0, 516} with y = 520 give the end (2), and so folder 1.
    const auto it = std::upper_bound(FGroupY.begin(), FGroupY.begin() + groups, y);
    return int(it - FGroupY.begin()) - 1;
}

void TThumbsView::updateGeometries()
{
    EnsureLayout();
    const int total = FGroupY.empty() ? 0 : FGroupY.back();
    const int page = viewport()->height();
    // The range stops one page short of the total, so the last row can reach the bottom edge and
    // no further; it is 0 when everything fits.
    verticalScrollBar()->setRange(0, std::max(0, total - page));
    verticalScrollBar()->setPageStep(page);
    // One wheel notch or arrow step moves a quarter of a cell, and at least 8 pixels.
    verticalScrollBar()->setSingleStep(std::max(8, CellHeight() / 4));
    QAbstractItemView::updateGeometries();
}

void TThumbsView::resizeEvent(QResizeEvent* event)
{
    QAbstractItemView::resizeEvent(event);
    // A new width can change the column count and a new height changes the page, so the range is
    // redone and the newly visible cells are requested.
    FDirty = true;
    updateGeometries();
    RequestVisible();
}

void TThumbsView::showEvent(QShowEvent* event)
{
    QAbstractItemView::showEvent(event);
    FDirty = true;
    updateGeometries();
    // currentChanged does not scroll while the view is hidden, so the current cell is brought into
    // sight here.
    if (currentIndex().isValid()) scrollTo(currentIndex());
    RequestVisible();
}

int TThumbsView::horizontalOffset() const
{
    // The columns always fit the width, so there is never a horizontal offset.
    return 0;
}

int TThumbsView::verticalOffset() const
{
    return verticalScrollBar()->value();
}

bool TThumbsView::isIndexHidden(const QModelIndex& index) const
{
    const TResultsModel::TRowKind kind = FModel->RowKind(index);
    if (kind == TResultsModel::rkGroup) return false;
    // Headings are always shown, files only while their folder is open, and any other row kind
    // never.
    return kind != TResultsModel::rkFile || !GroupOpen(FModel->GroupOf(index));
}

QRect TThumbsView::visualRect(const QModelIndex& index) const
{
    // Only indexes of the shared model have a place here.
    if (!index.isValid() || index.model() != FModel) return {};
    const TResultsModel::TRowKind kind = FModel->RowKind(index);
    QRect r;
    if (kind == TResultsModel::rkGroup)
        r = HeadingRect(index.row());
    else if (kind == TResultsModel::rkFile && GroupOpen(index.parent().row()))
        r = CellRect(index.parent().row(), index.row());
    else
        return {};
    // The layout is kept in content coordinates; callers get viewport coordinates.
    return r.translated(0, -verticalOffset());
}

QModelIndex TThumbsView::indexAt(const QPoint& point) const
{
    // Only y is moved into content coordinates, because nothing scrolls sideways.
    const int y = point.y() + verticalOffset();
    const int g = GroupAtY(y);
    if (g < 0) return {};
    const QModelIndex group = FModel->GroupIndex(g);
    const int top = FGroupY[size_t(g)] + HeadingHeight();
    // A point above the folder's first cell row is on its heading.
    if (y < top) return group;
    const int column = point.x() / CellWidth();
    // The strip right of the last full column, left over when the width is not a multiple of the
    // cell width, hits nothing.
    if (point.x() < 0 || column >= FColumns) return {};
    const int pos = (y - top) / CellHeight() * FColumns + column;
    // The empty places in a folder's last row hit nothing. For example, with 9 files in 4 columns,
    // row 2 column 1 gives position 9, so no index.
    if (pos >= FModel->GroupFileCount(g)) return {};
    return FModel->index(pos, 0, group);
}

void TThumbsView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    QRect r = visualRect(index);
    if (!r.isValid()) return;
    // A file of its folder's first row brings the folder's heading into sight with it, when both fit.
    if (FModel->RowKind(index) == TResultsModel::rkFile && index.row() < Columns()) {
        const QRect heading = visualRect(index.parent());
        if (heading.isValid() && r.bottom() - heading.top() < viewport()->height()) r.setTop(heading.top());
    }
    const QRect area = viewport()->rect();
    int value = verticalScrollBar()->value();
    // Centre moves the cell to the middle. A cell above the top or taller than the viewport goes
    // to the top, and one below the bottom goes to the bottom; a cell already in sight leaves the
    // value alone.
    if (hint == PositionAtCenter)
        value += r.center().y() - area.center().y();
    else if (hint == PositionAtTop || r.top() < 0 || r.height() > area.height())
        value += r.top();
    else if (hint == PositionAtBottom || r.bottom() > area.bottom())
        value += r.bottom() - area.bottom();
    verticalScrollBar()->setValue(value);
}

void TThumbsView::scrollContentsBy(int dx, int dy)
{
    QAbstractItemView::scrollContentsBy(dx, dy);
    // New cells may have scrolled into sight.
    RequestVisible();
}

// ---------------------------------------------------------------------------------------------------
// Cursor and selection

QModelIndex TThumbsView::FirstStop(int fromGroup, bool forward) const
{
    const int groups = FModel->GroupCount();
    // The loop body returns on its first pass, so only folder fromGroup is looked at. An index out
    // of range gives an empty index, which callers treat as staying put.
    for (int g = fromGroup; g >= 0 && g < groups; g += forward ? 1 : -1) {
        const int files = FModel->GroupFileCount(g);
        const QModelIndex group = FModel->GroupIndex(g);
        // An open folder with files gives its first file going forward and its last going back;
        // otherwise its heading.
        if (GroupOpen(g) && files > 0) return FModel->index(forward ? 0 : files - 1, 0, group);
        return group;
    }
    return {};
}

QModelIndex TThumbsView::StopAfter(const QModelIndex& index, bool forward) const
{
    const TResultsModel::TRowKind kind = FModel->RowKind(index);
    if (kind == TResultsModel::rkGroup) {
        const int g = index.row();
        // Forward from an open, non-empty heading goes into its first file; otherwise the move
        // goes to the neighbouring folder.
        if (forward && GroupOpen(g) && FModel->GroupFileCount(g) > 0) return FModel->index(0, 0, index);
        return FirstStop(g + (forward ? 1 : -1), forward);
    }
    const int g = FModel->GroupOf(index);
    const int pos = index.row() + (forward ? 1 : -1);
    // Inside a folder the move goes file by file in row order.
    if (kind == TResultsModel::rkFile && pos >= 0 && pos < FModel->GroupFileCount(g))
        return FModel->index(pos, 0, index.parent());
    if (!forward && kind == TResultsModel::rkFile) return FirstStop(g - 1, false);
    return FirstStop(g + (forward ? 1 : -1), forward);
}

QModelIndex TThumbsView::VerticalMove(const QModelIndex& index, int rows) const
{
    EnsureLayout();
    if (FModel->RowKind(index) != TResultsModel::rkFile) {
        if (rows > 0) return StopAfter(index, true);
        // Up from a heading: the column of the first cell in the last row of the folder above.
        return FirstStop(index.row() - 1, false);
    }
    const int g = FModel->GroupOf(index);
    const int files = FModel->GroupFileCount(g);
    const int pos = index.row();
    const int column = pos % FColumns;
    // A move of n rows is n × columns positions: with 4 columns, Down from position 6 targets 10.
    const int target = pos + rows * FColumns;
    if (target >= 0 && target < files) return FModel->index(target, 0, index.parent());
    const int lastRowStart = (files - 1) / FColumns * FColumns;
    // Within the folder, a page move stops at its first or last row before it leaves it.
    if (rows > 1 && pos < lastRowStart) return FModel->index(std::min(files - 1, lastRowStart + column), 0, index.parent());
    // A page up from below the first row stops on the same column in the first row.
    if (rows < -1 && pos >= FColumns) return FModel->index(column, 0, index.parent());
    const QModelIndex next = FirstStop(g + (rows > 0 ? 1 : -1), rows > 0);
    // When the neighbouring folder is folded or empty its heading is the stop; when there is no
    // neighbour the cursor stays.
    if (FModel->RowKind(next) != TResultsModel::rkFile) return next.isValid() ? next : index;
    const int ng = FModel->GroupOf(next);
    const int nfiles = FModel->GroupFileCount(ng);
    // Going down, the cursor lands in the same column of the next folder's first row, or on its
    // last file when that row is shorter.
    if (rows > 0) return FModel->index(std::min(column, nfiles - 1), 0, next.parent());
    const int nlast = (nfiles - 1) / FColumns * FColumns;
    // Going up, the cursor lands in the same column of the previous folder's last row, clamped to
    // its last file.
    return FModel->index(std::min(nlast + column, nfiles - 1), 0, next.parent());
}

QModelIndex TThumbsView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    Q_UNUSED(modifiers);
    EnsureLayout();
    QModelIndex current = currentIndex();
    // A folder's footer row has no cell, so the cursor starts from its folder.
    if (current.isValid() && FModel->RowKind(current) == TResultsModel::rkFooter) current = current.parent();
    if (!current.isValid() || isIndexHidden(current)) {
        // A file hidden in a folded folder moves to its heading; with no current row at all, the
        // cursor goes to the first stop.
        if (current.isValid() && FModel->RowKind(current) == TResultsModel::rkFile) return current.parent();
        return FirstStop(0, true);
    }
    // A page is the number of whole cell rows that fit, and at least 1: a viewport 500 high with
    // 164-high cells gives 3.
    const int pageRows = std::max(1, viewport()->height() / CellHeight());
    QModelIndex next;
    switch (action) {
    case MoveRight:
    case MoveNext:
        next = StopAfter(current, true);
        break;
    case MoveLeft:
    case MovePrevious:
        next = StopAfter(current, false);
        break;
    case MoveDown:
        next = VerticalMove(current, 1);
        break;
    case MoveUp:
        next = VerticalMove(current, -1);
        break;
    case MovePageDown:
        next = VerticalMove(current, pageRows);
        break;
    case MovePageUp:
        next = VerticalMove(current, -pageRows);
        break;
    case MoveHome:
        next = FirstStop(0, true);
        break;
    case MoveEnd:
        next = FirstStop(FModel->GroupCount() - 1, false);
        break;
    }
    // When there is nowhere to go, the current row is kept, so the cursor never falls off the
    // grid.
    return next.isValid() ? next : current;
}

void TThumbsView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    EnsureLayout();
    // The rubber band comes in viewport coordinates; the layout works in content coordinates.
    const QRect area = rect.normalized().translated(0, verticalOffset());
    QItemSelection selection;
    const int head = HeadingHeight();
    const int cell = CellHeight();
    const int width = CellWidth();
    // The walk goes folder by folder from the one at the band's top and stops at the first folder
    // that starts below the band.
    for (int g = std::max(0, GroupAtY(area.top())); g >= 0 && g < FModel->GroupCount(); ++g) {
        if (FGroupY[size_t(g)] > area.bottom()) break;
        if (!GroupOpen(g)) continue;
        const int files = FModel->GroupFileCount(g);
        const int top = FGroupY[size_t(g)] + head;
        // A band starting above the cells gives a negative row, which is raised to 0; a band
        // ending above them is skipped below.
        const int firstRow = std::max(0, (area.top() - top) / cell);
        const int lastRow = std::min((files - 1) / FColumns, (area.bottom() - top) / cell);
        const int firstCol = std::max(0, area.left() / width);
        const int lastCol = std::min(FColumns - 1, area.right() / width);
        if (area.bottom() < top || firstCol > lastCol) continue;
        const QModelIndex parent = FModel->GroupIndex(g);
        for (int row = firstRow; row <= lastRow; ++row) {
            const int a = row * FColumns + firstCol;
            // The last row may be short, so its range is cut at the folder's last file. For
            // example, with 4 columns and columns 1 to 2 crossed in row 0, files 1 to 2 are
            // selected.
            const int b = std::min(files - 1, row * FColumns + lastCol);
            if (a <= b)
                selection.select(FModel->index(a, 0, parent), FModel->index(b, TResultsModel::ColCount - 1, parent));
        }
    }
    selectionModel()->select(selection, command);
}

QRegion TThumbsView::visualRegionForSelection(const QItemSelection& selection) const
{
    Q_UNUSED(selection);
    // The whole viewport is repainted on each selection change instead of working out the cells
    // touched.
    return QRegion(viewport()->rect());
}

void TThumbsView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QAbstractItemView::currentChanged(current, previous);
    if (isVisible() && current.isValid()) scrollTo(current);
    if (QAccessible::isActive() && current.isValid() && hasFocus()) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        // The child number is the row as the list shows it, so assistive tools hear the same
        // position in either view.
        focus.setChild(FList->ShownRowOf(current));
        QAccessible::updateAccessibility(&focus);
    }
    // A full repaint also erases the focus frame from the cell that was current before.
    viewport()->update();
}

void TThumbsView::keyboardSearch(const QString& search)
{
    // The list's incremental search on the file name, on the shared current row.
    FList->keyboardSearch(search);
    if (currentIndex().isValid()) scrollTo(currentIndex());
}

// ---------------------------------------------------------------------------------------------------
// Keys and mouse

void TThumbsView::keyPressEvent(QKeyEvent* event)
{
    // Keypad and Shift are dropped, so the keypad's keys and a Shift needed to type + count as no
    // modifier; Shift+F10 is therefore tested on the raw modifiers.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (event->matches(QKeySequence::Copy)) {
        FList->CopySelection();
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_Menu && mods == Qt::NoModifier) ||
        (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
        event->accept();
        // The key is accepted even when no menu opens, so the base class does not act on it.
        if (!Idle() || FModel->FileCount() == 0) return;
        QRect cell = visualRect(currentIndex());
        // When the current cell is missing or off screen, the menu opens at the viewport's
        // top-left corner.
        if (!cell.isValid() || !viewport()->rect().intersects(cell)) cell = QRect(0, 0, 1, 1);
        emit ContextMenuWanted(viewport()->mapToGlobal(cell.center()));
        return;
    }
    // On a folder's heading +, - and * (the keypad's too) open and fold it, as in the list.
    const bool onHeading = FModel->RowKind(currentIndex()) == TResultsModel::rkGroup;
    if (onHeading && mods == Qt::NoModifier &&
        (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Minus || event->key() == Qt::Key_Asterisk)) {
        event->accept();
        if (event->key() == Qt::Key_Minus)
            FList->collapse(currentIndex());
        else
            FList->expand(currentIndex());
        return;
    }
    // Elsewhere + and - change the thumbnails' size; Ctrl + and Ctrl - do everywhere.
    if ((mods == Qt::NoModifier || mods == Qt::ControlModifier) &&
        (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal || event->key() == Qt::Key_Minus)) {
        event->accept();
        StepThumbPixels(event->key() == Qt::Key_Minus ? -1 : 1);
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
        event->accept();
        const QModelIndex current = currentIndex();
        if (FModel->RowKind(current) == TResultsModel::rkGroup) {
            if (GroupOpen(current.row()))
                FList->collapse(current);
            else
                FList->expand(current);
        } else if (FModel->RowKind(current) == TResultsModel::rkFile && Idle()) {
            // Return on a file does what a double click does, through the same signal that
            // ThumbsRun passes to the host.
            emit doubleClicked(current);
        }
        return;
    }
    QAbstractItemView::keyPressEvent(event);
}

void TThumbsView::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        event->accept();
        const int delta = event->angleDelta().y();
        // One step per wheel event, whatever the size of the delta.
        if (delta != 0) StepThumbPixels(delta > 0 ? 1 : -1);
        return;
    }
    QAbstractItemView::wheelEvent(event);
}

void TThumbsView::mousePressEvent(QMouseEvent* event)
{
    // The hit is taken before the base handler, which may move the current row and scroll.
    const QModelIndex hit = indexAt(event->position().toPoint());
    QAbstractItemView::mousePressEvent(event);
    // A click on a folder's heading opens or folds it, as its mark does in the list.
    if (event->button() == Qt::LeftButton && FModel->RowKind(hit) == TResultsModel::rkGroup &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))) {
        if (GroupOpen(hit.row()))
            FList->collapse(hit);
        else
            FList->expand(hit);
    }
}

void TThumbsView::mouseReleaseEvent(QMouseEvent* event)
{
    QAbstractItemView::mouseReleaseEvent(event);
    // The menu opens on release, at the pointer, only when idle and with files listed.
    if (event->button() == Qt::RightButton && Idle() && FModel->FileCount() > 0)
        emit ContextMenuWanted(event->globalPosition().toPoint());
}

void TThumbsView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex hit = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && FModel->RowKind(hit) == TResultsModel::rkFile && Idle()) {
        event->accept();
        emit doubleClicked(hit);
        return;
    }
    // Other double clicks are accepted without the base handler, so no doubleClicked is sent for
    // headings, empty places or a busy state.
    event->accept();
}

// ---------------------------------------------------------------------------------------------------
// Thumbnails

void TThumbsView::RequestVisible()
{
    // While the timer runs, further requests just merge into the pending one.
    if (!FWishTimer.isActive()) FWishTimer.start();
}

void TThumbsView::SendWishes()
{
    // A hidden view asks for nothing; showEvent requests again when it appears.
    if (!isVisible()) return;
    EnsureLayout();
    const int top = verticalOffset();
    const int height = viewport()->height();
    // Rows on screen first (top to bottom), then a screen below, then a screen above.
    const std::pair<int, int> bands[] = {{top, top + height}, {top + height, top + 2 * height},
                                         {top - height, top}};
    QStringList wanted;
    QSet<QString> keep;
    const int head = HeadingHeight();
    const int cell = CellHeight();
    for (const auto& [from, to] : bands) {
        // Near the top, the band above ends at or above 0 and is skipped, and a band starting
        // above 0 is searched from 0.
        if (to <= 0) continue;
        for (int g = std::max(0, GroupAtY(std::max(0, from))); g >= 0 && g < FModel->GroupCount(); ++g) {
            if (FGroupY[size_t(g)] >= to) break;
            if (!GroupOpen(g)) continue;
            const int files = FModel->GroupFileCount(g);
            const int start = FGroupY[size_t(g)] + head;
            const int firstRow = std::max(0, (from - start) / cell);
            const QModelIndex parent = FModel->GroupIndex(g);
            for (int row = firstRow; start + row * cell < to && row * FColumns < files; ++row) {
                // The first row is rounded down from the band's start, so a row that ends at or
                // before the band's start is passed over.
                if (start + (row + 1) * cell <= from) continue;
                for (int pos = row * FColumns; pos < std::min(files, (row + 1) * FColumns); ++pos) {
                    const QString path = FilePath(FModel->index(pos, 0, parent));
                    // keep also stops a path from being asked twice, so the order stays on-screen
                    // rows first, then below, then above.
                    if (keep.contains(path) || !IsImageFile(path)) continue;
                    keep.insert(path);
                    if (!FImages.contains(path) && !FFailed.contains(path)) wanted << path;
                }
            }
        }
    }
    // Only what is on screen or within the margin stays decoded.
    for (const QString& key : FImages.keys())
        if (!keep.contains(key)) FImages.remove(key);
    FLastWanted = wanted;
    FLoader->Want(wanted, FPixels);
    // Nothing to fetch and nothing pending means every visible cell is final.
    if (wanted.isEmpty() && FLoader->Pending() == 0) emit ThumbsSettled();
}

void TThumbsView::OnThumbReady(const QString& file, int pixels, const QImage& image)
{
    // Results made for a size that has since changed are dropped.
    if (pixels != FPixels) return;
    if (image.isNull())
        FFailed.insert(file);
    else
        FImages.insert(file, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes() >> 10));
    viewport()->update();
    // Failed results count toward settling too, since FFailed also ends the wait.
    if (FLoader->Pending() == 0) emit ThumbsSettled();
}

QIcon TThumbsView::TypeIcon(const QString& fileName) const
{
    static const QMimeDatabase db;
    // By the name alone: opening every file of a large list to look inside would be slow.
    const QMimeType type = db.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    // Icons are cached by type name, so the theme is searched once per type.
    const auto found = FIcons.constFind(type.name());
    if (found != FIcons.constEnd()) return *found;
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull()) icon = QIcon::fromTheme(type.genericIconName());
    if (icon.isNull()) icon = style()->standardIcon(QStyle::SP_FileIcon);
    FIcons.insert(type.name(), icon);
    return icon;
}

// ---------------------------------------------------------------------------------------------------
// Painting

void TThumbsView::PaintHeading(QPainter& p, int group, const QRect& rect) const
{
    // The fill leaves one pixel at the top and bottom, so neighbouring headings stay apart.
    p.fillRect(rect.adjusted(0, 1, 0, -1), FModel->Colors().GroupRow);
    const bool open = GroupOpen(group);
    // The folding mark: a triangle pointing right (folded) or down (open).
    const int cx = rect.left() + 10, cy = rect.center().y();
    QPolygon mark;
    if (open)
        mark << QPoint(cx - 4, cy - 2) << QPoint(cx + 4, cy - 2) << QPoint(cx, cy + 3);
    else
        mark << QPoint(cx - 2, cy - 4) << QPoint(cx + 3, cy) << QPoint(cx - 2, cy + 4);
    p.setPen(Qt::NoPen);
    p.setBrush(palette().color(QPalette::Text));
    p.drawPolygon(mark);
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(palette().color(QPalette::Text));
    const QString text = FModel->GroupPath(group) + QStringLiteral("   ") +
                         TResultsModel::FolderFooterText(FModel->GroupFileCount(group));
    // The text starts after the folding mark and is cut in the middle, so both the start and the
    // end of the path stay readable.
    const QRect textRect = rect.adjusted(22, 0, -4, 0);
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(bold).elidedText(text, Qt::ElideMiddle, textRect.width()));
    // The plain font is restored for the cells painted next.
    p.setFont(font());
}

void TThumbsView::PaintCell(QPainter& p, const QModelIndex& index, const QRect& rect) const
{
    const bool selected = selectionModel() && selectionModel()->isSelected(index);
    // The selection fill and the focus frame sit 2 pixels inside the cell, so neighbouring cells
    // stay apart.
    const QRect inner = rect.adjusted(2, 2, -2, -2);
    if (selected) p.fillRect(inner, palette().color(QPalette::Highlight).lighter(150));
    const QRect picture(rect.left() + CellPad, rect.top() + CellPad, FPixels, FPixels);
    const QString path = FilePath(index);
    switch (CellKind(index)) {
    case tkImage: {
        const QImage* image = FImages.object(path);
        if (image) {
            // The image is fitted in the square keeping its shape but never enlarged: 400×300 in
            // 128 becomes 128×96, and 64×48 stays 64×48.
            const QSize size = image->size().scaled(picture.size(), Qt::KeepAspectRatio).boundedTo(image->size());
            QRect target(QPoint(), size);
            target.moveCenter(picture.center());
            p.drawImage(target, *image);
        }
        break;
    }
    case tkWaiting:
        p.setPen(QPen(palette().color(QPalette::Mid), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        // The waiting frame is inset by an eighth on each side: at 128 pixels it is a 96 square.
        p.drawRect(picture.adjusted(FPixels / 8, FPixels / 8, -FPixels / 8, -FPixels / 8));
        break;
    case tkBroken:
    case tkIcon: {
        QIcon icon = CellKind(index) == tkBroken ? QIcon::fromTheme(QLatin1String(BrokenIconName))
                                                 : TypeIcon(path);
        if (icon.isNull()) icon = style()->standardIcon(QStyle::SP_MessageBoxWarning);
        // The icon is half the picture, but no less than 48 and no more than the picture: 128
        // gives 64, 64 gives 48 and 32 gives 32.
        const int side = std::min(FPixels, std::max(48, FPixels / 2));
        QRect target(0, 0, side, side);
        target.moveCenter(picture.center());
        icon.paint(&p, target);
        break;
    }
    }
    // picture.bottom() is its last pixel row, so the name starts NameGap below the picture.
    const QRect nameRect(rect.left() + 2, picture.bottom() + 1 + NameGap, rect.width() - 4, fontMetrics().height());
    const QString name = FModel->index(index.row(), TResultsModel::ColFile, index.parent()).data().toString();
    p.setPen(palette().color(QPalette::Text));
    p.drawText(nameRect, Qt::AlignHCenter | Qt::AlignVCenter,
               fontMetrics().elidedText(name, Qt::ElideMiddle, nameRect.width()));
    // The dashed frame marks the current cell only while this view has the focus.
    if (index == currentIndex() && hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(inner.adjusted(0, 0, -1, -1));
    }
}

void TThumbsView::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), palette().color(QPalette::Base));
    EnsureLayout();
    const int top = verticalOffset();
    const int bottom = top + viewport()->height();
    const int head = HeadingHeight();
    const int cell = CellHeight();
    // After this translation, the painting below uses content coordinates, the same ones the
    // layout uses.
    p.translate(0, -top);
    for (int g = std::max(0, GroupAtY(top)); g >= 0 && g < FModel->GroupCount(); ++g) {
        if (FGroupY[size_t(g)] >= bottom) break;
        PaintHeading(p, g, HeadingRect(g));
        if (!GroupOpen(g)) continue;
        const int files = FModel->GroupFileCount(g);
        const int start = FGroupY[size_t(g)] + head;
        // Rows and folders are walked as in SendWishes, drawing only from the first visible row
        // down to the viewport's bottom.
        const int firstRow = std::max(0, (top - start) / cell);
        const QModelIndex parent = FModel->GroupIndex(g);
        for (int row = firstRow; start + row * cell < bottom && row * FColumns < files; ++row)
            for (int pos = row * FColumns; pos < std::min(files, (row + 1) * FColumns); ++pos)
                PaintCell(p, FModel->index(pos, 0, parent), CellRect(g, pos));
    }
    if (FModel->GroupCount() == 0 && FList->ShowsNoMatchNote()) {
        // The note is placed in the viewport, so the scroll translation is undone first.
        p.resetTransform();
        p.setPen(palette().color(QPalette::Text));
        p.drawText(viewport()->rect().adjusted(8, 8, -8, -8), Qt::AlignTop | Qt::AlignHCenter | Qt::TextWordWrap,
                   FList->NoMatchNoteText());
    }
}
