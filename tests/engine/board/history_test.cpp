// The history table: increments by depth and aging by the largest counter of each colour.
#include <gtest/gtest.h>

#include "engine/board/cv_board.h"

namespace varnek::test {
namespace {

int sq(const char* name) { return makeSquare(name[0] - 'a', name[1] - '1'); }
Move quiet(const char* from, int piece, const char* to) { return Move{uint8_t(sq(from)), uint8_t(piece), uint8_t(sq(to)), EMPTY}; }
uint32_t& counter(CVBoard& b, Move m) { return b.history[m.to * 128 + ((m.piece & 8) | m.from)]; }

TEST(History, IncrementGrowsWithDepthUpToItsCap) {
    CVBoard board;
    const Move m = quiet("g1", WN, "f3");
    const struct {
        int depth;
        uint32_t increment;
    } steps[] = {{0, 1}, {1, 3}, {5, 63}, {6, 128}, {11, 4096}, {12, 8192}, {61, 8192}};
    uint32_t expected = 0;
    for (const auto& s : steps) {
        board.addHistory(m, s.depth);
        expected += s.increment;
        EXPECT_EQ(counter(board, m), expected) << "depth " << s.depth;
    }
    // Black's counter for the same squares is a different one.
    EXPECT_EQ(counter(board, quiet("g1", BN, "f3")), 0u);
}

TEST(History, AgingShiftsEachColourByHalfItsLargestBitLength) {
    CVBoard board;
    const Move big = quiet("g1", WN, "f3"), small = quiet("b1", WN, "c3"), black = quiet("g8", BN, "f6");
    counter(board, big) = 8192;  // bit length 14: shift by 7
    counter(board, small) = 200;
    counter(board, black) = 1;   // bit length 1: shift by 0
    board.ageHistory();
    EXPECT_EQ(counter(board, big), 64u);
    EXPECT_EQ(counter(board, small), 1u);
    EXPECT_EQ(counter(board, black), 1u);

    // A colour whose counters are all 0 is left alone, the other one aged.
    board.clearTables();
    counter(board, black) = 1u << 20;  // bit length 21: shift by 10
    board.ageHistory();
    EXPECT_EQ(counter(board, black), 1024u);
    EXPECT_EQ(counter(board, big), 0u);
}

}  // namespace
}  // namespace varnek::test
