// Check evasions in the positions where they are easy to get wrong, and their classification.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/board/move_text.h"
#include "tests/support/position_samples.h"

namespace varnek::test {
namespace {

class Evasions : public ::testing::Test {
protected:
    // The evasion list as coordinate texts, sorted for comparison.
    std::set<std::string> evasions(const char* fen, bool capturesOnly = false) {
        setUpBoard(board, fen);
        EXPECT_TRUE(board.list->inCheck) << fen;
        board.prepareMoves(capturesOnly);
        std::set<std::string> out;
        for (Move m = board.getNextMove(); onBoard(m.from); m = board.getNextMove()) out.insert(moveText(m));
        return out;
    }
    bool leavesKingAttacked(Move m) {
        board.makeMove(m);
        const bool attacked = board.attacksBy(board.sideToMove)[board.kingSquare[board.opponent]] != 0;
        board.unmakeMove();
        return attacked;
    }
    CVBoard board;
};

using Texts = std::set<std::string>;

TEST_F(Evasions, DoubleCheckLeavesOnlyKingMovesIncludingTakingTheCheckerBesideIt) {
    // Rook e2 and bishop b4 both check; the queen could take the rook and the knight could block,
    // but neither helps against two checkers.
    EXPECT_EQ(evasions("4k3/8/8/8/1b6/8/4r2Q/1N2K3 w - - 0 1"), (Texts{"e1e2", "e1d1", "e1f1"}));
    EXPECT_EQ(board.list->kingEvasions, 3);
}

TEST_F(Evasions, KingMayNotStepBackAlongTheCheckingLine) {
    // f1 and d3 look unattacked in the masks, which stop at the king.
    EXPECT_EQ(evasions("4k3/8/8/8/8/8/8/r3K3 w - - 0 1"), (Texts{"e1d2", "e1e2", "e1f2"}));
    EXPECT_EQ(evasions("4k3/7b/8/8/4K3/8/8/8 w - - 0 1"), (Texts{"e4d4", "e4d5", "e4e3", "e4e5", "e4f3", "e4f4"}));
    // The same for Black, checked by a queen.
    EXPECT_EQ(evasions("8/8/8/4k3/8/8/8/4Q1K1 b - - 0 1"), (Texts{"e5d4", "e5d5", "e5d6", "e5f4", "e5f5", "e5f6"}));
}

TEST_F(Evasions, PinnedPiecesNeitherTakeTheCheckerNorBlock) {
    // The d2 knight is pinned by the b4 bishop: it may not take the e4 rook; the a3 rook blocks.
    EXPECT_EQ(evasions("4k3/8/8/8/1b2r3/R7/3N4/4K3 w - - 0 1"), (Texts{"e1d1", "e1f1", "e1f2", "a3e3"}));
    // Black: the d7 pawn, pinned along the seventh rank, may not block the b4 bishop on d6; f8
    // lies behind the king on the bishop's line.
    EXPECT_EQ(evasions("8/R2pk3/8/8/1B6/8/8/7K b - - 0 1"), (Texts{"e7d8", "e7e8", "e7e6", "e7f6", "e7f7"}));
}

TEST_F(Evasions, PawnThatJustDoubleSteppedIsTakenEnPassant) {
    const Texts list = evasions("4k3/8/8/3pP3/4K3/8/8/8 w - d6 0 1");
    EXPECT_TRUE(list.count("e5d6")) << "the e.p. capture";
    EXPECT_TRUE(list.count("e4d5")) << "the king takes the checker";
    const Texts black = evasions("8/8/8/4k3/3Pp3/8/8/4K3 b - d3 0 1");
    EXPECT_TRUE(black.count("e4d3"));
    EXPECT_TRUE(black.count("e5d4"));
}

// The list adds en-passant captures without a pin or block test, so in these positions it holds
// an e.p. capture that is in fact illegal; the search's make-and-test filter drops it.
TEST_F(Evasions, EnPassantCapturesAreListedWithoutAPinOrBlockTest) {
    struct Case {
        const char* fen;
        const char* move;
    };
    const Case cases[] = {
        // The bishop's check (d8-h4) does not run through e6.
        {"3b3k/8/8/3Pp3/7K/8/8/8 w - e6 0 1", "d5e6"},
        // The capturing pawn is pinned on the d-file by the d8 rook.
        {"3r4/8/8/2pP4/3K4/8/8/7k w - c6 0 1", "d5c6"},
    };
    for (const Case& c : cases) {
        const Texts list = evasions(c.fen);
        ASSERT_TRUE(list.count(c.move)) << c.fen;
        board.prepareMoves(false);
        for (Move m = board.getNextMove(); onBoard(m.from); m = board.getNextMove())
            if (moveText(m) == c.move) {
                EXPECT_TRUE(leavesKingAttacked(m)) << c.fen;
            }
    }
}

TEST_F(Evasions, CapturesOnlyCountsQuietKingMovesWithoutListingThem) {
    EXPECT_EQ(evasions("4k3/8/8/8/1b2r3/R7/3N4/4K3 w - - 0 1", true), Texts{});
    EXPECT_EQ(board.list->kingEvasions, 3);
    EXPECT_EQ(board.list->evasionCount, 0);
}

TEST_F(Evasions, BlockByPromotion) {
    // The a8 rook checks along the eighth rank; c7-c8 blocks by promoting.
    EXPECT_EQ(evasions("r6K/2P5/8/8/8/8/8/k7 w - - 0 1"), (Texts{"c7c8Q", "c7c8R", "c7c8B", "c7c8N", "h8g7", "h8h7"}));
    EXPECT_EQ(evasions("r6K/2P5/8/8/8/8/8/k7 w - - 0 1", true), (Texts{"c7c8Q", "c7c8N"}));
    EXPECT_EQ(board.list->kingEvasions, 2);
    // Black, checked along the first rank.
    EXPECT_EQ(evasions("K7/8/8/8/8/8/5p2/R6k b - - 0 1", true), (Texts{"f2f1Q", "f2f1N"}));
}

TEST_F(Evasions, CaptureOfTheCheckerByAPawnOnItsSeventhRankPromotes) {
    const Texts list = evasions("2r4K/1P6/8/8/8/8/8/k7 w - - 0 1");
    for (const char* m : {"b7c8Q", "b7c8R", "b7c8B", "b7c8N"}) EXPECT_TRUE(list.count(m)) << m;
    EXPECT_EQ(evasions("2r4K/1P6/8/8/8/8/8/k7 w - - 0 1", true), (Texts{"b7c8Q", "b7c8N"}));
}

// Scores and classification: taking the checking queen wins material and is good; king retreats,
// scored by the checking chances around their square, are neutral and reported as 0.
TEST_F(Evasions, ClassificationCountsGoodAndNeutralMoves) {
    setUpBoard(board, "4k3/8/8/8/8/1Np5/3q4/4K3 w - - 0 1");  // Nxd2 cxd2 Kxd2: queen and pawn for knight
    ASSERT_TRUE(board.list->inCheck);
    board.prepareMoves(false);
    Score score = 0;
    const Move first = board.getNextMove(score);
    EXPECT_EQ(moveText(first), "b3d2");
    EXPECT_EQ(score, 1051 - 340 + 100);
    EXPECT_EQ(board.list->goodEvasions, 1);
    std::vector<Score> rest;
    for (Move m = board.getNextMove(score); onBoard(m.from); m = board.getNextMove(score)) rest.push_back(score);
    EXPECT_EQ(board.list->neutralEvasions, static_cast<int>(std::count(rest.begin(), rest.end(), 0)));

    // Only king retreats, all within the neutral band: none good, all neutral, all reported 0.
    setUpBoard(board, "4k3/8/8/8/8/8/8/r3K3 w - - 0 1");
    board.prepareMoves(false);
    EXPECT_EQ(board.list->goodEvasions, 0);
    EXPECT_EQ(board.list->neutralEvasions, 3);
    for (Move m = board.getNextMove(score); onBoard(m.from); m = board.getNextMove(score)) EXPECT_EQ(score, 0);
}

TEST_F(Evasions, MateLeavesAnEmptyList) {
    EXPECT_EQ(evasions("R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1"), Texts{});
    EXPECT_EQ(board.list->evasionCount, 0);
    EXPECT_FALSE(board.isStalemate());
}

}  // namespace
}  // namespace varnek::test
