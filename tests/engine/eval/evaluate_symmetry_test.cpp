// The whole evaluation is written for White and mirrored for Black: a position and its colour
// flip must score the same with the sign changed. Positions come from random legal games, so
// that pieces meet in every kind of contact, from several openings and endings.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/eval/piece_tables.h"
#include "tests/support/eval_position.h"
#include "tests/support/mirror.h"
#include "tests/support/random_fen.h"
#include "tests/support/reference_position.h"

namespace varnek::test {
namespace {

#ifdef __SANITIZE_ADDRESS__
constexpr int GAMES_PER_START = 4;
constexpr int RANDOM_POSITIONS = 400;
#else
constexpr int GAMES_PER_START = 16;
constexpr int RANDOM_POSITIONS = 4000;
#endif

const char* const starts[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "4k3/2b2p2/3p4/1p6/1P1B4/5P2/5K2/8 w - - 0 1",
    "3r2k1/5pp1/4n2p/8/2B5/5N1P/5PP1/3R2K1 b - - 0 1",
    "8/5k2/3b4/2p5/2P5/2N5/5K2/8 w - - 0 1",
    "6k1/5ppp/8/8/8/8/1P3PPP/6K1 w - - 0 1",
};

// FENs of the positions along random games, every few plies.
std::vector<std::string> samplePositions() {
    std::mt19937 rng(4242);
    std::vector<std::string> fens;
    for (const char* start : starts)
        for (int game = 0; game < GAMES_PER_START; ++game) {
            RefPosition pos(start);
            for (int ply = 0; ply < 80; ++ply) {
                std::vector<RefMove> moves = pos.legalMoves();
                if (moves.empty()) break;
                pos.play(moves[rng() % moves.size()]);
                if (ply % 4 == 3) fens.push_back(pos.fen());
            }
        }
    return fens;
}

// The squares of a code's pieces in list order.
std::vector<int> listSquares(const CVBoard& b, int code) {
    std::vector<int> squares;
    for (const PieceEntry* e = b.firstPiece[colourOf(code)]; e; e = e->next)
        if (e->code == code) squares.push_back(e->square);
    return squares;
}

// The rook and queen terms count what "this piece or a later one" attacks, so they follow the
// list order. Equal pieces of equal weight keep the board's scan order, which runs up each file
// for both colours: two rooks (or queens) on one file come in mirrored order after a colour
// flip, and those positions need not score symmetrically.
bool heavyPiecesInMirroredOrder(const CVBoard& a, const CVBoard& flipped) {
    for (int code : {WR, WQ, BR, BQ}) {
        std::vector<int> mine = listSquares(a, code), theirs = listSquares(flipped, code ^ 8);
        for (int& sq : mine) sq = mirrorSquare(sq);
        if (mine != theirs) return false;
    }
    return true;
}

class EvaluateSymmetry : public ::testing::Test {
protected:
    void expectNegatedByFlip(const std::string& fen) {
        original.set(fen);
        const std::string mirrored = mirrorFen(fen);
        flipped.set(mirrored);
        if (!heavyPiecesInMirroredOrder(original.board, flipped.board)) {
            ++orderDependent;
            return;
        }
        const int white = original.eval.evaluate(-MATE, MATE - 1);
        const int black = flipped.eval.evaluate(-MATE, MATE - 1);
        // Bishops against pawns or minor pieces hold the stronger side to a draw score that
        // adds |S| for White's bishops but S for Black's (tested on its own below).
        const int type = original.eval.material.endgameType;
        if (type == 17 || type == 18) return;
        EXPECT_EQ(white, -black) << fen << "  vs  " << mirrored;
    }
    EvalPosition original, flipped;
    int orderDependent = 0;
};

TEST_F(EvaluateSymmetry, PositionsFromRandomGames) {
    for (const std::string& fen : samplePositions()) {
        expectNegatedByFlip(fen);
        if (HasFailure()) return;
    }
}

// Scattered material reaches the endgame classes and their recognizers.
TEST_F(EvaluateSymmetry, PositionsWithRandomMaterial) {
    std::mt19937 rng(777);
    for (int i = 0; i < RANDOM_POSITIONS; ++i) {
        expectNegatedByFlip(randomFen(rng));
        if (HasFailure()) return;
    }
    EXPECT_LT(orderDependent, RANDOM_POSITIONS / 10) << "too few positions compared";
}

// Minor pieces and a few pawns: the drawish endgames and their recognizers.
TEST_F(EvaluateSymmetry, MinorPieceEndings) {
    std::mt19937 rng(31337);
    const RandomMaterial endings{3, 2, "NBB", false};
    for (int i = 0; i < RANDOM_POSITIONS; ++i) {
        expectNegatedByFlip(randomFen(rng, endings));
        if (HasFailure()) return;
    }
}

// Two rooks on one file behind an enemy passed pawn: White's lower rook comes first in its list
// and alone sees the pawn from here on; after the flip Black's lower rook comes first too, and
// both see the pawn. So the flipped side counts the bonus twice.
TEST_F(EvaluateSymmetry, RooksOnOneFileFollowTheListOrder) {
    original.set("4k3/8/5R2/5R2/8/5p2/8/4K3 w - - 0 1");
    flipped.set(mirrorFen("4k3/8/5R2/5R2/8/5p2/8/4K3 w - - 0 1"));
    for (EvalPosition* p : {&original, &flipped}) {
        Evaluator& e = p->eval;
        e.evalMaterial(e.material);
        e.evalPawnStructure(e.pawns);
        e.evalKingsAndPawns(e.kingPawns);
    }
    ASSERT_LT(original.eval.material.materialPhase, 6);
    const int behindPasser = 3 * piece_terms::materialScale[original.eval.material.pieceUnits[WHITE]];
    EXPECT_EQ(flipped.eval.evalRooks(), -original.eval.evalRooks() - behindPasser);
}

// Bishops of one colour against pawns or minor pieces: the side with the bishops cannot win and
// is held to a draw score of the defender's material less its bishops, plus |S| for White but
// plain S for Black, S being the pawn and king-pawn part of the score from White's view.
TEST_F(EvaluateSymmetry, BishopsAgainstMinorsDrawScoreIsNotMirrored) {
    const std::string fen = "8/8/5n2/5K2/8/6B1/1B4k1/8 b - - 0 1";  // two dark bishops against a knight
    original.set(fen);
    flipped.set(mirrorFen(fen));
    const int white = original.eval.evaluate(-MATE, MATE - 1);
    const int black = flipped.eval.evaluate(-MATE, MATE - 1);
    ASSERT_EQ(original.eval.material.endgameType, 17);
    ASSERT_EQ(flipped.eval.material.endgameType, 18);
    auto sOf = [](const Evaluator& e) {
        return static_cast<int16_t>(e.pawns.score + e.kingPawns.kingEndgame + e.kingPawns.passedValueW +
                                    e.kingPawns.passedValueB);
    };
    const int s = sOf(original.eval);
    ASSERT_GT(s, 0);
    ASSERT_EQ(sOf(flipped.eval), -s);
    const int material = 323 * 1 - 150 * 2;
    EXPECT_EQ(white, -(material + s));   // White may not win: held to minus the draw score
    EXPECT_EQ(black, material - s);      // Black may not win: held to the draw score
    EXPECT_NE(white, -black);
}

}  // namespace
}  // namespace varnek::test
