// Whole searches under the clock, driven by the test: a timed search ends by its limits and
// spends the new tables' extra time once; a ponder search runs on past every limit until
// pondering ends, and then stops at once. Nothing here measures real time: the only waits are
// for the search to report, with a bound far beyond anything the search needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>

#include "engine/interface/engine_controller.h"
#include "engine/time/clock.h"
#include "tests/support/eval_position.h"

namespace varnek::test {
namespace {

using namespace std::chrono_literals;

// Stands still, or moves by `step` at every reading when a step is set.
class DrivenClock final : public Clock {
public:
    uint64_t now() const override { return time.fetch_add(step.load()); }
    mutable std::atomic<uint64_t> time{1000};
    std::atomic<uint64_t> step{0};
};

std::atomic<int> deepestReported{0};
void recordDepth(int32_t depth, int32_t) {
    int seen = deepestReported.load();
    while (depth > seen && !deepestReported.compare_exchange_weak(seen, depth)) {
    }
}

// Far more than any of these searches needs to reach the depths waited for.
constexpr auto PATIENCE = 120s;

// False when the search ended before reporting that depth.
bool waitForDepth(std::future<void>& search, int depth) {
    const auto until = std::chrono::steady_clock::now() + PATIENCE;
    while (deepestReported.load() < depth) {
        if (std::chrono::steady_clock::now() > until) return false;
        if (search.wait_for(1ms) == std::future_status::ready) return deepestReported.load() >= depth;
    }
    return true;
}

class TimedSearch : public ::testing::Test {
protected:
    TimedSearch() : controller("", false) {
        ensureKpkTable();
        deepestReported = 0;
        controller.callbacks.size = sizeof(CallbackRecord);
        controller.callbacks.ShowDepth = recordDepth;
        controller.hashMegabytes = 4;
        controller.SetupHashTables();
        controller.setStartPosition();
        controller.timeControl.clock = &clock;
    }
    // Runs the search on another thread, as the host's search thread would.
    std::future<void> start(bool ponder) {
        return std::async(std::launch::async, [this, ponder] { controller.Analyse(ponder, 1); });
    }
    // Waits for the search to report `depth`; when it ends before or never gets there, stops
    // it, so that a failing test does not wait for a search that never ends.
    bool reach(std::future<void>& search, int depth) {
        if (waitForDepth(search, depth)) return true;
        controller.stopAnalyse();
        search.wait();
        return false;
    }
    // Waits for the search to set `flag` while it runs on; false when it ends first or never does.
    bool noted(std::future<void>& search, const std::atomic<uint8_t>& flag) {
        const auto until = std::chrono::steady_clock::now() + PATIENCE;
        while (flag.load() == 0) {
            if (std::chrono::steady_clock::now() > until) return false;
            if (search.wait_for(1ms) == std::future_status::ready) return false;
        }
        return true;
    }
    // Waits for the search to end; if it does not, stops it so that the test can fail cleanly.
    bool ends(std::future<void>& search) {
        if (search.wait_for(PATIENCE) == std::future_status::ready) return true;
        controller.stopAnalyse();
        search.wait();
        return false;
    }

    EngineController controller;
    DrivenClock clock;
};

TEST_F(TimedSearch, TimedSearchEndsByItsClockAndSpendsTheNewTablesOnce) {
    // A minute of the driven clock passes at every reading.
    clock.step = 6000;
    controller.SetUsed(0, 0);
    controller.SetTime(40, 7200);
    ASSERT_EQ(controller.timeControl.tablesEmpty, 1);
    auto search = start(false);
    ASSERT_TRUE(ends(search));
    EXPECT_EQ(controller.stopReason, 2);
    EXPECT_EQ(controller.timeControl.tablesEmpty, 0);
}

TEST_F(TimedSearch, UntimedModesAndTheLastMoveKeepTheTablesNew) {
    controller.SetDepth(3);
    controller.Analyse(0, 1);
    EXPECT_EQ(deepestReported.load(), 3);
    EXPECT_EQ(controller.timeControl.tablesEmpty, 1);
    clock.step = 6000;
    controller.SetTime(1, 30);
    controller.Analyse(0, 1);
    EXPECT_EQ(controller.timeControl.tablesEmpty, 1);
}

TEST_F(TimedSearch, StopBeforeTheSearchIsForgotten) {
    controller.stopAnalyse();
    controller.SetDepth(4);
    controller.Analyse(0, 1);
    EXPECT_EQ(deepestReported.load(), 4);
    EXPECT_EQ(controller.stopReason, 0);
}

TEST_F(TimedSearch, PonderSearchOutlivesItsLimitsUntilPonderingEnds) {
    controller.SetTime(40, 60);
    auto search = start(true);
    ASSERT_TRUE(reach(search, 1));
    // The limits are set; from now on every one of them has long passed.
    clock.time = 1u << 30;
    // Every iteration that starts from now on finds the time up, notes it and goes on (a new
    // best move at the root clears the note until the next iteration starts). The search may
    // have run on a few iterations before the clock moved, so two more are waited for.
    ASSERT_TRUE(reach(search, std::max(7, deepestReported.load() + 2)));
    EXPECT_EQ(controller.stopRequested, 0);
    EXPECT_TRUE(noted(search, controller.timeUpWhilePondering));
    EXPECT_EQ(controller.stopRequested, 0);
    controller.ponderingOff();
    ASSERT_TRUE(ends(search));
    EXPECT_EQ(controller.stopReason, 2);
}

TEST_F(TimedSearch, PonderSearchWithTimeLeftGoesOnAsATimedSearch) {
    controller.SetTime(40, 60);
    auto search = start(true);
    ASSERT_TRUE(reach(search, 5));
    controller.ponderingOff();
    EXPECT_EQ(controller.stopRequested, 0) << "the clock stands: its time is not up";
    ASSERT_TRUE(reach(search, 6));
    EXPECT_EQ(controller.stopRequested, 0);
    clock.time = 1u << 30;
    ASSERT_TRUE(ends(search));
    EXPECT_EQ(controller.stopReason, 2);
}

}  // namespace
}  // namespace varnek::test
