// The piece, passed-pawn and king terms on positions where their rules decide alone.
#include <gtest/gtest.h>

#include "engine/eval/piece_tables.h"
#include "tests/support/eval_position.h"

namespace varnek::test {
namespace {

using piece_terms::materialScale;

class PieceTerms : public ::testing::Test {
protected:
    // Sets up the position and its records as the driver does before the terms run.
    void set(const char* fen) {
        position.set(fen);
        Evaluator& e = position.eval;
        e.evalMaterial(e.material);
        e.evalPawnStructure(e.pawns);
        e.evalKingsAndPawns(e.kingPawns);
        e.kingAttack[WHITE] = e.kingAttack[BLACK] = 0;
        e.oppositeBishops = 0;
    }
    Evaluator& eval() { return position.eval; }
    EvalPosition position;
};

TEST_F(PieceTerms, PassedPawnOnTheSeventhCountsItsPromotion) {
    // b8 is empty and nobody can answer the promotion: a quarter of its exchange value (951).
    set("4k3/1P6/8/8/8/8/8/R3K3 w - - 0 1");
    eval().kingPawns.passedValueW = 0;
    const int scale = materialScale[eval().material.pieceUnits[BLACK]];
    EXPECT_EQ(eval().evalPassedPawns(), scale * (3 * 6 + 951 / 4) / 10);

    // The rook on h8 wins the new queen: no bonus from the square in front, and no walk either.
    set("7r/1P6/8/8/8/k7/8/4K3 w - - 0 1");
    eval().kingPawns.passedValueW = 0;
    eval().kingPawns.passedValueB = 0;
    EXPECT_EQ(eval().evalPassedPawns(), materialScale[eval().material.pieceUnits[BLACK]] * (3 * 6) / 10);
}

TEST_F(PieceTerms, PassedPawnEnPriseAndBlocked) {
    // d5 hangs to the knight (-25) and the bishop on d6 blocks it (-7).
    set("4k3/2n5/3b4/3P4/8/8/8/4K3 w - - 0 1");
    eval().kingPawns.passedValueW = 0;
    const int scale = materialScale[eval().material.pieceUnits[BLACK]];
    EXPECT_EQ(eval().evalPassedPawns(), scale * (-25 - 7) / 10);
}

TEST_F(PieceTerms, KnightTrappedInTheCorner) {
    set("4k2N/7p/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(eval().evalKnights(), -20 - 130);
    set("4k3/8/8/8/8/8/7P/4K2n b - - 0 1");
    EXPECT_EQ(eval().evalKnights(), 20 + 130);
}

TEST_F(PieceTerms, BishopPairAndOppositeColours) {
    // A pair on both colours: +11, and no opposite-bishop scaling whatever Black has.
    set("4kb2/8/8/8/8/8/8/2B1KB2 w - - 0 1");
    EXPECT_EQ(eval().evalBishops(), -10 - 10 + 10 + 11);
    EXPECT_EQ(eval().oppositeBishops, 0);

    // Light against dark: opposite bishops, and neither pays for its own pawns on its colour.
    set("4kb2/8/3p4/8/8/8/4P3/4KB2 w - - 0 1");
    EXPECT_EQ(eval().evalBishops(), 0);
    EXPECT_EQ(eval().oppositeBishops, 1);

    // Same colour: White's light bishop pays for its pawn on a light square, and in the bare
    // endgame Black's light bishop eyes that pawn (3).
    set("4k1b1/8/8/8/8/8/4P3/4KB2 w - - 0 1");
    const int badBishop = materialScale[eval().material.pieceUnits[WHITE]] * 1 / 2;
    EXPECT_EQ(eval().evalBishops(), -10 + 10 - badBishop - 3);
    EXPECT_EQ(eval().oppositeBishops, 0);
}

TEST_F(PieceTerms, RooksOnOpenFilesConnectedOnce) {
    set("4k3/8/8/8/8/8/8/R2RK3 w - - 0 1");
    // a1: 0 + open 20; d1: 4 + connected 10 + open 20.
    EXPECT_EQ(eval().evalRooks(), 20 + 4 + 10 + 20);
    EXPECT_EQ(eval().kingAttack[WHITE], 0);  // d8 is held one to one
}

TEST_F(PieceTerms, RookCountsOnlyItsOwnWayToTheKingsRank) {
    // h8 is seen by the rook on h6 only; the later rook on h1, shut in by its knight, walks up its
    // file instead: the rook it passes and the target count one each.
    set("6k1/8/7R/8/8/8/7N/4K2R w - - 0 1");
    eval().evalRooks();
    EXPECT_EQ(eval().kingAttack[WHITE], 2);
}

TEST_F(PieceTerms, QueensOnlyAddToTheKingAttack) {
    set("4k3/8/8/8/8/8/8/K3Q3 w - - 0 1");
    EXPECT_EQ(eval().evalQueens(), 0);
    EXPECT_EQ(eval().kingAttack[WHITE], 2);
}

TEST_F(PieceTerms, Development) {
    set("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(eval().evalDevelopment(), 0);
    // Black developed, White at home: two knights (-16) and two bishops (-10) for White.
    set("r2qk2r/pppppppp/2n2n2/8/1b4b1/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(eval().material.materialPhase, 16);
    EXPECT_EQ(eval().evalDevelopment(), -26);
}

TEST_F(PieceTerms, KingSafety) {
    // Phase 4, neither side may castle, no pawns: White's shelter (-185) counts a third with no
    // pressure, Black's (+185) half with a pressure of 1 (the queen on d7, held one to one), and
    // the pressure of 1 costs Black 10. Cover in front is missing on both sides alike.
    set("r3k2r/8/8/8/8/8/8/R2QK2R w - - 0 1");
    eval().evalRooks();
    eval().evalQueens();
    ASSERT_EQ(eval().material.materialPhase, 4);
    ASSERT_EQ(eval().kingPawns.shelterW, -185);
    EXPECT_EQ(eval().evalKingSafety(), 4 * (-185 / 3 + 185 / 2) / 16 + 10);
}

TEST_F(PieceTerms, KingMobilityInTheLateEndgame) {
    // Black's king has two free squares (g8, g7; the queen holds h7), White's five.
    set("7k/8/8/8/8/8/8/R3K2Q w - - 0 1");
    EXPECT_EQ(eval().evalKingMobility(), 20 - 0);
}

TEST_F(PieceTerms, CentreControl) {
    // The d4 knight holds c6, e6, f5 and f3 of the outer ring; the bare endgame divides by 20.
    set("4k3/8/8/8/3N4/8/8/4K3 w - - 0 1");
    EXPECT_EQ(eval().evalCentre(), 4 * 4 * 10 / 20);
}

}  // namespace
}  // namespace varnek::test
