// Move texts: the coordinate text reported to the host and the long diagnostic text.
#include <gtest/gtest.h>

#include "engine/board/move_text.h"

namespace varnek::test {
namespace {

// Pins both move renderings to exact strings. Each test builds moves by hand from square names, a
// piece code and flags, with no board behind them. Square names become zero-based file and rank,
// so "e2" is file 4, rank 1.
int sq(const char* name) { return makeSquare(name[0] - 'a', name[1] - '1'); }
Move mv(const char* from, int piece, const char* to, int flags) {
    return Move{uint8_t(sq(from)), uint8_t(piece), uint8_t(sq(to)), uint8_t(flags)};
}

TEST(MoveText, CoordinateTextHasUpperCasePromotionLettersForBothColours) {
    EXPECT_EQ(moveText(mv("e2", WP, "e4", EMPTY)), "e2e4");
    // A promotion carries the new piece, not the pawn, in its piece field, so WQ here yields the
    // Q.
    EXPECT_EQ(moveText(mv("e7", WQ, "e8", PROMOTION | EMPTY)), "e7e8Q");
    EXPECT_EQ(moveText(mv("b2", BN, "b1", PROMOTION | EMPTY)), "b2b1N");
    EXPECT_EQ(moveText(mv("g2", BR, "h1", PROMOTION | CAPTURE | WR)), "g2h1R");
    EXPECT_EQ(moveText(BLACK_LONG_CASTLE), "e8c8");
    EXPECT_EQ(moveText(mv("h1", WR, "a8", CAPTURE | BR)), "h1a8");
    EXPECT_EQ(moveText(NULL_MOVE), "null");
    char text[MOVE_TEXT_SIZE];
    // The returned length leaves out the terminating zero: "a7a8B" counts 5.
    EXPECT_EQ(writeMoveText(mv("a7", WB, "a8", PROMOTION | EMPTY), text), 5);
    EXPECT_STREQ(text, "a7a8B");
}

TEST(MoveText, LongTextNamesPiecesCapturesAndSpecialMoves) {
    EXPECT_EQ(longMoveText(mv("e2", WP, "e4", EMPTY)), "Pe2-e4");
    EXPECT_EQ(longMoveText(mv("e4", WP, "d5", CAPTURE | BP)), "Pe4xpd5");
    EXPECT_EQ(longMoveText(mv("e5", WP, "d6", CAPTURE | EN_PASSANT | BP)), "Pe5xd6ep");
    // The mover prints as a pawn although its piece field already holds BQ. Case shows the colour:
    // black p and q, white R.
    EXPECT_EQ(longMoveText(mv("b2", BQ, "a1", PROMOTION | CAPTURE | WR)), "pb2xRa1q");
    EXPECT_EQ(longMoveText(mv("e7", WN, "e8", PROMOTION | EMPTY)), "Pe7-e8N");
    EXPECT_EQ(longMoveText(WHITE_SHORT_CASTLE), "Ke1-g1");
    EXPECT_EQ(longMoveText(mv("g8", BN, "f6", EMPTY)), "ng8-f6");
    EXPECT_EQ(longMoveText(mv("a1", 14, "a2", EMPTY)), "?a1-a2");
    EXPECT_EQ(longMoveText(NULL_MOVE), "Null");
    EXPECT_EQ(longMoveText(NO_MOVE), "IlMove");
}

}  // namespace
}  // namespace varnek::test
