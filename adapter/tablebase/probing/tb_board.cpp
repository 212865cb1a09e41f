/*
 * Generates chess moves forward and backward over a short list of men, using attack and line
 * tables built once at start-up. The attacks() test is the common core: the check tests, the
 * placement test and the move filter all judge a king's square by it. legalMoves() finds candidate
 * targets and drops those that leave the mover's king attacked, and makeMove() applies one of its
 * results to a copy. predecessors() walks the same steps in reverse and filters with
 * isLegalPlacement(). Both sides need a king, because its square is used as a table index.
 */
#include "adapter/tablebase/probing/tb_board.h"

#include <array>

namespace varnek::tablebase {
namespace {

struct Step {
    int df, dr;
};
constexpr Step KING_STEPS[8] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
constexpr Step KNIGHT_STEPS[8] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
constexpr Step ROOK_STEPS[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr Step BISHOP_STEPS[4] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

// File and rank are stepped separately so that a move off the edge is caught: h4 (31) plus one
// file gives f = 8 and NO_SQUARE, where plain addition would wrap to a5 (32).
int stepped(int sq, Step s) {
    const int f = fileOf(sq) + s.df, r = rankOf(sq) + s.dr;
    return f < 0 || f > 7 || r < 0 || r > 7 ? NO_SQUARE : r * 8 + f;
}

// Leaper attack sets and the squares strictly between two squares on a line (0 when not on one).
struct Tables {
    uint64_t king[64], knight[64];
    uint64_t between[64][64];
    uint8_t line[64][64];  // 1 rook line, 2 bishop line, 0 none
    // Runs during static initialisation and reads only constexpr arrays; the result is const, so
    // later lookups share it without locking.
    Tables() {
        for (int sq = 0; sq < 64; ++sq) {
            king[sq] = knight[sq] = 0;
            for (Step s : KING_STEPS)
                if (int t = stepped(sq, s); t != NO_SQUARE) king[sq] |= 1ULL << t;
            for (Step s : KNIGHT_STEPS)
                if (int t = stepped(sq, s); t != NO_SQUARE) knight[sq] |= 1ULL << t;
            for (int t = 0; t < 64; ++t) between[sq][t] = 0, line[sq][t] = 0;
            for (int d = 0; d < 8; ++d) {
                const Step s = d < 4 ? ROOK_STEPS[d] : BISHOP_STEPS[d - 4];
                uint64_t passed = 0;
                for (int t = stepped(sq, s); t != NO_SQUARE; t = stepped(t, s)) {
                    // Stored before t joins the passed squares, which keeps both ends out of the
                    // set. From a1 towards d1 the entries are 0 for b1, bit 1 for c1, and bits 1
                    // and 2 for d1.
                    between[sq][t] = passed;
                    line[sq][t] = d < 4 ? 1 : 2;
                    passed |= 1ULL << t;
                }
            }
        }
    }
};
const Tables tables;

bool attacks(int type, int colour, int from, int to, uint64_t occ) {
    switch (type) {
        case KING: return tables.king[from] >> to & 1;
        case KNIGHT: return tables.knight[from] >> to & 1;
        case PAWN: {
            const int dr = colour == WHITE ? 1 : -1;
            return rankOf(to) - rankOf(from) == dr && (fileOf(to) - fileOf(from) == 1 || fileOf(from) - fileOf(to) == 1);
        }
        default: {
            // As between excludes both end squares, occ may or may not contain from and to without
            // changing the answer. A square has no line to itself, so from == to gives false.
            const int l = tables.line[from][to];
            if (l == 0 || (tables.between[from][to] & occ)) return false;
            return type == QUEEN || (type == ROOK) == (l == 1);
        }
    }
}

int manOn(const Position& p, int sq) {
    for (int i = 0; i < p.men; ++i)
        if (p.square[i] == sq) return i;
    return -1;
}

}  // namespace

uint64_t Position::occupied() const {
    uint64_t occ = 0;
    for (int i = 0; i < men; ++i) occ |= 1ULL << square[i];
    return occ;
}

int Position::kingSquare(int c) const {
    for (int i = 0; i < men; ++i)
        if (type[i] == KING && colour[i] == c) return square[i];
    return NO_SQUARE;
}

// A man whose bit is missing from occ does not attack, so a caller can take a man off the board by
// clearing its bit while p still lists it.
bool isAttacked(const Position& p, int sq, int c, uint64_t occ) {
    for (int i = 0; i < p.men; ++i)
        if (p.colour[i] == c && (occ >> p.square[i] & 1) && attacks(p.type[i], c, p.square[i], sq, occ)) return true;
    return false;
}

bool inCheck(const Position& p) { return isAttacked(p, p.kingSquare(p.side), p.side ^ 1, p.occupied()); }

bool isLegalPlacement(const Position& p) {
    uint64_t occ = 0;
    for (int i = 0; i < p.men; ++i) {
        const uint64_t bit = 1ULL << p.square[i];
        if (occ & bit) return false;
        occ |= bit;
        if (p.type[i] == PAWN && (rankOf(p.square[i]) == 0 || rankOf(p.square[i]) == 7)) return false;
    }
    // The king tested belongs to the side that has just moved. Kings count as attackers too, so
    // this also rejects kings on adjacent squares.
    return !isAttacked(p, p.kingSquare(p.side ^ 1), p.side, occ);
}

// Castling is not generated. The caller supplies the array and n is not checked against it; with
// five men the largest case, a king and three queens, stays within 8 + 3 * 27 = 89 moves, below
// MAX_MOVES.
int legalMoves(const Position& p, Move* moves) {
    const uint64_t occ = p.occupied();
    const int us = p.side;
    int n = 0;
    // A pseudo-legal move is kept when our king is not attacked afterwards.
    auto add = [&](int i, int to, int captured, int promotion) {
        // The mover leaves its square first, so a king stepping back along a slider's line does
        // not shield itself.
        uint64_t o = occ & ~(1ULL << p.square[i]);
        // Cleared before the target bit is set, since in an ordinary capture both are the same
        // square. En passant empties a different one: with a white king on a5, pawns on e5 and d5
        // and a black rook on h5, e5xd6 clears both pawns from the rank and is rejected.
        if (captured >= 0) o &= ~(1ULL << p.square[captured]);
        o |= 1ULL << to;
        const int king = p.type[i] == KING ? to : p.kingSquare(us);
        // The captured man is skipped by index because p still lists it, and its square may now be
        // occupied by the mover.
        for (int j = 0; j < p.men; ++j)
            if (p.colour[j] != us && j != captured && attacks(p.type[j], p.colour[j], p.square[j], king, o)) return;
        if (promotion == KING) {
            moves[n++] = {static_cast<uint8_t>(i), static_cast<uint8_t>(to), static_cast<int8_t>(captured), KING};
        } else {
            for (int t = QUEEN; t <= KNIGHT; ++t)
                moves[n++] = {static_cast<uint8_t>(i), static_cast<uint8_t>(to), static_cast<int8_t>(captured), static_cast<uint8_t>(t)};
        }
    };
    for (int i = 0; i < p.men; ++i) {
        if (p.colour[i] != us) continue;
        const int from = p.square[i];
        auto target = [&](int to) {  // -2 own man, -1 empty, else the enemy man
            const int j = manOn(p, to);
            if (j < 0) return -1;
            return p.colour[j] == us ? -2 : j;
        };
        switch (p.type[i]) {
            case KING:
            case KNIGHT: {
                uint64_t set = p.type[i] == KING ? tables.king[from] : tables.knight[from];
                for (; set; set &= set - 1) {
                    const int to = __builtin_ctzll(set);
                    const int t = target(to);
                    // A king is never captured, so such a target is dropped like a square held by
                    // an own man.
                    if (t == -2 || (t >= 0 && p.type[t] == KING)) continue;
                    add(i, to, t, KING);
                }
                break;
            }
            case PAWN: {
                const int dr = us == WHITE ? 1 : -1;
                const int lastRank = us == WHITE ? 7 : 0;
                // Not range checked: the pawn must stand on ranks 1 to 6 (counted from 0), which
                // isLegalPlacement() ensures.
                const int one = from + 8 * dr;
                const int promo = rankOf(one) == lastRank ? QUEEN : KING;
                if (!(occ >> one & 1)) {
                    add(i, one, -1, promo);
                    const int two = one + 8 * dr;
                    // The rank test comes first because two can lie off the board for a pawn
                    // further on, and shifting by it would be undefined. Nesting under the empty
                    // square ahead stops a pawn from jumping over a man.
                    if (rankOf(from) == (us == WHITE ? 1 : 6) && !(occ >> two & 1)) add(i, two, -1, KING);
                }
                for (int df : {-1, 1}) {
                    const int f = fileOf(from) + df;
                    if (f < 0 || f > 7) continue;
                    const int to = one + df;
                    const int t = target(to);
                    if (t >= 0 && p.type[t] != KING) add(i, to, t, promo);
                    if (t == -1 && to == p.ep) {
                        // The pawn taken stands behind the target: for white capturing onto d6
                        // (43) it is on d5 (35). If no enemy pawn is there, the ep square is
                        // ignored.
                        const int victim = manOn(p, to - 8 * dr);
                        if (victim >= 0 && p.type[victim] == PAWN && p.colour[victim] != us) add(i, to, victim, KING);
                    }
                }
                break;
            }
            default: {
                const bool rook = p.type[i] == ROOK || p.type[i] == QUEEN;
                const bool bishop = p.type[i] == BISHOP || p.type[i] == QUEEN;
                for (int d = 0; d < 8; ++d) {
                    if ((d < 4 && !rook) || (d >= 4 && !bishop)) continue;
                    const Step s = d < 4 ? ROOK_STEPS[d] : BISHOP_STEPS[d - 4];
                    for (int to = stepped(from, s); to != NO_SQUARE; to = stepped(to, s)) {
                        const int t = target(to);
                        if (t == -2) break;
                        if (t >= 0) {
                            // An enemy king yields no move but still ends the ray.
                            if (p.type[t] != KING) add(i, to, t, KING);
                            break;
                        }
                        add(i, to, -1, KING);
                    }
                }
            }
        }
    }
    return n;
}

Position makeMove(const Position& p, const Move& m) {
    Position q = p;
    // Square and type are set before the list is closed up, because m.piece indexes the old order.
    // If man 2 is captured by man 3, the mover ends up as element 2.
    q.square[m.piece] = m.to;
    if (m.promotion != KING) q.type[m.piece] = m.promotion;
    if (m.captured >= 0) {
        for (int j = m.captured; j + 1 < q.men; ++j) {
            q.type[j] = q.type[j + 1];
            q.colour[j] = q.colour[j + 1];
            q.square[j] = q.square[j + 1];
        }
        --q.men;
    }
    q.side ^= 1;
    q.ep = NO_SQUARE;
    return q;
}

int predecessors(const Position& p, Position* out, int maxOut) {
    const uint64_t occ = p.occupied();
    const int mover = p.side ^ 1;
    int n = 0;
    auto add = [&](int i, int from) {
        // Further predecessors are dropped silently once out is full, so a count equal to maxOut
        // may be incomplete.
        if (n == maxOut) return;
        Position q = p;
        q.side = mover;
        q.ep = NO_SQUARE;
        q.square[i] = static_cast<uint8_t>(from);
        // Rejects positions where the side now to move could already take the enemy king. If p
        // itself passes isLegalPlacement(), the move from q back to p is legal, as it leaves the
        // mover's king unattacked.
        if (isLegalPlacement(q)) out[n++] = q;
    };
    for (int i = 0; i < p.men; ++i) {
        if (p.colour[i] != mover) continue;
        const int at = p.square[i];
        switch (p.type[i]) {
            case KING:
            case KNIGHT: {
                // Only empty squares qualify as origins; the occupancy is the same before and
                // after apart from the moving man.
                uint64_t set = (p.type[i] == KING ? tables.king[at] : tables.knight[at]) & ~occ;
                for (; set; set &= set - 1) add(i, __builtin_ctzll(set));
                break;
            }
            case PAWN: {
                const int dr = mover == WHITE ? 1 : -1;
                const int one = at - 8 * dr;
                // A pawn cannot have come from the first or last rank, and a man on the square
                // behind blocks the single and the double step alike.
                if (rankOf(one) == 0 || rankOf(one) == 7 || (occ >> one & 1)) break;
                add(i, one);
                // A white pawn on a4 (24) may have come from a3 (16) or, with a3 empty, from a2
                // (8).
                if (rankOf(at) == (mover == WHITE ? 3 : 4) && !(occ >> (one - 8 * dr) & 1)) add(i, one - 8 * dr);
                break;
            }
            default: {
                const bool rook = p.type[i] == ROOK || p.type[i] == QUEEN;
                const bool bishop = p.type[i] == BISHOP || p.type[i] == QUEEN;
                for (int d = 0; d < 8; ++d) {
                    if ((d < 4 && !rook) || (d >= 4 && !bishop)) continue;
                    const Step s = d < 4 ? ROOK_STEPS[d] : BISHOP_STEPS[d - 4];
                    for (int from = stepped(at, s); from != NO_SQUARE && !(occ >> from & 1); from = stepped(from, s))
                        add(i, from);
                }
            }
        }
    }
    return n;
}

}  // namespace varnek::tablebase
