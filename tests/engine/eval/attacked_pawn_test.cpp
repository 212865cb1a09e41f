// The safety of an attacked pawn decides most unguarded pawns without the exchange evaluation.
// Here it must agree with the exchange played out (seeOfSquare) on every attacked pawn of
// positions from random games and random set-ups rich in sliders, where pieces stand behind
// one another on files, ranks and diagonals.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/eval/attacked_pawn.h"
#include "engine/eval/eval_tables.h"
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

// A pawn on its seventh rank with the square in front empty: the promotion's exchange value, with
// its two shortcuts, against the exchange played out, on the same positions.
struct PromotionCounts {
    int promotions = 0;
    int free = 0;  // no enemy piece attacks front
    int lost = 0;  // the enemy takes the queen and nothing takes back
};

template <int Colour>
void checkPromotionsOf(const CVBoard& b, const std::string& fen, PromotionCounts& counts) {
    const uint8_t pawn = Colour == WHITE ? WP : BP, queen = Colour == WHITE ? WQ : BQ;
    const int forward = Colour == WHITE ? 1 : -1;
    for (int s = 0; s < 128; ++s) {
        if (!onBoard(s) || b.pieceAt[s] != pawn || relativeRank(s, Colour) != 6 || b.pieceAt[s + forward] != EMPTY) continue;
        ++counts.promotions;
        const int front = s + forward;
        const int exchange = b.see(Move{uint8_t(s), queen, uint8_t(front), uint8_t(PROMOTION | EMPTY)});
        if (b.attacksBy(Colour ^ 1)[front] == 0) ++counts.free;
        if (exchange == -pieceValue(PAWN)) ++counts.lost;
        ASSERT_EQ(promotionExchange<Colour>(b, s, front), exchange) << fen << " pawn on square " << s;
    }
}

TEST(AttackedPawn, PromotionExchangeAgreesWithTheExchangePlayedOut) {
    EvalPosition pos;
    PromotionCounts counts;
    for (const std::string& fen : positions()) {
        pos.set(fen);
        checkPromotionsOf<WHITE>(pos.board, fen, counts);
        checkPromotionsOf<BLACK>(pos.board, fen, counts);
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(counts.promotions, 2000 / SCALE);
    EXPECT_GT(counts.free, 200 / SCALE);
    EXPECT_GT(counts.lost, 200 / SCALE);
}

// Promotions on b8 by hand: rooks behind the pawn on its file (either side's, joining through b7)
// and a queen behind the enemy's capturer; the exchange values as the swap list scores them.
TEST(AttackedPawn, PromotionWithPiecesBehind) {
    struct Case {
        const char* fen;
        int value;
    } cases[] = {
        {"4k3/1P6/8/8/8/8/8/1r2K3 w - - 0 1", -100},   // the b1 rook takes through b7
        {"4k3/1P6/8/8/8/8/8/1R2K3 w - - 0 1", 951},    // nothing takes
        {"r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", -100},    // ...Rxb8, nothing takes back
        {"r3k3/1P6/8/8/8/8/8/1R2K3 w - - 0 1", 495},   // ...Rxb8 Rxb8 through b7
        {"4k3/1Pb5/8/4Q3/8/8/8/4K3 w - - 0 1", 240},   // ...Bxb8 Qxb8 from behind the bishop
        {"4k3/1Pb5/8/8/8/8/8/4K2Q w - - 0 1", -100},   // the h1 queen is not behind it
    };
    const int b7 = makeSquare(1, 6), b8 = makeSquare(1, 7);
    EvalPosition pos;
    for (const Case& c : cases) {
        pos.set(c.fen);
        const int exchange = pos.board.see(Move{uint8_t(b7), WQ, uint8_t(b8), uint8_t(PROMOTION | EMPTY)});
        EXPECT_EQ(exchange, c.value) << c.fen;
        EXPECT_EQ(promotionExchange<WHITE>(pos.board, b7, b8), exchange) << c.fen;
    }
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
