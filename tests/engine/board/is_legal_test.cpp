// Refusals of moves from outside the generator (the acceptance side is checked against the
// generator on many positions in legal_moves_test).
#include <gtest/gtest.h>

#include "tests/support/position_samples.h"

namespace varnek::test {
namespace {

// Hand-made moves are put to isLegal, each in its own position, and the verdict is compared with a
// table. sq and mv build the moves from square names, and the table pairs many refusals with a
// close legal neighbour, so that a check that is too strict fails as well as one that is too lax.
// A second test covers castling moves with a wrong target square, where the text written to stderr
// matters as much as the verdict.
int sq(const char* name) { return makeSquare(name[0] - 'a', name[1] - '1'); }

// The piece is the one that arrives on the target square, so a promotion from b7 to a knight
// carries WN, not WP. The flags hold the captured piece's code together with the flag bits, as in
// CAPTURE | BP, and EMPTY means nothing is taken. The casts are needed because brace
// initialization rejects narrowing from int.
Move mv(const char* from, int piece, const char* to, int flags) {
    return Move{uint8_t(sq(from)), uint8_t(piece), uint8_t(sq(to)), uint8_t(flags)};
}

// One question to isLegal: the position, the move tried in it and the expected verdict. The text
// in what only labels a failure.
struct Case {
    const char* what;
    const char* fen;
    Move move;
    bool legal;
};

// The castling rows separate the king's path from the rook's. With a rook on b2 only b1 is
// attacked, which the king does not cross on its way from e1 to c1, so long castling stays legal;
// a rook on c2 attacks the king's target and forbids it. A piece standing on b1 blocks in either
// case, because the rook has to pass it.
const Case cases[] = {
    {"NO_MOVE", START_FEN, NO_MOVE, false},
    {"EMPTY_MOVE", START_FEN, EMPTY_MOVE, false},
    {"a quiet move", START_FEN, mv("g1", WN, "f3", EMPTY), true},
    {"a capture of what is not there", START_FEN, mv("g1", WN, "f3", CAPTURE | BP), false},
    {"a quiet move onto a piece", START_FEN, mv("b1", WN, "d2", EMPTY), false},
    {"the wrong piece on from", START_FEN, mv("g1", WB, "f3", EMPTY), false},
    {"a double step", START_FEN, mv("e2", WP, "e4", EMPTY), true},
    {"a double step through a piece", "4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1", mv("e2", WP, "e4", EMPTY), false},
    {"a Black double step through a piece", "4k3/3p4/3N4/8/8/8/8/4K3 b - - 0 1", mv("d7", BP, "d5", EMPTY), false},
    {"a rook through a piece", "4k3/8/8/8/8/8/P7/R3K3 w Q - 0 1", mv("a1", WR, "a3", EMPTY), false},
    {"a rook along an open file", "4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", mv("a1", WR, "a7", EMPTY), true},
    {"a bishop off its lines", "4k3/8/8/8/8/8/8/2B1K3 w - - 0 1", mv("c1", WB, "c4", EMPTY), false},
    {"a rook on a diagonal", "4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", mv("a1", WR, "c3", EMPTY), false},
    {"a queen capture", "4k3/8/8/8/8/2p5/8/Q3K3 w - - 0 1", mv("a1", WQ, "c3", CAPTURE | BP), true},
    {"an e.p. capture onto the e.p. square", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1",
     mv("e5", WP, "d6", CAPTURE | EN_PASSANT | BP), true},
    {"an e.p. capture without an e.p. square", "4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1",
     mv("e5", WP, "d6", CAPTURE | EN_PASSANT | BP), false},
    {"a promotion", "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", mv("b7", WN, "b8", PROMOTION | EMPTY), true},
    {"a promotion to a Black piece", "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", mv("b7", BN, "b8", PROMOTION | EMPTY), false},
    {"a promotion to a pawn", "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", mv("b7", WP, "b8", PROMOTION | EMPTY), false},
    {"a promotion without the pawn", "4k3/1N6/8/8/8/8/8/4K3 w - - 0 1", mv("b7", WQ, "b8", PROMOTION | EMPTY), false},
    // Castling.
    {"castling", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", WHITE_SHORT_CASTLE, true},
    {"long castling", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", WHITE_LONG_CASTLE, true},
    {"Black castling", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", BLACK_LONG_CASTLE, true},
    {"castling without the right", "r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1", WHITE_SHORT_CASTLE, false},
    {"castling through a piece", "r3k2r/8/8/8/8/8/8/R3KB1R w KQkq - 0 1", WHITE_SHORT_CASTLE, false},
    {"long castling past a piece on b1", "r3k2r/8/8/8/8/8/8/RN2K2R w KQkq - 0 1", WHITE_LONG_CASTLE, false},
    {"castling through an attacked square", "r3k2r/8/8/8/8/8/5r2/R3K2R w KQkq - 0 1", WHITE_SHORT_CASTLE, false},
    {"castling onto an attacked square", "r3k2r/8/8/8/8/8/2r5/R3K2R w KQkq - 0 1", WHITE_LONG_CASTLE, false},
    {"long castling with only b1 attacked", "r3k2r/8/8/8/8/8/1r6/R3K2R w KQkq - 0 1", WHITE_LONG_CASTLE, true},
    {"castling out of check", "r3k2r/8/8/8/8/8/4r3/R3K2R w KQkq - 0 1", WHITE_SHORT_CASTLE, false},
    {"Black castling through an attacked square", "r3k2r/8/8/8/8/8/8/R2RK2R b KQkq - 0 1", BLACK_LONG_CASTLE, false},
};

TEST(IsLegal, AcceptsAndRefuses) {
    CVBoard board;
    for (const Case& c : cases) {
        // One board serves all rows, and setting it up again replaces the previous row's position.
        setUpBoard(board, c.fen);
        EXPECT_EQ(board.isLegal(c.move), c.legal) << c.what;
    }
}

TEST(IsLegal, AMalformedCastlingMoveIsReportedAndRefused) {
    CVBoard board;
    setUpBoard(board, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    ::testing::internal::CaptureStderr();
    // f1 is empty, so the move passes the test of the target square and reaches the castling
    // check, which knows no castling from e1 to f1.
    EXPECT_FALSE(board.isLegal(mv("e1", WK, "f1", CASTLE | EMPTY)));
    // Reading the captured text also ends the capture, so each call below needs a new one. The
    // whole message is compared, including its line end.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "VBoard: isLegal: illegal castlemove by WK Ke1-f1\n");
    setUpBoard(board, "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1");
    ::testing::internal::CaptureStderr();
    // The flags claim an empty target, but Black's own rook stands on h8.
    EXPECT_FALSE(board.isLegal(mv("e8", BK, "h8", CASTLE | EMPTY)));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");  // refused earlier: h8 holds a rook
    ::testing::internal::CaptureStderr();
    // The board still holds the position set up for the h8 move. d8 is empty, so this move gets as
    // far as the castling check and is reported.
    EXPECT_FALSE(board.isLegal(mv("e8", BK, "d8", CASTLE | EMPTY)));
    // The message writes Black's king as a small k, where White's was a capital K.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "VBoard: isLegal: illegal castlemove by BK ke8-d8\n");
}

}  // namespace
}  // namespace varnek::test
