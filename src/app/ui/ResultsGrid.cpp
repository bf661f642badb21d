/*
 * Implements the results list: an item view of folders that fold open and shut, where each folder
 * holds file rows and a final footer row, plus a footer strip painted under the viewport and a key
 * dispatcher used by the window. Selection, sorting, copying and incremental search work in table
 * rows and are mapped to and from model indexes through the view model. A model reset is bracketed
 * by RememberBeforeReset and RestoreAfterReset. These carry the folded folders (by path) and the
 * focused record (by record id) across the reset. The constructor wires model signals so that the
 * footer, the size column width and the selected count follow every change.
 */
#include "ResultsGrid.h"
#include "ResultsLook_p.h"

#include "ResultTable.h"
#include "WinTools.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>

using namespace ResultsLook;

namespace {

// The header of the list: a caption shown in bold gives way with "..." as a normal one does (the style
// cuts texts to the widget's own, regular font).
class TGridHeader : public QHeaderView
{
public:
    explicit TGridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}
    // The caption as the section shows it.
    QString ShownText(int logicalIndex) const
    {
        QStyleOptionHeader option;
        // Builds the option as painting does, so a bold caption comes back already elided by the
        // override below.
        initStyleOption(&option);
        initStyleOptionForIndex(&option, logicalIndex);
        return option.text;
    }

protected:
    // After the base fills the option, a bold font from the model's FontRole replaces the text
    // with one elided by the bold metrics. The room is the section width minus one margin on each
    // side, and also minus the sort mark and one more margin while an indicator shows. For
    // example, a 120 px section with 4 px margins leaves 112 px, or 112 - 16 - 4 = 92 px with a 16
    // px mark.
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override
    {
        QHeaderView::initStyleOptionForIndex(option, logicalIndex);
        const QVariant font =
            model() ? model()->headerData(logicalIndex, orientation(), Qt::FontRole) : QVariant();
        // With no bold font, the text the style elides by the widget's regular font is kept.
        if (!font.canConvert<QFont>() || !font.value<QFont>().bold()) return;
        const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, option, this);
        int room = sectionSize(logicalIndex) - 2 * margin;
        if (option->sortIndicator != QStyleOptionHeader::None)
            room -= style()->pixelMetric(QStyle::PM_HeaderMarkSize, option, this) + margin;
        option->text = QFontMetrics(font.value<QFont>()).elidedText(option->text, Qt::ElideRight, room);
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------------
// The grid footer

TGridFooter::TGridFooter(TResultsGrid* grid) : QWidget(grid), FGrid(grid)
{
    // The paint event fills the whole rectangle itself.
    setAutoFillBackground(false);
    setFont(GridFont());
}

QSize TGridFooter::sizeHint() const
{
    // Only the height is used (text height plus 8 px); PlaceFooter takes the width from the
    // viewport.
    return {100, fontMetrics().height() + 8};
}

QRect TGridFooter::CellRect(int column) const
{
    const QHeaderView* h = FGrid->header();
    // Cells take their positions from the header's viewport positions, so they follow column
    // widths and horizontal scrolling; x goes negative when the list is scrolled right.
    const int x = h->sectionViewportPosition(column);
    return {x, 0, h->sectionSize(column), height()};
}

QString TGridFooter::CellText(int column) const
{
    const TResultsModel* m = FGrid->Model();
    // Only two cells have text: the file column shows the file and selected counts, and the size
    // column shows the total size.
    if (column == TResultsModel::ColFile)
        return TResultsModel::GridFooterText(m->FileCount(), FGrid->SelectedCount());
    if (column == TResultsModel::ColSize) return TResultsModel::SizeText(m->TotalSize());
    return {};
}

void TGridFooter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), LightYellow);
    p.setPen(GridLine);
    p.drawLine(0, 0, width(), 0);
    // Every column gets its right border, including columns whose text is empty.
    for (int c = 0; c < TResultsModel::ColCount; ++c) {
        const QRect r = CellRect(c);
        p.setPen(GridLine);
        p.drawLine(r.right(), 0, r.right(), height());
        const QString text = CellText(c);
        if (text.isEmpty()) continue;
        p.setPen(FooterText);
        // The size total is right-aligned so it lines up with the sizes in the column above.
        const Qt::Alignment align = c == TResultsModel::ColSize ? Qt::AlignRight | Qt::AlignVCenter
                                                                : Qt::AlignLeft | Qt::AlignVCenter;
        // Text keeps 4 px of padding on each side and is elided to what remains.
        const QRect inner = r.adjusted(4, 0, -4, 0);
        p.drawText(inner, int(align), fontMetrics().elidedText(text, Qt::ElideRight, inner.width()));
    }
}

