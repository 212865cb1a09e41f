// The evaluation driver: drawn material, the endgame recognizers, the caches, the fade, the
// opposite-bishop scaling and the side-to-move wrapper.
#include <gtest/gtest.h>

#include <string>

#include "engine/eval/eval_caches.h"
#include "tests/support/eval_position.h"

namespace varnek::test {
namespace {

class Evaluate : public ::testing::Test {
protected:
    // The whole evaluation with a trace; the records stay in the evaluator for the checks.
    int evaluate(const std::string& fen) {
        position.set(fen);
        trace = EvalTrace{};
        position.eval.trace = &trace;
        return position.eval.evaluate(-MATE, MATE - 1);
    }
    EvalPosition position;
    EvalTrace trace;
};

TEST_F(Evaluate, DrawnPositionsScoreZero) {
    struct Case {
        const char* fen;
        const char* why;
    } cases[] = {
        {"8/8/3k4/8/8/4K3/8/8 w - - 0 1", "bare kings"},
        {"8/8/3k4/8/8/4K3/8/6N1 w - - 0 1", "lone knight"},
        {"8/8/3k4/8/8/4K3/8/5NN1 b - - 0 1", "two knights"},
        {"8/8/3k4/8/8/4K3/8/5B2 w - - 0 1", "lone bishop"},
        {"8/8/3k1b2/8/8/4K3/8/5B2 w - - 0 1", "bishop against bishop"},
        {"8/8/3k1b2/8/8/4K3/8/4B3 w - - 0 1", "bishops of opposite colours, no pawns"},
        {"8/8/3k1n2/8/8/4K3/8/5B2 w - - 0 1", "bishop against knight"},
        {"8/8/3k1b2/8/8/4K3/8/5N2 b - - 0 1", "knight against bishop"},
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "stalemate with few pieces"},
        {"1k6/8/8/8/8/8/P7/2B1K3 w - - 0 1", "dark bishop, a-pawn, king in the corner"},
        {"1k6/8/8/8/8/8/P7/2B1K3 b - - 0 1", "the same with Black to move"},
        {"k7/8/8/8/8/8/P7/4K3 w - - 0 1", "rook pawn, defending king in the corner"},
    };
    for (const Case& c : cases) EXPECT_EQ(evaluate(c.fen), 0) << c.why << ": " << c.fen;
    EXPECT_TRUE(trace.whiteCannotWin && trace.blackCannotWin);
    EXPECT_NE(evaluate("8/1k6/8/8/8/8/7P/4K3 b - - 0 1"), 0) << "the h-pawn's corner is far from the king";
}

TEST_F(Evaluate, WrongBishopHoldsOnlyWhenTheDefenderArrivesInTime) {
    // Black's light bishop cannot cover the dark corner a1, but the a-pawn is passed: with Black
    // to move the defender must already stand next to the corner, and c2 is too far.
    const char* fen = "8/8/8/5k2/p7/3b4/2K4P/8 b - - 0 1";
    int score = evaluate(fen);
    EXPECT_EQ(position.eval.material.endgameType, 4);
    EXPECT_FALSE(trace.blackCannotWin);
    EXPECT_LT(score, 0);
    // With White to move the reach grows by one and the king on c2 is in time.
    evaluate("8/8/8/5k2/p7/3b4/2K4P/8 w - - 0 1");
    EXPECT_TRUE(trace.blackCannotWin);
}

TEST_F(Evaluate, CacheAnswersTheSecondTimeAndTheFadeAppliesOnTop) {
    position.eval.allocateCaches(1024, 1024);
    const char* fen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
    const int first = evaluate(fen);
    EXPECT_FALSE(trace.fromCache);
    position.eval.trace = &trace;
    trace = EvalTrace{};
    EXPECT_EQ(position.eval.evaluate(-MATE, MATE - 1), first);
    EXPECT_TRUE(trace.fromCache);

    position.board.state->halfmoveClock = 90;
    EXPECT_EQ(position.eval.evaluate(-MATE, MATE - 1), first * 10 / 20);
    position.board.state->halfmoveClock = 100;
    EXPECT_EQ(position.eval.evaluate(0, 1), 0);
}

TEST_F(Evaluate, FadeOfALargeScoreDoesNotOverflow) {
    position.eval.allocateCaches(1024, 1024);
    position.set("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    position.eval.evalCache->store(position.board.state->hashKey, EvalScore{2000});
    position.board.state->halfmoveClock = 81;
    EXPECT_EQ(position.eval.evaluate(-MATE, MATE - 1), 1900);
    position.eval.evalCache->store(position.board.state->hashKey, EvalScore{-31000});
    position.board.state->halfmoveClock = 81;
    EXPECT_EQ(position.eval.evaluate(-MATE, MATE - 1), -29450);
    // A clock past the fifty-move limit (the search plays on beyond it) gives 0, not a flipped sign.
    position.board.state->halfmoveClock = 107;
    EXPECT_EQ(position.eval.evaluate(-MATE, MATE - 1), 0);
}

TEST_F(Evaluate, OppositeBishopsScaleTowardADraw) {
    // Endgame, White a pawn up (balance 100) with king, bishop and two knights: n = 4, close
    // balance, so 80 percent is kept.
    const char* fen = "4k3/3nb1n1/8/8/4P3/8/3NBN2/4K3 w - - 0 1";
    int score = evaluate(fen);
    ASSERT_EQ(position.board.state->materialBalance, 100);
    ASSERT_LT(position.eval.material.materialPhase, 6);
    EXPECT_EQ(position.eval.oppositeBishops, 1);
    EXPECT_EQ(trace.bishopFactorPercent, 80);
    EXPECT_EQ(score, trace.afterDrawFlags * 80 / 100);
}

TEST_F(Evaluate, OppositeBishopFactorsByPiecesAndBalance) {
    // White (dark bishop f2) against Black (light bishop f7), White ahead on pawns: one pawn
    // (balance 100, close) or three (balance 300, beyond 200); n counts White's king and pieces.
    struct Case {
        const char* fen;
        int n, percent;
    } cases[] = {
        {"4k3/5b1p/8/8/8/8/PP3B2/4K3 w - - 0 1", 2, 45},
        {"4k3/5b1p/8/8/8/8/PPPP1B2/4K3 w - - 0 1", 2, 60},
        {"4k1n1/5b1p/8/8/8/8/PP3B2/4K1N1 w - - 0 1", 3, 65},
        {"4k1n1/5b1p/8/8/8/8/PPPP1B2/4K1N1 w - - 0 1", 3, 80},
        {"1n2k1n1/5b1p/8/8/8/8/PP3B2/1N2K1N1 w - - 0 1", 4, 80},
        {"1n2k1n1/5b1p/8/8/8/8/PPPP1B2/1N2K1N1 w - - 0 1", 4, 90},
        {"1n2k1n1/5b1p/2n5/8/8/2N5/PP3B2/1N2K1N1 w - - 0 1", 5, 90},
        {"1n2k1n1/5b1p/2n5/8/8/2N5/PPPP1B2/1N2K1N1 w - - 0 1", 5, 95},
    };
    for (const Case& c : cases) {
        const int score = evaluate(c.fen);
        ASSERT_EQ(position.eval.material.endgameType, 0) << c.fen;
        ASSERT_EQ(position.board.state->pieceCount[WHITE] - position.board.list->pawnSummary.pawnCount[WHITE], c.n);
        EXPECT_EQ(trace.bishopFactorPercent, c.percent) << c.fen;
        EXPECT_EQ(score, trace.afterDrawFlags * c.percent / 100) << c.fen;
    }
}

TEST_F(Evaluate, TheWindowDoesNotChangeTheResult) {
    const char* fens[] = {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                          "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", "4k3/8/8/8/8/8/4P3/4K3 b - - 0 1"};
    for (const char* fen : fens) {
        const int full = evaluate(fen);
        for (auto [alpha, beta] : {std::pair{0, 1}, std::pair{-50, 50}, std::pair{900, 1000}, std::pair{-31000, -30999}})
            EXPECT_EQ(position.eval.evaluate(alpha, beta), full) << fen;
    }
}

TEST_F(Evaluate, SideToMoveWrapperNegatesForBlack) {
    const int white = evaluate("4k3/8/8/8/8/8/4P3/4K3 b - - 0 1");
    EXPECT_EQ(evaluateForSideToMove(position.eval, -100, 100), -white);
    const int again = evaluate("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
    EXPECT_EQ(evaluateForSideToMove(position.eval, -100, 100), again);
}

TEST_F(Evaluate, StartPositionIsBalanced) {
    EXPECT_EQ(evaluate("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"), 0);
    EXPECT_EQ(trace.development, 0);
}

}  // namespace
}  // namespace varnek::test
