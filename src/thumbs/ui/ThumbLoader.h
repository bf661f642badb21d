// Thumbnails made in the background: worker threads take the wanted files in the order given (the
// visible ones first) and hand each thumbnail back on the thread that owns the loader. A new wish list
// replaces the waiting part of the old one, so scrolling never leaves a queue of files no longer shown;
// files already being made are finished and not asked again.
#pragma once

#include "ThumbCache.h"

#include <QImage>
#include <QObject>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

class TThumbLoader : public QObject
{
    Q_OBJECT
public:
    // cacheRoot: the thumbnail cache folder (ThumbCacheRoot() when blank); threads: how many workers
    // (the number of cores when 0 or less).
    explicit TThumbLoader(const QString& cacheRoot = QString(), int threads = 0, QObject* parent = nullptr);
    // Waits for the files being made (one thumbnail each at most), drops the rest.
    ~TThumbLoader() override;

    // The files wanted at a size, the first made first; replaces the files still waiting.
    void Want(const QStringList& files, int pixels);
    // Files waiting or being made.
    int Pending() const;
    int Threads() const { return int(FWorkers.size()); }

signals:
    // A thumbnail is ready (null image: none can be made; the broken-image icon stands for it).
    void Ready(const QString& file, int pixels, const QImage& image);
    // Nothing is waiting or being made any more.
    void Idle();

private:
    struct TJob
    {
        QString File;
        int Pixels = 0;
    };
    void Work();

    TThumbCache FCache;
    mutable std::mutex FLock;
    std::condition_variable FWake;
    std::deque<TJob> FQueue;
    std::set<std::pair<QString, int>> FRunning;
    bool FStop = false;
    std::vector<std::thread> FWorkers;
};
