// The search hash: empty slots, the replacement rule across ages and depths, ageing, and mate
// scores made independent of the node's ply.
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cstdint>
#include <thread>
#include <vector>

#include "engine/search/transposition_table.h"
#include "tests/support/table_request_limit.h"

namespace varnek::test {
namespace {

constexpr uint64_t keyOf(uint32_t high, uint32_t low) { return (uint64_t{high} << 32) | low; }

// Splits the key into the two words the table compares. The age stays 0 because store stamps it;
// score and depth are narrowed to 16 bits, so callers must stay within that range.
TableEntry entryFor(uint64_t key, int depth, uint8_t flags, Move move = NO_MOVE, int score = 0) {
    TableEntry e{};
    e.keyLow = static_cast<uint32_t>(key);
    e.keyHigh = static_cast<uint32_t>(key >> 32);
    e.move = move;
    e.score = static_cast<int16_t>(score);
    e.depth = static_cast<int16_t>(depth);
    e.flags = flags;
    return e;
}

// Squares are given as zero-based file and rank, so (4, 1) is e2 and (4, 3) is e4.
constexpr Move E2E4{makeSquare(4, 1), WP, makeSquare(4, 3), EMPTY};

class TableTest : public ::testing::Test {
protected:
    // allocate returns the number of slots it obtained, which can be fewer than asked for. The
    // tests below count on exactly 64, hence a mask of 63, so a shortfall ends the test here.
    void SetUp() override { ASSERT_EQ(table.allocate(SLOTS), SLOTS); }
    static constexpr uint32_t SLOTS = 64;
    TranspositionTable table;
};

// With size 0 there is no slot to index, so store and probe both have to return before they touch
// memory.
TEST(TranspositionTableBare, WithoutEntriesItNeverHitsAndIgnoresStores) {
    TranspositionTable table;
    EXPECT_EQ(table.size, 0u);
    EXPECT_EQ(table.age, FIRST_AGE);
    TableEntry e = entryFor(keyOf(1, 2), 3, EXACT);
    table.store(e);
    TableEntry out{};
    EXPECT_FALSE(table.probe(keyOf(1, 2), out));
}

TEST_F(TableTest, EveryProbeMissesAfterClearAlsoForKeyZero) {
    for (uint32_t i = 0; i < SLOTS; ++i) {
        // High words 0 to 63 fill each slot once, and the low word i * 7 + 1 is never 0, so no
        // stored key can be mistaken for the zeroed key words checked after the clear.
        TableEntry e = entryFor(keyOf(i, i * 7 + 1), 4, LOWER, E2E4, 55);
        table.store(e);
    }
    // Moves the age off its first value; otherwise the check that clear resets it would pass
    // without any reset.
    table.nextAge();
    table.clear();
    EXPECT_EQ(table.age, FIRST_AGE);
    EXPECT_EQ(table.size, SLOTS);
    TableEntry out{};
    // A cleared slot holds zero in both key words and so matches key 0. Only its EMPTY_SLOT_BOUND
    // flag can turn this probe into a miss.
    EXPECT_FALSE(table.probe(0, out));
    for (uint32_t i = 0; i < SLOTS; ++i) {
        EXPECT_FALSE(table.probe(keyOf(i, i * 7 + 1), out)) << i;
        const TableEntry slot = table.slotAt(i);
        EXPECT_EQ(slot.keyLow, 0u);
        EXPECT_EQ(slot.keyHigh, 0u);
        EXPECT_EQ(slot.move, EMPTY_MOVE);
        EXPECT_EQ(slot.flags, EMPTY_SLOT_BOUND);
        EXPECT_EQ(slot.depth, 0);
        EXPECT_EQ(slot.age, 0);
    }
}

TEST_F(TableTest, StoreAndProbeRoundTrip) {
    const uint64_t key = keyOf(0xABCD0003, 0x11112222);
    TableEntry e = entryFor(key, 7, EXACT | MATE_THREAT, E2E4, -123);
    // One step down from FIRST_AGE, so the age read back can only come from the table and not from
    // the 0 that entryFor left in the entry.
    table.nextAge();
    table.store(e);
    EXPECT_EQ(e.age, table.age) << "the stored entry takes the current age";
    TableEntry out{};
    ASSERT_TRUE(table.probe(key, out));
    EXPECT_EQ(out.move, E2E4);
    EXPECT_EQ(out.score, -123);
    EXPECT_EQ(out.depth, 7);
    EXPECT_EQ(out.flags, EXACT | MATE_THREAT);
    EXPECT_EQ(out.age, FIRST_AGE - 1);
    EXPECT_EQ(3u, 0xABCD0003 & table.mask);
    EXPECT_EQ(table.slotAt(3).keyLow, 0x11112222u);
    EXPECT_FALSE(table.probe(keyOf(0xABCD0003, 0x11112223), out)) << "low word differs";
    // Adding 64 to the high word changes bits above the mask 63: the slot is still 3, so the probe
    // must compare the whole high word and not just the bits that choose the slot.
    EXPECT_FALSE(table.probe(keyOf(0xABCD0003 + SLOTS, 0x11112222), out)) << "same slot, other high word";
}

TEST_F(TableTest, ReplacementRule) {
    // The new entry always goes to the slot of the old one; "other position" differs in the
    // low key word, or in a high word bit above the mask.
    struct Case {
        const char* name;
        bool sameSearch;
        bool samePosition;
        int slotDepth;
        uint8_t slotFlags;
        int newDepth;
        uint8_t newFlags;
        bool replaced;
    };
    // The outcomes follow an order: a slot from an earlier search or of the same position gives
    // way whatever its depth; after that the deeper entry wins; at equal depth only an exact slot
    // facing a bound is kept. So a depth 6 lower bound survives a depth 5 exact score, while a
    // depth 9 exact slot yields to a depth 1 bound of its own position.
    const Case cases[] = {
        {"earlier search: deeper exact slot gives way", false, false, 9, EXACT, 2, UPPER, true},
        {"earlier search: equal-depth exact slot gives way to a bound", false, false, 5, EXACT, 5, UPPER, true},
        {"deeper slot of another position is kept", true, false, 6, LOWER, 5, EXACT, false},
        {"equal depth: exact slot kept against an upper bound", true, false, 5, EXACT, 5, UPPER, false},
        {"equal depth: exact slot kept against a lower bound", true, false, 5, EXACT, 5, LOWER, false},
        {"equal depth: exact replaces exact", true, false, 5, EXACT, 5, EXACT, true},
        {"equal depth: bound replaces bound", true, false, 5, LOWER, 5, UPPER, true},
        {"equal depth: exact replaces bound", true, false, 5, UPPER, 5, EXACT, true},
        {"shallower slot gives way", true, false, 4, EXACT, 5, UPPER, true},
        {"same position is replaced even by a shallower bound", true, true, 9, EXACT, 1, UPPER, true},
        {"node flags are not bound bits: exact slot kept", true, false, 5, EXACT | MATE_THREAT | CHECK_CUT, 5,
         LOWER | THREAT_PENDING, false},
        {"node flags are not bound bits: lower slot replaced", true, false, 5, LOWER | MATE_THREAT, 5,
         UPPER | THREAT_EXTENDED, true},
    };
    // 0x500 is a multiple of 64, so the old key and both other keys fall into slot 9, the one
    // inspected below.
    const uint64_t oldKey = keyOf(0x500 + 9, 77);
    for (const Case& c : cases) {
        for (uint64_t otherKey : {keyOf(0x500 + 9, 78), keyOf(0x500 + 9 + SLOTS, 77)}) {
            // Clearing also puts the age back to FIRST_AGE, so a case that advanced it does not
            // affect the next one.
            table.clear();
            const uint64_t newKey = c.samePosition ? oldKey : otherKey;
            TableEntry old = entryFor(oldKey, c.slotDepth, c.slotFlags, E2E4, 11);
            table.store(old);
            // The slot keeps the age it was stored with, so advancing the table's age is what
            // makes it belong to an earlier search.
            if (!c.sameSearch) table.nextAge();
            TableEntry incoming = entryFor(newKey, c.newDepth, c.newFlags, NO_MOVE, 22);
            table.store(incoming);
            const TableEntry slot = table.slotAt(9);
            // The scores 11 and 22 tell the two entries apart even when both have the same key.
            EXPECT_EQ(slot.score == 22, c.replaced) << c.name;
            if (c.replaced) {
                EXPECT_EQ(slot.age, table.age) << c.name;
            }
            TableEntry out{};
            EXPECT_EQ(table.probe(newKey, out), c.replaced) << c.name;
            // For the same position the old key is the new key, so asking for it again would
            // contradict the replacement.
            if (!c.samePosition) {
                EXPECT_EQ(table.probe(oldKey, out), !c.replaced) << c.name;
            }
        }
    }
}

TEST_F(TableTest, AnEmptySlotTakesAStoreEvenWhenTheAgeComesRoundToZero) {
    // Empty slots carry age 0; after enough searches the table's age is 0 too.
    while (table.age != 0) table.nextAge();
    // Depth 0 and age 0 equal those of the empty slot, so neither an older age nor a smaller depth
    // opens it. The store succeeds only if an empty slot gives way on its own account.
    TableEntry e = entryFor(keyOf(12, 34), 0, UPPER, NO_MOVE, 5);
    table.store(e);
    TableEntry out{};
    EXPECT_TRUE(table.probe(keyOf(12, 34), out));
}

// The ages run from FIRST_AGE down to 0, a cycle of FIRST_AGE + 1 values; the loop walks it twice
// to cover the wrap both times.
TEST(TranspositionTableAge, CountsDownAndWrapsToTheFirstAge) {
    TranspositionTable table;
    EXPECT_EQ(table.age, FIRST_AGE);
    int expected = FIRST_AGE;
    for (int i = 1; i <= 2 * (FIRST_AGE + 1); ++i) {
        table.nextAge();
        expected = expected == 0 ? FIRST_AGE : expected - 1;
        ASSERT_EQ(table.age, expected) << "after " << i;
        if (i % (FIRST_AGE + 1) == 0) {
            EXPECT_EQ(table.age, FIRST_AGE) << "a full cycle comes back to the start";
        }
    }
}

TEST(TranspositionTableFill, ScoresDepthsAndBounds) {
    struct Case {
        int alpha, beta, score, depth, ply;
        uint8_t nodeFlags;
        int storedScore, storedDepth;
        uint8_t flags;
    };
    // A score at or below alpha becomes an upper bound, at or above beta a lower bound, otherwise
    // exact. Exact mates are stored relative to the node: 31990 at ply 6 becomes 31990 + 6 - 1 =
    // 31995, with depth 60. A winning lower or losing upper mate bound is cut to 30000 or -30000,
    // also with depth 60.
    const Case cases[] = {
        {-32000, 31999, 31990, 3, 6, 0, 31995, 60, EXACT},                     // exact mate: from the node
        {-100, 31000, 31990, 3, 6, 0, 30000, 60, LOWER},                       // mate bound cut to the bound
        {-31000, 100, -31990, 3, 6, 0, -30000, 60, UPPER},
        {-32000, 31999, -31990, 3, 6, 0, -31995, 60, EXACT},
        {-32000, 31999, 31998, 2, 1, 0, 31998, 60, EXACT},                     // ply 1 keeps the score
        {-100, 100, 50, 7, 6, MATE_THREAT, 50, 7, EXACT | MATE_THREAT},
        {-100, 100, -100, 7, 6, 0, -100, 7, UPPER},                             // alpha itself is a fail low
        {-100, 100, 100, 7, 6, CHECK_CUT, 100, 7, LOWER | CHECK_CUT},          // beta itself is a fail high
        {-32000, 31999, 30000, 4, 3, 0, 30000, 4, EXACT},                      // the bound is not a mate
        {-32000, 31999, -30000, 4, 3, 0, -30000, 4, EXACT},
        {31000, 31999, 30500, 4, 3, THREAT_PENDING, 30500, 4, UPPER | THREAT_PENDING},  // only losing upper bounds are cut
        {-31999, -31000, -30500, 4, 3, 0, -30500, 4, LOWER},                  // only winning lower bounds are cut
        {-32000, 31999, 0, -1, 3, 0, 0, -1, EXACT},
    };
    for (const Case& c : cases) {
        // Depth 99, flags 0xFF and score 1234 are values no case expects, so a field that fill
        // skips, or flags it merely adds to, would show.
        TableEntry e = entryFor(keyOf(5, 6), 99, 0xFF, E2E4, 1234);
        TranspositionTable::fill(e, c.alpha, c.beta, c.score, c.depth, c.ply, c.nodeFlags);
        EXPECT_EQ(e.score, c.storedScore) << c.score << " at ply " << c.ply;
        EXPECT_EQ(e.depth, c.storedDepth) << c.score << " at ply " << c.ply;
        EXPECT_EQ(e.flags, c.flags) << c.score << " at ply " << c.ply;
        EXPECT_EQ(e.move, E2E4) << "fill leaves the move to the caller";
        EXPECT_EQ(e.keyHigh, 5u);
    }
}

TEST_F(TableTest, ExactMateReadBackKeepsTheDistanceFromTheNode) {
    // A mate q plies below a node at ply p, read back at ply p2: still q plies below that node.
    TableEntry out{};
    for (int ply = 1; ply <= 60; ++ply) {
        for (int distance = 0; ply + distance <= 60; ++distance) {
            for (int sign : {1, -1}) {
                const int score = sign * (MATE - ply - distance);
                if (score >= -MATE_BOUND && score <= MATE_BOUND) continue;
                // The slot depends on the ply alone, so all distances of one ply compete for it.
                // Their entries have equal depth and are exact, which lets each one replace the
                // last.
                TableEntry e = entryFor(keyOf(ply, distance + 100), 3, 0, E2E4);
                // No score here reaches MATE or -MATE, so this window makes each of them exact and
                // none is cut to a bound.
                TranspositionTable::fill(e, -MATE, MATE, score, 3, ply, 0);
                table.store(e);
                ASSERT_TRUE(table.probe(keyOf(ply, distance + 100), out));
                ASSERT_EQ(out.depth, MATE_ENTRY_DEPTH);
                // fill stores MATE - 1 - distance whatever the ply was, and reading takes ply - 1
                // off again; the sign mirrors both steps. The ply of the store therefore drops
                // out, and any other ply gives MATE - ply2 - distance.
                ASSERT_EQ(TranspositionTable::exactScoreAtPly(out.score, ply), score) << ply << " " << distance;
                for (int ply2 = 1; ply2 + distance <= 60; ++ply2)
                    ASSERT_EQ(TranspositionTable::exactScoreAtPly(out.score, ply2), sign * (MATE - ply2 - distance))
                        << ply << " " << distance << " " << ply2;
            }
        }
    }
    // 31995 - 4 + 1 = 31992; the negative score moves towards zero by the same 3.
    EXPECT_EQ(TranspositionTable::exactScoreAtPly(31995, 4), 31992);
    EXPECT_EQ(TranspositionTable::exactScoreAtPly(-31995, 4), -31992);
    EXPECT_EQ(TranspositionTable::exactScoreAtPly(30000, 9), 30000) << "not a mate score";
    EXPECT_EQ(TranspositionTable::exactScoreAtPly(-250, 9), -250);
}

TEST(TranspositionTableMemory, ShortMemoryGivesASmallerWorkingTable) {
    TranspositionTable table;
    {
        TableRequestLimit limit(sizeof(TableEntry) * 100);
        // 64 is the largest power of two that fits into 100 entries. The slot count has to be a
        // power of two because the mask is the size minus one.
        EXPECT_EQ(table.allocate(1u << 20), 64u);
    }
    EXPECT_EQ(table.size, 64u);
    EXPECT_EQ(table.mask, 63u);
    // A high word of all ones selects the last slot, 63, which exists only if the mask shrank
    // together with the size.
    TableEntry e = entryFor(keyOf(0xFFFFFFFF, 1), 2, EXACT, E2E4);
    table.store(e);
    TableEntry out{};
    EXPECT_TRUE(table.probe(keyOf(0xFFFFFFFF, 1), out));
    {
        TableRequestLimit limit(sizeof(TableEntry) - 1);
        // Not even one entry fits, so the table ends with no slots and the 64 earlier ones are
        // gone. Store, clear and probe must then cope with size 0.
        EXPECT_EQ(table.allocate(1024), 0u);
    }
    EXPECT_EQ(table.size, 0u);
    table.store(e);
    table.clear();
    EXPECT_FALSE(table.probe(keyOf(0xFFFFFFFF, 1), out));
}

// Threads share the table without locks: two writers keep rewriting one position's slot with
// entries whose score and depth follow from their move, while a reader probes it. A probe that
// hits must give one store's move with that same store's score and depth, never a mix.
TEST(SharedTable, AReaderNeverTakesOneStoresMoveWithAnothersScore) {
    TranspositionTable table;
    ASSERT_EQ(table.allocate(16), 16u);
    constexpr uint64_t KEY = keyOf(0x1234567B, 0x9ABCDEF0);
    constexpr uint32_t STORES = 200000;
    // The whole entry follows from v: the move holds all 32 bits, the score bits 7 to 22, the
    // depth bits 19 to 24. For v = 0x80080 the score is 4097 and the depth 1. The reader can thus
    // rebuild the expected entry from the move alone.
    auto entryOf = [](uint32_t v) {
        TableEntry e = entryFor(KEY, static_cast<int>((v >> 19) & 63), EXACT, std::bit_cast<Move>(v),
                                static_cast<int16_t>(v >> 7));
        return e;
    };
    std::atomic<int> writersDone{0};
    auto writer = [&](uint32_t salt) {
        for (uint32_t i = 0; i < STORES; ++i) {
            // Multiplying by an odd number modulo 2^32 gives no value twice within one writer, so
            // successive stores carry different moves.
            TableEntry e = entryOf(i * 2654435761u ^ salt);
            table.store(e);
        }
        writersDone.fetch_add(1);
    };
    std::vector<std::thread> writers;
    writers.emplace_back(writer, 0x00000000u);
    writers.emplace_back(writer, 0x5A5A5A5Au);
    uint64_t hits = 0, mixed = 0;
    while (writersDone.load() < 2) {
        TableEntry out{};
        // A miss is allowed while the slot is being rewritten; only a hit with parts of two stores
        // counts as a failure.
        if (!table.probe(KEY, out)) continue;
        ++hits;
        const TableEntry expected = entryOf(out.move.word());
        if (out.score != expected.score || out.depth != expected.depth || out.flags != EXACT) ++mixed;
    }
    // Joined before the last probe, so that it reads a slot nobody is writing to any more.
    for (std::thread& t : writers) t.join();
    EXPECT_EQ(mixed, 0u) << "of " << hits << " hits";
    TableEntry last{};
    EXPECT_TRUE(table.probe(KEY, last));
}

}  // namespace
}  // namespace varnek::test
