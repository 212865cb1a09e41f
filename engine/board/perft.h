// Perft: the number of legal move paths of a given length, counted with the picker exactly as
// the search walks the tree (prepareMoves, getNextMove until NO_MOVE, make, keep the move if the
// mover's king is not attacked, unmake). Every move is made and unmade down to the leaves.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/board/cv_board.h"

namespace varnek {

struct PerftDivision {
    Move move;
    uint64_t nodes;
};

// Legal move paths of `depth` plies from the board's position; depth + ply must stay within the
// board's ply records.
uint64_t perft(CVBoard& board, int depth);

// The same, split by root move: one entry per legal root move, in the picker's order.
uint64_t perftDivide(CVBoard& board, int depth, std::vector<PerftDivision>& divisions);

}  // namespace varnek
