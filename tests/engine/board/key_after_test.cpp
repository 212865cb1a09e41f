// The key a move leads to, predicted before the move (make takes it as the new position's key),
// against the key computed from scratch after the move: for every legal move and the null move of
// many sampled positions (captures, castling, promotions, e.p. chances and lost castling rights
// among them).
#include <gtest/gtest.h>

#include "engine/board/cv_board.h"
#include "tests/support/position_samples.h"

namespace varnek::test {
namespace {

TEST(KeyAfter, PredictsTheKeyMakeComputes) {
    const int count = SANITIZED_BUILD ? 150 : 600;
    int checked = 0;
    CVBoard board;
    for (const RefPosition& position : samplePositions(count, 20261216)) {
        setUpBoard(board, position);
        for (const RefMove& r : position.legalMoves()) {
            const Move m = position.toEngineMove(r);
            const uint64_t predicted = board.keyAfter(m);
            board.makeMove(m);
            ASSERT_EQ(computeKeys(board).hashKey, predicted) << position.fen() << " " << position.moveText(r);
            ASSERT_EQ(board.state->hashKey, predicted);
            board.unmakeMove();
            ++checked;
        }
        if (!position.inCheck()) {
            const uint64_t predicted = board.keyAfter(NULL_MOVE);
            board.makeMove(NULL_MOVE);
            ASSERT_EQ(computeKeys(board).hashKey, predicted) << position.fen() << " null move";
            ASSERT_EQ(board.state->hashKey, predicted);
            board.unmakeMove();
        }
    }
    EXPECT_GT(checked, count);
}

}  // namespace
}  // namespace varnek::test
