/*
 * Checks each row of a result table against the disk and marks it missing unless its folder and
 * name lead to an existing entry that is not a folder; on request it also keeps that entry's size
 * and times. Worker threads claim chunks of rows from an atomic counter and run CheckRange, which
 * opens each folder once per run of rows sharing it, while the calling thread waits and calls
 * whileWaiting about every 40 ms. RefreshListedFiles writes the kept facts into the rows still
 * present. ReadCheckedResultList reads, refreshes and drops rows in a private table on its own
 * thread, then swaps them into the caller's.
 */
#include "ResultCheck.h"

#include "FileNames.h"
#include "FolderReadAhead.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The unit a worker claims at a time, and a folder descriptor is reopened at each chunk start;
// 5000 rows give the chunks [0,2048), [2048,4096) and [4096,5000).
constexpr int ChunkRows = 2048;

// Checks the rows [first, last) and marks the missing ones; with `facts`, also keeps what each file that is
// there is now.
void CheckRange(const TResultTable& table, int first, int last, std::vector<char>& missing,
                std::vector<TListedFileFacts>* facts)
{
    const QChar* folderKey = nullptr; // folders are shared texts: equal texts have the same data
    int folderLength = -1;
    int dirFd = -1;
    bool folderOk = false;
    for (int row = first; row < last; ++row) {
        const QStringView folder = table.StringView(row, TResultTable::FPath);
        // A different start or length begins a new folder run; an equal text held at other data
        // only costs a reopen.
        if (folder.data() != folderKey || folder.size() != folderLength) {
            if (dirFd >= 0) ::close(dirFd);
            folderKey = folder.data();
            folderLength = int(folder.size());
            const QByteArray path = EncodeFileName(folder.toString());
            // An empty folder, or one that cannot be opened as a directory, leaves folderOk false,
            // so every row of that run is marked missing.
            dirFd = path.isEmpty() ? -1 : ::open(path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            folderOk = dirFd >= 0;
        }
        const QStringView name = table.StringView(row, TResultTable::FFile);
        bool exists = false;
        // An empty name, or one holding "/", would not name an entry of this folder, so such a row
        // counts as missing.
        if (folderOk && !name.isEmpty() && !name.contains(u'/')) {
            const QByteArray bytes = EncodeFileName(name.toString());
            // A link counts by what it leads to; one that leads nowhere is missing.
            const TEntryInfo info = ReadEntryInfo(dirFd, bytes.constData());
            exists = info.Ok && !info.IsDir && !info.IsLink;
            if (exists && facts) (*facts)[size_t(row)] = {info.Size, info.CreatedMs, info.ModifiedMs};
        }
        // Chunks never overlap, so each row is written by exactly one worker; a vector of char
        // rather than of bool keeps neighbouring rows in separate bytes, so no lock is needed.
        missing[size_t(row)] = exists ? 0 : 1;
    }
    if (dirFd >= 0) ::close(dirFd);
}

QList<int> CheckRows(const TResultTable& table, const std::function<void()>& whileWaiting, int threads,
                     std::vector<TListedFileFacts>* facts)
{
    const int rows = table.RecordCount();
    QList<int> result;
    if (rows == 0) return result;
    std::vector<char> missing(size_t(rows), 0);
    if (facts) facts->assign(size_t(rows), {});
    const int chunks = (rows + ChunkRows - 1) / ChunkRows;
    // With threads 0 the processor count is used, which may itself be 0; the clamp keeps 1 to 8
    // workers and no more than chunks, so 3 chunks with 16 threads give 3 workers.
    int workers = threads > 0 ? threads : int(std::thread::hardware_concurrency());
    workers = std::max(1, std::min({workers, 8, chunks}));

    std::atomic<int> nextChunk{0};
    std::atomic<int> running{workers};
    std::mutex lock;
    std::condition_variable done;
    auto work = [&] {
        // Each increment hands out a chunk number once, so no chunk is checked twice, and a worker
        // stops at the first number past the end.
        for (int c = nextChunk++; c < chunks; c = nextChunk++)
            CheckRange(table, c * ChunkRows, std::min(rows, (c + 1) * ChunkRows), missing, facts);
        // The last worker notifies while holding the lock, so the waiter cannot miss the notice
        // between testing running and starting to wait.
        if (--running == 0) {
            std::lock_guard<std::mutex> guard(lock);
            done.notify_all();
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(size_t(workers));
    for (int i = 0; i < workers; ++i)
        pool.emplace_back(work);
    {
        std::unique_lock<std::mutex> guard(lock);
        while (running > 0) {
            done.wait_for(guard, std::chrono::milliseconds(40), [&] { return running == 0; });
            if (running > 0 && whileWaiting) {
                // The lock is released during the callback so that the last worker can take it to
                // notify.
                guard.unlock();
                whileWaiting();
                guard.lock();
            }
        }
    }
    // Joining before the scan below also makes every worker's writes to missing visible on this
    // thread.
    for (std::thread& t : pool)
        t.join();

    for (int row = 0; row < rows; ++row)
        if (missing[size_t(row)]) result.append(row);
    return result;
}

} // namespace

QList<int> MissingFileRows(const TResultTable& table, const std::function<void()>& whileWaiting, int threads)
{
    return CheckRows(table, whileWaiting, threads, nullptr);
}

QList<int> RefreshListedFiles(TResultTable& table, const std::function<void()>& whileWaiting, int threads)
{
    std::vector<TListedFileFacts> facts;
    const QList<int> missing = CheckRows(table, whileWaiting, threads, &facts);
    TFoundDays days;
    // When the short pattern shows more than the day, cached days cannot be used, and each moment
    // goes through FoundDay instead.
    const bool keepDays = days.Reset();
    const auto day = [&](qint64 ms) { return keepDays ? days.Day(ms) : TResultTable::FoundDay(ms); };
    qsizetype next = 0; // the next missing row
    for (int row = 0, n = table.RecordCount(); row < n; ++row) {
        // missing is ascending, so one index walks it alongside the rows; with missing {1, 4},
        // rows 1 and 4 are skipped and keep their old values.
        if (next < missing.size() && missing.at(next) == row) {
            ++next;
            continue;
        }
        const TListedFileFacts& f = facts[size_t(row)];
        table.SetFloat(row, TResultTable::FSize, TResultTable::SizeKb(f.Size));
        table.SetDate(row, TResultTable::FCreated, day(f.CreatedMs));
        table.SetDate(row, TResultTable::FModified, day(f.ModifiedMs));
    }
    return missing;
}

TCheckedListResult ReadCheckedResultList(TResultTable& table, const QString& fileName,
                                         const std::function<void()>& whileWaiting)
{
    TCheckedListResult result;
    TResultTable loaded; // filled and checked on the worker; nothing is connected to it
    std::atomic<bool> finished{false};
    std::mutex lock;
    std::condition_variable done;
    std::thread worker([&] {
        // Reading, checking and dropping all act on loaded, so the caller's table is untouched
        // while whileWaiting runs; the check starts its own worker pool here.
        result.Read = ReadResultList(loaded, fileName);
        const QList<int> missing = RefreshListedFiles(loaded);
        result.RowsDropped = int(missing.size());
        loaded.DeleteRows(missing);
        loaded.First();
        std::lock_guard<std::mutex> guard(lock);
        finished = true;
        done.notify_all();
    });
    {
        std::unique_lock<std::mutex> guard(lock);
        while (!finished) {
            done.wait_for(guard, std::chrono::milliseconds(40), [&] { return finished.load(); });
            if (!finished && whileWaiting) {
                guard.unlock();
                whileWaiting();
                guard.lock();
            }
        }
    }
    worker.join();
    // The caller's table takes the current regional text format before it receives the kept rows
    // through the swap.
    table.ResetTextFormat();
    table.SwapRows(loaded);
    return result;
}
