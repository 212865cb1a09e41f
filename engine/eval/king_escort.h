// Whether a passed pawn's own king brings it home: a rule of key squares in front of the pawn,
// with the tempo of the side to move.
#pragma once

namespace varnek {

// True when the king on ownKing escorts the pawn of colour pawnSide on `pawn` to promotion
// against the king on otherKing. stm is the side to move (0 White, 1 Black); squares are the
// board's (file * 16 + rank). The pawn stands on its second to seventh rank.
bool kingEscortsPawn(int stm, int pawnSide, int ownKing, int pawn, int otherKing);

}  // namespace varnek
