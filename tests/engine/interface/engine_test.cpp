// The engine's C++ face: the node, mate and root-move limits of a search, main lines completed
// from the transposition table, a stop that comes before the search runs, and two engines
// searching side by side in one process.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/board/cv_board.h"
#include "engine/board/move_text.h"
#include "engine/board/position_check.h"
#include "engine/interface/engine.h"
#include "engine/interface/engine_controller.h"
#include "engine/search/line_completion.h"
#include "engine/search/transposition_table.h"

namespace varnek::test {
namespace {

// Every report, with the raw main lines and the lines the engine completes from them.
class Recorder final : public SearchObserver {
public:
    Engine* engine = nullptr;
    int deepest = 0;
    std::vector<std::string> movesShown;
    struct Line {
        int kind, score;
        std::vector<std::string> raw, completed;
    };
    std::vector<Line> lines;

    void showDepth(int depth, int) override { deepest = std::max(deepest, depth); }
    void showMove(const char* move, int, int) override { movesShown.push_back(move); }
    void showNodes(uint32_t) override {}
    void showText(const char*) override {}
    void showMainline(const MainLineReport& report) override {
        Line line{report.kind, report.score, {}, {}};
        for (int i = 0; i < 64 && report.moves[i].isValid() && !(report.moves[i] == NULL_MOVE); ++i) {
            line.raw.push_back(moveText(report.moves[i]));
            if (report.kind != 0) break;
        }
        if (report.kind == 0)
            for (Move m : engine->completeLine(report.moves, deepest)) line.completed.push_back(moveText(m));
        lines.push_back(line);
    }
    const Line& lastMainLine() const {
        for (auto it = lines.rbegin(); it != lines.rend(); ++it)
            if (it->kind == 0) return *it;
        static const Line none{};
        return none;
    }
};

class EngineTest : public ::testing::Test {
protected:
    EngineTest() {
        EngineSettings settings;
        settings.hashKilobytes = 4 * 1024;
        settings.observer = &recorder;
        engine = std::make_unique<Engine>(settings);
        recorder.engine = engine.get();
    }
    SearchResult search(const std::string& fen, const GameClock& clock, const SearchRequest& request = {}) {
        engine->setPosition(fen.c_str());
        engine->setClock(clock);
        return engine->search(request);
    }
    uint32_t nodes() { return engine->controller().board->nodeCount; }

