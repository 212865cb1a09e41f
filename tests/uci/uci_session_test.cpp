// Scripted UCI sessions on the real engine library: every command, bad input, stop and
// ponderhit at any moment, several lines. Searches end by depth, by stop or by the front end's
// own limit; no test waits a fixed time or checks how long anything took.
#include <algorithm>
#include <fstream>
#include <map>
#include <set>

#include "tests/support/position_samples.h"
#include "tests/uci/session_harness.h"

namespace varnek::uci::test {
namespace {

using varnek::test::SANITIZED_BUILD;

const PositionCommand START{true, "", {}};
const std::string CHECKMATED = "k7/1Q6/1K6/8/8/8/8/8 b - - 0 1";
const std::string STALEMATE = "k7/8/1Q6/8/8/8/8/K7 b - - 0 1";
const std::string ONE_MOVE = "k7/8/1K6/8/8/8/8/7R b - - 0 1";  // only Kb8
const std::string MATE_IN_ONE = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";
const std::string PROMOTION = "1r5k/P7/8/8/8/8/8/K7 w - - 0 1";  // a7b8q wins the rook

PositionCommand fen(const std::string& text, std::vector<std::string> moves = {}) {
    return {false, text, std::move(moves)};
}

// The session's control paths (limits, stop, ponderhit, quit, several lines), each run with the
// main search alone and with a helper thread beside it.
class SessionControl : public SessionTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        send({"setoption name Threads value " + std::to_string(GetParam())});
    }
};

INSTANTIATE_TEST_SUITE_P(Threads, SessionControl, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

TEST_F(SessionTest, UciAnswersIdentityOptionsAndUciok) {
    send({"uci"});
    const std::vector<std::string> out = lines();
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.front(), std::string("id name ") + Engine::version());
    EXPECT_EQ(out[1], std::string("id author ") + Engine::author());
    EXPECT_EQ(out.back(), "uciok");
    const std::vector<std::string> options = linesStarting("option name ");
    EXPECT_EQ(options.size(), out.size() - 3);
    for (const char* wanted : {"option name Hash type spin default 4 min 1 max 2047", "option name Clear Hash type button",
                               "option name MultiPV type spin default 1 min 1 max 128",
                               "option name Ponder type check default false",
                               "option name LogFile type check default false",
                               "option name King Safety type spin default 100 min 50 max 150",
                               "option name Threads type spin default 1 min 1 max 256"})
        EXPECT_NE(std::find(options.begin(), options.end(), wanted), options.end()) << wanted;
}

TEST_F(SessionTest, IsReadyAnswersReadyok) {
    send({"isready", "debug on", "register later", "isready"});
    EXPECT_EQ(lines(), (std::vector<std::string>{"readyok", "readyok"}));
}

TEST_F(SessionTest, GoBeforeAnyPositionSearchesTheStartPosition) {
    send({"go depth 3"});
    session_->waitForSearchEnd();
    ASSERT_EQ(bestMoves().size(), 1u);
    expectSoundBestMove(bestMoves()[0], START);
    expectSoundLines(lines(), START);
}

TEST_F(SessionTest, PositionAndGoDepthGiveASoundSearch) {
    const PositionCommand games[] = {
        {true, "", {"e2e4", "e7e5", "g1f3"}},
        fen("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3"),
        fen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", {"e1g1", "e8c8"}),
    };
    for (const PositionCommand& game : games) {
        std::string line = game.startPosition ? "position startpos" : "position fen " + game.fen;
        if (!game.moves.empty()) line += " moves";
        for (const std::string& move : game.moves) line += " " + move;
        const size_t from = mark();
        send({line, "go depth 4"});
        session_->waitForSearchEnd();
        const std::vector<std::string> out = linesSince(from);
        std::vector<std::string> best;
        for (const std::string& l : out)
            if (startsWith(l, "bestmove ")) best.push_back(l);
        ASSERT_EQ(best.size(), 1u) << line;
        expectSoundBestMove(wordsOf(best[0]), game);
        expectSoundLines(out, game);
        // The best move is the first move of the last main line (no bound) of the first line.
        std::string lastMain;
        for (const std::string& l : out)
            if (startsWith(l, "info depth") && l.find(" multipv 1 ") != std::string::npos &&
                l.find("bound") == std::string::npos && l.find(" pv ") != std::string::npos)
                lastMain = l;
        ASSERT_FALSE(lastMain.empty()) << line;
        const std::vector<std::string> mainWords = wordsOf(lastMain);
        const auto pv = std::find(mainWords.begin(), mainWords.end(), "pv");
        ASSERT_NE(pv, mainWords.end());
        EXPECT_EQ(pv[1], wordsOf(best[0])[1]) << line;
        // The reported depth reaches the asked depth and never exceeds it.
        int deepest = 0;
        for (const std::string& l : out)
            if (startsWith(l, "info depth ")) deepest = std::max(deepest, std::stoi(wordsOf(l)[2]));
        EXPECT_EQ(deepest, 4) << line;
    }
}

