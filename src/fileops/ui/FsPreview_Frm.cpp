/*
 * Shows an image full screen on the owner's screen, with a draggable floating panel holding the
 * zoom modes, a zoom field and the displayed size in pixels and centimetres; the arrow and page
 * keys step to neighbouring images. ShowPreview builds the dialog, and Prepare hands it the image
 * and mode and starts a short timer. The timer's handler applies the mode, unlocks painting and
 * shows the panel; until then FBusy makes the handlers return. Each handler that changes the zoom
 * sets FBusy around its work so the signals it causes do not re-enter, and FClosing, set in done()
 * and the destructor, stops late events. The dialog filters keys application-wide, so once ready
 * any other key closes it.
 */
#include "FsPreview_Frm.h"
#include "ui_FsPreview_Frm.h"

#include "AppFolders.h"
#include "DialogTools.h"
#include "FormatText.h"
#include "ImageView.h"
#include "WinTools.h"

#include <QApplication>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWindow>

#include <cmath>

namespace {

QString OneDecimal(double value)
{
    return QString::number(value, 'f', 1);
}

// A modifier pressed alone neither closes the preview nor steps to another image.
bool IsModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr || key == Qt::Key_CapsLock || key == Qt::Key_NumLock;
}

// The keys that go through the list's images: 1 forward, -1 back, 0 for any other key.
int NeighbourStep(int key)
{
    switch (key) {
    case Qt::Key_Right:
    case Qt::Key_PageDown:
        return 1;
    case Qt::Key_Left:
    case Qt::Key_PageUp:
        return -1;
    default:
        return 0;
    }
}

} // namespace

// Returns centimetres per screen pixel. The physical dpi is used when it lies between 20 and 2000,
// otherwise the logical dpi, otherwise 96; the !(...) form also rejects NaN. Example: 96 dpi gives
// 2.54 / 96, about 0.0265 cm per pixel.
double ScreenCalibration(const QScreen* screen)
{
    double dpi = screen ? screen->physicalDotsPerInch() : 0.0;
    if (!(dpi >= 20.0 && dpi <= 2000.0)) dpi = screen ? screen->logicalDotsPerInch() : 0.0;
    if (!(dpi >= 20.0 && dpi <= 2000.0)) dpi = 96.0;
    return 2.54 / dpi;
}

