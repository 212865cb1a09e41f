// The perpetual-check search: a side far behind holds the draw with a queen that keeps checking
// a boxed king, and does not when the defender can block or take; the defender's count of
// evasions, in which king steps count for less; and every make undone.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/mirror.h"
#include "tests/support/position_samples.h"
#include "tests/support/search_setup.h"

namespace varnek::test {
namespace {

int sq(const char* name) { return makeSquare(name[0] - 'a', name[1] - '1'); }

struct PerpetualCase {
    const char* name;
    const char* fen;  // White to move with the checking queen; also run mirrored
    const char* queen;
    bool holds;
};

// The king on h8 can only go between g8 and h8 while the queen alternates g5 and f6 (or the
// long diagonal); Black's rooks are far away. A knight on e8 blocks on g7 or takes on f6; a
// queen on a1 takes on f6 or e5.
const PerpetualCase perpetualCases[] = {
    {"boxed king, three rooks against a queen", "5r1k/5p1p/8/6Q1/8/3K4/8/rr6 w - - 0 1", "g5", true},
    {"a knight that blocks and takes", "4nr1k/5p1p/8/6Q1/8/3K4/8/rr6 w - - 0 1", "g5", false},
    {"a queen that takes on the long diagonal", "5r1k/5p1p/8/6Q1/8/3K4/8/qr6 w - - 0 1", "g5", false},
};

TEST(PerpetualCheck, RecognisesTheDrawOfTheSideBehind) {
    for (const PerpetualCase& c : perpetualCases)
        for (bool mirrored : {false, true}) {
            const std::string fen = mirrored ? mirrorFen(c.fen) : c.fen;
            SCOPED_TRACE(std::string(c.name) + ": " + fen);
            SearchSetup setup(fen);
            Searcher& s = setup.searcher();
            const int queen = mirrored ? sq(c.queen) ^ 7 : sq(c.queen);
            ASSERT_LT(s.EvaluateForSideToMove(-MATE, MATE - 1), -500) << "the checking side is behind";
            Untouched untouched(setup);
            const int v = s.PerpetualCheck(queen);
            EXPECT_EQ(untouched.difference(), "");
            if (c.holds) {
                EXPECT_EQ(v, 0);
                const Move first = s.pvTable->rows[0][0];
                ASSERT_TRUE(first.isValid());
                EXPECT_EQ(first.from, queen) << "the line starts with a check by the queen";
            } else {
                EXPECT_EQ(v, -MATE) << "no perpetual: lost at the root's ply";
            }
            // A second look answers the same from the table.
            const uint32_t nodes = setup.board().nodeCount;
            EXPECT_EQ(s.PerpetualCheck(queen), v);
            EXPECT_EQ(untouched.difference(), "");
            EXPECT_LE(setup.board().nodeCount - nodes, 40u) << "the perpetual-check table holds the results";
        }
}

// A position that already evaluates as good enough for the checker needs no checks.
TEST(PerpetualCheck, AGoodEnoughPositionAnswersItsEvaluation) {
    SearchSetup setup("5r1k/5p1p/8/6Q1/8/3K4/8/8 w - - 0 1");
    Searcher& s = setup.searcher();
    const int e = s.EvaluateForSideToMove(0, MATE - 1);
    ASSERT_GE(e, 0);
    const uint32_t nodes = setup.board().nodeCount;
    EXPECT_EQ(s.PerpetualCheck(sq("g5")), e);
    EXPECT_EQ(setup.board().nodeCount, nodes);
}

// ---- The defender's evasion count ----

struct EvasionCase {
    const char* name;
    const char* fen;  // Black to move, in check from the piece on `checker`
    const char* checker;
    int n;
    bool searched;  // false: too many evasions, answered 31999 - ply at once
};

const EvasionCase evasionCases[] = {
    // Three king steps and nothing else: 3 - 2 - 1 = 0.
    {"three king steps", "8/8/8/k7/8/8/8/R6K b - - 0 1", "a1", 0, true},
    {"three king steps after many checks", "8/8/8/k7/8/8/8/R6K b - - 0 1", "a1", 9, true},
    // Five blocks and four king steps: 9 - 3 = 6.
    {"blocks and king steps", "4k3/8/b7/3q4/8/r7/7K/4R3 b - - 0 1", "e1", 0, false},
    // Three blocks, no king step: searched early on, not after seven checks.
    {"three blocks, early", "R6k/6pp/4n3/8/8/8/7K/3r4 b - - 0 1", "a8", 6, true},
    {"three blocks, late", "R6k/6pp/4n3/8/8/8/7K/3r4 b - - 0 1", "a8", 7, false},
};

TEST(PerpetualCheck, EvaderSearchCountsKingStepsForLess) {
    for (const EvasionCase& c : evasionCases)
        for (bool mirrored : {false, true}) {
            const std::string fen = mirrored ? mirrorFen(c.fen) : c.fen;
            SCOPED_TRACE(std::string(c.name) + ": " + fen);
            SearchSetup setup(fen);
            Searcher& s = setup.searcher();
            ASSERT_TRUE(setup.board().list->inCheck);
            const int checker = mirrored ? sq(c.checker) ^ 7 : sq(c.checker);
            Untouched untouched(setup);
            const uint32_t nodes = setup.board().nodeCount;
            const int v = s.EvaderSearch(checker, c.n);
            EXPECT_EQ(untouched.difference(), "");
            if (c.searched) {
                EXPECT_GT(setup.board().nodeCount, nodes);
            } else {
                EXPECT_EQ(setup.board().nodeCount, nodes);
                EXPECT_EQ(v, MATE - 1);
            }
        }
}

TEST(PerpetualCheck, EvaderSearchStopsAfterTenChecks) {
    SearchSetup setup("8/8/8/k7/8/8/8/R6K b - - 0 1");
    const uint32_t nodes = setup.board().nodeCount;
    EXPECT_EQ(setup.searcher().EvaderSearch(sq("a1"), 11), 0);
    EXPECT_EQ(setup.board().nodeCount, nodes);
}

// Three king steps all searched: the checker is a rook up after each, so none escapes and
// every one is made.
TEST(PerpetualCheck, EvaderSearchTriesEveryKingStep) {
    SearchSetup setup("8/8/8/k7/8/8/8/R6K b - - 0 1");
    const uint32_t nodes = setup.board().nodeCount;
    const int v = setup.searcher().EvaderSearch(sq("a1"), 0);
    EXPECT_EQ(setup.board().nodeCount - nodes, 3u);
    EXPECT_LT(v, -300) << "every step leaves the rook's side well ahead";
}

// From positions of random games: the checks of every piece of the side to move, and the
// evasions of a side in check; each search leaves board, keys and key history as they were.
TEST(PerpetualCheck, EveryMakeIsUndone) {
    SearchSetup setup;
    Searcher& s = setup.searcher();
    int searched = 0;
    for (const RefPosition& p : samplePositions(SANITIZED_BUILD ? 150 : 600, 21)) {
        setup.set(p.fen());
        CVBoard& b = setup.board();
        const uint32_t nodes = b.nodeCount;
        if (b.list->inCheck) {
            const unsigned checkers = b.attacksBy(b.opponent)[b.kingSquare[b.sideToMove]];
            const int checker = b.pieces[lowBit16[checkers] + b.opponent * 16].square;
            Untouched untouched(setup);
            s.EvaderSearch(checker, 0);
            ASSERT_EQ(untouched.difference(), "") << p.fen();
        } else {
            for (const PieceEntry* e = b.firstPiece[b.sideToMove]; e; e = e->next) {
                Untouched untouched(setup);
                const int v = s.PerpetualCheck(e->square);
                ASSERT_EQ(untouched.difference(), "") << p.fen();
                EXPECT_TRUE(v >= 0 || v == -MATE) << p.fen();
            }
        }
        searched += b.nodeCount > nodes;
    }
    EXPECT_GT(searched, 20);
}

}  // namespace
}  // namespace varnek::test
