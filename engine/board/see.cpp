// Static exchange evaluation: the material outcome of the captures on one square, played
// cheapest attacker first, each side free to stop when going on would not pay. The board is not
// changed; attackers come from copies of the two attack masks of the square, and pieces that
// stand behind a capturer on its line join the copies as the capturer leaves.
#include <algorithm>
#include <bit>

#include "engine/board/exchange.h"

namespace varnek {

namespace {

// Room for one entry per capture; every capture uses up a different piece.
constexpr int EXCHANGE_LIST_SIZE = 32;

// What the captures so far won, in order: entry 0 the first capture's gain, then one entry per
// answer (the piece it took, plus the queen's gain over a pawn when it promoted).
struct SwapList {
    int gains[EXCHANGE_LIST_SIZE];
    int count = 0;
};

// The next capture on `to` by Colour, whose attackers of `to` are `own` (the other side's are
// `other`): the cheapest piece, the king last and only when nothing can take it back. It records
// its gain, leaves `own`, and the piece behind it on its line joins `own` or `other`; `onSquare`
// becomes its value. False when Colour has no capture to make.
template <int Colour>
[[gnu::always_inline]] inline bool captureNext(const CVBoard& b, int to, unsigned& own, unsigned& other,
                                               int& onSquare, SwapList& list) {
    if (own == 0) return false;
    const uint16_t* types = b.typeMask + Colour * 8;
    int gain = onSquare;
    int slot;
    // A pawn that attacks a square of the first or last rank stands next to it and promotes there.
    if (const unsigned x = own & types[PAWN]) {
        slot = std::countr_zero(x);
        onSquare = pieceValue(PAWN);
        if (rankOf(to) == 0 || rankOf(to) == 7) {
            onSquare = pieceValue(QUEEN);
            gain += pieceValue(QUEEN) - pieceValue(PAWN);
        }
    } else if (const unsigned x = own & types[KNIGHT]) {
        slot = std::countr_zero(x);
        onSquare = pieceValue(KNIGHT);
    } else if (const unsigned x = own & types[BISHOP]) {
        slot = std::countr_zero(x);
        onSquare = pieceValue(BISHOP);
    } else if (const unsigned x = own & types[ROOK]) {
        slot = std::countr_zero(x);
        onSquare = pieceValue(ROOK);
    } else if (const unsigned x = own & types[QUEEN]) {
        slot = std::countr_zero(x);
        onSquare = pieceValue(QUEEN);
    } else {
        // Only the king is left: it may take only when nothing can take it back.
        if (other != 0) return false;
        slot = b.slotOf(b.kingEntry[Colour]) - Colour * 16;
        onSquare = pieceValue(KING);
    }
    list.gains[list.count++] = gain;
    own &= ~CVBoard::slotBit(slot);
    const int behind = xrayBehind(b, b.pieces[Colour * 16 + slot].square, to);
    if (behind >= 0) {
        const unsigned bit = CVBoard::slotBit(b.slotAt[behind]);
        if (colourOf(b.pieceAt[behind]) == Colour)
            own |= bit;
        else
            other |= bit;
    }
    return true;
}

// The exchange after Us captured first: Them and Us answer in turn, each with its cheapest piece,
// until a side has nothing left to capture with.
template <int Us>
[[gnu::always_inline]] inline Score playExchangeOf(const CVBoard& b, Move m, unsigned ours, unsigned theirs, int gain) {
    constexpr int Them = Us ^ 1;
    const int to = m.to;
    int onSquare = pieceValue(m.piece);
    ours &= ~CVBoard::slotBit(b.slotAt[m.from]);
    SwapList list;
    list.gains[list.count++] = gain;
    // Most exchanges end after one or two answers: their scores back to front (below) written
    // out, the first answer always paying when it is the last capture.
    if (!captureNext<Them>(b, to, theirs, ours, onSquare, list)) return static_cast<Score>(gain);
    if (!captureNext<Us>(b, to, ours, theirs, onSquare, list)) return static_cast<Score>(gain - list.gains[1]);
    if (!captureNext<Them>(b, to, theirs, ours, onSquare, list))
        return static_cast<Score>(gain - std::max(list.gains[1] - list.gains[2], 0));
    while (captureNext<Us>(b, to, ours, theirs, onSquare, list) &&
           captureNext<Them>(b, to, theirs, ours, onSquare, list)) {
    }
    // Back to front, each side captures only when it gains by it: `answer` is what the best
    // answer to the capture before it wins (0 when it is better not to answer).
    int answer = 0;
    for (int i = list.count - 1; i >= 1; --i) answer = std::max(list.gains[i] - answer, 0);
    return static_cast<Score>(gain - answer);
}

}  // namespace

Score playExchange(const CVBoard& b, Move m, unsigned whiteAttackers, unsigned blackAttackers, int gain) {
    if (colourOf(m.piece) == WHITE) return playExchangeOf<WHITE>(b, m, whiteAttackers, blackAttackers, gain);
    return playExchangeOf<BLACK>(b, m, blackAttackers, whiteAttackers, gain);
}

Score CVBoard::see(Move m) const { return exchangeValue(*this, m); }

// The exchange of a move from sq to sq that captures nothing: no piece stands behind the
// "capturer" on a line through its own square, and it wins nothing, so only the reply test of
// exchangeValue is left.
Score CVBoard::seeOfSquare(int sq) const {
    const int code = pieceAt[sq];
    const unsigned white = whiteAttacks[sq], black = blackAttacks[sq];
    if ((colourOf(code) == WHITE ? black : white) == 0) return 0;
    return playExchange(*this, Move{uint8_t(sq), uint8_t(code), uint8_t(sq), EMPTY}, white, black, 0);
}

}  // namespace varnek
