// The check of a loaded result list: which rows name a file that is no longer there.
#pragma once

#include "ResultList.h"
#include "ResultTable.h"

#include <QList>

#include <functional>

// The rows of `table` (ascending) whose `Path` followed by `File` is not an existing file: missing, or a
// folder, or in a folder that is gone or cannot be entered. The checks run on `threads` worker threads
// (0: one per processor, at most 8); the calling thread waits and calls `whileWaiting` about every
// 40 ms, which may let window events run but must not change the table. Files are looked up relative
// to their folder, opened once per run of rows sharing it, which costs less than a full path each.
QList<int> MissingFileRows(const TResultTable& table, const std::function<void()>& whileWaiting = {},
                           int threads = 0);

// What a listed file is now.
struct TListedFileFacts
{
    qint64 Size = 0;
    qint64 CreatedMs = 0;
    qint64 ModifiedMs = 0;
};

// As MissingFileRows, and the rows whose file is there take its size and days as a search would find them
// now (the rows of missing files are left as they are). Returns the missing rows.
QList<int> RefreshListedFiles(TResultTable& table, const std::function<void()>& whileWaiting = {},
                              int threads = 0);

struct TCheckedListResult
{
    TResultListReadResult Read; // what the reading found
    int RowsDropped = 0;        // rows whose file is gone
};

// Reads the list `fileName`, drops the rows whose file is gone and shows the others as their files are now
// (see RefreshListedFiles), away from the calling thread; `table` (emptied by the caller, its views detached)
// then takes the rows kept, in their order. The calling thread waits and calls `whileWaiting` about every 40
// ms, as above; `table` is not touched before the end.
TCheckedListResult ReadCheckedResultList(TResultTable& table, const QString& fileName,
                                         const std::function<void()>& whileWaiting = {});
