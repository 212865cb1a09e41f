// Limits of one search beyond the clock, for the engine's own C++ callers (the host sets none):
// a node budget, a mate to find, and the root moves to search.
#pragma once

#include <cstdint>

#include "engine/board/types.h"
#include "engine/search/searcher.h"

namespace varnek {

// Mates are looked for up to this many moves: a longer one lies beyond the reported mate range.
inline constexpr int MAX_MATE_MOVES = 500;

struct SearchLimits {
    // Stop after about this many nodes (the first line of the first iteration always ends); 0: none.
    uint32_t nodes = 0;
    // Stop once a mate in this many moves or fewer is proven for the side to move; 0: none.
    int mateMoves = 0;
    // The root list holds only these legal moves; none: every legal move. With a list the search
    // also searches a single move and goes on when only one move escapes mate.
    int rootMoveCount = 0;
    Move rootMoves[MAX_ROOT_MOVES];

    bool restrictsRoot() const { return rootMoveCount > 0; }
    bool allowsRootMove(Move m) const {
        if (rootMoveCount == 0) return true;
        for (int i = 0; i < rootMoveCount; ++i)
            if (rootMoves[i] == m) return true;
        return false;
    }
};

}  // namespace varnek
