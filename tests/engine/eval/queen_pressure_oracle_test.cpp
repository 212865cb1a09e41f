// The queens' pressure on the enemy king's rank gathers the slots of the queens after a queen in
// list order only for a queen whose file bears on the king. Here the units are counted again
// with the queens walked forward from the first one, each with its set of later queens.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/support/eval_position.h"
#include "tests/support/random_fen.h"

namespace varnek::test {
namespace {

int bits(uint16_t mask) {
    int n = 0;
    for (; mask; mask &= mask - 1) ++n;
    return n;
}

int rel(int sq, int colour) { return colour == WHITE ? rankOf(sq) : 7 - rankOf(sq); }

// The units one queen on s brings to bear on the enemy king's rank; `later` holds its slot and
// those of the queens after it in list order.
int slowQueenUnits(const CVBoard& b, int colour, int s, uint16_t later) {
    const int enemyKing = b.kingSquare[colour ^ 1];
    const int f = fileOf(s);
    if (f < fileOf(enemyKing) - 1 || f > fileOf(enemyKing) + 1) return 0;
    const PawnFileSummary& ps = b.list->pawnSummary;
    const bool ownPawnOnFile = ps.pawnBits[colour] & fileBits[f];
    const bool enemyPawnOnFile = ps.pawnBits[colour ^ 1] & fileBits[f];
    if (ownPawnOnFile && rel(s, colour) <= rel(ps.mostAdvanced[colour][f], colour)) return 0;
    if (enemyPawnOnFile && rel(s, colour) <= rel(ps.rearmost[colour ^ 1][f], colour)) return 0;
    const int target = makeSquare(f, rankOf(enemyKing));
    const uint16_t* own = b.attacksBy(colour);
    const uint16_t* enemy = b.attacksBy(colour ^ 1);
    if (own[target] & later) return bits(own[target]) > bits(enemy[target]) ? 2 : 0;
    const int forward = colour == WHITE ? 1 : -1;
    int units = 0;
    for (int sq = s + forward; onBoard(sq); sq += forward) {
        if (sq == target) return units + 2;
        const int code = b.pieceAt[sq];
        if (code == EMPTY) continue;
        if (colourOf(code) != colour) break;
        if (typeOf(code) == QUEEN || typeOf(code) == ROOK) ++units;
    }
    return units;
}

int slowQueenPressure(const CVBoard& b, int colour) {
    const uint8_t queen = colour == WHITE ? WQ : BQ;
    std::vector<const PieceEntry*> queens;
    for (const PieceEntry* e = b.firstPiece[colour]; e; e = e->next)
        if (e->code == queen) queens.push_back(e);
    int units = 0;
    for (size_t i = 0; i < queens.size(); ++i) {
        uint16_t later = 0;
        for (size_t j = i; j < queens.size(); ++j) later |= CVBoard::slotBit(b.slotOf(queens[j]));
        units += slowQueenUnits(b, colour, queens[i]->square, later);
    }
    return units;
}

std::vector<std::string> positions() {
    std::mt19937 rng(7777);
    std::vector<std::string> fens;
    appendRandomGamePositions(rng, 20, 120, fens);
    RandomMaterial queens;
    queens.maxPawns = 5;
    queens.maxPieces = 4;
    queens.pieceKinds = "QQQR";
    for (int i = 0; i < 4000; ++i) fens.push_back(randomFen(rng, queens));
    return fens;
}

TEST(QueenPressureOracle, UnitsAgreeWithTheForwardWalk) {
    EvalPosition pos;
    for (const std::string& fen : positions()) {
        Evaluator& e = pos.setForTerms(fen);
        e.kingAttack[WHITE] = e.kingAttack[BLACK] = 0;
        e.evalQueens();
        ASSERT_EQ(e.kingAttack[WHITE], slowQueenPressure(pos.board, WHITE)) << fen;
        ASSERT_EQ(e.kingAttack[BLACK], slowQueenPressure(pos.board, BLACK)) << fen;
    }
}

}  // namespace
}  // namespace varnek::test
