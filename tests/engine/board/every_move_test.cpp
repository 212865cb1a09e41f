// Make against the board's from-scratch recomputation for every legal move of many sampled
// positions, so that each kind of piece moves in each direction, onto empty squares and onto
// victims, with pieces of both colours behind, beside and beyond it; and unmake back to the
// position as it was.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/board/cv_board.h"
#include "engine/board/move_text.h"
#include "tests/support/board_snapshot.h"
#include "tests/support/position_samples.h"
#include "tests/support/random_fen.h"

namespace varnek::test {
namespace {

TEST(EveryMove, MakeMatchesRecomputationAndUnmakeRestores) {
    const int count = SANITIZED_BUILD ? 500 : 3000;
    int sliderMoves = 0, sliderCaptures = 0;
    CVBoard board;
    for (const RefPosition& position : samplePositions(count, 6021)) {
        setUpBoard(board, position);
        const BoardSnapshot before(board);
        for (const RefMove& r : position.legalMoves()) {
            const Move m = position.toEngineMove(r);
            board.makeMove(m);
            std::string why;
            ASSERT_TRUE(board.isConsistent(&why)) << why << " after " << position.moveText(r) << " in " << position.fen();
            board.unmakeMove();
            ASSERT_EQ(BoardSnapshot(board).differenceFrom(before), "") << position.moveText(r) << " in " << position.fen();
            if (isSlider(m.piece) && !(m.flags & PROMOTION)) {
                ++sliderMoves;
                if (m.flags & CAPTURE) ++sliderCaptures;
            }
        }
    }
    // Enough slider moves, the ones whose attack update takes the most steps, to mean something.
    EXPECT_GT(sliderMoves, 5 * count);
    EXPECT_GT(sliderCaptures, count / 2);
}

// Promotions to each of the four pieces, quiet and capturing, of both colours, among scattered
// pawns and pieces: the new piece's attacks (put on by a test of its type's bits) against the
// recomputation, and unmake back to the position as it was.
TEST(EveryMove, PromotionsToEveryPieceMatchRecomputation) {
    std::mt19937 rng(6021);
    int made[2][8] = {};  // [capture][type]
    CVBoard board(WORK_BOARD_PAWN_SUMMARIES);
    const int positions = SANITIZED_BUILD ? 2000 : 20000;
    for (int i = 0; i < positions; ++i) {
        setUpBoard(board, randomFen(rng, {1 + i % 8, i % 4, "NBRQ", false}));
        const BoardSnapshot before(board);
        std::vector<Move> moves;
        board.prepareMoves(false);
        for (Move m = board.getNextMove(); onBoard(m.from); m = board.getNextMove())
            if (m.flags & PROMOTION) moves.push_back(m);
        for (Move m : moves) {
            if (!board.moveIsLegal(m)) continue;
            board.makeMove(m);
            std::string why;
            ASSERT_TRUE(board.isConsistent(&why)) << why << " after " << longMoveText(m);
            board.unmakeMove();
            ASSERT_EQ(BoardSnapshot(board).differenceFrom(before), "") << longMoveText(m);
            ++made[(m.flags & CAPTURE) != 0][typeOf(m.piece)];
        }
    }
    for (int capture = 0; capture < 2; ++capture)
        for (const int type : {KNIGHT, BISHOP, ROOK, QUEEN})
            EXPECT_GT(made[capture][type], positions / 400)
                << made[capture][type] << (capture ? " captures" : " quiet moves") << " to type " << type;
}

}  // namespace
}  // namespace varnek::test
