/*
 * Carries out copy, move, delete and open commands on the selected rows of the results list, and
 * keeps the two menus that offer them in step with the list and the tree's folder. The window's
 * state, list and menu items arrive as callbacks and pointers in the host struct. The constructor
 * builds the right-click menu and connects the items of both menus to the same handlers. Each
 * popup first refreshes the folder state, then asks ComputeMenuState what to enable, and uses
 * tooltips to explain items the folder turns off. Copy, move and delete build a request from the
 * selected rows and run it with RunFileBatch inside a TBatchFrame; afterwards they reread replaced
 * files, drop the rows whose files left, show the count and name the failures.
 */
#include "FileOpsRun.h"

#include "BatchFrame.h"
#include "DesktopApps.h"
#include "Dlg_Frm.h"
#include "FormatText.h"
#include "OpenWith_Frm.h"
#include "PreviewRun.h"
#include "QueFaire_Frm.h"
#include "ResultTable.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QMenu>

namespace {
constexpr int NamedFailures = 5; // the report names this many failed files at most

// Adds an item with no text yet; RetranslateTexts gives it one later. The object name lets the
// item be found by name.
QAction* MenuItem(QMenu* menu, const char* name, const QKeySequence& shortcut = {})
{
    auto* action = menu->addAction(QString());
    action->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        // Shown in the menu; the window's key handler carries the key itself.
        action->setShortcutContext(Qt::WidgetShortcut);
    }
    return action;
}

// Separators are named like the items and kept as pointers, so Pop_DbgPopup can hide them along
// with the items they set apart.
QAction* Separator(QMenu* menu, const char* name)
{
    QAction* action = menu->addSeparator();
    action->setObjectName(QString::fromLatin1(name));
    return action;
}
} // namespace

TFileOpsRun::TFileOpsRun(const TFileOpsHost& host, QObject* parent) : QObject(parent), FHost(host)
{
    // Every member tested here must be set. The Outils menu, its items, ShowDone and Preview may
    // stay null; the menu, its items and Preview are tested before each use in this file.
    Q_ASSERT(FHost.Window && FHost.Memd_F && FHost.Grid && FHost.Ready && FHost.Busy && FHost.SetBusy &&
             FHost.RefreshListButtons && FHost.SelectedCount && FHost.SelectedRows && FHost.FocusedRow &&
             FHost.RemoveRows && FHost.ShowsSearchResult && FHost.TreeFolder && FHost.StoreDirState &&
             FHost.SelectFolder);
    // Default hooks. RunTransfer and Dxb_ExecClick call these members, so a test can replace them
    // before running a command.
    AskConflictHook = [](QWidget* owner, const QString& file, const QString& existing, int& choice) {
        return AskConflict(owner, file, existing, choice, QString(), 0, 0);
    };
    OpenWithHook = [](QWidget* owner, const QString& file) { return AskOpenWith(owner, file); };
    // Must run before the bindings below, which read the Dxb_*2 pointers it fills in; if those
    // pointers were still null, the loop would skip the right-click items without a sign.
    BuildPopupMenu();
    if (FHost.Dxb_Tool) FHost.Dxb_Tool->setToolTipsVisible(true); // the reason a command is off

    // Each pair links one item of the Outils menu or of the right-click menu to its handler, so
    // both menus run the same code. The preview items go to the double-click handler, which opens
    // the file when no preview is set.
    const struct
    {
        QAction* Action;
        void (TFileOpsRun::*Handler)();
    } bindings[] = {
        {FHost.Dxb_Copy, &TFileOpsRun::Dxb_CopyClick},     {Dxb_Copy2, &TFileOpsRun::Dxb_CopyClick},
        {FHost.Dxb_Move, &TFileOpsRun::Dxb_MoveClick},     {Dxb_Move2, &TFileOpsRun::Dxb_MoveClick},
        {FHost.Dxb_Delete, &TFileOpsRun::Dxb_DeleteClick}, {Dxb_Delete2, &TFileOpsRun::Dxb_DeleteClick},
        {FHost.Dxb_Exec, &TFileOpsRun::Dxb_ExecClick},     {Dxb_Exec2, &TFileOpsRun::Dxb_ExecClick},
        {FHost.Dxb_Preview, &TFileOpsRun::Dbg_FDblClick},  {Dxb_Preview2, &TFileOpsRun::Dbg_FDblClick},
    };
    // An item the window did not supply is null and is skipped.
    for (const auto& b : bindings)
        if (b.Action) connect(b.Action, &QAction::triggered, this, b.Handler);
    // The Outils items are enabled again each time that menu is about to open, from the state at
    // that moment.
    if (FHost.Dxb_Tool) connect(FHost.Dxb_Tool, &QMenu::aboutToShow, this, &TFileOpsRun::Dxb_ToolPopup);
}

