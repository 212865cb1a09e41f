// The quiescence search: its early answers (illegal last move, the ply limit, standing pat in
// check), the report of a new deepest ply, mates and captures it finds, and that every make is
// undone.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/mirror.h"
#include "tests/support/position_samples.h"
#include "tests/support/search_setup.h"

namespace varnek::test {
namespace {

std::vector<std::pair<int, int>>& depthReports() {
    static std::vector<std::pair<int, int>> reports;
    return reports;
}

void recordDepth(int32_t depth, int32_t selective) { depthReports().emplace_back(depth, selective); }

// Both colours of each position.
std::vector<std::string> bothSides(const char* fen) { return {fen, mirrorFen(fen)}; }

TEST(Quiesce, IllegalLastMoveScoresAsAWin) {
    for (const std::string& fen : bothSides("4k3/8/8/8/8/8/8/4R1K1 w - - 0 1")) {
        SearchSetup setup(fen);
        EXPECT_EQ(setup.searcher().Quiesce(-MATE, MATE - 1), MATE + 1) << fen;
    }
}

TEST(Quiesce, CheckmateScoresAsLostAtThePly) {
    for (const std::string& fen : bothSides("4k3/8/8/8/8/8/5PPP/r5K1 w - - 0 1")) {
        SearchSetup setup(fen);
        EXPECT_EQ(setup.searcher().Quiesce(-MATE, MATE - 1), -MATE) << fen;
        EXPECT_EQ(setup.searcher().pvTable->rows[0][0], NO_MOVE);
    }
}

// In check with no good capture and the evaluation more than the margin below alpha: the
// evaluation is the answer and no move is made.
TEST(Quiesce, InCheckFarBelowAlphaStandsPatWithoutSearching) {
    for (const std::string& fen : bothSides("4k3/8/8/8/8/8/5PP1/r5K1 w - - 0 1")) {
        SearchSetup setup(fen);
        Searcher& s = setup.searcher();
        CVBoard& b = setup.board();
        ASSERT_TRUE(b.list->inCheck);
        const int e = s.EvaluateForSideToMove(-MATE, MATE - 1);
        const uint32_t nodes = b.nodeCount;
        EXPECT_EQ(s.Quiesce(e + 61, e + 200), e) << fen;
        EXPECT_EQ(b.nodeCount, nodes);
        EXPECT_EQ(s.Quiesce(e + 60, e + 200), e) << "the margin is inclusive";
        EXPECT_EQ(b.nodeCount, nodes);
        // Within the margin the evasion (the king's step) is searched.
        s.Quiesce(e + 59, e + 200);
        EXPECT_GT(b.nodeCount, nodes) << fen;
    }
}

TEST(Quiesce, ReportsEachNewDeepestPlyOnce) {
    SearchSetup setup;
    Searcher& s = setup.searcher();
    setup.engine->callbacks.ShowDepth = recordDepth;
    depthReports().clear();
    ASSERT_TRUE(setup.make("e2e4"));
    s.iterDepth = 3;
    s.Quiesce(-MATE, MATE - 1);  // no captures: only the node itself
    EXPECT_EQ(depthReports(), (std::vector<std::pair<int, int>>{{3, 1}}));
    EXPECT_EQ(s.selDepth, 1);
    s.Quiesce(-MATE, MATE - 1);
    EXPECT_EQ(depthReports().size(), 1u) << "ply 1 is not new any more";
    // A capture sequence goes deeper: each new ply is reported in turn.
    ASSERT_TRUE(setup.make("d7d5"));
    ASSERT_TRUE(setup.make("g1f3"));
    ASSERT_TRUE(setup.make("d8d6"));
    s.selDepth = 2;
    depthReports().clear();
    s.Quiesce(-MATE, MATE - 1);
    ASSERT_GE(depthReports().size(), 2u);
    for (size_t i = 0; i < depthReports().size(); ++i) EXPECT_EQ(depthReports()[i], std::make_pair(3, int(i) + 4));
    // Without callbacks nothing is called.
    setup.engine->callbacks.ShowDepth = nullptr;
    s.selDepth = 0;
    s.Quiesce(-MATE, MATE - 1);
}

TEST(Quiesce, PlyFiftyEightAnswersZero) {
    // White is a queen up; the knights shuffle to reach the ply.
    SearchSetup setup("1n2k3/8/8/8/8/8/8/QN2K3 w - - 0 1");
    Searcher& s = setup.searcher();
    const char* shuffle[4] = {"b1c3", "b8c6", "c3b1", "c6b8"};
    for (int i = 0; i < 57; ++i) ASSERT_TRUE(setup.make(shuffle[i % 4])) << i;
    ASSERT_EQ(setup.board().ply, 57);
    EXPECT_LT(s.Quiesce(-MATE, MATE - 1), -500) << "Black to move, a queen down";
    ASSERT_TRUE(setup.make(shuffle[57 % 4]));
    ASSERT_EQ(setup.board().ply, 58);
    s.selDepth = 57;
    EXPECT_EQ(s.Quiesce(-MATE, MATE - 1), 0);
    EXPECT_EQ(s.selDepth, 57) << "not reported";
}

TEST(Quiesce, WinsAHangingQueenAndStoresTheCapture) {
    for (const std::string& fen : bothSides("4k3/8/8/3q4/8/8/8/3RK3 w - - 0 1")) {
        SearchSetup setup(fen);
        Searcher& s = setup.searcher();
        const int e = s.EvaluateForSideToMove(-MATE, MATE - 1);
        EXPECT_GT(s.Quiesce(-MATE, MATE - 1), e + 800) << fen;
        const Move m = s.pvTable->rows[0][0];
        EXPECT_EQ(moveText(m), fen == bothSides("4k3/8/8/3q4/8/8/8/3RK3 w - - 0 1")[0] ? "d1d5" : "d8d4");
        // A window entirely below the stand-pat score fails high at once.
        EXPECT_EQ(s.Quiesce(e - 300, e - 200), e);
    }
}

TEST(Quiesce, EveryMakeIsUndone) {
    SearchSetup setup;
    Searcher& s = setup.searcher();
    int searched = 0;
    for (const RefPosition& p : samplePositions(SANITIZED_BUILD ? 200 : 1000, 9)) {
        setup.set(p.fen());
        const uint32_t nodes = setup.board().nodeCount;
        for (std::pair<int, int> window : {std::pair{-MATE, MATE - 1}, std::pair{-50, 50}, std::pair{200, 201}}) {
            Untouched untouched(setup);
            const int v = s.Quiesce(window.first, window.second);
            ASSERT_EQ(untouched.difference(), "") << p.fen();
            EXPECT_GE(v, -MATE);
            EXPECT_LE(v, MATE + 1);
        }
        searched += setup.board().nodeCount > nodes;
    }
    EXPECT_GT(searched, 100);
}

}  // namespace
}  // namespace varnek::test
