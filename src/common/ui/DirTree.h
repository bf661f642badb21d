// The tree of the system's folders, from the root: read-only, whole-row selection, no tool tips and no
// context menu. The criteria panel and the folder chooser show the same tree.
#pragma once

#include <QString>
#include <QTreeView>

class QFileSystemModel;
class QTimer;

class TDirTree : public QTreeView
{
    Q_OBJECT
public:
    explicit TDirTree(QWidget* parent = nullptr);
    ~TDirTree() override;

    // Selects, expands to and shows the folder. False when it does not exist (the selection stays).
    bool SelectFolder(const QString& path);
    // The absolute path of the selected folder ("/" for the root, no trailing "/" otherwise); empty
    // when nothing is selected.
    QString SelectedFolder() const;

signals:
    void FolderChanged(const QString& path);

protected:
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

private:
    void RevealPending();
    QFileSystemModel* FModel;
    QString FPendingScroll;
    QTimer* FRevealTimer = nullptr;
    int FRevealTicks = 0;
};
