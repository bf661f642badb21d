// The message dialog and its entry operations.
#include "Dlg_Frm.h"

#include "ElidedLabel.h"
#include "TextTools.h"
#include "ui_Dlg_Frm.h"
#include "WinTools.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace {
// Unit state: one dialog at a time.
QPointer<TFrm_Dlg> g_Dialog;
// Set by every entry operation; SetupDialog and PlaceDialog use its window to pick the screen.
QPointer<QWidget> g_Owner;         // the form that opened the current dialog
// Kept apart from g_Owner so that DiscardDialog and CloseWait re-enable exactly the window that
// was disabled, even when called with another owner.
QPointer<QWidget> g_DisabledOwner; // the window a wait or progress window disabled
QPointer<QWidget> g_MainWindow;
// Armed when a progress window opens. A key in that window, FormCloseQuery, DiscardDialog and
// CloseWait clear it. Callers read it through AbandonFlag.
bool g_Abandon = false;
// Records whether this unit pushed an override cursor, so the cursor is pushed and restored at
// most once each.
bool g_Hourglass = false;

// Used both as the fixed height of each memo line and in the height sums, so the computed size
// matches the painted text.
constexpr int LineHeight = 15;
// Width is the measured text plus 50, or MaxWidth once the text passes MaxWidth minus 50, and
// never under MinWidth. A text 300 wide gives 350, raised to 390; a text 620 wide gives 650.
constexpr int MaxWidth = 650;
constexpr int MinWidth = 390;
constexpr int MinHeight = 70;
constexpr int ButtonWidth = 115;
constexpr int ButtonHeight = 24;
// Buttons are placed from right to left with a 3-pixel gap (118 - 115).
constexpr int ButtonStep = 118;
constexpr int BandHeight = 32;
constexpr int TextMargin = 6;
constexpr int DocMargin = 2;
constexpr int ItemLineHeight = 18; // the progress window's item line