TEST_F(SessionTest, InfoLinesCarryEveryField) {
    send({"position startpos", "go depth 3"});
    session_->waitForSearchEnd();
    const std::vector<std::string> pv = linesStarting("info depth");
    ASSERT_FALSE(pv.empty());
    for (const std::string& line : pv) {
        const std::vector<std::string> words = wordsOf(line);
        if (std::find(words.begin(), words.end(), "currmove") != words.end()) {
            EXPECT_EQ(words.size(), 7u) << line;
            EXPECT_EQ(words[5], "currmovenumber") << line;
            continue;
        }
        const std::vector<std::string> keys = {"info", "depth", "", "seldepth", "", "multipv", "", "score"};
        for (size_t i = 0; i < keys.size(); ++i)
            if (!keys[i].empty()) {
                EXPECT_EQ(words[i], keys[i]) << line;
            }
        EXPECT_TRUE(words[8] == "cp" || words[8] == "mate") << line;
        for (const char* key : {"nodes", "nps", "time"}) EXPECT_NE(std::find(words.begin(), words.end(), key), words.end()) << line;
        EXPECT_GE(std::stoi(words[4]), std::stoi(words[2])) << "seldepth below depth: " << line;
    }
    EXPECT_FALSE(linesStarting("info depth 1 currmove ").empty());
}

TEST_F(SessionTest, AnswersSpecialPositions) {
    struct Case {
        std::string fen;
        const char* best;       // nullptr: any legal move
        const char* scorePart;  // expected in the last pv line, or nullptr
    } cases[] = {
        {CHECKMATED, "0000", nullptr},
        {STALEMATE, "0000", nullptr},
        {ONE_MOVE, "a8b8", "score cp 0"},
        {MATE_IN_ONE, "a1a8", "score mate 1"},
        {PROMOTION, "a7b8q", nullptr},
    };
    for (const Case& c : cases) {
        const size_t from = mark();
        send({"position fen " + c.fen, "go depth 5"});
        session_->waitForSearchEnd();
        std::vector<std::string> out = linesSince(from);
        std::string best, lastPv;
        for (const std::string& l : out) {
            if (startsWith(l, "bestmove ")) best = l;
            if (l.find(" pv ") != std::string::npos) lastPv = l;
        }
        EXPECT_EQ(wordsOf(best).at(1), c.best) << c.fen;
        if (c.scorePart) {
            EXPECT_NE(lastPv.find(c.scorePart), std::string::npos) << c.fen << ": " << lastPv;
        }
        if (std::string(c.best) == "0000") {
            EXPECT_EQ(best, "bestmove 0000");
        }
    }
}

