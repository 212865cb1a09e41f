// The four-at-a-time search for the first largest key, against a plain scan: every run length
// up to past a few groups, every start, keys drawn from a few values (many ties, top bit set too).
#include <gtest/gtest.h>

#include <random>

#include "engine/board/largest_key.h"

namespace varnek::test {
namespace {

int firstLargestByScan(const uint32_t* keys, int first, int end) {
    int at = first;
    for (int i = first + 1; i < end; ++i)
        if (keys[i] > keys[at]) at = i;
    return at;
}

TEST(LargestKey, FirstLargestMatchesAPlainScan) {
    std::mt19937 rng(5);
    const uint32_t values[] = {0, 1, 7, 0x7fffffffu, 0x80000000u, 0xffffffffu};
    uint32_t keys[64];
    for (int round = 0; round < 200; ++round)
        for (int first = 0; first < 5; ++first)
            for (int end = first + 1; end <= first + 40; ++end) {
                const int spread = 1 + round % 6;  // how many different values this round draws from
                for (uint32_t& k : keys) k = values[rng() % spread];
                ASSERT_EQ(indexOfFirstLargest(keys, first, end), firstLargestByScan(keys, first, end))
                    << "round " << round << " first " << first << " end " << end;
            }
}

}  // namespace
}  // namespace varnek::test