TFileOpsRun::~TFileOpsRun() = default;

void TFileOpsRun::BuildPopupMenu()
{
    // Parented to the window, so the window deletes it; the actions added below belong to the
    // menu. The order of the calls below is the order of the items on screen.
    Pop_Dbg = new QMenu(FHost.Window);
    Pop_Dbg->setObjectName(QStringLiteral("Pop_Dbg"));
    Pop_Dbg->setToolTipsVisible(true);
    Dxb_SaveList2 = MenuItem(Pop_Dbg, "Dxb_SaveList2", QKeySequence(Qt::CTRL | Qt::Key_S));
    N2 = Separator(Pop_Dbg, "N2");
    Dxb_Copy2 = MenuItem(Pop_Dbg, "Dxb_Copy2", QKeySequence(Qt::CTRL | Qt::Key_K));
    Dxb_Move2 = MenuItem(Pop_Dbg, "Dxb_Move2", QKeySequence(Qt::CTRL | Qt::Key_D));
    N1 = Separator(Pop_Dbg, "N1");
    Dxb_Rename2 = MenuItem(Pop_Dbg, "Dxb_Rename2", QKeySequence(Qt::CTRL | Qt::Key_N));
    Dxb_Delete2 = MenuItem(Pop_Dbg, "Dxb_Delete2", QKeySequence(Qt::CTRL | Qt::Key_Delete));
    Dxb_Cap = Separator(Pop_Dbg, "Dxb_Cap");
    Dxb_Exec2 = MenuItem(Pop_Dbg, "Dxb_Exec2");
    Dxb_Preview2 = MenuItem(Pop_Dbg, "Dxb_Preview2");
    // Called only once every item exists, since it sets text on each of them.
    RetranslateTexts();
    // The window's language change reaches the menu as an event of its own.
    Pop_Dbg->installEventFilter(this);
}

// Sets every visible text of the right-click menu. Rename, Delete, Exec and Preview also get a
// tooltip and a status tip. On each popup, ExplainFolderLock may replace the Rename and Delete
// tooltips with the folder's reason, while the status tips keep the hint.
void TFileOpsRun::RetranslateTexts()
{
    Dxb_SaveList2->setText(tr("Enregistrer le résultat de recherche affiché"));
    Dxb_Copy2->setText(tr("Copier les fichiers sélectionnés vers..."));
    Dxb_Move2->setText(tr("Déplacer les fichiers sélectionnés vers"));
    Dxb_Rename2->setText(tr("Renommer les fichiers sélectionnés"));
    Dxb_Delete2->setText(tr("Supprimer les fichiers sélectionnés"));
    Dxb_Exec2->setText(tr("Exécuter ou ouvrir avec le fichier sélectionné"));
    Dxb_Preview2->setText(tr("Afficher l'image sélectionnée ( double clic sur son nom )"));
    const struct
    {
        QAction* Action;
        QString Hint;
    } hints[] = {
        {Dxb_Rename2, RenameHint()},
        {Dxb_Delete2, DeleteHint()},
        {Dxb_Exec2, tr("Si le fichier ne peut pas être exécuté propose la boîte \"Ouvrir avec\"...")},
        {Dxb_Preview2, tr("Affiche l'image sélectionnée plein écran")},
    };
    for (const auto& h : hints) {
        h.Action->setToolTip(h.Hint);
        h.Action->setStatusTip(h.Hint);
    }
}

QString TFileOpsRun::RenameHint()
{
    return tr("Utilise toujours un préfixe lorsqu'il y a plusieurs fichiers à renommer");
}

QString TFileOpsRun::DeleteHint()
{
    return tr("Les fichiers supprimés sont toujours mis dans la corbeille");
}

