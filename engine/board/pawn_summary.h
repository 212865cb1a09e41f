// Per-ply summary of where the pawns stand, file by file.
//
// The board keeps one at the head of every ply's move list and the picker, the search and
// almost every evaluation term read it. A file without pawns of a colour holds 7 (White) or 0
// (Black) as its most advanced and rearmost square: the squares a8 and a1, whose rank nibble is
// what the comparisons read.
#pragma once

#include <cstdint>

#include "engine/board/cache_table.h"

namespace varnek {

class CVBoard;

struct PawnFileSummary {
    uint64_t pawnBits[2];          // [colour]: bit file * 8 + rank per pawn
    uint8_t mostAdvanced[2][8];    // [colour][file]: square of the most advanced pawn
    uint8_t rearmost[2][8];        // [colour][file]: square of the rearmost pawn
    uint8_t pawnCount[2];
    uint8_t passedFiles[2];        // bit f: the most advanced pawn of file f is passed
    uint8_t seventhRankFiles[2];   // bit f: a White pawn on rank 7 / a Black pawn on rank 2
};

// ---- Reading pawnBits ----
inline constexpr uint64_t FILE_LOW_BITS = 0x0101010101010101ull;  // rank 1 of every file

// The square of bit file * 8 + rank.
inline constexpr int squareOfBit(int bit) { return bit + (bit & ~7); }

// Every file's byte of a pawn set folded onto its lowest bit (the other bits are left as junk).
inline constexpr uint64_t fileFold(uint64_t pawns) {
    uint64_t x = pawns | (pawns >> 4);
    x |= x >> 2;
    return x | (x >> 1);
}

// Bit f set when the lowest bit of file f's byte is: the eight bits gathered into the top byte
// by one multiplication (no two products meet, so nothing carries).
inline constexpr unsigned gatherFileBits(uint64_t bits) {
    return static_cast<unsigned>(((bits & FILE_LOW_BITS) * 0x0102040810204080ull) >> 56);
}

// Bit f set when the pawn set has a pawn on file f.
inline constexpr unsigned occupiedFiles(uint64_t pawns) { return gatherFileBits(fileFold(pawns)); }

// Bit f set when the pawn set has a pawn on file f at the given rank.
inline constexpr unsigned filesWithPawnOnRank(uint64_t pawns, int rank) { return gatherFileBits(pawns >> rank); }

inline constexpr uint8_t NO_WHITE_PAWN_SQUARE = 7;
inline constexpr uint8_t NO_BLACK_PAWN_SQUARE = 0;

using PawnSummaryCache = CacheTable<PawnFileSummary>;
inline constexpr uint32_t PAWN_SUMMARY_CACHE_ENTRIES = 8192;

// Computes the summary of the board's current position from its piece lists.
void computePawnSummary(const CVBoard& board, PawnFileSummary& out);

}  // namespace varnek
