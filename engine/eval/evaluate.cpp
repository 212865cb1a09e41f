// The evaluation driver: records from their caches, the endgame recognizer, the terms in their
// fixed order, the draw flags, opposite-bishop scaling, the final-score cache and the fade.
#include <algorithm>
#include <cstdlib>

#include "engine/eval/centre_term.h"
#include "engine/eval/endgame_recognizers.h"
#include "engine/eval/eval_caches.h"
#include "engine/eval/evaluator.h"
#include "engine/eval/king_safety.h"
#include "engine/eval/weak_pawn_term.h"

namespace varnek {

namespace {

constexpr int KING_SAFETY_PHASE = 3;  // king safety counts above this phase
constexpr int MIDDLEGAME_PHASE = 6;   // development and middlegame king squares from here on
constexpr int KING_MOBILITY_UNITS = 8;
constexpr int OPPOSITE_BISHOP_BALANCE = 400;
constexpr int OPPOSITE_BISHOP_CLOSE = 200;
constexpr int FADE_START = 80;
constexpr int FIFTY_MOVES = 100;

// Percent kept with opposite-coloured bishops, by the stronger side's pieces (king included,
// 2..5): when the balance is beyond +-200, and when it is within.
constexpr int bishopFactorWide[6] = {0, 0, 60, 80, 90, 95};
constexpr int bishopFactorClose[6] = {0, 0, 45, 65, 80, 90};

bool isPawnEnding(int endgameType) { return endgameType >= 5 && endgameType <= 7; }

}  // namespace

int16_t Evaluator::storeFinal(int16_t score) {
    evalCache->store(board->state->hashKey, EvalScore{score});
    return score;
}

// The fifty-move rule draws near: the score shrinks linearly over the last twenty plies.
int16_t Evaluator::fiftyMoveFade(int16_t score) const {
    const int clock = board->state->halfmoveClock;
    if (clock <= FADE_START) return score;
    const int left = clock >= FIFTY_MOVES ? 0 : FIFTY_MOVES - clock;
    return static_cast<int16_t>(left * score / (FIFTY_MOVES - FADE_START));
}

int16_t Evaluator::oppositeBishopsScale(int16_t score) {
    const int balance = board->state->materialBalance;
    if (!oppositeBishops || material.materialPhase >= MIDDLEGAME_PHASE || std::abs(balance) > OPPOSITE_BISHOP_BALANCE)
        return score;
    const PawnFileSummary& ps = board->list->pawnSummary;
    const int white = board->state->pieceCount[WHITE] - ps.pawnCount[WHITE];
    const int black = board->state->pieceCount[BLACK] - ps.pawnCount[BLACK];
    int n = balance > 0 ? white : balance < 0 ? black : std::max(white, black);
    n = n < 2 ? 2 : n > 5 ? 5 : n;
    const int percent = std::abs(balance) > OPPOSITE_BISHOP_CLOSE ? bishopFactorWide[n] : bishopFactorClose[n];
    if (trace) trace->bishopFactorPercent = percent;
    return static_cast<int16_t>(score * percent / 100);
}

// The material, pawn and king-pawn records, each from its cache or computed and stored. Inside
// the driver's frame, like the sum of the terms.
template <bool Traced>
[[gnu::always_inline]] inline void Evaluator::loadRecords() {
    const PlyState* s = board->state;
    if (!pawnCache->probe(s->pawnKey, pawns)) {
        evalPawnStructure(pawns);
        pawnCache->store(s->pawnKey, pawns);
    }
    // The pawn-ending score only for the pure pawn endings that use it, the middlegame part only
    // for the positions with king safety (and both for the eval command's trace); a record stored
    // without a part is made again when a position that needs it finds it.
    const bool withPawnEnding = Traced || isPawnEnding(material.endgameType);
    if (kingPawnCache->probe(s->pawnKingKey, kingPawns) &&
        !(withPawnEnding && kingPawns.pawnEnding == PAWN_ENDING_NOT_COMPUTED) &&
        !(kingPawns.shelterW == MIDDLEGAME_NOT_COMPUTED && needsMiddlegameKingTerms<Traced>()))
        return;
    const bool withMiddlegame = needsMiddlegameKingTerms<Traced>();
    if (withPawnEnding || !kingPawnRecordOfOtherSide(withMiddlegame))
        evalKingsAndPawns(kingPawns, withPawnEnding, withMiddlegame);
    kingPawnCache->store(s->pawnKingKey, kingPawns);
}

// King safety and the middlegame king squares count above the king-safety phase.
template <bool Traced>
bool Evaluator::needsMiddlegameKingTerms() const { return Traced || material.materialPhase > KING_SAFETY_PHASE; }

// Only the pawn-ending score of a king-pawn record depends on the side to move, so a record
// without it serves both sides. After a move that left pawns and kings alone (most moves of a
// rook ending) the other side's record often stands in the neighbouring slot: the side bit is
// the lowest bit of the slot index. True when it did (with the middlegame part when that is
// asked for) and kingPawns now holds it, without the pawn-ending score; kingPawns may be
// overwritten either way.
bool Evaluator::kingPawnRecordOfOtherSide(bool withMiddlegame) {
    if (!kingPawnCache->probe(board->state->pawnKingKey ^ SIDE_KEY_BIT, kingPawns)) return false;
    if (withMiddlegame && kingPawns.shelterW == MIDDLEGAME_NOT_COMPUTED) return false;
    kingPawns.pawnEnding = PAWN_ENDING_NOT_COMPUTED;
    return true;
}

// Every term of a position that is not a pure pawn ending, in the order their side effects need:
// bishops before the scaling, rooks and queens before king safety. Inside the driver's frame (one
// call less per evaluation, whose registers the driver has saved already).
template <bool Traced>
[[gnu::always_inline]] inline int Evaluator::sumOfTerms() {
    const int phase = material.materialPhase;
    // A term without anything to count is 0 and changes nothing else (no bishops leave the
    // opposite-bishop flag cleared, no heavy pieces the king attack), so it is not called.
    const uint16_t* types = board->typeMask;
    const int passed = (pawns.passedW | pawns.passedB) ? evalPassedPawns() : 0;
    const int weak = (pawns.weakW | pawns.weakB) ? weak_pawn_term::weakPawnTerm(*board, pawns, kingPawns) : 0;
    const int knights = (types[WN] | types[BN]) ? evalKnights() : 0;
    const int bishops = (types[WB] | types[BB]) ? evalBishops() : 0;
    const int rooks = (types[WR] | types[BR] | types[WQ] | types[BQ]) ? evalHeavyPieces() : 0;
    int king = 0;
    if (phase > KING_SAFETY_PHASE)
        king = 2 * king_safety::kingSafetyTerm(*board, kingPawns, kingAttack, phase);
    else if (material.pieceUnits[WHITE] > KING_MOBILITY_UNITS || material.pieceUnits[BLACK] > KING_MOBILITY_UNITS)
        king = evalKingMobility();
    const int development = phase >= MIDDLEGAME_PHASE ? evalDevelopment() : 0;
    const int centre = centre_term::centreTerm(*board, pawns, phase);
    if constexpr (Traced) {
        trace->passedPawns = passed;
        trace->weakPawns = weak;
        trace->knights = knights;
        trace->bishops = bishops;
        trace->rooks = rooks;
        trace->queens = 0;  // queens add only to the king attack
        trace->king = king;
        trace->development = development;
        trace->centre = centre;
    }
    return passed + weak + knights + bishops + rooks + king + development + centre;
}

int16_t Evaluator::evaluate() {
    // 1. A known position costs one probe; only the fade depends on the clock.
    EvalScore cached;
    if (evalCache->probe(board->state->hashKey, cached)) {
        if (trace) {
            trace->fromCache = true;
            trace->cachedScore = cached.score;
        }
        return fiftyMoveFade(cached.score);
    }
    return evaluateUncached();
}

// Kept out of line: a cache hit then returns without saving the registers the terms need.
[[gnu::noinline]] int16_t Evaluator::evaluateUncached() {
    return trace ? evaluateUncachedAs<true>() : evaluateUncachedAs<false>();
}

template <bool Traced>
int16_t Evaluator::evaluateUncachedAs() {
    EvalTrace* const log = Traced ? trace : nullptr;  // known to be null in the search's copy

    // 2. Per-evaluation state, read only by the terms below (so not needed for a known position).
    oppositeBishops = 0;
    kingAttack[WHITE] = kingAttack[BLACK] = 0;

    // 3.-4. Material, and the draws that need nothing else.
    const uint64_t materialKey = materialCacheKey(board->state->materialKey);
    if (!materialCache->probe(materialKey, material)) {
        evalMaterial(material);
        materialCache->store(materialKey, material);
    }
    if (material.flags & DRAWN_MATERIAL) {
        if (log) log->drawnMaterial = true;
        return storeFinal(0);
    }
    if ((material.flags & FEW_PIECES) && board->isStalemate()) {
        if (log) log->fewPiecesStalemate = true;
        return storeFinal(0);
    }

    // 5.-6. Pawn and king-pawn records; the king's squares by phase.
    loadRecords<Traced>();
    const int base = pawns.score + (material.materialPhase < MIDDLEGAME_PHASE ? kingPawns.kingEndgame : kingPawns.kingMiddlegame);
    if (log) log->base = base;

    // 7. The endgame recognizer.
    const EndgameVerdict verdict = hasRecognizer(material.endgameType) ? recognizeEndgame(*this) : EndgameVerdict{};
    if (log) {
        log->whiteCannotWin = verdict.whiteCannotWin;
        log->blackCannotWin = verdict.blackCannotWin;
        log->drawScore = verdict.drawScore;
    }
    if (verdict.drawnAtOnce) {
        if (log) log->drawnEndgame = true;
        return storeFinal(0);
    }

    // 8. The terms; pure pawn endings have their own formula.
    int16_t score;
    if (isPawnEnding(material.endgameType)) {
        if (log) {
            log->pawnEnding = true;
            log->pawnEndingValue = kingPawns.pawnEnding;
        }
        if (kingPawns.pawnEnding == PAWN_ENDING_DRAW) {
            if (log) log->pawnEndingDrawn = true;
            score = 0;
        } else {
            const int weak = evalWeakPawns();
            if (log) log->weakPawns = weak;
            score = static_cast<int16_t>(material.score + kingPawns.pawnEnding + weak + base);
        }
    } else {
        score = static_cast<int16_t>(material.score + base + sumOfTerms<Traced>());
    }

    // 9. A side that cannot win is held to the draw score.
    if (log) log->beforeDrawFlags = score;
    if (verdict.whiteCannotWin | verdict.blackCannotWin) {  // one test for the usual verdict without flags
        if (verdict.whiteCannotWin && verdict.blackCannotWin)
            score = 0;
        else if (verdict.whiteCannotWin && score > 0)
            score = static_cast<int16_t>(-verdict.drawScore);
        else if (verdict.blackCannotWin && score < 0)
            score = static_cast<int16_t>(verdict.drawScore);
    }
    if (log) log->afterDrawFlags = score;

    // 10.-12. Opposite bishops, the cache, and the fifty-move fade (not cached).
    if (oppositeBishops) score = oppositeBishopsScale(score);
    storeFinal(score);
    if (log) log->cachedScore = score;
    return fiftyMoveFade(score);
}

}  // namespace varnek
