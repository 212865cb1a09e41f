// The score of a king's retreat out of check against a slow count: every line from the square
// walked square by square to its end, and at each square we do not cover the enemy sliders that
// reach it counted one by one. Over every square a king could step to in positions from games,
// positions rich in checks and scattered endgame material with several sliders, and with rooks
// but no queens.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/board/king_retreat.h"
#include "tests/support/position_samples.h"
#include "tests/support/random_fen.h"

namespace varnek::test {
namespace {

std::string squareName(int sq) { return {char('a' + fileOf(sq)), char('1' + rankOf(sq))}; }

int bits(unsigned mask) {
    int n = 0;
    for (; mask; mask &= mask - 1) ++n;
    return n;
}

// The retreat score of our king stepping to t (side to move's king), counted the slow way.
int slowRetreatScore(const CVBoard& b, int t) {
    const int us = b.sideToMove, them = us ^ 1;
    const int k = b.kingSquare[us];
    const uint16_t* own = b.attacksBy(us);
    const uint16_t* enemy = b.attacksBy(them);
    const unsigned queens = b.typeMask[them * 8 | QUEEN];
    int n = 0;
    for (int step : kingSteps) {
        const bool diagonal = step == 15 || step == -15 || step == 17 || step == -17;
        const unsigned sliders = queens | b.typeMask[them * 8 | (diagonal ? BISHOP : ROOK)];
        for (int sq = t + step; onBoard(sq); sq += step) {
            if (b.pieceAt[sq] != EMPTY && sq != k) break;
            if (own[sq] != 0) continue;
            for (int slot = 0; slot < 16; ++slot)
                if ((enemy[sq] >> slot & 1) && (sliders >> slot & 1)) ++n;
        }
    }
    for (int jump : knightSteps)
        if (onBoard(t + jump)) n += bits(enemy[t + jump] & b.typeMask[them * 8 | KNIGHT]);
    return 1 - n % RETREAT_CHANCES_WRAP;
}

// The squares the evasion generator scores as retreats: empty, next to the king, not attacked,
// and not on the line of a slider behind the king.
std::vector<int> retreatSquares(const CVBoard& b) {
    const int us = b.sideToMove;
    const int k = b.kingSquare[us];
    std::vector<int> squares;
    for (int s : kingSteps) {
        const int t = k + s;
        if (!onBoard(t) || b.pieceAt[t] != EMPTY || b.attacksBy(us ^ 1)[t] != 0) continue;
        if (us == WHITE ? b.blackSliderAlong(k, -s) : b.whiteSliderAlong(k, -s)) continue;
        squares.push_back(t);
    }
    return squares;
}

std::vector<std::string> positions() {
    std::vector<std::string> fens;
    for (const RefPosition& p : samplePositions(SANITIZED_BUILD ? 500 : 3000, 4417)) fens.push_back(p.fen());
    std::mt19937 rng(4417);
    appendRandomGamePositions(rng, SANITIZED_BUILD ? 10 : 40, 120, fens);
    for (int i = 0; i < (SANITIZED_BUILD ? 500 : 4000); ++i)
        fens.push_back(randomFen(rng, {i % 4, 1 + i % 5, i % 3 == 0 ? "QQRB" : "RRBBQN", false}));
    // Rooks without queens, alone or with knights and bishops: the rooks' own count.
    for (int i = 0; i < (SANITIZED_BUILD ? 500 : 4000); ++i)
        fens.push_back(randomFen(rng, {i % 5, 1 + i % 4, i % 2 == 0 ? "R" : "RRNB", false}));
    return fens;
}

TEST(KingRetreat, ScoreMatchesSlowCountOverEveryLine) {
    CVBoard board(WORK_BOARD_PAWN_SUMMARIES);
    int compared = 0, withChances = 0;
    for (const std::string& fen : positions()) {
        setUpBoard(board, fen);
        for (int t : retreatSquares(board)) {
            const int fast = board.sideToMove == WHITE ? kingRetreatScore<WHITE>(board, t)
                                                        : kingRetreatScore<BLACK>(board, t);
            const int slow = slowRetreatScore(board, t);
            ASSERT_EQ(fast, slow) << fen << " king to " << squareName(t);
            ++compared;
            if (slow != 1) ++withChances;
        }
    }
    // Enough retreats, and enough of them with checking chances, to mean something (the sanitizer
    // build takes fewer positions).
    EXPECT_GT(compared, SANITIZED_BUILD ? 5000 : 20000);
    EXPECT_GT(withChances, SANITIZED_BUILD ? 1500 : 5000);
}

}  // namespace
}  // namespace varnek::test
