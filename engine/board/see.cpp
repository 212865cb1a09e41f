// Static exchange evaluation: the material outcome of the captures on one square, played
// cheapest attacker first, each side free to stop when going on would not pay. The board is not
// changed; attackers come from copies of the two attack masks of the square, and pieces that
// stand behind a capturer on its line join the copies as the capturer leaves.
#include <bit>
#include <utility>

#include "engine/board/exchange.h"

namespace varnek {

namespace {

// Room for one entry per capture plus the closing zero; every capture uses up a different piece.
constexpr int EXCHANGE_LIST_SIZE = 34;

// Order in which a side's attackers are taken: cheapest first (the king comes last, separately).
constexpr int attackerOrder[5] = {PAWN, KNIGHT, BISHOP, ROOK, QUEEN};

}  // namespace

Score playExchange(const CVBoard& b, Move m, unsigned whiteAttackers, unsigned blackAttackers, int gain) {
    const int to = m.to;
    int onSquare = pieceValue(m.piece);
    int side = colourOf(m.piece);  // the side that captured last
    // The attacker sets of the side that captured last and of the side to reply, swapped after
    // each capture (kept in two locals rather than indexed by colour).
    unsigned last = side == WHITE ? whiteAttackers : blackAttackers;
    unsigned reply = side == WHITE ? blackAttackers : whiteAttackers;
    int capturerSlot = b.slotAt[m.from];
    int swapList[EXCHANGE_LIST_SIZE];
    int n = 0;
    // A pawn that attacks `to` stands on its seventh rank exactly when `to` is on the last rank:
    // White's when `to` is on rank 8, Black's when on rank 1.
    const bool pawnPromotes[2] = {rankOf(to) == 7, rankOf(to) == 0};

    // 1. Play the exchange out, recording what each capture wins; the piece behind each new
    //    capturer joins the attackers as it steps onto `to`.
    for (;;) {
        swapList[n++] = gain;
        if (reply == 0) break;
        last &= ~CVBoard::slotBit(capturerSlot);
        gain = onSquare;

        const int them = side ^ 1;
        const uint16_t* theirTypes = b.typeMask + them * 8;
        int next = -1;
        for (int type : attackerOrder) {
            const unsigned x = reply & theirTypes[type];
            if (x == 0) continue;
            next = std::countr_zero(x) + them * 16;
            onSquare = pieceValue(type);
            if (type == PAWN && pawnPromotes[them]) {
                onSquare = pieceValue(QUEEN);
                gain += pieceValue(QUEEN) - pieceValue(PAWN);
            }
            break;
        }
        if (next < 0) {
            // Only the king is left: it may take only when nothing can take it back.
            if (last != 0) break;
            next = b.slotOf(b.kingEntry[them]);
            onSquare = pieceValue(KING);
        }
        capturerSlot = next;
        side = them;
        // `last` still holds the new capturer (the next round takes it out), so it is never empty
        // here and the loop goes on to record this capture.
        std::swap(last, reply);
        const int behind = xrayBehind(b, b.pieces[next].square, to);
        if (behind >= 0) {
            const unsigned bit = CVBoard::slotBit(b.slotAt[behind]);
            if (colourOf(b.pieceAt[behind]) == side)
                last |= bit;
            else
                reply |= bit;
        }
    }

    // 2. Back to front, each side captures only when it gains by it.
    swapList[n] = 0;
    for (int i = n - 2; i >= 1; --i) {
        const int v = swapList[i] - swapList[i + 1];
        swapList[i] = v > 0 ? v : 0;
    }
    return static_cast<Score>(swapList[0] - swapList[1]);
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
