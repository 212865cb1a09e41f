// Kings and pawns: whole records of a few pawn endings worked out by hand, and the single terms
// (shelters, castling pawns, storms, outside passers, races, rook-pawn draws) in isolation.
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/eval/king_pawn_record_compare.h"
#include "tests/support/eval_position.h"

namespace varnek::test {
namespace {

struct RecordCase {
    const char* fen;
    KingPawnInfo expected;
    const char* why;
};

TEST(KingsAndPawns, WholeRecords) {
    // Each record ends with the shelters' thirds, kept for a side that may no longer castle.
    const RecordCase cases[] = {
        // Ke1 and e2 against Ke6. The pawn neither runs nor is escorted (the defender guards d4,
        // e4 and f4 first): passedBase 3. passedValueW = 3 - 1 + 2 * dist(e6, e3). Black's
        // endgame table turns to the king side of White's pawn: 20 on e6. e2 attacks d3 and f3
        // of the centre.
        {"8/8/4k3/8/8/8/4P3/4K3 w - - 0 1",
         {12, -20 - 20, -(55 + 55 + 20), 55 * 3 + 20, {3, 3, 3, 3, 2, 3, 3, 3}, 8, 0, 3, -(55 + 55 + 20) / 3, (55 * 3 + 20) / 3},
         "king and pawn against king"},
        // f2, g2, h2 with the king side right against a7 with the queen side right. f2 and g2 are
        // escorted (their key squares e4 and f4 are nearer to White's king) but a7 can move:
        // 250 / 2 each; h2 only 3. Black's a7 only 3. Both sides have an outside passer, so
        // neither gets the bonus. b7 is missing in front of Black's queen-side castling: +6.
        // Of the centre, f2 attacks e3 and g2 f3.
        {"r3k3/p7/8/8/8/8/5PPP/4K2R w Kq - 0 1",
         {6, 0, -(55 + 55 + 20), 55 * 3 + 20, {1, 3, 3, 3, 3, 2, 2, 2}, 14 + 13 + 12, -9, 125 + 125 + 3 - 3, 0, 0},
         "three pawns against one on the other wing"},
        // a5 outside the defender's square: the runner's value for its rank plus the outside
        // passer's 6 per rank. The a-file is not empty, so a2 in front of the king costs 30.
        // Black's endgame table turns to the queen side, -60 on h5.
        {"8/8/8/P6k/8/8/8/K7 b - - 0 1",
         {2 - (-18), -40 - (-60), -(12 + 30 + 55), 55 * 2 + 12, {2, 3, 3, 3, 3, 3, 3, 3}, 30 - 4 + 2 * 7 + 7 * 4, 0,
          550 + 6 * 4, -(12 + 30 + 55) / 3, (55 * 2 + 12) / 3},
         "a runner"},
        // The same pawn with the defender close: base 30, the race lost by two tempi (-130),
        // the outside bonus 24.
        {"8/1k6/8/P7/8/8/8/K7 w - - 0 1",
         {2 - (-6), -40 - 0, -(12 + 30 + 55), 55 * 3, {2, 3, 3, 3, 3, 3, 3, 3}, 30 - 4 + 2 * 1 + 7 * 4, 0,
          30 - 130 + 6 * 4, -(12 + 30 + 55) / 3, 55 * 3 / 3},
         "a rook pawn caught"},
    };
    EvalPosition pos;
    for (const RecordCase& c : cases) {
        pos.set(c.fen);
        EXPECT_TRUE(sameRecord(pos.kingPawns(), c.expected)) << c.why;
    }
}

TEST(KingsAndPawns, NoPawns) {
    EvalPosition pos("6k1/8/8/8/8/8/8/6K1 w - - 0 1");
    KingPawnInfo k = pos.kingPawns();
    EXPECT_EQ(k.passedValueW, 0);
    EXPECT_EQ(k.passedValueB, 0);
    EXPECT_EQ(k.pawnEnding, 0);
    for (uint8_t flags : k.fileFlags) EXPECT_EQ(flags, 3);
    EXPECT_EQ(k.shelterW, -165) << "three open squares in front of g1";
    EXPECT_EQ(k.shelterB, 165);
    EXPECT_EQ(k.kingMiddlegame, 0);
    EXPECT_EQ(k.kingEndgame, 0);

    pos.set("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    k = pos.kingPawns();
    EXPECT_EQ(k.shelterW, -185) << "the e-file costs 20 more";
    EXPECT_EQ(k.shelterB, 185);
}

TEST(KingsAndPawns, Shelter) {
    struct Case {
        const char* fen;
        int shelterW;
        const char* why;
    } cases[] = {
        {"4k3/8/8/8/8/6P1/5P2/6K1 w - - 0 1", 0 - 10 - 55, "f2 at home, g3 one ahead, no h-pawn"},
        {"4k3/8/8/8/7P/6P1/5P2/6K1 w - - 0 1", 0 - 10 - 30, "an h-pawn far ahead: the file is not empty"},
        {"4k3/8/8/8/8/8/6PP/7K w - - 0 1", 0 + 0 - 12, "beyond the edge"},
        {"4k3/6K1/8/8/8/8/8/8 w - - 0 1", -10 * 3, "on the seventh rank nothing is beyond the squares in front"},
    };
    EvalPosition pos;
    for (const Case& c : cases) {
        pos.set(c.fen);
        EXPECT_EQ(pos.kingPawns().shelterW, c.shelterW) << c.why;
    }
}

// The middlegame value is the kings' squares plus castling pawns and storms; these positions
// keep the kings' squares worth the same, so the difference is the term asked.
TEST(KingsAndPawns, MiddlegameTerms) {
    struct Case {
        const char* fen;
        int middlegame;
        const char* why;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", -18, "king-side right without f2, g2, h2"},
        {"4k3/8/8/8/8/8/5PPP/4K2R w K - 0 1", 0, "king-side right with its pawns"},
        {"r3k3/8/8/8/8/8/8/4K3 w q - 0 1", 12, "Black's queen-side right without a7, b7"},
        {"1k6/1pp5/8/8/P7/8/5PP1/6K1 w - - 0 1", 6 - 6 + (2 * 3 - 12), "White's storm: a4 towards the king on b8"},
        {"1k6/1pp5/8/6p1/P7/8/5PP1/6K1 w - - 0 1", 6 - 6 + (2 * 3 - 12) + (2 * 4 - 2),
         "and Black's: g5 towards the king on g1"},
        {"1k6/1pp5/8/6p1/P7/8/5PP1/2K5 w - - 0 1", 6 - 6, "kings on the same wing: no storm"},
    };
    EvalPosition pos;
    for (const Case& c : cases) {
        pos.set(c.fen);
        EXPECT_EQ(pos.kingPawns().kingMiddlegame, c.middlegame) << c.why;
    }
}

TEST(KingsAndPawns, OutsidePassedPawn) {
    // a4 is outside Black's e5, which is not outside: 7 * rank for White only.
    EvalPosition pos("7k/8/8/4p3/P7/8/8/K7 w - - 0 1");
    KingPawnInfo k = pos.kingPawns();
    EXPECT_EQ(k.passedValueW, 15 - 3 + 2 * 7 + 7 * 3);
    EXPECT_EQ(k.passedValueB, -(15 - 3 + 2 * 4));
    // With a Black passer on the h-file both sides have one, and neither gets the bonus.
    pos.set("7k/7p/8/4p3/P7/8/8/K7 w - - 0 1");
    k = pos.kingPawns();
    EXPECT_EQ(k.passedValueW, 15 - 3 + 2 * 7);
}

// A lead of eight tempi in the race reads the table's last entry.
TEST(KingsAndPawns, RaceBeyondTheTable) {
    // h2 is not passed: 7 - 1 tempi plus 2 for Black's passer on the other wing. Black's b4
    // runs (550) and is an outside passer (6 * -4).
    EvalPosition pos("K7/8/8/7p/1p6/8/7P/6k1 w - - 0 1");
    EXPECT_EQ(pos.kingPawns().pawnEnding, -250 - 550 - 24);
}

TEST(KingsAndPawns, RookPawnDraws) {
    struct Case {
        const char* fen;
        bool drawn;
        const char* why;
    } cases[] = {
        {"1k6/8/8/8/8/8/P7/K7 w - - 0 1", true, "a-pawn, the defender on b8"},
        {"8/8/8/8/8/7k/P7/K7 w - - 0 1", false, "a-pawn, the defender far from a8"},
        {"8/6k1/8/8/8/7P/7P/7K b - - 0 1", true, "two h-pawns, the defender on g7"},
        {"k7/p7/8/8/8/8/8/1K6 b - - 0 1", true, "Black's a-pawn, White's king on b1"},
        {"k7/p7/8/8/8/8/8/6K1 b - - 0 1", false, "Black's a-pawn, White's king far from a1"},
        {"8/8/8/8/8/8/p6k/K7 w - - 0 1", false, "Black's a-pawn with White's king in the corner: only when Black is ahead"},
        {"8/8/8/8/8/k7/p7/1K6 w - - 0 1", true, "Black's a-pawn on the second rank, White's king on b1"},
        {"7k/8/8/8/8/1p6/2K5/8 w - - 0 1", false,
         "White ahead by Black's lost race, but without pawns of its own there is no rook pawn to hold"},
    };
    EvalPosition pos;
    for (const Case& c : cases) {
        pos.set(c.fen);
        EXPECT_EQ(pos.kingPawns().pawnEnding == PAWN_ENDING_DRAW, c.drawn) << c.why;
    }
}

}  // namespace
}  // namespace varnek::test
