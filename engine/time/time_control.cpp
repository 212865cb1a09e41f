// The clock setters and the recognition of a new time control and a new game.
#include "engine/time/time_control.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/interface/engine_controller.h"
#include "engine/time/time_report.h"

namespace varnek {

namespace {
// More moves to go than last time by more than this: the previous control has passed.
constexpr int32_t NEW_CONTROL_MARGIN = 2;
constexpr int64_t MS_PER_SECOND = 1000, MS_PER_HUNDREDTH = 10;

int32_t wholeSeconds(int64_t ms) {
    const int64_t seconds = ms / MS_PER_SECOND;
    return static_cast<int32_t>(std::clamp<int64_t>(seconds, INT32_MIN, INT32_MAX));
}

// Seconds as the log shows them: whole seconds as a plain number, others with milliseconds.
struct SecondsText {
    char text[32];
    explicit SecondsText(int64_t ms) {
        const int64_t part = ms % MS_PER_SECOND;
        if (part == 0)
            std::snprintf(text, sizeof text, "%lld", static_cast<long long>(ms / MS_PER_SECOND));
        else
            std::snprintf(text, sizeof text, "%s%lld.%03lld", ms < 0 ? "-" : "",
                          static_cast<long long>(std::abs(ms / MS_PER_SECOND)), static_cast<long long>(std::abs(part)));
    }
};

}  // namespace

void TimeControl::SetClock(EngineController& ctl, const GameClock& clock) {
    const SecondsText left(clock.timeLeftMs), perMove(clock.incrementMs);
    switch (clock.mode) {
        case GameClock::MOVES:
            ctl.logFile.printf("SetTime(moves=%d,seconds=%s)\n", clock.movesToGo, left.text);
            break;
        case GameClock::INCREMENT:
            ctl.logFile.printf("SetBlitz(seconds=%s,secondsPerMove=%s)\n", left.text, perMove.text);
            break;
        case GameClock::DEPTH:
            ctl.logFile.printf("SetDepth(depth=%d)\n", clock.depth);
            break;
        case GameClock::INFINITE:
            ctl.WriteLog("SetInfinite\n");
            break;
    }
    // The untimed modes count as one move with ample time.
    const bool timed = clock.mode == GameClock::MOVES || clock.mode == GameClock::INCREMENT;
    const int64_t leftMs = timed ? clock.timeLeftMs : int64_t{UNTIMED_SECONDS} * MS_PER_SECOND;
    const int64_t incrementMs = clock.mode == GameClock::INCREMENT ? clock.incrementMs : 0;
    infinite = clock.mode == GameClock::INFINITE;
    nMovesleft = clock.mode == GameClock::MOVES ? clock.movesToGo : clock.mode == GameClock::INCREMENT ? 0 : 1;
    nSecondsleft = wholeSeconds(leftMs);
    secondsPerMove = wholeSeconds(incrementMs);
    timeLeft = leftMs / MS_PER_HUNDREDTH;
    increment = incrementMs / MS_PER_HUNDREDTH;
    depthLimit = clock.mode == GameClock::DEPTH ? clock.depth : DEFAULT_DEPTH_LIMIT;
    floorsInHundredths = clock.toTheMillisecond;
    if (clock.mode == GameClock::MOVES) RecogniseTimeControl(ctl, clock.movesToGo);
}

// Moves to go before the next control: a control is new when more moves are to go than at the
// last call by more than a margin.
void TimeControl::RecogniseTimeControl(EngineController& ctl, int32_t moves) {
    if (moves > nLastMovesleft + NEW_CONTROL_MARGIN) {
        // 1. The control ends at a move other than the one the last control ended at: the
        //    moves come from another game. Clearing the tables also forgets the old controls.
        if (nMovesused != nLastMovesTC) {
            ctl.ClearHashTables();
            ctl.showText("***New game detected***");
            ctl.WriteLog("***New game detected***\n");
        }
        // 2.-3. What was recognised, with the memory it was recognised from.
        char moveLine[96], controlLine[96];
        std::snprintf(moveLine, sizeof moveLine, "nMovesLeft=%d, nLastMovesleft=%d", moves, nLastMovesleft);
        std::snprintf(controlLine, sizeof controlLine, "nLastMovesTC=%d, nLastSecondsTC=%d", nLastMovesTC,
                      nLastSecondsTC);
        ctl.showText("***New timecontrol detected***");
        ctl.showText(moveLine);
        ctl.showText(controlLine);
        ctl.WriteLog("***New timecontrol detected***\n");
        ctl.logFile.printf("%s\n", moveLine);
        ctl.logFile.printf("%s\n", controlLine);
        // 4. The new control counts from where the last one ended.
        nUsedMovesAtBeginOfCurrentTC = nLastMovesTC;
        nUsedSecondsAtBeginOfCurrentTC = nLastSecondsTC;
    }
    // The last move before a control says nothing about the next one.
    if (moves > 1) nLastMovesleft = moves;
}

// Moves played and time used by the engine in this game.
void TimeControl::SetUsed(EngineController& ctl, int32_t moves, int64_t usedMs) {
    ctl.logFile.printf("SetUsed(moves=%d,seconds=%s)\n", moves, SecondsText(usedMs).text);
    nMovesused = moves;
    nSecondsused = wholeSeconds(usedMs);
}

void TimeControl::ForgetTimeControls() {
    nLastMovesleft = nLastMovesTC = nLastSecondsTC = 0;
    nUsedMovesAtBeginOfCurrentTC = nUsedSecondsAtBeginOfCurrentTC = 0;
}

}  // namespace varnek
