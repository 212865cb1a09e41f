// The Searcher's construction and clearing, and its perpetual-check table.
#include <gtest/gtest.h>

#include "engine/search/searcher.h"

namespace varnek::test {
namespace {

// Adding the slot count to the high word leaves the slot unchanged, so building keys from two
// halves lets a test choose a collision.
constexpr uint64_t keyOf(uint32_t high, uint32_t low) { return (uint64_t{high} << 32) | low; }

TEST(Searcher, ConstructedWithItsTablesAndOneLine) {
    Searcher s;
    EXPECT_EQ(s.lines, 1);
    for (Move m : s.rootMoves) ASSERT_EQ(m, EMPTY_MOVE);
    ASSERT_NE(s.pvTable, nullptr);
    EXPECT_EQ(s.pvTable->pvLine()[0], NO_MOVE);
    ASSERT_NE(s.quiesceTable, nullptr);
    EXPECT_EQ(s.quiesceTable->size(), QUIESCE_TABLE_ENTRIES);
    EXPECT_EQ(s.quiesceTable->mask(), QUIESCE_TABLE_ENTRIES - 1);
}

TEST(Searcher, QuiesceTableHitsOnlyTheFullKeyAndEvictsOnCollision) {
    Searcher s;
    QuiesceTable& t = *s.quiesceTable;
    Score score = 0;
    int16_t n = 0;
    uint8_t square = 0;
    EXPECT_FALSE(t.probe(keyOf(0x1234, 5), score, n, square));
    ASSERT_TRUE(t.probe(0, score, n, square)) << "an all-zero entry is the position with key 0";
    EXPECT_EQ(score, 0);

    t.store(keyOf(0x1234, 5), -31990, 3, 0x44);
    ASSERT_TRUE(t.probe(keyOf(0x1234, 5), score, n, square));
    EXPECT_EQ(score, -31990);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(square, 0x44);
    // Only the low word differs, so the table has to compare that half too; a hit here would hand
    // out -31990 for another position.
    EXPECT_FALSE(t.probe(keyOf(0x1234, 6), score, n, square));

    // Same slot, other position: overwritten without any rule.
    t.store(keyOf(0x1234 + QUIESCE_TABLE_ENTRIES, 5), 0, 9, 0x10);
    EXPECT_FALSE(t.probe(keyOf(0x1234, 5), score, n, square));
    EXPECT_TRUE(t.probe(keyOf(0x1234 + QUIESCE_TABLE_ENTRIES, 5), score, n, square));
}

TEST(Searcher, ClearingForgetsEveryPerpetualResultAndKeepsTheSize) {
    Searcher s;
    // The multiplier is odd, so modulo 2^32 the thousand high words all differ. Low words start at
    // 1, which keeps these keys apart from key 0, the one a zeroed slot answers.
    for (uint32_t i = 1; i <= 1000; ++i) s.quiesceTable->store(keyOf(i * 2654435761u, i), 5, 1, 2);
    s.ClearTables();
    Score score;
    int16_t n;
    uint8_t square;
    for (uint32_t i = 1; i <= 1000; ++i) ASSERT_FALSE(s.quiesceTable->probe(keyOf(i * 2654435761u, i), score, n, square));
    // Key 0 hits again because clearing leaves zeroed slots, not slots marked as empty.
    EXPECT_TRUE(s.quiesceTable->probe(0, score, n, square));
    EXPECT_EQ(s.quiesceTable->size(), QUIESCE_TABLE_ENTRIES);
}

}  // namespace
}  // namespace varnek::test