TFrm_FSPreview::TFrm_FSPreview(QWidget* owner)
    : QDialog(owner), ui(new Ui::TFrm_FSPreview), FModes(new QButtonGroup(this)), Tmr_S(new QTimer(this)),
      Tmr_Z(new QTimer(this)), Tmr_AfterZ(new QTimer(this))
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // Busy until Tmr_STimer has applied the first mode: meanwhile, keys are swallowed without
    // closing, and clicks and zoom signals are ignored.
    FBusy = true;

    QPalette dark = palette();
    dark.setColor(QPalette::Window, QColor(78, 78, 78));
    setPalette(dark);
    setAutoFillBackground(true);

    // Uses the owner's screen, or the primary one when the owner or its screen is missing. With no
    // screen at all, the geometry is left as it is and the calibration falls back to 96 dpi.
    QScreen* screen =
        owner && owner->window()->screen() ? owner->window()->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        // The window manager makes a window full screen on the screen the window is placed on.
        setGeometry(screen->geometry());
        // create() makes the native window now, so windowHandle() exists and the screen can be set
        // before the window is shown.
        create();
        if (windowHandle()) windowHandle()->setScreen(screen);
    }
    // A real full-screen window: the window manager keeps panels and other windows from covering it.
    setWindowState(windowState() | Qt::WindowFullScreen);
    FCmPerPixel = ScreenCalibration(screen);
    ScreenCmPerPixel = FCmPerPixel; // the shared calibration follows the screen last measured

    ResetImageView(ui->Img_1);
    // The panels take the theme colour.
    auto tint = [](QWidget* w, const QColor& c) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, c);
        w->setPalette(p);
        w->setAutoFillBackground(true);
    };
    tint(ui->Pan_Kit, ThemeColor());
    tint(ui->Pan_Dims, ColorBetween(ThemeColor(), Qt::white, 1, 2));
    tint(ui->Pan_Start, ThemeColor());
    // Painting stays locked and the start panel covers the window until Tmr_STimer applies the
    // mode, so no frame is drawn at a zoom that is about to change.
    ui->Img_1->LockPainting();
    ui->Pan_Start->setGeometry(rect());
    ui->Pan_Start->raise();
    ui->Pan_Kit->hide();

    ui->Image2->setPixmap(style()->standardIcon(QStyle::SP_TitleBarCloseButton).pixmap(16, 16));
    ui->Image2->setCursor(Qt::PointingHandCursor);

    // Each button's id is its mode, so checkedId() gives the current mode, or -1 when none is
    // checked.
    FModes->addButton(ui->Rgr_Mode0, pmUser);
    FModes->addButton(ui->Rgr_Mode1, pmFit);
    FModes->addButton(ui->Rgr_Mode2, pmPrintSize);
    FModes->addButton(ui->Rgr_Mode3, pmActual);
    connect(FModes, &QButtonGroup::idClicked, this, &TFrm_FSPreview::Rgr_ModeClick);

    Tmr_S->setObjectName(QStringLiteral("Tmr_S"));
    Tmr_S->setSingleShot(true);
    // A timer fires only inside an event loop, so this shot runs after exec() has shown the
    // window.
    Tmr_S->setInterval(150);
    connect(Tmr_S, &QTimer::timeout, this, &TFrm_FSPreview::Tmr_STimer);
    Tmr_Z->setObjectName(QStringLiteral("Tmr_Z"));
    Tmr_Z->setSingleShot(true);
    // Each change of the zoom field restarts this 50 ms shot, so typing several digits applies the
    // zoom once.
    Tmr_Z->setInterval(50);
    connect(Tmr_Z, &QTimer::timeout, this, &TFrm_FSPreview::Tmr_ZTimer);
    Tmr_AfterZ->setObjectName(QStringLiteral("Tmr_AfterZ"));
    Tmr_AfterZ->setSingleShot(true);
    Tmr_AfterZ->setInterval(50);
    connect(Tmr_AfterZ, &QTimer::timeout, this, &TFrm_FSPreview::Tmr_AfterZTimer);

    connect(ui->Img_1, &TImageView::DoubleClicked, this, &TFrm_FSPreview::Img_1DblClick);
    connect(ui->Img_1, &TImageView::ZoomIn, this, &TFrm_FSPreview::Img_1Zoom);
    connect(ui->Img_1, &TImageView::ZoomOut, this, &TFrm_FSPreview::Img_1Zoom);
    connect(ui->Chp_Zoom, &QDoubleSpinBox::valueChanged, this, &TFrm_FSPreview::Chp_ZoomChange);
    connect(ui->Chp_Zoom, &QDoubleSpinBox::editingFinished, this, &TFrm_FSPreview::Chp_ZoomExit);

    ui->Img_1->installEventFilter(this);
    ui->Image2->installEventFilter(this);
    // The panel and its labels can be dragged.
    FKitParts = {ui->Pan_Kit, ui->Pan_Dims, ui->Lab_Quit, ui->Lab_Tailles,
                 ui->Lab_Pix, ui->Lab_Cm,   ui->Lab_Zoom, ui->Rgr_Mode};
    for (QWidget* w : FKitParts)
        w->installEventFilter(this);
    // The window sees every key first, whichever control has the focus.
    qApp->installEventFilter(this);
    RetranslateTexts();
}

TFrm_FSPreview::~TFrm_FSPreview()
{
    // Hiding the window on its way out moves the focus and sends events: none may reach the handlers
    // once the controls are gone.
    FClosing = true;
    FBusy = true;
    qApp->removeEventFilter(this);
    for (QObject* child : findChildren<QObject*>()) {
        child->removeEventFilter(this);
        disconnect(child, nullptr, this, nullptr);
    }
    Tmr_S->stop();
    Tmr_Z->stop();
    Tmr_AfterZ->stop();
    // ui is deleted last, once nothing can call back into the controls it owns.
    delete ui;
}

TImageView* TFrm_FSPreview::View() const
{
    return ui->Img_1;
}

int TFrm_FSPreview::Mode() const
{
    return FModes->checkedId();
}

void TFrm_FSPreview::RetranslateTexts()
{
    ui->retranslateUi(this);
    FPixText = tr("§0  x  §1 pixels");
    FCmText = tr("§0  x  §1 cm");
    if (!FBusy || FShownZoom >= 0) UpdateLabels();
}

void TFrm_FSPreview::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) RetranslateTexts();
    QDialog::changeEvent(event);
}

