// From go commands to the engine's clock record and the front end's own watch.
#include <gtest/gtest.h>

#include "uci/clock_mapping.h"

namespace varnek::uci {
namespace {

ClockPlan plan(const char* line, bool white = true, GameClockUse used = {}, int multiPv = 1,
               int overhead = DEFAULT_MOVE_OVERHEAD_MS) {
    return planClock(parseGo(splitWords(line)), white, used, multiPv, overhead);
}

TEST(ClockMapping, MapsEachKindOfGoOntoAnEngineClock) {
    using M = GameClock::Mode;
    struct Case {
        const char* line;
        bool white;
        int overhead;
        M mode;
        int depth, movesToGo;
        int64_t left, increment;
        bool untilStop;
        int64_t stopAfterMs;
    } cases[] = {
        {"go", true, 30, M::INFINITE, 60, 0, 0, 0, true, -1},
        {"go infinite", true, 30, M::INFINITE, 60, 0, 0, 0, true, -1},
        {"go ponder", true, 30, M::INFINITE, 60, 0, 0, 0, true, -1},
        {"go movetime 1500", true, 30, M::INFINITE, 60, 0, 0, 0, false, 1500},
        {"go movetime -5", true, 30, M::INFINITE, 60, 0, 0, 0, false, 0},
        {"go depth 9", true, 30, M::DEPTH, 9, 0, 0, 0, false, -1},
        {"go depth 0", true, 30, M::DEPTH, 1, 0, 0, 0, false, -1},
        {"go depth 400", true, 30, M::DEPTH, 60, 0, 0, 0, false, -1},
        // A clock beside a depth still guards against a flag fall.
        {"go depth 5 wtime 4000 btime 100", true, 30, M::DEPTH, 5, 0, 0, 0, false, 3970},
        // Nodes or a mate end an analysis by themselves: the answer does not wait for stop.
        {"go nodes 5000", true, 30, M::INFINITE, 60, 0, 0, 0, false, -1},
        {"go mate 3", true, 30, M::INFINITE, 60, 0, 0, 0, false, -1},
        {"go infinite mate 3", true, 30, M::INFINITE, 60, 0, 0, 0, true, -1},
        // Moves to go: the side's clock to the millisecond, less the overhead, for the engine.
        {"go wtime 60999 btime 30000 movestogo 20", true, 30, M::MOVES, 60, 20, 60969, 0, false, 60969},
        {"go wtime 60999 btime 30000 movestogo 20", false, 30, M::MOVES, 60, 20, 29970, 0, false, 29970},
        {"go wtime 800 btime 800 movestogo 1", true, 100, M::MOVES, 60, 1, 700, 0, false, 700},
        // Without moves to go (or with 0): all moves, with the side's increment, a sub-second one too.
        {"go wtime 10000 btime 9000 winc 2500 binc 100", true, 30, M::INCREMENT, 60, 0, 9970, 2500, false, 9970},
        {"go wtime 10000 btime 9000 winc 2500 binc 100", false, 30, M::INCREMENT, 60, 0, 8970, 100, false, 8970},
        {"go wtime 10000 btime 9000 movestogo 0", true, 0, M::INCREMENT, 60, 0, 10000, 0, false, 10000},
        {"go wtime 2000 btime 2000 winc 20 binc 20", true, 30, M::INCREMENT, 60, 0, 1970, 20, false, 1970},
        {"go wtime 2000 btime 2000 winc 20 binc 20", true, 250, M::INCREMENT, 60, 0, 1750, 20, false, 1750},
        // A clock spent down to the overhead: the engine sees none, the guard stops at once.
        {"go wtime 25 btime 2000 winc 20 binc 20", true, 30, M::INCREMENT, 60, 0, 0, 20, false, 1},
        {"go wtime -300 btime 800 winc -7", true, 30, M::INCREMENT, 60, 0, 0, 0, false, 1},
        // Only the other side's clock: nothing bounds this side, so it analyses.
        {"go btime 5000", true, 30, M::INFINITE, 60, 0, 0, 0, true, -1},
    };
    for (const Case& c : cases) {
        const ClockPlan p = plan(c.line, c.white, {}, 1, c.overhead);
        const std::string what = std::string(c.line) + (c.white ? " (white)" : " (black)") + ", overhead " +
                                 std::to_string(c.overhead);
        EXPECT_EQ(p.clock.mode, c.mode) << what;
        EXPECT_EQ(p.clock.depth, c.depth) << what;
        EXPECT_EQ(p.clock.movesToGo, c.movesToGo) << what;
        EXPECT_EQ(p.clock.timeLeftMs, c.left) << what;
        EXPECT_EQ(p.clock.incrementMs, c.increment) << what;
        EXPECT_EQ(p.untilStop, c.untilStop) << what;
        EXPECT_EQ(p.stopAfterMs, c.stopAfterMs) << what;
        EXPECT_EQ(p.timed, c.mode == M::MOVES || c.mode == M::INCREMENT) << what;
    }
}

TEST(ClockMapping, PassesTheGameSoFarInTimedModesOnly) {
    const GameClockUse used{31, 95'400};
    const ClockPlan moves = plan("go wtime 60000 btime 60000 movestogo 9", true, used);
    EXPECT_TRUE(moves.timed);
    EXPECT_EQ(moves.usedMoves, 31);
    EXPECT_EQ(moves.usedMs, 95'400);
    const ClockPlan increment = plan("go wtime 60000 btime 60000 winc 1000 binc 1000", false, used);
    EXPECT_EQ(increment.usedMoves, 31);
    EXPECT_EQ(increment.usedMs, 95'400);
    const ClockPlan depth = plan("go depth 4", true, used);
    EXPECT_FALSE(depth.timed);
    EXPECT_EQ(depth.usedMoves, 0);
    EXPECT_EQ(depth.usedMs, 0);
}

TEST(ClockMapping, AsksForSeveralLinesOnlyWhereTheEngineGivesThem) {
    EXPECT_EQ(plan("go infinite", true, {}, 3).lines, 3);
    EXPECT_EQ(plan("go movetime 100", true, {}, 3).lines, 3);
    EXPECT_EQ(plan("go nodes 100", true, {}, 3).lines, 3);
    EXPECT_EQ(plan("go depth 5", true, {}, 3).lines, 1);
    EXPECT_EQ(plan("go wtime 1000 btime 1000", true, {}, 3).lines, 1);
    EXPECT_EQ(plan("go infinite", true, {}, 0).lines, 1);
}

}  // namespace
}  // namespace varnek::uci
