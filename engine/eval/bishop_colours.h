// On which square colours a side's bishops stand, as the bishop terms and the recognizers ask.
#pragma once

#include "engine/board/cv_board.h"
#include "engine/eval/eval_tables.h"

namespace varnek {

inline constexpr int LIGHT_BISHOPS = 1 << LIGHT, DARK_BISHOPS = 1 << DARK;

// LIGHT_BISHOPS and/or DARK_BISHOPS; 0 without bishops.
inline int bishopColours(const CVBoard& b, int colour) {
    int colours = 0;
    for (uint16_t m = b.typeMask[colour == WHITE ? WB : BB]; m; m &= m - 1)
        colours |= 1 << squareColour[b.pieces[lowBit16[m] + 16 * colour].square];
    return colours;
}

inline bool bishopsOnOneColour(int colours) { return colours == LIGHT_BISHOPS || colours == DARK_BISHOPS; }

}  // namespace varnek
