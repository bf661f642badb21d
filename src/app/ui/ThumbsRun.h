// The thumbnails view's handler group: the switch between the results list and the thumbnails (Ctrl+T,
// the button beside the list, the "Outils" item), the choice and the size remembered in the settings file.
// The thumbnails view lies over the list's rows (the list's footer stays in sight) and takes the list's
// focus while it shows, so every handler that focuses or reads the list works in either view.
#pragma once

#include "ThumbsView.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QAbstractButton;
class QAction;
class QWidget;
class TResultsGrid;

struct TThumbsHost
{
    QWidget* Window = nullptr;
    TResultsGrid* List = nullptr;
    QAction* Dxb_Thumbs = nullptr;       // the "Outils" item (checkable)
    QAbstractButton* Nbt_Thumbs = nullptr; // the button beside the list (checkable)
    std::function<bool()> Idle;
    std::function<void(const QPoint&)> ContextMenu; // the file commands' menu at a point
    std::function<void()> DoubleClick;              // what a double click on a file does (the preview)
    QString CacheRoot;                              // the thumbnail cache (the desktop's when blank)
};

class TThumbsRun : public QObject
{
    Q_OBJECT
public:
    // Starts on the list at 128 pixels (LoadChoice brings the remembered ones).
    TThumbsRun(const TThumbsHost& host, QObject* parent = nullptr);
    ~TThumbsRun() override;

    TThumbsView* View() const { return FView; }
    bool Shown() const;
    // The view and size remembered in the settings file, applied.
    void LoadChoice();
    // Ctrl+T, the button, the menu item: the other view, remembered.
    void Dxb_ThumbsClick();
    // Shows the thumbnails (or the list), without remembering; the focus follows when either view had it.
    void ShowThumbs(bool on);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Place();
    TThumbsHost FHost;
    QPointer<TThumbsView> FView;
    // The list's footer, taken once: the filter compares pointers only, since it also sees the events of
    // a list that is being destroyed.
    QPointer<QWidget> FFooter;
};
