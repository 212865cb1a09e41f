#include "uci/clock_mapping.h"

#include <algorithm>

namespace varnek::uci {

namespace {

int wholeSeconds(int64_t milliseconds) {
    return static_cast<int>(std::clamp<int64_t>(milliseconds, 0, INT32_MAX * int64_t{1000}) / 1000);
}

// The longest a timed search may run by the front end's watch.
int64_t clockGuard(int64_t clockMs) {
    const int64_t left = std::max<int64_t>(clockMs, 0);
    return std::max<int64_t>(left - std::min(left / 2, CLOCK_RESERVE_MS), 1);
}

// A game without moves to go: the guard, and a share of the clock plus half the increment, less
// the move's overhead.
int64_t incrementGuard(int64_t clockMs, int64_t incrementMs) {
    const int64_t left = std::max<int64_t>(clockMs, 0);
    const int64_t share = left / CLOCK_SHARE + std::max<int64_t>(incrementMs, 0) / 2 - MOVE_OVERHEAD_MS;
    return std::max<int64_t>(std::min(clockGuard(clockMs), share), 1);
}

}  // namespace

ClockPlan planClock(const GoCommand& go, bool whiteToMove, const GameClockUse& used, int multiPv) {
    ClockPlan plan;
    const std::optional<int64_t>& clock = whiteToMove ? go.whiteTime : go.blackTime;
    const std::optional<int64_t>& increment = whiteToMove ? go.whiteIncrement : go.blackIncrement;

    if (go.depth) {
        // 1. A fixed depth; a clock given beside it still bounds the search.
        plan.mode = ClockMode::DEPTH;
        plan.depth = std::clamp(*go.depth, 1, MAX_ENGINE_DEPTH);
        if (clock && !go.infinite) plan.stopAfterMs = clockGuard(*clock);
    } else if (go.infinite || (!go.moveTime && !clock)) {
        // 2. Analysis until "stop" (a bare "go" too).
        plan.mode = ClockMode::INFINITE;
        plan.untilStop = true;
    } else if (go.moveTime) {
        // 3. A fixed time: the engine analyses without limits and the front end stops it.
        plan.mode = ClockMode::INFINITE;
        plan.stopAfterMs = std::max<int64_t>(*go.moveTime, 0);
    } else {
        // 4. The game clock, with or without moves to go.
        plan.seconds = wholeSeconds(*clock);
        plan.usedMoves = std::max(used.movesPlayed, 0);
        plan.usedSeconds = wholeSeconds(used.millisecondsUsed);
        plan.stopAfterMs = clockGuard(*clock);
        if (go.movesToGo && *go.movesToGo > 0) {
            plan.mode = ClockMode::MOVES;
            plan.movesToGo = *go.movesToGo;
        } else {
            plan.mode = ClockMode::INCREMENT;
            plan.incrementSeconds = increment ? wholeSeconds(*increment) : 0;
            plan.stopAfterMs = incrementGuard(*clock, increment.value_or(0));
        }
    }
    plan.lines = plan.mode == ClockMode::INFINITE ? std::max(multiPv, 1) : 1;
    return plan;
}

}  // namespace varnek::uci
