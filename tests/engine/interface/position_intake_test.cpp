// Position intake: the interface board's texts, the engine board it feeds, the key history,
// and the refusal of text that would break the boards.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/board/perft.h"
#include "engine/board/position_check.h"
#include "engine/interface/engine_controller.h"
#include "tests/support/fen_writer.h"
#include "tests/support/mirror.h"
#include "tests/support/reference_position.h"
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

// The texts of a fuzzing report: e.p. fields the board cannot use (the square not on the rank
// for the side to move, occupied, no double-stepped pawn, a pawn to take missing) are dropped,
// so the move counts come out right and make never works on a square that has no piece.
TEST_F(Intake, UnusableEnPassantFieldsAreDropped) {
    struct Case {
        const char* fen;
        const char* epKept;  // nullptr when the field is dropped
        uint64_t perft2;
    } cases[] = {
        {"4k3/8/8/8/5Pp1/8/6P1/4K3 w - f3 0 1", nullptr, 41},  // the field is Black's, White moves
        {"4k3/8/8/8/3pP3/8/3P4/4K3 w - e3 0 1", nullptr, 35},  // the same, with a pawn behind
        {"4k3/8/4n3/3Pp3/8/8/8/4K3 w - e6 0 1", nullptr, 87},  // the square is occupied
        {"4k3/4p3/8/3Pp3/8/8/8/4K3 w - e6 0 1", nullptr, 0},   // the start square is occupied
        {"4k3/8/8/3P4/8/8/8/4K3 w - e6 0 1", nullptr, 0},      // no pawn passed over it
        {"4k3/8/8/3Pp3/8/8/8/4K3 w - e5 0 1", nullptr, 0},     // the pawn's own square
        {"4k3/8/8/4p3/8/8/8/4K3 w - e6 0 1", nullptr, 0},      // nobody to take
        {"4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1", "e6", 0},        // usable
    };
    for (const Case& c : cases) {
        for (const std::string& fen : {std::string(c.fen), mirrorFen(c.fen)}) {
            const bool mirrored = fen != c.fen;
            engine.setPosition(fen.c_str());
            ASSERT_EQ(engine.keyHistoryCount, 1) << fen;
            int expected = c.epKept ? sqOf(c.epKept) : 0;
            if (mirrored && expected) expected = mirrorSquare(expected);
            EXPECT_EQ(engine.epSquare, expected) << fen;
            EXPECT_EQ(engine.board->state->epSquare, expected) << fen;
            expectBoardConsistent();
            const RefPosition reference(fen);
            EXPECT_EQ(engine.board->state->hashKey, reference.hashKey()) << fen;
            const uint64_t nodes = perft(*engine.board, 2);
            EXPECT_EQ(nodes, refPerft(reference, 2)) << fen;
            if (c.perft2) {
                EXPECT_EQ(nodes, c.perft2) << fen;
            }
            expectBoardConsistent();
        }
    }
}

