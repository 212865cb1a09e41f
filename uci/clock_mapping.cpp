#include "uci/clock_mapping.h"

#include <algorithm>

namespace varnek::uci {

namespace {

// Clocks beyond this are taken as this (a month): no search plans that far.
constexpr int64_t LONGEST_CLOCK_MS = int64_t{31} * 24 * 3600 * 1000;

int64_t clockMs(int64_t ms) { return std::clamp<int64_t>(ms, 0, LONGEST_CLOCK_MS); }

// The time the search may take: the clock less what the move costs beyond it.
int64_t usableMs(int64_t clock, int64_t overheadMs) { return std::max<int64_t>(clockMs(clock) - overheadMs, 0); }

// The flag-fall guard: the usable time, and at least a millisecond (the search then ends at once).
int64_t flagGuard(int64_t clock, int64_t overheadMs) { return std::max<int64_t>(usableMs(clock, overheadMs), 1); }

}  // namespace

ClockPlan planClock(const GoCommand& go, bool whiteToMove, const GameClockUse& used, int multiPv,
                    int64_t overheadMs) {
    ClockPlan plan;
    const std::optional<int64_t>& clock = whiteToMove ? go.whiteTime : go.blackTime;
    const std::optional<int64_t>& increment = whiteToMove ? go.whiteIncrement : go.blackIncrement;
    overheadMs = std::clamp<int64_t>(overheadMs, 0, MAX_MOVE_OVERHEAD_MS);
    const bool limited = go.nodes || go.mate;

    if (go.depth) {
        // 1. A fixed depth; a clock given beside it still bounds the search.
        plan.clock = GameClock::fixedDepth(std::clamp(*go.depth, 1, MAX_ENGINE_DEPTH));
        if (clock && !go.infinite) plan.stopAfterMs = flagGuard(*clock, overheadMs);
    } else if (go.infinite || (!go.moveTime && !clock)) {
        // 2. Analysis: until "stop", or until a node or mate limit ends it.
        plan.clock = GameClock::infinite();
        plan.untilStop = go.infinite || !limited;
    } else if (go.moveTime) {
        // 3. A fixed time: the engine analyses without limits and the front end stops it.
        plan.clock = GameClock::infinite();
        plan.stopAfterMs = std::max<int64_t>(*go.moveTime, 0);
    } else {
        // 4. The game clock, with or without moves to go.
        const int64_t left = usableMs(*clock, overheadMs);
        if (go.movesToGo && *go.movesToGo > 0)
            plan.clock = GameClock::moves(*go.movesToGo, left);
        else
            plan.clock = GameClock::increment(left, clockMs(increment.value_or(0)));
        plan.timed = true;
        plan.usedMoves = std::max(used.movesPlayed, 0);
        plan.usedMs = clockMs(used.millisecondsUsed);
        plan.stopAfterMs = flagGuard(*clock, overheadMs);
    }
    plan.clock.toTheMillisecond = true;
    plan.lines = plan.clock.mode == GameClock::INFINITE ? std::max(multiPv, 1) : 1;
    return plan;
}

}  // namespace varnek::uci
