// From go commands to the engine's clock modes.
#include <gtest/gtest.h>

#include "uci/clock_mapping.h"

namespace varnek::uci {
namespace {

ClockPlan plan(const char* line, bool white = true, GameClockUse used = {}, int multiPv = 1) {
    return planClock(parseGo(splitWords(line)), white, used, multiPv);
}

TEST(ClockMapping, MapsEachKindOfGoOntoAnEngineMode) {
    struct Case {
        const char* line;
        bool white;
        ClockMode mode;
        int depth, movesToGo, seconds, increment;
        bool untilStop;
        int64_t stopAfterMs;
    } cases[] = {
        {"go", true, ClockMode::INFINITE, 0, 0, 0, 0, true, -1},
        {"go infinite", true, ClockMode::INFINITE, 0, 0, 0, 0, true, -1},
        {"go ponder", true, ClockMode::INFINITE, 0, 0, 0, 0, true, -1},
        {"go movetime 1500", true, ClockMode::INFINITE, 0, 0, 0, 0, false, 1500},
        {"go movetime -5", true, ClockMode::INFINITE, 0, 0, 0, 0, false, 0},
        {"go depth 9", true, ClockMode::DEPTH, 9, 0, 0, 0, false, -1},
        {"go depth 0", true, ClockMode::DEPTH, 1, 0, 0, 0, false, -1},
        {"go depth 400", true, ClockMode::DEPTH, 60, 0, 0, 0, false, -1},
        {"go depth 5 wtime 4000 btime 100", true, ClockMode::DEPTH, 5, 0, 0, 0, false, 3000},
        // Moves to go: the side to move's clock in whole seconds.
        {"go wtime 60999 btime 30000 movestogo 20", true, ClockMode::MOVES, 0, 20, 60, 0, false, 59999},
        {"go wtime 60999 btime 30000 movestogo 20", false, ClockMode::MOVES, 0, 20, 30, 0, false, 29000},
        // Without moves to go (or with 0): all moves, with the side's increment; the front end
        // stops after a twentieth of the clock and half the increment, less 20 ms for the move.
        {"go wtime 10000 btime 9000 winc 2500 binc 100", true, ClockMode::INCREMENT, 0, 0, 10, 2, false, 1730},
        {"go wtime 10000 btime 9000 winc 2500 binc 100", false, ClockMode::INCREMENT, 0, 0, 9, 0, false, 480},
        {"go wtime 10000 btime 9000 movestogo 0", true, ClockMode::INCREMENT, 0, 0, 10, 0, false, 480},
        {"go wtime 2000 btime 2000 winc 20 binc 20", true, ClockMode::INCREMENT, 0, 0, 2, 0, false, 90},
        {"go wtime 500 btime 2000 winc 20 binc 20", true, ClockMode::INCREMENT, 0, 0, 0, 0, false, 15},
        {"go wtime 80 btime 2000 winc 20 binc 20", true, ClockMode::INCREMENT, 0, 0, 0, 0, false, 1},
        {"go wtime 300000 btime 300000 winc 3000", true, ClockMode::INCREMENT, 0, 0, 300, 3, false, 16480},
        // A nearly spent clock: the front end keeps half of it (moves to go), or more.
        {"go wtime 800 btime 800 movestogo 1", true, ClockMode::MOVES, 0, 1, 0, 0, false, 400},
        {"go wtime 800 btime 800", true, ClockMode::INCREMENT, 0, 0, 0, 0, false, 20},
        {"go wtime -300 btime 800", true, ClockMode::INCREMENT, 0, 0, 0, 0, false, 1},
        // Only the other side's clock: nothing bounds this side, so it analyses.
        {"go btime 5000", true, ClockMode::INFINITE, 0, 0, 0, 0, true, -1},
    };
    for (const Case& c : cases) {
        const ClockPlan p = plan(c.line, c.white);
        const std::string what = std::string(c.line) + (c.white ? " (white)" : " (black)");
        EXPECT_EQ(p.mode, c.mode) << what;
        EXPECT_EQ(p.depth, c.depth) << what;
        EXPECT_EQ(p.movesToGo, c.movesToGo) << what;
        EXPECT_EQ(p.seconds, c.seconds) << what;
        EXPECT_EQ(p.incrementSeconds, c.increment) << what;
        EXPECT_EQ(p.untilStop, c.untilStop) << what;
        EXPECT_EQ(p.stopAfterMs, c.stopAfterMs) << what;
    }
}

TEST(ClockMapping, PassesTheGameSoFarInTimedModesOnly) {
    const GameClockUse used{31, 95'400};
    const ClockPlan moves = plan("go wtime 60000 btime 60000 movestogo 9", true, used);
    EXPECT_EQ(moves.usedMoves, 31);
    EXPECT_EQ(moves.usedSeconds, 95);
    const ClockPlan increment = plan("go wtime 60000 btime 60000 winc 1000 binc 1000", false, used);
    EXPECT_EQ(increment.usedMoves, 31);
    EXPECT_EQ(increment.usedSeconds, 95);
    const ClockPlan depth = plan("go depth 4", true, used);
    EXPECT_EQ(depth.usedMoves, 0);
    EXPECT_EQ(depth.usedSeconds, 0);
}

TEST(ClockMapping, AsksForSeveralLinesOnlyWhereTheEngineGivesThem) {
    EXPECT_EQ(plan("go infinite", true, {}, 3).lines, 3);
    EXPECT_EQ(plan("go movetime 100", true, {}, 3).lines, 3);
    EXPECT_EQ(plan("go depth 5", true, {}, 3).lines, 1);
    EXPECT_EQ(plan("go wtime 1000 btime 1000", true, {}, 3).lines, 1);
    EXPECT_EQ(plan("go infinite", true, {}, 0).lines, 1);
}

}  // namespace
}  // namespace varnek::uci
