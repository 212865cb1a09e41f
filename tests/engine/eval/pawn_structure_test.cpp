// Pawn structure: square values with doubled and isolated pawns, each rule that keeps a pawn
// from being weak (and what breaks it), passed pawns, holes, mobility and square colours.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/eval_position.h"
#include "tests/support/mirror.h"

namespace varnek::test {
namespace {

// Turns a name such as "d4" into a board square through makeSquare(3, 3). It does no checking, so
// the name must be a lower-case file letter followed by a rank digit.
int sq(const char* name) { return makeSquare(name[0] - 'a', name[1] - '1'); }

// Builds the 64-bit set that the records are compared with. The bit number is file * 8 + rank, so
// "e5" gives 4 * 8 + 4 = 36 and neighbouring bits lie on one file. The order must stay the same as
// that of squareBit. Naming a square twice changes nothing, as the bits are or-ed together.
uint64_t bitsOf(std::initializer_list<const char*> names) {
    uint64_t bits = 0;
    for (const char* n : names) bits |= uint64_t{1} << ((n[0] - 'a') * 8 + (n[1] - '1'));
    return bits;
}

// Ranks count from zero here, unlike in the square names: {1, 2, 3} means the second to fourth
// ranks. Each rank sets eight bits that lie eight apart, one per file.
uint64_t rankBitsOf(std::initializer_list<int> ranks) {
    uint64_t bits = 0;
    for (int r : ranks)
        for (int f = 0; f < 8; ++f) bits |= uint64_t{1} << (f * 8 + r);
    return bits;
}

TEST(PawnStructure, NoPawns) {
    EvalPosition pos("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    const PawnInfo p = pos.pawnInfo();
    // Or-ing the four sets lets one comparison show that none of them has a bit.
    EXPECT_EQ(p.passedW | p.passedB | p.weakW | p.weakB, 0u);
    EXPECT_EQ(p.score, 0);
    // A side without pawns counts as immobile, since no pawn of its own can move.
    EXPECT_EQ(p.flags, PAWN_FLAG_WHITE_IMMOBILE | PAWN_FLAG_BLACK_IMMOBILE);
    // No pawn can ever guard anything: every square of the ranks a side's holes cover.
    EXPECT_EQ(p.holesW(), rankBitsOf({1, 2, 3}));
    EXPECT_EQ(p.holesB(), rankBitsOf({4, 5, 6}));
}

// The scores are seen from White's side, so the lone Black pawn's 9 - 19 = -10 is expected as +10.
// The penalties are 13 for a doubled pawn and 19 for an isolated one. The first case pays both
// twice: 6 - 26 - 38 = -58.
TEST(PawnStructure, Scores) {
    struct Case {
        const char* fen;
        int score;
        const char* why;
    } cases[] = {
        {"4k3/8/8/8/3P4/8/3P4/4K3 w - - 0 1", 6 - 2 * 13 - 2 * 19, "two d-pawns: each is doubled and isolated"},
        {"4k3/8/8/8/8/8/P7/4K3 w - - 0 1", -8, "the missing file beside the a-pawn counts as empty"},
        {"4k3/8/8/8/8/8/PP6/4K3 w - - 0 1", 0, "neighbours on the a- and b-files"},
        {"4k3/8/8/8/8/4p3/8/4K3 w - - 0 1", -(9 - 19), "a Black pawn on e3 is worth its mirrored square e6"},
        {"4k3/4P3/8/8/8/8/8/4K3 w - - 0 1", 10 - 19, "seventh rank"},
        {START_FEN, 0, "start position"},
    };
    // One position object serves all the cases, so set() must leave nothing of the previous record
    // behind.
    EvalPosition pos;
    for (const Case& c : cases) {
        pos.set(c.fen);
        EXPECT_EQ(pos.pawnInfo().score, c.score) << c.why;
    }
}

// One pawn of each position is asked; the rule named is the only one that could save it.
TEST(PawnStructure, WeakPawnRules) {
    // The letters in the reasons name the rules: a is a neighbour beside or diagonally behind, b
    // and c are a single and a double step by the pawn on the file to the left, d and e the same
    // on the right, f and g a single and a double step by the asked pawn itself.
    struct Case {
        const char* fen;
        const char* pawn;
        bool weak;
        const char* why;
    } cases[] = {
        {"4k3/8/8/8/4P3/3P4/8/4K3 w - - 0 1", "e4", false, "a: defended"},
        {"4k3/8/8/8/3PP3/8/8/4K3 w - - 0 1", "e4", false, "a: neighbour on the same rank"},
        {"4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", "e4", true, "alone"},
        {"4k3/8/8/8/4P3/8/3P4/4K3 w - - 0 1", "e4", false, "b: d2 can step up to d3"},
        {"4k3/8/8/8/4P3/3p4/3P4/4K3 w - - 0 1", "e4", true, "b: d3 is occupied by a Black pawn"},
        {"4k3/8/8/8/2p1P3/8/3P4/4K3 w - - 0 1", "e4", true, "b: c4 would take on d3"},
        {"4k3/8/8/8/2p1P3/8/2PP4/4K3 w - - 0 1", "e4", false, "b: c2 guards d3"},
        {"4k3/8/8/8/2p1P3/8/3PP3/4K3 w - - 0 1", "e4", false, "b: e2 guards d3"},
        {"4k3/8/8/8/4P3/8/5P2/4K3 w - - 0 1", "e4", false, "d: f2 can step up to f3"},
        {"4k3/8/8/8/4P1p1/8/5P2/4K3 w - - 0 1", "e4", true, "d: g4 would take on f3"},
        {"4k3/8/8/4P3/8/8/3P4/4K3 w - - 0 1", "e5", false, "c: d2 can double-step to d4"},
        {"4k3/8/8/4P3/3p4/8/3P4/4K3 w - - 0 1", "e5", true, "c: d4 is taken"},
        {"4k3/8/8/4P3/8/3p4/3P4/4K3 w - - 0 1", "e5", true, "c: d3 is in the way"},
        {"4k3/8/8/4P3/2p5/8/3P4/4K3 w - - 0 1", "e5", true, "c: c4 takes en passant"},
        {"4k3/8/8/4P3/2p5/8/2PP4/4K3 w - - 0 1", "e5", false, "c: c2 covers the en passant capture"},
        {"4k3/8/8/2p1P3/8/8/3P4/4K3 w - - 0 1", "e5", true, "c: c5 would take on d4"},
        {"4k3/8/8/4P3/8/8/5P2/4K3 w - - 0 1", "e5", false, "e: f2 can double-step to f4"},
        {"4k3/8/8/4P3/6p1/8/5P2/4K3 w - - 0 1", "e5", true, "e: g4 takes en passant"},
        {"4k3/8/8/3P4/4P3/8/8/4K3 w - - 0 1", "e4", false, "f: e4 can step up beside d5"},
        {"4k3/8/5p2/3P4/4P3/8/8/4K3 w - - 0 1", "e4", true, "f: f6 guards e5"},
        {"4k3/8/8/8/4P3/8/3P4/4K3 w - - 0 1", "d2", false, "g: d2 can double-step beside e4"},
        {"4k3/8/8/4p3/4P3/8/3P4/4K3 w - - 0 1", "d2", true, "g: e5 guards d4"},
        {"4k3/8/8/8/2p1P3/8/3P4/4K3 w - - 0 1", "d2", true, "g: c4 takes en passant on d3"},
        {"4k3/8/8/8/4P3/3P4/3P4/4K3 w - - 0 1", "d2", true, "g: the file ahead is blocked"},
    };
    EvalPosition pos;
    for (const Case& c : cases) {
        pos.set(c.fen);
        const uint64_t bit = squareBit[sq(c.pawn)];
        // Only the bit of the named pawn is tested. Other pawns in the position may be weak as
        // well without failing the case.
        EXPECT_EQ((pos.pawnInfo().weakW & bit) != 0, c.weak) << c.why;
        // The same question for Black on the flipped board.
        pos.set(mirrorFen(c.fen));
        // The asked pawn is now Black, so its square has to be mirrored along with the board and
        // the answer looked up in weakB. This catches a rule that is right for one colour only.
        EXPECT_EQ((pos.pawnInfo().weakB & squareBit[mirrorSquare(sq(c.pawn))]) != 0, c.weak) << "flipped: " << c.why;
    }
}

TEST(PawnStructure, PassedPawnsAndFlags) {
    struct Case {
        const char* fen;
        // The passed sets are compared whole, so a pawn wrongly added fails just as a missing one
        // does. With White pawns on d2 and d4, d4 alone may appear.
        uint64_t passedW, passedB;
        uint16_t flags;
        const char* why;
    } cases[] = {
        {"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", bitsOf({"e5"}), bitsOf({"d5"}),
         PAWN_FLAG_WHITE_PASSED | PAWN_FLAG_BLACK_PASSED, "level pawns on neighbour files pass each other"},
        {"4k3/8/3p4/4P3/8/8/8/4K3 w - - 0 1", 0, 0, 0, "a pawn ahead on a neighbour file stops both"},
        {"4k3/8/8/8/3P4/8/3P4/4K3 w - - 0 1", bitsOf({"d4"}), 0, PAWN_FLAG_WHITE_PASSED | PAWN_FLAG_BLACK_IMMOBILE,
         "only the front pawn of a file"},
        {"4k3/pp6/8/8/8/8/6PP/4K3 w - - 0 1", bitsOf({"g2", "h2"}), bitsOf({"a7", "b7"}),
         PAWN_FLAG_WHITE_PASSED | PAWN_FLAG_BLACK_PASSED | PAWN_FLAG_WHITE_PASSED_KINGSIDE |
             PAWN_FLAG_BLACK_PASSED_QUEENSIDE,
         "wing flags"},
        {"4k3/8/8/8/8/4p3/4P3/4K3 w - - 0 1", 0, 0, PAWN_FLAG_WHITE_IMMOBILE | PAWN_FLAG_BLACK_IMMOBILE,
         "blocked pawns cannot move"},
        {"4k3/8/8/8/8/4p3/3PP3/4K3 w - - 0 1", 0, 0, 0, "a capture makes both sides mobile"},
    };
    EvalPosition pos;
    for (const Case& c : cases) {
        pos.set(c.fen);
        const PawnInfo p = pos.pawnInfo();
        EXPECT_EQ(p.passedW, c.passedW) << c.why;
        EXPECT_EQ(p.passedB, c.passedB) << c.why;
        // Flags must match exactly. The passed pawns on d5 and e5 therefore also show that the
        // centre files set no wing flag, and the lone White pawns on d2 and d4 show that Black,
        // having none, is immobile.
        EXPECT_EQ(p.flags, c.flags) << c.why;
    }
}

TEST(PawnStructure, Holes) {
    EvalPosition pos(START_FEN);
    PawnInfo p = pos.pawnInfo();
    // A square is no hole while a pawn stands on it or can still come to guard it: b2 guards c3 at
    // once, and c4 after stepping to b3.
    EXPECT_EQ(p.holesW(), 0u) << "the start pawns can guard every square of ranks 3 and 4";
    EXPECT_EQ(p.holesB(), 0u);

    pos.set("4k3/pppp1ppp/8/8/8/8/PPP1PPPP/4K3 w - - 0 1");
    p = pos.pawnInfo();
    // No pawn can guard d2, because it would have to stand on the first rank, so only a pawn on d2
    // itself keeps it from being a hole.
    EXPECT_EQ(p.holesW(), bitsOf({"d2"})) << "a second-rank square without its pawn; c2 and e2 still guard d3 and d4";
    EXPECT_EQ(p.holesB(), bitsOf({"e7"}));

    pos.set("4k3/8/8/8/8/2P5/8/4K3 w - - 0 1");
    p = pos.pawnInfo();
    const uint64_t guardable = bitsOf({"c3", "b4", "d4"});
    // Of the 24 squares on these ranks, 21 remain. b3 and d3 are holes because the c-pawn has
    // already passed the rank from which it guarded them, and c4 because no pawn stands on the b-
    // or d-file.
    EXPECT_EQ(p.holesW(), rankBitsOf({1, 2, 3}) & ~guardable) << "c3 can still guard b4 and d4, c3 itself is a pawn";
}

TEST(PawnStructure, SquareColours) {
    EvalPosition pos("4k3/7p/8/8/8/8/PP6/4K3 w - - 0 1");
    const PawnInfo p = pos.pawnInfo();
    // The counters are ordered White light, White dark, Black light, Black dark. With one pawn in
    // each of the first three and none in the last, a Black pawn counted on the wrong colour shows
    // up.
    EXPECT_EQ(p.pawnColours[0], 1) << "a2 is light";
    EXPECT_EQ(p.pawnColours[1], 1) << "b2 is dark";
    EXPECT_EQ(p.pawnColours[2], 1) << "h7 is light";
    EXPECT_EQ(p.pawnColours[3], 0);
}

}  // namespace
}  // namespace varnek::test
