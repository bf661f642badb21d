#include "DirTree.h"

#include "RowHeights.h"
#include "WinTools.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QScrollBar>
#include <QTimer>

TDirTree::TDirTree(QWidget* parent) : QTreeView(parent)
{
    FModel = new QFileSystemModel(this);
    FModel->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
    FModel->setReadOnly(true);
    FModel->setRootPath(QStringLiteral("/"));
    setModel(FModel);
    // The root itself is the first row, as a drive is.
    for (int column = 1; column < FModel->columnCount(); ++column)
        hideColumn(column);
    setHeaderHidden(true);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setContextMenuPolicy(Qt::PreventContextMenu);
    setUniformRowHeights(true);
    FitRowsToFont(this);
    WatchFocusFrame(this);
    setAutoScroll(true);
    expand(FModel->index(QStringLiteral("/")));
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (current.isValid()) emit FolderChanged(FModel->filePath(current));
    });
    // Folders load in the background: each time one is listed, the folder to show is expanded to and
    // selected again, until the user takes over.
    connect(FModel, &QFileSystemModel::directoryLoaded, this, [this](const QString&) { RevealPending(); });
    // The listing may also be reordered after it is loaded: look again a few times.
    FRevealTimer = new QTimer(this);
    FRevealTimer->setInterval(100);
    connect(FRevealTimer, &QTimer::timeout, this, [this]() {
        if (FPendingScroll.isEmpty() || ++FRevealTicks > 30)
            FRevealTimer->stop();
        else
            RevealPending();
    });
}

TDirTree::~TDirTree()
{
    CutChildSignals(this); // the folder model, its selection and the timer outlive this body
}

bool TDirTree::SelectFolder(const QString& path)
{
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (path.isEmpty() || !QFileInfo(clean).isDir() || !FModel->index(clean).isValid()) return false;
    FPendingScroll = clean;
    RevealPending();
    FRevealTicks = 0;
    FRevealTimer->start();
    return true;
}

void TDirTree::RevealPending()
{
    if (FPendingScroll.isEmpty()) return;
    const QModelIndex index = FModel->index(FPendingScroll);
    if (!index.isValid()) return;
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        expand(parent);
    if (currentIndex() != index) setCurrentIndex(index);
    scrollTo(index, QAbstractItemView::PositionAtCenter);
    // Names are read from their beginning: never leave the tree scrolled sideways.
    horizontalScrollBar()->setValue(0);
}

void TDirTree::mousePressEvent(QMouseEvent* event)
{
    FPendingScroll.clear();
    QTreeView::mousePressEvent(event);
}

void TDirTree::keyPressEvent(QKeyEvent* event)
{
    FPendingScroll.clear();
    QTreeView::keyPressEvent(event);
}

void TDirTree::wheelEvent(QWheelEvent* event)
{
    FPendingScroll.clear();
    QTreeView::wheelEvent(event);
}

void TDirTree::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    // A selected folder that disappears from the disk gives the selection to the folder that held it,
    // never to a neighbour that a search would then walk without the user asking.
    for (QModelIndex at = currentIndex(); at.isValid(); at = at.parent()) {
        if (!parent.isValid() || at.parent() != parent || at.row() < start || at.row() > end) continue;
        FPendingScroll.clear();
        setCurrentIndex(parent);
        break;
    }
    QTreeView::rowsAboutToBeRemoved(parent, start, end);
}

QString TDirTree::SelectedFolder() const
{
    const QModelIndex index = currentIndex();
    if (!index.isValid()) return {};
    return FModel->filePath(index);
}

void TDirTree::paintEvent(QPaintEvent* event)
{
    QTreeView::paintEvent(event);
    PaintFocusFrame(this);
}

bool TDirTree::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) return true;
    return QTreeView::viewportEvent(event);
}
