// The main window's handler groups on the selected rows and on result lists: each group is built here
// with its host, and the window's one-line forwarders hand the commands to it.
#include "MainFind_Frm.h"

#include "ui_MainFind_Frm.h"

#include "DirTree.h"
#include "FileOpsRun.h"
#include "FolderPathEdit.h"
#include "ListRun.h"
#include "LocateRun.h"
#include "PreviewRun.h"
#include "RenameRun.h"
#include "ResultsGrid.h"
#include "ResultTable.h"
#include "SelDir_Frm.h"
#include "ThumbsRun.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

// ---------------------------------------------------------------------------------------------------
// File commands on the selected rows

void TFrm_MainFind::BuildFileOps()
{
    // The pointer fields are copied now, so Memd_F, Dbg_F and Tmr_Sel must already exist; the
    // lambdas read Busy, the selection and the tree folder live at each call.
    TFileOpsHost host;
    host.Window = this;
    host.Memd_F = Memd_F;
    host.Grid = Dbg_F;
    host.Tmr_Sel = Tmr_Sel;
    host.Ready = [this] { return Ready(); };
    host.Busy = [this] { return Busy; };
    host.SetBusy = [this](bool busy) { Busy = busy; };
    host.RefreshListButtons = [this] { RefreshListButtons(); };
    host.ShowDone = [this](const QString& text) { ShowDone(text); };
    host.SelectedCount = [this] { return Dbg_F->SelectedCount(); };
    host.SelectedRows = [this] { return Dbg_F->SelectedTableRows(); };
    host.FocusedRow = [this] { return Dbg_F->FocusedTableRow(); };
    host.RemoveRows = [this](const QList<int>& rows) { Dbg_F->RemoveTableRows(rows); };
    host.ShowsSearchResult = [this] { return ListShowsSearchResult(); };
    host.TreeFolder = [this] { return SearchFolder(); };
    host.StoreDirState = [this](const TDirState& state) { DirState = state; };
    // The global SelectFolder function, named with :: to keep it apart from this window's member
    // of the same name.
    host.SelectFolder = ::SelectFolder;
    host.Dxb_Tool = ui->Dxb_Tool;
    host.Dxb_Copy = ui->Dxb_Copy;
    host.Dxb_Move = ui->Dxb_Move;
    host.Dxb_Rename = ui->Dxb_Rename;
    host.Dxb_Delete = ui->Dxb_Delete;
    host.Dxb_Exec = ui->Dxb_Exec;
    host.Dxb_Preview = ui->Dxb_Preview;
    // Goes through the window's handler, so the preview group is reached only when the command
    // runs.
    host.Preview = [this] { Dxb_PreviewClick(); };
    FileOps = new TFileOpsRun(host, this);
    // The save entry of the file commands' menu fires the Nbt_SaveList action, so both entries
    // take the same handler.
    connect(FileOps->Dxb_SaveList2, &QAction::triggered, ui->Nbt_SaveList, &QAction::trigger);
    connect(Dbg_F, &QAbstractItemView::doubleClicked, this, &TFrm_MainFind::Dbg_FDblClick);
    connect(ui->Dir_T, &TDirTree::FolderChanged, this, &TFrm_MainFind::Dir_TChange);
}

QString TFrm_MainFind::DefaultHint()
{
    return tr("Vosk Find : outil de recherche de fichiers");
}

void TFrm_MainFind::ShowDone(const QString& text)
{
    // In place of the default text, under the hints the mouse brings, for some seconds.
    statusBar()->clearMessage();
    Lab_Hint->setText(text);
    FDoneText = text;
    // Tied to Lab_Hint so the timer is dropped with the label. Only the text still current is
    // cleared: ShowDone("A") at 0 s, then "B" at 10 s; the timer of A at 15 s finds "B" and does
    // nothing, and B goes at 25 s.
    QTimer::singleShot(DoneShownMs, Lab_Hint, [this, text] {
        if (FDoneText == text) ClearDone();
    });
}

void TFrm_MainFind::ClearDone()
{
    if (FDoneText.isEmpty()) return;
    // Another text may have replaced it since; only the text of ShowDone is put back to the
    // default, but it is forgotten either way.
    if (Lab_Hint->text() == FDoneText) Lab_Hint->setText(DefaultHint());
    FDoneText.clear();
}

