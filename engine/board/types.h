// Basic vocabulary of the engine: squares, piece codes, moves and scores.
//
// Squares are one byte, file * 16 + rank (a1 = 0, a8 = 7, b1 = 16, h8 = 119); a square is on the
// board iff (sq & 0x88) == 0. A step of +1 goes one rank up, +16 one file to the right. The
// off-board half of every 16-byte file (bit 3 set) is used by the board for piece-list slots.
#pragma once

#include <bit>
#include <cstdint>

namespace varnek {

using Square = uint8_t;
using Score = int16_t;

inline constexpr bool onBoard(int sq) { return (sq & 0x88) == 0; }
inline constexpr int fileOf(int sq) { return sq >> 4; }
inline constexpr int rankOf(int sq) { return sq & 15; }
inline constexpr int makeSquare(int file, int rank) { return file * 16 + rank; }

// Piece codes: colour is bit 3 (0 White, 8 Black), type the low three bits.
// Bit 0 set on a real piece (bishop, rook, queen) marks a slider.
inline constexpr uint8_t WK = 0, WB = 1, WN = 2, WR = 3, WP = 4, WQ = 5;
inline constexpr uint8_t OFF_BOARD = 6, EMPTY = 7;
inline constexpr uint8_t BK = 8, BB = 9, BN = 10, BR = 11, BP = 12, BQ = 13;
inline constexpr uint8_t KING = 0, BISHOP = 1, KNIGHT = 2, ROOK = 3, PAWN = 4, QUEEN = 5;
inline constexpr int WHITE = 0, BLACK = 1;

// Index = piece code; "#" off board, " " empty, "%" the unused Black twin of code 6.
inline constexpr char pieceLetters[] = "KBNRPQ# kbnrpq%";

inline constexpr int colourOf(int code) { return (code & 8) >> 3; }
inline constexpr int typeOf(int code) { return code & 7; }
inline constexpr bool isWhitePiece(int code) { return code < 6; }
inline constexpr bool isBlackPiece(int code) { return (code & 8) != 0; }
inline constexpr bool isSlider(int code) { return (code & 1) != 0 && typeOf(code) != 7; }

// Values used for piece-list order, material sums and exchange evaluation; index = piece code.
inline constexpr int16_t pieceValueTable[16] = {20000, 340, 340, 595, 100, 1051, 0, 0,
                                                20000, 340, 340, 595, 100, 1051, 0, 0};
inline constexpr int pieceValue(int code) { return pieceValueTable[code & 15]; }

// Move flags; the low four bits hold the captured piece code (EMPTY when nothing is captured).
inline constexpr uint8_t CAPTURE = 0x80, EN_PASSANT = 0x40, CASTLE = 0x20, PROMOTION = 0x10;
inline constexpr uint8_t SPECIAL_FLAGS = CAPTURE | EN_PASSANT | CASTLE | PROMOTION;

// A move is four bytes, copied and compared as one 32-bit word.
struct Move {
    uint8_t from;
    uint8_t piece;  // code of the piece that stands on `to` after the move
    uint8_t to;
    uint8_t flags;

    constexpr uint32_t word() const { return std::bit_cast<uint32_t>(*this); }
    constexpr bool isValid() const { return onBoard(from); }
    constexpr int captured() const { return flags & 15; }
    friend constexpr bool operator==(Move a, Move b) { return a.word() == b.word(); }
};
static_assert(sizeof(Move) == 4);

inline constexpr Move NULL_MOVE{0, 0, 0, 0};
inline constexpr Move NO_MOVE{0x88, 6, 0x88, 6};
inline constexpr Move EMPTY_MOVE{0x78, 14, 0x78, 14};

inline constexpr Move WHITE_SHORT_CASTLE{64, WK, 96, CASTLE | EMPTY};
inline constexpr Move WHITE_LONG_CASTLE{64, WK, 32, CASTLE | EMPTY};
inline constexpr Move BLACK_SHORT_CASTLE{71, BK, 103, CASTLE | EMPTY};
inline constexpr Move BLACK_LONG_CASTLE{71, BK, 39, CASTLE | EMPTY};

// Castling rights bits.
inline constexpr uint8_t WHITE_KINGSIDE = 1, WHITE_QUEENSIDE = 2, BLACK_KINGSIDE = 4,
                         BLACK_QUEENSIDE = 8;

inline constexpr Score MATE = 32000;
inline constexpr Score MATE_BOUND = 30000;

inline constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

}  // namespace varnek
