// The file commands on the rows selected in the results list: copy and move to a chosen folder (with the
// conflict dialog), delete to the trash, open or execute the focused file (with the Open-with dialog
// when the desktop cannot open it), the double click; and the two menus that offer them, the "Outils"
// menu and the right-click menu `Pop_Dbg`, with their enabling from the list and the folder state.
// The window hands over its list, its state and its menu items through TFileOpsHost.
#pragma once

#include "DirState.h"
#include "FileBatch.h"
#include "MenuRules.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QTimer;
class QWidget;
class TBatchFrame;
struct TBatchFrameHost;
class TResultTable;

struct TFileOpsHost
{
    QWidget* Window = nullptr; // owner of the dialogs, parent of `Pop_Dbg`
    TResultTable* Memd_F = nullptr;
    QWidget* Grid = nullptr;   // the results list
    QTimer* Tmr_Sel = nullptr; // the list's selection timer
    // The window's state.
    std::function<bool()> Ready;
    std::function<bool()> Busy;
    std::function<void(bool)> SetBusy;
    std::function<void()> RefreshListButtons;
    // The status line that tells what a batch did (may be unset).
    std::function<void(const QString&)> ShowDone;
    // The list.
    std::function<int()> SelectedCount;       // selected file rows
    std::function<QList<int>()> SelectedRows; // their table rows, in a stable order
    std::function<int()> FocusedRow;          // table row of the focused file row; -1 on a folder row
    std::function<void(const QList<int>& tableRows)> RemoveRows; // and the focus rule of the list
    std::function<bool()> ShowsSearchResult;
    // The folder chosen in the folder tree ("" when none) and where its state is kept.
    std::function<QString()> TreeFolder;
    std::function<void(const TDirState&)> StoreDirState;
    // The destination chooser: owner, in/out folder, caption, key, offset, show-new-folder.
    std::function<bool(QWidget*, QString&, const QString&, const QString&, int, bool)> SelectFolder;
    // Items of the "Outils" menu (`Dxb_Tool`), made by the window.
    QMenu* Dxb_Tool = nullptr;
    QAction* Dxb_Copy = nullptr;
    QAction* Dxb_Move = nullptr;
    QAction* Dxb_Rename = nullptr;
    QAction* Dxb_Delete = nullptr;
    QAction* Dxb_Exec = nullptr;
    QAction* Dxb_Preview = nullptr;
    // The image preview of the focused file, run by the double click and the preview items; when unset
    // they open the file instead.
    std::function<void()> Preview;
};

class TFileOpsRun : public QObject
{
    Q_OBJECT
public:
    explicit TFileOpsRun(const TFileOpsHost& host, QObject* parent = nullptr);
    ~TFileOpsRun() override;

    // The right-click menu of the list and its items, in their order.
    QMenu* Pop_Dbg = nullptr;
    QAction* Dxb_SaveList2 = nullptr;
    QAction* N2 = nullptr;
    QAction* Dxb_Copy2 = nullptr;
    QAction* Dxb_Move2 = nullptr;
    QAction* N1 = nullptr;
    QAction* Dxb_Rename2 = nullptr;
    QAction* Dxb_Delete2 = nullptr;
    QAction* Dxb_Cap = nullptr;
    QAction* Dxb_Exec2 = nullptr;
    QAction* Dxb_Preview2 = nullptr;

    // The state of the tree's folder, as last refreshed.
    const TDirState& FolderState() const { return FDirState; }
    // What the menus offer now (from the list and the last folder state).
    TMenuState MenuState() const;
    // The settings of the batch frame for this window (used by every batch on the list).
    TBatchFrameHost FrameHost() const;

    // Seams for tests: the conflict question (defaults to AskConflict; `file` the incoming file, `existing`
    // the one in place) and the Open-with dialog (defaults to AskOpenWith).
    std::function<bool(QWidget* owner, const QString& file, const QString& existing, int& choice)>
        AskConflictHook;
    std::function<bool(QWidget* owner, const QString& file)> OpenWithHook;

    // The result of the last copy, move or delete (for the report and for tests).
    const TBatchResult& LastResult() const { return FLastResult; }

    // The chooser's title: "Copier dans le dossier..." or, for a move, "Déplacer dans le dossier...".
    static QString DestinationCaption(TBatchKind kind);
    static QString DestinationKey(); // "VOSKFINDGES"
    static QString DeleteQuestion(int count);
    // What a batch did, for the status line: "§0 fichier(s) copié(s)" and the like.
    static QString DoneText(TBatchKind kind, int done);
    // Why the commands that change the folder chosen in the tree are off while copying is on (the hint of
    // those menu items then): the folder refuses changes (or is none), or it is protected. Empty when
    // neither holds.
    static QString FolderLockReason(const TDirState& folder);

    // ---- Handlers
    void Dxb_CopyClick();
    void Dxb_MoveClick();
    void Dxb_DeleteClick();
    void Dxb_ExecClick();
    void Dbg_FDblClick();
    void Dxb_ToolPopup();
    // Prepares `Pop_Dbg`; false when it must not appear (not idle, empty list).
    bool Pop_DbgPopup();
    // Pop_DbgPopup, then the menu at `globalPos`.
    void PopupAt(const QPoint& globalPos);
    void Dir_TChange();

private:
    bool Idle() const;
    int RowCount() const;
    void RefreshDirState();
    void BuildPopupMenu();
    void RetranslateTexts();
    static QString RenameHint();
    static QString DeleteHint();
    // The hints of one menu's items that may be off for the folder: the reason while they are, else their
    // own hints (the right-click menu's; the "Outils" items have none).
    void ExplainFolderLock(const TMenuState& state, QAction* move, QAction* del, QAction* rename,
                           bool ownHints);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void RunTransfer(TBatchKind kind);
    // The rows a batch removes from the list: those of the files it moved or deleted, and of files
    // already gone; every row whose file is still in place stays.
    static QList<int> RowsToRemove(const QList<int>& rows, const TBatchResult& result);
    // Rows that name a file the batch has just written (one it replaced) show that file as it is now.
    void RereadTargetRows(const TBatchResult& result);
    void ReportFailures(TBatchKind kind, const TBatchResult& result);

    TFileOpsHost FHost;
    TDirState FDirState;
    TBatchResult FLastResult;
};
