// Key squares: when the pawn's own king brings a passed pawn home. Every case is also asked for
// a Black pawn on the flipped board, with the other side to move.
#include <gtest/gtest.h>

#include "engine/board/types.h"
#include "engine/eval/king_escort.h"

namespace varnek::test {
namespace {

// Takes a two-character name in lower case and does not check it: "e4" becomes makeSquare(4, 3).
int sq(const char* name) { return makeSquare(name[0] - 'a', name[1] - '1'); }

// Squares and side to move are written for a White pawn; own is the king of the pawn's side and
// other the defending king. The test derives the Black case from the same row.
struct EscortCase {
    const char *pawn, *own, *other;
    int stm;
    bool escorted;
    const char* why;
};

// Two pairs of rows differ only in the side to move, which alone turns the answer: with e5, d6 and
// d8 the pawn is escorted when Black moves and not when White does.
const EscortCase escortCases[] = {
    {"h5", "g7", "a1", WHITE, false, "rook pawn: the king on g7 or g8 does not count"},
    {"h5", "g8", "a1", BLACK, false, "rook pawn: g8"},
    {"h4", "h3", "a8", WHITE, true, "rook pawn: the defender is too far from f8"},
    {"h4", "h3", "e6", BLACK, false, "rook pawn: the defender reaches f8 first"},
    {"h4", "a1", "e4", WHITE, false, "rook pawn: the defender reaches the pawn first"},
    {"a4", "a3", "h8", WHITE, true, "a-pawn: the same towards b7 and c8"},
    {"a5", "b8", "h1", WHITE, false, "a-pawn: b8 does not count"},
    {"e4", "e6", "e8", WHITE, true, "two squares ahead"},
    {"e4", "d6", "a1", BLACK, true, "two squares ahead, neighbour file"},
    {"e4", "f6", "f8", BLACK, true, "two squares ahead, whatever the defender does"},
    {"e5", "d6", "a1", WHITE, true, "fifth rank, one square ahead"},
    {"e5", "d6", "d8", WHITE, false, "one square ahead, the defender in opposition"},
    {"e5", "d6", "d8", BLACK, true, "one square ahead, opposition with the defender to move"},
    {"e3", "e4", "e6", WHITE, false, "third rank, opposition"},
    {"e3", "e4", "e6", BLACK, true, "third rank, the defender must give way"},
    {"e4", "e3", "e8", WHITE, false, "behind the pawn, the defender guards the key squares"},
    {"e4", "e3", "a8", WHITE, true, "behind the pawn, the defender too far"},
    {"e2", "e1", "e6", WHITE, false, "the defender guards the key squares in front"},
    {"e4", "a1", "e6", WHITE, false, "the defender nearer to the pawn"},
    {"d7", "c7", "h1", WHITE, true, "a seventh-rank pawn's key squares lie beyond the board"},
};

TEST(KingEscort, KeySquareRules) {
    for (const EscortCase& c : escortCases) {
        EXPECT_EQ(kingEscortsPawn(c.stm, WHITE, sq(c.own), sq(c.pawn), sq(c.other)), c.escorted) << c.why;
        // XOR with 7 flips the rank and keeps the file, so e4 (rank index 3) becomes e5 (4). The
        // pawn's colour and the side to move change with it, so the expected answer stays the
        // same.
        EXPECT_EQ(kingEscortsPawn(c.stm ^ 1, BLACK, sq(c.own) ^ 7, sq(c.pawn) ^ 7, sq(c.other) ^ 7), c.escorted)
            << "Black pawn: " << c.why;
    }
}

}  // namespace
}  // namespace varnek::test