void TFrm_MainFind::BuildRename()
{
    TRenameHost host;
    host.Window = this;
    host.Memd_F = Memd_F;
    host.Ready = [this] { return Ready(); };
    host.Busy = [this] { return Busy; };
    host.SelectedCount = [this] { return Dbg_F->SelectedCount(); };
    host.SelectedRows = [this] { return Dbg_F->SelectedTableRows(); };
    // Read at call time, yet the connection below uses FileOps right away, so BuildFileOps must
    // run before BuildRename.
    host.FrameHost = [this] { return FileOps->FrameHost(); };
    Rename = new TRenameRun(host, this);
    connect(ui->Dxb_Rename, &QAction::triggered, this, &TFrm_MainFind::Dxb_RenameClick);
    connect(FileOps->Dxb_Rename2, &QAction::triggered, this, &TFrm_MainFind::Dxb_RenameClick);
}

void TFrm_MainFind::Dxb_RenameClick()
{
    Rename->Dxb_RenameClick();
}

void TFrm_MainFind::BuildLocate()
{
    // Placed at index 0 of the folder layout, above the tree it edits.
    Chp_Path = new TFolderPathEdit(ui->Dir_T, ui->Dir_T->parentWidget());
    ui->Lay_Dir->insertWidget(0, Chp_Path);
    // Tab goes through the path field where it stands, between the history button and the tree.
    setTabOrder(ui->Nbt_Histo, Chp_Path);
    setTabOrder(Chp_Path, ui->Dir_T);
    // Then the window is read column after column: the criteria, then the list and the buttons under it.
    setTabOrder(ui->Dir_T, Dbg_F);
    setTabOrder(Dbg_F, ui->Nbt_Rech);

    TLocateHost host;
    host.Window = this;
    host.Idle = [this] { return Idle(); };
    host.SelectedFiles = [this] { return SelectedFiles(); };
    host.Dxb_Tool = ui->Dxb_Tool;
    // The popup menu of the file commands' group, so BuildFileOps must come first here too.
    host.Pop_Dbg = FileOps->Pop_Dbg;
    Locate = new TLocateRun(host, this);
}

QStringList TFrm_MainFind::SelectedFiles() const
{
    QList<int> rows = Dbg_F->SelectedTableRows();
    // With no selection the focused row stands in; with neither, the list is empty.
    if (rows.isEmpty() && Dbg_F->FocusedTableRow() >= 0) rows << Dbg_F->FocusedTableRow();
    QStringList files;
    for (int row : rows)
        files << Memd_F->FullName(row);
    return files;
}

// The forwarders make no test of their own; any check of Ready or Busy is left to the group.
void TFrm_MainFind::Dxb_CopyClick()
{
    FileOps->Dxb_CopyClick();
}
void TFrm_MainFind::Dxb_MoveClick()
{
    FileOps->Dxb_MoveClick();
}
void TFrm_MainFind::Dxb_DeleteClick()
{
    FileOps->Dxb_DeleteClick();
}
void TFrm_MainFind::Dxb_ExecClick()
{
    FileOps->Dxb_ExecClick();
}
void TFrm_MainFind::Dbg_FDblClick()
{
    FileOps->Dbg_FDblClick();
}
void TFrm_MainFind::Dxb_PreviewClick()
{
    Preview->Dxb_PreviewClick();
}

void TFrm_MainFind::BuildPreview()
{
    TPreviewHost host;
    host.Window = this;
    host.Ready = [this] { return Ready(); };
    host.Busy = [this] { return Busy; };
    host.SetBusy = [this](bool busy) { Busy = busy; };
    host.FocusedFile = [this] {
        const int row = Dbg_F->FocusedTableRow();
        // An empty path when no row has the focus.
        return row >= 0 ? Memd_F->FullName(row) : QString();
    };
    host.ExecFile = [this] { Dxb_ExecClick(); };
    // Bridges rows and paths: the grid moves by step rows and asks take about each candidate's
    // path; the result is the path of the row it settles on, or empty when the grid returns no
    // row.
    host.FocusNeighbourFile = [this](int step, const std::function<bool(const QString&)>& take) {
        const int row =
            Dbg_F->FocusNeighbourFileRow(step, [this, &take](int r) { return take(Memd_F->FullName(r)); });
        return row >= 0 ? Memd_F->FullName(row) : QString();
    };
    Preview = new TPreviewRun(host, this);
}
void TFrm_MainFind::Dxb_ToolPopup()
{
    FileOps->Dxb_ToolPopup();
}
void TFrm_MainFind::Dir_TChange()
{
    FileOps->Dir_TChange();
}

