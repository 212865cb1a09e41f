// Reading position texts (FEN) into a square array, shared by both boards.
//
// The reader follows the engine's lenient rules: unknown placement characters give empty
// squares, unsupported castling letters are dropped, missing fields take their defaults. Texts
// from outside the engine are checked first by checkPositionText (position_check.h).
#pragma once

#include <cstdint>

namespace varnek {

// 'K' 0, 'B' 1, 'N' 2, 'R' 3, 'P' 4, 'Q' 5, lower case + 8; anything else EMPTY.
uint8_t pieceFromLetter(char ch);

// (upper-case file letter - 'A') * 16 + (digit - '1'), in 8 bits; callers test the result
// against 0x88 when they need a real square.
uint8_t squareFromText(const char* text);

struct FenFields {
    uint8_t squares[128];  // on-board: piece codes; off-board: OFF_BOARD
    int side;              // 0 White, 1 Black, -1 when the text names no side
    uint8_t castleRights;  // only the rights whose king and rook stand at home
    uint8_t epSquare;      // as written (squareFromText), 0 for '-' or a missing field
};

// Reads the placement, side, castling and en-passant fields. Never reads past the text's end.
void readFen(const char* text, FenFields& out);

// The en-passant square `ep` (0 = none) when the position with `side` to move can use it, else 0.
// Usable means: on the sixth rank with White to move (the third with Black), empty, the pawn
// that just made the double step directly in front of it and the square that pawn came from
// empty, and a pawn of `side` beside the double-stepped pawn to take it. Make and unmake rely on
// all of it: they clear the victim's square and move the taking pawn onto `ep`. Every setup from
// outside input passes its square through here.
uint8_t soundEpSquare(int ep, const uint8_t* squares, int side);

}  // namespace varnek
