// What the search asks the clock while it runs, and how what it sees moves the limits.
//
// A check that finds a limit passed stops the search (reason 2) unless it is a ponder search:
// then it only records timeUpWhilePondering, and the end of pondering stops the search at once.
// A caller's node budget and a mate it looks for stop any search, pondering or not.
#include <algorithm>
#include <climits>

#include "engine/interface/engine_controller.h"
#include "engine/time/time_control.h"
#include "engine/time/time_report.h"

namespace varnek {

namespace {

constexpr auto RELAXED = std::memory_order_relaxed;
constexpr int32_t STOP_BY_TIME = 2;
// The first iterations always finish, whatever the clock says.
constexpr int32_t ALWAYS_FINISHED_ITERATIONS = 2;
// Limits move only once this part of the default time has passed.
constexpr uint64_t SETTLING_DIVISOR = 20;

// Trends beyond these count as these.
constexpr int MAX_TREND = 4, MIN_TREND = -4;
constexpr int32_t MAX_COUNTER = 10;
// Percent of the bases by FL (falling scores), by FH (rising scores); otherwise 100 plus this
// much per unclear iteration.
constexpr int64_t FALLING_PERCENT[MAX_COUNTER + 1] = {100, 140, 180, 230, 280, 350, 400, 450, 500, 550, 600};
constexpr int64_t RISING_PERCENT[MAX_COUNTER + 1] = {100, 120, 150, 180, 220, 260, 300, 340, 380, 420, 460};
constexpr int64_t UNCLEAR_PERCENT_STEP = 30;

// A new main line this far into the default time (percent) earns the extended hard limit: a
// fail low very early, a fail high a little later, a plain change of line later still.
constexpr int32_t LATE_FAIL_LOW = 5, LATE_FAIL_HIGH = 15, LATE_NEW_LINE = 30;
// Main lines of the iterations after this one go to the log.
constexpr int32_t LOGGED_FROM_ITERATION = 4;

void stopByTime(EngineController& ctl) {
    ctl.timeUpWhilePondering.store(0, RELAXED);
    ctl.stopReason.store(STOP_BY_TIME, RELAXED);
    ctl.stopRequested.store(1, RELAXED);
}

bool stopped(const EngineController& ctl) { return ctl.stopRequested.load(RELAXED) != 0; }

// A caller's node budget is spent by all search threads together, once the first line of the
// first iteration has ended: a search stopped before that would have no main line to answer
// with. Stops the search.
bool nodeLimitReached(EngineController& ctl, int32_t iterationsDone) {
    const uint32_t limit = ctl.limits.nodes;
    if (limit == 0 || iterationsDone < 1 || ctl.board->nodeCount + ctl.HelperNodes() < limit) return false;
    stopByTime(ctl);
    return true;
}

// A main line proves a mate in at most the caller's number of moves for the side to move.
bool mateFound(const EngineController& ctl, int kind, int reportedScore) {
    const int moves = ctl.limits.mateMoves;
    if (moves <= 0 || kind != 0 || reportedScore <= 0) return false;
    const int plies = MATE_REPORT_BASE - reportedScore;
    return plies >= 1 && plies <= 2 * moves - 1;
}

bool ponder(const EngineController& ctl) { return ctl.pondering.load(RELAXED) != 0; }

int32_t wrap32(int64_t x) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(x))); }

}  // namespace

bool TimeControl::TimeUpBeforeIteration(EngineController& ctl) {
    // 1.-2.
    if (stopped(ctl)) return true;
    if (++iterationCount >= iterationLimit) return true;
    if (nodeLimitReached(ctl, iterationCount)) return true;
    // 3.
    const uint64_t now = clock->now();
    lastIterationSpent = now - lastIterationTime;
    lastIterationTime = now;
    // 4.
    if (infinite) return false;
    // 5. The next iteration, taking as long as the last, would likely end after the hard limit.
    if (now + lastIterationSpent >= deadlineL) {
        ctl.timeUpWhilePondering.store(1, RELAXED);
        ctl.softStopAllowed = 1;
        if (!ponder(ctl)) {
            stopByTime(ctl);
            return true;
        }
    }
    // 6.-9.
    if (!ctl.softStopAllowed) return false;
    if (now >= deadlineS90) ctl.timeUpWhilePondering.store(1, RELAXED);
    if (now >= deadlineS && !ponder(ctl)) {
        stopByTime(ctl);
        return true;
    }
    return false;
}

bool TimeControl::TimeUpAtRoot(EngineController& ctl) {
    // 1.
    if (stopped(ctl)) return true;
    if (nodeLimitReached(ctl, iterationCount)) return true;
    if (infinite) return false;
    // 2.
    const uint64_t now = clock->now();
    if (now < deadlineL && !(now >= deadlineA && ctl.softStopAllowed)) return false;
    // 3.
    ctl.timeUpWhilePondering.store(1, RELAXED);
    if (ponder(ctl)) return false;
    stopByTime(ctl);
    return true;
}

bool TimeControl::TimeUpInSearch(EngineController& ctl) {
    // 1.
    if (stopped(ctl)) return true;
    if (nodeLimitReached(ctl, iterationCount)) return true;
    if (ponder(ctl) || infinite) return false;
    // 2.
    if (clock->now() < deadlineL) return false;
    if (iterationCount <= ALWAYS_FINISHED_ITERATIONS) return false;
    // 3.
    stopByTime(ctl);
    return true;
}

