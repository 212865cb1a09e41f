// The colour flip of a position, for symmetry tests of the evaluation: the board turned upside
// down (rank r becomes rank 9 - r), White and Black exchanged, the other side to move.
#pragma once

#include <cstdint>
#include <string>

namespace varnek::test {

// Ranks reversed, piece letters' case swapped, side to move swapped, castling letters swapped
// (written in KQkq order), en-passant square mirrored; the clocks are kept.
std::string mirrorFen(const std::string& fen);

// The engine square (file * 16 + rank) of the flipped board.
inline int mirrorSquare(int sq) { return sq ^ 7; }

// A pawn bitboard (bit file * 8 + rank) of the flipped board.
uint64_t mirrorBits(uint64_t bits);

}  // namespace varnek::test
