// King and pawn against king: a bitbase of the positions in which the pawn runs home, built once
// when the engine library is initialised.
#pragma once

#include <cstdint>

namespace varnek {

// 6144 words; see kpk.cpp for the frame and the index.
extern uint32_t kpkTable[6144];

void buildKpkTable();

// True when the pawn's side wins. stm is the side to move (0 White, 1 Black), pawnSide the
// pawn's colour; squares are the board's (file * 16 + rank).
bool probeKpk(int stm, int pawnSide, int loneKing, int pawn, int pawnKing);

}  // namespace varnek