void TFrm_FSPreview::TakeImage(const TImageView& source)
{
    // Uses the image's own dpi when it has one, else MeasureDpi. PrintSizeZoom turns that dpi and
    // the screen calibration into the pmPrintSize zoom, computed once per image.
    const double dpi = source.ImageDpi() > 0 ? source.ImageDpi() : MeasureDpi;
    FPrintZoom = PrintSizeZoom(source.ImageSize(), dpi, FCmPerPixel);
    ui->Img_1->AssignImage(source);
    ui->Img_1->SetNotice(source.HasImage() ? QString() : tr("Cette image ne peut pas être lue."));
    // Lanczos3 once zooming stops, except for small images, enlarged pixel by pixel.
    ui->Img_1->SetZoomFilter(ZoomFilterFor(source.ImageSize()));
}

void TFrm_FSPreview::Prepare(const TImageView& source, int mode)
{
    TakeImage(source);
    // A mode outside pmUser..pmActual checks Fit instead. Checking a button by code emits no
    // idClicked, so nothing is applied until Tmr_S fires.
    if (QAbstractButton* b = FModes->button(mode < pmUser || mode > pmActual ? pmFit : mode))
        b->setChecked(true);
    Tmr_S->start();
}

void TFrm_FSPreview::SetNeighbour(const TPreviewNeighbour& neighbour)
{
    FNeighbour = neighbour;
}

bool TFrm_FSPreview::ShowNeighbour(int step)
{
    // Refused while busy or closing, and when no neighbour callback is set.
    if (FBusy || FClosing || !FNeighbour) return false;
    FBusy = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString fileName = FNeighbour(step);
    bool shown = false;
    // An empty name means there is no image in that direction: nothing changes and false is
    // returned. FClosing is tested again after the callback returns.
    if (!fileName.isEmpty() && !FClosing) {
        // Read as the first image was: into a view of the window's size, reduced to what the fit needs.
        TImageView source;
        source.resize(size());
        ResetImageView(&source);
        LoadImage(&source, fileName, true);
        // Read before TakeImage replaces the image, so user mode keeps the same zoom on the next
        // image; the other modes are worked out again.
        const double userZoom = ui->Img_1->Zoom();
        TakeImage(source);
        if (Mode() == pmUser)
            ui->Img_1->SetZoom(userZoom);
        else
            ApplyMode();
        ShowZoom();
        UpdateLabels();
        ui->Img_1->UpdateMouseMode();
        ui->Img_1->LoadFullImageInBackground();
        shown = true;
    }
    QApplication::restoreOverrideCursor();
    // If closing began during the load, FBusy is left set so no handler runs again.
    if (!FClosing) FBusy = false;
    return shown;
}

// ---------------------------------------------------------------------------------------------------
// Modes and zoom

void TFrm_FSPreview::ApplyMode()
{
    switch (Mode()) {
    case pmFit:
        FitZoom(ui->Img_1, FitZoomMaximum);
        break;
    case pmPrintSize:
        ui->Img_1->SetZoom(FPrintZoom); // 0 (no calibration) shows the smallest zoom
        break;
    case pmActual:
        ui->Img_1->SetZoom(100.0);
        break;
    default:
        break;
    }
}

void TFrm_FSPreview::ShowZoom()
{
    // The blocker keeps setValue from firing Chp_ZoomChange. FShownZoom takes the field's value
    // after the field has rounded it, and Tmr_ZTimer compares against it to tell a real edit.
    const QSignalBlocker quiet(ui->Chp_Zoom);
    ui->Chp_Zoom->setValue(ui->Img_1->Zoom());
    FShownZoom = ui->Chp_Zoom->value();
}

void TFrm_FSPreview::UpdateLabels()
{
    // Example: 1000 x 500 shown pixels at 2.54 / 96 cm per pixel read 26.5 x 13.2 cm.
    const QSize shown = ui->Img_1->DisplayedImageSize();
    ui->Lab_Pix->setText(FormatText(FPixText, QVariantList{shown.width(), shown.height()}));
    ui->Lab_Cm->setText(FormatText(FCmText, QVariantList{OneDecimal(shown.width() * FCmPerPixel),
                                                         OneDecimal(shown.height() * FCmPerPixel)}));
}

