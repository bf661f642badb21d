#include "BatchFrame.h"

#include "Dlg_Frm.h"
#include "FileBatch.h"
#include "FileOpe.h"
#include "WinTools.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {
int g_PumpEveryMs = 40;
} // namespace

int TBatchFrame::PumpEveryMs()
{
    return g_PumpEveryMs;
}

void TBatchFrame::SetPumpEveryMs(int ms)
{
    g_PumpEveryMs = ms;
}

QString TBatchFrame::ProgressText()
{
    return QCoreApplication::translate("TBatchFrame", "Travail en cours...\nESC pour abandonner");
}

QString TBatchFrame::AbandonQuestion()
{
    return QStringLiteral("\n") +
           QCoreApplication::translate("TBatchFrame", "Abandonner le travail en cours ?...");
}

TBatchFrame::TBatchFrame(const TBatchFrameHost& host, bool withProgress) : FHost(host)
{
    Q_ASSERT(FHost.Window && FHost.Grid && FHost.SetBusy && FHost.RemoveRows && FHost.RefreshListButtons);
    // Busy first: opening the progress window already lets events run.
    FHost.SetBusy(true);
    if (FHost.Tmr_Sel) FHost.Tmr_Sel->stop();
    SuspendRedraw(FHost.Grid);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (withProgress) FDelay.Start();
    // A long copy lets the window repaint and notice the abandon key between its blocks; the answer
    // is given after that file.
    SetFileOpeBlockHook([this] { KeepAlive(); });
}

TBatchFrame::~TBatchFrame()
{
    Finish();
}

void TBatchFrame::OpenProgress(int percent)
{
    ShowProgress(FHost.Window, ProgressText(), QString(), 0, 0, true, percent, FItem);
    FPercent = percent;
    FShown = true;
    FDelay.Stop();
    FShownClock.start();
    FPumped.invalidate();
}

void TBatchFrame::CloseProgress()
{
    if (!FShown) return;
    FShownMs += FShownClock.elapsed();
    FShown = false;
    CloseWait(FHost.Window, 0);
}

QWidget* TBatchFrame::DialogOwner() const
{
    if (FShown && CurrentDialogKind() == dkProgress) return CurrentDialog();
    return FHost.Window;
}

void TBatchFrame::OpenWhenDue()
{
    if (!FShown && FDelay.Due()) OpenProgress(std::max(FPercent, 0));
}

void TBatchFrame::KeepAlive()
{
    if (FPumped.isValid() && FPumped.elapsed() < g_PumpEveryMs) return;
    FPumped.start();
    QCoreApplication::processEvents();
    OpenWhenDue();
}

void TBatchFrame::AfterPrompt()
{
    FDelay.Restart();
}

bool TBatchFrame::Step(int done, int total)
{
    const int percent = BatchPercent(done, total);
    // A step of a frame made without the window wants it from now on.
    if (!FShown && !FDelay.Started()) FDelay.Start();
    // The bar repaints at once when set: only when its value changes.
    if (FShown && percent != FPercent) SetProgress(percent);
    FPercent = percent;
    KeepAlive();
    // Before the window is up there is nowhere to press the abandon key.
    if (!FShown) return true;
    if (AbandonFlag() && CurrentDialogKind() == dkProgress) return true;
    // A key was pressed in the progress window (or it was closed): ask before going on.
    CloseProgress();
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    const bool stop = AskYesNo(FHost.Window, AbandonQuestion(), QString(), 1);
    QApplication::restoreOverrideCursor();
    if (stop) {
        FAbandoned = true;
        return false;
    }
    OpenProgress(percent);
    // The bar shows the percentage reached before the next item starts.
    QCoreApplication::processEvents();
    FPumped.start();
    return true;
}

void TBatchFrame::Handling(const QString& fileName)
{
    FItem = fileName.mid(fileName.lastIndexOf(u'/') + 1);
    // Painted with the next round of events (at most 40 ms away, or between the blocks of a copy).
    if (FShown && CurrentDialogKind() == dkProgress) SetProgressItem(FItem);
}

void TBatchFrame::RemoveRows(const QList<int>& tableRows)
{
    if (!tableRows.isEmpty()) FHost.RemoveRows(tableRows);
}

void TBatchFrame::TellDone(const QString& text) const
{
    if (FHost.ShowDone) FHost.ShowDone(text);
}

void TBatchFrame::Finish()
{
    if (FFinished) return;
    FFinished = true;
    SetFileOpeBlockHook({});
    if (FShown) {
        // Shown at least one second in all, so that a short batch is seen to have happened. The busy
        // flag is still set while the wait lets events run.
        const qint64 rest = MinimumShowMs - (FShownMs + FShownClock.elapsed());
        if (rest > 0) WaitWithMessages(int(rest));
        CloseProgress();
    }
    FHost.SetBusy(false);
    if (FHost.Tmr_Sel) FHost.Tmr_Sel->start();
    ResumeRedraw(FHost.Grid);
    QApplication::restoreOverrideCursor();
    FocusWithRetry(FHost.Grid, 10);
    FHost.RefreshListButtons();
}
