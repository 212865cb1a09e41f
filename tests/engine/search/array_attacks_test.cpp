// The array attack tests of the mate-in-one search. After one piece leaves a square, a square
// the other colour did not attack before can only come under attack along the line through the
// vacated square: anyAfterVacating must then agree with the full test on every square and ray.
// Checked for every relocation of every piece (not only legal moves) onto a square it could
// stand on, with the king and random squares as the targets. Likewise anyAfterMoving, when the
// piece that moves belongs to the attacker, for the squares around the enemy king, with and
// without that king lifted off the array; and throughLiftedKing against the walk through the
// lifted king whenever the attacker did not reach the king before.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/search/array_attacks.h"
#include "tests/support/random_fen.h"

namespace varnek::test {
namespace {

std::vector<std::string> samplePositions() {
    std::mt19937 rng(31);
    std::vector<std::string> fens;
    appendRandomGamePositions(rng, 25, 120, fens);
    for (int i = 0; i < 1500; ++i) fens.push_back(randomFen(rng, {4, 5, "QRRBBN", i % 2 == 0}));
    return fens;
}

// Every square of the board (0x88 numbering).
std::vector<int> allSquares() {
    std::vector<int> squares;
    for (int sq = 0; sq < 128; ++sq)
        if (onBoard(sq)) squares.push_back(sq);
    return squares;
}

// Relocates each piece of the colour that is not Attacker to every square it could stand on and
// compares the two tests on `target` whenever the attacker did not reach it before. Answers the
// number of comparisons.
template <int Attacker>
int compareAround(CVBoard& b, int target, const std::string& fen) {
    using Attacks = ArrayAttacks<Attacker>;
    uint8_t* a = b.pieceAt;
    if (Attacks::any(a, target)) return 0;
    const int mover = Attacker ^ 1;
    int compared = 0;
    for (int from : allSquares()) {
        const uint8_t code = a[from];
        if (code == EMPTY || colourOf(code) != mover || from == target) continue;
        for (int to : allSquares()) {
            const uint8_t there = a[to];
            if (to == from || (there != EMPTY && (colourOf(there) == mover || typeOf(there) == KING))) continue;
            a[to] = code;
            a[from] = EMPTY;
            const bool full = Attacks::any(a, target);
            const bool fast = Attacks::anyAfterVacating(a, target, from);
            a[from] = code;
            a[to] = there;
            ++compared;
            if (full != fast) {
                ADD_FAILURE() << fen << ": piece " << int(code) << " from " << from << " to " << to << ", target " << target
                              << ": full " << full << ", after vacating " << fast;
                return compared;
            }
        }
    }
    return compared;
}

TEST(ArrayAttacks, AttackAfterVacatingMatchesTheFullTest) {
    std::mt19937 rng(32);
    const std::vector<int> squares = allSquares();
    CVBoard b;
    long compared = 0;
    for (const std::string& fen : samplePositions()) {
        b.setFen(fen.c_str());
        for (int colour : {WHITE, BLACK}) {
            const int targets[3] = {b.kingSquare[colour], squares[rng() % 64], squares[rng() % 64]};
            for (int target : targets)
                compared += colour == WHITE ? compareAround<BLACK>(b, target, fen) : compareAround<WHITE>(b, target, fen);
        }
        if (HasFailure()) return;
    }
    EXPECT_GT(compared, 1000000);
}

// Relocates each piece of Attacker to every square it could stand on and compares the tests on
// the squares around the enemy king, with the king on the array and lifted: anyAfterMoving on
// the squares the attacker did not reach before, anyAfterMove (which reads the board's attack
// masks of the position before the relocation) on all of them. Answers the number of
// comparisons.
template <int Attacker>
int compareAroundKing(CVBoard& b, const std::string& fen) {
    using Attacks = ArrayAttacks<Attacker>;
    uint8_t* a = b.pieceAt;
    const int k = b.kingSquare[Attacker ^ 1];
    int compared = 0;
    for (bool lift : {false, true}) {
        const uint8_t kingCode = a[k];
        if (lift) a[k] = EMPTY;
        std::vector<int> around, targets;  // targets: not attacked before
        for (int d : kingSteps)
            if (onBoard(k + d)) {
                around.push_back(k + d);
                if (!Attacks::any(a, k + d)) targets.push_back(k + d);
            }
        const uint16_t* masks = b.attacksBy(Attacker);
        for (int from : allSquares()) {
            const uint8_t code = a[from];
            if (code == EMPTY || colourOf(code) != Attacker) continue;
            for (int to : allSquares()) {
                const uint8_t there = a[to];
                if (to == from || to == k || (there != EMPTY && (colourOf(there) == Attacker || typeOf(there) == KING)))
                    continue;
                a[to] = code;
                a[from] = EMPTY;
                for (int target : targets) {
                    const bool full = Attacks::any(a, target);
                    const bool fast = Attacks::anyAfterMoving(a, target, from, to) || (lift && Attacks::anyAfterVacating(a, target, k));
                    ++compared;
                    if (full != fast) {
                        ADD_FAILURE() << fen << ": piece " << int(code) << " from " << from << " to " << to << ", target "
                                      << target << (lift ? " (king lifted)" : "") << ": full " << full << ", after moving " << fast;
                        a[from] = code;
                        a[to] = there;
                        a[k] = kingCode;
                        return compared;
                    }
                }
                for (int target : around) {
                    const bool full = Attacks::any(a, target);
                    const bool fromMasks = Attacks::anyAfterMove(b, a, masks[target], target, from, to) ||
                                           (lift && Attacks::anyAfterVacating(a, target, k));
                    ++compared;
                    if (full != fromMasks) {
                        ADD_FAILURE() << fen << ": piece " << int(code) << " from " << from << " to " << to << ", target "
                                      << target << (lift ? " (king lifted)" : "") << ": full " << full
                                      << ", from the masks " << fromMasks;
                        a[from] = code;
                        a[to] = there;
                        a[k] = kingCode;
                        return compared;
                    }
                    // Through the lifted king, when nothing of Attacker's reached it before.
                    if (lift && masks[k] == 0 &&
                        Attacks::anyAfterVacating(a, target, k) != Attacks::throughLiftedKing(a, target, k, from, to)) {
                        ADD_FAILURE() << fen << ": piece " << int(code) << " from " << from << " to " << to << ", target "
                                      << target << ": through the lifted king " << Attacks::anyAfterVacating(a, target, k)
                                      << ", along the lines of the move " << Attacks::throughLiftedKing(a, target, k, from, to);
                        a[from] = code;
                        a[to] = there;
                        a[k] = kingCode;
                        return compared;
                    }
                }
                a[from] = code;
                a[to] = there;
            }
        }
        a[k] = kingCode;
    }
    return compared;
}

TEST(ArrayAttacks, AttackAfterMovingMatchesTheFullTest) {
    CVBoard b;
    long compared = 0;
    for (const std::string& fen : samplePositions()) {
        b.setFen(fen.c_str());
        compared += compareAroundKing<WHITE>(b, fen) + compareAroundKing<BLACK>(b, fen);
        if (HasFailure()) return;
    }
    EXPECT_GT(compared, 1000000);
}

// The knight-check screen of the mate-in-one test: for every knight square and king square, a
// knight that reaches one of the king's knight-check squares (found by walking the jumps on the
// board) passes the screen, and the screen passes exactly the two-jump differences.
TEST(ArrayAttacks, TwoKnightJumpScreenPassesEveryKnightThatReachesACheckSquare) {
    int reaching = 0;
    for (int n : allSquares())
        for (int k : allSquares()) {
            if (n == k) continue;
            bool walk = false;
            for (int j : knightSteps)
                for (int j2 : knightSteps)
                    if (onBoard(k + j) && n + j2 == k + j) walk = true;
            if (walk) {
                ++reaching;
                ASSERT_TRUE(withinTwoKnightJumps(n - k)) << "knight " << n << ", king " << k;
            }
        }
    EXPECT_GT(reaching, 1000);
    for (int d = -119; d <= 119; ++d) {
        bool twoJumps = false;
        for (int j1 : knightSteps)
            for (int j2 : knightSteps) twoJumps = twoJumps || (j1 + j2 == d && d != 0);
        EXPECT_EQ(withinTwoKnightJumps(d), twoJumps) << d;
    }
}

// The pawn-check screen of the mate-in-one test against a walk over the squares a pawn check
// starts from, for both colours and every king square, on the sample positions and after every
// legal move of them (the pawn sets as make keeps them).
template <int Colour>
bool pawnCheckSourceWalk(const uint8_t* a, int k) {
    using Attacks = ArrayAttacks<Colour>;
    using S = Side<Colour>;
    auto pawnOn = [&](int sq) { return onBoard(sq) && a[sq] == S::pawn; };
    for (int p : Attacks::pawnFrom) {
        const int t = k + p;
        if (!onBoard(t)) continue;
        if (pawnOn(t - S::push) || pawnOn(t - 2 * S::push) || pawnOn(t + Attacks::pawnFrom[0]) ||
            pawnOn(t + Attacks::pawnFrom[1]))
            return true;
    }
    return false;
}

int comparePawnCheckSources(const CVBoard& b, const std::string& fen) {
    int near = 0;
    for (int k : allSquares()) {
        const bool walkW = pawnCheckSourceWalk<WHITE>(b.pieceAt, k), walkB = pawnCheckSourceWalk<BLACK>(b.pieceAt, k);
        const bool fastW = (b.list->pawnSummary.pawnBits[WHITE] & ArrayAttacks<WHITE>::nearPawnSources(k)) != 0;
        const bool fastB = (b.list->pawnSummary.pawnBits[BLACK] & ArrayAttacks<BLACK>::nearPawnSources(k)) != 0;
        EXPECT_EQ(fastW, walkW) << fen << ", White, king square " << k;
        EXPECT_EQ(fastB, walkB) << fen << ", Black, king square " << k;
        near += walkW + walkB;
    }
    return near;
}

TEST(ArrayAttacks, PawnCheckSourceScreenMatchesTheWalk) {
    CVBoard b;
    long near = 0;
    for (const std::string& fen : samplePositions()) {
        b.setFen(fen.c_str());
        near += comparePawnCheckSources(b, fen);
        b.prepareMoves(false);
        std::vector<Move> moves;
        for (Move m = b.getNextMove(); m.isValid(); m = b.getNextMove()) moves.push_back(m);
        for (Move m : moves) {
            b.makeMove(m);
            near += comparePawnCheckSources(b, fen);
            b.unmakeMove();
        }
        if (HasFailure()) return;
    }
    EXPECT_GT(near, 100000);
}

}  // namespace
}  // namespace varnek::test
