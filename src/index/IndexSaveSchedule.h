// When the program saves the index's cache file while it runs, so that a crash, a kill or the end of the
// session loses little: once the recorded listings have stopped changing for a while and nothing is
// running (no search, no other command), never in the middle of one. The close saves as well.
//
// The caller feeds it the index's change count and the time, a few times a second; it says when a save
// is due and is told when the save began and ended. Pure logic: the clock is the caller's.
#pragma once

#include <QtGlobal>

class TIndexSaveSchedule
{
public:
    // How long the listings must have been still before a save (ms).
    static constexpr qint64 KDefaultDelayMs = 30'000;

    // `changes`: the index's change count now (what was loaded is not a change to save).
    explicit TIndexSaveSchedule(quint64 changes, qint64 delayMs = KDefaultDelayMs);

    // Notes the change count at `nowMs`; true when a save is due now (`idle`: nothing running).
    bool Tick(quint64 changes, qint64 nowMs, bool idle);
    // A save of the listings as they were at change count `changes` began.
    void Began(quint64 changes);
    // It ended, saved or not: a failed save is not tried again before the next change (the close tries
    // anyway), so that a cache folder that cannot be written costs one try per change, not one a minute.
    void Ended();
    // The listings as they are at change count `changes` are saved, or need no saving (the close, or
    // forgetting every listing).
    void Done(quint64 changes);

    bool Running() const { return FRunning; }
    qint64 DelayMs() const { return FDelayMs; }

private:
    qint64 FDelayMs;
    quint64 FSeen, FSaved, FSaving = 0;
    qint64 FLastChangeMs = 0;
    bool FRunning = false;
};
