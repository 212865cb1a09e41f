// The limits of one search, computed from the clock when it starts.
//
// The default time A comes from the time per move of the control, scaled by how the time left
// compares with it (moves mode), or from the clock and the increment (increment mode); the
// minimum S is half of it and the hard limit L five times it. No limit may eat into the reserve
// the remaining moves of the control need, and the hard limit in force starts an eighth of the
// way from A towards its extended value L2.
#include <algorithm>
#include <cstdio>

#include "engine/interface/engine_controller.h"
#include "engine/time/time_control.h"
#include "engine/time/time_report.h"

namespace varnek {

namespace {

constexpr int64_t CENTISECONDS = 100;
// The last move before a control with less than this beyond the reserve is a control of its own.
constexpr int32_t LAST_MOVE_MARGIN_SECONDS = 10;
// Increment mode plans for this many moves and counts this many increments in advance.
constexpr int32_t INCREMENT_MOVES_TO_GO = 40;
constexpr int64_t INCREMENTS_AHEAD = 20;

// Factor F (percent of the control's time per move) by TimeRatio, the time left per move against
// the control's: {ratio below, factor}; at or above the last bound, TIME_FACTOR_ABOVE.
struct RatioFactor {
    int32_t below, factor;
};
constexpr RatioFactor TIME_FACTORS[] = {{60, 50}, {80, 65}, {100, 80}, {120, 100}, {150, 120}};
constexpr int32_t TIME_FACTOR_ABOVE = 140;
// Close to the control (few moves left) with time in hand the factor is capped.
constexpr int32_t CLOSE_MOVE_RATIO = 15, CLOSE_TIME_RATIO = 120, CLOSE_FACTOR = 120;

constexpr int64_t HARD_LIMIT_TIMES_DEFAULT = 5;
constexpr int64_t S90_PERCENT = 90;
// The extended hard limit is reached from A in this many steps; the first is taken at once.
constexpr int64_t HARD_LIMIT_STEPS = 8;
// Of the time the other moves of the control are expected to take, this part stays reserved.
constexpr int64_t RESERVE_DIVISOR = 3;
// The least time a move counts (a per-move time below it is raised to it), the floors of the
// limits A, L and S, and the least time the reserve leaves: for the host's whole-second clock,
// and in hundredths for a clock kept to the millisecond.
struct Floors {
    int32_t moveTime;
    int64_t A, L, S, reserve;
};
constexpr Floors WHOLE_SECOND_FLOORS{100, 50, 75, 30, 100};
constexpr Floors HUNDREDTH_FLOORS{1, 1, 1, 1, 1};

// The host's numbers are 32-bit: these products and quotients wrap as 32-bit signed values do.
int32_t wrap32(int64_t x) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(x))); }
int32_t divide32(int32_t numerator, int32_t denominator) { return wrap32(int64_t{numerator} / denominator); }

int32_t timeFactor(int32_t timeRatio, int32_t moveRatio) {
    if (moveRatio < CLOSE_MOVE_RATIO && timeRatio > CLOSE_TIME_RATIO) return CLOSE_FACTOR;
    for (const RatioFactor& step : TIME_FACTORS)
        if (timeRatio < step.below) return step.factor;
    return TIME_FACTOR_ABOVE;
}

}  // namespace