// ---------------------------------------------------------------------------------------------------
// Keys of the window's table

bool ResultsKeyDown(QKeyEvent* event, const TResultsKeyActions& a)
{
    // Empty actions are skipped, so callers fill in only the actions they support.
    auto run = [](const std::function<void()>& f) {
        if (f) f();
    };
    const int key = event->key();
    // Delete is reported as handled even when no action is set.
    if (key == Qt::Key_Delete) {
        run(a.Delete);
        return true;
    }
    // F5 runs the search but reports the key as not handled, so the caller may pass it on.
    if (key == Qt::Key_F5) {
        run(a.Search);
        return false;
    }
    // Only the Control bit is tested, so Ctrl+Shift+letter maps like Ctrl+letter; all other keys
    // are left unhandled.
    if (!(event->modifiers() & Qt::ControlModifier) || key < Qt::Key_A || key > Qt::Key_Z) return false;
    const std::function<void()>* action = nullptr;
    switch (key) {
    case Qt::Key_A:
        action = &a.SelectAll;
        break;
    case Qt::Key_D:
        action = &a.Move;
        break;
    case Qt::Key_E:
        action = &a.Exec;
        break;
    case Qt::Key_F:
        action = &a.Collapse;
        break;
    case Qt::Key_H:
        action = &a.History;
        break;
    case Qt::Key_K:
        action = &a.Copy;
        break;
    case Qt::Key_N:
        action = &a.Rename;
        break;
    case Qt::Key_O:
        action = &a.Expand;
        break;
    case Qt::Key_R:
        action = &a.Deselect;
        break;
    case Qt::Key_S:
        action = &a.SaveList;
        break;
    case Qt::Key_T:
        action = &a.Thumbs;
        break;
    // Letters with no action, such as Ctrl+C, are not consumed.
    default:
        return false;
    }
    // Every case that reaches this point has set the action pointer.
    run(*action);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// The grid

void TResultsGrid::RetranslateHint()
{
    setToolTip(tr("Liste des fichiers trouvés. Clic droit : menu des fonctions ( recherche incrémentale active "
                  "sur le nom des fichiers ... )"));
    // The status tip reuses the tooltip, so both follow each retranslation.
    setStatusTip(toolTip());
}

void TResultsGrid::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        // The no-match note is asked from tr on each paint, so a repaint is enough to show it in
        // the new language.
        RetranslateHint();
        if (ShowsNoMatchNote()) viewport()->update();
    }
    QAbstractItemView::changeEvent(event);
    // The rows' height comes from the fonts and the style: measured again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) Relayout();
}

void TResultsGrid::SetNoMatchNote(bool on, bool folderUnreadable)
{
    // The unreadable flag is cleared whenever the note is off. This makes the early return compare
    // normalised states, so repeated calls with the same state do not repaint.
    folderUnreadable = on && folderUnreadable;
    if (FNoMatch == on && FFolderUnreadable == folderUnreadable) return;
    FNoMatch = on;
    FFolderUnreadable = folderUnreadable;
    viewport()->update();
}

QString TResultsGrid::NoMatchNoteText() const
{
    if (!ShowsNoMatchNote()) return {};
    // The unreadable-start-folder message wins over the plain no-match message.
    return FFolderUnreadable ? tr("Le dossier de départ ne peut pas être lu : aucun fichier n'a été examiné.")
                             : tr("Aucun fichier ne correspond aux critères de recherche.");
}

