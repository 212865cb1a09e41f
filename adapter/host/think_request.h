// Turning the host's search request into the engine's texts: the position text with the
// request's castling and en-passant fields corrected, and the move texts.
#pragma once

#include <string>

#include "adapter/host/host_records.h"

namespace varnek::adapter {

// Why the request cannot be searched, or nullptr. Refused: a move count outside 0..512 and,
// unless the start position is asked for, a board with an unknown piece code, without exactly
// one king per colour, with more than 16 pieces of a colour or with a pawn on the first or last
// rank (the engine would refuse such a position and search the one it held before).
const char* requestRefusal(const ThinkRequest& request);

// Clears castling bits that the kings and rooks on the board do not support, and the
// en-passant square unless a pawn of the side to move could take on it. Changes the request.
void correctRequest(ThinkRequest& request);

// The board, side, castling and en-passant fields as a position text, then " 0 0".
std::string positionText(const ThinkRequest& request);

// The move in coordinate text (e2e4, e7e8Q) into text, which holds 6 characters.
void requestMoveText(RequestMove move, char* text);

}  // namespace varnek::adapter
