/*
 * Keeps the change count last seen, last saved and being saved; each new count restarts the quiet
 * period.
 */
#include "IndexSaveSchedule.h"

TIndexSaveSchedule::TIndexSaveSchedule(quint64 changes, qint64 delayMs)
    : FDelayMs(delayMs), FSeen(changes), FSaved(changes)
{
}

bool TIndexSaveSchedule::Tick(quint64 changes, qint64 nowMs, bool idle)
{
    if (changes != FSeen) {
        FSeen = changes;
        FLastChangeMs = nowMs;
    }
    return !FRunning && idle && FSeen != FSaved && nowMs - FLastChangeMs >= FDelayMs;
}

void TIndexSaveSchedule::Began(quint64 changes)
{
    FRunning = true;
    FSaving = changes;
}

void TIndexSaveSchedule::Ended()
{
    FRunning = false;
    // Set even after a failed save, so Tick stays false until the count moves again.
    FSaved = FSaving;
}

void TIndexSaveSchedule::Done(quint64 changes)
{
    FSaved = changes;
    FSeen = changes;
}
