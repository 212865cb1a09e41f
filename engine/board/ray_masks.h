// The squares of every ray as occupancy bits (bit file * 8 + rank), so that the end of a walk
// along a line is found with one bit scan instead of a step at a time: the exit of such a walk
// is data-dependent and the processor mispredicts it most of the time.
#pragma once

#include <cstdint>

#include "engine/board/types.h"

namespace varnek {

namespace ray_masks {

// The eight line steps; along the first four the bit index grows (+1, +8, +9 and +7), so the
// nearest square of a ray is its lowest bit, along the other four its highest.
inline constexpr int DIRECTION_STEPS[8] = {1, 16, 17, 15, -1, -16, -17, -15};

struct RayTables {
    uint64_t squares[8][64];  // [direction][square]: the ray from the square to the edge, the square excluded
    int8_t direction[35];     // [step + 17]: the direction of a line step, -1 for other numbers
};

inline constexpr RayTables buildRayTables() {
    RayTables t{};
    for (int8_t& d : t.direction) d = -1;
    for (int d = 0; d < 8; ++d) {
        const int step = DIRECTION_STEPS[d];
        t.direction[step + 17] = static_cast<int8_t>(d);
        for (int file = 0; file < 8; ++file)
            for (int rank = 0; rank < 8; ++rank) {
                const int index = file * 8 + rank;
                int sq = makeSquare(file, rank) + step;
                for (; onBoard(sq); sq += step) t.squares[d][index] |= uint64_t{1} << (fileOf(sq) * 8 + rankOf(sq));
            }
    }
    return t;
}

inline constexpr RayTables rayTables = buildRayTables();

}  // namespace ray_masks

inline constexpr int NO_BLOCKER = 0x88;  // an off-board square

// The first occupied square on the ray from sq by a line step (sq itself is not looked at), read
// from the occupancy: the ray's nearest occupied square (its lowest or highest bit), or
// NO_BLOCKER when none is. Both scans are made and one is chosen, so that nothing branches.
inline int firstOccupiedOnRay(uint64_t occupied, int sq, int step) {
    using ray_masks::rayTables;
    const int d = rayTables.direction[step + 17];
    const uint64_t blockers = occupied & rayTables.squares[d][(sq + (sq & 7)) >> 1];
    const int lowest = __builtin_ctzll(blockers | (uint64_t{1} << 63));
    const int highest = 63 - __builtin_clzll(blockers | 1);
    const int bit = d < 4 ? lowest : highest;
    return blockers ? bit + (bit & ~7) : NO_BLOCKER;
}

}  // namespace varnek