// The footer starts as null. Signals fired while the view is set up reach FitSizeColumn and
// PlaceFooter, which return at once until the footer exists further down.
TResultsGrid::TResultsGrid(TResultTable* table, QWidget* parent)
    : QAbstractItemView(parent), FModel(new TResultsViewModel(table, this)), FHeader(new TGridHeader(this)),
      FFooter(nullptr)
{
    setObjectName(QStringLiteral("Dbg_F"));
    setFont(GridFont());
    FHeader->setModel(FModel);
    setModel(FModel);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true); // selected files drag out as file URLs
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
    setAcceptDrops(false);
    setTextElideMode(Qt::ElideRight);
    setFrameShape(QFrame::NoFrame);
    setContextMenuPolicy(Qt::PreventContextMenu); // the grid's own menu is empty; Pop_Dbg comes on release
    WatchFocusFrame(this);
    RetranslateHint();

    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::HighlightedText, Qt::white);
    // Both the Active and Inactive groups take the Active highlight, so the selection keeps its
    // colour when the grid loses focus.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(g, QPalette::Highlight, palette().color(QPalette::Active, QPalette::Highlight));
        pal.setColor(g, QPalette::HighlightedText, Qt::white);
    }
    setPalette(pal);

    QHeaderView* h = header();
    h->setSectionsMovable(false);
    h->setSectionsClickable(true);
    h->setHighlightSections(false);
    h->setStretchLastSection(false);
    // The file column takes whatever width is left; size, modified and created start at 90, 80 and
    // 80 px.
    h->setSectionResizeMode(TResultsModel::ColFile, QHeaderView::Stretch);
    const int fixed[][2] = {
        {TResultsModel::ColSize, 90}, {TResultsModel::ColModified, 80}, {TResultsModel::ColCreated, 80}};
    for (const auto& f : fixed) {
        h->setSectionResizeMode(f[0], QHeaderView::Interactive); // the user may widen them
        h->resizeSection(f[0], f[1]);
    }
    h->setMinimumSectionSize(40);
    // The sort indicator stays hidden until the first header click, which turns it on.
    h->setSortIndicatorShown(false);
    connect(h, &QHeaderView::sectionClicked, this, &TResultsGrid::HeaderClicked);
    // A change in column width or column count moves the scroll geometry and repaints the rows.
    const auto relayColumns = [this] {
        updateGeometries();
        viewport()->update();
    };
    connect(h, &QHeaderView::sectionResized, this, relayColumns);
    connect(h, &QHeaderView::sectionCountChanged, this, relayColumns);
    connect(h, &QHeaderView::geometriesChanged, this, &TResultsGrid::updateGeometries);
    connect(FModel, &QAbstractItemModel::rowsRemoved, this, &TResultsGrid::OnRowsRemoved);
    // The file-name column keeps at least 195 pixels, and room for the footer's counts up to millions.
    const int fileMin = std::max(
        195,
        QFontMetrics(GridFont()).horizontalAdvance(TResultsModel::GridFooterText(9999999, 9999999)) + 12);
    // The minimum width adds the file column minimum, the three fixed widths, the indentation, the
    // scroll bar and 4 px. For example, 195 + 250 + 20 + 17 + 4 = 486 px.
    setMinimumWidth(fileMin + 90 + 80 + 80 + indentation() + verticalScrollBar()->sizeHint().width() + 4);

    FFooter = new TGridFooter(this);
    // Footer cells follow the header sections, so a resized column repaints the footer.
    connect(h, &QHeaderView::sectionResized, FFooter, qOverload<>(&QWidget::update));
    // Folds and focus are saved before a reset and put back after it.
    connect(FModel, &QAbstractItemModel::modelAboutToBeReset, this, &TResultsGrid::RememberBeforeReset);
    connect(FModel, &QAbstractItemModel::modelReset, this, &TResultsGrid::RestoreAfterReset);
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(FModel, signal, FFooter, [footer = FFooter] { footer->update(); });
    connect(FModel, &QAbstractItemModel::dataChanged, FFooter, qOverload<>(&QWidget::update));
    // Any change that can alter the total size refits the size column.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(FModel, signal, this, &TResultsGrid::FitSizeColumn);
    connect(FModel, &QAbstractItemModel::modelReset, this, &TResultsGrid::FitSizeColumn);
    connect(FModel, &QAbstractItemModel::dataChanged, this, &TResultsGrid::FitSizeColumn);
    connect(FModel, &QAbstractItemModel::rowsRemoved, this, [this] {
        // Removed rows leave the selection without a selectionChanged signal.
        const int n = SelectedCount();
        if (n != FSelected) {
            FSelected = n;
            emit SelectedCountChanged(n);
        }
    });
    // These first calls run now that the footer exists.
    FitSizeColumn();
    PlaceFooter();
}

