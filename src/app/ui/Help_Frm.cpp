/*
 * Builds the single help window and the F1 context help. ShowHelpTopic checks that the manual
 * exists and creates the window once, tracked by a guarded pointer that clears itself when the
 * window, deleted on close, goes away. ShowTopic then loads the file into the text browser, and
 * ScrollToTopic brings the anchor into view after the window is shown. The toolbar drives the
 * browser's history and a search in the page that wraps around and reports a miss in a red label.
 * TContextHelp filters every key press of the application; on F1 it walks from the focused widget
 * up to its window for a What's This text, and otherwise asks ShowHelpPopup for the window's help
 * context.
 */
#include "Help_Frm.h"

#include "Dlg_Frm.h"
#include "FormatText.h"
#include "ShellTools.h"
#include "WindowPlace.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWhatsThis>

namespace {

// The one help window. QPointer reads null once the window, deleted on close, is destroyed, so
// ShowHelpTopic then builds a new one.
QPointer<TFrm_Help> g_HelpWindow;

// The icon comes from the parent's style, so parent must be non-null.
QToolButton* ToolButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    return button;
}

} // namespace

// A window of its own that stays in front of the window it was opened from (a click there must not hide
// the manual behind it), with the buttons of a main window.
TFrm_Help::TFrm_Help(QWidget* parent)
    : QWidget(parent,
              parent ? Qt::Dialog | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint : Qt::Window)
{
    setObjectName(QStringLiteral("TFrm_Help"));
    // Deleted when closed; g_HelpWindow then reads null and the next ShowHelpTopic builds a fresh
    // window.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(820, 640);
    FitMinimumToScreen(this, nullptr); // a smaller screen shows it whole

    Nbt_Back = ToolButton(this, "Nbt_Back", QStyle::SP_ArrowBack);
    Nbt_Forward = ToolButton(this, "Nbt_Forward", QStyle::SP_ArrowForward);
    Nbt_Home = ToolButton(this, "Nbt_Home", QStyle::SP_DirHomeIcon);
    Chp_Find = new QLineEdit(this);
    Chp_Find->setObjectName(QStringLiteral("Chp_Find"));
    Chp_Find->setClearButtonEnabled(true);
    Chp_Find->setMinimumWidth(200);
    Nbt_FindPrev = ToolButton(this, "Nbt_FindPrev", QStyle::SP_ArrowUp);
    Nbt_FindNext = ToolButton(this, "Nbt_FindNext", QStyle::SP_ArrowDown);
    // The search arrows show only their icons; RetranslateTexts gives them tooltips and no text.
    Nbt_FindPrev->setToolButtonStyle(Qt::ToolButtonIconOnly);
    Nbt_FindNext->setToolButtonStyle(Qt::ToolButtonIconOnly);
    Lab_Find = new QLabel(this);
    Lab_Find->setObjectName(QStringLiteral("Lab_Find"));
    // Holds the not-found notice in red; it stays empty while the last search succeeded.
    Lab_Find->setStyleSheet(QStringLiteral("color: rgb(213, 0, 0);"));
    Txt_Help = new QTextBrowser(this);
    Txt_Help->setObjectName(QStringLiteral("Txt_Help"));
    // Links to outside targets go to the system's handler instead of being loaded into this
    // browser.
    Txt_Help->setOpenExternalLinks(true);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 4, 4, 0);
    bar->addWidget(Nbt_Back);
    bar->addWidget(Nbt_Forward);
    bar->addWidget(Nbt_Home);
    bar->addStretch(1);
    bar->addWidget(Lab_Find);
    bar->addWidget(Chp_Find);
    bar->addWidget(Nbt_FindPrev);
    bar->addWidget(Nbt_FindNext);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    layout->addWidget(Txt_Help, 1);

    connect(Nbt_Back, &QToolButton::clicked, Txt_Help, &QTextBrowser::backward);
    connect(Nbt_Forward, &QToolButton::clicked, Txt_Help, &QTextBrowser::forward);
    // Contents goes back to the top of the current file, because context 0 means no anchor.
    connect(Nbt_Home, &QToolButton::clicked, this, [this] { ShowTopic(FFile, 0); });
    // Each history signal refreshes both buttons, since RefreshButtons reads the browser's state
    // each time.
    connect(Txt_Help, &QTextBrowser::backwardAvailable, this, &TFrm_Help::RefreshButtons);
    connect(Txt_Help, &QTextBrowser::forwardAvailable, this, &TFrm_Help::RefreshButtons);
    // Enter searches forward and Shift+Enter backward, from the keyboard state when the signal
    // arrives.
    connect(Chp_Find, &QLineEdit::returnPressed, this,
            [this] { FindInPage(QApplication::keyboardModifiers() & Qt::ShiftModifier); });
    connect(Chp_Find, &QLineEdit::textChanged, this, [this] {
        // Typing searches from the start of the current match, so the match grows with the text.
        QTextCursor cursor = Txt_Help->textCursor();
        // Collapsing to the selection start lets find() match again at the same place. With "ab"
        // found, typing "abc" searches from the "a" rather than from after the "b".
        cursor.setPosition(cursor.selectionStart());
        Txt_Help->setTextCursor(cursor);
        // An emptied field clears the notice without searching.
        if (Chp_Find->text().isEmpty())
            Lab_Find->clear();
        else
            FindInPage();
    });
    connect(Nbt_FindNext, &QToolButton::clicked, this, [this] { FindInPage(false); });
    connect(Nbt_FindPrev, &QToolButton::clicked, this, [this] { FindInPage(true); });

    // The texts are set first; both history buttons start disabled because the history is empty.
    RetranslateTexts();
    RefreshButtons();
}

