// Square geometry and the weight tables of the material, pawn-structure and king-and-pawn terms.
//
// Square tables are written as the board is seen from White: [8][8] with rank 8 first and files
// a to h in each row, read through squareValue(). Black reads White's table at the
// rank-mirrored square (sq ^ 7) where the term is not symmetric between the ranks.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "engine/board/types.h"

namespace varnek {

// ---- Geometry ----

// Index = square; 1 for dark squares (a1 is dark), 0 for light ones. Off-board entries are 0.
inline constexpr std::array<uint8_t, 128> squareColour = [] {
    std::array<uint8_t, 128> colour{};
    for (int sq = 0; sq < 128; ++sq)
        if (onBoard(sq)) colour[sq] = ((fileOf(sq) + rankOf(sq)) & 1) == 0 ? 1 : 0;
    return colour;
}();
inline constexpr uint8_t LIGHT = 0, DARK = 1;

// King distance by the difference of two on-board squares, s - t + 119: in the 0x88 layout every
// pair of file and rank steps has a difference of its own.
inline constexpr std::array<uint8_t, 239> distanceByDifference = [] {
    const auto size = [](int steps) { return steps < 0 ? -steps : steps; };
    std::array<uint8_t, 239> table{};
    for (int files = -7; files <= 7; ++files)
        for (int ranks = -7; ranks <= 7; ++ranks)
            table[makeSquare(files, ranks) + 119] = static_cast<uint8_t>(std::max(size(files), size(ranks)));
    return table;
}();

// King distance between two on-board squares.
inline constexpr int dist(int s, int t) { return distanceByDifference[s - t + 119]; }

// The same square seen from the other side of the board (rank r becomes rank 7 - r).
inline constexpr int mirrorRank(int sq) { return sq ^ 7; }

// A square's rank and the square itself as seen from a colour's own side (Black's rank 7 is 0).
inline constexpr int relativeRank(int sq, int colour) { return colour == 0 ? rankOf(sq) : 7 - rankOf(sq); }
inline constexpr int relativeSquare(int sq, int colour) { return colour == 0 ? sq : mirrorRank(sq); }

using SquareTable = std::array<std::array<int16_t, 8>, 8>;  // [7 - rank][file]: rank 8 first, files a to h

inline constexpr int squareValue(const SquareTable& table, int sq) { return table[7 - rankOf(sq)][fileOf(sq)]; }

// ---- Material (index: the pawn count of the side the rule names, 0 to 8) ----

inline constexpr int16_t rookMinorVsRook[9] = {100, 70, 50, 30, -30, -100, -200, -300, -400};
inline constexpr int16_t twoRooksMinorVsTwoRooks[9] = {300, 250, 200, 70, 0, -100, -200, -300, -400};
inline constexpr int16_t queenMinorVsQueen[9] = {60, 50, 40, 30, 0, -100, -200, -300, -400};
inline constexpr int16_t rookVsMinor[9] = {50, 20, -50, -125, -225, -325, -425, -525, -625};
inline constexpr int16_t bishopPairVsBishop[9] = {120, 80, 40, -60, -120, -190, -270, -350, -450};
inline constexpr int16_t bishopPairVsKnight[9] = {350, 280, 240, 170, 70, -30, -130, -230, -330};
inline constexpr int16_t bishopKnightVsBishop[9] = {40, 0, -30, -80, -150, -250, -350, -450, -550};
inline constexpr int16_t bishopKnightVsKnight[9] = {120, 70, 40, -30, -110, -210, -310, -410, -510};
inline constexpr int16_t twoKnightsVsBishop[9] = {0, 0, -40, -110, -210, -310, -410, -510, -610};
inline constexpr int16_t twoKnightsVsKnight[9] = {0, 20, 0, -50, -120, -200, -300, -400, -500};
inline constexpr int16_t twoKnightsVsPawns[9] = {0, 100, 100, 70, -30, -130, -230, -330, -430};
inline constexpr int16_t rookAndMinorUp[9] = {-80, -70, -60, -40, -20, -20, -20, -20, -20};
inline constexpr int16_t exchangeNoPawns[9] = {90, 50, -10, -80, -170, -260, -350, -440, -530};
inline constexpr int16_t queenVsRookTwoMinors[9] = {70, 90, 100, 100, 100, 100, 100, 100, 100};

// A position may hold more pawns of a colour than the tables have rows (nine or more after
// editing); those read the last row.
inline constexpr int byPawnCount(const int16_t (&table)[9], int pawns) { return table[std::min(pawns, 8)]; }

// ---- Pawn structure ----

inline constexpr SquareTable pawnSquareValue = {{
    {0, 0, 0, 0, 0, 0, 0, 0},     {10, 10, 10, 10, 10, 10, 10, 10}, {8, 8, 9, 9, 9, 9, 8, 8},
    {6, 6, 7, 8, 8, 7, 6, 6},     {4, 4, 5, 6, 6, 5, 4, 4},         {2, 2, 3, 4, 4, 3, 2, 2},
    {0, 0, 0, 0, 0, 0, 0, 0},     {0, 0, 0, 0, 0, 0, 0, 0},
}};
inline constexpr int16_t doubledPenalty[8] = {6, 9, 10, 13, 13, 10, 9, 6};     // by file a-h
inline constexpr int16_t isolatedPenalty[8] = {8, 10, 14, 19, 19, 14, 10, 8};  // by file a-h

// ---- Kings and pawns ----

inline constexpr SquareTable kingMiddlegameValue = {{
    {-27, -27, -27, -27, -27, -27, -27, -27}, {-27, -27, -27, -27, -27, -27, -27, -27},
    {-27, -27, -27, -27, -27, -27, -27, -27}, {-27, -27, -27, -27, -27, -27, -27, -27},
    {-18, -18, -18, -18, -18, -18, -18, -18}, {-12, -12, -12, -12, -12, -12, -12, -12},
    {-6, -6, -9, -9, -9, -9, -6, -6},         {2, 6, 6, -12, 0, -12, 6, 2},
}};
inline constexpr SquareTable kingEndgameCentre = {{
    {-40, -20, -20, -20, -20, -20, -20, -40}, {-20, -20, 0, 0, 0, 0, -20, -20},
    {-20, -10, 15, 15, 15, 15, -10, -20},     {-20, -10, 15, 20, 20, 15, -10, -20},
    {-20, -10, 15, 20, 20, 15, -10, -20},     {-20, -10, 15, 15, 15, 15, -10, -20},
    {-20, -20, 0, 0, 0, 0, -20, -20},         {-40, -20, -20, -20, -20, -20, -20, -40},
}};
inline constexpr SquareTable kingEndgameQueenside = {{
    {-20, -20, -20, -20, -20, -40, -60, -80}, {-10, 0, 0, 0, -10, -20, -40, -60},
    {0, 20, 20, 20, -10, -20, -40, -60},      {0, 20, 20, 20, -10, -20, -40, -60},
    {0, 20, 20, 20, -10, -20, -40, -60},      {0, 20, 20, 20, -10, -20, -40, -60},
    {-10, 0, 0, 0, -10, -20, -40, -60},       {-20, -20, -20, -20, -20, -40, -60, -80},
}};
// The queen-side table with the files mirrored.
inline constexpr SquareTable kingEndgameKingside = [] {
    SquareTable t{};
    for (int row = 0; row < 8; ++row)
        for (int file = 0; file < 8; ++file) t[row][file] = kingEndgameQueenside[row][7 - file];
    return t;
}();

// By the pawn's rank counted from its own side (0 to 7).
inline constexpr int16_t passedBase[8] = {0, 3, 5, 15, 30, 57, 85, 0};
inline constexpr int16_t connectedPassedBonus[8] = {0, 2, 4, 7, 15, 25, 40, 0};
inline constexpr int16_t passedRunnerValue[8] = {0, 250, 350, 450, 550, 650, 700, 0};
// By how many moves the enemy king is nearer to the pawn; a lead beyond the table reads its
// last entry.
inline constexpr int16_t pawnRaceLoss[8] = {0, 80, 130, 160, 190, 210, 230, 250};

}  // namespace varnek
