// The check of a loaded result list: which rows name a file that is no longer there.
#pragma once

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
