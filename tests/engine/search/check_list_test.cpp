// The ply's check list: its limit, its order of use, the checks of one piece and their ordering
// for the perpetual-check search.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "tests/support/position_samples.h"
#include "tests/support/search_setup.h"

namespace varnek::test {
namespace {

Move quiet(int from, int to) { return Move{uint8_t(from), WQ, uint8_t(to), EMPTY}; }

std::vector<Move> listOf(const CVBoard& b) { return {b.list->checks, b.list->checks + b.list->checkCount}; }

TEST(CheckList, KeepsTheFirstTwelveDistinctMovesAndHandsThemOutLastFirst) {
    SearchSetup setup;
    Searcher& s = setup.searcher();
    setup.board().list->checkCount = 0;
    for (int i = 0; i < 20; ++i) {
        s.AddCheck(quiet(0x00, 0x10 + i));
        s.AddCheck(quiet(0x00, 0x10 + i));  // a repeat is ignored
    }
    ASSERT_EQ(setup.board().list->checkCount, MAX_CHECKS);
    Move m;
    for (int i = MAX_CHECKS - 1; i >= 0; --i) {
        ASSERT_TRUE(s.PopCheck(m));
        EXPECT_EQ(m, quiet(0x00, 0x10 + i));
    }
    EXPECT_FALSE(s.PopCheck(m));
}

// The passes amount to a stable sort: moves to the earlier move's origin first, then moves to
// the square just landed on, then the rest, each group in its old order.
TEST(CheckList, OrderChecksPutsReturnsAndLandingsFirst) {
    SearchSetup setup;
    Searcher& s = setup.searcher();
    CVBoard& b = setup.board();
    std::mt19937 rng(3);
    const int squares[] = {0x11, 0x22, 0x33, 0x44};
    for (int round = 0; round < 500; ++round) {
        b.list->checkCount = 0;
        const int n = static_cast<int>(rng() % (MAX_CHECKS + 1));
        for (int i = 0; i < n; ++i) s.AddCheck(Move{uint8_t(rng() % 8), WQ, uint8_t(squares[rng() % 4]), uint8_t(i)});
        const Move earlier{0x11, WQ, 0x55, EMPTY};
        const int landed = round % 5 == 0 ? 0x11 : 0x22;
        std::vector<Move> expected = listOf(b);
        auto group = [&](Move m) { return m.to == earlier.from ? 0 : m.to == landed ? 1 : 2; };
        std::stable_sort(expected.begin(), expected.end(), [&](Move x, Move y) { return group(x) < group(y); });
        s.OrderChecks(earlier, landed);
        EXPECT_EQ(listOf(b), expected) << round;
    }
}

// Oracle: the moves of the piece in the picker's list that give check from their target.
std::set<uint32_t> pickerChecksBy(CVBoard& b, int square, bool safeOnly) {
    std::set<uint32_t> out;
    b.prepareMoves(false);
    for (Move m = b.getNextMove(); m.isValid(); m = b.getNextMove())
        if (m.from == square && !(m.flags & (CASTLE | PROMOTION)) && b.givesCheck(m) && (!safeOnly || b.see(m) >= 0))
            out.insert(m.word());
    return out;
}

TEST(CheckList, GenerateChecksByGivesEveryCheckOfThePiece) {
    SearchSetup setup;
    Searcher& s = setup.searcher();
    int compared = 0;
    for (const RefPosition& p : samplePositions(SANITIZED_BUILD ? 300 : 1500, 5)) {
        setup.set(p.fen());
        CVBoard& b = setup.board();
        if (b.list->inCheck) continue;
        for (const PieceEntry* e = b.firstPiece[b.sideToMove]; e; e = e->next)
            for (bool safeOnly : {false, true}) {
                Untouched untouched(setup);
                s.GenerateChecksBy(e->square, safeOnly);
                EXPECT_EQ(b.safeChecksOnly, safeOnly);
                const std::vector<Move> got = listOf(b);
                EXPECT_EQ(untouched.difference(), "");
                const std::set<uint32_t> expected = pickerChecksBy(b, e->square, safeOnly);
                std::set<uint32_t> gotWords;
                for (Move m : got) gotWords.insert(m.word());
                ASSERT_EQ(gotWords.size(), got.size()) << "duplicates in " << p.fen();
                if (typeOf(e->code) == KING || typeOf(e->code) == PAWN) {
                    EXPECT_TRUE(got.empty());
                    continue;
                }
                EXPECT_EQ(got.size(), std::min<size_t>(expected.size(), MAX_CHECKS)) << p.fen();
                for (uint32_t w : gotWords) EXPECT_TRUE(expected.count(w)) << p.fen();
                compared += !expected.empty();
            }
    }
    EXPECT_GT(compared, 100);
}

}  // namespace
}  // namespace varnek::test
