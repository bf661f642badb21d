// The thumbnails view of the results: a second view over the results list's model and selection. Each
// folder shows its heading, then (when open in the list) its files as a grid of thumbnails in the list's
// order, the file name under each. Folding, selection and the focused row are the list's own: a change in
// one view shows in the other. Image files show their thumbnail (made in the background, the visible
// ones first; the broken-image icon when none can be made), other files their type's icon.
//
// Only the thumbnails on screen and a margin of a screen above and below stay decoded.
#pragma once

#include <QAbstractItemView>
#include <QCache>
#include <QImage>
#include <QSet>
#include <QTimer>

#include <functional>
#include <vector>

class TResultsGrid;
class TResultsViewModel;
class TThumbLoader;

class TThumbsView : public QAbstractItemView
{
    Q_OBJECT
public:
    // list: the results list whose model, selection and folding the view shares. cacheRoot: the thumbnail
    // cache (the desktop's when blank).
    explicit TThumbsView(TResultsGrid* list, const QString& cacheRoot = QString(), QWidget* parent = nullptr);
    ~TThumbsView() override;

    // The window's state: the menu and the double click act only when it is idle (always, when unset).
    std::function<bool()> IsIdle;

    // The thumbnails' size in pixels: 128, 256 or 512 (other values are brought to the nearest below).
    int ThumbPixels() const { return FPixels; }
    void SetThumbPixels(int pixels);
    // One size up (steps > 0) or down, held at the ends; announces the change.
    void StepThumbPixels(int steps);

    // The results list the view shows.
    TResultsGrid* List() const { return FList; }
    // The full path of a file row (empty for another row).
    QString FilePath(const QModelIndex& index) const;
    // What a cell shows in place of a thumbnail: tkImage (the thumbnail, when made), tkWaiting (not made
    // yet), tkBroken (none can be made), tkIcon (not an image: its type's icon).
    enum TCellKind
    {
        tkImage,
        tkWaiting,
        tkBroken,
        tkIcon,
    };
    TCellKind CellKind(const QModelIndex& index) const;
    // Thumbnails kept decoded, and how many files wait to be made.
    int DecodedCount() const { return FImages.count(); }
    int PendingCount() const;
    // The files in the wish list of the last request (visible ones first, then the margin).
    QStringList LastWanted() const { return FLastWanted; }

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void keyboardSearch(const QString& search) override;

signals:
    // As the list's: the right button released over the view, or the menu key / Shift+F10.
    void ContextMenuWanted(const QPoint& globalPos);
    void ThumbPixelsChanged(int pixels);
    // Every thumbnail asked for is ready (or known to fail).
    void ThumbsSettled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Right, Left, Down, Up from cell to cell in the order of the files (Down and Up by a row of the
    // grid); the heading of a folded folder is a stop, as in the list. Home, End and the page keys too.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // ---- Layout, in content coordinates (the scroll offset not applied).
    void Relayout();
    void EnsureLayout() const;
    int Columns() const;
    int CellWidth() const;
    int CellHeight() const;
    int HeadingHeight() const;
    bool GroupOpen(int group) const;
    QRect HeadingRect(int group) const;
    QRect CellRect(int group, int pos) const;
    // The group whose block holds a content y (-1 past the end).
    int GroupAtY(int y) const;
    // The stops of the cursor, in order: the files of open folders, the headings of folded ones.
    QModelIndex StopAfter(const QModelIndex& index, bool forward) const;
    QModelIndex FirstStop(int fromGroup, bool forward) const;
    QModelIndex VerticalMove(const QModelIndex& index, int rows) const;

    // ---- Thumbnails
    void RequestVisible(); // the wish list for the loader, coalesced
    void SendWishes();
    void OnThumbReady(const QString& file, int pixels, const QImage& image);
    QIcon TypeIcon(const QString& fileName) const;
    void PaintHeading(QPainter& p, int group, const QRect& rect) const;
    void PaintCell(QPainter& p, const QModelIndex& index, const QRect& rect) const;
    bool Idle() const { return !IsIdle || IsIdle(); }

    TResultsGrid* FList;
    TResultsViewModel* FModel;
    TThumbLoader* FLoader;
    int FPixels = 128;
    mutable bool FDirty = true;
    mutable std::vector<int> FGroupY; // by folder position: the top of its heading; then the total height
    mutable int FColumns = 1;
    QCache<QString, QImage> FImages; // decoded thumbnails of the current size, cost in kilobytes
    QSet<QString> FFailed;           // files whose thumbnail cannot be made (current size)
    QStringList FLastWanted;
    QTimer FWishTimer;
    mutable QHash<QString, QIcon> FIcons; // type icons by MIME type name
};
