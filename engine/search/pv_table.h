// Triangular principal-variation table.
//
// Row p holds the best line found from ply p, starting at column p; row 0 is the main line. A
// node that finds a new best move stores it right after its child returned, while row p + 1
// still holds the child's line, so row p becomes the move followed by that line. A line ends at
// the first move that is not valid (NO_MOVE or EMPTY_MOVE).
#pragma once

#include "engine/board/types.h"

namespace varnek {

inline constexpr int PV_COLUMNS = 62;
// Moves stop one column short of the end, so every line has room for its closing NO_MOVE.
inline constexpr int PV_LAST_MOVE_COLUMN = PV_COLUMNS - 2;

class PvTable {
public:
    // Rows empty (NO_MOVE), the saved line unset (EMPTY_MOVE).
    PvTable();

    // Row ply = m followed by row ply + 1. An invalid m changes nothing.
    void storePv(int ply, Move m);
    // The root search keeps the last confirmed main line ...
    void savePv();
    // ... and goes back to it when a tentative new best move is not confirmed.
    void restorePv();
    Move* pvLine() { return rows[0]; }
    const Move* pvLine() const { return rows[0]; }

    Move rows[PV_COLUMNS][PV_COLUMNS];
    Move saved[PV_COLUMNS];
};

}  // namespace varnek
