// The inline front of the static exchange evaluation (see.cpp plays the exchange out): most
// captures have no reply, and the generators find that out without a call.
#pragma once

#include "engine/board/cv_board.h"

namespace varnek {

namespace exchange_lines {

// Bit `code` set for the sliders that move along a line of the given step (step + 17, a king
// step): rooks and queens along files and ranks, bishops and queens along diagonals.
inline constexpr uint16_t STRAIGHT_SLIDERS = 1u << WR | 1u << WQ | 1u << BR | 1u << BQ;
inline constexpr uint16_t DIAGONAL_SLIDERS = 1u << WB | 1u << WQ | 1u << BB | 1u << BQ;
constexpr auto buildSlidersAlong() {
    struct Table {
        uint16_t codes[35];
    } t{};
    for (int s : {1, -1, 16, -16}) t.codes[s + 17] = STRAIGHT_SLIDERS;
    for (int s : {15, -15, 17, -17}) t.codes[s + 17] = DIAGONAL_SLIDERS;
    return t;
}
inline constexpr auto slidersAlong = buildSlidersAlong();

}  // namespace exchange_lines

// The square of the bishop, rook or queen that stands right behind sq, seen from `to`, aiming
// at `to` through sq; -1 when there is none. The piece that ends the walk away from `to` aims at
// `to` exactly when it slides along that kind of line: it stands two steps or more from `to`,
// where no king, knight or pawn reaches.
inline int xrayBehind(const CVBoard& b, int sq, int to) {
    const int away = lineStep(to - sq);
    if (away == 0) return -1;
    const int t = b.rayEnd(sq, away);
    if (!onBoard(t) || !((exchange_lines::slidersAlong.codes[away + 17] >> b.pieceAt[t]) & 1)) return -1;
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