TEST_F(SessionTest, RefusesIllegalPositionsAndKeepsThePreviousOne) {
    const PositionCommand previous = fen(ONE_MOVE);
    const std::string commands[] = {
        "position fen 8/8/8/8/8/8/8/8 w - - 0 1",
        "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1",
        "position fen hello world",
        "position fen 4k3/8/8/8/8/8/8/4R1K1 w - - 0 1",
        "position fen P3k3/8/8/8/8/8/8/4K3 w - - 0 1",
        "position startpos moves e2e5",
        "position startpos moves e2e4 e7e5 e1g1",
        "position startpos moves e2e4 0000",
        "position startpos moves null",
        "position fen 8/P6k/8/8/8/8/8/K7 w - - 0 1 moves a7a8",
        "position",
        "position fen",
        "position sideways",
        "position startpos e2e4",
    };
    send({"position fen " + previous.fen});
    for (const std::string& command : commands) {
        const size_t from = mark();
        send({command, "go depth 2"});
        session_->waitForSearchEnd();
        const std::vector<std::string> out = linesSince(from);
        ASSERT_FALSE(out.empty());
        EXPECT_TRUE(startsWith(out.front(), "info string position refused: ")) << command << " -> " << out.front();
        EXPECT_NE(out.front().find("previous position stays"), std::string::npos) << command;
        // The search ran on the previous position, which has a single legal move.
        EXPECT_EQ(out.back(), "bestmove a8b8") << command;
    }
}

TEST_F(SessionTest, IgnoresUnknownCommandsAndGarbage) {
    const std::string garbage[] = {
        "hello",
        "GO depth 3",
        "xyzzy position startpos",
        std::string("\x01\x02\x7f\xff", 4),
        std::string(200000, 'x'),
        "go1",
    };
    for (const std::string& line : garbage) {
        const size_t from = mark();
        EXPECT_TRUE(send({line}));
        const std::vector<std::string> out = linesSince(from);
        ASSERT_EQ(out.size(), 1u) << line.substr(0, 20);
        EXPECT_TRUE(startsWith(out[0], "info string unknown command")) << out[0].substr(0, 80);
        EXPECT_LT(out[0].size(), 200u);  // a huge line gives a short answer
    }
    // Blank lines are nothing at all, and the session still works.
    const size_t from = mark();
    send({"", "   ", "\t\r", "isready"});
    EXPECT_EQ(linesSince(from), (std::vector<std::string>{"readyok"}));
}

TEST_F(SessionTest, VeryLongInputLines) {
    // A huge move list that goes wrong at its second move is refused.
    std::string line = "position startpos moves";
    for (int i = 0; i < 20000; ++i) line += " e2e4";
    send({line});
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_TRUE(startsWith(lines()[0], "info string position refused: illegal move 2 "));
    EXPECT_LT(lines()[0].size(), 300u);
    // A long legal game of knight moves (far more reversible moves than the engine keeps keys
    // for) is searched from its end.
    PositionCommand game{true, "", {}};
    line = "position startpos moves";
    for (int i = 0; i < 150; ++i)
        for (const char* move : {"g1f3", "g8f6", "f3g1", "f6g8"}) {
            line += std::string(" ") + move;
            game.moves.push_back(move);
        }
    send({line, "go depth 3"});
    session_->waitForSearchEnd();
    ASSERT_EQ(bestMoves().size(), 1u);
    expectSoundBestMove(bestMoves()[0], game);
    // Go with a huge list of unreadable parameters still searches.
    line = "go depth 2";
    for (int i = 0; i < 5000; ++i) line += " junk";
    send({line});
    session_->waitForSearchEnd();
    EXPECT_EQ(bestMoves().size(), 2u);
}

// The moves after "pv" in an info line.
std::vector<std::string> pvOf(const std::string& line) {
    const std::vector<std::string> words = wordsOf(line);
    const auto pv = std::find(words.begin(), words.end(), "pv");
    return pv == words.end() ? std::vector<std::string>{} : std::vector<std::string>(pv + 1, words.end());
}

// The value after `key` in an info line, or -1.
int64_t valueOf(const std::string& line, const std::string& key) {
    const std::vector<std::string> words = wordsOf(line);
    const auto at = std::find(words.begin(), words.end(), key);
    return at != words.end() && at + 1 != words.end() ? std::stoll(at[1]) : -1;
}

