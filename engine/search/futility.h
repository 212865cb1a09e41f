// The futility test of a move near the horizon, inline because the main search asks it of
// nearly every move of a hopeless node.
#pragma once

#include "engine/board/cv_board.h"

namespace varnek {

inline constexpr int FUTILITY_BASE_GAIN = 120;
inline constexpr int SEVENTH_RANK_PUSH_GAIN = 851;

// What the move can win at best is still short of the margin, and it gives no check.
inline bool isFutileMove(const CVBoard& b, Move m, int margin) {
    int gain = FUTILITY_BASE_GAIN;
    if (m.flags & CAPTURE) gain += pieceValue(m.captured());
    if (m.flags & PROMOTION) gain += pieceValue(m.piece) - pieceValue(PAWN);
    if (gain > margin) return false;
    const bool toSeventh = (m.piece == WP && rankOf(m.to) == 6) || (m.piece == BP && rankOf(m.to) == 1);
    if (toSeventh && gain + SEVENTH_RANK_PUSH_GAIN > margin) return false;
    return !b.givesCheck(m) && !b.givesDiscoveredCheck(m);
}

}  // namespace varnek
