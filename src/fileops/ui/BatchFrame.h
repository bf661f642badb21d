// The frame every loop over the selected rows of the results list runs in (delete, copy, move,
// renaming several files): the progress window "Travail en cours...\nESC pour abandonner" with its bar,
// the abandon question when a key is pressed in it, the removal of the rows at the end with the focus
// rule of the list, and the closing steps (busy flag, selection timer, repainting, cursor, a progress
// window shown for at least one second in total, focus back to the list, list buttons). The progress
// window comes only once the batch has run TWaitDelay::DelayMs: a batch that ends sooner shows none.
//
// Use:
//     TBatchFrame frame(host);                 // set-up: busy, timer stopped, list locked
//     for (int i = 0; i < n; ++i) {
//         frame.Handling(name);                // the name in the progress window
//         ...work on row i...
//         if (!frame.Step(i + 1, n)) break;    // bar, events, abandon question
//     }
//     frame.RemoveRows(rows);                  // delete, move and rename
//     frame.Finish();                          // or let the destructor do it
#pragma once

#include "WaitDelay.h"

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class QTimer;
class QWidget;

struct TBatchFrameHost
{
    QWidget* Window = nullptr; // owner of the progress window and of the questions
    QWidget* Grid = nullptr;   // the results list: locked against repainting, focused at the end
    QTimer* Tmr_Sel = nullptr; // the list's selection timer, stopped for the length of the batch
    std::function<void(bool)> SetBusy;
    // Removes these rows of the result table, then moves a focus left on a folder group row to the next
    // row in tree order.
    std::function<void(const QList<int>& tableRows)> RemoveRows;
    std::function<void()> RefreshListButtons;
    // The window's status line, which tells what a batch did once it is over (may be unset).
    std::function<void(const QString&)> ShowDone;
};

class TBatchFrame
{
public:
    // withProgress false: no progress window until a Step (a single quick operation); otherwise it
    // opens at the first Step or KeepAlive once the batch has run TWaitDelay::DelayMs.
    explicit TBatchFrame(const TBatchFrameHost& host, bool withProgress = true);
    ~TBatchFrame();
    TBatchFrame(const TBatchFrame&) = delete;
    TBatchFrame& operator=(const TBatchFrame&) = delete;

    // After the work on an item: sets the bar to done/total, lets pending events run (at most every
    // 40 ms, always after the first item), and when a key was pressed in the progress window asks
    // "Abandonner le travail en cours ?...": false on "Oui" (leave the loop); on "Non" the window
    // reopens at the same percentage and the result is true.
    bool Step(int done, int total);
    // Names the file about to be worked on in the progress window (its name without the folder), now
    // when the window is up, as soon as it opens otherwise.
    void Handling(const QString& fileName);
    // The name the progress window shows or will show; empty before the first Handling.
    QString ItemName() const { return FItem; }
    // Lets pending events run when 40 ms have passed since the last time (long single operations), and
    // opens the progress window when it is due.
    void KeepAlive();
    // After a question put to the user part-way (a conflict): the delay of a window not yet shown counts
    // again from now.
    void AfterPrompt();
    // Whether the progress window is up.
    bool ProgressShown() const { return FShown; }
    // The user answered "Oui" to the abandon question.
    bool Abandoned() const { return FAbandoned; }
    // The window the dialogs of the per-row work belong to while the frame runs: the progress window
    // when it is up (the main window is disabled meanwhile), else the host's window.
    QWidget* DialogOwner() const;
    // Removes the rows through the host (call once, after the loop).
    void RemoveRows(const QList<int>& tableRows);
    // The closing steps; runs once (the destructor calls it when it was not called).
    void Finish();
    // Tells on the window's status line what the batch did (after Finish).
    void TellDone(const QString& text) const;

    static QString ProgressText();    // "Travail en cours...\nESC pour abandonner"
    static QString AbandonQuestion(); // "\nAbandonner le travail en cours ?..."
    static constexpr int MinimumShowMs = 1000;
    // Pending events run at most this often during the loop (40 ms); tests set 0 to let them run after
    // every item.
    static int PumpEveryMs();
    static void SetPumpEveryMs(int ms);

private:
    void OpenProgress(int percent);
    void CloseProgress();
    void OpenWhenDue();

    TBatchFrameHost FHost;
    bool FFinished = false;
    bool FAbandoned = false;
    bool FShown = false;
    TWaitDelay FDelay;         // running while the window is wanted but not yet shown
    int FPercent = -1;         // the value the bar shows
    QString FItem;             // the name the progress window shows
    qint64 FShownMs = 0;       // time the progress window was visible before its current opening
    QElapsedTimer FShownClock; // since its current opening
    QElapsedTimer FPumped;     // since events last ran; invalid: run them at the next step
};