void TimeControl::ComputeTimeLimits(EngineController& ctl) {
    // 1. Infinite analysis has no limits.
    const uint64_t now = clock->now();
    startTime = now;
    lastIterationTime = now;
    if (infinite) return;

    // 2.
    ReportBoth(ctl, "************** ComputeTimeLimits **************");

    // 3. The seconds the engine keeps in hand: a third of its average time per move so far.
    int32_t reserve = 0;
    if (nMovesused > 0) reserve = nSecondsused < nMovesused ? nSecondsleft : nSecondsused / (3 * nMovesused);

    // 4. Moves and seconds of the current control; the control's end is remembered, and a
    //    control after the first counts from where the last one ended.
    int32_t mTC, sTC;
    if (nMovesleft == 1 && nSecondsleft < reserve + LAST_MOVE_MARGIN_SECONDS) {
        mTC = 1;
        sTC = nSecondsleft;
    } else if (nMovesleft <= 0) {
        mTC = 0;
        sTC = nSecondsleft;
    } else {
        mTC = nMovesleft + nMovesused;
        sTC = nSecondsused + nSecondsleft;
        nLastMovesTC = mTC;
        nLastSecondsTC = sTC;
        if (mTC > nUsedMovesAtBeginOfCurrentTC) {
            mTC -= nUsedMovesAtBeginOfCurrentTC;
            sTC -= nUsedSecondsAtBeginOfCurrentTC;
        }
    }

    // 5. The control as the engine sees it.
    if (mTC <= 0) {
        ReportBoth(ctl, "Current timecontrol all moves in %d:%02d minutes, %d seconds increment", sTC / 60, sTC % 60,
                   secondsPerMove);
    } else {
        ReportBoth(ctl, "Current timecontrol %d moves in %d minutes", mTC, (sTC + 5) / 60);
        char text[128];
        std::snprintf(text, sizeof text, "Engine has to play %d moves in %d:%02d minutes till next time control",
                      nMovesleft, nSecondsleft / 60, nSecondsleft % 60);
        ctl.showText(text);
        ctl.logFile.printf("Engine has to play %d moves in %d:%02d minutes till next timecontrol\n", nMovesleft,
                           nSecondsleft / 60, nSecondsleft % 60);
    }

    // 6. The clock and the increment to the hundredth (whole seconds from the host's setters).
    const Floors& floors = floorsInHundredths ? HUNDREDTH_FLOORS : WHOLE_SECOND_FLOORS;
    const int64_t T = timeLeft;
    const int32_t movesToGo = nMovesleft > 0 ? nMovesleft : INCREMENT_MOVES_TO_GO;
    const int64_t I = increment;

    int64_t A;
    int64_t timeNormalTC;
    if (nMovesleft > 0) {
        // 7. Moves mode: the time per move the clock leaves, the time per move of the control.
        int32_t timeRestTC = wrap32(T / nMovesleft);
        if (timeRestTC < floors.moveTime) {
            ctl.logFile.printf("Absturz verhindert : timeRestTC=%d\n", timeRestTC);
            timeRestTC = floors.moveTime;
        }
        // The control's seconds, the clock's part of them to the hundredth.
        const int64_t controlTime = (int64_t{sTC} - nSecondsleft) * CENTISECONDS + T;
        int32_t normal = mTC > 0 ? divide32(wrap32(controlTime), mTC) : timeRestTC;
        // A negative time (a clock the host counts oddly) is left as it is.
        if (normal >= 0 && normal < floors.moveTime) {
            ctl.logFile.printf("Absturz verhindert : timeNormalTC=%d\n", normal);
            normal = floors.moveTime;
        }
        ctl.logFile.printf("nMovesleft=%d, nSecondsleft=%d\n", nMovesleft, nSecondsleft);
        ctl.logFile.printf("nMovesInCurrentTimeControl=%d, nSecondsInCurrentTimeControl=%d\n", mTC, sTC);
        ctl.logFile.printf("nMovesused=%d, nSecondsused=%d\n", nMovesused, nSecondsused);
        ctl.logFile.printf("nMovesBeforeTimecontrol=%d\n", movesToGo);
        ctl.logFile.printf("nUsedMovesAtBeginOfCurrentTC=%d\n", nUsedMovesAtBeginOfCurrentTC);
        ctl.logFile.printf("nUsedSecondsAtBeginOfCurrentTC=%d\n", nUsedSecondsAtBeginOfCurrentTC);
        ReportBoth(ctl, "%d seconds per move(timecontrol)", normal / 100);
        ReportBoth(ctl, "%d seconds per move(resttime)", timeRestTC / 100);

        const int32_t timeRatio = divide32(wrap32(int64_t{timeRestTC} * 100), normal);
        // mTC is positive here unless the host's move counts are inconsistent; then the moves
        // left are taken as the whole control.
        const int32_t moveRatio = mTC != 0 ? divide32(wrap32(int64_t{nMovesleft} * 100), mTC) : 100;
        ReportBoth(ctl, "TimeRatio=%d%%, MoveRatio=%d%%", timeRatio, moveRatio);
        A = int64_t{normal} * timeFactor(timeRatio, moveRatio) / 100;
        timeNormalTC = normal;
    } else {
        // 8. Increment mode: the clock spread over the moves to go, with the increments to come.
        A = (T + INCREMENTS_AHEAD * I) / INCREMENT_MOVES_TO_GO;
        timeNormalTC = A / 2;
    }

    // 9.-10.
    int64_t L = HARD_LIMIT_TIMES_DEFAULT * A;
    int64_t S = A / 2;
    const MinutesSeconds minS = minutesSeconds(S), minA = minutesSeconds(A), minL = minutesSeconds(L);
    ReportBoth(ctl, "Min=%d:%02d,Default=%d:%02d,Max=%d:%02d", minS.minutes, minS.seconds, minA.minutes, minA.seconds,
               minL.minutes, minL.seconds);

    // 11. New tables need time to fill: half a minimum more for both soft limits.
    if (tablesEmpty) {
        A += S;
        S += S / 2;
        ReportBoth(ctl, "Increasing timelimits, because hashtables are empty");
    }

    // 12.-13.
    A = std::max(A, floors.A);
    L = std::max(L, floors.L);
    S = std::max(S, floors.S);
    const int64_t t0 = static_cast<int64_t>(now);
    int64_t dL = t0 + L, dA = t0 + A, dS = t0 + S, dS90 = t0 + S * S90_PERCENT / 100;

    // 14. What the clock can give without eating the reserve of the other moves (signed: the
    //     reserve may exceed the clock, and the clock's origin may be recent).
    int64_t X = t0 + T - ((movesToGo - 1) * timeNormalTC) / RESERVE_DIVISOR;
    if (X <= t0) X = t0 + floors.reserve;
    if (movesToGo == 1) X = std::max(X - floors.reserve, t0 + floors.reserve);

    // 15.-16.
    dL = std::min(dL, X);
    dA = std::min(dA, dL);
    dS = std::min(dS, dA);
    dS90 = std::min(dS90, dS);
    const int64_t dL2 = dL;
    dL = std::clamp(dA + (dL2 - dA) / HARD_LIMIT_STEPS, dA, dL2);

    deadlineL = static_cast<uint64_t>(dL);
    deadlineL2 = static_cast<uint64_t>(dL2);
    deadlineA = static_cast<uint64_t>(dA);
    deadlineS = static_cast<uint64_t>(dS);
    deadlineS90 = static_cast<uint64_t>(dS90);

    // 17.
    baseS = deadlineS - now;
    baseA = deadlineA - now;
    baseS90 = deadlineS90 - now;
    FH = FL = Extra = 0;

    // 18.
    const MinutesSeconds s = minutesSeconds(dS - t0), a = minutesSeconds(dA - t0), l = minutesSeconds(dL - t0),
                         l2 = minutesSeconds(dL2 - t0);
    ReportBoth(ctl, "Time limits  S=%d:%02d, A=%d:%02d, L=%d:%02d, L2=%d:%02d", s.minutes, s.seconds, a.minutes,
               a.seconds, l.minutes, l.seconds, l2.minutes, l2.seconds);
    ReportBoth(ctl, "***********************************************");
}

}  // namespace varnek