TEST_P(SessionControl, GoNodesAnswersNearTheBudgetAloneAndBesideAClock) {
    size_t searches = 0;
    for (const char* go : {"go nodes 30000", "go wtime 600000 btime 600000 nodes 30000"}) {
        const size_t from = mark();
        send({"position startpos moves d2d4", go});
        session_->waitForSearchEnd();
        int64_t nodes = 0;
        for (const std::string& line : linesSince(from))
            if (startsWith(line, "info depth") && line.find(" pv ") != std::string::npos) nodes = valueOf(line, "nodes");
        EXPECT_GT(nodes, 0) << go;
        // With helpers the count that stops the search lags the threads a little.
        const int64_t slack = GetParam() == 1 ? 30000 / 20 + 1000 : 30000 / 5 + 5000;
        EXPECT_LE(nodes, 30000 + slack) << go;
        ASSERT_EQ(bestMoves().size(), ++searches) << go;
        expectSoundBestMove(bestMoves().back(), PositionCommand{true, "", {"d2d4"}});
        send({"ucinewgame"});
    }
}

TEST_P(SessionControl, GoMateAnswersWithTheMateOnceItIsFound) {
    // White mates in two: Nf6+ gxf6, Bxf7#. Without a limit the engine would search on.
    const std::string mateInTwo = "r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1";
    send({"position fen " + mateInTwo, "go mate 2"});
    session_->waitForSearchEnd();
    ASSERT_EQ(bestMoves().size(), 1u);
    EXPECT_EQ(bestMoves()[0][1], "d5f6");
    const std::vector<std::string> info = linesStarting("info depth");
    std::string last;
    for (const std::string& line : info)
        if (line.find(" pv ") != std::string::npos) last = line;
    EXPECT_NE(last.find(" score mate 2 "), std::string::npos) << last;
    EXPECT_LT(valueOf(last, "depth"), 5) << last;
    EXPECT_EQ(pvOf(last), (std::vector<std::string>{"d5f6", "g7f6", "c4f7"})) << last;
}

TEST_P(SessionControl, SearchMovesLimitTheRootAndIllegalOnesAreRefused) {
    const PositionCommand game{true, "", {"e2e4"}};
    send({"position startpos moves e2e4", "go depth 5 searchmoves a7a6 h7h6 e2e4 e7e9 A7A6"});
    session_->waitForSearchEnd();
    const std::vector<std::string> refusals = linesStarting("info string searchmoves");
    ASSERT_EQ(refusals.size(), 2u);
    EXPECT_NE(refusals[0].find("\"e2e4\" is not a legal move"), std::string::npos) << refusals[0];
    EXPECT_NE(refusals[1].find("\"e7e9\""), std::string::npos) << refusals[1];
    const std::vector<std::string> chosen = {"a7a6", "h7h6"};
    ASSERT_EQ(bestMoves().size(), 1u);
    EXPECT_NE(std::find(chosen.begin(), chosen.end(), bestMoves()[0][1]), chosen.end());
    for (const std::string& line : linesStarting("info depth")) {
        const std::vector<std::string> pv = pvOf(line);
        if (!pv.empty()) {
            EXPECT_NE(std::find(chosen.begin(), chosen.end(), pv[0]), chosen.end()) << line;
        }
    }
    expectSoundLines(lines(), game);

    // Beside a clock, and a single move, which is searched rather than played at once.
    const size_t from = mark();
    send({"go wtime 3000 btime 3000 winc 20 binc 20 searchmoves b8c6"});
    session_->waitForSearchEnd();
    EXPECT_EQ(bestMoves().back()[1], "b8c6");
    int deepest = 0;
    for (const std::string& line : linesSince(from))
        if (startsWith(line, "info depth ")) deepest = std::max<int>(deepest, valueOf(line, "depth"));
    EXPECT_GT(deepest, 1);

    // Only illegal moves: said so, and every move is searched.
    send({"go depth 2 searchmoves e2e4"});
    session_->waitForSearchEnd();
    EXPECT_EQ(linesStarting("info string searchmoves: no legal move among them").size(), 1u);
    EXPECT_EQ(bestMoves().size(), 3u);
    expectSoundBestMove(bestMoves().back(), game);
}