// An e.p. square on every file, for both sides, kept only while every condition holds, whether
// it comes from a position text (interface board, engine board's own reader, the reference) or
// from a double step entered as a move.
TEST_F(Intake, EnPassantRuleOnEveryFileForBothSides) {
    enum Change { NONE, TAKER_LEFT, WRONG_SIDE, OCCUPIED, NO_VICTIM, START_OCCUPIED, NO_TAKER, TAKER_BLACK, RANK_OFF };
    const struct {
        Change change;
        bool kept;
    } changes[] = {{NONE, true},           {TAKER_LEFT, true}, {WRONG_SIDE, false}, {OCCUPIED, false},
                   {NO_VICTIM, false},     {START_OCCUPIED, false}, {NO_TAKER, false}, {TAKER_BLACK, false},
                   {RANK_OFF, false}};
    // White to move after Black's double step on `file`; the mirrored text is Black's turn.
    auto whiteToMove = [](int file, Change change) {
        char grid[8][8];  // [file][rank]
        for (auto& column : grid)
            for (char& c : column) c = '.';
        grid[4][0] = 'K';
        grid[4][7] = 'k';
        const int taker = change == TAKER_LEFT ? file - 1 : (file < 7 ? file + 1 : file - 1);
        if (change != NO_VICTIM) grid[file][4] = 'p';
        if (change != NO_TAKER) grid[taker][4] = change == TAKER_BLACK ? 'p' : 'P';
        if (change == OCCUPIED) grid[file][5] = 'n';
        if (change == START_OCCUPIED) grid[file][6] = 'n';
        const std::string epField{char('a' + file), change == RANK_OFF ? '3' : '6'};
        return fenPlacement([&](int f, int r) { return grid[f][r]; }) + (change == WRONG_SIDE ? " b" : " w") +
               " - " + epField + " 0 1";
    };
    CVBoard ownReader;
    for (int file = 0; file < 8; ++file) {
        for (const auto& c : changes) {
            if (c.change == TAKER_LEFT && file == 0) continue;
            const std::string white = whiteToMove(file, c.change);
            for (const std::string& fen : {white, mirrorFen(white)}) {
                const bool blackToMove = fen != white;
                int expected = c.kept ? makeSquare(file, 5) : 0;
                if (blackToMove && expected) expected = mirrorSquare(expected);
                engine.setPosition(fen.c_str());
                ASSERT_EQ(engine.keyHistoryCount, 1) << fen;
                EXPECT_EQ(engine.epSquare, expected) << fen;
                EXPECT_EQ(engine.board->state->epSquare, expected) << fen;
                ownReader.setFen(fen.c_str());
                EXPECT_EQ(ownReader.state->epSquare, expected) << fen;
                const RefPosition reference(fen);
                EXPECT_EQ(reference.engineEpSquare(), expected) << fen;
                EXPECT_EQ(engine.board->state->hashKey, reference.hashKey()) << fen;
                EXPECT_EQ(perft(*engine.board, 1), reference.legalMoves().size()) << fen;
                expectBoardConsistent();
            }
        }
        // The double step itself: Black's pawn from the seventh rank, with and without a White
        // pawn beside its target; mirrored, White's from the second.
        for (const bool taker : {true, false}) {
            char grid[8][8];
            for (auto& column : grid)
                for (char& sq : column) sq = '.';
            grid[4][0] = 'K';
            grid[4][7] = 'k';
            grid[file][6] = 'p';
            if (taker) grid[file < 7 ? file + 1 : file - 1][4] = 'P';
            const std::string black = fenPlacement([&](int f, int r) { return grid[f][r]; }) + " b - - 0 1";
            const std::string step{char('a' + file), '7', char('a' + file), '5'};
            const std::string mirroredStep{char('a' + file), '2', char('a' + file), '4'};
            for (const bool mirrored : {false, true}) {
                engine.setPosition(mirrored ? mirrorFen(black).c_str() : black.c_str());
                engine.enterMove(mirrored ? mirroredStep.c_str() : step.c_str());
                ASSERT_EQ(engine.squares[makeSquare(file, mirrored ? 3 : 4)], mirrored ? WP : BP) << black << step;
                const int expected = taker ? makeSquare(file, mirrored ? 2 : 5) : 0;
                EXPECT_EQ(engine.epSquare, expected) << black << (mirrored ? " mirrored" : "");
                EXPECT_EQ(engine.board->state->epSquare, expected) << black;
                expectBoardConsistent();
            }
        }
    }
}

