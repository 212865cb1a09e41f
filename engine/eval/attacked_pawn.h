// Whether a pawn the enemy attacks is lost in the exchange on its square, decided without playing
// the exchange out when nothing guards the pawn (the common case); and the same for the exchange
// after a pawn promotes.
#pragma once

#include <bit>

#include "engine/board/cv_board.h"
#include "engine/board/exchange.h"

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
    if (own[s] == 0 &&
        (own[cheapestAttackerSquare<Colour ^ 1>(b, b.attacksBy(Colour ^ 1)[s])] & b.state->sliderSlots[Colour]) == 0)
        return false;
    return b.seeOfSquare(s) == 0;
}

// Exactly b.see of the pawn of Colour on s (its seventh rank) promoting to a queen on the empty
// square front, decided without playing the exchange out in the two common cases. With no enemy
// piece attacking front, and no enemy rook or queen attacking s (one behind the pawn on its file
// would join the exchange through s), nothing takes the queen: it wins its value over the pawn's.
// When the enemy's cheapest attacker takes it and nothing of ours can take back, the pawn is lost:
// nothing of ours attacks front, no slider of ours attacks the capturer's square (one behind it
// would join in), and no rook or queen of either side stands behind the pawn on its file.
template <int Colour>
int promotionExchange(const CVBoard& b, int s, int front) {
    const uint16_t* own = b.attacksBy(Colour);
    const uint16_t* enemy = b.attacksBy(Colour ^ 1);
    constexpr int enemyRook = Colour == WHITE ? BR : WR, enemyQueen = Colour == WHITE ? BQ : WQ;
    if (enemy[front] == 0) {
        if ((enemy[s] & (b.typeMask[enemyRook] | b.typeMask[enemyQueen])) == 0) return pieceValue(QUEEN) - pieceValue(PAWN);
    } else if (own[front] == 0 &&
               (own[cheapestAttackerSquare<Colour ^ 1>(b, enemy[front])] & b.state->sliderSlots[Colour]) == 0 &&
               xrayBehind(b, s, front) < 0) {
        return -pieceValue(PAWN);
    }
    const uint8_t queen = Colour == WHITE ? WQ : BQ;
    return b.see(Move{uint8_t(s), queen, uint8_t(front), uint8_t(PROMOTION | EMPTY)});
}

}  // namespace varnek
