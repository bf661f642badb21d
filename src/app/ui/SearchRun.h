// Running a search from the main window: `Nbt_RechClick` (also F5) with every step in its order, the
// search component `Grep_1` and its events, the ESC watch `Tmr_Esc` with the abandon question, and
// `Nbt_ExitClick`. The window hands over its controls and its state through TSearchHost.
#pragma once

#include "SearchRequest.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QAbstractButton;
class QLabel;
class QTimer;
class QWidget;
class TFileGrep;
class TFolderIndex;
class TFolderWatch;
class TResultTable;
class TResultsGrid;

struct TSearchHost
{
    QWidget* Window = nullptr; // owner of the message dialogs
    TResultTable* Memd_F = nullptr;
    TResultsGrid* Dbg_F = nullptr;
    QAbstractButton* Nbt_Rech = nullptr;
    QWidget* Nbt_Exit = nullptr;
    QLabel* Lab_Cpt = nullptr;
    QLabel* Dxb_Dir = nullptr;
    QTimer* Tmr_Sel = nullptr; // the list's selection timer, stopped during a search
    QTimer* Tmr_Esc = nullptr; // when null the search keeps its own
    // The window's state.
    std::function<bool()> Ready;
    std::function<bool()> Busy;
    std::function<void(bool)> SetBusy;
    std::function<void()> RefreshListButtons;
    std::function<void()> DropFocus; // takes the focus away from every control
    std::function<TSearchCriteria()> Criteria;
    std::function<void()> CloseWindow;
    // Where the last result is written; empty: FindDir + "LastRech.Txt".
    QString LastResultFile;
    // The search index and its watcher; null: every search reads the disk. A complete search keeps its
    // folder's tree current in the index from then on.
    TFolderIndex* Index = nullptr;
    TFolderWatch* Watch = nullptr;
};

class TSearchRun : public QObject
{
    Q_OBJECT
public:
    explicit TSearchRun(const TSearchHost& host, QObject* parent = nullptr);
    ~TSearchRun() override;

    TFileGrep* Grep_1 = nullptr;
    QTimer* Tmr_Esc = nullptr;

    int FoundCount() const { return FFoundCount; }
    bool Abandoned() const { return FAbandoned; }
    bool Running() const { return FRunning; }
    // An ESC pressed now was most likely meant to stop the search that has just ended (its key came in
    // after the walk): the window does not take it as a request to close.
    bool EscapeMeantForTheSearch() const { return FEnded.isValid() && FEnded.elapsed() < EscapeGraceMs; }
    static constexpr int EscapeGraceMs = 400;

    // The texts of the list's caption.
    static QString FoundCaption();     // " Fichiers trouvés"
    static QString AbandonedCaption(); // " Fichiers trouvés avant abandon"
    // The wait text; its second line names the tray icon, only when there is one.
    static QString WaitText(bool withTray = true);
    static QString StopCaption(); // "Arrêter la recherche"
    static QString AbandonQuestion();
    // Whether a caption marks a search result (the resource text from its second character on).
    static bool IsSearchResultCaption(const QString& caption);

    // ---- Handlers
    void Nbt_RechClick();
    // The search as the mask is typed: the same request and list, but no wait window, no last-result
    // file, no folder history, and the focus stays where it is.
    void TypedSearch();
    void Grep_1Found(TFileGrep* sender, const QString& found);
    void Grep_1DirChange(TFileGrep* sender, const QString& folder);
    void Tmr_EscTimer();
    void Grep_1Cancel(TFileGrep* sender);
    void Grep_1Finished(TFileGrep* sender);
    void Nbt_ExitClick();

    // Writes the list shown to the last-result file when it shows a search result; false when it could not
    // be written (nothing to write counts as success).
    bool KeepLastResult();

private:
    bool Idle() const;
    void RunSearch(bool typed);
    QString LastResultFile() const;
    void ShowProgressTexts(bool now);

    TSearchHost FHost;
    int FFoundCount = 0;
    bool FAbandoned = false;
    bool FRunning = false;
    // The found count and the folder are shown at most every 40 ms: a window repaints only when the walk
    // lets messages through, and laying a label's text out for every file costs more than the walk.
    qint64 FShownAt = -1;   // when they were last shown (CoarseMs), -1: not yet
    QElapsedTimer FStarted; // the wait window comes only once the search has run a little
    QElapsedTimer FEnded;   // since the last search ended
    bool FWaitUp = false;
    bool FStopAsked = false; // the wait window's stop button was clicked
    // Shows the wait window (with its stop button) once the search has run WaitDelayMs.
    void PollWait();
    void ShowWaitWindow();
    QString FFolder;
    // Rows are made from the facts of each entry found (no text written and read back) while a search
    // of the window runs with settings that allow it; otherwise from the found strings.
    TFoundDays FDays;
    bool FRowsFromFacts = false;
};
