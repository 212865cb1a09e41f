// The check tests the search asks of nearly every move, inline so that they cost no call:
// whether the moved piece attacks the other king from `to`, and whether leaving `from` uncovers a
// slider of the mover. Both read the board before the move; included at the end of cv_board.h.
#pragma once

#include "engine/board/cv_board.h"

namespace varnek {

// A slider of the given colour standing on sq that attacks along the line towards target.
inline bool sliderAimingAt(const CVBoard& b, int colour, int sq, int target) {
    const int code = b.pieceAt[sq];
    if (colourOf(code) != colour || !isSlider(code)) return false;
    return attackStep(code, sq - target) != 0;
}

// The walk sees the board before the move, with `from` still occupied.
inline bool CVBoard::givesCheck(Move m) const {
    const int k = kingSquare[opponent];
    const int s = attackStep(m.piece, m.to - k);
    if (s == 0) return false;
    if (!isSlider(m.piece)) return true;
    return rayEnd(m.to, s) == k;
}

inline bool CVBoard::givesDiscoveredCheck(Move m) const {
    const int k = kingSquare[opponent];
    const int s = lineStep(k - m.from);  // from the king towards from
    if (s == 0) return false;
    const int along = lineStep(m.from - m.to);
    if (along == s || along == -s) return false;  // the piece stays on the line and still shields
    if (rayEnd(k, s) != m.from) return false;
    const int behind = rayEnd(m.from, s);
    return onBoard(behind) && sliderAimingAt(*this, colourOf(m.piece), behind, m.from);
}

}  // namespace varnek
