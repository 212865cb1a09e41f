// Tests and bookkeeping shared by the main, quiescence and perpetual-check searches: an illegal
// last move, draws by repetition and the fifty-move rule, pieces left en prise, the evaluation
// from the side to move's view, and the search path's keys on top of the game's.
#include <algorithm>

#include "engine/eval/evaluator.h"
#include "engine/interface/engine_controller.h"
#include "engine/search/searcher.h"
#include "engine/search/transposition_table.h"

namespace varnek {

// The count grows by every move made, several per node of the main search that counts down to
// the check: near a node budget the checks come at a fraction of what is left of it.
uint16_t Searcher::TimeCheckInterval() const {
    const uint32_t limit = controller->limits.nodes;
    if (limit == 0) return TIME_CHECK_INTERVAL;
    // Every thread spends the budget: the checks come that much sooner, and a helper publishes
    // its count for the main search's checks often enough that the sum lags by little.
    const uint32_t threads = static_cast<uint32_t>(controller->Threads());
    if (isHelper())
        return static_cast<uint16_t>(std::clamp<uint32_t>(limit / (HELPER_NODES_DIVISOR * threads), 1, TIME_CHECK_INTERVAL));
    const uint32_t done = NodesOfAllThreads();
    if (done >= limit) return TIME_CHECK_INTERVAL;
    // With helpers the main search looks more often still: its thread may wait for a processor
    // while theirs run.
    const uint32_t interval = (limit - done) / (NODE_LIMIT_CHECK_DIVISOR * threads * threads);
    return static_cast<uint16_t>(std::clamp<uint32_t>(interval, 1, TIME_CHECK_INTERVAL));
}

void Searcher::PrefetchOnMake(bool on) {
    board->prefetchOnMake[0] = on && table ? table->slotPrefetch() : SlotPrefetch{};
    board->prefetchOnMake[1] = on && evaluator ? evaluator->evalCache->slotPrefetch() : SlotPrefetch{};
}

// Positions of the same side to move lie an even number of plies back; only the stretch since
// the last irreversible move can repeat. The node's own key is not yet in the history.
bool Searcher::IsRepetition(uint64_t key, int n) const {
    if (n <= 3) return false;
    const uint64_t* keys = pathKeys;
    const int count = *pathKeyCount;
    const int oldest = count - n < 0 ? 0 : count - n;
    for (int i = count - 2; i >= oldest; i -= 2)
        if (keys[i] == key) return true;
    return false;
}

// IsDraw beyond its inline test: n reversible plies (more than three) lie behind the position.
bool Searcher::IsDrawAfterReversiblePlies(int n) {
    if (IsRepetition(board->state->hashKey, n)) return true;
    if (n <= 100) return false;
    if (!board->list->inCheck) return true;
    board->prepareMoves(false);
    return board->list->evasionCount != 0;
}

// Walks the side to move's pieces from the most valuable down (the king skipped), stopping at
// the pawns or at pieces not worth more than the margin: true when one of them loses more than
// the margin in the exchange on its square.
bool Searcher::PieceEnPrise(int margin) const {
    // A piece the enemy does not attack loses nothing (its exchange is 0), known without a call.
    const uint16_t* enemy = board->attacksBy(board->opponent);
    for (const PieceEntry* e = board->kingEntry[board->sideToMove]->prev; e; e = e->prev) {
        if (typeOf(e->code) == PAWN || pieceValue(e->code) <= margin) return false;
        const int loss = enemy[e->square] == 0 ? 0 : -board->seeOfSquare(e->square);
        if (loss > margin) return true;
    }
    return false;
}

Score Searcher::EvaluateForSideToMove(int alpha, int beta) { return evaluateForSideToMove(*evaluator, alpha, beta); }

}  // namespace varnek
