// Position intake: the interface board's texts, the engine board it feeds, the key history,
// and the refusal of text that would break the boards.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/board/position_check.h"
#include "engine/interface/engine_controller.h"
#include "tests/support/temp_folder.h"

namespace varnek::test {
namespace {

int sqOf(const char* name) { return makeSquare(name[0] - 'a', name[1] - '1'); }

class Intake : public ::testing::Test {
protected:
    EngineController engine{"", false};
    void expectBoardConsistent() {
        std::string why;
        EXPECT_TRUE(engine.board->isConsistent(&why)) << why;
        for (int sq = 0; sq < 128; ++sq) {
            if (!onBoard(sq)) continue;
            EXPECT_EQ(engine.board->pieceAt[sq], engine.squares[sq]) << sq;
        }
    }
};

TEST_F(Intake, KnightsOutAndBackGiveFiveKeys) {
    engine.setStartPosition();
    for (const char* m : {"g1f3", "g8f6", "f3g1", "f6g8"}) engine.enterMove(m);
    ASSERT_EQ(engine.keyHistoryCount, 5);
    EXPECT_EQ(engine.keyHistory[0], engine.keyHistory[4]);
    EXPECT_NE(engine.keyHistory[0], engine.keyHistory[2]);
    EXPECT_EQ(engine.board->state->halfmoveClock, 4);
    expectBoardConsistent();
}

TEST_F(Intake, IrreversibleMovesStartANewHistory) {
    // Two null moves first make the history longer, except before the e.p. capture, which must
    // follow the double step at once (there the history holds the one key of the position).
    struct Case {
        const char* fen;
        const char* move;
        int nullMovesBefore;
    } cases[] = {
        {"4k3/8/8/3p4/8/2N5/8/4K3 w - - 0 1", "c3d5", 2},      // capture
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2e3", 2},        // pawn move
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", 2},   // castling
        {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8q", 2},       // promotion
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 0},      // en passant
    };
    for (const Case& c : cases) {
        engine.setPosition(c.fen);
        for (int i = 0; i < c.nullMovesBefore; ++i) engine.enterMove("null");
        ASSERT_EQ(engine.keyHistoryCount, 1 + c.nullMovesBefore) << c.fen;
        engine.enterMove(c.move);
        EXPECT_EQ(engine.keyHistoryCount, 1) << c.move;
        EXPECT_EQ(engine.board->state->halfmoveClock, 0) << c.move;
        EXPECT_EQ(engine.sideToMove, BLACK) << c.move << " was played";
        expectBoardConsistent();
    }
}

TEST_F(Intake, NullMovePassesTheTurn) {
    engine.setStartPosition();
    engine.enterMove("e2e4");
    uint64_t before = engine.board->state->hashKey;
    engine.enterMove("null");
    ASSERT_EQ(engine.keyHistoryCount, 2);
    EXPECT_EQ(engine.keyHistory[1] ^ before, SIDE_KEY_BIT);
    EXPECT_EQ(engine.board->state->halfmoveClock, 1);
    EXPECT_EQ(engine.board->sideToMove, WHITE);
}

TEST_F(Intake, HalfMoveFieldOfTheTextIsIgnored) {
    engine.setPosition("4k3/8/8/8/8/8/8/R3K3 w - - 37 60");
    EXPECT_EQ(engine.board->state->halfmoveClock, 0);
    EXPECT_EQ(engine.keyHistoryCount, 1);
}

TEST_F(Intake, MoveTextOfThePositionBoard) {
    engine.setPosition("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    engine.enterMove("e1g1");
    EXPECT_EQ(engine.squares[sqOf("g1")], WK);
    EXPECT_EQ(engine.squares[sqOf("f1")], WR);
    EXPECT_EQ(engine.squares[sqOf("h1")], EMPTY);
    EXPECT_EQ(engine.castleRights, 4 | 8);

    engine.setPosition("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    EXPECT_EQ(engine.epSquare, sqOf("d6"));
    engine.enterMove("e5d6");
    EXPECT_EQ(engine.squares[sqOf("d5")], EMPTY);
    EXPECT_EQ(engine.squares[sqOf("d6")], WP);

    // Promotion letters in either case; the colour follows the target rank.
    engine.setPosition("8/1P5k/8/8/8/8/6p1/4K3 w - - 0 1");
    engine.enterMove("b7b8q");
    engine.enterMove("g2g1N");
    EXPECT_EQ(engine.squares[sqOf("b8")], WQ);
    EXPECT_EQ(engine.squares[sqOf("g1")], BN);

    // An e.p. field is kept only when a pawn can take.
    engine.setPosition("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    EXPECT_EQ(engine.epSquare, 0);
    engine.setPosition("rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    EXPECT_EQ(engine.epSquare, 66);
    engine.setStartPosition();
    engine.enterMove("e2e4");
    EXPECT_EQ(engine.epSquare, 0);
    engine.setPosition("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    engine.enterMove("a1a8");
    EXPECT_EQ(engine.castleRights, 1 | 4);
}

TEST_F(Intake, LongRunsOfReversibleMovesKeepTheNewestKeys) {
    engine.setPosition("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    const char* shuffle[] = {"a1a2", "e8d8", "a2a1", "d8e8"};
    uint64_t keys[4];
    for (int i = 0; i < 400; ++i) {
        engine.enterMove(shuffle[i % 4]);
        keys[i % 4] = engine.board->state->hashKey;
        ASSERT_LE(engine.keyHistoryCount, MAX_GAME_KEYS);
        ASSERT_EQ(engine.board->state->halfmoveClock, engine.keyHistoryCount - 1);
    }
    EXPECT_EQ(engine.keyHistoryCount, MAX_GAME_KEYS);
    EXPECT_EQ(engine.keyHistory[MAX_GAME_KEYS - 1], keys[3]);
    EXPECT_EQ(engine.keyHistory[MAX_GAME_KEYS - 2], keys[2]);
}

// Texts that would break the boards are refused and the game entered so far stays.
TEST_F(Intake, BadPositionTextIsRefused) {
    const char* bad[] = {
        "",
        "garbage",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",         // no side
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq - 0 1",   // short rank
        "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",  // bad digit
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRR w KQkq - 0 1", // long rank
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1",           // seven ranks
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1BNR w kq - 0 1",    // no White king
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKKNR w kq - 0 1",    // two White kings
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 extra",
        "rnbqkbnr/pppppppp/8/8/8/PPPPPPPP/PPPPPPPP/RNBQKBNR w KQkq - 0 1",  // 24 White pieces
        "rnbqkbnP/pppppppp/8/8/8/8/PPPPPPP1/RNBQKBNR w KQkq - 0 1",         // pawn on rank 8
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e9 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQxq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - x 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR  w KQkq - 0 1",  // two blanks
    };
    engine.setPosition("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    engine.enterMove("a1a2");
    for (const char* text : bad) {
        EXPECT_NE(checkPositionText(text), "") << text;
        engine.setPosition(text);
        EXPECT_EQ(engine.keyHistoryCount, 2) << text;
        EXPECT_EQ(engine.squares[sqOf("a2")], WR) << text;
        expectBoardConsistent();
    }
    EXPECT_EQ(checkPositionText("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"), "");
    EXPECT_EQ(checkPositionText("4k3/8/8/8/8/8/8/4K3 b"), "");
    EXPECT_EQ(checkPositionText("r3k2r/8/8/8/8/8/8/4K3 w KQkq -"), "");  // unsupported rights are dropped
}

TEST_F(Intake, BadMoveTextIsRefused) {
    engine.setStartPosition();
    engine.enterMove("g1f3");
    const char* bad[] = {"", "e2", "e2e", "e2e4qq", "i2i4", "e0e4", "e2e9", "e7e8k", "e7e8p", "NULL", "e2-e4",
                         "e1e8",   // the king takes the king: no Black king left
                         "a2a8",   // a pawn would stand on the last rank
                         "e8e1"};  // Black's king onto White's: no White king left
    for (const char* text : bad) {
        engine.enterMove(text);
        EXPECT_EQ(engine.keyHistoryCount, 2) << text;
        EXPECT_EQ(engine.squares[sqOf("f3")], WN) << text;
        EXPECT_EQ(engine.sideToMove, BLACK) << text;
        expectBoardConsistent();
    }
    engine.enterMove("E7E5");  // upper-case squares are in the format
    EXPECT_EQ(engine.squares[sqOf("e5")], BP);
}

}  // namespace
}  // namespace varnek::test
