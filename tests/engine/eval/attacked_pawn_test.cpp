// The safety of an attacked pawn decides most unguarded pawns without the exchange evaluation.
// Here it must agree with the exchange played out (seeOfSquare) on every attacked pawn of
// positions from random games and random set-ups rich in sliders, where pieces stand behind
// one another on files, ranks and diagonals.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/eval/attacked_pawn.h"
#include "tests/support/eval_position.h"
#include "tests/support/random_fen.h"

namespace varnek::test {
namespace {

constexpr int SCALE = SANITIZED_BUILD ? 4 : 1;

std::vector<std::string> positions() {
    std::mt19937 rng(31415);
    std::vector<std::string> fens;
    appendRandomGamePositions(rng, 40 / SCALE, 160, fens);
    for (const char* kinds : {"R", "RQ", "BRQ", "NBRQ"}) {
        RandomMaterial sliders;
        sliders.maxPawns = 6;
        sliders.maxPieces = 4;
        sliders.pieceKinds = kinds;
        for (int i = 0; i < 3000 / SCALE; ++i) fens.push_back(randomFen(rng, sliders));
    }
    return fens;
}

struct Counts {
    int attacked = 0;
    int unguardedSafe = 0;  // saved only by a slider of its side behind the first capturer
};

template <int Colour>
void checkPawnsOf(const CVBoard& b, const std::string& fen, Counts& counts) {
    const uint8_t pawn = Colour == WHITE ? WP : BP;
    for (int s = 0; s < 128; ++s) {
        if (!onBoard(s) || b.pieceAt[s] != pawn || b.attacksBy(Colour ^ 1)[s] == 0) continue;
        ++counts.attacked;
        const bool exchangeSafe = b.seeOfSquare(s) == 0;
        if (exchangeSafe && b.attacksBy(Colour)[s] == 0) ++counts.unguardedSafe;
        ASSERT_EQ(attackedPawnIsSafe<Colour>(b, s), exchangeSafe) << fen << " pawn on square " << s;
    }
}

TEST(AttackedPawn, SafeExactlyWhenTheExchangeLosesNothing) {
    EvalPosition pos;
    Counts counts;
    for (const std::string& fen : positions()) {
        pos.set(fen);
        checkPawnsOf<WHITE>(pos.board, fen, counts);
        checkPawnsOf<BLACK>(pos.board, fen, counts);
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(counts.attacked, 10000 / SCALE);
    EXPECT_GT(counts.unguardedSafe, 100 / SCALE) << "unguarded pawns kept by a slider behind the capturer";
}

// The x-ray cases by hand: unguarded pawns on d5 that a slider behind the enemy's first capturer
// keeps, and the same with the slider off the line or a second capturer in front.
TEST(AttackedPawn, SliderBehindTheCapturer) {
    struct Case {
        const char* fen;
        bool safe;
    } cases[] = {
        {"4k3/8/8/3P3r/8/8/8/4K2R w - - 0 1", false},   // the h1 rook guards h5, not d5
        {"4k3/8/8/3P2rR/8/8/8/4K3 w - - 0 1", true},    // ...Rxd5 Rxd5
        {"4k3/8/8/3P1rrR/8/8/8/4K3 w - - 0 1", false},  // a second rook in front of h5
        {"4k1B1/8/4p3/3P4/8/8/8/4K3 w - - 0 1", true},  // ...exd5 Bxd5
        {"4k3/7B/4p3/3P4/8/8/8/4K3 w - - 0 1", false},  // h7 is not on the line
        {"4k1Q1/8/4p3/3P4/8/8/8/4K3 w - - 0 1", true},  // a queen behind the pawn
        {"4k1R1/8/4p3/3P4/8/8/8/4K3 w - - 0 1", false}, // a rook does not go diagonally
    };
    const int d5 = makeSquare(3, 4);
    EvalPosition pos;
    for (const Case& c : cases) {
        pos.set(c.fen);
        ASSERT_NE(pos.board.blackAttacks[d5], 0) << c.fen;
        ASSERT_EQ(pos.board.whiteAttacks[d5], 0) << c.fen;
        EXPECT_EQ(pos.board.seeOfSquare(d5) == 0, c.safe) << c.fen;
        EXPECT_EQ(attackedPawnIsSafe<WHITE>(pos.board, d5), c.safe) << c.fen;
    }
}

}  // namespace
}  // namespace varnek::test
