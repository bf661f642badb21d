// The results list `Dbg_F`: the result table shown as a tree grid grouped by folder, with a footer row per
// folder, a grid footer kept aligned with the columns, the selection rules of the list, incremental search
// on the file name and copy of the selected rows.
//
// The grid lays its rows out from the folders alone: a folder takes its heading row and, when open, a row
// per file and its totals row. Nothing is kept per row, so a list of a million files opens as fast as the
// folders can be counted.
#pragma once

#include "ResultsModel.h"

#include <QAbstractItemView>
#include <QColor>
#include <QElapsedTimer>
#include <QSet>

#include <functional>
#include <vector>

class QHeaderView;
class QKeyEvent;
class TResultTable;

// The model as the grid shows it: the texts of the core model with the list's colours and fonts.
class TResultsViewModel : public TResultsModel
{
    Q_OBJECT
public:
    struct TColors
    {
        QColor Header = QColor(236, 244, 253);
        QColor GroupRow = QColor(197, 226, 255);
        QColor AlternateRow = QColor(249, 252, 255);
    };

    explicit TResultsViewModel(TResultTable* table, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // File rows can be dragged out to other applications as file URLs (a copy).
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;

    const TColors& Colors() const { return FColors; }
    void SetColors(const TColors& colors);
    // The file-name header is bold whenever its caption is not " Fichiers trouvés" (an abandoned search or
    // a loaded list).
    bool FileHeaderBold() const;

private:
    TColors FColors;
};

// The grid footer: the file count with the selection count under the file-name column and the size sum
// under the size column, cell by cell under the header sections.
class TGridFooter : public QWidget
{
    Q_OBJECT
public:
    explicit TGridFooter(class TResultsGrid* grid);
    QSize sizeHint() const override;
    // The rectangle of the footer cell under a column, in footer coordinates.
    QRect CellRect(int column) const;
    QString CellText(int column) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TResultsGrid* FGrid;
};

// Keys of the main window's table that belong to the results list and its commands, after ESC. Each action
// may be empty (the key is then still consumed when the table says so).
struct TResultsKeyActions
{
    std::function<void()> Delete; // Delete, with or without modifiers
    std::function<void()> Search; // F5 (not consumed)
    std::function<void()> SelectAll, Move, Exec, Collapse, History, Copy, Rename, Expand, Deselect, SaveList;
    std::function<void()> Thumbs; // Ctrl+T: the list or the thumbnails
};
// Runs the action of the key in the order of the table; true when the key is consumed.
bool ResultsKeyDown(QKeyEvent* event, const TResultsKeyActions& actions);

class TResultsGrid : public QAbstractItemView
{
    Q_OBJECT
public:
    explicit TResultsGrid(TResultTable* table, QWidget* parent = nullptr);
    ~TResultsGrid() override;

    TResultsViewModel* Model() const { return FModel; }
    TResultTable* Table() const;
    TGridFooter* Footer() const { return FFooter; }

    // The window's state: handlers act only when the window is ready and not busy (always, when unset).
    std::function<bool()> IsIdle;

    void SetColors(const TResultsViewModel::TColors& colors);
    QString FileCaption() const { return FModel->FileCaption(); }
    // The caption as its column shows it, given way with "..." when the column is too narrow for it.
    QString ShownFileCaption() const;
    void SetFileCaption(const QString& caption) { FModel->SetFileCaption(caption); }

    // ---- Operations of the grid
    int RowCount() const { return FModel->FileCount(); } // file rows
    bool IsFileRow(const QModelIndex& index) const;
    bool IsGroupRow(const QModelIndex& index) const;
    int FocusedTableRow() const; // -1 when the focus is not on a file row
    int SelectedCount() const;   // selected file rows
    // The table rows of the selected file rows, in display order.
    QList<int> SelectedTableRows() const;
    void ExpandAll();
    void CollapseAll();
    // A new list is coming into the emptied table: the folding and focus of the old one are not carried
    // over to it when the table comes back (the caller opens and focuses the new list itself).
    void ForgetLayout();
    void SelectAllFiles(); // every file row, folded folders included; never a group row
    void DeselectAll();    // then a focus on a group row moves to the row after it
    // Expands from the first group row down to the first file row, focuses and selects it, and scrolls its
    // group row to the top.
    void FocusFirstFileRow();
    // From the focused file row, the first file row met going `step` rows on (1 down, -1 up) in the
    // list's order, folded folders included, whose table row `take` accepts: it becomes the focused and
    // only selected row, its folder opened and the row scrolled into view. Returns its table row; -1,
    // with the focus unchanged, when none is found or the focus is not on a file row.
    int FocusNeighbourFileRow(int step, const std::function<bool(int tableRow)>& take);
    // The rule of the selection timer: the focused file row is always selected, a group row never.
    void Tmr_SelTimer();
    // The text put on the clipboard for the selected rows: one line per file, its folder, name, size,
    // modification and creation dates separated by tabs.
    QString SelectionText() const;
    void CopySelection();
    // Incremental search on the file name: the text typed so far, empty when none.
    QString SearchText() const { return FSearchText; }

