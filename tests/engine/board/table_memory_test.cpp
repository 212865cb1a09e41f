// Entry arrays under memory pressure: a refused request becomes a smaller table, never a crash.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/board/cache_table.h"
#include "engine/board/table_memory.h"
#include "tests/support/table_request_limit.h"

namespace varnek::test {
namespace {

// With its key, an entry of 16 bytes.
struct Payload {
    uint32_t a, b;
};

TEST(TableMemory, HalvesUntilTheRequestIsGranted) {
    struct Case {
        size_t limit;
        uint32_t wanted, taken;
    };
    const Case cases[] = {
        {NO_TABLE_REQUEST_LIMIT, 1024, 1024},  // no pressure
        {16 * 1024, 1024, 1024},               // exactly fits
        {16 * 1024 - 1, 1024, 512},            // one byte short: half
        {100, 1024, 4},                        // many halvings
        {16, 1024, 1},                         // a single entry
        {15, 1024, 0},                         // not even one
    };
    for (const Case& c : cases) {
        TableRequestLimit limit(c.limit);
        uint32_t count = c.wanted;
        void* entries = allocateTableEntries(16, count);
        EXPECT_EQ(count, c.taken) << "limit " << c.limit;
        EXPECT_EQ(entries == nullptr, c.taken == 0) << "limit " << c.limit;
        freeTableEntries(entries);
    }
}

TEST(TableMemory, ByteSizeBeyondTheAddressSpaceIsRefusedNotWrapped) {
    // A count whose byte size overflows size_t must fail and halve, not allocate a wrapped size.
    TableRequestLimit limit(4096);
    uint32_t count = UINT32_MAX / 2 + 1;
    void* entries = allocateTableEntries(SIZE_MAX / 4, count);
    EXPECT_EQ(entries, nullptr);
    EXPECT_EQ(count, 0u);
}

TEST(TableMemory, CacheTableTakesWhatItGetsAndStaysUsable) {
    CacheTable<Payload> table;
    {
        TableRequestLimit limit(16 * 64);
        EXPECT_FALSE(table.create(1024));
    }
    ASSERT_EQ(table.count(), 64u);
    EXPECT_EQ(table.mask(), 63u);
    const uint64_t key = (uint64_t{0x12345} << 32) | 7;
    table.store(key, {1, 2});
    Payload out{};
    ASSERT_TRUE(table.probe(key, out));
    EXPECT_EQ(out.b, 2u);
    EXPECT_TRUE(table.create(1024)) << "without the limit the full size comes back";
    EXPECT_EQ(table.count(), 1024u);
    EXPECT_FALSE(table.probe(key, out)) << "a new array starts empty";
}

TEST(TableMemory, CacheTableWithoutEntriesNeverHits) {
    CacheTable<Payload> table;
    {
        TableRequestLimit limit(8);
        EXPECT_FALSE(table.create(256));
    }
    EXPECT_EQ(table.count(), 0u);
    table.store(0, {1, 1});
    table.clear();
    Payload out{9, 9};
    EXPECT_FALSE(table.probe(0, out));
    EXPECT_EQ(out.a, 9u);
}

}  // namespace
}  // namespace varnek::test
