// How safe a square is for a king that steps out of check: the score the evasion list gives a
// quiet king move, from the enemy's chances to check the king there again.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>

#include "engine/board/side.h"

namespace varnek {

// The score is 1 minus the checking chances around the square, counted modulo this.
inline constexpr int RETREAT_CHANCES_WRAP = 8;

// How many squares the walks along the four straight lines from t may take, in the order of
// rookSteps: up, left, right, down.
struct LineReach {
    int reach[4];
};

// How far along the straight lines from t the rooks can reach at most, never past the edge. A
// rook on d files and e ranks from t (signed) crosses the line up the file only on its own rank,
// e squares away, and likewise the other three lines; beyond that no square of the line is
// attacked by a rook, so the walk may stop there. A rook on the line itself ends the walk on its
// own square when it stands ahead; behind t it reaches nothing beyond t, as t is not attacked and
// no slider aims at the king along that line.
inline LineReach rookReach(const CVBoard& b, int t, unsigned rooks, int firstSlot) {
    LineReach r{{0, 0, 0, 0}};
    for (; rooks; rooks &= rooks - 1) {
        const int x = b.pieces[std::countr_zero(rooks) + firstSlot].square;
        const int d = fileOf(x) - fileOf(t), e = rankOf(x) - rankOf(t);
        r.reach[0] = std::max(r.reach[0], e);
        r.reach[1] = std::max(r.reach[1], -d);
        r.reach[2] = std::max(r.reach[2], d);
        r.reach[3] = std::max(r.reach[3], -e);
    }
    return r;
}

// The enemy's chances to check our king again on t, a square next to it that is not attacked and
// not on the line of an enemy slider behind the king: its sliders that reach a square on a line
// from t which we do not cover, and its knights that reach a knight jump from t. 1 without any,
// lower with more. A line from t runs over empty squares, and the square our king leaves, up to
// the first piece or the edge.
template <int Us>
int kingRetreatScore(const CVBoard& b, int t) {
    using S = Side<Us>;
    const uint16_t* own = S::ownAttacks(b);
    const uint16_t* enemy = S::enemyAttacks(b);
    int n = 0;
    // Over the lines of one kind to their ends.
    auto countLines = [&](const int* steps, unsigned sliders) {
        for (int i = 0; i < 4; ++i)
            for (int sq = t + steps[i]; onBoard(sq) && (b.pieceAt[sq] == EMPTY || b.pieceAt[sq] == S::king);
                 sq += steps[i])
                if (own[sq] == 0) n += popCount16(enemy[sq] & sliders);
    };
    // Over the straight lines, at most `limit` squares along each.
    auto countReach = [&](const LineReach& limit, unsigned sliders) {
        for (int i = 0; i < 4; ++i) {
            int reach = limit.reach[i];
            for (int sq = t + rookSteps[i]; reach > 0 && (b.pieceAt[sq] == EMPTY || b.pieceAt[sq] == S::king);
                 sq += rookSteps[i], --reach)
                if (own[sq] == 0) n += popCount16(enemy[sq] & sliders);
        }
    };
    const unsigned queens = b.typeMask[S::enemy(QUEEN)], rooks = b.typeMask[S::enemy(ROOK)];
    if (const unsigned sliders = b.typeMask[S::enemy(BISHOP)] | queens) countLines(bishopSteps, sliders);
    // With rooks alone on the straight lines the walks stop where no rook can reach any more,
    // which in an endgame spares most of them.
    if (queens)
        countLines(rookSteps, rooks | queens);
    else if (rooks)
        countReach(rookReach(b, t, rooks, S::enemySlots), rooks);
    if (const unsigned knights = b.typeMask[S::enemy(KNIGHT)])
        for (int j : knightSteps)
            if (onBoard(t + j)) n += popCount16(enemy[t + j] & knights);
    return 1 - n % RETREAT_CHANCES_WRAP;
}

}  // namespace varnek
