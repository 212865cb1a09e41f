// The staged picker. Moves are generated only when the stage before them is used up, so a cutoff
// on a capture or on the killer never pays for quiet-move generation, and quiet moves are never
// fully sorted: a few best-first picks by history, then generation order.
#include <cstdio>
#include <utility>

#include "engine/board/largest_key.h"
#include "engine/board/move_list_ops.h"

namespace varnek {

namespace {

constexpr int BEST_QUIET_PICKS = 5;
constexpr Score KILLER_SCORE = 30000;

}  // namespace

void CVBoard::prepareMoves(bool capturesOnly) {
    MoveList* l = list;
    l->capturesOnly = capturesOnly;
    l->phase = PHASE_START;
    l->nextIndex = l->runEnd = l->count = 0;
    l->hashMove = NO_MOVE;
    if (l->inCheck) generateEvasions();
}

// Brings the capture that sorts first (the highest exchange value, the earliest generated on a
// tie) to the front, scoring as few captures as that takes; the others keep their order. One pass
// in generation order: a capture can only take the lead with a value above the leader's, so
// one whose bound (what it wins outright, see appendUnscored) is not above it stays unscored.
// A cutoff on the first capture, the common case, so spares the exchange evaluation of the
// captures behind it.
void CVBoard::pickFirstCapture() {
    MoveList* l = list;
    const int end = l->captureEnd;
    // The first capture leads until one scores above it.
    if (l->sortKeys[0]) {
        l->scores[0] = exchangeValue(*this, l->moves[0]);
        l->sortKeys[0] = 0;
    }
    int best = 0;
    int bestScore = l->scores[0];
    for (int i = 1; i < end; ++i) {
        if (l->scores[i] <= bestScore) continue;
        if (l->sortKeys[i]) {
            l->scores[i] = exchangeValue(*this, l->moves[i]);
            l->sortKeys[i] = 0;
            if (l->scores[i] <= bestScore) continue;
        }
        best = i;
        bestScore = l->scores[i];
    }
    // The leader swaps its way to the front, an entry at a time: the shift is short, and as swaps
    // (not copies) the compiler leaves it a plain loop rather than three calls to memmove.
    for (int i = best; i > 0; --i) {
        std::swap(l->moves[i], l->moves[i - 1]);
        std::swap(l->scores[i], l->scores[i - 1]);
        std::swap(l->sortKeys[i], l->sortKeys[i - 1]);
    }
    l->scores[0] = static_cast<Score>(bestScore);
    l->sortKeys[0] = 0;
}

// Scores the captures from nextIndex on that are still unscored and sorts them, best first;
// equal values keep their order, which is still the generation order. Together with the first
// pick this hands the captures out exactly as a stable sort of the whole list would.
void CVBoard::scoreRemainingCaptures() {
    MoveList* l = list;
    for (int i = l->nextIndex; i < l->captureEnd; ++i)
        if (l->sortKeys[i]) {
            l->scores[i] = exchangeValue(*this, l->moves[i]);
            l->sortKeys[i] = 0;
        }
    sortByScore(l, l->nextIndex, l->captureEnd);
    l->capturesUnscored = 0;
}

// Brings the quiet move with the largest history counter (the first one on a tie) to nextIndex
// and hands it out. When that counter is 0, every move left has 0 and each further pick would
// take the move at nextIndex: the picks end and the rest goes out in order, as it would anyway.
Move CVBoard::pickBestQuiet() {
    MoveList* l = list;
    uint32_t* keys = l->sortKeys;
    const int first = l->nextIndex, end = l->count;
    const int best = indexOfFirstLargest(keys, first, end);
    const uint32_t bestKey = keys[best];
    const Move m = l->moves[best];
    l->moves[best] = l->moves[first];
    keys[best] = keys[first];
    l->nextIndex = static_cast<int16_t>(first + 1);
    if (bestKey == 0) l->picksLeft = 0;
    return m;
}

Move CVBoard::getNextMove() {
    Score unused;
    return getNextMove(unused);
}

// The common case first, small enough to need hardly any registers: the next move of a run
// that neither filter below drops. Everything else is left to the full loop, which starts from
// the same untouched state.
Move CVBoard::getNextMove(Score& score) {
    const MoveList* l = list;
    if (l->nextIndex < l->runEnd) {
        const Move m = l->moves[l->nextIndex];
        if (m != l->hashMove && m != l->killer) {
            score = l->scores[l->nextIndex];
            ++list->nextIndex;
            return m;
        }
    }
    return getNextMoveStepping(score);
}

[[gnu::noinline]] Move CVBoard::getNextMoveStepping(Score& score) {
    MoveList* l = list;
    for (;;) {
        Move m;
        if (l->nextIndex < l->runEnd) {
            // 1. A run of prepared moves is being handed out.
            m = l->moves[l->nextIndex];
            score = l->scores[l->nextIndex];
            ++l->nextIndex;
        } else {
            // 2. The run is used up: the phase says what comes next. Tests in phase order, not a
            //    switch: a node steps through several phases, and the processor predicts these
            //    tests far better than an indirect jump that goes somewhere else each time.
            const uint32_t phase = l->phase;
            if (phase == PHASE_START) {
                // In check the evasion list was the only run.
                if (l->inCheck) {
                    l->phase = PHASE_DONE;
                    return NO_MOVE;
                }
                generateCaptures();
                l->captureEnd = l->count;
                l->capturesUnscored = 1;
                // The best capture forms a run of one when it wins material.
                if (l->count > 0) {
                    pickFirstCapture();
                    if (l->scores[0] > 0) l->runEnd = 1;
                }
                l->phase = PHASE_WINNING_CAPTURES;
                continue;
            }
            if (phase == PHASE_WINNING_CAPTURES) {
                // The first capture went out: the other winning ones follow, best first. When
                // it did not win, no capture does, and scoring waits until after the killer.
                if (l->capturesUnscored && l->nextIndex > 0) {
                    scoreRemainingCaptures();
                    int16_t run = l->nextIndex;
                    while (run < l->captureEnd && l->scores[run] > 0) ++run;
                    l->runEnd = run;
                    continue;
                }
                if (!l->capturesOnly && onBoard(l->killer.from) && l->killer != l->hashMove && isLegal(l->killer)) {
                    l->phase = PHASE_KILLER;
                    score = KILLER_SCORE;
                    return l->killer;
                }
                // No killer: on to the other captures as after it.
            }
            if (phase <= PHASE_KILLER) {
                l->phase = PHASE_OTHER_CAPTURES;
                if (l->capturesUnscored) scoreRemainingCaptures();
                l->runEnd = l->captureEnd;
                continue;
            }
            if (phase == PHASE_OTHER_CAPTURES) {
                // The captures are used up: the quiet moves follow, unless the list takes
                // captures only. Their picks start at once (the new moves form no run).
                if (l->capturesOnly) {
                    l->phase = PHASE_DONE;
                    return NO_MOVE;
                }
                l->phase = PHASE_BEST_QUIETS;
                l->picksLeft = BEST_QUIET_PICKS;
                generateQuiets();
            }
            if (phase <= PHASE_BEST_QUIETS) {
                if (l->picksLeft <= 0 || l->nextIndex >= l->count) {
                    l->phase = PHASE_REMAINING_QUIETS;
                    l->runEnd = l->count;
                    continue;
                }
                --l->picksLeft;
                m = pickBestQuiet();
                score = 0;
            } else if (phase == PHASE_REMAINING_QUIETS) {
                l->phase = PHASE_DONE;
                return NO_MOVE;
            } else {
                // Only a caller that goes on after NO_MOVE gets here; it keeps getting NO_MOVE.
                std::fprintf(stderr, "CVBoard::getNextMove: bad MGPhase %u\n", static_cast<unsigned>(phase));
                l->phase = PHASE_DONE;
                return NO_MOVE;
            }
        }
        // 3. Filter: the hash move was searched already, and the killer is handed out once.
        if (m == l->hashMove) continue;
        if (m == l->killer) {
            if (l->phase >= PHASE_KILLER) continue;
            l->killer = NO_MOVE;
        }
        return m;
    }
}

}  // namespace varnek
