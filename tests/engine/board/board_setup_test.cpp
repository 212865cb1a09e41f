// Setup from a position and the board's fixed conventions: list order, masks, keys, rights.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/board/cv_board.h"
#include "engine/board/fen_text.h"
#include "engine/board/position_board.h"
#include "tests/support/position_samples.h"

namespace varnek::test {
namespace {

// Boards are set up from position text and compared with fixed expectations for piece lists,
// material, castling rights and hash keys; attack masks and the text reader get tests of their
// own. squareName and listOf turn a linked piece list into readable names, so that its order can
// be compared as plain strings. Each test builds its own boards, so the tests do not depend on the
// order they run in.
std::string squareName(int sq) { return {char('a' + fileOf(sq)), char('1' + rankOf(sq))}; }

// "Pd2" style names of a colour's list, first to king.
std::vector<std::string> listOf(const CVBoard& b, int colour) {
    std::vector<std::string> names;
    // The walk ends at the null next of the last entry. Masking the code with 7 drops the colour
    // bit, so White and Black pawns both print as "P" and only the square tells them apart.
    for (const PieceEntry* e = b.firstPiece[colour]; e; e = e->next)
        names.push_back(std::string(1, pieceLetters[e->code & 7]) + squareName(e->square));
    return names;
}

void setUp(CVBoard& b, const char* fen) {
    setUpBoard(b, fen);
}

TEST(BoardSetup, StartPosition) {
    CVBoard b;  // constructed at the start position
    // An assertion rather than an expectation, so the test stops before it walks the lists of an
    // inconsistent board.
    ASSERT_TRUE(b.isConsistent());
    EXPECT_EQ(b.state->pieceCount[WHITE], 16);
    EXPECT_EQ(b.state->pieceCount[BLACK], 16);
    EXPECT_EQ(b.state->material[WHITE], 4401);
    EXPECT_EQ(b.state->material[BLACK], 4401);
    EXPECT_EQ(b.state->materialBalance, 0);
    EXPECT_EQ(b.state->castleRights, 15);
    EXPECT_EQ(b.state->epSquare, 0);
    EXPECT_EQ(b.list->inCheck, 0);
    // Mask bits are list slots: the eight pawns fill slots 0 to 7, giving 0x00FF, and the king in
    // the last slot, 15, gives 0x8000.
    EXPECT_EQ(b.typeMask[WP], 0x00FF);
    EXPECT_EQ(b.typeMask[WK], 0x8000);

    const std::vector<std::string> white = {"Pd2", "Pe2", "Pc2", "Pf2", "Pb2", "Pg2", "Pa2", "Ph2",
                                            "Nb1", "Bc1", "Bf1", "Ng1", "Ra1", "Rh1", "Qd1", "Ke1"};
    const std::vector<std::string> black = {"Pd7", "Pe7", "Pc7", "Pf7", "Pb7", "Pg7", "Pa7", "Ph7",
                                            "Nb8", "Bc8", "Bf8", "Ng8", "Ra8", "Rh8", "Qd8", "Ke8"};
    EXPECT_EQ(listOf(b, WHITE), white);
    EXPECT_EQ(listOf(b, BLACK), black);
    // Slots follow the list right after setup.
    for (int slot = 0; slot < 16; ++slot) EXPECT_EQ(b.firstPiece[WHITE] + slot, &b.pieces[slot]);
    // Black's entries start at index 16 of the shared array, so the fourth Black piece, slot 3, is
    // pieces[19].
    for (int slot = 0; slot < 16; ++slot) EXPECT_EQ(b.firstPiece[BLACK] + slot, &b.pieces[16 + slot]);
}

TEST(BoardSetup, OnlyKings) {
    CVBoard b;
    setUp(b, "8/8/3k4/8/8/4K3/8/8 w - - 0 1");
    ASSERT_TRUE(b.isConsistent());
    for (int c = 0; c < 2; ++c) {
        // The king closes its list, so when it stands alone it is also the first entry and has no
        // neighbour on either side.
        EXPECT_EQ(b.firstPiece[c], b.kingEntry[c]);
        EXPECT_EQ(b.firstPiece[c]->prev, nullptr);
        EXPECT_EQ(b.firstPiece[c]->next, nullptr);
        // A king counts as a piece but adds nothing to material.
        EXPECT_EQ(b.state->material[c], 0);
        EXPECT_EQ(b.state->pieceCount[c], 1);
    }
    // File and rank count from 0, so e3 is (4, 2) and d6 is (3, 5).
    EXPECT_EQ(b.kingSquare[WHITE], makeSquare(4, 2));
    EXPECT_EQ(b.kingSquare[BLACK], makeSquare(3, 5));
}

TEST(BoardSetup, CastlingRightsNeedTheirPieces) {
    // The rights are bits: K is 1, Q is 2, k is 4 and q is 8. "Kq" with all pieces at home
    // therefore gives 1 | 8 = 9.
    struct Case {
        const char* fen;
        int rights;
    } cases[] = {
        {"r3k2r/8/8/8/8/8/8/R2K3R w KQkq - 0 1", 4 | 8},            // White king not on e1
        {"r3k2r/8/8/8/8/8/8/R3K3 w KQkq - 0 1", 2 | 4 | 8},         // h1 rook missing
        {"4k3/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 1 | 2},              // Black rooks missing
        {"r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1", 1 | 8},
        {"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", 0},
    };
    for (const Case& c : cases) {
        CVBoard b;
        b.setFen(c.fen);
        EXPECT_EQ(b.state->castleRights, c.rights) << c.fen;
        // PositionBoard is held to the same expectations, so both boards must drop a claimed right
        // whose king or rook is not at home.
        PositionBoard p;
        p.setFen(c.fen);
        EXPECT_EQ(p.castleRights, c.rights) << c.fen;
    }
}

TEST(BoardSetup, SideToMoveChangesOnlyTheSideBit) {
    CVBoard white, black;
    setUp(white, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    setUp(black, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1");
    // XOR cancels whatever the two keys share. Exactly the side bit remaining shows that pieces,
    // squares and rights contributed equally.
    EXPECT_EQ(white.state->hashKey ^ black.state->hashKey, SIDE_KEY_BIT);
    EXPECT_EQ(white.state->pawnKey ^ black.state->pawnKey, SIDE_KEY_BIT);
    EXPECT_EQ(white.state->pawnKingKey ^ black.state->pawnKingKey, SIDE_KEY_BIT);
    EXPECT_EQ(white.state->materialKey, black.state->materialKey);
}

TEST(BoardSetup, ToggleTwiceRestoresMasks) {
    CVBoard b;
    setUp(b, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    // A copy by value, because the toggles below write to the masks in b.state itself.
    PlyState before = *b.state;
    for (int sq = 0; sq < 128; ++sq) {
        if (!onBoard(sq) || b.pieceAt[sq] == EMPTY) continue;
        for (bool ownOnly : {true, false}) {
            b.togglePieceAttacks(sq, ownOnly);
            b.togglePieceAttacks(sq, ownOnly);
            ASSERT_EQ(std::memcmp(before.attacks, b.state->attacks, sizeof before.attacks), 0) << sq;
        }
    }
}

TEST(BoardSetup, FenReaderIsLenientAndStaysInsideTheText) {
    // Truncated texts: missing fields take their defaults, nothing is read past the end.
    const char* texts[] = {"", "8", "rnbqkbnr/pppppppp", "4k3/8/8/8/8/8/8/4K3", "4k3/8/8/8/8/8/8/4K3 b",
                           "4k3/8/8/8/8/8/8/4K3 b KQ", "4k3/8/8/8/8/8/8/4K3 w - e"};
    for (const char* t : texts) {
        FenFields f;
        readFen(t, f);
        EXPECT_EQ(f.epSquare, 0) << t;
    }
    // A shortened text must still deliver the fields it does contain, here the side and both
    // kings.
    FenFields f;
    readFen("4k3/8/8/8/8/8/8/4K3 b", f);
    EXPECT_EQ(f.side, BLACK);
    EXPECT_EQ(f.squares[makeSquare(4, 0)], WK);
    EXPECT_EQ(f.squares[makeSquare(4, 7)], BK);
}

}  // namespace
}  // namespace varnek::test