TResultsGrid::~TResultsGrid()
{
    // The header, the model and the scroll bars outlive this body; nothing of theirs may call back here.
    CutChildSignals(this);
}

QString TResultsGrid::ShownFileCaption() const
{
    // Returns the caption as drawn, elided when it is bold.
    return static_cast<const TGridHeader*>(header())->ShownText(TResultsModel::ColFile);
}

TResultTable* TResultsGrid::Table() const
{
    return FModel->Table();
}

void TResultsGrid::SetColors(const TResultsViewModel::TColors& colors)
{
    // The colours are read at paint time, so the viewport is repainted.
    FModel->SetColors(colors);
    viewport()->update();
}

void TResultsGrid::FitSizeColumn()
{
    // Returns at once during construction, before the footer exists.
    if (!FFooter) return;
    // Example: a total text 70 px wide needs 82 px. The width is the largest of 90, that need and
    // the header's hint. Because the value is computed fresh, a width the user dragged is replaced
    // on the next call.
    const int needed =
        FFooter->fontMetrics().horizontalAdvance(FFooter->CellText(TResultsModel::ColSize)) + 12;
    QHeaderView* h = header();
    const int size = std::max({90, needed, h->sectionSizeHint(TResultsModel::ColSize)});
    // Resizing only on a difference avoids a needless sectionResized, which would relayout and
    // repaint.
    if (h->sectionSize(TResultsModel::ColSize) != size) h->resizeSection(TResultsModel::ColSize, size);
}

void TResultsGrid::PlaceFooter()
{
    if (!FFooter) return;
    const QRect vp = viewport()->geometry();
    // The footer sits just below the viewport, with the viewport's x and width and its own height.
    FFooter->setGeometry(vp.x(), vp.bottom() + 1, vp.width(), FFooter->sizeHint().height());
    FFooter->show();
    FFooter->update();
}

bool TResultsGrid::IsFileRow(const QModelIndex& index) const
{
    return FModel->RowKind(index) == TResultsModel::rkFile;
}

bool TResultsGrid::IsGroupRow(const QModelIndex& index) const
{
    return FModel->RowKind(index) == TResultsModel::rkGroup;
}

int TResultsGrid::FocusedTableRow() const
{
    // Callers treat a negative result as meaning no file row has focus.
    return FModel->TableRow(currentIndex());
}

int TResultsGrid::SelectedCount() const
{
    // Selection ranges per folder, merged: ranges may overlap after Ctrl and Shift clicks.
    if (!selectionModel()) return 0;
    QHash<int, std::vector<std::pair<int, int>>> byGroup;
    for (const QItemSelectionRange& r : selectionModel()->selection()) {
        // Ranges without a valid parent are skipped, so top-level heading rows never count.
        if (!r.parent().isValid() || r.model() != FModel) continue;
        const int group = r.parent().row();
        const int files = FModel->GroupFileCount(group);
        // The clamp drops each folder's footer row, whose position equals its file count.
        const int top = std::max(0, r.top());
        const int bottom = std::min(files - 1, r.bottom());
        if (top <= bottom) byGroup[group].emplace_back(top, bottom);
    }
    int count = 0;
    for (auto& spans : byGroup) {
        // Spans sorted by start are counted from past the furthest end seen so far. Example:
        // (0,4), (2,6) and (9,9) count 5, then positions 5 and 6 (2 more), then 1, for a total of
        // 8.
        std::sort(spans.begin(), spans.end());
        int end = -1;
        for (const auto& [top, bottom] : spans) {
            const int from = std::max(top, end + 1);
            if (bottom >= from) count += bottom - from + 1;
            end = std::max(end, bottom);
        }
    }
    return count;
}

QList<int> TResultsGrid::SelectedTableRows() const
{
    QList<int> rows;
    if (!selectionModel()) return rows;
    // (group, position) pairs, merged and in display order.
    std::vector<std::pair<int, int>> places;
    for (const QItemSelectionRange& r : selectionModel()->selection()) {
        if (!r.parent().isValid() || r.model() != FModel) continue;
        const int group = r.parent().row();
        const int files = FModel->GroupFileCount(group);
        // Positions are clamped as in SelectedCount, so folder headings and footer rows are left
        // out.
        for (int pos = std::max(0, r.top()); pos <= std::min(files - 1, r.bottom()); ++pos)
            places.emplace_back(group, pos);
    }
    // Sorting by (folder, position) gives display order; unique drops positions covered by
    // overlapping ranges.
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    rows.reserve(qsizetype(places.size()));
    for (const auto& [group, pos] : places)
        rows.append(FModel->TableRow(FModel->index(pos, 0, FModel->GroupIndex(group))));
    return rows;
}

