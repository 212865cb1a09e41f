// The weak-pawn term: weak pawns pay by how outnumbered they are; more when exposed (an enemy pawn
// controls the hole in front of a pawn on a file without enemy pawns, see exposed_weak_pawns.h),
// and again when heavy pieces can attack it. Inline here so that the evaluation driver runs it in
// its own frame; Evaluator::evalWeakPawns is the same for everyone else.
#pragma once

#include <bit>
#include <cstdint>

#include "engine/eval/evaluator.h"
#include "engine/eval/exposed_weak_pawns.h"
#include "engine/eval/piece_tables.h"

namespace varnek::weak_pawn_term {

// One colour's weak pawns, from that colour's view (a penalty, so at most 0).
template <int Colour>
inline int weakPawnsOf(const CVBoard& b, const PawnInfo& pawns, const KingPawnInfo& kp) {
    constexpr int forward = Colour == WHITE ? 1 : -1;
    constexpr uint8_t enemyRook = Colour == WHITE ? BR : WR, enemyQueen = Colour == WHITE ? BQ : WQ;
    // The weak pawns that stand on the board, straight from the bits (file * 8 + rank).
    const uint64_t weak = (Colour == WHITE ? pawns.weakW : pawns.weakB) & b.list->pawnSummary.pawnBits[Colour];
    if (!weak) return 0;
    const uint16_t* own = Colour == WHITE ? b.whiteAttacks : b.blackAttacks;
    const uint16_t* enemy = Colour == WHITE ? b.blackAttacks : b.whiteAttacks;
    // The penalty table read at the excess itself (its middle entry is an excess of 0), the counts
    // taken as 64-bit words so that the index needs no widening.
    const int8_t* const penaltyOfExcess = piece_terms::weakPawnPenaltyByAnyExcess.data() + piece_terms::MAX_ATTACKERS;
    int sum = 0;
    for (uint64_t bits = weak; bits; bits &= bits - 1) {
        const int s = squareOfBit(std::countr_zero(bits));
        sum -= penaltyOfExcess[static_cast<int64_t>(std::popcount(uint64_t{enemy[s]})) - std::popcount(uint64_t{own[s]})];
    }
    // The exposed ones (few) pay more.
    for (uint64_t bits = weak & exposedWeakPawnsOf<Colour>(kp.fileFlags); bits; bits &= bits - 1) {
        const int s = squareOfBit(std::countr_zero(bits));
        const uint16_t enemyHeavy = b.typeMask[enemyRook] | b.typeMask[enemyQueen];
        sum -= 7 + 2 * popCount16(enemyHeavy);
        if (enemy[s] & enemyHeavy) sum -= b.pieceAt[s + forward] == enemyRook ? 15 : 7;
    }
    return sum;
}

// Both colours, from White's view.
inline int16_t weakPawnTerm(const CVBoard& b, const PawnInfo& pawns, const KingPawnInfo& kp) {
    return static_cast<int16_t>(weakPawnsOf<WHITE>(b, pawns, kp) - weakPawnsOf<BLACK>(b, pawns, kp));
}

}  // namespace varnek::weak_pawn_term
