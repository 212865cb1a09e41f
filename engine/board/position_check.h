// Refusal of positions from outside the engine before they reach a board.
//
// The boards rely on hard limits they do not check: exactly one king per colour (it ends its
// piece list), at most 16 pieces per colour (the slots), and no pawn on its first or last rank
// (a pawn there would step off the board). Texts are also held to the FEN grammar, so that a
// garbled text is refused instead of being read leniently.
#pragma once

#include <cstdint>
#include <string>

#include "engine/board/types.h"

namespace varnek {

// nullptr when the square array (piece codes, PositionBoard layout) is within the limits,
// otherwise a short reason.
const char* checkBoardLimits(const uint8_t* squares);

// Empty when the text is a well-formed FEN of a position within the limits, otherwise a
// reason. Accepted: placement, side ("w" or "b"), then optionally castling ("-" or letters of
// "KQkq"), en-passant square ("-" or a square), half-move clock and move number, each separated
// by one blank. Rights or an en-passant square the position does not support are dropped later,
// not refused.
std::string checkPositionText(const char* text);

class CVBoard;
// Checks the text and, when it is sound, sets the board up with it; answers the reason of a
// refusal (the board untouched) or an empty text.
std::string loadCheckedPosition(CVBoard& board, const char* text);

// The side to move attacks the other king: an illegal position, in which no move may be made (a
// generator would offer the king's capture). The intake keeps such a root for the search to
// answer; the tools refuse it.
bool sideToMoveCanTakeKing(const CVBoard& board);

// Empty when the move text, read as the interface board reads it, names one of the legal moves
// of the board's position (or is "null"), otherwise a reason. The board must be at ply 0; it is
// left with the same position (its ply-0 move list is used to generate the moves).
std::string checkMoveText(CVBoard& board, const char* text);

// The legal move of the board's position from `from` to `to`, promoting to a piece of type
// `promotion` (-1: no promotion), or NO_MOVE. The board may be at any ply below its last; it is
// left with the same position (the move list of its ply is used to generate the moves).
Move findLegalMove(CVBoard& board, int from, int to, int promotion);
// The same for a move text in coordinate form; NO_MOVE also for "null" and text out of format.
Move findLegalMove(CVBoard& board, const char* text);

}  // namespace varnek
