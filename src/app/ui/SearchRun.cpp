#include "SearchRun.h"

#include "AppFolders.h"
#include "Dlg_Frm.h"
#include "FileGrep.h"
#include "FileNames.h"
#include "FolderIndex.h"
#include "FolderWatch.h"
#include "IniFile.h"
#include "ListRun.h"
#include "ResultList.h"
#include "ResultsGrid.h"
#include "ResultTable.h"
#include "WinTools.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QSystemTrayIcon>
#include <QTimer>

#include <ctime>

TSearchRun::TSearchRun(const TSearchHost& host, QObject* parent) : QObject(parent), FHost(host)
{
    Grep_1 = new TFileGrep(this);
    Grep_1->setObjectName(QStringLiteral("Grep_1"));
    SetupWindowGrep(*Grep_1);
    Grep_1->OnFound = [this](TFileGrep* s, const QString& f) { Grep_1Found(s, f); };
    Grep_1->OnDirChange = [this](TFileGrep* s, const QString& d) { Grep_1DirChange(s, d); };
    Grep_1->OnCancel = [this](TFileGrep* s) { Grep_1Cancel(s); };
    Grep_1->OnFinished = [this](TFileGrep* s) { Grep_1Finished(s); };

    Tmr_Esc = FHost.Tmr_Esc;
    if (!Tmr_Esc) {
        Tmr_Esc = new QTimer(this);
        Tmr_Esc->setObjectName(QStringLiteral("Tmr_Esc"));
    }
    Tmr_Esc->setInterval(50);
    Tmr_Esc->stop();
    connect(Tmr_Esc, &QTimer::timeout, this, &TSearchRun::Tmr_EscTimer);
}

TSearchRun::~TSearchRun()
{
    if (Grep_1) Grep_1->Cancel();
}

QString TSearchRun::FoundCaption()
{
    return u' ' + tr("Fichiers trouvés");
}
QString TSearchRun::AbandonedCaption()
{
    return u' ' + tr("Fichiers trouvés avant abandon");
}
QString TSearchRun::WaitText(bool withTray)
{
    QString text = tr("Recherche en cours... ( ESC pour abandonner )");
    if (withTray) text += u'\n' + tr("Afficher / Réduire : clic sur l'icône dans la zone de notification");
    return text;
}
QString TSearchRun::StopCaption()
{
    return tr("Arrêter la recherche");
}

namespace {
// A monotonic clock in ms of a few milliseconds' resolution, much cheaper to read than the precise one: it
// is read for every file found.
qint64 CoarseMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// A search that ends sooner never shows its wait window; one that shows it keeps it this long.
constexpr int WaitDelayMs = 300;
constexpr int WaitMinimumMs = 1000;
} // namespace

void TSearchRun::ShowWaitWindow()
{
    // Marked first: showing the window lets events run, and the watch timer must not show it again.
    FWaitUp = true;
    const bool tray = FHost.Window && FHost.Window->findChild<QSystemTrayIcon*>();
    ShowWaitWithButton(FHost.Window, WaitText(tray), StopCaption(), [this] { FStopAsked = true; });
}

void TSearchRun::PollWait()
{
    if (FRunning && !FWaitUp && !FAbandoned && FStarted.isValid() && FStarted.elapsed() >= WaitDelayMs)
        ShowWaitWindow();
}
QString TSearchRun::AbandonQuestion()
{
    return tr("Abandonner la recherche ?...\nLe résultat provisoire de la recherche en cours sera affiché");
}

bool TSearchRun::IsSearchResultCaption(const QString& caption)
{
    return TListRun::IsSearchResultCaption(caption);
}

bool TSearchRun::Idle() const
{
    const bool ready = !FHost.Ready || FHost.Ready();
    const bool busy = FHost.Busy && FHost.Busy();
    return ready && !busy;
}

QString TSearchRun::LastResultFile() const
{
    if (!FHost.LastResultFile.isEmpty()) return FHost.LastResultFile;
    return FindFileIgnoringCase(FindDir, LastResultFileName);
}

