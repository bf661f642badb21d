/*
 * Runs thumbnail jobs on worker threads that share one queue and one set of running jobs under
 * FLock. Want replaces the queue; each worker takes the front job, makes its thumbnail through the
 * cache with the lock released, then posts Ready to the loader's thread.
 */
#include "ThumbLoader.h"

#include "ThumbMaker.h"

#include <QMetaObject>

TThumbLoader::TThumbLoader(const QString& cacheRoot, int threads, QObject* parent)
    : QObject(parent)
    , FCache(cacheRoot)
{
    // hardware_concurrency may report 0, so qMax keeps at least one worker.
    if (threads <= 0) threads = int(qMax(1u, std::thread::hardware_concurrency()));
    for (int i = 0; i < threads; ++i)
        FWorkers.emplace_back([this] { Work(); });
}

TThumbLoader::~TThumbLoader()
{
    {
        std::lock_guard<std::mutex> hold(FLock);
        FStop = true;
        // With the queue emptied, each worker finishes at most its current job before returning.
        FQueue.clear();
    }
    FWake.notify_all();
    for (std::thread& t : FWorkers)
        t.join();
}

void TThumbLoader::Want(const QStringList& files, int pixels)
{
    {
        std::lock_guard<std::mutex> hold(FLock);
        FQueue.clear();
        for (const QString& f : files)
            if (!FRunning.count({f, pixels})) FQueue.push_back({f, pixels});
    }
    FWake.notify_all();
}

int TThumbLoader::Pending() const
{
    std::lock_guard<std::mutex> hold(FLock);
    return int(FQueue.size() + FRunning.size());
}

void TThumbLoader::Work()
{
    for (;;) {
        TJob job;
        {
            std::unique_lock<std::mutex> hold(FLock);
            FWake.wait(hold, [this] { return FStop || !FQueue.empty(); });
            if (FStop) return;
            job = std::move(FQueue.front());
            FQueue.pop_front();
            // Marked as running so Want skips it and Pending counts it while the lock is released.
            FRunning.insert({job.File, job.Pixels});
        }
        const TThumb thumb = ThumbFor(FCache, job.File, job.Pixels);
        {
            std::lock_guard<std::mutex> hold(FLock);
            FRunning.erase({job.File, job.Pixels});
            // Once stopping, nothing is posted, since the loader is being destroyed.
            if (FStop) return;
        }
        // Queued to the loader's thread: the signal reaches the view between its events, never inside them.
        QMetaObject::invokeMethod(
            this,
            [this, file = job.File, pixels = job.Pixels, image = thumb.Image] {
                emit Ready(file, pixels, image);
                if (Pending() == 0) emit Idle();
            },
            Qt::QueuedConnection);
    }
}
