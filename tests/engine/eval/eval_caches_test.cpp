// The evaluator's four caches: sizes, keys, clearing and short memory.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/eval/eval_caches.h"
#include "tests/support/table_request_limit.h"

namespace varnek::test {
namespace {

// The high half is widened to 64 bits before the shift, because shifting a 32-bit value by 32 is
// undefined. keyOf(0x2345, 1) gives 0x0000234500000001.
constexpr uint64_t keyOf(uint32_t high, uint32_t low) { return (uint64_t{high} << 32) | low; }

// GoogleTest builds a new fixture for each test, so no cache sizes or records carry over. The
// board is declared before the evaluator, which takes its address.
class EvalCaches : public ::testing::Test {
protected:
    CVBoard board;
    Evaluator evaluator{&board};

    // One record in every cache under `key` (the material cache under its own key form).
    void storeEverywhere(uint64_t key, uint32_t materialKey) {
        PawnInfo pawns{};
        pawns.score = 12;
        KingPawnInfo kingPawns{};
        kingPawns.kingMiddlegame = 3;
        MaterialInfo material{};
        material.materialPhase = 16;
        evaluator.evalCache->store(key, {-77});
        evaluator.pawnCache->store(key, pawns);
        evaluator.kingPawnCache->store(key, kingPawns);
        evaluator.materialCache->store(materialCacheKey(materialKey), material);
    }
    // How many of the four caches hit.
    int hits(uint64_t key, uint32_t materialKey) {
        // Adding the results, rather than joining them with &&, probes all four caches and tells a
        // partial hit from a full one. The payloads read back are not compared.
        EvalScore s;
        PawnInfo p;
        KingPawnInfo k;
        MaterialInfo m;
        return evaluator.evalCache->probe(key, s) + evaluator.pawnCache->probe(key, p) +
               evaluator.kingPawnCache->probe(key, k) + evaluator.materialCache->probe(materialCacheKey(materialKey), m);
    }
};

// Until the hash budget sizes them the caches have no entries: nothing is kept, nothing hits (not
// even key 0, which an allocated, cleared table answers), and clearing is harmless.
TEST_F(EvalCaches, NoCachesUntilAllocatedAndClearingThenIsHarmless) {
    // The cache objects exist before they have entries, so the stores and probes below can go
    // through these pointers.
    ASSERT_NE(evaluator.evalCache, nullptr);
    ASSERT_NE(evaluator.pawnCache, nullptr);
    ASSERT_NE(evaluator.kingPawnCache, nullptr);
    ASSERT_NE(evaluator.materialCache, nullptr);
    EXPECT_EQ(evaluator.evalCache->count(), 0u);
    EXPECT_EQ(evaluator.pawnCache->count(), 0u);
    EXPECT_EQ(evaluator.kingPawnCache->count(), 0u);
    EXPECT_EQ(evaluator.materialCache->count(), 0u);
    storeEverywhere(keyOf(0x2345, 1), 0x6789);
    EXPECT_EQ(hits(keyOf(0x2345, 1), 0x6789), 0);
    EXPECT_EQ(hits(0, 0), 0);
    evaluator.clearCaches();
}

TEST_F(EvalCaches, AllocateGivesTheEvaluationCacheItsOwnCount) {
    // The first count sizes the evaluation cache alone, the second the other three.
    ASSERT_TRUE(evaluator.allocateCaches(1u << 14, 1024));
    EXPECT_EQ(evaluator.evalCache->count(), 1u << 14);
    EXPECT_EQ(evaluator.pawnCache->count(), 1024u);
    EXPECT_EQ(evaluator.kingPawnCache->count(), 1024u);
    EXPECT_EQ(evaluator.materialCache->count(), 1024u);
    EXPECT_EQ(EVAL_CACHE_ENTRY_BYTES * evaluator.evalCache->count(), 12u * 16384);

    storeEverywhere(keyOf(0x2345, 1), 0x6789);
    // All four must hit here, or the misses after the second allocation would prove nothing.
    EXPECT_EQ(hits(keyOf(0x2345, 1), 0x6789), 4);
    ASSERT_TRUE(evaluator.allocateCaches(1u << 10, 64));
    EXPECT_EQ(evaluator.evalCache->count(), 1u << 10);
    EXPECT_EQ(evaluator.pawnCache->count(), 64u);
    EXPECT_EQ(hits(keyOf(0x2345, 1), 0x6789), 0) << "new caches start empty";
}

TEST_F(EvalCaches, MaterialSignatureFillsBothKeyHalves) {
    ASSERT_TRUE(evaluator.allocateCaches(1024, 1024));
    const uint32_t signature = 0x00ABC5F3;
    MaterialInfo material{};
    material.score = -40;
    evaluator.materialCache->store(materialCacheKey(signature), material);
    // Reads the slot directly to see the stored key: with 1024 entries the mask is 1023, and
    // 0x00ABC5F3 & 1023 is slot 499.
    const auto& slot = evaluator.materialCache->entries()[signature & evaluator.materialCache->mask()];
    EXPECT_EQ(slot.keyLow, signature);
    EXPECT_EQ(slot.keyHigh, signature);
    EXPECT_EQ(slot.payload.score, -40);
}

TEST_F(EvalCaches, AfterClearEveryNonzeroKeyMisses) {
    ASSERT_TRUE(evaluator.allocateCaches(4096, 512));
    // Counting from 1 keeps key 0 out. The 600 keys outnumber the 512 entries of the three smaller
    // caches, so those cannot hold them all at once.
    for (uint32_t i = 1; i <= 600; ++i) storeEverywhere(keyOf(i * 40503u, i), i * 977u);
    evaluator.clearCaches();
    for (uint32_t i = 1; i <= 600; ++i) ASSERT_EQ(hits(keyOf(i * 40503u, i), i * 977u), 0) << i;
    EXPECT_EQ(evaluator.evalCache->count(), 4096u) << "clearing keeps the sizes";
    EXPECT_EQ(hits(0, 0), 4) << "a cleared entry is the all-zero record of key 0";
}

TEST_F(EvalCaches, ShortMemoryShrinksEachCacheOnItsOwn) {
    {
        // The limit applies to each request, not to their sum. It ends with this block, while the
        // smaller arrays stay in use.
        TableRequestLimit limit(32 * 1024);
        EXPECT_FALSE(evaluator.allocateCaches(1u << 14, 4096));
    }
    // 16384 entries of 12 bytes halve three times: 4096 would need 49152 bytes, 2048 need 24576
    // and fit under 32768.
    EXPECT_EQ(evaluator.evalCache->count(), 2048u);     // 12-byte entries
    // 512 entries of 64 bytes are exactly 32768, which is still granted.
    EXPECT_EQ(evaluator.pawnCache->count(), 512u);      // 64-byte entries
    EXPECT_EQ(evaluator.kingPawnCache->count(), 1024u); // 32-byte entries
    EXPECT_EQ(evaluator.materialCache->count(), 2048u); // 16-byte entries
    // A false return from allocateCaches still leaves four working caches.
    storeEverywhere(keyOf(0xFFFF, 3), 0xF0F0);
    EXPECT_EQ(hits(keyOf(0xFFFF, 3), 0xF0F0), 4);
}

}  // namespace
}  // namespace varnek::test
