// The delay before a wait or progress window: work that ends within DelayMs shows none, so a short load
// or a batch of a few files does not flash a window. The owner of the work polls Due() whenever it lets
// events run and opens its window the first time it holds.
#pragma once

#include <QElapsedTimer>
#include <QPointer>

class QWidget;

class TWaitDelay
{
public:
    static constexpr int DelayMs = 300;

    // Counts from now; the modal window active now (if any) is the one the work runs under.
    void Start();
    // Counts again from now: after a question the work put to the user, so that the window does not
    // pop up the moment the answer is given.
    void Restart();
    void Stop();
    bool Started() const { return FClock.isValid(); }
    // Started, DelayMs passed, and no other modal window (a question, a conflict dialog) is open: a
    // window that comes late never covers or mixes with one that asks something.
    bool Due() const;

private:
    QElapsedTimer FClock;
    QPointer<QWidget> FModalAtStart;
};