void TResultsGrid::ExpandAll()
{
    expandAll();
    // Also forgets the folded folders that were remembered earlier.
    FFolded.clear();
}

void TResultsGrid::ForgetLayout()
{
    // With no earlier rows, the next RestoreAfterReset leaves the new list as it comes.
    FHadRows = false;
    FFolded.clear();
    FFocusedRecId = -1;
}

void TResultsGrid::CollapseAll()
{
    collapseAll();
}

void TResultsGrid::SelectAllFiles()
{
    if (FModel->GroupCount() == 0) return;
    // A wait cursor is shown around what may be a very large selection.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QItemSelection all;
    for (int g = 0; g < FModel->GroupCount(); ++g) {
        const int files = FModel->GroupFileCount(g);
        if (files == 0) continue;
        const QModelIndex parent = FModel->GroupIndex(g);
        // There is one range per folder, covering file positions 0 to files - 1 across all
        // columns, so footer rows stay unselected.
        all.append(QItemSelectionRange(FModel->index(0, 0, parent),
                                       FModel->index(files - 1, TResultsModel::ColCount - 1, parent)));
    }
    selectionModel()->select(all, QItemSelectionModel::ClearAndSelect);
    QApplication::restoreOverrideCursor();
}

void TResultsGrid::selectAll()
{
    // Routes the base view's select-all to file rows only.
    SelectAllFiles();
}

void TResultsGrid::DeselectAll()
{
    selectionModel()->clearSelection();
    const QModelIndex current = currentIndex();
    // When focus is left on a heading, it moves to the row below without selecting anything.
    if (IsGroupRow(current)) {
        const QModelIndex next = indexBelow(current);
        if (next.isValid()) selectionModel()->setCurrentIndex(next, QItemSelectionModel::NoUpdate);
    }
}

void TResultsGrid::FocusFirstFileRow()
{
    if (FModel->GroupCount() == 0) return;
    QModelIndex idx = FModel->index(0, 0);
    // Goes down through first children, expanding each heading on the way, until it reaches a file
    // row.
    while (idx.isValid() && !IsFileRow(idx)) {
        expand(idx);
        idx = FModel->index(0, 0, idx);
    }
    // If no file row is found, focus and scrolling are left untouched.
    if (!idx.isValid()) return;
    selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The first folder heads the list: its top is the list's top. (Asked for its row, the view would look
    // from the current row onwards, through every row of the list before coming back to the first.)
    verticalScrollBar()->setValue(verticalScrollBar()->minimum());
    horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
}

int TResultsGrid::FocusNeighbourFileRow(int step, const std::function<bool(int tableRow)>& take)
{
    const int from = FocusedTableRow();
    // The predicate picks which table rows are acceptable. The result is the table row focused, or
    // -1 when there is no focus, the step is 0, or NeighbourRow runs out.
    if (from < 0 || step == 0) return -1;
    int row = FModel->NeighbourRow(from, step);
    while (row >= 0 && !take(row))
        row = FModel->NeighbourRow(row, step);
    if (row < 0) return -1;
    const QModelIndex idx = FModel->FileIndex(row);
    // The folder is expanded so that scrollTo can reach the row.
    expand(idx.parent());
    selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(idx);
    return row;
}