void TFrm_Help::RetranslateTexts()
{
    setWindowTitle(tr("Manuel d'aide")); // the program's name follows it in the title bar
    Nbt_Back->setText(tr("Précédent"));
    Nbt_Back->setToolTip(tr("Page précédente ( ALT + Gauche )"));
    Nbt_Forward->setText(tr("Suivant"));
    Nbt_Forward->setToolTip(tr("Page suivante ( ALT + Droite )"));
    Nbt_Home->setText(tr("Sommaire"));
    Nbt_Home->setToolTip(tr("Retour au sommaire du manuel"));
    Chp_Find->setPlaceholderText(tr("Rechercher dans la page"));
    Chp_Find->setToolTip(tr("Texte à rechercher dans la page ( CTRL + F ; Entrée ou F3 : suivant, MAJ + F3 : "
                            "précédent )"));
    Nbt_FindPrev->setToolTip(tr("Occurrence précédente ( MAJ + F3 )"));
    Nbt_FindNext->setToolTip(tr("Occurrence suivante ( F3 )"));
    // The label is translated only when it holds the notice, so an empty label stays empty.
    if (!Lab_Find->text().isEmpty()) Lab_Find->setText(tr("Texte introuvable"));
}

void TFrm_Help::RefreshButtons()
{
    Nbt_Back->setEnabled(Txt_Help->isBackwardAvailable());
    Nbt_Forward->setEnabled(Txt_Help->isForwardAvailable());
}

void TFrm_Help::ShowTopic(const QString& file, int context)
{
    QUrl url = QUrl::fromLocalFile(file);
    // The fragment is the number itself: context 12 gives the file URL with "#12". Context 0 or
    // less adds no fragment.
    if (context > 0) url.setFragment(QString::number(context));
    const bool sameFile = file == FFile;
    FFile = file;
    // For the same file with no topic, the view is put at its top directly, besides the scroll
    // after setSource.
    if (sameFile && context <= 0) {
        Txt_Help->scrollToAnchor(QString());
        Txt_Help->verticalScrollBar()->setValue(0);
    }
    Txt_Help->setSource(url);
    // A view without a topic ends at the top wherever setSource left the scroll bar.
    if (context <= 0) Txt_Help->verticalScrollBar()->setValue(0);
}

void TFrm_Help::ScrollToTopic()
{
    // The topic is the fragment ShowTopic put in the source URL; it is read before events run.
    const QString topic = Txt_Help->source().fragment();
    // Pending events run first, so the page is laid out at the shown window's size before it is
    // scrolled.
    QCoreApplication::processEvents();
    if (topic.isEmpty())
        Txt_Help->verticalScrollBar()->setValue(0);
    else
        Txt_Help->scrollToAnchor(topic);
}

bool TFrm_Help::FindInPage(bool backward)
{
    const QString text = Chp_Find->text();
    // An empty field is not a search: the cursor does not move and the notice is left as it is.
    if (text.isEmpty()) return false;
    const QTextDocument::FindFlags flags =
        backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    bool found = Txt_Help->find(text, flags);
    if (!found) {
        // Wrap around: from the other end of the page.
        const QTextCursor keep = Txt_Help->textCursor();
        QTextCursor cursor(Txt_Help->document());
        // A backward search restarts from the end of the page, a forward one from its start.
        cursor.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
        Txt_Help->setTextCursor(cursor);
        found = Txt_Help->find(text, flags);
        if (!found) Txt_Help->setTextCursor(keep);
    }
    // A hit clears the notice; a miss even after wrapping shows it.
    Lab_Find->setText(found ? QString() : tr("Texte introuvable"));
    return found;
}

