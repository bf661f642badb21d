/*
 * Puts a thumbnails view on top of the results list and switches between the two views from a menu
 * item, a button and Ctrl+T. The list, the callbacks and the switches come from the host; the view
 * calls back into it for the menu, the double click and the idle test. An event filter on the list
 * and its footer places the view again whenever either one moves, resizes or shows. LoadChoice
 * applies the stored view and size, Dxb_ThumbsClick stores each switch, and a size change reaches
 * the settings through ThumbPixelsChanged.
 */
#include "ThumbsRun.h"

#include "ResultsGrid.h"
#include "ThumbsChoice.h"
#include "ThumbsView.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>

TThumbsRun::TThumbsRun(const TThumbsHost& host, QObject* parent)
    : QObject(parent)
    , FHost(host)
{
    // The lambdas below and the view call these four without checking them.
    Q_ASSERT(FHost.List && FHost.Idle && FHost.ContextMenu && FHost.DoubleClick);
    // The list is the parent, so the view is placed in list coordinates and goes with the list;
    // the QPointer then turns null, which Shown and ShowThumbs check.
    FView = new TThumbsView(FHost.List, FHost.CacheRoot, FHost.List);
    FView->IsIdle = FHost.Idle;
    FView->setAutoFillBackground(true);
    FView->hide();
    QWidget::setTabOrder(FHost.List, FView); // Tab reaches it where the list stands
    connect(FView, &TThumbsView::ThumbPixelsChanged, this, [](int pixels) { WriteThumbPixels(pixels); });
    connect(FView, &TThumbsView::ContextMenuWanted, this, [this](const QPoint& at) { FHost.ContextMenu(at); });
    connect(FView, &QAbstractItemView::doubleClicked, this, [this] { FHost.DoubleClick(); });
    if (FHost.Dxb_Thumbs) {
        FHost.Dxb_Thumbs->setCheckable(true);
        connect(FHost.Dxb_Thumbs, &QAction::triggered, this, &TThumbsRun::Dxb_ThumbsClick);
    }
    if (FHost.Nbt_Thumbs) {
        FHost.Nbt_Thumbs->setCheckable(true);
        connect(FHost.Nbt_Thumbs, &QAbstractButton::clicked, this, &TThumbsRun::Dxb_ThumbsClick);
    }
    FFooter = FHost.List->Footer();
    FHost.List->installEventFilter(this);
    if (FFooter) FFooter->installEventFilter(this);
    // It starts hidden with both switches unchecked; the stored choice only takes effect once
    // LoadChoice is called.
    ShowThumbs(false);
}

void TThumbsRun::LoadChoice()
{
    FView->SetThumbPixels(ReadThumbPixels());
    ShowThumbs(ReadThumbsView());
}

TThumbsRun::~TThumbsRun() = default;

bool TThumbsRun::Shown() const
{
    return FView && !FView->isHidden();
}

void TThumbsRun::Dxb_ThumbsClick()
{
    if (!FHost.Idle()) {
        // The checked state follows the view, not the click refused.
        ShowThumbs(Shown());
        return;
    }
    ShowThumbs(!Shown());
    // The new state is read back after the switch, so the stored value is the view now shown.
    WriteThumbsView(Shown());
}

void TThumbsRun::ShowThumbs(bool on)
{
    if (!FView) return;
    // This is read before anything is hidden, because hiding a focused widget moves the focus
    // elsewhere.
    const bool focused = FHost.List->hasFocus() || FView->hasFocus();
    // The proxy is cleared first, so the list can take the focus itself when the view hides; it is
    // set again only while the view shows.
    FHost.List->setFocusProxy(nullptr);
    if (on) {
        // The view is placed before it shows, so its first paint already has the right size.
        Place();
        FView->show();
        FView->raise();
        FHost.List->setFocusProxy(FView);
    } else {
        FView->hide();
    }
    if (focused) (on ? static_cast<QWidget*>(FView) : static_cast<QWidget*>(FHost.List))->setFocus();
    if (FHost.Dxb_Thumbs) FHost.Dxb_Thumbs->setChecked(on);
    if (FHost.Nbt_Thumbs) FHost.Nbt_Thumbs->setChecked(on);
}

void TThumbsRun::Place()
{
    // Over the list's header and rows; the list's footer (counts and sizes) stays in sight.
    const int bottom = FFooter && FFooter->isVisible() ? FFooter->geometry().top() : FHost.List->height();
    // For example, a list 600 high whose footer starts at 570 gets a view 570 high; when the
    // footer is hidden the view takes the whole 600.
    FView->setGeometry(0, 0, FHost.List->width(), std::max(0, bottom));
}

bool TThumbsRun::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Resizing, moving or showing the list or its footer shifts the footer's top, so the view is
    // placed again; the event is still passed on.
    if ((type == QEvent::Resize || type == QEvent::Move || type == QEvent::Show) && FView &&
        (watched == static_cast<QObject*>(FHost.List) || (FFooter && watched == FFooter.data())))
        Place();
    return QObject::eventFilter(watched, event);
}