void TimeControl::DecreaseTimeLimits(EngineController& ctl, int percent) {
    if (infinite || percent > 100) return;
    const uint64_t elapsed = clock->now() - startTime;
    if (elapsed <= (deadlineA - startTime) / SETTLING_DIVISOR) return;
    // From the current values, so that repeated calls compound; the hard limit stays.
    const auto shrink = [&](uint64_t deadline) {
        return startTime + static_cast<uint64_t>(static_cast<int64_t>(deadline - startTime) * percent / 100);
    };
    deadlineA = shrink(deadlineA);
    deadlineS = shrink(deadlineS);
    deadlineS90 = shrink(deadlineS90);
    const MinutesSeconds s = minutesSeconds(static_cast<int64_t>(deadlineS - startTime)),
                         a = minutesSeconds(static_cast<int64_t>(deadlineA - startTime)),
                         l = minutesSeconds(static_cast<int64_t>(deadlineL - startTime));
    ReportBoth(ctl, "Decreasing time limits(%d) : S=%d:%02d; A=%d:%02d; L=%d:%02d", percent, s.minutes, s.seconds,
               a.minutes, a.seconds, l.minutes, l.seconds);
}

// The percent the caller proposes is not used: the counters decide.
void TimeControl::AdjustTimeLimits(EngineController& ctl, int percent, int trend) {
    if (infinite || percent < 100) return;
    const uint64_t elapsed = clock->now() - startTime;
    if (elapsed <= (deadlineA - startTime) / SETTLING_DIVISOR) return;
    trend = std::clamp(trend, MIN_TREND, MAX_TREND);

    // 1. A falling score counts double after a run of rising ones; a rising score first pays
    //    back falling ones.
    switch (trend) {
        case 0:
            ++Extra;
            break;
        case -1:
        case -2:
        case -3:
            FL += FH < 2 ? -trend : -2 * trend;
            FH = 0;
            break;
        case -4:
            FL += FH < 2 ? 4 : 6;
            FH = 0;
            break;
        case 1:
            if (FL == 0) ++FH;
            else FL -= FL < 3 ? 1 : 2;
            break;
        case 2:
            if (FL == 0) FH += 2;
            else if (FL < 3) FL = 0, FH = 1;
            else FL -= 3;
            break;
        case 3:
        case 4:
            if (FL == 0) {
                FH = trend == 3 ? FH + 3 : 4;
            } else {
                FH = FL < 3 ? 2 : 0;
                FL = 0;
            }
            break;
    }
    // 2.-3.
    FL = std::clamp(FL, 0, MAX_COUNTER);
    FH = std::clamp(FH, 0, MAX_COUNTER);
    const int64_t P = FL > 0 ? FALLING_PERCENT[FL] : FH > 0 ? RISING_PERCENT[FH] : 100 + UNCLEAR_PERCENT_STEP * Extra;
    // 4.
    ReportBoth(ctl, "FL=%d, FH=%d, Extra=%d", FL, FH, Extra);
    // 5.-6. From the bases, so each call replaces the last; never beyond the hard limit.
    const auto scaled = [&](uint64_t base) { return startTime + static_cast<uint64_t>(base * P / 100); };
    deadlineS = scaled(baseS);
    deadlineA = scaled(baseA);
    deadlineS90 = scaled(baseS90);
    deadlineA = std::min(deadlineA, deadlineL);
    deadlineS = std::min(deadlineS, deadlineA);
    deadlineS90 = std::min(deadlineS90, deadlineA);
    // 7.
    const MinutesSeconds s = minutesSeconds(static_cast<int64_t>(deadlineS - startTime)),
                         a = minutesSeconds(static_cast<int64_t>(deadlineA - startTime)),
                         l = minutesSeconds(static_cast<int64_t>(deadlineL - startTime));
    ReportBoth(ctl, "Adjusting time limits(%d) : S=%d:%02d; A=%d:%02d; L=%d:%02d", static_cast<int>(P), s.minutes,
               s.seconds, a.minutes, a.seconds, l.minutes, l.seconds);
}

void TimeControl::NewPvTimeStep(EngineController& ctl, int kind, int score, const char* lineText) {
    // 1.
    const uint64_t elapsed = clock->now() - startTime;
    const MinutesSeconds at = minutesSeconds(static_cast<int64_t>(elapsed));
    // 2. How far into the default time the line came, in 32-bit percent. Repeated decreases
    //    can shrink the default time to nothing; a line then counts as arbitrarily late.
    if (deadlineL != deadlineL2) {
        const int32_t numerator = wrap32(static_cast<int64_t>(elapsed) * 100);
        const int32_t denominator = wrap32(static_cast<int64_t>(deadlineA - startTime));
        const int32_t percent = denominator != 0 ? wrap32(int64_t{numerator} / denominator) : INT32_MAX;
        if ((kind == -1 && percent > LATE_FAIL_LOW) || (kind == 1 && percent > LATE_FAIL_HIGH) ||
            (kind == 0 && percent > LATE_NEW_LINE)) {
            deadlineL = deadlineL2;
            ReportBoth(ctl, "New PV at %d:%02d, %%=%d (Long time adjusted)", at.minutes, at.seconds, percent);
        }
    }
    // A caller looking for a mate has what it asked for.
    if (mateFound(ctl, kind, score)) {
        ctl.stopReason.store(STOP_BY_TIME, RELAXED);
        ctl.stopRequested.store(1, RELAXED);
    }
    // 3.
    if (iterationCount > LOGGED_FROM_ITERATION)
        ctl.logFile.printf("Ply=%d, Time=%d:%02d, Score=%d, PV=%s\n", iterationCount + 1, at.minutes, at.seconds, score,
                           lineText ? lineText : "");
}

}  // namespace varnek
