// From a "go" command to the engine's clock modes. The engine counts whole seconds: moves to go
// become VarnekSetTime, a game without moves to go VarnekSetBlitz (with the increment), a depth
// VarnekSetDepth; "movetime", "infinite" and a bare "go" run an infinite search that the front
// end stops itself (movetime) or that only "stop" ends.
#pragma once

#include <cstdint>

#include "uci/uci_command.h"

namespace varnek::uci {

// The largest depth the engine iterates to.
inline constexpr int MAX_ENGINE_DEPTH = 60;
// Whole seconds lose up to a second of the clock, and the engine's minimum think time can
// exceed a nearly spent clock; the front end stops a timed search once it has used all of the
// clock but this reserve: half the clock, at most CLOCK_RESERVE_MS.
inline constexpr int64_t CLOCK_RESERVE_MS = 1000;
// In a game without moves to go the engine sees a clock of a few seconds as almost nothing, and
// an increment below a second as none; the front end also ends each such search after a share of
// the clock plus half the increment, less the time a move costs beyond the search (reading the
// game, answering, the GUI's own delay), so that a fast game never drains the clock to the last
// milliseconds: with a few milliseconds of such cost the clock settles near CLOCK_SHARE * (half
// an increment + MOVE_OVERHEAD_MS) instead.
inline constexpr int64_t CLOCK_SHARE = 20;
inline constexpr int64_t MOVE_OVERHEAD_MS = 20;

enum class ClockMode { INFINITE, DEPTH, MOVES, INCREMENT };

// What the engine has spent of this game so far (for VarnekSetUsed).
struct GameClockUse {
    int movesPlayed = 0;      // moves the side to move has made in the game
    int64_t millisecondsUsed = 0;
};

struct ClockPlan {
    ClockMode mode = ClockMode::INFINITE;
    int depth = 0;                          // DEPTH
    int movesToGo = 0;                      // MOVES
    int seconds = 0, incrementSeconds = 0;  // MOVES, INCREMENT
    int usedMoves = 0, usedSeconds = 0;     // MOVES, INCREMENT: VarnekSetUsed
    int lines = 1;                          // the engine analyses several lines only in infinite mode
    bool untilStop = false;                 // "go infinite" or bare "go": bestmove waits for "stop"
    int64_t stopAfterMs = -1;               // the front end stops the search after this long; -1: never
};

// whiteToMove picks the clock; multiPv is the MultiPV option.
ClockPlan planClock(const GoCommand& go, bool whiteToMove, const GameClockUse& used, int multiPv);

}  // namespace varnek::uci