void TResultsGrid::Tmr_SelTimer()
{
    // Runs only while Idle() holds.
    if (!Idle() || !selectionModel()) return;
    const QModelIndex current = currentIndex();
    // Keeps the focused file inside the selection and a focused heading out of it.
    if (IsFileRow(current)) {
        if (!selectionModel()->isSelected(current))
            selectionModel()->select(current, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    } else if (IsGroupRow(current) && selectionModel()->isRowSelected(current.row(), current.parent())) {
        selectionModel()->select(current, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    }
}

QString TResultsGrid::SelectionText() const
{
    const TResultTable* t = Table();
    QStringList lines;
    for (int row : SelectedTableRows()) {
        QStringList cells;
        // Columns are path, file, size, modified and created, separated by tabs.
        cells << t->Path(row) << t->File(row) << TResultsModel::SizeText(t->Size(row))
              << FModel->DateText(row, TResultsModel::ColModified)
              << FModel->DateText(row, TResultsModel::ColCreated);
        lines << cells.join(u'\t');
    }
    // Every line ends with a newline, the last one too. When nothing is selected the text is
    // empty, so CopySelection leaves the clipboard alone.
    return lines.isEmpty() ? QString() : lines.join(u'\n') + u'\n';
}

void TResultsGrid::CopySelection()
{
    const QString text = SelectionText();
    if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

void TResultsGrid::keyboardSearch(const QString& search)
{
    if (search.isEmpty() || FModel->FileCount() == 0) return;
    // Letters typed within the keyboard interval extend the text; the search then starts at the focused
    // row itself, otherwise at the row after it.
    const bool extend =
        FSearchClock.isValid() && FSearchClock.elapsed() <= QApplication::keyboardInputInterval();
    FSearchClock.start();
    FSearchText = extend ? FSearchText + search : search;

    const std::vector<int> order = FModel->DisplayOrder();
    const int focused = FocusedTableRow();
    int start = 0;
    if (focused >= 0) {
        const auto it = std::find(order.begin(), order.end(), focused);
        // Example: with no extension and focus at position 3 of the order, the search tries 4 to
        // n-1 and then wraps to 0..3, so the focused row comes last.
        start = int(it - order.begin()) + (extend ? 0 : 1);
    } else if (currentIndex().isValid()) {
        // A group or footer row: from the first file of the next folders on.
        const int group = FModel->GroupOf(currentIndex());
        // Example: folders of 3 and 5 files. On folder 1's heading the search starts at 3; on its
        // footer it starts at 8, which wraps to 0 when n is 8.
        for (int g = 0; g < group + (IsGroupRow(currentIndex()) ? 0 : 1); ++g)
            start += FModel->GroupFileCount(g);
    }
    const int n = int(order.size());
    const TResultTable* t = Table();
    for (int k = 0; k < n; ++k) {
        const int row = order[size_t((start + k) % n)];
        // The file name must start with the typed text; case is ignored.
        if (t->StringView(row, TResultTable::FFile).startsWith(FSearchText, Qt::CaseInsensitive)) {
            const QModelIndex idx = FModel->FileIndex(row);
            expand(idx.parent());
            selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect |
                                                       QItemSelectionModel::Rows);
            scrollTo(idx);
            return;
        }
    }
}

void TResultsGrid::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        CopySelection();
        event->accept();
        return;
    }
    // The keyboard's ways to the right click and the double click: the menu key or Shift+F10 bring the
    // functions menu beside the focused row, Enter on a file does what a double click does.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Menu && mods == Qt::NoModifier) ||
        (event->key() == Qt::Key_F10 && mods == Qt::ShiftModifier)) {
        event->accept();
        // The key is accepted even when no menu opens, so it does not travel further.
        if (!Idle() || FModel->FileCount() == 0) return;
        QRect row = visualRect(currentIndex());
        // When the focused row is invalid or off screen, the menu opens near the viewport's
        // top-left corner.
        if (!row.isValid() || !viewport()->rect().intersects(row)) row = QRect(0, 0, 1, 1);
        emit ContextMenuWanted(viewport()->mapToGlobal(QPoint(row.left() + 20, row.bottom())));
        return;
    }
    // +, - and * open and fold the folder of a heading (on a file row they are typed into the search).
    if (IsGroupRow(currentIndex()) && (mods == Qt::NoModifier || mods == Qt::ShiftModifier) &&
        (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Minus || event->key() == Qt::Key_Asterisk)) {
        event->accept();
        // The * key expands, as + does; Shift is allowed so that keys typed with Shift still
        // count.
        if (event->key() == Qt::Key_Minus)
            collapse(currentIndex());
        else
            expand(currentIndex());
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && mods == Qt::NoModifier &&
        IsFileRow(currentIndex())) {
        event->accept();
        // Emits doubleClicked itself, so the handlers of the double click run unchanged.
        if (Idle()) emit doubleClicked(currentIndex());
        return;
    }
    QAbstractItemView::keyPressEvent(event);
}