// ---------------------------------------------------------------------------------------------------
// Result lists and folder history

void TFrm_MainFind::BuildListRun()
{
    TListHost host;
    host.Window = this;
    host.Memd_F = Memd_F;
    host.Dbg_F = Dbg_F;
    host.Nbt_Rech = ui->Nbt_Rech;
    host.Tmr_Sel = Tmr_Sel;
    host.Dxb_HistoDirRech = ui->Dxb_HistoDirRech;
    host.Dxb_Last = ui->Dxb_Last;
    host.Nbt_SaveList = ui->Nbt_SaveList;
    host.Dxb_Ex = ui->Dxb_Ex;
    // Handed as a pointer rather than callbacks, so the list group reads and sets the window's
    // flag directly for as long as the window lives.
    host.Busy = &Busy;
    host.Ready = [this] { return Ready(); };
    host.RefreshListButtons = [this] { RefreshListButtons(); };
    host.DropFocus = [this] { DropFocus(); };
    host.SelectedCount = [this] { return Dbg_F->SelectedCount(); };
    host.FileCaption = [this] { return Dbg_F->FileCaption(); };
    host.SetFileCaption = [this](const QString& caption) {
        // Another list: what was said about the one before no longer holds.
        ClearDone();
        Dbg_F->SetFileCaption(caption);
    };
    host.ShowFirstFile = [this] {
        // Groups are expanded first so the first file row is shown when it takes the focus.
        Dbg_F->ExpandAll();
        Dbg_F->FocusFirstFileRow();
    };
    host.ForgetLayout = [this] { Dbg_F->ForgetLayout(); };
    host.SelectSearchFolder = [this](const QString& folder) { return SelectFolder(folder); };
    host.FocusTree = [this] { FocusTree(); };
    Lists = new TListRun(host, this);

    // The history menu is filled each time it opens, so it shows the history as it stands then.
    connect(ui->Dxb_Histo, &QMenu::aboutToShow, this, &TFrm_MainFind::Dxb_HistoPopup);
    // The menu entry and the button run the same handler.
    connect(ui->Dxb_HistoDirRech, &QAction::triggered, this, &TFrm_MainFind::Nbt_HistoClick);
    connect(ui->Nbt_Histo, &QPushButton::clicked, this, &TFrm_MainFind::Nbt_HistoClick);
    connect(ui->Dxb_Last, &QAction::triggered, this, &TFrm_MainFind::Dxb_LastClick);
    connect(ui->Nbt_SaveList, &QAction::triggered, this, &TFrm_MainFind::Nbt_SaveListClick);
    connect(ui->Dxb_Ex, &QAction::triggered, this, &TFrm_MainFind::Dxb_ExClick);
}

void TFrm_MainFind::Dxb_LastClick()
{
    Lists->Dxb_LastClick();
}
void TFrm_MainFind::Nbt_SaveListClick()
{
    Lists->Nbt_SaveListClick();
}
void TFrm_MainFind::Dxb_ExClick()
{
    Lists->Dxb_ExClick();
}
void TFrm_MainFind::Dxb_HistoPopup()
{
    Lists->Dxb_HistoPopup();
}
void TFrm_MainFind::Nbt_HistoClick()
{
    Lists->Nbt_HistoClick();
}

// ---------------------------------------------------------------------------------------------------
// The thumbnails view

void TFrm_MainFind::BuildThumbs()
{
    TThumbsHost host;
    host.Window = this;
    host.List = Dbg_F;
    host.Dxb_Thumbs = ui->Dxb_Thumbs;
    host.Nbt_Thumbs = ui->Nbt_Thumbs;
    host.Idle = [this] { return Idle(); };
    // Right-click and double-click in the thumbnails go to the results list's own handlers, so
    // both views act alike.
    host.ContextMenu = [this](const QPoint& at) { Dbg_FMouseUp(at); };
    host.DoubleClick = [this] { Dbg_FDblClick(); };
    Thumbs = new TThumbsRun(host, this);
}

void TFrm_MainFind::Dxb_ThumbsClick()
{
    Thumbs->Dxb_ThumbsClick();
}
