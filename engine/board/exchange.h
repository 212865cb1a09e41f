// The inline front of the static exchange evaluation (see.cpp plays the exchange out): most
// captures have no reply, and the generators find that out without a call.
#pragma once

#include "engine/board/cv_board.h"

namespace varnek {

// The square of the bishop, rook or queen that stands right behind sq, seen from `to`, aiming
// at `to` through sq; -1 when there is none. The piece that ends the walk away from `to` aims at
// `to` exactly when its step table has a step for the difference (only sliders reach that far).
inline int xrayBehind(const CVBoard& b, int sq, int to) {
    const int away = lineStep(to - sq);
    if (away == 0) return -1;
    const int t = b.rayEnd(sq, away);
    if (!onBoard(t) || attackStep(b.pieceAt[t], t - to) == 0) return -1;
    return t;
}

// Step 1 and 2 of see once a capture back is possible: the exchange played out, recording what
// each capture wins, then scored back to front. The piece behind the first capturer has joined
// the attacker sets already (passed by value, so that the caller keeps them in registers).
Score playExchange(const CVBoard& b, Move m, unsigned whiteAttackers, unsigned blackAttackers, int gain);

// CVBoard::see: the material outcome of the captures on m.to, m first.
inline Score exchangeValue(const CVBoard& b, Move m) {
    const int to = m.to;
    unsigned attackers[2] = {b.whiteAttacks[to], b.blackAttacks[to]};
    int gain = pieceValue(m.flags & 15);
    if (m.flags & PROMOTION) gain += pieceValue(m.piece) - pieceValue(PAWN);

    // Nothing can take back, not even from behind the capturer: the capture simply wins its
    // victim.
    if (const int behind = xrayBehind(b, m.from, to); behind >= 0)
        attackers[colourOf(b.pieceAt[behind])] |= CVBoard::slotBit(b.slotAt[behind]);
    if (attackers[colourOf(m.piece) ^ 1] == 0) return static_cast<Score>(gain);
    return playExchange(b, m, attackers[WHITE], attackers[BLACK], gain);
}

}  // namespace varnek
