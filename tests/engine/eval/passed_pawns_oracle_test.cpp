// The passed-pawn term plays the exchange on a passer out only when an enemy piece attacks it.
// Here the term is computed again with the exchange played on every passer, and the rule it
// rests on (an unattacked piece loses nothing) is asked on every pawn.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/eval/piece_tables.h"
#include "tests/support/eval_position.h"
#include "tests/support/random_fen.h"

namespace varnek::test {
namespace {

// Clearing the lowest set bit on each pass makes the loop run once per set bit, so 0b1011 gives 3
// and an empty mask gives 0.
int bits(uint16_t mask) {
    int n = 0;
    for (; mask; mask &= mask - 1) ++n;
    return n;
}

// The result is from the pawn's own side, positive when good for its owner; slowPassedPawns
// applies the colour's sign.
int slowPasserBonus(CVBoard& b, int colour, int s) {
    const int forward = colour == WHITE ? 1 : -1;
    const int rank = relativeRank(s, colour);
    const uint16_t* own = b.attacksBy(colour);
    const uint16_t* enemy = b.attacksBy(colour ^ 1);
    // Asked without first looking for attackers, which is the point of the comparison. A pawn that
    // loses nothing earns by its rank, so a White pawn on e5 (relative rank 4) gets 12.
    int bonus = b.seeOfSquare(s) == 0 ? 3 * rank : -25;
    const int front = s + forward;
    const int blocker = b.pieceAt[front];
    if (blocker != EMPTY && colourOf(blocker) != colour) return bonus - piece_terms::blockerPenalty[typeOf(blocker)];
    // One step from promotion, a quarter of a positive exchange gain replaces the walk below: a
    // gain of 300 adds 75. With an own piece in front the walk still runs and adds 3.
    if (rank == 6 && blocker == EMPTY) {
        const int gain = b.see(Move{uint8_t(s), uint8_t(colour == WHITE ? WQ : BQ), uint8_t(front), uint8_t(PROMOTION | EMPTY)});
        return gain > 0 ? bonus + gain / 4 : bonus;
    }
    // Free squares add 3 until the enemy has more attackers on one; equal numbers, even none, let
    // the walk continue. From e5 with e6 to e8 free and uncontested that is 9, for 21 in all. A
    // piece ends the walk.
    for (int t = front; onBoard(t); t += forward) {
        const int code = b.pieceAt[t];
        if (code != EMPTY) {
            if (colourOf(code) == colour) bonus += 3;
            break;
        }
        if (bits(own[t]) < bits(enemy[t])) break;
        bonus += 3;
    }
    return bonus;
}

int slowPassedPawns(Evaluator& e) {
    CVBoard& b = *e.board;
    int total = 0;
    for (int colour : {WHITE, BLACK}) {
        const uint64_t passed = colour == WHITE ? e.pawns.passedW : e.pawns.passedB;
        // Without passers the stored king-and-pawn value is left out too.
        if (!passed) continue;
        int sum = 0;
        for (int s = 0; s < 128; ++s)
            if (onBoard(s) && b.pieceAt[s] == (colour == WHITE ? WP : BP) && (passed & squareBit[s]))
                sum += slowPasserBonus(b, colour, s);
        const int sign = colour == WHITE ? 1 : -1;
        // The sign applies to the new bonus alone; the stored part enters as it stands.
        sum = (colour == WHITE ? e.kingPawns.passedValueW : e.kingPawns.passedValueB) + sign * sum;
        // Scaled by the opponent's pieces. Narrowing comes before the division, and each colour is
        // divided separately: 15 / 10 twice makes 2, while 30 / 10 would make 3.
        total += static_cast<int16_t>(piece_terms::materialScale[e.material.pieceUnits[colour ^ 1]] * sum) / 10;
    }
    return static_cast<int16_t>(total);
}

std::vector<std::string> positions() {
    // The fixed seed repeats the same positions, so a failing FEN can be found again.
    std::mt19937 rng(8128);
    std::vector<std::string> fens;
    appendRandomGamePositions(rng, 30, 160, fens);
    RandomMaterial open;
    open.maxPawns = 4;
    open.maxPieces = 4;
    for (int i = 0; i < 4000; ++i) fens.push_back(randomFen(rng, open));
    return fens;
}

TEST(PassedPawnsOracle, ExchangesOnlyOnAttackedPassersChangeNothing) {
    EvalPosition pos;
    for (const std::string& fen : positions()) {
        Evaluator& e = pos.setForTerms(fen);
        ASSERT_EQ(e.evalPassedPawns(), slowPassedPawns(e)) << fen;
        for (int s = 0; s < 128; ++s) {
            const int code = pos.board.pieceAt[s];
            if (!onBoard(s) || (code != WP && code != BP)) continue;
            // Covers pawns that are not passed as well, since the rule concerns attackers alone.
            if (pos.board.attacksBy(colourOf(code) ^ 1)[s] == 0) {
                ASSERT_EQ(pos.board.seeOfSquare(s), 0) << fen;
            }
        }
    }
}

}  // namespace
}  // namespace varnek::test
