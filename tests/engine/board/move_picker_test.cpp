// The staged picker's order and its filtering of the hash move and the killer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/board/move_text.h"
#include "tests/support/position_samples.h"

namespace varnek::test {
namespace {

int sq(const char* name) { return makeSquare(name[0] - 'a', name[1] - '1'); }

Move quiet(const char* from, int piece, const char* to) { return Move{uint8_t(sq(from)), uint8_t(piece), uint8_t(sq(to)), EMPTY}; }
Move capture(const char* from, int piece, const char* to, int victim) {
    return Move{uint8_t(sq(from)), uint8_t(piece), uint8_t(sq(to)), uint8_t(CAPTURE | victim)};
}

class Picker : public ::testing::Test {
protected:
    // Texts of the moves handed out, with the score where it is not 0.
    std::vector<std::string> drain(bool capturesOnly, Move killer = NO_MOVE, Move hashMove = NO_MOVE) {
        board.list->killer = killer;
        board.prepareMoves(capturesOnly);
        board.list->hashMove = hashMove;
        std::vector<std::string> out;
        for (;;) {
            Score score = 0;
            const Move m = board.getNextMove(score);
            if (!onBoard(m.from)) break;
            std::string text = moveText(m);
            if (score != 0) text.append(1, '=').append(std::to_string(score));
            out.push_back(text);
        }
        return out;
    }
    CVBoard board;
};

TEST_F(Picker, StartPositionComesOutInGenerationOrder) {
    setUpBoard(board, START_FEN);
    const std::vector<std::string> expected = {"g1f3", "g1h3", "b1a3", "b1c3", "h2h3", "h2h4", "a2a3",
                                               "a2a4", "g2g3", "g2g4", "b2b3", "b2b4", "f2f3", "f2f4",
                                               "c2c3", "c2c4", "e2e3", "e2e4", "d2d3", "d2d4"};
    EXPECT_EQ(drain(false), expected);
}

// White: b4xa5 wins a bishop, Nd5xf6 is an even trade (g7 takes back), the rest is quiet.
constexpr const char* TRADES = "4k3/6p1/5n2/b2N4/1P6/8/8/4K3 w - - 0 1";

TEST_F(Picker, KillerComesAfterWinningCapturesAndBeforeEvenOnes) {
    setUpBoard(board, TRADES);
    const std::vector<std::string> moves = drain(false, quiet("e1", WK, "d2"));
    ASSERT_GE(moves.size(), 4u);
    EXPECT_EQ(moves[0], "b4a5=340");
    EXPECT_EQ(moves[1], "e1d2=30000");
    EXPECT_EQ(moves[2], "d5f6");  // exchange value 0
    EXPECT_EQ(std::count(moves.begin(), moves.end(), "e1d2"), 0) << "the killer came twice";
}

TEST_F(Picker, KillerEqualToTheHashMoveIsNotOffered) {
    setUpBoard(board, TRADES);
    const Move k = quiet("e1", WK, "d2");
    const std::vector<std::string> moves = drain(false, k, k);
    EXPECT_EQ(moves[1], "d5f6");
    for (const std::string& m : moves) EXPECT_NE(m.substr(0, 4), "e1d2");
}

TEST_F(Picker, KillerThatIsAlsoACaptureIsHandedOutOnce) {
    // A winning capture as killer comes in the winning run with its exchange value.
    setUpBoard(board, TRADES);
    std::vector<std::string> moves = drain(false, capture("b4", WP, "a5", BB));
    EXPECT_EQ(moves[0], "b4a5=340");
    EXPECT_EQ(moves[1], "d5f6");
    EXPECT_EQ(board.list->killer, NO_MOVE);
    // An even capture as killer comes as the killer, and not again among the other captures.
    moves = drain(false, capture("d5", WN, "f6", BN));
    EXPECT_EQ(moves[0], "b4a5=340");
    EXPECT_EQ(moves[1], "d5f6=30000");
    EXPECT_EQ(std::count_if(moves.begin(), moves.end(), [](const std::string& m) { return m.substr(0, 4) == "d5f6"; }), 1);
}

TEST_F(Picker, HashMoveIsSkippedWhereverItComes) {
    setUpBoard(board, TRADES);
    const std::vector<std::string> all = drain(false);
    for (const Move hash : {capture("b4", WP, "a5", BB), capture("d5", WN, "f6", BN), quiet("e1", WK, "f2")}) {
        const std::vector<std::string> moves = drain(false, NO_MOVE, hash);
        EXPECT_EQ(moves.size(), all.size() - 1) << moveText(hash);
        for (const std::string& m : moves) EXPECT_NE(m.substr(0, 4), moveText(hash));
    }
}

TEST_F(Picker, KillerThatIsNotPseudoLegalHereIsNotOffered) {
    setUpBoard(board, TRADES);
    const std::vector<std::string> moves = drain(false, quiet("a1", WR, "a8"));
    EXPECT_EQ(moves[1], "d5f6");
}

TEST_F(Picker, PromotionsByPushComeWithTheCapturesBestFirst) {
    setUpBoard(board, "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
    const std::vector<std::string> moves = drain(false);
    ASSERT_GE(moves.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(moves.begin(), moves.begin() + 4),
              (std::vector<std::string>{"b7b8Q=951", "b7b8R=495", "b7b8B=240", "b7b8N=240"}));
}

TEST_F(Picker, CapturesOnlyGivesQueenAndKnightPromotionsAndNoQuietMovesOrKiller) {
    setUpBoard(board, "r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(drain(true, quiet("e1", WK, "d2")), (std::vector<std::string>{"b7a8Q=1546", "b7a8N=835", "b7b8Q=-100", "b7b8N=-100"}));
}

// History picks: the quiet moves with the largest counters come first, best first; the rest in
// generation order, except that each pick swaps the entry it took with the one at the front.
TEST_F(Picker, QuietMovesWithHistoryArePickedBestFirst) {
    setUpBoard(board, "4k3/8/8/8/8/8/P7/K7 w - - 0 1");
    // Generation order: a1b1, a1b2 (king: 16, -16, -17, -1, 15, 17, 1, -15), a2a3, a2a4.
    board.addHistory(quiet("a2", WP, "a4"), 3);  // 15
    board.addHistory(quiet("a1", WK, "b2"), 1);  // 3
    EXPECT_EQ(drain(false), (std::vector<std::string>{"a2a4", "a1b2", "a2a3", "a1b1"}));
}

// Well beyond the list length of old designs; the list has room for more than any position
// within the board's limits produces.
TEST_F(Picker, TheMostMovesALegalPositionHasFitTheList) {
    setUpBoard(board, "R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1");
    EXPECT_EQ(drain(false).size(), 218u);
    setUpBoard(board, "1Q3Q2/3Q3Q/Q3Q3/2Q3Q1/1Q3Q2/3Q3Q/Q3Q3/k1K3Q1 w - - 0 1");
    EXPECT_EQ(drain(false).size(), 216u);
    std::string why;
    EXPECT_TRUE(board.isConsistent(&why)) << why;
}

TEST_F(Picker, CallingOnAfterTheEndIsReportedAndKeepsAnsweringNoMove) {
    setUpBoard(board, "4k3/8/8/8/8/8/8/K7 w - - 0 1");
    drain(false);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(board.getNextMove(), NO_MOVE);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "CVBoard::getNextMove: bad MGPhase " + std::to_string(PHASE_DONE) + "\n");
    EXPECT_EQ(board.getNextMove(), NO_MOVE);
}

}  // namespace
}  // namespace varnek::test