    Recorder recorder;
    std::unique_ptr<Engine> engine;
};

const std::string MIDDLEGAME = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8";
// White mates in two: Nf6+ gxf6, Bxf7#.
const std::string MATE_IN_TWO = "r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1";

TEST_F(EngineTest, NodeBudgetEndsTheSearchNearItsCount) {
    for (const uint64_t budget : {20000u, 150000u, 600000u}) {
        SearchRequest request;
        request.nodes = budget;
        const SearchResult result = search(MIDDLEGAME, GameClock::infinite(), request);
        EXPECT_TRUE(result.move.isValid());
        EXPECT_GE(nodes(), budget);
        EXPECT_LE(nodes(), budget + budget / 20 + 1000) << "budget " << budget;
    }
}

TEST_F(EngineTest, TinyNodeBudgetStillEndsTheFirstLine) {
    SearchRequest request;
    request.nodes = 1;
    const SearchResult result = search(MIDDLEGAME, GameClock::infinite(), request);
    ASSERT_TRUE(result.move.isValid());
    EXPECT_EQ(recorder.deepest, 1);
    EXPECT_EQ(recorder.lastMainLine().raw.front(), moveText(result.move));
}

TEST_F(EngineTest, MateLimitEndsTheSearchOnceTheMateIsProven) {
    // Without a limit the engine searches on past the mate until the iteration after depth 4.
    SearchResult result = search(MATE_IN_TWO, GameClock::fixedDepth(7));
    EXPECT_EQ(moveText(result.move), "d5f6");
    const int unlimited = recorder.deepest;
    EXPECT_GE(unlimited, 5);

    recorder.deepest = 0;
    SearchRequest request;
    request.mateMoves = 2;
    result = search(MATE_IN_TWO, GameClock::infinite(), request);
    EXPECT_EQ(moveText(result.move), "d5f6");
    EXPECT_LT(recorder.deepest, 5);
    EXPECT_EQ(recorder.lastMainLine().score, 30000 - 3);

    // A mate in two is no mate in one: that search goes on as far as one without a limit.
    recorder.deepest = 0;
    request.mateMoves = 1;
    result = search(MATE_IN_TWO, GameClock::fixedDepth(7), request);
    EXPECT_EQ(recorder.deepest, unlimited);
}

TEST_F(EngineTest, RootMovesLimitTheSearchAndIllegalOnesAreAnswered) {
    SearchRequest request;
    request.rootMoves = {"a2a3", "h2h3", "e7e5", "zz", "a2a3"};
    engine->setPosition(START_FEN);
    engine->setClock(GameClock::fixedDepth(5));
    EXPECT_EQ(engine->beginSearch(request), (std::vector<std::string>{"e7e5", "zz"}));
    const SearchResult result = engine->runSearch();
    const std::vector<std::string> chosen = {"a2a3", "h2h3"};
    EXPECT_NE(std::find(chosen.begin(), chosen.end(), moveText(result.move)), chosen.end());
    for (const std::string& move : recorder.movesShown)
        EXPECT_NE(std::find(chosen.begin(), chosen.end(), move), chosen.end()) << move;
    EXPECT_EQ(recorder.deepest, 5);

    // A single chosen move is searched, not played at once.
    recorder.deepest = 0;
    request.rootMoves = {"g1h3"};
    const SearchResult single = search(START_FEN, GameClock::fixedDepth(4), request);
    EXPECT_EQ(moveText(single.move), "g1h3");
    EXPECT_EQ(recorder.deepest, 4);
    EXPECT_NE(single.score, 0);

    // No legal move among them: every move is searched.
    recorder.movesShown.clear();
    request.rootMoves = {"e7e5"};
    search(START_FEN, GameClock::fixedDepth(2), request);
    EXPECT_GE(recorder.movesShown.size(), 20u);
}

TEST_F(EngineTest, MainLinesCompletedFromTheTableAreLegalAndBeginWithTheSearchsLine) {
    search(MIDDLEGAME, GameClock::fixedDepth(9));
    int longer = 0;
    for (const Recorder::Line& line : recorder.lines) {
        if (line.kind != 0) continue;
        ASSERT_GE(line.completed.size(), line.raw.size());
        EXPECT_TRUE(std::equal(line.raw.begin(), line.raw.end(), line.completed.begin()));
        longer += line.completed.size() > line.raw.size();
        CVBoard board;
        ASSERT_EQ(loadCheckedPosition(board, MIDDLEGAME.c_str()), "");
        for (const std::string& move : line.completed) {
            const Move m = findLegalMove(board, move.c_str());
            ASSERT_TRUE(m.isValid()) << move;
            board.makeMove(m);
        }
    }
    EXPECT_GT(longer, 0) << "no line stopped short of the table's moves";
}

// A table filled by hand: its line runs until a position repeats, and ends before a move that is
// not legal.
TEST(LineCompletion, FollowsTheTableUntilARepetitionOrAnIllegalMove) {
    CVBoard board;
    ASSERT_EQ(loadCheckedPosition(board, START_FEN), "");
    TranspositionTable table;
    table.allocate(1 << 12);
    const auto store = [&](const char* text) {
        const Move m = findLegalMove(board, text);
        TableEntry e{};
        e.keyLow = static_cast<uint32_t>(board.state->hashKey);
        e.keyHigh = static_cast<uint32_t>(board.state->hashKey >> 32);
        e.move = m.isValid() ? m : Move{0x14, WP, 0x17, 0};  // e2-e8 for the illegal one
        TranspositionTable::fill(e, -100, 100, 0, 5, 0, 0);
        table.store(e);
        if (m.isValid()) board.makeMove(m);
    };
    const uint64_t startKey = board.state->hashKey;
    for (const char* move : {"g1f3", "g8f6", "f3g1", "f6g8"}) store(move);
    while (board.ply > 0) board.unmakeMove();

    Move out[MAX_COMPLETED_LINE];
    const Move none[1] = {NO_MOVE};
    // The knights go out and back: the start position again ends the line.
    int length = CompleteLine(board, table, none, 20, 0, &startKey, 1, out);
    ASSERT_EQ(length, 4);
    EXPECT_EQ(moveText(out[3]), "f6g8");
    EXPECT_EQ(board.ply, 0);
    // At most `wanted` moves from the table.
    EXPECT_EQ(CompleteLine(board, table, none, 2, 0, &startKey, 1, out), 2);
    // A line given beyond the table's reach is kept as far as it is legal.
    Move given[4] = {findLegalMove(board, "e2e4"), Move{0x14, WP, 0x17, 0}, NO_MOVE, NO_MOVE};
    EXPECT_EQ(CompleteLine(board, table, given, 20, 0, &startKey, 1, out), 1);

    // After the first knight move the table holds an illegal move: the line stops there.
    board.makeMove(findLegalMove(board, "g1f3"));
    board.makeMove(findLegalMove(board, "g8f6"));
    store("zz");
    while (board.ply > 0) board.unmakeMove();
    EXPECT_EQ(CompleteLine(board, table, none, 20, 0, &startKey, 1, out), 2);
}

// The search proves a mate in one without playing it: a line one move short of its mate gets
// the mating move, and only then.
TEST(LineCompletion, EndsAMateLineWithTheMate) {
    CVBoard board;
    ASSERT_EQ(loadCheckedPosition(board, MATE_IN_TWO.c_str()), "");
    TranspositionTable table;
    table.allocate(1 << 10);
    const Move line[3] = {findLegalMove(board, "d5f6"), NO_MOVE, NO_MOVE};
    board.makeMove(line[0]);
    const Move reply[2] = {findLegalMove(board, "g7f6"), NO_MOVE};
    board.unmakeMove();
    const Move twoMoves[3] = {line[0], reply[0], NO_MOVE};
    Move out[MAX_COMPLETED_LINE];
    ASSERT_EQ(CompleteLine(board, table, twoMoves, 2, 3, nullptr, 0, out), 3);
    EXPECT_EQ(moveText(out[2]), "c4f7");
    EXPECT_EQ(CompleteLine(board, table, twoMoves, 2, 0, nullptr, 0, out), 2) << "no mate announced";
    EXPECT_EQ(CompleteLine(board, table, line, 1, 3, nullptr, 0, out), 1) << "two moves short of the mate";
    EXPECT_EQ(FindMatingMove(board), NO_MOVE);
    EXPECT_EQ(board.ply, 0);
}

// A stop that comes after the search was set up and before it runs still ends it: an infinite
// search then returns at once.
TEST_F(EngineTest, StopBetweenSetupAndRunEndsTheSearch) {
    engine->setPosition(MIDDLEGAME.c_str());
    engine->setClock(GameClock::infinite());
    engine->beginSearch({});
    engine->stop();
    const SearchResult result = engine->runSearch();
    EXPECT_TRUE(result.move.isValid());
    EXPECT_LE(recorder.deepest, 1);
}

// Engines share only the read-only tables: two searching at once on two threads count the same
// nodes and find the same moves as each alone.
TEST(Engines, TwoSearchingSideBySideCountWhatEachCountsAlone) {
    const auto searchOnce = [](const std::string& fen, uint32_t& nodes, Move& best) {
        EngineSettings settings;
        settings.hashKilobytes = 2 * 1024;
        Engine engine(settings);
        engine.setPosition(fen.c_str());
        engine.setClock(GameClock::fixedDepth(7));
        best = engine.search({}).move;
        nodes = engine.controller().board->nodeCount;
    };
    const std::string fens[2] = {MIDDLEGAME, START_FEN};
    uint32_t alone[2], together[2];
    Move aloneMove[2], togetherMove[2];
    for (int i = 0; i < 2; ++i) searchOnce(fens[i], alone[i], aloneMove[i]);
    std::thread other(searchOnce, fens[1], std::ref(together[1]), std::ref(togetherMove[1]));
    searchOnce(fens[0], together[0], togetherMove[0]);
    other.join();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(together[i], alone[i]) << fens[i];
        EXPECT_EQ(togetherMove[i], aloneMove[i]) << fens[i];
    }
}

}  // namespace
}  // namespace varnek::test
