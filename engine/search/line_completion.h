// A main line completed from the transposition table, for callers that show whole lines: the
// search ends a line where the table answered a node, so its main line can stop after a move
// or two while the table still knows how the play goes on.
#pragma once

#include <cstdint>

#include "engine/board/types.h"

namespace varnek {

class CVBoard;
class TranspositionTable;

// The longest completed line, in plies (the board's ply records end at 60).
inline constexpr int MAX_COMPLETED_LINE = 48;

// Writes into `out` (MAX_COMPLETED_LINE moves) the moves of `line` (ended by its first invalid
// move or NULL_MOVE) as long as each is legal in the position it reaches, then, while the table
// holds the position reached, the table's move there as long as it is legal, until the line
// holds `wanted` moves. It ends after a move that reaches a position seen before on the line or
// among `gameKeys` (the game's positions, the board's own last). A line that ends one move short
// of the mate its score announces in `matePlies` plies (0: none) gets the mating move: the search
// proves a mate in one without playing it, so the table does not know that move. Answers the
// number of moves. `board` holds the line's first position at its ply 0 and is left so.
int CompleteLine(CVBoard& board, const TranspositionTable& table, const Move* line, int wanted, int matePlies,
                 const uint64_t* gameKeys, int gameKeyCount, Move* out);

// A legal move of the side to move that mates, or NO_MOVE.
Move FindMatingMove(CVBoard& board);

}  // namespace varnek
