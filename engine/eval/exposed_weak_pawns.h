// Exposed weak pawns: the weak pawns of a file without enemy pawns whose front square is a hole of
// their side that an enemy pawn guards. Pawns alone decide it, so the pawn record carries
// them in the spare bits of its file flags (the king-pawn record keeps a copy), and the weak-pawn
// term reads them from there.
//
// The front square must be a hole (second to fourth rank of the side), so an exposed White pawn
// stands on its second or third rank, a Black one on its seventh or sixth. Byte f of the file
// flags (read as one little-endian word, like pawn bits file * 8 + rank) holds them in bits 2 and
// 3 (White, ranks 2 and 3) and 4 and 5 (Black, ranks 6 and 7): one bit beside the pawn's own bit.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/board/pawn_summary.h"
#include "engine/board/types.h"

namespace varnek {

inline constexpr uint64_t WHITE_EXPOSED_RANKS = FILE_LOW_BITS * 0x06;  // ranks 2 and 3
inline constexpr uint64_t BLACK_EXPOSED_RANKS = FILE_LOW_BITS * 0x60;  // ranks 6 and 7

// The colour's exposed weak pawns from its weak pawns, its holes, the enemy pawns and the files
// without enemy pawns (bit 0 of each file's byte). The enemy pawns that guard the front square
// stand two ranks ahead on a neighbour file; the pawns asked about stand far enough from the board's
// ends that no shift below carries into another file.
template <int Colour>
constexpr uint64_t exposedWeakPawns(uint64_t weak, uint64_t holes, uint64_t enemyPawns, uint64_t noEnemyFiles) {
    const uint64_t openFiles = noEnemyFiles * 0xFF;
    if constexpr (Colour == WHITE) {
        const uint64_t frontIsHole = holes >> 1;
        const uint64_t guarded = (enemyPawns << 6) | (enemyPawns >> 10);  // from (f - 1, r + 2), (f + 1, r + 2)
        return weak & frontIsHole & guarded & openFiles & WHITE_EXPOSED_RANKS;
    } else {
        const uint64_t frontIsHole = holes << 1;
        const uint64_t guarded = (enemyPawns << 10) | (enemyPawns >> 6);  // from (f - 1, r - 2), (f + 1, r - 2)
        return weak & frontIsHole & guarded & openFiles & BLACK_EXPOSED_RANKS;
    }
}

// The file-flag bits (as the word) of both colours' exposed weak pawns, and back.
inline constexpr uint64_t exposedFlagBits(uint64_t whiteExposed, uint64_t blackExposed) {
    return (whiteExposed << 1) | (blackExposed >> 1);
}
template <int Colour>
inline uint64_t exposedWeakPawnsOf(const uint8_t (&fileFlags)[8]) {
    uint64_t word;
    std::memcpy(&word, fileFlags, sizeof word);
    return Colour == WHITE ? (word >> 1) & WHITE_EXPOSED_RANKS : (word << 1) & BLACK_EXPOSED_RANKS;
}

}  // namespace varnek
