// From a "go" command to the engine's clock record and the front end's own watch.
//
// The engine's time rules decide how long a timed search runs: they get the side's clock less
// the Move Overhead (the time a move costs beyond the search: reading the game, answering, the
// GUI's own delay) and its increment, both to the millisecond (so the limits' floors count in
// hundredths, not in the host's whole seconds), with the moves and time the engine has used in
// the game. The front end keeps only a guard against a flag fall: it stops a timed
// search that would use more than the clock less the overhead. "movetime" is an infinite search
// the front end stops after that long; "infinite" and a "go" with nothing that ends the search
// (no clock, depth, nodes or mate) last until "stop".
#pragma once

#include <cstdint>

#include "engine/time/time_control.h"
#include "uci/uci_command.h"

namespace varnek::uci {

// The largest depth the engine iterates to.
inline constexpr int MAX_ENGINE_DEPTH = 60;
// The Move Overhead option: milliseconds a move costs beyond the search.
inline constexpr int DEFAULT_MOVE_OVERHEAD_MS = 30;
inline constexpr int MAX_MOVE_OVERHEAD_MS = 5000;

// What the engine has spent of this game so far.
struct GameClockUse {
    int movesPlayed = 0;  // moves the side to move has made in the game
    int64_t millisecondsUsed = 0;
};

struct ClockPlan {
    GameClock clock;                     // for the engine
    bool timed = false;                  // moves to go or increment: the engine also gets the game's use
    int usedMoves = 0;                   // timed: moves played and time used in the game
    int64_t usedMs = 0;
    int lines = 1;                       // the engine analyses several lines only in infinite mode
    bool untilStop = false;              // the bestmove waits for "stop"
    int64_t stopAfterMs = -1;            // the front end stops the search after this long; -1: never
};

// whiteToMove picks the clock; multiPv is the MultiPV option, overheadMs the Move Overhead.
ClockPlan planClock(const GoCommand& go, bool whiteToMove, const GameClockUse& used, int multiPv,
                    int64_t overheadMs = DEFAULT_MOVE_OVERHEAD_MS);

}  // namespace varnek::uci
