// Static exchange evaluation: the material outcome of the captures on one square, played
// cheapest attacker first, each side free to stop when going on would not pay. The board is not
// changed; attackers come from copies of the two attack masks of the square, and pieces that
// stand behind a capturer on its line join the copies as the capturer leaves.
#include "engine/board/exchange_play.h"

namespace varnek {

Score playExchange(const CVBoard& b, Move m, unsigned whiteAttackers, unsigned blackAttackers, int gain) {
    return playExchangeInline(b, m, whiteAttackers, blackAttackers, gain);
}

// The two queries below have the exchange inline as well: each is a call of its own already.

Score CVBoard::see(Move m) const { return exchangeValue<playExchangeInline>(*this, m); }

// The exchange of a move from sq to sq that captures nothing: no piece stands behind the
// "capturer" on a line through its own square, and it wins nothing, so only the reply test of
// exchangeValue is left.
Score CVBoard::seeOfSquare(int sq) const {
    const int code = pieceAt[sq];
    const unsigned white = whiteAttacks[sq], black = blackAttacks[sq];
    if ((colourOf(code) == WHITE ? black : white) == 0) return 0;
    return playExchangeInline(*this, Move{uint8_t(sq), uint8_t(code), uint8_t(sq), EMPTY}, white, black, 0);
}

}  // namespace varnek
