// When the program saves the cache file while it runs: the listings still for the delay, nothing running.
#include "IndexSaveSchedule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One step of a run: at `At` ms the index's change count is `Changes` and the window is `Idle` or not;
// `Due`: whether a save is due. "begin" and "end" steps stand for a save's start (of the count then)
// and its end.
struct TStep
{
    qint64 At;
    quint64 Changes;
    bool Idle;
    bool Due;
    const char* Event = "";
};

struct TCase
{
    const char* What;
    std::vector<TStep> Steps;
};

} // namespace

TEST(IndexSaveSchedule, SavesOnceTheListingsAreStillAndNothingRuns)
{
    const qint64 d = 1000; // the delay
    const TCase cases[] = {
        {"what was loaded is not saved again",
         {{0, 5, true, false}, {d, 5, true, false}, {10 * d, 5, true, false}}},
        {"one change: due after the delay, not before",
         {{0, 5, true, false},
          {100, 6, true, false},
          {100 + d - 1, 6, true, false},
          {100 + d, 6, true, true}}},
        {"changes going on put it off: the delay counts from the last",
         {{0, 5, true, false},
          {100, 6, true, false},
          {100 + d - 10, 7, true, false},
          {100 + d + 500, 8, true, false},
          {100 + 2 * d + 499, 8, true, false},
          {100 + 2 * d + 500, 8, true, true}}},
        {"a search running: not before it is over",
         {{0, 5, true, false}, {100, 6, false, false}, {5 * d, 6, false, false}, {5 * d + 1, 6, true, true}}},
        {"saved: nothing more is due until the next change",
         {{0, 5, true, false},
          {100, 6, true, false},
          {100 + d, 6, true, true, "begin"},
          {100 + d + 1, 6, true, false},
          {100 + d + 2, 6, true, false, "end"},
          {10 * d, 6, true, false},
          {10 * d + 1, 7, true, false},
          {11 * d + 1, 7, true, true}}},
        {"a change during the save: another save once it is over and still",
         {{0, 5, true, false},
          {100, 6, true, false},
          {100 + d, 6, true, true, "begin"},
          {100 + d + 50, 9, true, false},
          {100 + 2 * d + 50, 9, true, false}, // still the save under way: never two at once
          {100 + 2 * d + 60, 9, true, true, "end"}}},
        {"a change just before the save ended: the delay counts from it",
         {{0, 5, true, false},
          {100, 6, true, false},
          {100 + d, 6, true, true, "begin"},
          {100 + d + 50, 9, true, false},
          {100 + d + 100, 9, true, false, "end"},
          {100 + 2 * d + 49, 9, true, false},
          {100 + 2 * d + 50, 9, true, true}}},
        {"saved at close or forgotten: nothing due",
         {{0, 5, true, false},
          {100, 6, true, false, "done"},
          {100 + d, 6, true, false},
          {100 + 5 * d, 6, true, false}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TIndexSaveSchedule s(c.Steps.front().Changes, d);
        for (const TStep& step : c.Steps) {
            SCOPED_TRACE(step.At);
            const std::string event = step.Event;
            if (event == "end") s.Ended();
            if (event == "done") s.Done(step.Changes);
            EXPECT_EQ(s.Tick(step.Changes, step.At, step.Idle), step.Due);
            if (event == "begin") {
                s.Began(step.Changes);
                EXPECT_TRUE(s.Running());
            }
        }
    }
}