void TFrm_FSPreview::Tmr_STimer()
{
    Tmr_S->stop();
    QCoreApplication::processEvents();
    // The mode is applied before painting is unlocked, so the first frame drawn is at the mode's
    // zoom; the start panel is hidden only after that.
    ApplyMode();
    ui->Img_1->UnlockPainting();
    ShowZoom();
    UpdateLabels();
    ui->Img_1->UpdateMouseMode();
    ui->Pan_Start->hide();
    // The 150 ms wait runs events, and the window may close during it, so FClosing is checked
    // before anything else is touched.
    WaitWithMessages(150);
    if (FClosing) return;
    FBusy = false;
    // adjustSize runs first so KeepKitInside uses the panel's final size.
    ui->Pan_Kit->adjustSize();
    ui->Pan_Kit->show();
    ui->Pan_Kit->raise();
    KeepKitInside();
    ui->Img_1->setFocus();
    // Higher zooms want the whole image when only a reduced reading is in hand.
    ui->Img_1->LoadFullImageInBackground();
}

void TFrm_FSPreview::Rgr_ModeClick()
{
    if (FBusy) return;
    ui->Img_1->setFocus();
    QCoreApplication::processEvents();
    // FBusy makes Img_1Zoom and Chp_ZoomChange ignore any zoom signal that ApplyMode causes.
    FBusy = true;
    ApplyMode();
    ShowZoom();
    UpdateLabels();
    ui->Img_1->UpdateMouseMode();
    FBusy = false;
}

void TFrm_FSPreview::Img_1DblClick()
{
    // In Fit mode already, there is nothing to do. Otherwise Fit is checked and applied directly,
    // since setChecked emits no idClicked.
    if (FBusy || Mode() == pmFit) return;
    ui->Rgr_Mode1->setChecked(true);
    Rgr_ModeClick();
}

void TFrm_FSPreview::Img_1Zoom()
{
    if (FBusy) return;
    Tmr_AfterZ->start(); // restarted by every step: fires 50 ms after the last one
}

void TFrm_FSPreview::Tmr_AfterZTimer()
{
    // Runs once the wheel stops. The mode switches to user because the zoom no longer comes from a
    // mode.
    Tmr_AfterZ->stop();
    if (FBusy) return;
    FBusy = true;
    ui->Rgr_Mode0->setChecked(true); // selected, nothing applied
    ShowZoom();
    UpdateLabels();
    ui->Img_1->UpdateMouseMode();
    FBusy = false;
}

void TFrm_FSPreview::Chp_ZoomChange()
{
    if (FBusy) return;
    // Restarted by each change, so the zoom is applied 50 ms after the last one.
    Tmr_Z->start();
}

void TFrm_FSPreview::Chp_ZoomExit()
{
    // Leaving the field applies any pending value at once instead of waiting for Tmr_Z.
    Tmr_ZTimer();
}

void TFrm_FSPreview::Tmr_ZTimer()
{
    Tmr_Z->stop();
    if (FBusy) return;
    // Leaving the field without changing it keeps the zoom (the field cannot show every zoom).
    if (ui->Chp_Zoom->value() == FShownZoom) return;
    FBusy = true;
    ui->Img_1->SetZoom(ui->Chp_Zoom->value());
    FShownZoom = ui->Chp_Zoom->value();
    UpdateLabels();
    ui->Img_1->UpdateMouseMode();
    FBusy = false;
}

// ---------------------------------------------------------------------------------------------------
// The floating panel

void TFrm_FSPreview::KeepKitInside()
{
    // Keeps the panel 5 pixels from the left and top of the view and 25 from the right and bottom.
    // The lower bounds come last, so they win when the view is smaller than the panel. Example:
    // with a view of 1920 x 1080, a 300 x 200 panel at (1700, 50) moves to (1595, 50).
    QWidget* kit = ui->Pan_Kit;
    const QSize view = ui->Img_1->size();
    int x = kit->x();
    int y = kit->y();
    x = std::min(x, view.width() - 25 - kit->width());
    y = std::min(y, view.height() - 25 - kit->height());
    x = std::max(x, 5);
    y = std::max(y, 5);
    if (QPoint(x, y) != kit->pos()) kit->move(x, y);
}

