// The engine's model of the clock: the game's clock settings and the memory of the time control
// across moves (from which a new time control and a new game are recognised), and the limits of
// the current search with the counters that move them. The controller owns one; the stop and
// ponder flags it shares with other threads stay on the controller, and every operation here
// takes the controller for them, for its log and for ShowText.
//
// All times are hundredths of a second of `clock`; deadlines are absolute readings of it.
// Field names are the ones the log lines print.
#pragma once

#include <cstdint>

#include "engine/time/clock.h"

namespace varnek {

class EngineController;

inline constexpr int32_t DEFAULT_DEPTH_LIMIT = 60;
// Seconds left in the untimed modes (fixed depth, infinite analysis).
inline constexpr int32_t UNTIMED_SECONDS = 999999;

// The clock of the next search as a caller sets it: one record for every mode, to the
// millisecond. The host's whole-second setters fill it with whole seconds, and then every limit
// comes out exactly as from those seconds.
struct GameClock {
    enum Mode : uint8_t { INFINITE, DEPTH, MOVES, INCREMENT };
    Mode mode = INFINITE;
    int32_t depth = DEFAULT_DEPTH_LIMIT;  // DEPTH
    int32_t movesToGo = 0;                // MOVES: moves to the next time control
    int64_t timeLeftMs = 0;               // MOVES, INCREMENT: the engine's clock
    int64_t incrementMs = 0;              // INCREMENT: added after each move
    // The limits' floors (a search gets at least 0.3 s, 0.5 s and 0.75 s, a move at least a
    // second, the reserve a second) are made for the host's clock, which counts whole seconds.
    // A clock kept to the millisecond has them in the engine's own unit, the hundredth: on a
    // clock of a few seconds, whole-second floors would spend it at a third of a second a move.
    bool toTheMillisecond = false;

    static GameClock moves(int32_t movesToGo, int64_t timeLeftMs) { return {MOVES, DEFAULT_DEPTH_LIMIT, movesToGo, timeLeftMs, 0}; }
    static GameClock increment(int64_t timeLeftMs, int64_t incrementMs) {
        return {INCREMENT, DEFAULT_DEPTH_LIMIT, 0, timeLeftMs, incrementMs};
    }
    static GameClock fixedDepth(int32_t depth) { return {DEPTH, depth, 0, 0, 0}; }
    static GameClock infinite() { return {}; }
};

struct TimeControl {
    // ---- Setters: one log line each; a clock with moves to go also recognises a new time
    //      control and game ----
    void SetClock(EngineController& ctl, const GameClock& clock);
    // Moves played and time used by the engine in this game.
    void SetUsed(EngineController& ctl, int32_t moves, int64_t usedMs);
    // Recognises a new time control (and a new game) from the moves to go.
    void RecogniseTimeControl(EngineController& ctl, int32_t moves);
    // Forgets the time-control memory, so the next control with more moves looks new.
    void ForgetTimeControls();

    // ---- Limits of one search (time_limits.cpp) ----
    // Stamps startTime and sets every deadline from the clock settings; reports the control.
    void ComputeTimeLimits(EngineController& ctl);

    // ---- Checks the search polls and the moves of the limits (time_checks.cpp) ----
    // True: do not start another iteration (counts the iteration against iterationLimit).
    bool TimeUpBeforeIteration(EngineController& ctl);
    // True: end the root search.
    bool TimeUpAtRoot(EngineController& ctl);
    // True: abort the tree search. Reads the clock only when no flag decides first.
    bool TimeUpInSearch(EngineController& ctl);
    // Shrinks the soft limits to percent of what is left of them (an easy move).
    void DecreaseTimeLimits(EngineController& ctl, int percent);
    // Counts a rising (trend > 0), falling (< 0) or unclear (0) score and rescales the soft
    // limits from their bases by what the counters say.
    void AdjustTimeLimits(EngineController& ctl, int percent, int trend);
    // After a main-line report: a late new line earns the extended hard limit.
    void NewPvTimeStep(EngineController& ctl, int kind, int score, const char* lineText);

    const Clock* clock = &wallClock();

    // Memory of the time control across moves; forgotten with the hash tables.
    int32_t nLastMovesleft = 0;  // moves to go at the last SetTime with more than one
    int32_t nLastMovesTC = 0;    // move number and seconds at which the control ends
    int32_t nLastSecondsTC = 0;
    int32_t nUsedMovesAtBeginOfCurrentTC = 0;
    int32_t nUsedSecondsAtBeginOfCurrentTC = 0;

    // The clock of the current move, as the setters give it. The seconds are whole (rounded
    // down); the time left and the increment are also kept to the hundredth, and the limits are
    // computed from those.
    int32_t nMovesused = 0, nSecondsused = 0;
    int32_t nMovesleft = 0;  // 0: all moves (increment mode); 1 also in the untimed modes
    int32_t nSecondsleft = 0;
    int32_t secondsPerMove = 0;  // increment; 0 but in increment mode
    int64_t timeLeft = 0;        // nSecondsleft to the hundredth
    int64_t increment = 0;       // secondsPerMove to the hundredth
    uint8_t floorsInHundredths = 0;  // the clock came to the millisecond (GameClock::toTheMillisecond)
    int32_t depthLimit = DEFAULT_DEPTH_LIMIT;
    uint8_t infinite = 1;  // until a clock arrives the engine analyses without limit

    // The hash tables are new: the first timed search gets more time to fill them.
    uint8_t tablesEmpty = 0;

    // Iterations of this search: the limit is the depth limit, the count is of lines begun.
    int32_t iterationLimit = 0;
    int32_t iterationCount = 0;

    // Limits of the current search. S: soft end after an iteration; A: soft end inside the root
    // search; L: hard limit in force; L2: the hard limit a late new main line extends L to;
    // S90: nine tenths of S, after which the end of pondering ends the search at once.
    uint64_t startTime = 0, deadlineS90 = 0, deadlineS = 0, deadlineA = 0, deadlineL = 0, deadlineL2 = 0;
    uint64_t lastIterationTime = 0, lastIterationSpent = 0;
    // The soft limits as computed, relative to startTime; AdjustTimeLimits scales these.
    uint64_t baseS = 0, baseA = 0, baseS90 = 0;
    // Counters of rising scores, falling scores and unclear iterations.
    int32_t FH = 0, FL = 0, Extra = 0;
};

}  // namespace varnek