// Writable is tested first. A folder that is neither writable nor modifiable therefore gets the
// first text, which names all three keys.
QString TFileOpsRun::FolderLockReason(const TDirState& folder)
{
    // The keys of the list act whatever the folder chosen in the tree: the tip says so rather than
    // sending the user to another folder for what the keys already do.
    if (!folder.Writable)
        return tr("Le dossier choisi dans l'arborescence n'accepte pas de modifications : ce menu propose "
                  "seulement de copier les fichiers. Les touches Suppr, CTRL + D et CTRL + N agissent quand "
                  "même sur les fichiers sélectionnés");
    if (!folder.Modifiable)
        return tr("Le dossier choisi dans l'arborescence est protégé : ce menu ne propose ni de déplacer ni "
                  "de supprimer les fichiers. Les touches Suppr et CTRL + D agissent quand même sur les "
                  "fichiers sélectionnés");
    return {};
}

// Example: copy on, move off, delete on, folder not modifiable. The move item's tip becomes the
// protected-folder text; the delete item keeps DeleteHint in the right-click menu and gets an
// empty tip in the Outils menu.
void TFileOpsRun::ExplainFolderLock(const TMenuState& state, QAction* move, QAction* del, QAction* rename,
                                    bool ownHints)
{
    // A disabled item shows its hint as a tip (the menus show tips): the reason it is off, when copying is
    // on and the folder is why; its own hint (or none) otherwise.
    const QString reason = state.Copy ? FolderLockReason(FDirState) : QString();
    const struct
    {
        QAction* Action;
        bool Enabled;
        QString Hint;
    } items[] = {{move, state.Move, QString()},
                 {del, state.Delete, ownHints ? DeleteHint() : QString()},
                 {rename, state.Rename, ownHints ? RenameHint() : QString()}};
    for (const auto& item : items)
        if (item.Action) item.Action->setToolTip(!item.Enabled && !reason.isEmpty() ? reason : item.Hint);
}

bool TFileOpsRun::eventFilter(QObject* watched, QEvent* event)
{
    // Only the popup's language change is handled here; the event then goes on to
    // QObject::eventFilter, which returns false and so does not stop it.
    if (watched == Pop_Dbg && event->type() == QEvent::LanguageChange) RetranslateTexts();
    return QObject::eventFilter(watched, event);
}

QString TFileOpsRun::DestinationCaption(TBatchKind kind)
{
    // The user sees before "Ok" whether the files will be copied or moved.
    return kind == bkMove ? tr("Déplacer dans le dossier...") : tr("Copier dans le dossier...");
}

QString TFileOpsRun::DestinationKey()
{
    return QStringLiteral("VOSKFINDGES");
}

QString TFileOpsRun::DeleteQuestion(int count)
{
    // A single file gets a sentence without a count. For 3 files, 3 replaces §0 in the plural
    // sentence. The note about the trash follows after a blank line.
    const QString question =
        count == 1 ? tr("Confirmez la suppression du fichier sélectionné")
                   : FormatText(tr("Confirmez la suppression des \" §0 \" fichiers sélectionnés"), count);
    return question +
           QStringLiteral("\n\n") + tr("( Les fichiers supprimés sont mis dans la corbeille )");
}

bool TFileOpsRun::Idle() const
{
    // Every command checks this at entry, and the batch commands check it again after their dialog
    // closes, before reading the selection.
    return FHost.Ready() && !FHost.Busy();
}

int TFileOpsRun::RowCount() const
{
    return FHost.Memd_F->RecordCount();
}

// ---------------------------------------------------------------------------------------------------
// Menus

void TFileOpsRun::RefreshDirState()
{
    // The menus read FDirState, not the tree, so each popup calls this first; the window receives
    // the same state through StoreDirState.
    FDirState = GetDirState(FHost.TreeFolder());
    FHost.StoreDirState(FDirState);
}

TMenuState TFileOpsRun::MenuState() const
{
    TMenuInput input;
    input.RowCount = RowCount();
    // With an empty list, the selection and focus callbacks are not asked; zero selected files and
    // no focused file are passed instead.
    input.SelectedCount = input.RowCount > 0 ? FHost.SelectedCount() : 0;
    input.FocusedIsFile = input.RowCount > 0 && FHost.FocusedRow() >= 0;
    input.Folder = FDirState;
    input.ShowsSearchResult = FHost.ShowsSearchResult();
    return ComputeMenuState(input);
}

