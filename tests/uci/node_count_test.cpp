// Widening the engine's 32-bit node readings to a 64-bit count.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "uci/node_count.h"

namespace varnek::uci {
namespace {

TEST(WideNodeCount, FollowsReadingsAcrossWrapsAndIgnoresStaleOnes) {
    constexpr uint64_t WRAP = uint64_t{1} << 32;
    struct Step {
        uint32_t reading;
        uint64_t count;
    };
    // Each reading lies less than 2^31 ahead of the last one counted, or is a stale one.
    const std::vector<Step> steps = {
        {0, 0},
        {5000, 5000},
        {4000, 5000},                              // a published count trailing the last one
        {0x70000000u, 0x70000000u},
        {0xE0000000u, 0xE0000000u},
        {0x00001000u, WRAP + 0x1000},              // the counter wrapped
        {0xFFFFFF00u, WRAP + 0x1000},              // a reading from before the wrap
        {0x70000000u, WRAP + 0x70000000u},
        {0xE0000000u, WRAP + 0xE0000000u},
        {0x00000010u, 2 * WRAP + 0x10},            // the second wrap
    };
    WideNodeCount count;
    for (const Step& step : steps) EXPECT_EQ(count.update(step.reading), step.count) << step.reading;
    EXPECT_EQ(count.value(), 2 * WRAP + 0x10);
    count.reset();
    EXPECT_EQ(count.update(7), 7u);
}

}  // namespace
}  // namespace varnek::uci