// A move text is played only when, read as the engine reads it, it is one of the legal moves of
// the position; everything else is refused and the game stays as it was.
TEST_F(Intake, OnlyLegalMovesArePlayed) {
    struct Case {
        const char* fen;
        const char* move;
        bool legal;
    } cases[] = {
        // From the fuzzing report.
        {"4k3/8/8/8/7p/7N/6P1/4K3 b - - 0 1", "h4h2", false},  // a pawn jumping two ranks from the fourth
        {"4k3/8/8/8/8/6P1/8/4K2R w K - 0 1", "g3h2", false},   // a backwards "e.p. capture"
        {"8/8/8/8/8/8/8/Rk2K2R b KQ - 0 1", "b1d1", false},    // a king "castling" off its square
        // Castling.
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", true},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1", true},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1", "e1g1", false},      // no right
        {"r3k2r/8/8/8/8/8/5r2/R3K2R w KQkq - 0 1", "e1g1", false},   // through check
        {"r3k2r/8/8/8/8/8/4r3/R3K2R w KQkq - 0 1", "e1c1", false},   // out of check
        {"r3k2r/8/8/8/8/8/8/RN2K2R w KQkq - 0 1", "e1c1", false},    // a piece in the way
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8g8", true},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8h8", false},
        // King safety.
        {"4k3/8/8/8/8/8/3r4/4K3 w - - 0 1", "e1e2", false},  // into the rook's reach
        {"4k3/8/8/8/8/8/3r4/4K3 w - - 0 1", "e1d2", true},   // taking it
        {"4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1", "e2d3", false},  // a pinned bishop
        {"4k3/4r3/8/8/8/8/4R3/4K3 w - - 0 1", "e2e7", true},   // a pinned rook along the pin
        {"3k4/4K3/8/8/8/8/8/8 w - - 0 1", "e7d7", false},      // next to the other king
        // Geometry, ownership, captures.
        {"4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", "b1b3", false},
        {"4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", "b1c3", true},
        {"4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", "e8d8", false},    // the other side's piece
        {"4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", "c3d5", false},    // from an empty square
        {"4k3/8/8/8/8/8/P7/R3K3 w - - 0 1", "a1a3", false},    // over a piece
        {"4k3/8/8/8/8/8/P7/R3K3 w - - 0 1", "a1a2", false},    // onto its own piece
        {"4k3/8/8/8/8/p7/P7/4K3 w - - 0 1", "a2a3", false},    // a pawn takes straight ahead
        {"4k3/8/8/8/8/1p6/P7/4K3 w - - 0 1", "a2b3", true},
        {"4k3/8/8/8/8/8/P7/4K3 w - - 0 1", "a2b3", false},     // a diagonal step onto nothing
        {"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", "e5d6", false},   // e.p. without the double step
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", true},
        // Promotion letters.
        {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8", false},    // no piece named
        {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8n", true},
        {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8R", true},
        {"4k3/8/8/8/8/8/P7/4K3 w - - 0 1", "a2a3q", false},    // a letter where nothing promotes
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8q", false},
        // Nothing is legal where the king can be taken; the null move always is.
        {"3k4/4K3/8/8/8/8/8/8 b - - 0 1", "d8e7", false},
        {"3k4/4K3/8/8/8/8/8/8 b - - 0 1", "d8c7", false},
        {"4k3/8/8/8/8/8/4r3/4K3 b - - 0 1", "e2e1", false},
        {"4k3/8/8/8/8/8/4r3/4K3 b - - 0 1", "null", true},
    };
    for (const Case& c : cases) {
        engine.setPosition(c.fen);
        ASSERT_EQ(engine.keyHistoryCount, 1) << c.fen;
        const PositionBoard before = engine;
        const uint64_t keyBefore = engine.board->state->hashKey;
        engine.enterMove(c.move);
        if (c.legal) {
            EXPECT_EQ(engine.sideToMove, before.sideToMove ^ 1) << c.fen << " " << c.move;
        } else {
            EXPECT_EQ(std::memcmp(engine.squares, before.squares, sizeof before.squares), 0) << c.fen << " " << c.move;
            EXPECT_EQ(engine.sideToMove, before.sideToMove) << c.fen << " " << c.move;
            EXPECT_EQ(engine.castleRights, before.castleRights) << c.move;
            EXPECT_EQ(engine.epSquare, before.epSquare) << c.move;
            EXPECT_EQ(engine.keyHistoryCount, 1) << c.move;
            EXPECT_EQ(engine.board->state->hashKey, keyBefore) << c.move;
        }
        expectBoardConsistent();
    }
}

// The intake keeps a root where the side to move could take the king: the search answers it as
// an illegal position. The boards stay sound and no move is ever made in it.
TEST_F(Intake, PositionWithTheKingEnPriseIsKept) {
    const struct {
        const char* fen;
        bool kingEnPrise;
    } cases[] = {
        {"3k4/4K3/8/8/8/8/8/8 b - - 0 1", true},     // kings side by side
        {"4k3/8/8/8/8/8/4r3/4K3 b - - 0 1", true},   // the side not to move in check
        {"4k3/8/8/8/8/8/8/4K2r w - - 0 1", false},   // the side to move in check: a legal position
    };
    for (const auto& c : cases) {
        engine.setPosition(c.fen);
        EXPECT_EQ(engine.keyHistoryCount, 1) << c.fen;
        EXPECT_EQ(sideToMoveCanTakeKing(*engine.board), c.kingEnPrise) << c.fen;
        expectBoardConsistent();
    }
}

}  // namespace
}  // namespace varnek::test