void TFrm_Help::keyPressEvent(QKeyEvent* event)
{
    // Only Shift, Ctrl and Alt count, so keypad or Meta flags do not block the shortcuts.
    const auto mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (event->key() == Qt::Key_F && mods == Qt::ControlModifier) {
        Chp_Find->setFocus();
        Chp_Find->selectAll();
    } else if (event->key() == Qt::Key_F3) {
        // Shift+F3 searches backward; F3 alone, or with Ctrl or Alt, searches forward.
        FindInPage(mods == Qt::ShiftModifier);
    } else if (event->key() == Qt::Key_Left && mods == Qt::AltModifier) {
        Txt_Help->backward();
    } else if (event->key() == Qt::Key_Right && mods == Qt::AltModifier) {
        Txt_Help->forward();
    } else if (event->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
        // Closing also deletes the window, through WA_DeleteOnClose.
        close();
    } else {
        // Other keys go to QWidget and are not accepted here.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TFrm_Help::changeEvent(QEvent* event)
{
    // Texts are re-applied on every language change this window receives.
    if (event->type() == QEvent::LanguageChange) {
        RetranslateTexts();
        // A language switch has copied the manual of the new language over the shown file.
        if (!FFile.isEmpty()) Txt_Help->reload();
    }
    QWidget::changeEvent(event);
}

TFrm_Help* HelpWindow()
{
    // Null when no help window is open.
    return g_HelpWindow.data();
}

TFrm_Help* ShowHelpTopic(QWidget* owner, const QString& file, int context)
{
    // A manual that is not a regular file gives a notice with its path, and no window.
    if (!QFileInfo(file).isFile()) {
        ShowInfo(owner, FormatText(QCoreApplication::translate(
                                       "TFrm_Help", "Le manuel d'aide du programme est introuvable :\n§0"),
                                   QVariant(file)));
        return nullptr;
    }
    TFrm_Help* window = g_HelpWindow.data();
    if (!window) {
        // Parenting to the owner's top-level window keeps the help in front of it; with no owner
        // it is a plain top-level window.
        window = new TFrm_Help(owner ? owner->window() : nullptr);
        g_HelpWindow = window;
        if (owner) {
            const QRect area = owner->window()->frameGeometry();
            // The help window is centred on the owner's frame and shifted 30 pixels right and
            // down. An 820 by 640 window over a frame centred at (600, 400) goes to (220, 110).
            window->move(area.center() - QPoint(window->width() / 2, window->height() / 2) + QPoint(30, 30));
        }
    }
    window->ShowTopic(file, context);
    // showNormal also restores a minimized or maximized window before raising and activating it.
    window->showNormal();
    window->raise();
    window->activateWindow();
    // The page is laid out only once the window is shown: the topic is brought into view again then.
    window->ScrollToTopic();
    return window;
}

// ---------------------------------------------------------------------------------------------------
// F1

TContextHelp::TContextHelp(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("Help_WhatsThis"));
    // The filter sees every event of the application until the destructor removes it.
    qApp->installEventFilter(this);
}

TContextHelp::~TContextHelp()
{
    qApp->removeEventFilter(this);
}

bool TContextHelp::ShowFor(QWidget* control)
{
    if (!control) return false;
    // The walk goes up through the parents and stops at the control's window. A control without
    // text inside a frame that has one shows the frame's text.
    for (QWidget* w = control; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        const QString text = w->whatsThis();
        if (text.isEmpty()) continue;
        // The text is escaped so it shows literally, under a bold translated heading.
        const QString shown = QStringLiteral("<b>") + tr("Qu'est-ce que c'est ?") +
                              QStringLiteral("</b><br>") + text.toHtmlEscaped();
        // The text is shown at the centre of the widget that owns it, which may be a parent of the
        // control.
        QWhatsThis::showText(w->mapToGlobal(QPoint(w->width() / 2, w->height() / 2)), shown, w);
        emit WhatsThisShown(w, text);
        return true;
    }
    // No text of its own: the control inherits the help context of its window. A dialog without one
    // gives none (the manual would open behind it, blocked until the dialog closes).
    const int context = control->window()->property(HelpContextProperty).toInt();
    // A missing or non-numeric property reads as 0 and, like any value of 0 or less, means no
    // context.
    if (context <= 0 || DialogShown()) return false;
    ShowHelpPopup(context);
    return true;
}

bool TContextHelp::eventFilter(QObject* watched, QEvent* event)
{
    // Only plain F1 counts, ignoring the keypad flag, and only on widgets.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1 &&
        (static_cast<QKeyEvent*>(event)->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
        watched->isWidgetType()) {
        // Looked at once, on the event's first receiver (the focused control or its window).
        QWidget* focus = QApplication::focusWidget();
        QWidget* target = static_cast<QWidget*>(watched);
        // A key that the focused control passes up to its parents reaches this filter again; those
        // later receivers are skipped.
        if (focus && target != focus) return false;
        // Returning true consumes F1; when there is nothing to show, the key goes on as usual.
        if (ShowFor(target)) return true;
    }
    return QObject::eventFilter(watched, event);
}
