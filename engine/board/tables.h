// Process-wide tables of the board library.
//
// Two kinds live here: the tables built once at start-up (keys, 16-bit bit tables, square bits,
// castling masks, the king-and-pawn table) and the constant step tables. All are read-only once
// built and shared by every board.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "engine/board/types.h"

namespace varnek {

// ---- Tables built by buildGlobalTables() ----

// 1024 random keys. Index of piece code c on square sq: ((c & 8) | sq) * 8 + (c & 7); castling
// rights r use r * 8 + 6, an en-passant square e uses e * 8 + 7 (type values no piece has).
extern uint64_t zobrist[1024];
extern uint8_t lowBit16[65536];    // index of the lowest set bit, 127 for 0
extern uint8_t highBit16[65536];   // index of the highest set bit, 127 for 0
extern uint8_t bitCount16[65536];  // number of set bits (for targets without a bit-count instruction)
extern uint64_t squareBit[128];    // bit file * 8 + rank for on-board squares, 0 off the board
extern uint64_t rankBits[8];
extern uint64_t fileBits[8];
extern uint8_t castleMask[128];    // rights kept when a move touches the square

// The number of set bits of a 16-bit mask (an attack mask, a set of piece slots) and of a 64-bit
// word: the processor's instruction where the target has one, the table otherwise.
inline int popCount16(unsigned mask) {
#if defined(__POPCNT__)
    return std::popcount(mask & 0xFFFFu);
#else
    return bitCount16[mask & 0xFFFFu];
#endif
}
inline int popCount64(uint64_t word) {
#if defined(__POPCNT__)
    return std::popcount(word);
#else
    return bitCount16[word & 0xFFFF] + bitCount16[(word >> 16) & 0xFFFF] + bitCount16[(word >> 32) & 0xFFFF] +
           bitCount16[word >> 48];
#endif
}

// Builds every table above once; later calls do nothing. Not thread-safe against a concurrent
// first call, which the engine never makes (VarnekInit runs once per load).
void buildGlobalTables();
// Marks the tables as released (VarnekQuit); the storage is static, so boards built afterwards
// still see valid tables once buildGlobalTables runs again.
void releaseGlobalTables();

inline uint64_t pieceKey(int code, int sq) { return zobrist[((code & 8) | sq) * 8 + (code & 7)]; }
inline uint64_t castleKey(int rights) { return zobrist[rights * 8 + 6]; }
inline uint64_t epKey(int sq) { return zobrist[sq * 8 + 7]; }
inline uint32_t lowWord(uint64_t key) { return static_cast<uint32_t>(key); }
inline uint32_t highWord(uint64_t key) { return static_cast<uint32_t>(key >> 32); }

// The side to move is bit 0 of the high word of the three position keys (not an XOR term).
inline constexpr uint64_t SIDE_KEY_BIT = uint64_t{1} << 32;
inline constexpr uint64_t KEY_SEED = 0x9abcdef012345678ull;  // K0: low 0x12345678, high 0x9abcdef0
inline constexpr uint32_t MATERIAL_KEY_SEED = 0x12345678u;

// ---- Constant step tables ----

// attackStep(code, d) with d = attacker square - target square (-119..119): the unit step from
// attacker towards target when a piece of that code could attack along d on an empty board, else
// 0. Kings and knights give the single step (-d); pawns only their two capture differences.
struct StepTables {
    int8_t step[16][256];  // [code][d + 119]; codes 6, 7, 14, 15 stay zero; rows of 256, found by a shift
};

namespace detail {
constexpr StepTables buildStepTables() {
    StepTables t{};
    constexpr int diagonal[4] = {-15, 17, -17, 15};
    constexpr int orthogonal[4] = {1, -16, 16, -1};
    constexpr int jumps[8] = {-14, 18, 33, 31, 14, -18, -33, -31};
    constexpr int around[8] = {-15, 17, -17, 15, 1, -16, 16, -1};
    for (int colour = 0; colour <= 8; colour += 8) {
        auto set = [&](int code, int attackerMinusTarget, int step) {
            t.step[code | colour][attackerMinusTarget + 119] = static_cast<int8_t>(step);
        };
        for (int s : around) set(KING, -s, s);
        for (int s : jumps) set(KNIGHT, -s, s);
        for (int s : diagonal)
            for (int n = 1; n < 8; ++n) {
                set(BISHOP, -s * n, s);
                set(QUEEN, -s * n, s);
            }
        for (int s : orthogonal)
            for (int n = 1; n < 8; ++n) {
                set(ROOK, -s * n, s);
                set(QUEEN, -s * n, s);
            }
    }
    // Pawns attack forwards only: White by +17 and -15, Black by -17 and +15.
    t.step[WP][-17 + 119] = 17;
    t.step[WP][15 + 119] = -15;
    t.step[BP][-15 + 119] = 15;
    t.step[BP][17 + 119] = -17;
    return t;
}
}  // namespace detail

inline constexpr StepTables stepTable = detail::buildStepTables();

inline int attackStep(int code, int d) { return stepTable.step[code][d + 119]; }
// The queen's table: indexed by (a - b) it is the step from a towards b on a common line, and
// equally the step that continues from b away from a.
inline int lineStep(int d) { return stepTable.step[WQ][d + 119]; }

inline constexpr int kingSteps[8] = {-15, 17, -17, 15, 1, -16, 16, -1};
inline constexpr int bishopSteps[4] = {-15, 17, -17, 15};
inline constexpr int rookSteps[4] = {1, -16, 16, -1};
inline constexpr int knightSteps[8] = {-14, 18, 33, 31, 14, -18, -33, -31};

// Orders equal pieces in the piece lists (higher weight first): [colour][file * 8 + rank].
// White's rows by rank, rank 1 first, files a..h; Black's are the same rows mirrored.
namespace detail {
inline constexpr uint8_t whiteWeightsByRank[8][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0}, {1, 2, 3, 4, 4, 3, 2, 1}, {3, 3, 4, 5, 5, 4, 3, 3},
    {4, 5, 6, 7, 7, 6, 5, 4}, {5, 6, 7, 7, 7, 7, 6, 5}, {6, 6, 7, 8, 8, 7, 6, 6},
    {7, 7, 8, 9, 9, 8, 7, 7}, {7, 7, 8, 9, 9, 8, 7, 7},
};
constexpr std::array<std::array<uint8_t, 64>, 2> buildListOrderWeight() {
    std::array<std::array<uint8_t, 64>, 2> w{};
    for (int file = 0; file < 8; ++file)
        for (int rank = 0; rank < 8; ++rank) {
            w[0][file * 8 + rank] = whiteWeightsByRank[rank][file];
            w[1][file * 8 + rank] = whiteWeightsByRank[7 - rank][file];
        }
    return w;
}
}  // namespace detail

inline constexpr auto listOrderWeight = detail::buildListOrderWeight();
inline int listWeight(int colour, int sq) { return listOrderWeight[colour][fileOf(sq) * 8 + rankOf(sq)]; }

}  // namespace varnek
