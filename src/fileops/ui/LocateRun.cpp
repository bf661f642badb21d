/*
 * Adds the two locate commands to whichever of the host's menus exist, and runs them from a menu
 * item or from the window's key handler. Each time a menu opens, the items are enabled or
 * disabled. Their texts are set again whenever either menu receives a language change. Both menus
 * share the same two click handlers. An absent menu leaves its two action pointers null, and every
 * loop here skips nulls.
 */
#include "LocateRun.h"

#include "Dlg_Frm.h"
#include "FileManager.h"

#include <QAction>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>

TLocateRun::TLocateRun(const TLocateHost& host, QObject* parent) : QObject(parent), FHost(host)
{
    // Idle and SelectedFiles are called without a check by every command, so both must be set.
    // Window and either menu may be null.
    Q_ASSERT(FHost.Idle && FHost.SelectedFiles);
    const QKeySequence open(Qt::CTRL | Qt::SHIFT | Qt::Key_O);
    const QKeySequence copy(Qt::CTRL | Qt::SHIFT | Qt::Key_C);
    if (FHost.Dxb_Tool) {
        FHost.Dxb_Tool->addSeparator();
        Dxb_OpenFolder = AddItem(FHost.Dxb_Tool, "Dxb_OpenFolder", open);
        Dxb_CopyPaths = AddItem(FHost.Dxb_Tool, "Dxb_CopyPaths", copy);
        connect(FHost.Dxb_Tool, &QMenu::aboutToShow, this, &TLocateRun::EnableItems);
        FHost.Dxb_Tool->installEventFilter(this);
    }
    if (FHost.Pop_Dbg) {
        FHost.Pop_Dbg->addSeparator();
        Dxb_OpenFolder2 = AddItem(FHost.Pop_Dbg, "Dxb_OpenFolder2", open);
        Dxb_CopyPaths2 = AddItem(FHost.Pop_Dbg, "Dxb_CopyPaths2", copy);
        connect(FHost.Pop_Dbg, &QMenu::aboutToShow, this, &TLocateRun::EnableItems);
        FHost.Pop_Dbg->installEventFilter(this);
    }
    // When a menu is absent, this list holds null pointers; the if skips them, so no connection is
    // made for a missing item.
    for (QAction* a : {Dxb_OpenFolder, Dxb_OpenFolder2})
        if (a) connect(a, &QAction::triggered, this, &TLocateRun::Dxb_OpenFolderClick);
    for (QAction* a : {Dxb_CopyPaths, Dxb_CopyPaths2})
        if (a) connect(a, &QAction::triggered, this, &TLocateRun::Dxb_CopyPathsClick);
    // The texts are set once here and again on each LanguageChange that reaches either watched
    // menu.
    RetranslateTexts();
}

QString TLocateRun::OpenFolderCaption()
{
    return tr("Ouvrir le dossier contenant");
}

QString TLocateRun::CopyPathsCaption()
{
    return tr("Copier les chemins");
}

QAction* TLocateRun::AddItem(QMenu* menu, const char* name, const QKeySequence& shortcut)
{
    auto* action = new QAction(menu);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    // The window's key handler carries the shortcut; in the menu it only shows it.
    action->setShortcutContext(Qt::WidgetShortcut);
    menu->addAction(action);
    return action;
}

void TLocateRun::RetranslateTexts()
{
    const QString openHint =
        tr("Le gestionnaire de fichiers montre les fichiers sélectionnés dans leur dossier");
    const QString copyHint = tr("Copie le chemin complet des fichiers sélectionnés, un par ligne");
    for (QAction* a : {Dxb_OpenFolder, Dxb_OpenFolder2}) {
        if (!a) continue;
        a->setText(OpenFolderCaption());
        a->setToolTip(openHint);
        a->setStatusTip(openHint);
    }
    for (QAction* a : {Dxb_CopyPaths, Dxb_CopyPaths2}) {
        if (!a) continue;
        a->setText(CopyPathsCaption());
        a->setToolTip(copyHint);
        a->setStatusTip(copyHint);
    }
}

bool TLocateRun::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::LanguageChange && (watched == FHost.Pop_Dbg || watched == FHost.Dxb_Tool))
        RetranslateTexts();
    // Handing the event on to the base class, rather than returning true, lets the menu still
    // handle the language change itself.
    return QObject::eventFilter(watched, event);
}

void TLocateRun::EnableItems()
{
    // This is worked out only when a menu opens, so the click handlers check Idle and the
    // selection again before acting.
    const bool any = FHost.Idle() && !FHost.SelectedFiles().isEmpty();
    for (QAction* a : {Dxb_OpenFolder, Dxb_OpenFolder2, Dxb_CopyPaths, Dxb_CopyPaths2})
        if (a) a->setEnabled(any);
}

void TLocateRun::Dxb_OpenFolderClick()
{
    if (!FHost.Idle()) return;
    const QStringList files = FHost.SelectedFiles();
    if (files.isEmpty()) return;
    if (!ShowInFileManager(files))
        ShowInfo(FHost.Window, tr("Impossible d'ouvrir le dossier contenant le fichier"));
}

bool TLocateRun::KeyDown(const QKeyEvent* event)
{
    const QKeyCombination key = event->keyCombination();
    // The comparison needs exactly Ctrl+Shift, so adding Alt is not consumed. A match is consumed
    // even when the command then does nothing because the host is busy or nothing is selected.
    if (key == QKeyCombination(Qt::CTRL | Qt::SHIFT, Qt::Key_O)) {
        Dxb_OpenFolderClick();
        return true;
    }
    if (key == QKeyCombination(Qt::CTRL | Qt::SHIFT, Qt::Key_C)) {
        Dxb_CopyPathsClick();
        return true;
    }
    return false;
}

void TLocateRun::Dxb_CopyPathsClick()
{
    if (!FHost.Idle()) return;
    const QStringList files = FHost.SelectedFiles();
    if (files.isEmpty()) return;
    // The clipboard text is replaced, not added to.
    QGuiApplication::clipboard()->setText(PathsText(files));
}
