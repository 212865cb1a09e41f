// Static exchange values against a slow reference that plays the exchange out on a copy of the
// board: attackers are found afresh by scanning every square after each capture, so pieces
// behind a capturer join because the capturer has left, not through any attack mask.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/board/move_text.h"
#include "tests/support/position_samples.h"

namespace varnek::test {
namespace {

struct ExchangeBoard {
    int code[128];
    int slot[128];
};

// Whether the piece on s attacks `to` on the exchange board.
bool attacks(const ExchangeBoard& e, int s, int to) {
    const int code = e.code[s];
    const int d = to - s;
    switch (typeOf(code)) {
        case PAWN: return code == WP ? (d == 17 || d == -15) : (d == -17 || d == 15);
        case KNIGHT: return std::find(std::begin(knightSteps), std::end(knightSteps), d) != std::end(knightSteps);
        case KING: return std::find(std::begin(kingSteps), std::end(kingSteps), d) != std::end(kingSteps);
        default: break;
    }
    for (int step : kingSteps) {
        const bool diagonal = step == 17 || step == -17 || step == 15 || step == -15;
        if (typeOf(code) == BISHOP && !diagonal) continue;
        if (typeOf(code) == ROOK && diagonal) continue;
        for (int t = s + step; onBoard(t); t += step) {
            if (t == to) return true;
            if (e.code[t] != EMPTY) break;
        }
    }
    return false;
}

// The square of the cheapest piece of `colour` that attacks `to` (pawn, knight, bishop, rook,
// queen; the lowest slot among equals), the king only when no enemy attacks `to`; -1 for none.
int nextCapturer(const ExchangeBoard& e, int colour, int to) {
    static constexpr int order[6] = {PAWN, KNIGHT, BISHOP, ROOK, QUEEN, KING};
    for (int type : order) {
        int best = -1;
        for (int s = 0; s < 128; ++s) {
            if (!onBoard(s) || s == to || e.code[s] != (type | colour * 8) || !attacks(e, s, to)) continue;
            if (best < 0 || e.slot[s] < e.slot[best]) best = s;
        }
        if (best < 0) continue;
        if (type == KING)
            for (int s = 0; s < 128; ++s)
                if (onBoard(s) && s != to && e.code[s] != EMPTY && colourOf(e.code[s]) != colour &&
                    attacks(e, s, to))
                    return -1;
        return best;
    }
    return -1;
}

// How many exchanges the reference played out to each length (captures made until a side had
// none left, whether they paid or not), so that the test can tell that it met short and long ones.
int exchangesOfLength[8];

// What `colour` wins by capturing on `to`, where a piece worth `standing` stands, and going on
// as long as it pays: 0 when it had better not start. `made` captures were made before.
int goOn(ExchangeBoard& e, int colour, int to, int standing, int made) {
    const int s = nextCapturer(e, colour, to);
    if (s < 0) {
        ++exchangesOfLength[std::min(made, 7)];
        return 0;
    }
    int gain = standing, next = pieceValue(e.code[s]);
    const bool lastRank = rankOf(to) == (colour == WHITE ? 7 : 0);
    if (typeOf(e.code[s]) == PAWN && lastRank) {
        gain += pieceValue(QUEEN) - pieceValue(PAWN);
        next = pieceValue(QUEEN);
    }
    const int code = e.code[s];
    e.code[s] = EMPTY;
    const int net = gain - goOn(e, colour ^ 1, to, next, made + 1);
    e.code[s] = code;
    return std::max(0, net);
}

ExchangeBoard copyOf(const CVBoard& b) {
    ExchangeBoard e{};
    for (int s = 0; s < 128; ++s) {
        e.code[s] = onBoard(s) ? b.pieceAt[s] : EMPTY;
        e.slot[s] = onBoard(s) ? b.slotAt[s] : NO_SLOT;
    }
    return e;
}

// A capture of m (the moved piece off `from`, a promotion already in m.piece) and then the
// best replies.
int referenceSee(const CVBoard& b, Move m) {
    ExchangeBoard e = copyOf(b);
    int gain = pieceValue(m.flags & 15);
    if (m.flags & PROMOTION) gain += pieceValue(m.piece) - pieceValue(PAWN);
    e.code[m.from] = EMPTY;
    return gain - goOn(e, colourOf(m.piece) ^ 1, m.to, pieceValue(m.piece), 1);
}

int referenceSeeOfSquare(const CVBoard& b, int sq) {
    ExchangeBoard e = copyOf(b);
    return -goOn(e, colourOf(b.pieceAt[sq]) ^ 1, sq, pieceValue(b.pieceAt[sq]), 1);
}

TEST(SeeReference, CapturesAndSquaresOfSamplePositions) {
    CVBoard board;
    int captures = 0;
    for (const RefPosition& p : samplePositions(SANITIZED_BUILD ? 100 : 500, 90217)) {
        setUpBoard(board, p);
        const int us = board.sideToMove;
        for (int from = 0; from < 128; ++from) {
            if (!onBoard(from) || board.pieceAt[from] == EMPTY) continue;
            const int code = board.pieceAt[from];
            EXPECT_EQ(board.seeOfSquare(from), referenceSeeOfSquare(board, from)) << "square " << from;
            if (colourOf(code) != us) continue;
            // Every capture of a non-king piece by this piece (pawns take by queening on the last rank).
            const uint16_t bit = CVBoard::slotBit(board.slotAt[from]);
            for (int to = 0; to < 128; ++to) {
                if (!onBoard(to) || !(board.attacksBy(us)[to] & bit)) continue;
                const int victim = board.pieceAt[to];
                if (victim == EMPTY || colourOf(victim) == us || typeOf(victim) == KING) continue;
                Move m{uint8_t(from), uint8_t(code), uint8_t(to), uint8_t(CAPTURE | victim)};
                if (typeOf(code) == PAWN && (rankOf(to) == 7 || rankOf(to) == 0)) {
                    m.piece = uint8_t((code & 8) | QUEEN);
                    m.flags |= PROMOTION;
                }
                ++captures;
                EXPECT_EQ(board.see(m), referenceSee(board, m)) << longMoveText(m);
            }
        }
    }
    EXPECT_GT(captures, 0);
    // The exchange ends after the first capture, after one answer, after two, and later: each
    // way is met (a square's exchange counts its piece as the first capture).
    for (int length = 1; length <= 5; ++length) EXPECT_GT(exchangesOfLength[length], 0) << "length " << length;
}

}  // namespace
}  // namespace varnek::test
