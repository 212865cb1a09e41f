// Whether a pawn the enemy attacks is lost in the exchange on its square, decided without playing
// the exchange out when nothing guards the pawn (the common case).
#pragma once

#include <bit>

#include "engine/board/cv_board.h"

namespace varnek {

// The square of the piece the exchange on a square starts with for Colour among `attackers` (a
// slot mask, not empty): the cheapest kind, the lowest slot of it, the king last, as the exchange
// evaluation picks it.
template <int Colour>
int cheapestAttackerSquare(const CVBoard& b, unsigned attackers) {
    const uint16_t* types = b.typeMask + Colour * 8;
    for (const int type : {PAWN, KNIGHT, BISHOP, ROOK, QUEEN})
        if (const unsigned x = attackers & types[type]) return b.pieces[Colour * 16 + std::countr_zero(x)].square;
    return b.kingSquare[Colour];
}

// Exactly b.seeOfSquare(s) == 0 for the pawn of Colour on s, which the enemy attacks. With no
// own piece guarding it, the enemy's cheapest attacker takes it for nothing unless a slider of ours
// stands behind that attacker and joins in; such a slider would attack the attacker's square, so
// only then (or with a guard) is the exchange played out.
template <int Colour>
bool attackedPawnIsSafe(const CVBoard& b, int s) {
    const uint16_t* own = b.attacksBy(Colour);
    if (own[s] == 0 && own[cheapestAttackerSquare<Colour ^ 1>(b, b.attacksBy(Colour ^ 1)[s])] == 0) return false;
    return b.seeOfSquare(s) == 0;
}

}  // namespace varnek
