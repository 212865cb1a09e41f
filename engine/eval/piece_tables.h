// Weights of the piece, passed-pawn and king terms.
#pragma once

#include <array>
#include <cstdint>

#include "engine/board/types.h"
#include "engine/eval/eval_tables.h"

namespace varnek::piece_terms {

// Indexed by a side's pieceUnits (0..31): a factor read as tenths where a term divides by 10.
inline constexpr int8_t materialScale[32] = {16, 16, 16, 16, 15, 14, 13, 12, 12, 11, 11, 11, 11, 10, 10, 10,
                                             10, 10, 9,  9,  9,  9,  9,  8,  8,  8,  8,  8,  8,  8,  7,  7};

// Indexed by piece type (king, bishop, knight, rook, pawn, queen): cost of blocking a passed pawn.
inline constexpr int8_t blockerPenalty[6] = {0, 7, 8, 5, 0, 3};

// By how many attackers outnumber the defenders (0 and less alike, 5 and more alike).
inline constexpr int8_t weakPawnPenaltyByExcess[6] = {5, 10, 18, 25, 31, 34};
inline constexpr int weakPawnPenaltyClamped(int d) { return weakPawnPenaltyByExcess[d <= 0 ? 0 : d >= 5 ? 5 : d]; }
// The same for every excess an attack mask allows (each side has at most 16 attackers), looked up
// at excess + 16 without the clamp: the weak-pawn loop reads it once per pawn.
inline constexpr int MAX_ATTACKERS = 16;
inline constexpr std::array<int8_t, 2 * MAX_ATTACKERS + 1> weakPawnPenaltyByAnyExcess = [] {
    std::array<int8_t, 2 * MAX_ATTACKERS + 1> table{};
    for (int d = -MAX_ATTACKERS; d <= MAX_ATTACKERS; ++d)
        table[d + MAX_ATTACKERS] = static_cast<int8_t>(weakPawnPenaltyClamped(d));
    return table;
}();
inline constexpr int weakPawnPenalty(int d) { return weakPawnPenaltyByAnyExcess[d + MAX_ATTACKERS]; }
static_assert([] {
    for (int d = -MAX_ATTACKERS; d <= MAX_ATTACKERS; ++d)
        if (weakPawnPenalty(d) != weakPawnPenaltyClamped(d)) return false;
    return true;
}());

// Indexed by king pressure; pressures past the end count as the last entry.
inline constexpr int16_t kingAttackPenaltyTable[35] = {0,   10,  25,  48,  70,  105, 150, 200, 270,
                                                       350, 430, 510, 590, 670, 720, 750, 750, 750,
                                                       750, 750, 750, 750, 750, 750, 750, 750, 750,
                                                       750, 750, 750, 750, 750, 750, 750, 750};
inline constexpr int kingAttackPenalty(int pressure) {
    return kingAttackPenaltyTable[pressure < 0 ? 0 : pressure > 34 ? 34 : pressure];
}

// Indexed by the number of free squares around a king (3 or more count as 3).
inline constexpr int8_t kingFreedomPenaltyTable[4] = {80, 40, 20, 0};
inline constexpr int kingFreedomPenalty(int free) { return kingFreedomPenaltyTable[free > 3 ? 3 : free]; }

// Indexed by materialPhase 1..5 (entry 0 unused).
inline constexpr int8_t centreDivisor[6] = {0, 20, 18, 16, 14, 12};

// Square tables as the board is seen from White (rank 8 first, files a..h); knights and bishops
// are symmetric between the ranks, Black's rooks read White's table at the mirrored square.
inline constexpr SquareTable knightSquareValue = {{
    {-20, -10, -10, -10, -10, -10, -10, -20}, {-5, 0, 2, 2, 2, 2, 0, -5}, {0, 3, 8, 6, 6, 8, 3, 0},
    {2, 6, 8, 8, 8, 8, 6, 2},                 {2, 6, 8, 8, 8, 8, 6, 2},  {0, 3, 8, 6, 6, 8, 3, 0},
    {-5, 0, 2, 2, 2, 2, 0, -5},               {-20, -10, -10, -10, -10, -10, -10, -20},
}};
inline constexpr SquareTable bishopSquareValue = {{
    {-20, -10, -10, -10, -10, -10, -10, -20}, {-5, 7, 2, 2, 2, 2, 7, -5}, {2, 5, 7, 7, 7, 7, 5, 2},
    {2, 8, 10, 10, 10, 10, 8, 2},             {2, 8, 10, 10, 10, 10, 8, 2}, {2, 5, 7, 7, 7, 7, 5, 2},
    {-5, 7, 2, 2, 2, 2, 7, -5},               {-20, -10, -10, -10, -10, -10, -10, -20},
}};
inline constexpr SquareTable rookSquareValue = {{
    {0, 0, 2, 4, 4, 2, 0, 0},     {-10, 0, 2, 4, 4, 2, 0, -10}, {-10, 0, 2, 4, 4, 2, 0, -10},
    {-10, 0, 2, 4, 4, 2, 0, -10}, {0, 0, 2, 4, 4, 2, 0, 0},     {0, 0, 2, 4, 4, 2, 0, 0},
    {0, 0, 2, 4, 4, 2, 0, 0},     {0, 0, 2, 4, 4, 2, 0, 0},
}};

// A square table as the inner loops read it: indexed by 0x88 square, seen from the colour's side
// (Black reads White's table at the rank-mirrored square); off-board entries are 0.
using SquareValues = std::array<int8_t, 128>;
inline constexpr SquareValues valuesBySquare(const SquareTable& table, int colour) {
    SquareValues values{};
    for (int sq = 0; sq < 128; ++sq)
        if (onBoard(sq)) values[sq] = static_cast<int8_t>(squareValue(table, relativeSquare(sq, colour)));
    return values;
}
inline constexpr SquareValues knightValueAt = valuesBySquare(knightSquareValue, WHITE);  // both colours
inline constexpr SquareValues bishopValueAt = valuesBySquare(bishopSquareValue, WHITE);  // both colours
inline constexpr SquareValues rookValueAt[2] = {valuesBySquare(rookSquareValue, WHITE),
                                                valuesBySquare(rookSquareValue, BLACK)};

}  // namespace varnek::piece_terms