// The search ends a line where the table answered a node; the info lines show it whole from the
// table, and the bestmove carries the reply the line expects.
TEST_F(SessionTest, MainLinesAreShownWholeAndTheBestMoveHasItsPonderMove) {
    const PositionCommand game = fen("r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8");
    send({"position fen " + game.fen, "go depth 9"});
    session_->waitForSearchEnd();
    expectSoundLines(lines(), game);
    std::string last;
    for (const std::string& line : linesStarting("info depth 9 "))
        if (line.find(" pv ") != std::string::npos && line.find("bound") == std::string::npos) last = line;
    ASSERT_FALSE(last.empty());
    EXPECT_GE(pvOf(last).size(), 6u) << last;
    ASSERT_EQ(bestMoves().size(), 1u);
    ASSERT_EQ(bestMoves()[0].size(), 4u) << "no ponder move";
    EXPECT_EQ(bestMoves()[0][1], pvOf(last)[0]);
    EXPECT_EQ(bestMoves()[0][3], pvOf(last)[1]);
    expectSoundBestMove(bestMoves()[0], game);
}

// "info nodes" lines: every progress interval while the search runs, and once more when it ends,
// with the whole search's count; the count never goes back, though the threads publish theirs late.
TEST_P(SessionControl, NodeLinesComeWhileSearchingAndOnceMoreAtTheEnd) {
    SessionSettings settings;
    settings.hashMegabytes = 4;
    settings.progressIntervalMs = 5;
    settings.logFolder = folder_.withSeparator();
    session_.reset();
    session_ = std::make_unique<UciSession>(out_, settings);
    const size_t from = mark();
    send({"setoption name Threads value " + std::to_string(GetParam()), "position startpos", "go infinite"});
    int progressLines = 0;
    ASSERT_TRUE(collector_.waitFor([&](const std::string& line) {
        return startsWith(line, "info nodes ") && ++progressLines == 3;
    }));
    send({"stop"});
    session_->waitForSearchEnd();

    const std::vector<std::string> out = linesSince(from);
    ASSERT_GE(out.size(), 2u);
    ASSERT_TRUE(startsWith(out.back(), "bestmove "));
    const std::string& last = out[out.size() - 2];
    ASSERT_TRUE(startsWith(last, "info nodes ")) << last;
    int64_t nodes = 0, time = 0, mainLineNodes = 0;
    for (const std::string& line : out) {
        if (line.find(" pv ") != std::string::npos) mainLineNodes = std::max(mainLineNodes, valueOf(line, "nodes"));
        if (!startsWith(line, "info nodes ")) continue;
        EXPECT_EQ(wordsOf(line).size(), 7u) << line;
        EXPECT_GE(valueOf(line, "nodes"), nodes) << line;
        EXPECT_GE(valueOf(line, "time"), time) << line;
        nodes = valueOf(line, "nodes");
        time = valueOf(line, "time");
        if (time > 0) {
            EXPECT_EQ(valueOf(line, "nps"), nodes * 1000 / time) << line;
        }
    }
    EXPECT_GT(nodes, 0);
    EXPECT_GE(nodes, mainLineNodes) << last;
}

// A single legal move answers without the helpers: none of their nodes from the search before
// shows in its count.
TEST_P(SessionControl, SingleMoveAnswerCountsNoEarlierNodes) {
    send({"position startpos", "go depth 7"});
    session_->waitForSearchEnd();
    const size_t from = mark();
    send({"position fen " + ONE_MOVE, "go depth 5"});
    session_->waitForSearchEnd();
    const std::vector<std::string> out = linesSince(from);
    ASSERT_GE(out.size(), 2u);
    ASSERT_EQ(out.back(), "bestmove a8b8");
    for (const std::string& line : out)
        if (valueOf(line, "nodes") >= 0) {
            EXPECT_LT(valueOf(line, "nodes"), 100) << line;
        }
}

TEST_F(SessionTest, StopWithoutSearchDoesNothing) {
    send({"stop", "stop", "ponderhit", "isready"});
    const std::vector<std::string> out = lines();
    EXPECT_TRUE(bestMoves().empty());
    EXPECT_EQ(out.back(), "readyok");
}

TEST_P(SessionControl, InfiniteSearchAnswersOnlyAfterStop) {
    // The engine ends at once in a position without moves, but the answer waits for stop.
    send({"position fen " + CHECKMATED, "go infinite"});
    session_->waitForEngineReturn();
    send({"isready"});
    EXPECT_TRUE(bestMoves().empty());
    EXPECT_EQ(lines().back(), "readyok");
    send({"stop"});
    session_->waitForSearchEnd();
    EXPECT_EQ(lines().back(), "bestmove 0000");
}

