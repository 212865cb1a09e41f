// Slider rays along a file or a rank, found from the occupancy bitboard and XORed into the attack
// masks without walking square by square. A line (the eight squares of a file by rank, or of a
// rank by file) is a byte, bit i for its i-th square; the rays of a slider at place `pos` on it
// are "lanes" of that byte. The walk's exit on the first occupied square is the branch the
// processor mispredicts most in make, and the lanes need none.
//
// Layout used: the masks of one colour for file f are the eight 16-bit words at
// attacks[f * 16 + colour * 8 ..] (rank order, one aligned 16-byte chunk), so a file's lanes go
// in one vector XOR; a rank's squares are one word in each of the eight chunks.
#pragma once

#include <bit>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/board/pawn_summary.h"

namespace varnek {

// The occupancy bit of square sq (bit file * 8 + rank, as in pawnBits).
inline constexpr uint64_t occupancyBit(int sq) { return uint64_t{1} << ((sq + (sq & 7)) >> 1); }

// The eight squares of a file (bit = rank) and of a rank (bit = file), occupied ones set.
inline unsigned fileLine(uint64_t occupied, int file) { return static_cast<unsigned>(occupied >> (file * 8)) & 0xFFu; }
inline unsigned rankLine(uint64_t occupied, int rank) { return gatherFileBits(occupied >> rank); }

// The lanes of the ray from pos towards higher places: pos + 1 up to and including the first
// occupied place, or to the end of the line. (a ^ (a - 1) keeps the bits up to a's lowest one,
// all of them when a is 0.)
inline constexpr unsigned rayUpLanes(unsigned line, int pos) {
    const unsigned above = (0xFEu << pos) & 0xFFu;
    const unsigned a = line & above;
    return (a ^ (a - 1)) & above;
}

// The lanes of the ray from pos towards lower places: pos - 1 down to and including the first
// occupied place, or to place 0. (The | 1 makes the highest occupied place 0 when none is.)
inline constexpr unsigned rayDownLanes(unsigned line, int pos) {
    const unsigned below = (1u << pos) - 1;
    const int blocker = std::bit_width((line & below) | 1u) - 1;
    return below & (~0u << blocker);
}

namespace ray_lanes {

struct LaneTable {
    uint8_t lanes[8][256];  // [pos][line]: both rays
};
inline constexpr LaneTable buildLaneTable() {
    LaneTable t{};
    for (int pos = 0; pos < 8; ++pos)
        for (unsigned line = 0; line < 256; ++line)
            t.lanes[pos][line] = static_cast<uint8_t>(rayUpLanes(line, pos) | rayDownLanes(line, pos));
    return t;
}
inline constexpr LaneTable laneTable = buildLaneTable();

}  // namespace ray_lanes

// Both rays from pos: the two functions above, read from a table built from them (2 KB).
inline unsigned rayLanes(unsigned line, int pos) { return ray_lanes::laneTable.lanes[pos][line]; }

namespace ray_lanes {

#if defined(__SSE2__)
// Eight 16-bit words, `bit` in the words whose lane is set, 0 in the others.
inline __m128i laneWords(unsigned lanes, uint16_t bit) {
    const __m128i select = _mm_setr_epi16(1, 2, 4, 8, 16, 32, 64, 128);
    const __m128i chosen = _mm_cmpeq_epi16(_mm_and_si128(_mm_set1_epi16(static_cast<short>(lanes)), select), select);
    return _mm_and_si128(chosen, _mm_set1_epi16(static_cast<short>(bit)));
}
#endif

}  // namespace ray_lanes

namespace ray_lanes {

// The plain forms of the three toggles below, word by word: what builds without SSE2 run, and
// what the tests hold the vector forms to.
inline void toggleFileLanesPlain(uint16_t* colourMasks, int file, unsigned lanes, uint16_t bit) {
    uint16_t* words = colourMasks + file * 16;
    for (int rank = 0; rank < 8; ++rank) words[rank] ^= static_cast<uint16_t>(bit & -((lanes >> rank) & 1u));
}
inline void toggleRankLanesPlain(uint16_t* colourMasks, int rank, unsigned lanes, uint16_t bit) {
    uint16_t* words = colourMasks + rank;
    for (int file = 0; file < 8; ++file) words[file * 16] ^= static_cast<uint16_t>(bit & -((lanes >> file) & 1u));
}
inline void toggleKingTargetsPlain(uint16_t* colourMasks, int sq, uint16_t bit) {
    const int file = sq >> 4, rank = sq & 15;
    for (int f = file - 1; f <= file + 1; ++f)
        for (int r = rank - 1; r <= rank + 1; ++r)
            if (f >= 0 && f < 8 && r >= 0 && r < 8 && (f != file || r != rank)) colourMasks[f * 16 + r] ^= bit;
}

}  // namespace ray_lanes

// XORs `bit` into the masks (one colour's, see above) of the file's squares in `lanes`.
inline void toggleFileLanes(uint16_t* colourMasks, int file, unsigned lanes, uint16_t bit) {
#if defined(__SSE2__)
    __m128i* chunk = reinterpret_cast<__m128i*>(colourMasks + file * 16);
    _mm_store_si128(chunk, _mm_xor_si128(_mm_load_si128(chunk), ray_lanes::laneWords(lanes, bit)));
#else
    ray_lanes::toggleFileLanesPlain(colourMasks, file, lanes, bit);
#endif
}

// XORs `bit` into the masks (one colour's) of the rank's squares in `lanes`: a word in every
// file's chunk, written whether or not its lane is set (XOR with 0), so that nothing branches.
inline void toggleRankLanes(uint16_t* colourMasks, int rank, unsigned lanes, uint16_t bit) {
#if defined(__SSE2__)
    uint16_t* words = colourMasks + rank;
    const __m128i v = ray_lanes::laneWords(lanes, bit);
    words[0 * 16] ^= static_cast<uint16_t>(_mm_extract_epi16(v, 0));
    words[1 * 16] ^= static_cast<uint16_t>(_mm_extract_epi16(v, 1));
    words[2 * 16] ^= static_cast<uint16_t>(_mm_extract_epi16(v, 2));
    words[3 * 16] ^= static_cast<uint16_t>(_mm_extract_epi16(v, 3));
    words[4 * 16] ^= static_cast<uint16_t>(_mm_extract_epi16(v, 4));
    words[5 * 16] ^= static_cast<uint16_t>(_mm_extract_epi16(v, 5));
    words[6 * 16] ^= static_cast<uint16_t>(_mm_extract_epi16(v, 6));
    words[7 * 16] ^= static_cast<uint16_t>(_mm_extract_epi16(v, 7));
#else
    ray_lanes::toggleRankLanesPlain(colourMasks, rank, lanes, bit);
#endif
}

namespace ray_lanes {

#if defined(__SSE2__)
// A king's targets in one file chunk, as 16-bit words of all ones: [rank] for a neighbouring
// file (ranks rank - 1 to rank + 1), [rank] of the own file without the king's own rank; row 8
// is empty (the neighbouring file beyond the edge).
struct alignas(16) KingLaneWords {
    uint16_t side[9][8];
    uint16_t own[8][8];
};
inline constexpr KingLaneWords buildKingLaneWords() {
    KingLaneWords t{};
    for (int rank = 0; rank < 8; ++rank)
        for (int lane = 0; lane < 8; ++lane) {
            const bool near = lane >= rank - 1 && lane <= rank + 1;
            t.side[rank][lane] = near ? 0xFFFF : 0;
            t.own[rank][lane] = near && lane != rank ? 0xFFFF : 0;
        }
    return t;
}
alignas(16) inline constexpr KingLaneWords kingLaneWords = buildKingLaneWords();

inline __m128i loadWords(const uint16_t* words) { return _mm_load_si128(reinterpret_cast<const __m128i*>(words)); }

inline void xorChunk(uint16_t* colourMasks, int file, __m128i v) {
    __m128i* chunk = reinterpret_cast<__m128i*>(colourMasks + file * 16);
    _mm_store_si128(chunk, _mm_xor_si128(_mm_load_si128(chunk), v));
}
#endif

}  // namespace ray_lanes

// XORs `bit` into the masks (one colour's) of the squares a king on sq attacks: a chunk each for
// its file and the files beside it. On an edge file the missing neighbour's words are XORed into
// the own file's chunk as zeros, so that nothing branches.
inline void toggleKingTargets(uint16_t* colourMasks, int sq, uint16_t bit) {
#if defined(__SSE2__)
    const int file = sq >> 4, rank = sq & 15;
    using namespace ray_lanes;
    const __m128i b = _mm_set1_epi16(static_cast<short>(bit));
    xorChunk(colourMasks, file, _mm_and_si128(loadWords(kingLaneWords.own[rank]), b));
    const int left = file > 0 ? file - 1 : file, right = file < 7 ? file + 1 : file;
    xorChunk(colourMasks, left, _mm_and_si128(loadWords(kingLaneWords.side[file > 0 ? rank : 8]), b));
    xorChunk(colourMasks, right, _mm_and_si128(loadWords(kingLaneWords.side[file < 7 ? rank : 8]), b));
#else
    ray_lanes::toggleKingTargetsPlain(colourMasks, sq, bit);
#endif
}

// Both rays of a slider on sq along its file (toggleFileRays) or along its rank (toggleRankRays).
inline void toggleFileRays(uint16_t* colourMasks, uint64_t occupied, int sq, uint16_t bit) {
    const int file = sq >> 4, rank = sq & 15;
    toggleFileLanes(colourMasks, file, rayLanes(fileLine(occupied, file), rank), bit);
}
inline void toggleRankRays(uint16_t* colourMasks, uint64_t occupied, int sq, uint16_t bit) {
    const int file = sq >> 4, rank = sq & 15;
    toggleRankLanes(colourMasks, rank, rayLanes(rankLine(occupied, rank), file), bit);
}

}  // namespace varnek
