// Make against the board's from-scratch recomputation for every legal move of many sampled
// positions, so that each kind of piece moves in each direction, onto empty squares and onto
// victims, with pieces of both colours behind, beside and beyond it; and unmake back to the
// position as it was.
#include <gtest/gtest.h>

#include <string>

#include "engine/board/cv_board.h"
#include "tests/support/board_snapshot.h"
#include "tests/support/position_samples.h"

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

}  // namespace
}  // namespace varnek::test