    // Sorts the file rows of every folder by the column (as a click on its header does), keeping the
    // selection and the focused row.
    void SortBy(int column, Qt::SortOrder order);
    // Selects exactly these table rows (ranges per folder).
    void SelectTableRows(const QList<int>& rows);
    // Removes these rows from the table; when rows remain and the focus is left on a folder row, it
    // moves to the next row in tree order (the folder's first file row).
    void RemoveTableRows(const QList<int>& rows);

    // The totals a folded folder shows on its heading (count, size: the texts of its totals row); none
    // for an open folder or another row.
    QStringList FoldedTotals(const QModelIndex& group) const;
    // After a complete search that found nothing, the empty list says so (until the list changes): no file
    // matched, or the starting folder could not be read (so no file was looked at).
    void SetNoMatchNote(bool on, bool folderUnreadable = false);
    QString NoMatchNoteText() const;
    bool ShowsNoMatchNote() const { return FNoMatch && FModel->GroupCount() == 0; }

    // ---- The rows shown, counted from the top of the list: a folder's heading, then its files and its
    // totals row when it is open (what screen readers walk).
    int ShownRowCount() const { return RowTotal(); }
    QModelIndex ShownRow(int row, int column = 0) const { return IndexOfRow(row, column); }
    int ShownRowOf(const QModelIndex& index) const { return VisualRow(index); } // -1 when not shown

    // ---- The tree of the grid: folders are opened and folded as in a tree view.
    QHeaderView* header() const { return FHeader; }
    int indentation() const;
    bool isExpanded(const QModelIndex& index) const; // a group row that is open
    void expand(const QModelIndex& index);
    void collapse(const QModelIndex& index);
    void expandAll();
    void collapseAll();
    // The row shown just below or above a row (invalid past the ends).
    QModelIndex indexBelow(const QModelIndex& index) const;
    QModelIndex indexAbove(const QModelIndex& index) const;

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void keyboardSearch(const QString& search) override;
    void selectAll() override;
    void reset() override;
    void doItemsLayout() override;

signals:
    // The right button was released over the grid, or the menu key or Shift+F10 pressed in it, while the
    // window was idle and the list held rows (for a key, the point is beside the focused row).
    void ContextMenuWanted(const QPoint& globalPos);
    void SelectedCountChanged(int count);
    void FocusedRowChanged();
    // The rows shown changed: a folder opened or folded, rows came or went, a new list.
    void RowsLaidOut();

protected:
    void changeEvent(QEvent* event) override; // LanguageChange: RetranslateHint(); fonts: row height
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Up, Down, the page keys, Home and End go from file to file: the totals rows are passed over, and
    // so is the heading of an open folder (its first file follows). A folded folder's heading is a stop,
    // so that it can be opened from the keyboard; Left still goes up to a heading.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    // The whole visible area: a selection of a large list holds a range per folder, and repainting the
    // area costs less than placing each of them.
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;

private:
    // ---- Rows on screen (ResultsGridView.cpp). A row number counts the rows shown from the top of the
    // list: a folder's heading, then its files and totals row when it is open.
    void InvalidateRows();
    void Relayout(); // the rows counted again, the scroll range and the area brought up to date
    void EnsureRows() const;
    int RowHeightPx() const;
    int RowTotal() const;
    int VisualRow(const QModelIndex& index) const; // -1 when not shown (in a folded folder)
    QModelIndex IndexOfRow(int row, int column = 0) const;
    int GroupOfRow(int row) const; // the folder whose rows hold a row of the list (rows counted)
    void SetOpen(int group, bool open);
    // The move of a cursor key before the list's own rules (Up, Down, pages, Home, End, Left, Right).
    QModelIndex TreeMove(CursorAction action);
    void PaintGroupRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void PaintRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void PaintBranch(QPainter* painter, const QRect& rect, bool open) const;
    bool OnBranch(const QPoint& pos) const; // over the folding mark of a folder's heading
    void OnRowsRemoved(const QModelIndex& parent, int start, int end);

    void RetranslateHint(); // the grid's hint, also shown in the status bar
    bool Idle() const { return !IsIdle || IsIdle(); }
    void HeaderClicked(int section);
    void PlaceFooter();
    // Widens the size column when the footer's total would not fit: numbers are never cut.
    void FitSizeColumn();
    void RememberBeforeReset();
    void RestoreAfterReset();

    TResultsViewModel* FModel;
    QHeaderView* FHeader;
    TGridFooter* FFooter;
    mutable std::vector<char> FOpen;    // by folder position: open
    mutable std::vector<int> FRowStart; // by folder position: the row of its heading; then the row count
    mutable bool FRowsDirty = true;
    mutable int FRowHeight = 0;
    bool FInGeometries = false;
    int FSelected = 0;
    QString FSearchText;
    QElapsedTimer FSearchClock;
    // Kept over a reset of the model (rows deleted in bulk): the folders the user folded, the focused row.
    QSet<QString> FFolded;
    qint64 FFocusedRecId = -1;
    bool FHadRows = false;
    bool FNoMatch = false;
    bool FFolderUnreadable = false;
};