void TFileOpsRun::Dxb_ToolPopup()
{
    if (!Idle()) return; // the items keep their last state
    RefreshDirState();
    const TMenuState s = MenuState();
    const struct
    {
        QAction* Action;
        bool Enabled;
    } items[] = {{FHost.Dxb_Copy, s.Copy},     {FHost.Dxb_Move, s.Move}, {FHost.Dxb_Rename, s.Rename},
                 {FHost.Dxb_Delete, s.Delete}, {FHost.Dxb_Exec, s.Exec}, {FHost.Dxb_Preview, s.Preview}};
    for (const auto& item : items)
        if (item.Action) item.Action->setEnabled(item.Enabled);
    // The Outils items have no hints of their own. An item still enabled therefore gets an empty
    // tip, and a disabled one shows only the folder's reason.
    ExplainFolderLock(s, FHost.Dxb_Move, FHost.Dxb_Delete, FHost.Dxb_Rename, false);
    QCoreApplication::processEvents();
}

bool TFileOpsRun::Pop_DbgPopup()
{
    // When the window is not idle or the list is empty, nothing is prepared and PopupAt does not
    // show the menu.
    if (!Idle() || RowCount() == 0) return false;
    RefreshDirState();
    const TMenuState s = MenuState();
    // The four editing commands stay in view and are only disabled. Save, execute and preview are
    // hidden instead, each with its separator: N2 goes with the save item, Dxb_Cap with the
    // execute item.
    Dxb_Copy2->setEnabled(s.Copy);
    Dxb_Move2->setEnabled(s.Move);
    Dxb_Rename2->setEnabled(s.Rename);
    Dxb_Delete2->setEnabled(s.Delete);
    Dxb_SaveList2->setVisible(s.SaveList);
    N2->setVisible(s.SaveList);
    Dxb_Exec2->setVisible(s.Exec);
    Dxb_Preview2->setVisible(s.Preview);
    Dxb_Cap->setVisible(s.Exec);
    ExplainFolderLock(s, Dxb_Move2, Dxb_Delete2, Dxb_Rename2, true);
    QCoreApplication::processEvents();
    return true;
}

void TFileOpsRun::PopupAt(const QPoint& globalPos)
{
    if (Pop_DbgPopup()) Pop_Dbg->popup(globalPos);
}

void TFileOpsRun::Dir_TChange()
{
    // While a batch runs, the folder state is left as it is; the next popup refreshes it anyway.
    if (Idle()) RefreshDirState();
}

// ---------------------------------------------------------------------------------------------------
// Batches

TBatchFrameHost TFileOpsRun::FrameHost() const
{
    // Returned by value, so each batch frame gets its own copy of the window parts it needs.
    TBatchFrameHost frame;
    frame.Window = FHost.Window;
    frame.Grid = FHost.Grid;
    frame.Tmr_Sel = FHost.Tmr_Sel;
    frame.SetBusy = FHost.SetBusy;
    frame.RemoveRows = FHost.RemoveRows;
    frame.RefreshListButtons = FHost.RefreshListButtons;
    frame.ShowDone = FHost.ShowDone;
    return frame;
}

QList<int> TFileOpsRun::RowsToRemove(const QList<int>& rows, const TBatchResult& result)
{
    // A row leaves the list only when its file left its folder (moved or put in the trash) or was
    // already gone. Skipped files (a conflict answer, a move onto the file itself), files the batch did
    // not reach after an abandon and failed ones are still where their rows say: those rows stay.
    QList<int> out;
    out.reserve(rows.size());
    // Rows and Items are paired by index, since the sources were built from the rows in order; the
    // loop stops at the shorter list. Example: rows 4, 7 and 9 with outcomes done, skipped and
    // missing give rows 4 and 9.
    for (int i = 0; i < rows.size() && i < result.Items.size(); ++i) {
        const TItemOutcome outcome = result.Items[i].Outcome;
        if (outcome == ioDone || outcome == ioMissing) out << rows[i];
    }
    return out;
}

