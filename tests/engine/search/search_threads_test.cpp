// The search with helper threads: one thread is the single-threaded search exactly, helpers
// add their nodes to the count, and the limits of a search (nodes, mate, root moves, several
// lines) hold with helpers beside the main search. The thread-sanitizer build runs these.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/board/cv_board.h"
#include "engine/board/move_text.h"
#include "engine/board/position_check.h"
#include "engine/interface/engine.h"
#include "engine/interface/engine_controller.h"

namespace varnek::test {
namespace {

const std::string START = START_FEN;
const std::string MIDDLEGAME = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8";
// White mates in two: Nf6+ gxf6, Bxf7#.
const std::string MATE_IN_TWO = "r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1";

// The last node count shown and every main line's first move and line number.
class Reports final : public SearchObserver {
public:
    uint32_t nodes = 0;
    int deepest = 0;
    std::vector<std::string> firstMoves;
    void showDepth(int depth, int) override { deepest = std::max(deepest, depth); }
    void showMove(const char*, int, int) override {}
    void showNodes(uint32_t n) override { nodes = n; }
    void showText(const char*) override {}
    void showMainline(const MainLineReport& report) override {
        if (report.kind == 0 && report.moves[0].isValid()) firstMoves.push_back(moveText(report.moves[0]));
    }
};

std::unique_ptr<Engine> engineWith(int threads, SearchObserver* observer) {
    EngineSettings settings;
    settings.hashKilobytes = 4 * 1024;
    settings.observer = observer;
    auto engine = std::make_unique<Engine>(settings);
    engine->setThreads(threads);
    return engine;
}

bool legalIn(const std::string& fen, const std::string& move) {
    CVBoard board;
    board.setFen(fen.c_str());
    return findLegalMove(board, move.c_str()).isValid();
}

SearchResult searchTo(Engine& engine, const std::string& fen, const GameClock& clock, const SearchRequest& request = {}) {
    engine.setPosition(fen.c_str());
    engine.setClock(clock);
    return engine.search(request);
}

// Helpers that came and went leave nothing behind: back at one thread the engine counts the
// nodes and finds the move of an engine that never had helpers.
TEST(SearchThreads, OneThreadIsTheSingleThreadedSearch) {
    Reports plainReports, usedReports;
    auto plain = engineWith(1, &plainReports);
    auto used = engineWith(3, &usedReports);
    searchTo(*used, MIDDLEGAME, GameClock::fixedDepth(6));
    used->setThreads(1);
    used->clearHash();
    for (const std::string& fen : {MIDDLEGAME, START}) {
        const Move a = searchTo(*plain, fen, GameClock::fixedDepth(7)).move;
        const Move b = searchTo(*used, fen, GameClock::fixedDepth(7)).move;
        EXPECT_EQ(a, b) << fen;
        EXPECT_EQ(plain->controller().board->nodeCount, used->controller().board->nodeCount) << fen;
        EXPECT_EQ(usedReports.nodes, plainReports.nodes) << fen;
    }
}

TEST(SearchThreads, HelpersSearchAndTheirNodesAreCounted) {
    Reports reports;
    auto engine = engineWith(2, &reports);
    EXPECT_EQ(engine->threads(), 2);
    const SearchResult result = searchTo(*engine, MIDDLEGAME, GameClock::fixedDepth(8));
    ASSERT_TRUE(result.move.isValid());
    EXPECT_TRUE(legalIn(MIDDLEGAME, moveText(result.move)));
    EXPECT_EQ(reports.deepest, 8);
    EXPECT_GT(engine->controller().HelperNodes(), 0u);
    EXPECT_GT(reports.nodes, engine->controller().board->nodeCount) << "the count shown covers the helpers";
    for (const std::string& move : reports.firstMoves) EXPECT_TRUE(legalIn(MIDDLEGAME, move)) << move;
}

TEST(SearchThreads, NodeBudgetCountsEveryThread) {
    Reports reports;
    auto engine = engineWith(3, &reports);
    for (const uint64_t budget : {30000u, 300000u}) {
        SearchRequest request;
        request.nodes = budget;
        const SearchResult result = searchTo(*engine, MIDDLEGAME, GameClock::infinite(), request);
        EXPECT_TRUE(result.move.isValid());
        // The helpers' counts reach the main search's checks a little late, and a thread may
        // wait for a processor: "about" the budget is a fifth more at most.
        EXPECT_LE(reports.nodes, budget + budget / 5 + 5000) << "budget " << budget;
        EXPECT_LT(engine->controller().board->nodeCount, budget) << "the helpers' nodes count against it";
    }
}

TEST(SearchThreads, MateAndRootMoveLimitsHoldWithHelpers) {
    Reports reports;
    auto engine = engineWith(2, &reports);
    SearchRequest mate;
    mate.mateMoves = 2;
    EXPECT_EQ(moveText(searchTo(*engine, MATE_IN_TWO, GameClock::infinite(), mate).move), "d5f6");
    EXPECT_LT(reports.deepest, 5);

    reports.firstMoves.clear();
    SearchRequest chosen;
    chosen.rootMoves = {"a2a3", "h2h3"};
    const SearchResult result = searchTo(*engine, MIDDLEGAME, GameClock::fixedDepth(6), chosen);
    const std::set<std::string> allowed{"a2a3", "h2h3"};
    EXPECT_TRUE(allowed.count(moveText(result.move)));
    for (const std::string& move : reports.firstMoves) EXPECT_TRUE(allowed.count(move)) << move;
}

TEST(SearchThreads, ThreadCountsAreRefusedOutsideTheRange) {
    Reports reports;
    auto engine = engineWith(1, &reports);
    for (const char* bad : {"0", "257", "-1", "2x", "", " 2", "99999999999"}) {
        engine->setOption("Threads", bad);
        EXPECT_EQ(engine->threads(), 1) << bad;
    }
    engine->setOption("Threads", "4");
    EXPECT_EQ(engine->threads(), 4);
    engine->setOption("Threads", "1");
    EXPECT_EQ(engine->threads(), 1);
}

}  // namespace
}  // namespace varnek::test
