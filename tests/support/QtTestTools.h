// Shared helpers of the Qt Test programs: finding controls by name and driving modal dialogs.
#pragma once

#include <functional>
#include <memory>
#include <QApplication>
#include <QThread>
#include <QTimer>
#include <QWidget>

// The child of `parent` with the object name `name`, or null.
template <typename T> T* Child(const QObject* parent, const char* name)
{
    return parent ? parent->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

// Runs `act` on the modal widget of type T once it is shown (polled every 10 ms, for at most
// `timeoutMs` of polling). `act` receives null when no such modal widget appeared in time, so a test can
// fail instead of hanging. Call it just before the code that opens the dialog. The flag returned is set
// once `act` has run: a test that expects no dialog waits for it, however slow the machine, so that the
// poller neither outlives the test nor takes a later dialog for the one it looked for.
template <typename T>
std::shared_ptr<const bool> WhenModal(const std::function<void(T*)>& act, int timeoutMs = 5000)
{
    auto* timer = new QTimer;
    auto waited = std::make_shared<int>(0);
    auto ended = std::make_shared<bool>(false);
    QObject::connect(timer, &QTimer::timeout, [timer, act, waited, ended, timeoutMs]() {
        auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!modal && (*waited += 10) < timeoutMs) return;
        timer->stop();
        timer->deleteLater();
        act(modal);
        *ended = true;
    });
    timer->start(10);
    return ended;
}

// Makes work on the main thread slow, as a slow disk would: the first time events run once `when`
// holds, the thread sleeps `ms`. A wait or progress window is due after that.
struct TSlowDown
{
    QTimer Timer;
    explicit TSlowDown(std::function<bool()> when, int ms = 450)
    {
        Timer.setInterval(0);
        QObject::connect(&Timer, &QTimer::timeout, [this, when, ms] {
            if (!when()) return;
            Timer.stop();
            QThread::msleep(static_cast<unsigned long>(ms));
        });
        Timer.start();
    }
};
