// The clock setters and the recognition of a new time control and a new game.
#include "engine/time/time_control.h"

#include <cstdio>

#include "engine/interface/engine_controller.h"
#include "engine/time/time_report.h"

namespace varnek {

namespace {
// More moves to go than last time by more than this: the previous control has passed.
constexpr int32_t NEW_CONTROL_MARGIN = 2;
}  // namespace

// Moves to go before the next control, seconds left on the engine's clock.
void TimeControl::SetTime(EngineController& ctl, int32_t moves, int32_t seconds) {
    ctl.logFile.printf("SetTime(moves=%d,seconds=%d)\n", moves, seconds);
    secondsPerMove = 0;
    infinite = 0;
    nSecondsleft = seconds;
    nMovesleft = moves;
    depthLimit = DEFAULT_DEPTH_LIMIT;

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

// All remaining moves in `seconds`, with an increment of `perMove` seconds.
void TimeControl::SetBlitz(EngineController& ctl, int32_t seconds, int32_t perMove) {
    ctl.logFile.printf("SetBlitz(seconds=%d,secondsPerMove=%d)\n", seconds, perMove);
    nMovesleft = 0;
    infinite = 0;
    nSecondsleft = seconds;
    secondsPerMove = perMove;
    depthLimit = DEFAULT_DEPTH_LIMIT;
}

// Searched to a fixed depth: timed as one move with ample time.
void TimeControl::SetDepth(EngineController& ctl, int32_t depth) {
    ctl.logFile.printf("SetDepth(depth=%d)\n", depth);
    secondsPerMove = 0;
    infinite = 0;
    depthLimit = depth;
    nMovesleft = 1;
    nSecondsleft = UNTIMED_SECONDS;
}

void TimeControl::SetInfinite(EngineController& ctl) {
    ctl.WriteLog("SetInfinite\n");
    secondsPerMove = 0;
    nMovesleft = 1;
    nSecondsleft = UNTIMED_SECONDS;
    depthLimit = DEFAULT_DEPTH_LIMIT;
    infinite = 1;
}

// Moves played and seconds used by the engine in this game.
void TimeControl::SetUsed(EngineController& ctl, int32_t moves, int32_t seconds) {
    ctl.logFile.printf("SetUsed(moves=%d,seconds=%d)\n", moves, seconds);
    nMovesused = moves;
    nSecondsused = seconds;
}

void TimeControl::ForgetTimeControls() {
    nLastMovesleft = nLastMovesTC = nLastSecondsTC = 0;
    nUsedMovesAtBeginOfCurrentTC = nUsedSecondsAtBeginOfCurrentTC = 0;
}

}  // namespace varnek
