// The pawns' share of the control of the centre: which of c3..f6 the pawns attack, counted from
// the pawn bitboards (bit file * 8 + rank), the inner four d4..e5 twice.
#pragma once

#include <cstdint>

#include "engine/board/tables.h"

namespace varnek {

namespace centre_pawns {

// The centre c3..f6 and its inner four d4..e5 as pawn bitboards.
constexpr uint64_t CENTRE_BITS = 0x00003C3C3C3C0000ull;
constexpr uint64_t INNER_CENTRE_BITS = 0x0000001818000000ull;

// The squares a colour's pawns attack; a pawn on the last rank would wrap into the next file's
// first rank, which is outside the centre.
constexpr uint64_t whitePawnAttacks(uint64_t pawns) { return (pawns << 9) | (pawns >> 7); }
constexpr uint64_t blackPawnAttacks(uint64_t pawns) { return (pawns << 7) | (pawns >> 9); }

// The centre squares pawns attack, the inner four counting twice. The centre's four files of
// four ranks are folded into sixteen bits (c, e, d, f from the low end) to be counted at once;
// the inner squares are four bits of one sixteen-bit window.
inline int centrePawnControl(uint64_t attacks) {
    const uint64_t centre = (attacks & CENTRE_BITS) >> 18;
    const uint64_t inner = (attacks & INNER_CENTRE_BITS) >> 27;
    return popCount16(static_cast<uint16_t>(centre | (centre >> 12))) + popCount16(static_cast<uint16_t>(inner));
}

}  // namespace centre_pawns

// White's pawn control of the centre minus Black's, in units of an outer square.
inline int centrePawnBalance(uint64_t whitePawns, uint64_t blackPawns) {
    using namespace centre_pawns;
    return centrePawnControl(whitePawnAttacks(whitePawns)) - centrePawnControl(blackPawnAttacks(blackPawns));
}

}  // namespace varnek
