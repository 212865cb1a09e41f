// Single moves whose effect on keys, rights, clocks and lists is fixed by the board's rules.
#include <gtest/gtest.h>

#include "engine/board/cv_board.h"
#include "tests/support/board_snapshot.h"
#include "tests/support/position_samples.h"

namespace varnek::test {
namespace {

// Expects a two-character lower-case name and checks nothing. A square is file * 16 + rank, both
// from 0: "e3" gives 4 * 16 + 2 = 66.
int sqOf(const char* name) { return makeSquare(name[0] - 'a', name[1] - '1'); }

// The low bits of flags hold the code of the captured piece, or EMPTY. For a promotion, piece is
// the new piece, not the pawn.
Move move(const char* from, int piece, const char* to, int flags) {
    return Move{uint8_t(sqOf(from)), uint8_t(piece), uint8_t(sqOf(to)), uint8_t(flags)};
}

class MoveCase : public ::testing::Test {
protected:
    void setUp(const char* fen) {
        setUpBoard(board, fen);
    }
    // Each call replaces the snapshot, so only the latest move can be checked by undoAndCheck. A
    // failed ASSERT here leaves this helper, not the calling test.
    void playAndCheck(Move m) {
        before = std::make_unique<BoardSnapshot>(board);
        board.makeMove(m);
        std::string why;
        ASSERT_TRUE(board.isConsistent(&why)) << why;
    }
    // Needs a playAndCheck first, as before is null until then, and no other move left on the
    // board in between.
    void undoAndCheck() {
        board.unmakeMove();
        ASSERT_EQ(BoardSnapshot(board).differenceFrom(*before), "");
    }
    CVBoard board;
    std::unique_ptr<BoardSnapshot> before;
};

TEST_F(MoveCase, DoubleStepSetsEpOnlyWhenAPawnCanTake) {
    setUp("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    uint64_t key = board.state->hashKey;
    playAndCheck(move("e2", WP, "e4", EMPTY));
    // 0 can mean "no e.p. square" because it is a1, which no double step passes over.
    EXPECT_EQ(board.state->epSquare, 0);
    EXPECT_EQ(board.state->hashKey, (key ^ pieceKey(WP, sqOf("e2")) ^ pieceKey(WP, sqOf("e4"))) | SIDE_KEY_BIT);
    undoAndCheck();

    setUp("rnbqkbnr/ppp1pppp/8/8/3p4/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    playAndCheck(move("e2", WP, "e4", EMPTY));
    // 66 is e3, the square passed over, where the pawn on d4 could take.
    EXPECT_EQ(board.state->epSquare, 66);
    EXPECT_EQ(board.state->halfmoveClock, 0);
    undoAndCheck();
}

TEST_F(MoveCase, RookTakesRookOnH8) {
    setUp("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    const PlyState old = *board.state;
    playAndCheck(move("h1", WR, "h8", CAPTURE | BR));
    EXPECT_EQ(board.state->castleRights, 2 | 8);  // White lost h1's right, Black h8's
    uint64_t pieces = pieceKey(WR, sqOf("h1")) ^ pieceKey(WR, sqOf("h8")) ^ pieceKey(BR, sqOf("h8"));
    // Rights are keyed as one whole mask, so the old mask's key goes out and the new one's comes
    // in: 15 without 1 and 4 is 10.
    uint64_t rights = castleKey(15) ^ castleKey(10);
    EXPECT_EQ(board.state->hashKey, (old.hashKey ^ pieces ^ rights) | SIDE_KEY_BIT);
    // This key covers castling rights but not rooks, while pawnKey covers neither, so there only
    // the side bit changes.
    EXPECT_EQ(board.state->pawnKingKey, (old.pawnKingKey ^ rights) | SIDE_KEY_BIT);
    EXPECT_EQ(board.state->pawnKey, old.pawnKey | SIDE_KEY_BIT);
    EXPECT_EQ(board.state->halfmoveClock, 0);
    undoAndCheck();
}

TEST_F(MoveCase, CastlingResetsTheClock) {
    struct Case {
        const char* fen;
        Move m;
        const char* rookFrom;
        const char* rookTo;
    } cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 7 20", WHITE_SHORT_CASTLE, "h1", "f1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 7 20", WHITE_LONG_CASTLE, "a1", "d1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 7 20", BLACK_SHORT_CASTLE, "h8", "f8"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 7 20", BLACK_LONG_CASTLE, "a8", "d8"},
    };
    for (const Case& c : cases) {
        setUp(c.fen);
        // Set directly so that the check for 0 below can't pass just because the clock started
        // there.
        board.state->halfmoveClock = 7;
        playAndCheck(c.m);
        EXPECT_EQ(board.state->halfmoveClock, 0);
        EXPECT_EQ(board.pieceAt[sqOf(c.rookFrom)], EMPTY);
        EXPECT_EQ(typeOf(board.pieceAt[sqOf(c.rookTo)]), ROOK);
        EXPECT_EQ(board.kingSquare[colourOf(c.m.piece)], c.m.to);
        undoAndCheck();
    }
}

TEST_F(MoveCase, NullMoveChangesOnlyEpSideAndClock) {
    setUp("rnbqkbnr/ppp1pppp/8/8/3p4/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    // Played without a snapshot, so that undoAndCheck covers the null move alone; this move is
    // taken back separately afterwards.
    board.makeMove(move("e2", WP, "e4", EMPTY));
    ASSERT_EQ(board.state->epSquare, 66);
    const PlyState old = *board.state;
    playAndCheck(NULL_MOVE);
    // The side bit is forced, not XORed: White to move clears it.
    EXPECT_EQ(board.state->hashKey, (old.hashKey ^ epKey(66)) & ~SIDE_KEY_BIT);
    EXPECT_EQ(board.state->pawnKey, (old.pawnKey ^ epKey(66)) & ~SIDE_KEY_BIT);
    EXPECT_EQ(board.state->pawnKingKey, (old.pawnKingKey ^ epKey(66)) & ~SIDE_KEY_BIT);
    EXPECT_EQ(old.hashKey & SIDE_KEY_BIT, SIDE_KEY_BIT);
    EXPECT_EQ(board.state->halfmoveClock, old.halfmoveClock + 1);
    EXPECT_EQ(board.state->epSquare, 0);
    undoAndCheck();
    board.unmakeMove();

    // The check status is recomputed for the side that now moves.
    setUp("4k3/8/8/8/8/8/8/4RK2 w - - 0 1");
    // The rook on e1 already attacks e8, but inCheck concerns the king of the side to move, here
    // White's.
    EXPECT_EQ(board.list->inCheck, 0);
    playAndCheck(NULL_MOVE);
    EXPECT_EQ(board.list->inCheck, 1);
    undoAndCheck();
}

TEST_F(MoveCase, NewQueenGoesBeforeTheOldOne) {
    setUp("4k3/1P6/8/8/8/8/8/Q3K3 w - - 0 1");
    auto order = [&] {
        std::string s;
        for (const PieceEntry* e = board.firstPiece[WHITE]; e; e = e->next) s += pieceLetters[e->code];
        return s;
    };
    // Taken before the move: "QQK" alone can't tell the queens apart, but the entry's address can.
    const PieceEntry* oldQueen = &board.pieces[board.slotAt[sqOf("a1")]];
    playAndCheck(move("b7", WQ, "b8", PROMOTION | EMPTY));
    EXPECT_EQ(order(), "QQK");
    EXPECT_EQ(board.firstPiece[WHITE]->next, oldQueen);
    EXPECT_EQ(board.firstPiece[WHITE]->square, sqOf("b8"));
    undoAndCheck();
    // Undoing must also put the pawn back at the head of the list, not just on its square.
    EXPECT_EQ(order(), "PQK");
}

TEST_F(MoveCase, CapturingTheLastPawn) {
    setUp("4k3/8/8/3p4/4N3/8/8/4K3 w - - 0 1");
    const uint32_t materialKey = board.state->materialKey;
    playAndCheck(move("e4", WN, "d5", CAPTURE | BP));
    EXPECT_EQ(board.typeMask[BP], 0);
    EXPECT_NE(board.state->materialKey, materialKey);
    // Black still has a king, so this total leaves kings out.
    EXPECT_EQ(board.state->material[BLACK], 0);
    undoAndCheck();
}

}  // namespace
}  // namespace varnek::test
