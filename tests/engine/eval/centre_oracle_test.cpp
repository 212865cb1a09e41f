// The centre term counts the pawns' share of the control from the pawn bitboards (with the
// pawn record); here it is counted again square by square from the attack masks.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/eval/piece_tables.h"
#include "tests/support/eval_position.h"
#include "tests/support/random_fen.h"

namespace varnek::test {
namespace {

int slowCentre(const CVBoard& b, int phase) {
    int sum = 0;
    for (int file = 2; file <= 5; ++file)
        for (int rank = 2; rank <= 5; ++rank) {
            const int s = makeSquare(file, rank);
            const uint16_t w = b.whiteAttacks[s], k = b.blackAttacks[s];
            const int v = popCount16(w) + ((w & b.typeMask[WP]) != 0) - popCount16(k) - ((k & b.typeMask[BP]) != 0);
            const bool inner = (file == 3 || file == 4) && (rank == 3 || rank == 4);
            sum += (inner ? 8 : 4) * v;
        }
    if (phase < 6) sum = sum * 10 / piece_terms::centreDivisor[phase];
    return static_cast<int16_t>(sum);
}

TEST(CentreOracle, PawnBitboardsAgreeWithTheAttackMasks) {
    std::mt19937 rng(1618);
    RandomMaterial crowded;
    crowded.maxPawns = 8;
    crowded.maxPieces = 3;
    EvalPosition pos;
    for (int i = 0; i < 4000; ++i) {
        const std::string fen = randomFen(rng, crowded);
        Evaluator& e = pos.setForTerms(fen);  // the pawns' share comes with the pawn record
        ASSERT_EQ(e.evalCentre(), slowCentre(pos.board, e.material.materialPhase)) << fen;
    }
}

}  // namespace
}  // namespace varnek::test
