// Move records as text.
//
// Coordinate text is what the engine reports to the host: from- and to-square, and for a
// promotion the upper-case letter of the new piece for both colours (e7e8Q, b2b1N); the null
// move is "null". The long text is the board's diagnostic form: piece letter, from-square, "-"
// or "x" with the captured piece's letter, to-square, "ep" after an en-passant capture and the
// promoted piece's letter (Pe2-e4, Pe4xpd5, Pe5xd6ep, pb2xRa1q); "Null" and "IlMove" for the
// null move and NO_MOVE.
#pragma once

#include <string>

#include "engine/board/types.h"

namespace varnek {

inline constexpr int MOVE_TEXT_SIZE = 6;        // coordinate text and its terminating zero
inline constexpr int LONG_MOVE_TEXT_SIZE = 12;  // long text and its terminating zero

// Writes the coordinate text of m into out (MOVE_TEXT_SIZE bytes); returns its length.
int writeMoveText(Move m, char* out);
std::string moveText(Move m);

// Writes the long text of m into out (LONG_MOVE_TEXT_SIZE bytes); returns its length.
int writeLongMoveText(Move m, char* out);
std::string longMoveText(Move m);

}  // namespace varnek