QModelIndex TResultsGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    Q_UNUSED(modifiers);
    // The base tree move is then pushed onward to the next stop: a file row or a folded heading.
    // Expanded headings and footer rows are passed over.
    const QModelIndex next = TreeMove(action);
    bool down = false;
    bool mayTurn = false; // when nothing stops the move that way, look back the other way
    switch (action) {
    case MoveDown:
    case MoveNext:
        down = true;
        break;
    case MoveUp:
    case MovePrevious:
        break;
    case MovePageDown:
    case MoveHome:
        down = true;
        mayTurn = true;
        break;
    case MovePageUp:
    case MoveEnd:
        mayTurn = true;
        break;
    default:
        return next; // Left and Right: into and out of a folder's heading
    }
    const auto isStop = [this](const QModelIndex& i) {
        return IsFileRow(i) || (IsGroupRow(i) && !isExpanded(i));
    };
    const auto seek = [&](QModelIndex i, bool forward) {
        while (i.isValid() && !isStop(i))
            i = forward ? indexBelow(i) : indexAbove(i);
        return i;
    };
    // Example: Down from the last file of an open folder passes its footer and the next open
    // heading, and lands on that folder's first file. Home and PageDown look downward first, End
    // and PageUp upward first; both turn back when nothing stops them. With no stop either way,
    // the focus stays where it was.
    QModelIndex stop = seek(next, down);
    if (!stop.isValid() && mayTurn) stop = seek(next, !down);
    return stop.isValid() ? stop : currentIndex();
}

void TResultsGrid::mouseReleaseEvent(QMouseEvent* event)
{
    // The base handles the release first, so the click's selection is settled before the menu is
    // asked for.
    QAbstractItemView::mouseReleaseEvent(event);
    if (event->button() == Qt::RightButton && Idle() && FModel->FileCount() > 0)
        emit ContextMenuWanted(event->globalPosition().toPoint());
}

void TResultsGrid::HeaderClicked(int section)
{
    if (!Idle() || section < 0 || section >= TResultsModel::ColCount) return;
    const auto keys = FModel->SortKeys();
    Qt::SortOrder order = Qt::AscendingOrder;
    // Another click on the column that is the first key in ascending order makes it descending;
    // any other click sorts ascending.
    if (!keys.isEmpty() && keys.first().first == section && keys.first().second == Qt::AscendingOrder)
        order = Qt::DescendingOrder;
    SortBy(section, order);
    header()->setSortIndicator(section, order);
    header()->setSortIndicatorShown(true);
    const QModelIndex current = currentIndex();
    // Scrolls back to the focused row, which the sort has moved.
    if (current.isValid()) scrollTo(current);
}

void TResultsGrid::SortBy(int column, Qt::SortOrder order)
{
    // The selection is carried over by table rows: letting the selection model follow a sort of a large
    // selection index by index takes minutes.
    const QList<int> rows = SelectedTableRows();
    const int focused = FocusedTableRow();
    selectionModel()->clearSelection();
    FModel->sort(column, order);
    SelectTableRows(rows);
    if (focused >= 0)
        selectionModel()->setCurrentIndex(FModel->FileIndex(focused), QItemSelectionModel::NoUpdate);
}

void TResultsGrid::SelectTableRows(const QList<int>& rows)
{
    std::vector<std::pair<int, int>> places; // (folder, position)
    places.reserve(size_t(rows.size()));
    for (int row : rows) {
        const QModelIndex idx = FModel->FileIndex(row);
        // Table rows with no index are dropped.
        if (idx.isValid()) places.emplace_back(FModel->GroupOf(idx), idx.row());
    }
    std::sort(places.begin(), places.end());
    QItemSelection selection;
    // Runs of consecutive positions in one folder become a single range. Example: (0,2), (0,3),
    // (0,4), (0,7), (1,0) give folder 0 rows 2-4, folder 0 row 7, and folder 1 row 0.
    for (size_t i = 0; i < places.size();) {
        size_t j = i;
        while (j + 1 < places.size() && places[j + 1].first == places[i].first &&
               places[j + 1].second == places[j].second + 1)
            ++j;
        const QModelIndex parent = FModel->GroupIndex(places[i].first);
        selection.append(
            QItemSelectionRange(FModel->index(places[i].second, 0, parent),
                                FModel->index(places[j].second, TResultsModel::ColCount - 1, parent)));
        i = j + 1;
    }
    // ClearAndSelect replaces the whole selection with these ranges.
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void TResultsGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QAbstractItemView::currentChanged(current, previous);
    // The table's current row is the focused file row (the file operations act on it).
    const int row = FModel->TableRow(current);
    // The table is told only when its current row actually differs.
    if (row >= 0 && Table() && Table()->RecNo() != row) Table()->SetRecNo(row);
    // Screen readers get a focus event for the visual row, but only while the grid holds the
    // keyboard focus.
    if (QAccessible::isActive() && current.isValid() && hasFocus()) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(VisualRow(current));
        QAccessible::updateAccessibility(&focus);
    }
    emit FocusedRowChanged();
}