TEST_P(SessionControl, CommandsDuringASearch) {
    send({"position startpos", "go infinite"});
    ASSERT_TRUE(collector_.waitFor([](const std::string& l) { return startsWith(l, "info depth 3 "); }));
    const size_t from = mark();
    // isready is answered at once; a second go, an option and a new game are refused while an
    // infinite search runs; a position is taken for the next search.
    send({"isready", "go depth 1", "setoption name Hash value 2", "ucinewgame",
          "position fen " + PROMOTION});
    EXPECT_TRUE(bestMoves().empty());
    std::vector<std::string> out;
    for (const std::string& l : linesSince(from))
        if (!startsWith(l, "info depth") && !startsWith(l, "info string ***") && !startsWith(l, "info string FL="))
            out.push_back(l);
    ASSERT_GE(out.size(), 4u);
    EXPECT_EQ(out[0], "readyok");
    EXPECT_EQ(out[1], "info string go ignored: a search is running (stop it first)");
    EXPECT_EQ(out[2], "info string setoption ignored: a search is running (stop it first)");
    EXPECT_EQ(out[3], "info string ucinewgame ignored: a search is running (stop it first)");
    send({"stop"});
    session_->waitForSearchEnd();
    ASSERT_EQ(bestMoves().size(), 1u);
    expectSoundBestMove(bestMoves()[0], START);
    send({"go depth 2"});
    session_->waitForSearchEnd();
    EXPECT_TRUE(startsWith(lines().back(), "bestmove a7b8q")) << lines().back();
}

TEST_F(SessionTest, GoWhileATimedSearchEndsWaitsForIt) {
    send({"go depth 4", "go depth 2"});
    session_->waitForSearchEnd();
    EXPECT_EQ(bestMoves().size(), 2u);
}

TEST_P(SessionControl, QuitDuringASearchAnswersAndEnds) {
    send({"go infinite"});
    EXPECT_FALSE(send({"quit"}));
    EXPECT_EQ(bestMoves().size(), 1u);
    expectSoundBestMove(bestMoves()[0], START);
    EXPECT_FALSE(send({"isready"}));  // nothing after quit
    EXPECT_EQ(lines().back().rfind("bestmove", 0), 0u);
}

TEST_P(SessionControl, TimedSearchesEndByThemselves) {
    // Each clock mode ends without a stop: by the engine's limits or the front end's own watch.
    const char* commands[] = {
        "go movetime 30",
        "go movetime 0",
        "go wtime 300 btime 300",
        "go wtime 2000 btime 2000 winc 100 binc 100",
        "go wtime 90000 btime 1500 movestogo 1",  // Black moves: its own clock counts
        "go wtime 0 btime 0",
        "go wtime -100 btime -100 movestogo 5",
        "go depth 3 wtime 100 btime 100",
    };
    size_t answers = 0;
    for (const char* command : commands) {
        send({"position startpos moves e2e4", command});
        session_->waitForSearchEnd();
        ASSERT_EQ(bestMoves().size(), ++answers) << command;
        const PositionCommand game{true, "", {"e2e4"}};
        expectSoundBestMove(bestMoves().back(), game);
    }
}

TEST_P(SessionControl, StopRacesAtEveryMoment) {
    const int rounds = SANITIZED_BUILD ? 8 : 40;
    const char* searches[] = {"go infinite", "go wtime 60000 btime 60000", "go depth 30", "go movetime 100000",
                              "go ponder wtime 60000 btime 60000"};
    int answers = 0;
    for (int round = 0; round < rounds; ++round) {
        for (const char* search : searches) {
            send({"position startpos moves d2d4", search, "stop"});
            session_->waitForSearchEnd();
            ASSERT_EQ(static_cast<int>(bestMoves().size()), ++answers) << search << " round " << round;
            expectSoundBestMove(bestMoves().back(), {true, "", {"d2d4"}});
        }
        // A stop while the search has surely begun, and a stop after a stop.
        send({"go infinite"});
        ASSERT_TRUE(collector_.waitFor([](const std::string& l) { return startsWith(l, "info depth 2 "); }));
        send({"stop", "stop"});
        session_->waitForSearchEnd();
        ASSERT_EQ(static_cast<int>(bestMoves().size()), ++answers);
    }
}