bool TFrm_FSPreview::KitMouse(QObject* watched, QEvent* event)
{
    auto* mouse = static_cast<QMouseEvent*>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Only a plain left press starts a drag, and not on the mode group, whose buttons must
        // take the click.
        if (FBusy || mouse->button() != Qt::LeftButton || mouse->buttons() != Qt::LeftButton ||
            mouse->modifiers() != Qt::NoModifier || watched == ui->Rgr_Mode)
            return false;
        FKitDragging = true;
        // The offset between the cursor and the panel's corner keeps the grabbed point under the
        // cursor while dragging.
        FKitGrab = mouse->globalPosition().toPoint() - ui->Pan_Kit->pos();
        return true;
    case QEvent::MouseMove:
        if (FKitDragging) {
            ui->Pan_Kit->move(mouse->globalPosition().toPoint() - FKitGrab);
            return true;
        }
        // A move over the panel without a drag pulls the panel back inside and gives the focus to
        // the image, unless an edit control has the focus.
        if (!FBusy && !IsEditControlFocused()) {
            KeepKitInside();
            ui->Img_1->setFocus();
        }
        return false;
    case QEvent::MouseButtonRelease:
        if (!FKitDragging) return false;
        FKitDragging = false;
        KeepKitInside();
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------------
// Keys, mouse, size and closing

bool TFrm_FSPreview::TypingInPanel(const QKeyEvent* event) const
{
    // Keys with Ctrl or Alt never count as typing. Other keys count only when the focus is in the
    // zoom field or the mode group and is an edit control.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    const QWidget* focus = QApplication::focusWidget();
    if (!focus) return false;
    const bool inZoom = focus == ui->Chp_Zoom || ui->Chp_Zoom->isAncestorOf(focus);
    const bool onMode = ui->Rgr_Mode->isAncestorOf(focus);
    return (inZoom || onMode) && IsEditControlFocused();
}

bool TFrm_FSPreview::FormKeyDown(QKeyEvent* event)
{
    if (FBusy) return true; // keys are ignored until the first mode is applied
    if (IsModifierKey(event->key())) return false;
    // ESC always leaves; other keys type into the zoom field or move between the modes.
    if (event->key() != Qt::Key_Escape && TypingInPanel(event)) return false;
    // Neighbour keys step only without Ctrl, Alt and Shift. With any of those held, or without a
    // callback, they close the window like any other key.
    if (FNeighbour && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))) {
        const int step = NeighbourStep(event->key());
        if (step != 0) {
            // At either end of the list the image stays.
            ShowNeighbour(step);
            return true;
        }
    }
    // Any other key closes the preview.
    close();
    return true;
}

bool TFrm_FSPreview::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        // The filter sits on the application, so it sees the keys of every widget. Only keys for
        // this window or its children, while it is shown, go to FormKeyDown, and returning true
        // stops them.
        if (w && (w == this || isAncestorOf(w)) && isVisible())
            return FormKeyDown(static_cast<QKeyEvent*>(event));
        return false;
    }
    if (watched == ui->Img_1) {
        // Hovering the image gives it the focus, so keys reach it without a click.
        if (type == QEvent::MouseMove && !FBusy && !ui->Img_1->hasFocus()) ui->Img_1->setFocus();
        return false;
    }
    if (watched == ui->Image2) {
        // A left-button release on the close icon closes the window.
        if (type == QEvent::MouseButtonRelease && !FBusy &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            close();
            return true;
        }
        return false;
    }
    // Mouse events of the panel and its labels go to KitMouse for dragging.
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseMove ||
         type == QEvent::MouseButtonRelease) &&
        FKitParts.contains(qobject_cast<QWidget*>(watched)))
        return KitMouse(watched, event);
    return false;
}

void TFrm_FSPreview::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // After every resize, the view and the start panel are set to fill the window.
    ui->Img_1->setGeometry(rect());
    ui->Pan_Start->setGeometry(rect());
    KeepKitInside();
    if (!FBusy) ui->Img_1->setFocus();
}

void TFrm_FSPreview::done(int result)
{
    // Guards against a second call once closing has begun.
    if (FClosing) return;
    FClosing = true;
    ui->Img_1->SetDelayedFilter(false);
    // Busy is set and the timers are stopped before the 200 ms wait, so no handler acts on the
    // events that arrive during it.
    FBusy = true;
    Tmr_S->stop();
    Tmr_Z->stop();
    Tmr_AfterZ->stop();
    WaitWithMessages(200);
    QDialog::done(result);
}

// ---------------------------------------------------------------------------------------------------

void ShowPreview(QWidget* owner, const TImageView& source, int mode, const TPreviewNeighbour& neighbour)
{
    {
        // The form lives in its own block, so it is destroyed and its application filter removed
        // before the owner is reactivated.
        TFrm_FSPreview form(owner);
        form.Prepare(source, mode);
        form.SetNeighbour(neighbour);
        form.exec();
    }
    QCoreApplication::processEvents();
    if (owner) ReactivateOwner(owner);
}
