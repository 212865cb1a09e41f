// The exports from several threads: a search on one thread, stops, ends of pondering,
// re-initialisation and quitting from another at random moments, and calls from inside the
// search's own callbacks. The thread-sanitizer build runs these to find races.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "engine/interface/varnek_api.h"
#include "tests/support/temp_folder.h"

namespace varnek::test {
namespace {

// What the callbacks saw; the callbacks are plain functions, so this is process-wide.
std::atomic<int> depthsShown{0};
std::atomic<int> initsFromCallback{0};  // VarnekInit calls made from inside the search, and their answers
std::atomic<int> initAnswersFromCallback{-1};
std::atomic<bool> reenterFromCallback{false};

void countDepth(int32_t, int32_t) {
    depthsShown.fetch_add(1);
    if (reenterFromCallback.load() && initsFromCallback.fetch_add(1) == 0) {
        initAnswersFromCallback.store(VarnekInit(1024, nullptr, "", 0, 0, 1));
        VarnekQuit();
        VarnekAnalyse(0, 1);
    }
}

CallbackRecord callbacks() {
    CallbackRecord record{};
    record.size = sizeof record;
    record.ShowDepth = &countDepth;
    return record;
}

// Each case runs with the main search alone and with helper threads beside it.
class ExportThreads : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        depthsShown = 0;
        initsFromCallback = 0;
        initAnswersFromCallback = -1;
        reenterFromCallback = false;
        init();
    }
    void TearDown() override { VarnekQuit(); }

    void init() {
        const CallbackRecord record = callbacks();
        ASSERT_GT(VarnekInit(4096, &record, "", 0, 0, 1), 0);
        VarnekSetParam("Threads", std::to_string(GetParam()).c_str());
    }
    // An infinite search of a middlegame position on a thread of its own, once it has begun.
    std::thread startInfiniteSearch(int ponder = 0) {
        VarnekSetPosition("r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/P3BPPP/R2QKB1R w KQ - 0 9");
        VarnekSetInfinite();
        const int before = depthsShown.load();
        std::thread search([ponder] { VarnekAnalyse(ponder, 1); });
        while (depthsShown.load() == before) std::this_thread::yield();
        return search;
    }
    // After whatever happened, the engine still searches to a fixed depth and returns.
    void expectASoundDepthSearch() {
        VarnekSetStartPosition();
        VarnekEnterMove("e2e4");
        VarnekSetDepth(3);
        const int before = depthsShown.load();
        VarnekAnalyse(0, 1);
        EXPECT_GT(depthsShown.load(), before);
    }
    std::mt19937 rng{23};
};

TEST_P(ExportThreads, StopsAtRandomMomentsEndTheSearch) {
    for (int round = 0; round < 20; ++round) {
        std::thread search = startInfiniteSearch();
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 20000));
        VarnekStopAnalyse();
        search.join();
    }
    expectASoundDepthSearch();
}

// A ponder search under a clock: the end of pondering at a random moment lets the clock end it.
TEST_P(ExportThreads, PonderingOffAtRandomMomentsHandsTheSearchToTheClock) {
    for (int round = 0; round < 6; ++round) {
        VarnekSetStartPosition();
        VarnekSetBlitz(1, 0);
        const int before = depthsShown.load();
        std::thread search([] { VarnekAnalyse(1, 1); });
        while (depthsShown.load() == before) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 50000));
        VarnekPonderingOff();
        search.join();
    }
}

TEST_P(ExportThreads, ReinitialisingDuringASearchStopsItAndWaitsForItsEnd) {
    for (int round = 0; round < 8; ++round) {
        std::thread search = startInfiniteSearch();
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 20000));
        init();  // returns only once the search has ended
        search.join();
    }
    expectASoundDepthSearch();
}

TEST_P(ExportThreads, QuittingDuringASearchStopsItAndWaitsForItsEnd) {
    std::thread search = startInfiniteSearch();
    VarnekQuit();
    search.join();
    VarnekSetStartPosition();  // without an engine: nothing happens
    VarnekAnalyse(0, 1);
    init();
    expectASoundDepthSearch();
}

// A callback that re-initialises, quits or starts a search from inside the search is refused,
// and the search goes on to its depth.
TEST_P(ExportThreads, InitQuitAndAnalyseFromInsideTheSearchAreRefused) {
    reenterFromCallback = true;
    VarnekSetStartPosition();
    VarnekSetDepth(4);
    VarnekAnalyse(0, 1);
    EXPECT_EQ(initAnswersFromCallback.load(), 0);
    EXPECT_GE(depthsShown.load(), 4);
    reenterFromCallback = false;
    expectASoundDepthSearch();
}

INSTANTIATE_TEST_SUITE_P(Threads, ExportThreads, ::testing::Values(1, 3),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

}  // namespace
}  // namespace varnek::test