bool TSearchRun::KeepLastResult()
{
    TResultTable* table = FHost.Memd_F;
    if (!table || table->RecordCount() == 0 || !FHost.Dbg_F ||
        !IsSearchResultCaption(FHost.Dbg_F->FileCaption()))
        return true;
    table->ResetTextFormat();
    return SaveResultList(*table, LastResultFile()).Ok;
}

void TSearchRun::Nbt_RechClick()
{
    RunSearch(false);
}

void TSearchRun::TypedSearch()
{
    RunSearch(true);
}

void TSearchRun::RunSearch(bool typed)
{
    if (!Idle() || FRunning) return;
    TResultTable* table = FHost.Memd_F;
    TResultsGrid* grid = FHost.Dbg_F;

    // 1-2. No control keeps the focus; the result on display is kept as the last result. A failed write
    // of that automatic copy must not stop the new search: the shown list is still there to save by hand
    // until the search replaces it.
    if (!typed) {
        if (FHost.DropFocus) FHost.DropFocus();
        KeepLastResult();
    }

    // 3.
    FRunning = true;
    if (FHost.Nbt_Rech) FHost.Nbt_Rech->setEnabled(false);
    if (FHost.SetBusy) FHost.SetBusy(true);
    FFoundCount = 0;
    if (FHost.Lab_Cpt) FHost.Lab_Cpt->setText(QStringLiteral("0"));

    // 4. An empty table in the program's regional text form, rows kept in the order they are added; the
    // new list is opened whole at the end, nothing of the old one's folding is carried over.
    table->Empty();
    table->ResetTextFormat();
    grid->ForgetLayout();

    // 5.
    if (FHost.Lab_Cpt) FHost.Lab_Cpt->show();
    if (FHost.Nbt_Exit) FHost.Nbt_Exit->hide();
    grid->SetFileCaption(FoundCaption());

    // 6-7.
    if (FHost.RefreshListButtons) FHost.RefreshListButtons();
    QCoreApplication::processEvents();
    if (FHost.Tmr_Sel) FHost.Tmr_Sel->stop();
    FAbandoned = false;

    // 8. The wait window comes once the search has run a little; the grid neither repaints nor follows
    // the table while the rows come in.
    if (typed)
        FStarted.invalidate(); // never a wait window
    else
        FStarted.start();
    FWaitUp = false;
    FStopAsked = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SuspendRedraw(grid);
    table->DisableControls();

    // 9-10.
    const TSearchCriteria criteria = FHost.Criteria ? FHost.Criteria() : TSearchCriteria();
    if (FHost.Dxb_Dir) FHost.Dxb_Dir->setText(SearchFolderText(criteria.Folder));
    QCoreApplication::processEvents();
    if (!typed) AddFolderHistory(QStringLiteral("VOSKFINDDIR"), SearchFolderText(criteria.Folder));
    BuildSearchRequest(criteria, *Grep_1);
    // Every change reported so far is applied before the walk begins: a listing the index gives is
    // the folder's listing now.
    if (FHost.Watch) FHost.Watch->Drain();
    Grep_1->SetFolderIndex(FHost.Index);

    // 11. An ESC pressed before the search began does not count.
    WasKeyPressed(Qt::Key_Escape);
    FFolder.clear();
    FShownAt = -1;
    Tmr_Esc->start();
    FRowsFromFacts = WritesWindowFoundStrings(*Grep_1) && FDays.Reset();
    Grep_1->Start();
    FRowsFromFacts = false;
    Tmr_Esc->stop();
    ShowProgressTexts(true);

    // 12. A wait window that came up stays its minimum time (no flash).
    if (CurrentDialogKind() != -1) CloseWait(FHost.Window, FWaitUp ? WaitMinimumMs : 0);
    FStarted.invalidate();

    // 13.
    if (FHost.Dxb_Dir) FHost.Dxb_Dir->clear();
    table->EnableControls();
    grid->ExpandAll();
    grid->FocusFirstFileRow();
    ResumeRedraw(grid);

    // 14.
    if (FHost.SetBusy) FHost.SetBusy(false);
    FRunning = false;
    if (FHost.Nbt_Exit) FHost.Nbt_Exit->show();
    if (FHost.Lab_Cpt) FHost.Lab_Cpt->hide();
    if (FHost.Tmr_Sel) FHost.Tmr_Sel->start();
    Tmr_Esc->stop();
    if (FHost.RefreshListButtons) FHost.RefreshListButtons();
    if (FHost.Nbt_Rech) FHost.Nbt_Rech->setEnabled(true);
    if (!typed) FocusWithRetry(grid, 10);
    QApplication::restoreOverrideCursor();
    if (FHost.Watch && !FAbandoned && !criteria.Folder.isEmpty())
        FHost.Watch->Keep(EncodeFileName(criteria.Folder));

    FEnded.start();

    // 15.
    if (FAbandoned) grid->SetFileCaption(AbandonedCaption());
    // A complete search that found nothing says so in the list, rather than leaving it blank; when its
    // starting folder could not be read, the note says that rather than blaming the criteria.
    const bool noMatch = !FAbandoned && table->RecordCount() == 0;
    grid->SetNoMatchNote(noMatch,
                         noMatch && !criteria.Folder.isEmpty() && !FolderCanBeListed(criteria.Folder));
}

