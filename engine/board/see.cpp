// Static exchange evaluation: the material outcome of the captures on one square, played
// cheapest attacker first, each side free to stop when going on would not pay. The board is not
// changed; attackers come from copies of the two attack masks of the square, and pieces that
// stand behind a capturer on its line join the copies as the capturer leaves.
#include "engine/board/cv_board.h"

namespace varnek {

namespace {

// Room for one entry per capture plus the closing zero; every capture uses up a different piece.
constexpr int EXCHANGE_LIST_SIZE = 34;

// Order in which a side's attackers are taken: cheapest first (the king comes last, separately).
constexpr int attackerOrder[5] = {PAWN, KNIGHT, BISHOP, ROOK, QUEEN};

// Adds the bishop, rook or queen that stands right behind sq, seen from `to`, to its colour's set.
inline void addXray(const CVBoard& b, int sq, int to, unsigned attackers[2]) {
    int away = -attackStep(WB, sq - to);
    int pieceType = BISHOP;
    if (away == 0) {
        away = -attackStep(WR, sq - to);
        pieceType = ROOK;
        if (away == 0) return;
    }
    const int t = b.walkEnd(sq, away);
    if (!onBoard(t)) return;
    const int code = b.pieceAt[t];
    if (typeOf(code) == pieceType || typeOf(code) == QUEEN) attackers[colourOf(code)] |= CVBoard::slotBit(b.slotAt[t]);
}

// Step 1 and 2 of see once a capture back is possible: the exchange played out, recording what
// each capture wins, then scored back to front. Kept out of line so that the common exchange
// without a reply costs see no more than a few loads.
[[gnu::noinline]] Score playExchange(const CVBoard& b, Move m, unsigned attackers[2], int gain) {
    const int to = m.to;
    int onSquare = pieceValue(m.piece);
    int side = colourOf(m.piece);  // the side that captured last
    int sq = m.from;
    int swapList[EXCHANGE_LIST_SIZE];
    int n = 0;

    // 1. Play the exchange out, recording what each capture wins.
    for (;;) {
        swapList[n++] = gain;
        addXray(b, sq, to, attackers);
        const int them = side ^ 1;
        if (attackers[them] == 0) break;
        attackers[side] &= ~CVBoard::slotBit(b.slotAt[sq]);
        gain = onSquare;

        int next = -1;
        for (int type : attackerOrder) {
            const unsigned x = attackers[them] & b.typeMask[them * 8 | type];
            if (x == 0) continue;
            next = lowBit16[x] + them * 16;
            onSquare = pieceValue(type);
            const int promotionRank = them == WHITE ? 6 : 1;
            if (type == PAWN && rankOf(b.pieces[next].square) == promotionRank) {
                onSquare = pieceValue(QUEEN);
                gain += pieceValue(QUEEN) - pieceValue(PAWN);
            }
            break;
        }
        if (next < 0) {
            // Only the king is left: it may take only when nothing can take it back.
            if (attackers[side] != 0) break;
            next = b.slotOf(b.kingEntry[them]);
            onSquare = pieceValue(KING);
        }
        sq = b.pieces[next].square;
        side = them;
        if ((attackers[WHITE] | attackers[BLACK]) == 0) break;
    }

    // 2. Back to front, each side captures only when it gains by it.
    swapList[n] = 0;
    for (int i = n - 2; i >= 1; --i) {
        const int v = swapList[i] - swapList[i + 1];
        swapList[i] = v > 0 ? v : 0;
    }
    return static_cast<Score>(swapList[0] - swapList[1]);
}

}  // namespace

Score CVBoard::see(Move m) const {
    const int to = m.to;
    unsigned attackers[2] = {whiteAttacks[to], blackAttacks[to]};
    int gain = pieceValue(m.flags & 15);
    if (m.flags & PROMOTION) gain += pieceValue(m.piece) - pieceValue(PAWN);

    // Nothing can take back, not even from behind the capturer: the capture simply wins its
    // victim. The x-ray only sets a bit, so the exchange may add it again.
    addXray(*this, m.from, to, attackers);
    if (attackers[colourOf(m.piece) ^ 1] == 0) return static_cast<Score>(gain);
    return playExchange(*this, m, attackers, gain);
}

Score CVBoard::seeOfSquare(int sq) const { return see(Move{uint8_t(sq), pieceAt[sq], uint8_t(sq), EMPTY}); }

}  // namespace varnek