QString TFileOpsRun::DoneText(TBatchKind kind, int done)
{
    switch (kind) {
    case bkCopy:
        return FormatText(tr("§0 fichier(s) copié(s)"), done);
    case bkMove:
        return FormatText(tr("§0 fichier(s) déplacé(s)"), done);
    case bkDelete:
        return FormatText(tr("§0 fichier(s) mis dans la corbeille"), done);
    }
    // A kind outside the three gives an empty text.
    return {};
}

void TFileOpsRun::RereadTargetRows(const TBatchResult& result)
{
    QStringList targets;
    // Only completed items with a target count. A copy or move that replaced a file shown in the
    // list has that row reread, so it shows the file now in place.
    for (const TBatchItem& item : result.Items)
        if (item.Outcome == ioDone && !item.Target.isEmpty()) targets << item.Target;
    if (targets.isEmpty()) return;
    for (int row : FHost.Memd_F->RowsOf(targets))
        FHost.Memd_F->RereadFile(row);
}

void TFileOpsRun::ReportFailures(TBatchKind kind, const TBatchResult& result)
{
    const int failed = result.Count(ioFailed);
    if (failed == 0) return;
    QString text;
    switch (kind) {
    case bkCopy:
        text = tr("§0 fichier(s) n'ont pas pu être copiés :");
        break;
    case bkMove:
        text = tr("§0 fichier(s) n'ont pas pu être déplacés (ils restent dans la liste) :");
        break;
    case bkDelete:
        text = tr("§0 fichier(s) n'ont pas pu être mis dans la corbeille (ils restent dans la liste) :");
        break;
    }
    text = FormatText(text, failed);
    // Names at most NamedFailures files, in result order. Example with 7 failures: the header says
    // 7, five files follow with their reasons, then a line of dots. With exactly 5 failures no
    // dots are added, since the test is reached only on a sixth failure.
    int named = 0;
    for (const TBatchItem& item : result.Items) {
        if (item.Outcome != ioFailed) continue;
        if (named++ == NamedFailures) {
            text += QStringLiteral("\n   ...");
            break;
        }
        QString reason;
        switch (item.Reason) {
        case frUnreadable:
            reason = tr("illisible ou verrouillé");
            break;
        case frNoRights:
            reason = tr("droits insuffisants");
            break;
        case frDiskFull:
            reason = tr("disque plein");
            break;
        case frTrashRefused:
            reason = tr("refusé par la corbeille");
            break;
        // Any other reason is reported as a write error.
        default:
            reason = tr("erreur d'écriture");
            break;
        }
        // Only the file name is shown, not its folder.
        text += QStringLiteral("\n   ") + QFileInfo(item.Source).fileName() + QStringLiteral(" ( ") + reason +
                QStringLiteral(" )");
    }
    ShowInfo(FHost.Window, text);
}

void TFileOpsRun::RunTransfer(TBatchKind kind)
{
    // With no selection there is nothing to do. processEvents then lets pending input and painting
    // finish before the folder chooser opens.
    if (!Idle() || RowCount() == 0 || FHost.SelectedCount() <= 0) return;
    QCoreApplication::processEvents();
    QString folder;
    // Cancelling the chooser ends the command with nothing done.
    if (!FHost.SelectFolder(FHost.Window, folder, DestinationCaption(kind), DestinationKey(), 0, true))
        return;
    if (!Idle()) return;

    // The selection is read after the chooser closes, so the sources are the rows selected when
    // the batch starts; rows keeps their order for RowsToRemove.
    const QList<int> rows = FHost.SelectedRows();
    TBatchRequest request;
    request.Kind = kind;
    request.DestFolder = folder;
    for (int row : rows)
        request.Sources << FHost.Memd_F->FullName(row);

    TBatchFrame frame(FrameHost());
    // Starts at ccCopy, the first answer offered. Once the user answers for all files, it stays at
    // or above ccForAll for the rest of the batch.
    int choice = ccCopy;
    TBatchHooks hooks;
    // Both hooks pass the batch's progress to the frame; Progress hands frame.Step's result back
    // to the batch.
    hooks.Progress = [&frame](int done, int total, const QString&) { return frame.Step(done, total); };
    hooks.Starting = [&frame](const QString& source) { frame.Handling(source); };
    hooks.Conflict = [this, &frame, &choice](const QString& source, const QString& existing) {
        // Asks only while no answer for all files is in hand. choice % ccForAll strips the for-all
        // part, so a for-all skip and a single skip give the same action; any answer other than
        // skip or replace keeps both files.
        if (choice < ccForAll) {
            // Each question proposes "Créer une copie de..." first.
            choice = ccCopy;
            // The arrow cursor replaces any override cursor only for the question, and the
            // previous cursor comes back after it.
            QApplication::setOverrideCursor(Qt::ArrowCursor);
            const bool answered = AskConflictHook(frame.DialogOwner(), source, existing, choice);
            QApplication::restoreOverrideCursor();
            frame.AfterPrompt();
            // A question closed without an answer stops the whole batch.
            if (!answered) return caStop;
        }
        switch (choice % ccForAll) {
        case ccSkip:
            return caSkip;
        case ccReplace:
            return caReplace;
        default:
            return caKeepBoth;
        }
    };
    // Kept in FLastResult for LastResult and for tests.
    FLastResult = RunFileBatch(request, hooks);
    RereadTargetRows(FLastResult);
    // Only a move takes rows out; copied sources stay where their rows say.
    if (kind == bkMove) frame.RemoveRows(RowsToRemove(rows, FLastResult));
    frame.Finish();
    frame.TellDone(DoneText(kind, FLastResult.Count(ioDone)));
    ReportFailures(kind, FLastResult);
}

