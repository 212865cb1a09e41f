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

// The square of bit file * 8 + rank, unsigned so that callers index with it without a sign
// extension.
inline constexpr unsigned squareOfBit(unsigned bit) { return bit + (bit & ~7u); }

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

// ---- All eight files at once: each file's byte of a pawn set is a lane of its own ----
// Every bit at or below the highest bit of its file's byte, and every bit at or above the lowest.
inline constexpr uint64_t fillDownOnFiles(uint64_t x) {
    x |= (x >> 1) & 0x7F7F7F7F7F7F7F7Full;
    x |= (x >> 2) & 0x3F3F3F3F3F3F3F3Full;
    return x | ((x >> 4) & 0x0F0F0F0F0F0F0F0Full);
}
inline constexpr uint64_t fillUpOnFiles(uint64_t x) {
    x |= (x << 1) & 0xFEFEFEFEFEFEFEFEull;
    x |= (x << 2) & 0xFCFCFCFCFCFCFCFCull;
    return x | ((x << 4) & 0xF0F0F0F0F0F0F0F0ull);
}
// The number of bits set in each byte, in that byte.
inline constexpr uint64_t bitCountsOfFiles(uint64_t x) {
    x -= (x >> 1) & 0x5555555555555555ull;
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    return (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
}
// Byte f holds square file f, rank 0 (makeSquare(f, 0) = 16 f).
inline constexpr uint64_t FILE_BASE_SQUARES = 0x7060504030201000ull;
// Byte f holds the square of the highest pawn of file f, or `none` for an empty file, from the
// set's fill down (a file's rank count is one more than its highest rank; no byte carries).
inline constexpr uint64_t highestSquaresFromFill(uint64_t filledDown, uint8_t none) {
    const uint64_t occupied = filledDown & FILE_LOW_BITS;  // a file's fill reaches rank 1
    const uint64_t lanes = occupied * 0xFF;
    const uint64_t squares = FILE_BASE_SQUARES + bitCountsOfFiles(filledDown) - occupied;
    return (squares & lanes) | (FILE_LOW_BITS * none & ~lanes);
}
// The same for the lowest pawn of each file, from the fill up (eight less its rank count).
inline constexpr uint64_t lowestSquaresFromFill(uint64_t filledUp, uint8_t none) {
    const uint64_t lanes = ((filledUp >> 7) & FILE_LOW_BITS) * 0xFF;  // a file's fill reaches rank 8
    const uint64_t squares = FILE_BASE_SQUARES + FILE_LOW_BITS * 8 - bitCountsOfFiles(filledUp);
    return (squares & lanes) | (FILE_LOW_BITS * none & ~lanes);
}
inline constexpr uint64_t highestSquares(uint64_t pawns, uint8_t none) { return highestSquaresFromFill(fillDownOnFiles(pawns), none); }
inline constexpr uint64_t lowestSquares(uint64_t pawns, uint8_t none) { return lowestSquaresFromFill(fillUpOnFiles(pawns), none); }

using PawnSummaryCache = CacheTable<PawnFileSummary>;
inline constexpr uint32_t PAWN_SUMMARY_CACHE_ENTRIES = 8192;

// Computes the summary of the board's current position from its piece lists.
void computePawnSummary(const CVBoard& board, PawnFileSummary& out);
// The passed files of a summary whose pawn sets and squares are filled in (bit f White's file f,
// bit 8 + f Black's), read file by file: the form of builds without SSE2, which the summary's
// vector form must agree with.
unsigned passedFilesFileByFile(const PawnFileSummary& s);
// The summary of the pawn sets `white` and `black` from `before`, a summary of sets that differ
// from them on a few files (a move's): only those files are read again.
void updatePawnSummary(const PawnFileSummary& before, uint64_t white, uint64_t black, PawnFileSummary& out);

}  // namespace varnek
