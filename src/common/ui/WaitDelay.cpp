/*
 * Measures the wait-window delay with an elapsed timer and remembers the modal window active at
 * Start, so that Due refuses while a different modal window is open.
 */
#include "WaitDelay.h"

#include <QApplication>
#include <QWidget>

void TWaitDelay::Start()
{
    FModalAtStart = QApplication::activeModalWidget();
    FClock.start();
}

void TWaitDelay::Restart()
{
    if (FClock.isValid()) FClock.start();
}

void TWaitDelay::Stop()
{
    FClock.invalidate();
}

bool TWaitDelay::Due() const
{
    if (!FClock.isValid() || FClock.elapsed() < DelayMs) return false;
    QWidget* modal = QApplication::activeModalWidget();
    return !modal || modal == FModalAtStart.data();
}
