// The front end's check of positions and moves before they reach the engine.
#include <gtest/gtest.h>

#include <algorithm>

#include "uci/game_check.h"

namespace varnek::uci {
namespace {

// Builds games as PositionCommand values, from the start position or from a FEN, and feeds them to
// GameCheck::accept. An empty answer means the game was taken; other text means it was refused.
// After that the tests read the state the check holds: the side to move, the legal moves, the
// moves played and the stored game. A refused game must leave all of that as the last accepted one
// set it.
PositionCommand startWith(std::vector<std::string> moves) { return {true, "", std::move(moves)}; }
PositionCommand fenWith(const char* fen, std::vector<std::string> moves = {}) { return {false, fen, std::move(moves)}; }

TEST(GameCheck, AcceptsSoundGames) {
    const PositionCommand games[] = {
        startWith({}),
        startWith({"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6", "e1g1"}),
        startWith({"e2e4", "d7d5", "e4e5", "f7f5", "e5f6"}),  // en passant
        fenWith("8/P6k/8/8/8/8/8/K7 w - - 0 1", {"a7a8q", "h7g6"}),
        fenWith("8/P6k/8/8/8/8/8/K7 w - - 0 1", {"a7a8N"}),
        fenWith("4k3/8/8/8/8/8/8/4K2R w K - 0 1", {"e1g1"}),
        fenWith("4k3/8/8/8/8/8/8/4K3 b - -"),  // counters may be left out
    };
    for (const PositionCommand& game : games) {
        // A fresh check for each game, so no result can rest on the game before it.
        GameCheck check;
        EXPECT_EQ(check.accept(game), "") << game.fen << " " << game.moves.size();
    }
}

TEST(GameCheck, RefusesIllegalGamesAndKeepsThePreviousOne) {
    const PositionCommand bad[] = {
        fenWith("8/8/8/8/8/8/8/8 w - - 0 1"),                               // no kings
        fenWith("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1"),  // side
        fenWith("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq - 0 1"),   // short rank
        fenWith("hello"),
        fenWith("P3k3/8/8/8/8/8/8/4K3 w - - 0 1"),  // pawn on the last rank
        fenWith("4k3/8/8/8/8/8/8/4R1K1 w - - 0 1"),  // White could take the king
        startWith({"e2e5"}),
        startWith({"e7e5"}),                  // Black's move with White to move
        startWith({"e2e4", "e7e5", "e1g1"}),  // castling through pieces
        startWith({"e2e4", "0000"}),
        startWith({"null"}),
        startWith({"e2e4x"}),
        fenWith("8/P6k/8/8/8/8/8/K7 w - - 0 1", {"a7a8"}),  // promotion without its piece
        fenWith("8/P6k/8/8/8/8/8/K7 w - - 0 1", {"a7a8k"}),
        fenWith("4k3/8/8/8/8/8/8/4K2R w - - 0 1", {"e1g1"}),  // no castling right
    };
    for (const PositionCommand& game : bad) {
        GameCheck check;
        // Two plies, so White is to move again, and a move list that none of the refused games
        // shares. If a refused game replaced it, even only up to its first bad move, the
        // comparisons below would show it.
        const PositionCommand previous = startWith({"d2d4", "g8f6"});
        ASSERT_EQ(check.accept(previous), "");
        const std::vector<std::string> movesBefore = check.legalMoves();
        // back() on an empty vector is undefined, so the message asks for the last move only when
        // there is one.
        EXPECT_NE(check.accept(game), "") << game.fen << " " << (game.moves.empty() ? "" : game.moves.back());
        EXPECT_EQ(check.game().moves, previous.moves);
        EXPECT_TRUE(check.whiteToMove());
        EXPECT_EQ(check.legalMoves(), movesBefore);
    }
}

// The expected count is the full-move number reached, less one, for either side. Number 30 with
// White to move gives 29. With Black to move at 30, the move e8d8 raises the number to 31, and
// after e1d1 Black has 30 behind it. A FEN without counters starts at 0.
TEST(GameCheck, CountsTheMovesOfTheSideToMove) {
    struct Case {
        PositionCommand game;
        bool white;
        int played;
    } cases[] = {
        {startWith({}), true, 0},
        {startWith({"e2e4"}), false, 0},
        {startWith({"e2e4", "e7e5"}), true, 1},
        {startWith({"e2e4", "e7e5", "g1f3"}), false, 1},
        {fenWith("4k3/8/8/8/8/8/8/4K3 w - - 0 30"), true, 29},
        {fenWith("4k3/8/8/8/8/8/8/4K3 b - - 0 30", {"e8d8", "e1d1"}), false, 30},
        {fenWith("4k3/8/8/8/8/8/8/4K3 b - -"), false, 0},
    };
    for (const Case& c : cases) {
        GameCheck check;
        ASSERT_EQ(check.accept(c.game), "") << c.game.fen;
        EXPECT_EQ(check.whiteToMove(), c.white) << c.game.fen << " " << c.game.moves.size();
        EXPECT_EQ(check.movesPlayed(), c.played) << c.game.fen << " " << c.game.moves.size();
    }
}

TEST(GameCheck, ListsTheLegalMoves) {
    GameCheck check;
    // A check that has accepted nothing yet already holds the start position: 16 pawn moves and 4
    // knight moves.
    EXPECT_EQ(check.legalMoves().size(), 20u);
    // A finished game is still accepted; it just has no legal moves left.
    ASSERT_EQ(check.accept(fenWith("k7/1Q6/1K6/8/8/8/8/8 b - - 0 1")), "");  // checkmate
    EXPECT_TRUE(check.legalMoves().empty());
    ASSERT_EQ(check.accept(fenWith("8/P6k/8/8/8/8/8/K7 w - - 0 1")), "");
    const std::vector<std::string> moves = check.legalMoves();
    EXPECT_NE(std::find(moves.begin(), moves.end(), "a7a8q"), moves.end());  // lower-case promotions
}

}  // namespace
}  // namespace varnek::uci
