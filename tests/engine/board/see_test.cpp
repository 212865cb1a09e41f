// Static exchange values of hand-checked exchanges: simple trades, pieces joining from behind,
// the king as last capturer, and promotions by capture.
#include <gtest/gtest.h>

#include "engine/board/move_text.h"
#include "tests/support/position_samples.h"

namespace varnek::test {
namespace {

// Checks exchange values against sums worked out by hand, in two tables that each drive one test.
// For a move, the position is set up first, then the move is built from what stands on the board,
// and its value is compared from the mover's side. For a square, no move is given, and the result
// is what the piece standing there stands to lose.
int sq(const char* name) { return makeSquare(name[0] - 'a', name[1] - '1'); }

struct SeeCase {
    const char* what;
    const char* fen;
    const char* from;
    const char* to;
    int promotion;  // piece code, or EMPTY
    int expected;
};

Move moveOn(const CVBoard& b, const SeeCase& c) {
    const int from = sq(c.from), to = sq(c.to);
    const int victim = b.pieceAt[to];
    // The captured piece's code shares the flags byte with CAPTURE, while a quiet move leaves only
    // EMPTY there.
    Move m{uint8_t(from), b.pieceAt[from], uint8_t(to), uint8_t(victim == EMPTY ? EMPTY : CAPTURE | victim)};
    // The en-passant target square is empty, so the line above has marked the move as quiet. The
    // flags are rebuilt with the enemy pawn as victim; flipping bit 8 of the piece code switches
    // its colour.
    if (typeOf(m.piece) == PAWN && to == b.state->epSquare) m.flags = uint8_t(CAPTURE | EN_PASSANT | (m.piece ^ 8));
    if (c.promotion != EMPTY) {
        // This replaces the pawn, so it has to follow the pawn test above. OR-ing the flag in
        // keeps a captured piece: b7xa8 counts 595 for the rook plus 1051 - 100 for the new queen,
        // 1546 in all.
        m.piece = uint8_t(c.promotion);
        m.flags |= PROMOTION;
    }
    return m;
}

// The listed move is always played, even at a loss, but later captures happen only if they pay.
// Without the queen behind it, the rook wins a pawn for 100 and falls for 595, giving -495; with
// her, she retakes the black rook and the result is 100.
const SeeCase seeCases[] = {
    {"pawn takes an undefended knight", "4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", "e4", "d5", EMPTY, 340},
    {"queen takes a pawn defended by a pawn", "4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", "d1", "d5", EMPTY, 100 - 1051},
    {"quiet move to a square nobody attacks", "4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", "d1", "d3", EMPTY, 0},
    {"quiet move to a square a pawn attacks", "4k3/8/2p5/3p4/8/3Q4/8/4K3 w - - 0 1", "d3", "c4", EMPTY, -1051},
    {"promotion nobody can answer", "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7", "b8", WQ, 951},
    {"promotion the rook takes back", "r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7", "b8", WQ, 951 - 1051},
    // The queen behind the rook joins after it, so White ends the exchange.
    {"x-ray: queen behind the rook", "4r1k1/8/8/4p3/8/8/4R3/4Q1K1 w - - 0 1", "e2", "e5", EMPTY, 100},
    {"x-ray: without the queen", "4r1k1/8/8/4p3/8/8/4R3/6K1 w - - 0 1", "e2", "e5", EMPTY, 100 - 595},
    {"x-ray for Black", "4q1k1/4r3/8/8/4P3/8/8/4R1K1 b - - 0 1", "e7", "e4", EMPTY, 100},
    {"x-ray: bishop behind a pawn", "6k1/8/2p5/3r4/4P3/5B2/8/6K1 w - - 0 1", "e4", "d5", EMPTY, 595},
    {"x-ray: queen behind a bishop", "6k1/1p6/2n5/8/4B3/5Q2/8/6K1 w - - 0 1", "e4", "c6", EMPTY, 100},
    // The king takes last, and only when nothing can take it back.
    {"king takes back as the last defender", "8/8/4k3/3p4/8/8/8/3RK3 w - - 0 1", "d1", "d5", EMPTY, 100 - 595},
    {"king may not take a defended piece", "8/8/4k3/3p4/8/1B6/8/3RK3 w - - 0 1", "d1", "d5", EMPTY, 100},
    {"White king takes back", "4k3/8/8/8/8/8/3P4/3K1n2 b - - 0 1", "f1", "d2", EMPTY, 100 - 340},
    // A pawn recapturing onto its last rank becomes a queen.
    {"Black pawn recaptures on rank 1 and promotes", "4k3/8/8/8/8/8/1p5K/2n4R w - - 0 1", "h1", "c1", EMPTY,
     340 - (595 + 951)},
    {"White pawn recaptures on rank 8 and promotes", "2N4r/1P5k/8/8/8/8/8/4K3 b - - 0 1", "h8", "c8", EMPTY,
     340 - (595 + 951)},
    {"capture with promotion", "r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7", "a8", WQ, 595 + 951},
    {"en passant", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5", "d6", EMPTY, 100},
    {"en passant, taken back", "2n1k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5", "d6", EMPTY, 0},
};

TEST(See, HandCheckedExchanges) {
    CVBoard board;
    for (const SeeCase& c : seeCases) {
        setUpBoard(board, c.fen);
        // Reads the pieces and the en-passant square from the board, so the position must already
        // be set up.
        const Move m = moveOn(board, c);
        EXPECT_EQ(board.see(m), c.expected) << c.what << ": " << longMoveText(m);
    }
}

struct SquareCase {
    const char* what;
    const char* fen;
    const char* square;
    int expected;
};

// Values are zero or negative because the enemy may decline to capture. A pawn taking the defended
// knight wins 340 and loses 100, hence -240; a rook would lose 595 for 340, so it stays away and
// the value is 0.
const SquareCase squareCases[] = {
    {"not attacked", "4k3/8/8/3n4/8/8/8/4K3 w - - 0 1", "d5", 0},
    {"hanging knight", "4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", "d5", -340},
    {"knight defended by a pawn, attacked by a pawn", "4k3/8/2p5/3n4/4P3/8/8/4K3 w - - 0 1", "d5", -(340 - 100)},
    {"knight defended by a pawn, attacked by a rook", "4k3/8/2p5/3n4/8/8/8/3RK3 w - - 0 1", "d5", 0},
    {"White rook attacked by a bishop", "4k3/8/8/8/8/2b5/8/R3K3 b - - 0 1", "a1", -595},
};

TEST(See, OfSquareIsWhatThePieceLoses) {
    CVBoard board;
    for (const SquareCase& c : squareCases) {
        setUpBoard(board, c.fen);
        EXPECT_EQ(board.seeOfSquare(sq(c.square)), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace varnek::test
