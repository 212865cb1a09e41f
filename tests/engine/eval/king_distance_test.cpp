// The king distance is read from a table by the difference of the two squares; here it must equal
// the larger of the file and rank steps for every pair of squares on the board.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/eval/eval_tables.h"

namespace varnek::test {
namespace {

TEST(KingDistanceTest, EveryPairOfSquaresIsTheLargerOfTheFileAndRankSteps) {
    for (int s = 0; s < 128; ++s) {
        if (!onBoard(s)) continue;
        for (int t = 0; t < 128; ++t) {
            if (!onBoard(t)) continue;
            const int expected = std::max(std::abs(fileOf(s) - fileOf(t)), std::abs(rankOf(s) - rankOf(t)));
            ASSERT_EQ(dist(s, t), expected) << "squares " << s << " and " << t;
        }
    }
}

TEST(KingDistanceTest, CornersAndNeighbours) {
    struct Case {
        int s, t, distance;
    };
    const Case cases[] = {
        {makeSquare(0, 0), makeSquare(7, 7), 7}, {makeSquare(7, 0), makeSquare(0, 7), 7},
        {makeSquare(0, 0), makeSquare(0, 0), 0}, {makeSquare(4, 4), makeSquare(5, 5), 1},
        {makeSquare(0, 7), makeSquare(1, 0), 7}, {makeSquare(3, 1), makeSquare(6, 2), 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dist(c.s, c.t), c.distance);
        EXPECT_EQ(dist(c.t, c.s), c.distance);
    }
}

}  // namespace
}  // namespace varnek::test