QFont ArialPx(int px, bool bold)
{
    QFont f;
    f.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    // The size is set in pixels, not in points.
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

QWidget* FormOf(QWidget* w)
{
    return w ? w->window() : nullptr;
}

// The program's main window: the one registered, else the first visible main window.
QWidget* MainWindow()
{
    if (g_MainWindow) return g_MainWindow;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QMainWindow") && w->isVisible()) return w;
    return nullptr;
}

QRect DesktopRect(const QPoint& near)
{
    // Falls back to the primary screen, then to a fixed 1024x768 area when no screen exists.
    QScreen* screen = QGuiApplication::screenAt(near);
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

QPoint CentredOn(const QRect& area, const QSize& size)
{
    // For example, area (0,0,1920x1040) and size 400x100 give (760,470).
    return QPoint(area.left() + (area.width() - size.width()) / 2,
                  area.top() + (area.height() - size.height()) / 2);
}

// Lines the text takes at `width` pixels, wrapping long lines as the memo does.
int WrappedLines(const QString& line, const QFont& font, qreal width)
{
    // An empty line still takes one line.
    if (line.isEmpty() || width <= 0) return 1;
    QTextLayout layout(line, font);
    QTextOption option;
    // Matches the memo's wrap mode set in FormCreate; otherwise the counted lines would differ
    // from the painted ones.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    int n = 0;
    layout.beginLayout();
    // Each createLine given the width is one visual line; counting them gives the wrapped height
    // in lines.
    for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
        l.setLineWidth(width);
        ++n;
    }
    layout.endLayout();
    return std::max(n, 1);
}

void ReleaseDialog(TFrm_Dlg* dlg)
{
    if (!dlg) return;
    try {
        // ForceClose sets FForceClose so closeEvent lets even a wait or progress window close.
        // Deletion is deferred until control returns to the event loop.
        dlg->ForceClose();
        dlg->hide();
        dlg->deleteLater();
    } catch (...) {
    }
}

void EnableAndRaise(QWidget* form)
{
    if (!form) return;
    try {
        form->setEnabled(true);
        form->raise();
    } catch (...) {
    }
}

void SetHourglass(bool on)
{
    // A repeated call with the same state does nothing, keeping the override-cursor stack
    // balanced.
    if (on == g_Hourglass) return;
    g_Hourglass = on;
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

// The wait window's own button (object name "Nbt_Stop"), in a band under the text.
void AddButton(TFrm_Dlg* dlg, const QString& caption, const std::function<void()>& onClick)
{
    auto* stop = new QPushButton(caption, dlg);
    stop->setObjectName(QStringLiteral("Nbt_Stop"));
    stop->setAutoDefault(false);
    QObject::connect(stop, &QPushButton::clicked, dlg, [onClick] {
        if (onClick) onClick();
    });
    stop->show();
    // The window is at least 40 pixels wider than the button's preferred width, and it grows
    // taller by the button height plus 12 for the band.
    const int width = std::max(dlg->width(), stop->sizeHint().width() + 40);
    dlg->setFixedSize(width, dlg->height() + ButtonHeight + 12);
}

// Lets events run until the window is on screen and painted, for at most maxMs. A progress window
// is followed by work that lets events run often, so it does not need a fixed pause to appear.
void WaitUntilPainted(QWidget* window, int maxMs)
{
    QElapsedTimer clock;
    clock.start();
    QPointer<QWidget> w = window;
    QCoreApplication::processEvents();
    // Polls in 5 ms steps until the window is exposed, has been deleted (the QPointer turns null),
    // or maxMs has passed.
    while (w && clock.elapsed() < maxMs && !(w->windowHandle() && w->windowHandle()->isExposed())) {
        QThread::msleep(5);
        QCoreApplication::processEvents();
    }
    // The exposure paints it on the next round of events.
    QCoreApplication::processEvents();
}

void ShowWindowKind(QWidget* owner, const QString& text, const QString& title, int top, int left,
                    bool noCloseBox, int kind, const QString& buttonCaption = {},
                    const std::function<void()>& onButton = {}, int percent = 0, const QString& item = {})
{
    // Only one dialog exists at a time, so any earlier one is released first.
    DiscardDialog(owner);
    g_Owner = owner;
    if (QWidget* form = FormOf(owner)) {
        form->setEnabled(false);
        g_DisabledOwner = form;
    }
    // Not a child of the owner: the owner is disabled while the window is up.
    auto* dlg = new TFrm_Dlg(nullptr);
    dlg->SetCreated(QDateTime::currentDateTime());
    g_Dialog = dlg;
    // The hourglass stays on until CloseWait.
    SetHourglass(true);
    if (noCloseBox) dlg->RemoveCloseBox();
    dlg->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Set before SetupDialog: the gauge panel is still hidden here, so only the panel grows, and
    // SetupDialog's FBaseHeight (panel height + 20) then includes the item line.
    if (kind == dkProgress && !item.isEmpty()) dlg->SetItemText(item);
    dlg->SetupDialog(text, title, kind, -1, -1, top, left);
    if (kind == dkProgress) {
        QWidget* bar = dlg->ui->gge_1;
        // Centres the bar horizontally in the gauge panel.
        bar->move((dlg->ui->Pan_GGE->width() - bar->width()) / 2, bar->y());
        // Painted first with the value reached, not at 0 then jumping to it.
        dlg->ui->gge_1->setValue(std::clamp(percent, 0, 100));
        // A key pressed in the progress window disarms this (FormKeyDown); the caller sees that
        // through AbandonFlag.
        g_Abandon = true;
    }
    dlg->SetupBand();
    if (!buttonCaption.isEmpty()) AddButton(dlg, buttonCaption, onButton);
    dlg->show();
    SetTopMost(dlg, true);
    // A progress window, and the wait window of a search (the one with a stop button), are followed by
    // work that lets events run often: they only wait until painted. A plain wait window waits its
    // opening pause.
    if (kind == dkProgress || !buttonCaption.isEmpty())
        WaitUntilPainted(dlg, 500);
    else
        WaitWithMessages(500);
    // The check makes sure the window was not replaced or released while events ran during the
    // wait.
    if (kind == dkProgress && g_Dialog == dlg)
        if (QWidget* form = FormOf(owner)) form->raise();
}
} // namespace

// ---------------------------------------------------------------------------------------------------
// TFrm_Dlg

TFrm_Dlg::TFrm_Dlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(new Ui::TFrm_Dlg), Tmr_Delai(new QTimer(this))
{
    ui->setupUi(this);
    FShownClock.start();
    Tmr_Delai->setObjectName(QStringLiteral("Tmr_Delai"));
    connect(Tmr_Delai, &QTimer::timeout, this, &TFrm_Dlg::Tmr_DelaiTimer);
    // Nbt_1 is the only button that accepts; in a question it is "Oui" and Nbt_0 is "Non".
    connect(ui->Nbt_0, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(ui->Nbt_1, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(ui->Nbt_2, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(ui->Nbt_3, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    // Key preview: the form sees every key first; clicks on the message reach Chp_TextClick.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    FormCreate();
}

TFrm_Dlg::~TFrm_Dlg()
{
    CutChildSignals(this);
    delete ui;
}

void TFrm_Dlg::FormCreate()
{
    setFont(ArialPx(12, false));
    ui->Lab_Continue->setVisible(false);
    const QColor back = ColorBetween(Qt::white, ThemeColor(), 4, 8);
    const QColor band = ColorBetween(Qt::white, ThemeColor(), 6, 8);
    QPalette pal = ui->Pan_Fd->palette();
    pal.setColor(QPalette::Window, back);
    ui->Pan_Fd->setPalette(pal);

    QPalette textPal = ui->Chp_Text->palette();
    textPal.setColor(QPalette::Base, back);
    textPal.setColor(QPalette::Text, QColor(0, 0, 111));
    ui->Chp_Text->setPalette(textPal);
    ui->Chp_Text->setFont(ArialPx(13, true));
    ui->Chp_Text->document()->setDocumentMargin(DocMargin);
    ui->Chp_Text->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    ui->Chp_Text->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ui->Lab_Mess->setFont(ArialPx(13, true));

    ui->Lab_Continue->setStyleSheet(QStringLiteral("QLabel { background: %1; color: rgb(213, 0, 0); "
                                                   "border: none; border-top: 1px solid %2; }")
                                        .arg(band.name(), band.darker(115).name()));
    ui->Lab_Continue->setFont(ArialPx(12, true));
    QPalette gaugePal = ui->Pan_GGE->palette();
    gaugePal.setColor(QPalette::Window, band);
    ui->Pan_GGE->setPalette(gaugePal);

    for (QPushButton* b : {ui->Nbt_0, ui->Nbt_1, ui->Nbt_2, ui->Nbt_3}) {
        b->setFont(ArialPx(12, true));
        QPalette bp = b->palette();
        bp.setColor(QPalette::ButtonText, QColor(64, 0, 64));
        b->setPalette(bp);
        b->resize(ButtonWidth, ButtonHeight);
    }
    // Nbt_Bidon sits off the visible area and takes the focus when no button is shown (FormShow),
    // so keys reach FormKeyDown without pressing a visible button.
    ui->Nbt_Bidon->move(0, -500);
    ui->Pan_GGE->setVisible(false);
    ui->gge_1->setValue(0);
}

void TFrm_Dlg::RemoveCloseBox()
{
    setWindowFlag(Qt::WindowCloseButtonHint, false);
}

void TFrm_Dlg::RetranslateTexts()
{
    switch (FKind) {
    case dkQuestion:
        // Each answer has its Alt mnemonic ("&" marks it; a translation places its own), so a question
        // can be answered from the keyboard whichever button has the focus.
        ui->Nbt_1->setText(tr("&Oui"));
        ui->Nbt_0->setText(tr("&Non"));
        break;
    case dkNotice:
        ui->Nbt_0->setText(tr("Ok"));
        break;
    default:
        break;
    }
    // Sets the text only when the band shows without OK; SetupBand and SetupNoticeBand clear it
    // otherwise.
    if (ui->Lab_Continue->isVisibleTo(this) && !ui->Nbt_0->isVisibleTo(this))
        ui->Lab_Continue->setText(tr("Clic ou pressez une touche pour continuer..."));
    QString defaultTitle;
    switch (FKind) {
    case dkQuestion:
        defaultTitle = tr("Confirmation...");
        break;
    case dkNotice:
        defaultTitle = tr("Une touche pour continuer...");
        break;
    default:
        defaultTitle = tr("Merci de votre patience...");
        break;
    }
    // A notice always shows its default title and ignores the given one; the other kinds prefix
    // two spaces and fall back to the default when the given title is blank.
    if (FKind == dkNotice)
        FTitle = defaultTitle;
    else
        FTitle = QStringLiteral("  ") + (FGivenTitle.trimmed().isEmpty() ? defaultTitle : FGivenTitle);
    setWindowTitle(FTitle);
    setToolTip(FTitle);
}

void TFrm_Dlg::SetupDialog(const QString& text, const QString& title, int kind, int defaultButton, int delay,
                           int top, int left)
{
    FKind = kind;
    FGivenTitle = title;
    int border = 0;
    switch (kind) {
    case dkQuestion:
        ui->Nbt_3->hide();
        ui->Nbt_2->hide();
        {
            QPalette bp = ui->Nbt_0->palette();
            bp.setColor(QPalette::ButtonText, QColor(255, 0, 0));
            ui->Nbt_0->setPalette(bp);
        }
        // Room under the text besides its lines: 45 for the button row.
        FBaseHeight = 45;
        break;
    case dkNotice:
        ui->Nbt_3->hide();
        ui->Nbt_2->hide();
        ui->Nbt_1->hide();
        if (delay != -1) {
            // When delay is -1 no timer runs. Otherwise, 5 gives 5000 ms; any other negative value
            // becomes 0.
            Tmr_Delai->setInterval(std::max(delay, 0) * 1000);
            Tmr_Delai->start();
        }
        FBaseHeight = 45;
        break;
    case dkWait:
    case dkProgress:
    default:
        ui->Nbt_3->hide();
        ui->Nbt_2->hide();
        ui->Nbt_1->hide();
        ui->Nbt_0->hide();
        // Wait and progress windows get a 5-pixel border inside Pan_Fd.
        border = 5;
        RemoveCloseBox();
        if (kind == dkProgress) {
            ui->Pan_GGE->setVisible(true);
            FBaseHeight = ui->Pan_GGE->height() + 20;
        } else {
            FBaseHeight = 15;
        }
        break;
    }
    ui->Pan_Fd->setContentsMargins(border, border, border, border);

    // Width from the widest line of the first 255 characters, in the message's font.
    ui->Lab_Mess->setText(text.left(255));
    const QFontMetrics fm(ui->Lab_Mess->font());
    int measured = 0;
    for (const QString& line : text.left(255).split(u'\n'))
        measured = std::max(measured, fm.horizontalAdvance(QString(line).remove(u'\r')));
    int width = measured > MaxWidth - 50 ? MaxWidth : measured + 50;
    width = std::max(width, MinWidth);
    ui->Lab_Mess->clear();
    ui->Lab_Mess->hide();

    // One memo line per text line; the lines too wide for the dialog wrap and take room too.
    QStringList lines;
    // Carriage returns are removed first, so "\r\n" line ends split as "\n".
    SplitText(QString(text).remove(u'\r'), u'\n', lines);
    // For example, width 390 and border 0 give 390 - 0 - 12 - 4 - 4 = 370 pixels for the text.
    const qreal textWidth = width - 2 * border - 2 * TextMargin - 2 * DocMargin - 4;
    FLineCount = 0;
    for (const QString& line : lines)
        FLineCount += WrappedLines(line, ui->Chp_Text->font(), textWidth);
    ui->Chp_Text->setPlainText(lines.join(u'\n'));
    QTextCursor cursor(ui->Chp_Text->document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setAlignment(Qt::AlignHCenter);
    // A fixed height keeps every line at LineHeight, as the height sum assumes.
    format.setLineHeight(LineHeight, QTextBlockFormat::FixedHeight);
    cursor.mergeBlockFormat(format);

    // For example, three lines in a question give 3*15 + 45 + 20 = 110.
    int height = std::max(FLineCount * LineHeight + FBaseHeight + 20, MinHeight);
    // A very long text never makes the dialog taller than its screen: the message scrolls instead.
    const QRect screen = DesktopRect(g_Owner ? FormOf(g_Owner)->geometry().center() : QPoint());
    // Capped at the screen height minus 60: a screen 1040 high allows 980.
    height = std::min(height, std::max(MinHeight, screen.height() - 60));
    ui->Chp_Text->setEnabled(true);
    resize(width, height);
    setFixedSize(width, height);

    FGivenTitle = title;
    RetranslateTexts();

    // Default button: the focused control when the dialog appears.
    QPushButton* buttons[] = {ui->Nbt_0, ui->Nbt_1, ui->Nbt_2, ui->Nbt_3};
    // An index outside 0-3, or a hidden button, leaves no default button.
    if (defaultButton >= 0 && defaultButton <= 3 && !buttons[defaultButton]->isHidden()) {
        buttons[defaultButton]->setDefault(true);
        buttons[defaultButton]->setFocus(Qt::OtherFocusReason);
    }

    LayoutControls();
    PlaceDialog(g_Owner, top, left);
}

void TFrm_Dlg::PlaceDialog(QWidget* owner, int top, int left)
{
    // Positions are those of the whole window, its frame included.
    create();
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const QSize size = this->size().grownBy(frame);
    QPoint pos;
    QWidget* form = FormOf(owner);
    const QRect ownerRect = form ? form->frameGeometry() : QRect();
    // The default is centred over the owner's form. With no owner the rectangle is empty, the
    // position turns negative, and the check below moves it to the main window.
    pos = QPoint(ownerRect.left() + (ownerRect.width() - size.width()) / 2,
                 ownerRect.top() + (ownerRect.height() - size.height()) / 2);
    auto centreOnMain = [&] {
        QWidget* main = MainWindow();
        pos = CentredOn(main ? main->frameGeometry() : DesktopRect(pos), size);
    };
    // -1 in either value centres on the main window; -2 centres on the owner's screen. Any other
    // non-zero value is an absolute coordinate for its own axis, and 0 keeps the centred value for
    // that axis.
    if (top != 0 || left != 0) {
        if (top == -1 || left == -1) {
            centreOnMain();
        } else if (top == -2 || left == -2) {
            pos = CentredOn(DesktopRect(ownerRect.center()), size);
        } else {
            if (top != 0) pos.setY(top);
            if (left != 0) pos.setX(left);
        }
    } else if (pos.y() < 80 || pos.x() < 80) {
        centreOnMain();
    }
    // Fully inside its monitor, moved as little as needed.
    const QRect screen = DesktopRect(QRect(pos, size).center());
    // The std::max keeps the upper bound at or above the lower one, so a window larger than the
    // screen is pinned to its left or top edge.
    pos.setX(std::clamp(pos.x(), screen.left(), std::max(screen.left(), screen.right() + 1 - size.width())));
    pos.setY(std::clamp(pos.y(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - size.height())));
    move(pos);
}

void TFrm_Dlg::LayoutControls()
{
    // Works from the bottom up: the band, the gauge and the stop button each take room at the
    // bottom, and the text panel gets the rest.
    const int w = width(), h = height();
    ui->Pan_Fd->setGeometry(0, 0, w, h);
    const QRect inner = ui->Pan_Fd->contentsRect();
    int textBottom = inner.bottom() + 1;
    if (!ui->Lab_Continue->isHidden()) {
        ui->Lab_Continue->setGeometry(inner.left(), inner.bottom() + 1 - BandHeight, inner.width(),
                                      BandHeight);
        textBottom = ui->Lab_Continue->y();
    }
    if (!ui->Pan_GGE->isHidden()) {
        const int gh = ui->Pan_GGE->height();
        ui->Pan_GGE->setGeometry(inner.left(), inner.bottom() + 1 - gh, inner.width(), gh);
        // The item line sits above the bar; the bar is centred in what remains.
        const int itemH = FItem ? ItemLineHeight : 0;
        ui->gge_1->move((ui->Pan_GGE->width() - ui->gge_1->width()) / 2,
                        itemH + (gh - itemH - ui->gge_1->height()) / 2);
        if (FItem) FItem->setGeometry(TextMargin, 3, ui->Pan_GGE->width() - 2 * TextMargin, itemH);
        textBottom = ui->Pan_GGE->y();
    }
    // The wait window's own button, centred in a band under the text.
    if (auto* stop = findChild<QPushButton*>(QStringLiteral("Nbt_Stop"), Qt::FindDirectChildrenOnly);
        stop && !stop->isHidden()) {
        const int bw = std::max(ButtonWidth, stop->sizeHint().width());
        stop->setGeometry((w - bw) / 2, inner.bottom() + 1 - ButtonHeight - 8, bw, ButtonHeight);
        stop->raise();
        textBottom = std::min(textBottom, stop->y() - 4);
    }
    // inner.top() equals the border, so buttons sit 4 pixels above the bottom border.
    const int buttonTop = h - inner.top() - 4 - ButtonHeight;
    // Nbt_0 is rightmost, then Nbt_1 to its left, and so on: width 390 puts Nbt_0 at x=267 and
    // Nbt_1 at x=149.
    const int right = w - 8 - ButtonWidth;
    QPushButton* buttons[] = {ui->Nbt_0, ui->Nbt_1, ui->Nbt_2, ui->Nbt_3};
    for (int i = 0; i < 4; ++i)
        buttons[i]->setGeometry(right - i * ButtonStep, buttonTop, ButtonWidth, ButtonHeight);
    // A notice with OK has the button centred.
    if (FCentreOk) ui->Nbt_0->move((w - ButtonWidth) / 2, buttonTop);
    for (QPushButton* b : buttons)
        b->raise();

    ui->Pan_Text->setGeometry(inner.left(), inner.top(), inner.width(),
                              std::max(0, textBottom - inner.top()));
    const int panH = ui->Pan_Text->height();
    // The text's own height, at most the panel's, is centred vertically in the panel.
    const int contentH = FLineCount * LineHeight + 2 * DocMargin + 2;
    const int textH = std::min(contentH, panH);
    ui->Chp_Text->setGeometry(TextMargin, std::max(0, (panH - textH) / 2),
                              ui->Pan_Text->width() - 2 * TextMargin, textH);
}

void TFrm_Dlg::SetItemText(const QString& text)
{
    if (!FItem) {
        FItem = new TElidedLabel(ui->Pan_GGE);
        FItem->setObjectName(QStringLiteral("Lab_Item"));
        FItem->setAlignment(Qt::AlignCenter);
        FItem->setFont(ArialPx(12, false));
        FItem->show();
        ui->Pan_GGE->resize(ui->Pan_GGE->width(), ui->Pan_GGE->height() + ItemLineHeight);
        // Laid out already: the window makes room for the line.
        if (FKind == dkProgress && !ui->Pan_GGE->isHidden()) {
            FBaseHeight += ItemLineHeight;
            setFixedSize(width(), height() + ItemLineHeight);
            LayoutControls();
        }
    }
    FItem->setText(text);
}

QString TFrm_Dlg::ItemText() const
{
    return FItem ? FItem->text() : QString();
}

void TFrm_Dlg::SetupBand()
{
    // The band shows only when a button is visible and there is no gauge, which is the case for
    // questions.
    const bool band = !ui->Nbt_0->isHidden() && ui->Pan_GGE->isHidden();
    ui->Lab_Continue->setVisible(band);
    if (band) ui->Lab_Continue->clear();
    LayoutControls();
}

void TFrm_Dlg::SetupNoticeBand(bool okVisible)
{
    ui->Nbt_0->setVisible(okVisible);
    ui->Lab_Continue->setVisible(true);
    // When OK is visible it is centred, and the band stays empty; without OK, the band tells the
    // user to click or press a key.
    FCentreOk = okVisible;
    if (okVisible)
        ui->Lab_Continue->clear();
    else
        ui->Lab_Continue->setText(tr("Clic ou pressez une touche pour continuer..."));
    LayoutControls();
}

void TFrm_Dlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    LayoutControls();
}

bool TFrm_Dlg::RunModal()
{
    FModalRunning = true;
    // The dialog may be released while exec runs (DiscardDialog calls deleteLater); the QPointer
    // keeps the member from being written after that.
    QPointer<TFrm_Dlg> self(this);
    const int result = exec();
    if (self) FModalRunning = false;
    return result == QDialog::Accepted;
}

void TFrm_Dlg::ForceClose()
{
    FForceClose = true;
    Tmr_Delai->stop();
    // A modal dialog ends its exec through done; a window opened with show() is only hidden.
    if (FModalRunning)
        done(QDialog::Rejected);
    else
        hide();
}

void TFrm_Dlg::done(int result)
{
    // Every close through done stops the timer and clears g_Abandon.
    FormCloseQuery();
    QDialog::done(result);
}

void TFrm_Dlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFrm_Dlg::FormShow()
{
    // With no visible button, the off-screen dummy takes the focus.
    if (ui->Nbt_0->isHidden()) ui->Nbt_Bidon->setFocus(Qt::OtherFocusReason);
    LayoutControls();
}

bool TFrm_Dlg::FormKeyDown(QKeyEvent* event)
{
    switch (FKind) {
    case dkNotice:
        // Modifier keys alone (Shift held for the next shortcut, say) do not close it.
        if (event->key() == Qt::Key_Shift || event->key() == Qt::Key_Control || event->key() == Qt::Key_Alt ||
            event->key() == Qt::Key_Meta || event->key() == Qt::Key_AltGr)
            return true;
        // Any other key closes the notice.
        Tmr_Delai->stop();
        done(QDialog::Rejected);
        return true;
    case dkWait:
        // A wait window swallows every key.
        return true;
    case dkProgress:
        // A key in the progress window disarms g_Abandon.
        if (g_Abandon) g_Abandon = false;
        return true;
    case dkQuestion:
        if (event->key() == Qt::Key_Escape) {
            done(QDialog::Rejected);
            return true;
        }
        // Other keys in a question reach the focused control and QDialog's own handling, so the
        // mnemonics and Enter still work.
        return false;
    default:
        return false;
    }
}

void TFrm_Dlg::keyPressEvent(QKeyEvent* event)
{
    if (!FormKeyDown(event)) QDialog::keyPressEvent(event);
}

bool TFrm_Dlg::eventFilter(QObject* watched, QEvent* event)
{
    // Every key on a filtered child goes through FormKeyDown first; true stops it there.
    if (event->type() == QEvent::KeyPress) return FormKeyDown(static_cast<QKeyEvent*>(event));
    if (event->type() == QEvent::MouseButtonRelease &&
        (watched == ui->Chp_Text || watched == ui->Chp_Text->viewport() || watched == ui->Pan_Text ||
         watched == ui->Lab_Continue)) {
        Chp_TextClick();
        // The click is consumed only for a notice, which it closes.
        return FKind == dkNotice;
    }
    return QDialog::eventFilter(watched, event);
}

void TFrm_Dlg::Chp_TextClick()
{
    if (FKind != dkNotice) return;
    Tmr_Delai->stop();
    done(QDialog::Rejected);
}

void TFrm_Dlg::Tmr_DelaiTimer()
{
    Tmr_Delai->stop();
    // Only a notice closes on its delay.
    if (FKind == dkNotice) done(QDialog::Rejected);
}

void TFrm_Dlg::closeEvent(QCloseEvent* event)
{
    // Wait and progress windows close only through their operations.
    if ((FKind == dkWait || FKind == dkProgress) && !FForceClose) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TFrm_Dlg::FormCloseQuery()
{
    Tmr_Delai->stop();
    g_Abandon = false;
}

void TFrm_Dlg::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) RetranslateTexts();
    QDialog::changeEvent(event);
}

// ---------------------------------------------------------------------------------------------------
// Entry operations

void DiscardDialog(QWidget* owner)
{
    g_Abandon = false;
    if (g_Dialog) {
        // g_Dialog is cleared before the release, so nothing treats the dying window as current
        // while events run.
        TFrm_Dlg* dlg = g_Dialog;
        g_Dialog = nullptr;
        ReleaseDialog(dlg);
        // The window a wait window disabled comes back, as does the form given here.
        EnableAndRaise(g_DisabledOwner);
        g_DisabledOwner = nullptr;
        // The owner given here is enabled and raised too, which may be a different window.
        EnableAndRaise(FormOf(owner));
    }
    g_Dialog = nullptr;
    QCoreApplication::processEvents();
}

bool AskYesNo(QWidget* owner, const QString& text, const QString& title, int defaultButton, int top, int left,
              bool noCloseBox)
{
    DiscardDialog(owner);
    g_Owner = owner;
    // Unlike wait windows, a question is a child of the owner's form.
    QPointer<TFrm_Dlg> dlg = new TFrm_Dlg(FormOf(owner));
    g_Dialog = dlg;
    if (noCloseBox) dlg->RemoveCloseBox();
    dlg->SetupDialog(text, title, dkQuestion, defaultButton, -1, top, left);
    dlg->SetupBand();
    const bool yes = dlg->RunModal();
    QCoreApplication::processEvents();
    if (QWidget* form = FormOf(owner)) form->raise();
    // Clears g_Dialog only if no other dialog replaced this one meanwhile.
    if (g_Dialog == dlg) g_Dialog = nullptr;
    // When the dialog was already released, the QPointer is null and the delete does nothing.
    delete dlg.data();
    return yes;
}

void ShowInfo(QWidget* owner, const QString& text, int delaySeconds, int top, int left, bool noCloseBox)
{
    DiscardDialog(owner);
    g_Owner = owner;
    QPointer<TFrm_Dlg> dlg = new TFrm_Dlg(FormOf(owner));
    g_Dialog = dlg;
    if (noCloseBox) dlg->RemoveCloseBox();
    // With -1 there is no timer and OK is the default button; otherwise the timer closes it. For
    // example, ShowInfo(..., 5) closes after 5 s, or sooner on a key or click.
    dlg->SetupDialog(text, QString(), dkNotice, delaySeconds == -1 ? 0 : -1, delaySeconds, top, left);
    dlg->SetupNoticeBand(delaySeconds == -1);
    dlg->RunModal();
    QCoreApplication::processEvents();
    if (QWidget* form = FormOf(owner)) form->raise();
    if (g_Dialog == dlg) g_Dialog = nullptr;
    delete dlg.data();
}

void ShowWait(QWidget* owner, const QString& text, const QString& title, int top, int left, bool noCloseBox)
{
    ShowWindowKind(owner, text, title, top, left, noCloseBox, dkWait);
}

void ShowWaitWithButton(QWidget* owner, const QString& text, const QString& buttonCaption,
                        const std::function<void()>& onButton)
{
    // Top and left of 0 centre the window over its owner.
    ShowWindowKind(owner, text, QString(), 0, 0, false, dkWait, buttonCaption, onButton);
}

void ShowProgress(QWidget* owner, const QString& text, const QString& title, int top, int left,
                  bool noCloseBox, int percent, const QString& item)
{
    ShowWindowKind(owner, text, title, top, left, noCloseBox, dkProgress, {}, {}, percent, item);
}

bool SetProgressItem(const QString& item)
{
    // False when no dialog is up or the current one is not a progress window.
    if (!g_Dialog || g_Dialog->Kind() != dkProgress) return false;
    g_Dialog->SetItemText(item);
    return true;
}

bool SetProgress(int percent)
{
    try {
        // False when there is no gauge. repaint draws the new value at once, without waiting for
        // the event loop.
        if (!g_Dialog || g_Dialog->ui->Pan_GGE->isHidden()) return false;
        g_Dialog->ui->gge_1->setValue(std::clamp(percent, 0, 100));
        g_Dialog->ui->gge_1->repaint();
        return true;
    } catch (...) {
        return false;
    }
}

namespace {
// The time CloseWait last spent sleeping, 0 when it did not sleep.
qint64 g_LastCloseSleptMs = 0;
}

qint64 LastCloseWaitSleptMs()
{
    return g_LastCloseSleptMs;
}

// Sleeps out whatever remains of minimumMs since the dialog was built. Shown for 200 ms with a
// minimum of 500, it sleeps about 300 ms, with no events running meanwhile.
void CloseWait(QWidget* owner, int minimumMs)
{
    g_LastCloseSleptMs = 0;
    if (g_Dialog) {
        TFrm_Dlg* dlg = g_Dialog;
        dlg->Tmr_Delai->stop();
        if (minimumMs != 0) {
            const qint64 elapsed = dlg->ShownMs();
            if (elapsed < minimumMs) {
                QElapsedTimer slept;
                slept.start();
                QThread::msleep(static_cast<unsigned long>(minimumMs - elapsed));
                g_LastCloseSleptMs = slept.elapsed();
            }
        }
        g_Abandon = false;
        g_Dialog = nullptr;
        // The owner given here, and the window the wait disabled, are usable again.
        EnableAndRaise(g_DisabledOwner);
        g_DisabledOwner = nullptr;
        EnableAndRaise(FormOf(owner));
        ReleaseDialog(dlg);
    }
    g_Dialog = nullptr;
    // Turns the hourglass off even when no dialog was up.
    SetHourglass(false);
    QCoreApplication::processEvents();
}

int CurrentDialogKind()
{
    // -1 when no dialog is up.
    return g_Dialog ? g_Dialog->Kind() : -1;
}

bool DialogShown()
{
    return !g_Dialog.isNull();
}
TFrm_Dlg* CurrentDialog()
{
    return g_Dialog;
}
bool AbandonFlag()
{
    return g_Abandon;
}
void SetAbandonFlag(bool armed)
{
    g_Abandon = armed;
}
// MainWindow prefers this window over searching the top-level windows.
void SetDlgMainWindow(QWidget* mainWindow)
{
    g_MainWindow = mainWindow;
}