TEST_P(SessionControl, PonderhitRaces) {
    const int rounds = SANITIZED_BUILD ? 6 : 25;
    int answers = 0;
    const PositionCommand game{true, "", {"e2e4", "c7c5"}};
    for (int round = 0; round < rounds; ++round) {
        // Ponderhit at once: the search becomes a timed one and ends by itself.
        send({"position startpos moves e2e4 c7c5", "go ponder wtime 200 btime 200", "ponderhit"});
        session_->waitForSearchEnd();
        ASSERT_EQ(static_cast<int>(bestMoves().size()), ++answers) << "round " << round;
        expectSoundBestMove(bestMoves().back(), game);
        // Ponderhit, then stop straight after.
        send({"go ponder wtime 60000 btime 60000 movestogo 30", "ponderhit", "stop"});
        session_->waitForSearchEnd();
        ASSERT_EQ(static_cast<int>(bestMoves().size()), ++answers) << "round " << round;
        // Ponderhit on a fixed-time search: the front end's limit starts then.
        send({"go ponder movetime 20", "ponderhit"});
        session_->waitForSearchEnd();
        ASSERT_EQ(static_cast<int>(bestMoves().size()), ++answers) << "round " << round;
        expectSoundBestMove(bestMoves().back(), game);
    }
}

TEST_F(SessionTest, PonderSearchThatEndsEarlyWaitsForPonderhit) {
    send({"position fen " + ONE_MOVE, "go ponder wtime 60000 btime 60000"});
    session_->waitForEngineReturn();
    send({"isready"});
    EXPECT_TRUE(bestMoves().empty());
    send({"ponderhit"});
    session_->waitForSearchEnd();
    EXPECT_EQ(lines().back(), "bestmove a8b8");
    // And a second ponderhit has nothing to do.
    send({"ponderhit"});
    EXPECT_EQ(lines().back(), "info string ponderhit without a ponder search ignored");
}

TEST_P(SessionControl, MultiPvThreeGivesThreeDistinctLines) {
    send({"setoption name MultiPV value 3", "position startpos moves e2e4", "go infinite"});
    ASSERT_TRUE(collector_.waitFor([](const std::string& l) {
        return startsWith(l, "info depth 5 ") && l.find(" multipv 3 ") != std::string::npos;
    }));
    send({"stop"});
    session_->waitForSearchEnd();
    const PositionCommand game{true, "", {"e2e4"}};
    expectSoundLines(lines(), game);
    // At every depth completed, the three lines start with three different moves, and the best
    // move is the first move of the first line's last main line.
    std::map<int, std::map<int, std::string>> firstMoves;  // depth -> multipv -> first move
    std::string lastFirstLine;
    for (const std::string& line : linesStarting("info depth")) {
        const std::vector<std::string> words = wordsOf(line);
        auto pv = std::find(words.begin(), words.end(), "pv");
        if (pv == words.end() || line.find("bound") != std::string::npos) continue;
        const int depth = std::stoi(words[2]), multiPv = std::stoi(words[6]);
        EXPECT_GE(multiPv, 1);
        EXPECT_LE(multiPv, 3);
        firstMoves[depth][multiPv] = pv[1];
        if (multiPv == 1) lastFirstLine = pv[1];
    }
    for (int depth = 1; depth <= 4; ++depth) {
        ASSERT_EQ(firstMoves[depth].size(), 3u) << "depth " << depth;
        std::set<std::string> distinct;
        for (const auto& [multiPv, move] : firstMoves[depth]) distinct.insert(move);
        EXPECT_EQ(distinct.size(), 3u) << "depth " << depth;
    }
    ASSERT_EQ(bestMoves().size(), 1u);
    EXPECT_EQ(bestMoves()[0][1], lastFirstLine);
}

