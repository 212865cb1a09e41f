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

// The checks of rooks alone (no queen) on the straight lines from t, a square next to our king
// that no enemy piece attacks and that lies on no enemy slider's line behind the king: each rook
// counts the squares of those lines it attacks that our walk from t gets to and that we do not
// cover. A rook off t's file and rank attacks two squares of t's lines at most, where its rank
// crosses t's file and its file crosses t's rank, so only those two are looked at, and the walk
// is made only to one the rook attacks. A rook on t's file or rank counts nothing: it does not
// reach t, so what it attacks of that line lies beyond a piece that ends our walk first (our king
// cannot be that piece: the rook would then check it along the line t lies on).
template <int Us>
int rookChecks(const CVBoard& b, int t, unsigned rooks, const uint16_t* own, const uint16_t* enemy) {
    using S = Side<Us>;
    auto open = [&](int sq) { return b.pieceAt[sq] == EMPTY || b.pieceAt[sq] == S::king; };
    auto walkReaches = [&](int sq, int step) {
        for (int s = t + step; open(s); s += step)
            if (s == sq) return true;
        return false;
    };
    int n = 0;
    for (; rooks; rooks &= rooks - 1) {
        const unsigned bit = rooks & (0u - rooks);
        const int x = b.pieces[std::countr_zero(rooks) + S::enemySlots].square;
        const int d = fileOf(x) - fileOf(t), e = rankOf(x) - rankOf(t);
        if (d == 0 || e == 0) continue;
        const int onFile = t + e, onRank = t + 16 * d;
        if ((enemy[onFile] & bit) && own[onFile] == 0 && walkReaches(onFile, e > 0 ? 1 : -1)) ++n;
        if ((enemy[onRank] & bit) && own[onRank] == 0 && walkReaches(onRank, d > 0 ? 16 : -16)) ++n;
    }
    return n;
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
    const unsigned queens = b.typeMask[S::enemy(QUEEN)], rooks = b.typeMask[S::enemy(ROOK)];
    if (const unsigned sliders = b.typeMask[S::enemy(BISHOP)] | queens) countLines(bishopSteps, sliders);
    // With rooks alone on the straight lines only the few squares they attack are looked at,
    // which in an endgame spares most of the walks.
    if (queens)
        countLines(rookSteps, rooks | queens);
    else if (rooks)
        n += rookChecks<Us>(b, t, rooks, own, enemy);
    if (const unsigned knights = b.typeMask[S::enemy(KNIGHT)])
        for (int j : knightSteps)
            if (onBoard(t + j)) n += popCount16(enemy[t + j] & knights);
    return 1 - n % RETREAT_CHANCES_WRAP;
}

}  // namespace varnek
