// The think driver as its caller sees it: the answers for positions that need no search, the
// order and content of the reports, mates found with their distance, multi-line analysis, and
// a stop in the middle of an iteration.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "engine/board/move_text.h"
#include "tests/support/search_recorder.h"

namespace varnek::test {
namespace {

std::string kinds(const std::vector<SearchEvent>& events) {
    std::string out;
    for (const SearchEvent& e : events) out += "DMNLT"[e.kind];
    return out;
}

TEST(ThinkDriver, PositionsThatNeedNoSearchAreAnsweredWithoutReports) {
    struct Case {
        const char* fen;
        int score;
        const char* what;
    } cases[] = {
        {"3k4/4K3/8/8/8/8/8/8 b - - 0 1", 32001, "kings side by side: the side to move could take"},
        {"4k3/8/8/8/8/8/8/r3K2R b - - 0 1", 32001, "the side not to move is in check"},
        {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", -32000, "checkmate"},
        {"7k/8/6QK/8/8/8/8/8 b - - 0 1", -32000, "stalemate"},
    };
    RecordingEngine rec;
    for (const Case& c : cases) {
        rec.engine->setPosition(c.fen);
        Score score = 0;
        const Move m = rec.think(8, score);
        EXPECT_EQ(m, NO_MOVE) << c.what;
        EXPECT_EQ(score, c.score) << c.what;
        EXPECT_TRUE(rec.events.empty()) << c.what << ": " << kinds(rec.events);
    }
}

TEST(ThinkDriver, SingleLegalMoveIsPlayedWithExactlyFourReports) {
    RecordingEngine rec;
    rec.engine->setPosition("k6R/8/8/8/8/8/8/1R5K b - - 0 1");  // only Ka7
    Score score = 1;
    const Move m = rec.think(8, score);
    EXPECT_EQ(moveText(m), "a8a7");
    EXPECT_EQ(score, 0);
    ASSERT_EQ(kinds(rec.events), "DMNL");
    EXPECT_EQ(rec.events[0].a, 1);
    EXPECT_EQ(rec.events[0].b, 1);
    EXPECT_EQ(rec.events[1].text, "a8a7");
    EXPECT_EQ(rec.events[1].a, 1);
    EXPECT_EQ(rec.events[1].b, 1);
    EXPECT_EQ(rec.events[3].text, "a8a7 ");
    EXPECT_EQ(rec.events[3].a, 0);
}

// Mates in n moves score 32000 - (2n - 1) from the winner's side and are reported 2000 nearer
// zero; the driver stops once the mate lies within the iteration depth.
TEST(ThinkDriver, MatesAreFoundWithTheirDistance) {
    struct Case {
        const char* fen;
        int reported;
    } cases[] = {
        {"k7/8/2K5/8/8/8/8/7Q w - - 0 1", 29997},   // mate in 2
        {"k7/8/2K5/8/8/8/8/7R w - - 0 1", 29997},   // mate in 2
        {"1k6/8/8/2K5/8/8/8/7R w - - 0 1", 29995},  // mate in 3
        {"k7/8/8/3K4/8/8/8/6R1 w - - 0 1", 29993},  // mate in 4
        {"1k6/8/2K5/8/8/8/8/7R b - - 0 1", -29996}, // mated in 2, the side to move
    };
    for (const Case& c : cases) {
        RecordingEngine rec;
        rec.engine->setPosition(c.fen);
        Score score = 0;
        rec.think(14, score);
        ASSERT_FALSE(rec.mainLines().empty()) << c.fen;
        EXPECT_EQ(rec.mainLines().back().a, c.reported) << c.fen;
        const int engineScore = c.reported > 0 ? c.reported + 2000 : c.reported - 2000;
        EXPECT_EQ(score, engineScore) << c.fen;
        // Found at the depth of the mate, not searched on to the limit.
        int deepest = 0;
        for (const SearchEvent& e : rec.events)
            if (e.kind == SearchEvent::DEPTH) deepest = std::max<int>(deepest, e.a);
        EXPECT_LT(deepest, 14) << c.fen;
    }
}

TEST(ThinkDriver, PromotionsAreShownWithAnUpperCaseLetterForEitherColour) {
    const std::regex promotion("[a-h][27][a-h][18][QRBN]");
    for (const char* fen : {"8/P7/8/8/8/8/8/k6K w - - 0 1", "7K/8/8/8/8/8/p7/7k b - - 0 1"}) {
        RecordingEngine rec;
        rec.engine->setPosition(fen);
        Score score;
        rec.think(4, score);
        bool seen = false;
        for (const SearchEvent& e : rec.events) {
            if (e.kind != SearchEvent::MAINLINE && e.kind != SearchEvent::MOVE) continue;
            EXPECT_FALSE(std::regex_search(e.text, std::regex("[a-h][27][a-h][18][qrbn]"))) << e.text;
            seen |= std::regex_search(e.text, promotion);
        }
        EXPECT_TRUE(seen) << fen;
    }
}

// Every report line is checked against the line being searched: the number of the first root
// move a root search shows tells its line.
struct LineReports {
    int failHighs = 0, failLowsOfFirstLine = 0, failLowsOfLaterLines = 0;
    std::vector<int> depthsPerIteration = std::vector<int>(64, 0);
};

// A root search shows its moves with rising numbers from its line's first; a number that does
// not rise begins the next root search.
LineReports classify(const std::vector<SearchEvent>& events) {
    LineReports r;
    int line = -1, depth = 0, previousNumber = 1 << 30;
    for (const SearchEvent& e : events) {
        if (e.kind == SearchEvent::DEPTH) depth = static_cast<int>(e.a);
        if (e.kind == SearchEvent::MOVE) {
            if (e.a <= previousNumber) {
                line = static_cast<int>(e.a) - 1;
                ++r.depthsPerIteration[depth];
            }
            previousNumber = static_cast<int>(e.a);
        }
        if (e.kind != SearchEvent::MAINLINE) continue;
        if (e.text.back() == '!') ++r.failHighs;
        if (e.text.back() == '?') (line == 0 ? r.failLowsOfFirstLine : r.failLowsOfLaterLines)++;
    }
    return r;
}

TEST(ThinkDriver, FailHighsAreReportedWithAnExclamationMarkAndFollowedByTheLine) {
    // Quiet-looking positions where a deeper look wins material.
    int failHighs = 0;
    for (const char* fen : {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4",
                            "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                            "2r3k1/pp3ppp/1qn1p3/3pP3/3P4/P2B1N2/1P3PPP/2RQ2K1 b - - 0 19"}) {
        RecordingEngine rec;
        rec.engine->setPosition(fen);
        Score score;
        rec.think(7, score);
        for (size_t i = 0; i < rec.events.size(); ++i) {
            const SearchEvent& e = rec.events[i];
            if (e.kind != SearchEvent::MAINLINE || e.text.back() != '!') continue;
            ++failHighs;
            EXPECT_TRUE(std::regex_match(e.text, std::regex("[a-h][1-8][a-h][1-8][QRBN]?!"))) << e.text;
        }
        ASSERT_FALSE(rec.events.empty());
        // The last report of a finished search is a whole line.
        int last = static_cast<int>(rec.events.size()) - 1;
        while (last >= 0 && rec.events[last].kind != SearchEvent::MAINLINE) --last;
        ASSERT_GE(last, 0);
        EXPECT_EQ(rec.events[last].text.back(), ' ') << fen;
    }
    EXPECT_GT(failHighs, 0);
}

TEST(ThinkDriver, SeveralLinesAreSearchedAndOnlyTheFirstReportsFailLows) {
    int laterFailLows = 0;
    for (const char* fen : {"r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
                            "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                            "4rrk1/pp1n3p/3q2pQ/2p1pb2/2PP4/2P3N1/P2B2PP/4RRK1 b - - 7 19"}) {
        RecordingEngine rec;
        rec.engine->setPosition(fen);
        Score score;
        rec.think(6, score, 3);
        const LineReports r = classify(rec.events);
        laterFailLows += r.failLowsOfLaterLines;
        for (int depth = 1; depth <= 6; ++depth) EXPECT_EQ(r.depthsPerIteration[depth], 3) << fen << " depth " << depth;
    }
    EXPECT_EQ(laterFailLows, 0);
}

TEST(ThinkDriver, ThreeLinesWantedWithTwoMovesSearchesTwo) {
    RecordingEngine rec;
    rec.engine->setPosition("k6R/8/8/8/8/8/8/7K b - - 0 1");  // Ka7 or Kb7
    Score score;
    rec.think(5, score, 3);
    const LineReports r = classify(rec.events);
    for (int depth = 1; depth <= 5; ++depth) EXPECT_EQ(r.depthsPerIteration[depth], 2) << "depth " << depth;
    EXPECT_EQ(r.depthsPerIteration[6], 1);  // the stopped iteration began its first line only
}

// A stop while the first root move of an iteration is searched gives the previous iteration's
// answer, and no new main line is reported.
TEST(ThinkDriver, StopDuringTheFirstRootMoveKeepsThePreviousIteration) {
    for (const char* fen : {"r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
                            "2r3k1/pp3ppp/1qn1p3/3pP3/3P4/P2B1N2/1P3PPP/2RQ2K1 b - - 0 19"}) {
        RecordingEngine rec;
        rec.engine->setPosition(fen);
        int depth = 0;
        std::string lastLine;
        int lastScore = 0;
        bool stopped = false;
        rec.hook = [&](const SearchEvent& e) {
            if (e.kind == SearchEvent::DEPTH) depth = std::max<int>(depth, e.a);
            if (e.kind == SearchEvent::MAINLINE && !stopped && e.text.back() == ' ') {
                lastLine = e.text;
                lastScore = static_cast<int>(e.a);
            }
            if (e.kind == SearchEvent::MOVE && e.a == 1 && depth == 5 && !stopped) {
                stopped = true;
                rec.engine->stopAnalyse();
            }
        };
        Score score;
        const Move m = rec.think(20, score);
        ASSERT_TRUE(stopped);
        EXPECT_EQ(moveText(m), lastLine.substr(0, lastLine.find(' '))) << fen;
        EXPECT_EQ(score, lastScore) << fen;
        // After the stop's ShowMove no line is reported.
        bool afterStop = false;
        int d = 0;
        for (const SearchEvent& e : rec.events) {
            if (e.kind == SearchEvent::DEPTH) d = std::max<int>(d, e.a);
            if (e.kind == SearchEvent::MOVE && e.a == 1 && d == 5) afterStop = true;
            if (afterStop) {
                EXPECT_NE(e.kind, SearchEvent::MAINLINE) << fen;
            }
        }
    }
}

}  // namespace
}  // namespace varnek::test