TEST_F(SessionTest, MultiPvAboveTheMoveCountGivesEveryMove) {
    // Two legal moves (Kb8 and Ka7 are the king's only squares), three lines asked for.
    send({"setoption name MultiPV value 3", "position fen k7/8/2K5/8/8/8/8/7R b - - 0 1", "go movetime 200"});
    session_->waitForSearchEnd();
    std::set<int> lineNumbers;
    for (const std::string& line : linesStarting("info depth"))
        if (line.find(" multipv ") != std::string::npos && line.find(" pv ") != std::string::npos)
            lineNumbers.insert(std::stoi(wordsOf(line)[6]));
    EXPECT_EQ(lineNumbers, (std::set<int>{1, 2}));
    EXPECT_EQ(bestMoves().size(), 1u);
}

TEST_F(SessionTest, MultiPvDoesNotApplyToTimedSearches) {
    send({"setoption name MultiPV value 3", "go depth 3"});
    session_->waitForSearchEnd();
    for (const std::string& line : linesStarting("info depth"))
        if (line.find(" multipv ") != std::string::npos) {
            EXPECT_NE(line.find(" multipv 1 "), std::string::npos) << line;
        }
}

TEST_F(SessionTest, OptionsReachTheEngine) {
    // LogFile and Hash restart the engine (its log and tables are made at the start); King
    // Safety goes to the engine before the next search; Clear Hash and ucinewgame clear tables.
    send({"isready", "setoption name LogFile value true", "setoption name King Safety value 120",
          "setoption name Hash value 2", "isready"});
    // Two starts with the log on: one log each.
    EXPECT_EQ(folder_.names(), (std::vector<std::string>{"merovant.000", "merovant.001"}));
    send({"go depth 1"});
    session_->waitForSearchEnd();
    const std::string log = folder_.read("merovant.001");
    EXPECT_NE(log.find("SetParam(Name=King Safety, Value=120)"), std::string::npos) << log;
    const size_t from = mark();
    send({"setoption name Clear Hash", "ucinewgame", "setoption name king safety value 120", "go depth 1"});
    session_->waitForSearchEnd();
    EXPECT_EQ(linesSince(from).front(), "info string Hashtables cleared");
    // An unchanged value is not sent again.
    const std::string after = folder_.read("merovant.001");
    EXPECT_EQ(after.find("SetParam", log.find("SetParam") + 1), std::string::npos) << after;
}

// An engine started anew (here for a new Hash size) gets the thread count again before its
// first search, and searches with its helpers.
TEST_F(SessionTest, ThreadsReachAnEngineStartedAnew) {
    send({"setoption name LogFile value true", "setoption name Threads value 2", "go depth 4"});
    session_->waitForSearchEnd();
    send({"setoption name Hash value 8", "position startpos moves e2e4", "go depth 6"});
    session_->waitForSearchEnd();
    EXPECT_EQ(folder_.names(), (std::vector<std::string>{"merovant.000", "merovant.001"}));
    for (const char* name : {"merovant.000", "merovant.001"}) {
        const std::string log = folder_.read(name);
        EXPECT_NE(log.find("Search threads: 2"), std::string::npos) << name << "\n" << log;
    }
    ASSERT_EQ(bestMoves().size(), 2u);
    expectSoundBestMove(bestMoves()[1], {true, "", {"e2e4"}});
}

TEST_F(SessionTest, RefusesBadOptionValues) {
    const char* commands[] = {
        "setoption name King Safety value 151", "setoption name King Safety value many",
        "setoption name Hash value 0",          "setoption name MultiPV value 129",
        "setoption name Ponder value maybe",    "setoption name Nonsense value 1",
        "setoption name",                       "setoption Hash 16",
        "setoption name King Safety",
    };
    for (const char* command : commands) {
        const size_t from = mark();
        send({command});
        const std::vector<std::string> out = linesSince(from);
        ASSERT_EQ(out.size(), 1u) << command;
        EXPECT_TRUE(startsWith(out[0], "info string ")) << command << ": " << out[0];
    }
    send({"setoption name MultiPV value 2", "setoption name Ponder value true", "isready"});
    EXPECT_EQ(lines().back(), "readyok");
}

}  // namespace
}  // namespace varnek::uci::test
