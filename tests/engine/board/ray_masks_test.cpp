// The first occupied square of a ray as the board's queries read it from the occupancy bitboard,
// against a walk over a square array: every square, every line step, random occupancies from
// empty to nearly full.
#include <gtest/gtest.h>

#include <random>

#include "engine/board/ray_masks.h"
#include "engine/board/tables.h"

namespace varnek::test {
namespace {

TEST(RayMasks, FirstOccupiedSquareMatchesTheWalk) {
    std::mt19937_64 rng(17);
    bool occupiedAt[128];
    for (int round = 0; round < 400; ++round) {
        // Sparse boards first, denser ones later: the share of occupied squares grows by round.
        uint64_t occupied = 0;
        for (int sq = 0; sq < 128; ++sq) {
            occupiedAt[sq] = onBoard(sq) && static_cast<int>(rng() % 400) < round;
            if (occupiedAt[sq]) occupied |= uint64_t{1} << (fileOf(sq) * 8 + rankOf(sq));
        }
        for (int sq = 0; sq < 128; ++sq) {
            if (!onBoard(sq)) continue;
            for (int step : kingSteps) {
                int t = sq + step;
                while (onBoard(t) && !occupiedAt[t]) t += step;
                const int expected = onBoard(t) ? t : NO_BLOCKER;
                ASSERT_EQ(firstOccupiedOnRay(occupied, sq, step), expected)
                    << "round " << round << " square " << sq << " step " << step;
            }
        }
    }
}

}  // namespace
}  // namespace varnek::test