void TResultsGrid::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QAbstractItemView::selectionChanged(selected, deselected);
    // The count is recomputed over the whole selection; the signal fires only when it changes.
    const int n = SelectedCount();
    if (n != FSelected) {
        FSelected = n;
        emit SelectedCountChanged(n);
    }
    if (FFooter) FFooter->update();
}

QRegion TResultsGrid::visualRegionForSelection(const QItemSelection& selection) const
{
    // Any non-empty selection change repaints the whole viewport.
    return selection.isEmpty() ? QRegion() : QRegion(viewport()->rect());
}

void TResultsGrid::RememberBeforeReset()
{
    // Whatever comes in next is not the empty result of a search.
    FNoMatch = false;
    if (FModel->GroupCount() == 0) return; // the list was already empty (detached): keep what we knew
    // Folds are keyed by folder path and focus by record id, because model indexes do not survive
    // the reset.
    FHadRows = true;
    FFolded.clear();
    for (int g = 0; g < FModel->GroupCount(); ++g)
        if (!isExpanded(FModel->GroupIndex(g))) FFolded.insert(FModel->GroupPath(g));
    const int row = FocusedTableRow();
    FFocusedRecId = row >= 0 ? Table()->RecId(row) : -1;
}

void TResultsGrid::RestoreAfterReset()
{
    FSelected = 0;
    // Zero is emitted every time, since the reset drops the selection.
    emit SelectedCountChanged(0);
    if (FFooter) FFooter->update();
    // Nothing is restored for an empty list, or when there were no rows before (after
    // ForgetLayout, for example).
    if (FModel->GroupCount() == 0 || !FHadRows) return;
    // Rows deleted in bulk: the folders stay as the user left them and the focus on its row (or on the
    // table's current row when that one went).
    expandAll();
    for (int g = 0; g < FModel->GroupCount(); ++g)
        if (FFolded.contains(FModel->GroupPath(g))) collapse(FModel->GroupIndex(g));
    int row = FFocusedRecId >= 0 ? Table()->RowOfRecId(FFocusedRecId) : -1;
    // If the focused record is gone, focus falls back to the table's current row.
    if (row < 0) row = Table()->RecNo();
    const QModelIndex idx = FModel->FileIndex(row);
    if (idx.isValid()) selectionModel()->setCurrentIndex(idx, QItemSelectionModel::NoUpdate);
}

QStringList TResultsGrid::FoldedTotals(const QModelIndex& group) const
{
    // A file row, an open heading or a heading with no children gives an empty list. Otherwise the
    // list holds the file-column and size-column texts of the folder's last row, its footer.
    if (!IsGroupRow(group) || isExpanded(group)) return {};
    const int footer = FModel->rowCount(group) - 1;
    if (footer < 0) return {};
    return {FModel->index(footer, TResultsModel::ColFile, group).data().toString(),
            FModel->index(footer, TResultsModel::ColSize, group).data().toString()};
}

void TResultsGrid::RemoveTableRows(const QList<int>& rows)
{
    Table()->DeleteRows(rows);
    const QModelIndex current = currentIndex();
    // After the deletion, focus left on a heading moves to the row below without selecting it.
    if (RowCount() > 0 && current.isValid() && IsGroupRow(current)) {
        const QModelIndex next = indexBelow(current);
        if (next.isValid()) selectionModel()->setCurrentIndex(next, QItemSelectionModel::NoUpdate);
    }
}