void TFileOpsRun::Dxb_CopyClick()
{
    RunTransfer(bkCopy);
}

void TFileOpsRun::Dxb_MoveClick()
{
    RunTransfer(bkMove);
}

void TFileOpsRun::Dxb_DeleteClick()
{
    if (!Idle() || RowCount() == 0 || FHost.SelectedCount() <= 0) return;
    QCoreApplication::processEvents();
    // Counted after processEvents, because the question shows this number.
    const int count = FHost.SelectedCount();
    // Answering no deletes nothing.
    if (!AskYesNo(FHost.Window, DeleteQuestion(count), QString(), 0)) return;
    if (!Idle()) return;

    const QList<int> rows = FHost.SelectedRows();
    TBatchRequest request;
    request.Kind = bkDelete;
    for (int row : rows)
        request.Sources << FHost.Memd_F->FullName(row);
    TBatchFrame frame(FrameHost());
    TBatchHooks hooks;
    hooks.Progress = [&frame](int done, int total, const QString&) { return frame.Step(done, total); };
    hooks.Starting = [&frame](const QString& source) { frame.Handling(source); };
    // Deletion asks no conflict question, so only the progress hooks are given.
    FLastResult = RunFileBatch(request, hooks);
    // Each row whose file went to the trash or was already gone leaves the list.
    frame.RemoveRows(RowsToRemove(rows, FLastResult));
    frame.Finish();
    frame.TellDone(DoneText(bkDelete, FLastResult.Count(ioDone)));
    ReportFailures(bkDelete, FLastResult);
}

// ---------------------------------------------------------------------------------------------------
// Opening

void TFileOpsRun::Dxb_ExecClick()
{
    if (!Idle()) return;
    const int row = FHost.FocusedRow();
    // The focused row is -1 on a folder row; a row at or past RowCount does not name a listed
    // file.
    if (row < 0 || row >= RowCount()) return;
    const QString file = FHost.Memd_F->FullName(row);
    // The path is gone or is not a regular file, so the preview's missing-file text is shown.
    if (!QFileInfo(file).isFile()) {
        // Said as the preview says it, rather than nothing happening at all.
        ShowInfo(FHost.Window, TPreviewRun::MissingText(), 2);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool started = ExecuteFile(file);
    QApplication::restoreOverrideCursor();
    // No application for its type, or one that did not start: the user picks one.
    if (!started) OpenWithHook(FHost.Window, file);
}

void TFileOpsRun::Dbg_FDblClick()
{
    // A folder row (focus -1) does nothing. processEvents lets pending events run before the
    // preview or the file opens.
    if (!Idle() || FHost.FocusedRow() < 0) return;
    QCoreApplication::processEvents();
    if (FHost.Preview)
        FHost.Preview();
    else
        Dxb_ExecClick();
}
