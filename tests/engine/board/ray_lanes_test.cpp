// The rays along files and ranks that make reads from the occupancy bitboard, against walks
// square by square on every line and every place, and the lane XORs (rays and king targets)
// against word-by-word writes.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <utility>

#include "engine/board/cv_board.h"
#include "engine/board/ray_lanes.h"

namespace varnek::test {
namespace {

// The ray from pos by step (+1 or -1) along an eight-place line, walked: every place up to and
// including the first occupied one.
unsigned walkedRay(unsigned line, int pos, int step) {
    unsigned lanes = 0;
    for (int p = pos + step; p >= 0 && p < 8; p += step) {
        lanes |= 1u << p;
        if (line & (1u << p)) break;
    }
    return lanes;
}

TEST(RayLanes, EveryLineAndPlaceMatchesTheWalk) {
    for (int pos = 0; pos < 8; ++pos)
        for (unsigned line = 0; line < 256; ++line) {
            const unsigned up = walkedRay(line, pos, 1), down = walkedRay(line, pos, -1);
            ASSERT_EQ(rayUpLanes(line, pos), up) << "pos " << pos << " line " << line;
            ASSERT_EQ(rayDownLanes(line, pos), down) << "pos " << pos << " line " << line;
            ASSERT_EQ(rayLanes(line, pos), up | down) << "pos " << pos << " line " << line;
        }
}

TEST(RayLanes, LinesReadTheOccupancyOfTheirSquares) {
    std::mt19937_64 rng(7);
    for (int i = 0; i < 1000; ++i) {
        const uint64_t occupied = rng();
        for (int k = 0; k < 8; ++k) {
            unsigned file = 0, rank = 0;
            for (int j = 0; j < 8; ++j) {
                if (occupied & occupancyBit(makeSquare(k, j))) file |= 1u << j;
                if (occupied & occupancyBit(makeSquare(j, k))) rank |= 1u << j;
            }
            ASSERT_EQ(fileLine(occupied, k), file);
            ASSERT_EQ(rankLine(occupied, k), rank);
        }
    }
    for (int sq = 0; sq < 128; ++sq) {
        if (!onBoard(sq)) continue;
        ASSERT_EQ(occupancyBit(sq), uint64_t{1} << (fileOf(sq) * 8 + rankOf(sq)));
    }
}

// The lane XORs change exactly the words of their file or rank that the lanes name, in the
// colour's half of each file, and nothing else of the record: the build's form and the plain one
// of builds without SSE2.
TEST(RayLanes, LaneTogglesWriteExactlyTheirSquares) {
    using Toggle = void (*)(uint16_t*, int, unsigned, uint16_t);
    const std::pair<Toggle, Toggle> forms[] = {{toggleFileLanes, toggleRankLanes},
                                               {ray_lanes::toggleFileLanesPlain, ray_lanes::toggleRankLanesPlain}};
    for (const auto& [toggleFile, toggleRank] : forms) {
        std::mt19937 rng(11);
        alignas(16) uint16_t masks[128], expected[128];
        for (int i = 0; i < 2000; ++i) {
            for (uint16_t& w : masks) w = static_cast<uint16_t>(rng());
            std::memcpy(expected, masks, sizeof masks);
            const int colour = static_cast<int>(rng() & 1), k = static_cast<int>(rng() & 7);
            const unsigned lanes = rng() & 0xFF;
            const uint16_t bit = static_cast<uint16_t>(1u << (rng() & 15));
            const bool alongFile = (rng() & 1) != 0;
            for (int j = 0; j < 8; ++j)
                if (lanes & (1u << j)) expected[(alongFile ? makeSquare(k, j) : makeSquare(j, k)) + colour * 8] ^= bit;
            if (alongFile)
                toggleFile(masks + colour * 8, k, lanes, bit);
            else
                toggleRank(masks + colour * 8, k, lanes, bit);
            ASSERT_EQ(std::memcmp(masks, expected, sizeof masks), 0) << "case " << i;
        }
    }
}

// A king's targets on every square, edges and corners included, against its eight steps: the
// build's form and the plain one.
TEST(RayLanes, KingTargetsAreItsEightSteps) {
    for (auto toggle : {toggleKingTargets, ray_lanes::toggleKingTargetsPlain}) {
        std::mt19937 rng(13);
        alignas(16) uint16_t masks[128], expected[128];
        for (int sq = 0; sq < 128; ++sq) {
            if (!onBoard(sq)) continue;
            for (int colour = 0; colour < 2; ++colour) {
                for (uint16_t& w : masks) w = static_cast<uint16_t>(rng());
                std::memcpy(expected, masks, sizeof masks);
                const uint16_t bit = static_cast<uint16_t>(1u << (rng() & 15));
                for (int step : kingSteps)
                    if (onBoard(sq + step)) expected[sq + step + colour * 8] ^= bit;
                toggle(masks + colour * 8, sq, bit);
                ASSERT_EQ(std::memcmp(masks, expected, sizeof masks), 0) << "square " << sq << " colour " << colour;
            }
        }
    }
}

}  // namespace
}  // namespace varnek::test