void TSearchRun::Grep_1Found(TFileGrep* sender, const QString& found)
{
    ++FFoundCount;
    const TFoundFacts* facts = FRowsFromFacts && sender == Grep_1 ? Grep_1->FoundFacts() : nullptr;
    if (facts)
        AppendFoundFacts(*FHost.Memd_F, *facts, FDays);
    else
        AppendFoundString(*FHost.Memd_F, found);
    ShowProgressTexts(false);
}

void TSearchRun::Grep_1DirChange(TFileGrep*, const QString& folder)
{
    FFolder = folder;
    ShowProgressTexts(false);
}

void TSearchRun::ShowProgressTexts(bool now)
{
    if (!now && FShownAt >= 0 && CoarseMs() - FShownAt < 40) return;
    if (!now) PollWait();
    FShownAt = CoarseMs();
    if (FHost.Lab_Cpt) FHost.Lab_Cpt->setText(QString::number(FFoundCount));
    if (FHost.Dxb_Dir && !FFolder.isEmpty()) FHost.Dxb_Dir->setText(SearchFolderText(FFolder));
}

void TSearchRun::Tmr_EscTimer()
{
    Tmr_Esc->stop();
    PollWait();
    // A press between two samples counts too: the walk lets the timer run only when it enters a folder.
    // The stop button of the wait window asks the same question.
    const bool esc = WasKeyPressed(Qt::Key_Escape) || IsKeyDown(Qt::Key_Escape) || FStopAsked;
    FStopAsked = false;
    const int shown = CurrentDialogKind();
    if (esc && FRunning && !FAbandoned && (shown == dkWait || (!FWaitUp && shown == -1))) {
        if (shown != -1) CloseWait(FHost.Window, 0);
        if (AskYesNo(FHost.Window, AbandonQuestion(), QString(), 1)) {
            FAbandoned = true;
            Grep_1->Cancel();
        } else {
            ShowWaitWindow();
        }
        // The key that answered the question is not a new request.
        WasKeyPressed(Qt::Key_Escape);
    }
    if (!FAbandoned && FRunning) Tmr_Esc->start();
}

void TSearchRun::Grep_1Cancel(TFileGrep*)
{
    Tmr_Esc->stop();
}

void TSearchRun::Grep_1Finished(TFileGrep*)
{
    Tmr_Esc->stop();
}

void TSearchRun::Nbt_ExitClick()
{
    if (FHost.DropFocus) FHost.DropFocus();
    if (Idle() && FHost.CloseWindow) FHost.CloseWindow();
}
