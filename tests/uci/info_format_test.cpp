// The UCI lines made from the engine's reports.
#include <gtest/gtest.h>

#include "uci/info_format.h"

namespace varnek::uci {
namespace {

// Compares the text made for UCI output with exact strings, so spacing and field order count as
// much as the numbers. The tests go from the parts to the whole: scores, node counts with speed,
// the reading of the engine's main line text, then complete info and bestmove lines. The line kind
// read from a main line's ending is the same one that adds a bound word to a score.
TEST(InfoFormat, ScoresInCentipawnsAndMatesInMoves) {
    // Mate scores lie below 30000 by the number of plies to mate, and the text gives moves,
    // rounded up. So 29997 is 3 plies and "mate 2", 29996 is 4 plies and also "mate 2"; a negative
    // score keeps its sign.
    struct Case {
        int score;
        LineKind kind;
        const char* text;
    } cases[] = {
        {0, LineKind::MAIN, "cp 0"},
        {-35, LineKind::MAIN, "cp -35"},
        {28000, LineKind::MAIN, "cp 28000"},
        {-28000, LineKind::MAIN, "cp -28000"},
        {29999, LineKind::MAIN, "mate 1"},   // mate with the first move
        {29997, LineKind::MAIN, "mate 2"},   // three plies
        {29996, LineKind::MAIN, "mate 2"},
        {-29998, LineKind::MAIN, "mate -1"}, // mated after the opponent's reply
        {-29996, LineKind::MAIN, "mate -2"},
        {120, LineKind::FAIL_HIGH, "cp 120 lowerbound"},
        {-40, LineKind::FAIL_LOW, "cp -40 upperbound"},
        {29999, LineKind::FAIL_HIGH, "mate 1 lowerbound"},
    };
    for (const Case& c : cases) EXPECT_EQ(scoreText(c.score, c.kind), c.text) << c.score;
}

// Speed is nodes times 1000 over milliseconds, rounded down: 7000001 nodes in 2999 ms make
// 2334111.7, printed as 2334111. A time of 0 gives speed 0 instead of a division by zero.
TEST(InfoFormat, NodeLinesGiveTheSpeedOverTheWholeTime) {
    EXPECT_EQ(formatNodes(0, 0), "info nodes 0 nps 0 time 0");
    EXPECT_EQ(formatNodes(12345, 0), "info nodes 12345 nps 0 time 0");
    EXPECT_EQ(formatNodes(2500000, 1000), "info nodes 2500000 nps 2500000 time 1000");
    EXPECT_EQ(formatNodes(7000001, 2999), "info nodes 7000001 nps 2334111 time 2999");
    // Past 2^32 nodes (a long analysis) nothing is cut.
    EXPECT_EQ(formatNodes(6000000000ull, 2000000), "info nodes 6000000000 nps 3000000 time 2000000");
}

TEST(InfoFormat, ReadsMainLineTexts) {
    EXPECT_EQ(lineKind("e2e4 e7e5 "), LineKind::MAIN);
    EXPECT_EQ(lineKind("e2e4!"), LineKind::FAIL_HIGH);
    EXPECT_EQ(lineKind("e2e4?"), LineKind::FAIL_LOW);
    EXPECT_EQ(lineKind(""), LineKind::MAIN);
    EXPECT_EQ(lineMoves("e2e4 e7e5 g1f3 "), (std::vector<std::string>{"e2e4", "e7e5", "g1f3"}));
    // Promotion letters arrive as capitals and must leave in lower case, the form UCI uses.
    EXPECT_EQ(lineMoves("a7a8Q b2b1N "), (std::vector<std::string>{"a7a8q", "b2b1n"}));
    EXPECT_EQ(lineMoves("d2d4!"), (std::vector<std::string>{"d2d4"}));
    EXPECT_TRUE(lineMoves("  ").empty());
}

TEST(InfoFormat, WritesInfoAndBestMoveLines) {
    PvInfo pv;
    pv.depth = 7;
    pv.selDepth = 15;
    pv.multiPv = 2;
    pv.score = -22;
    pv.kind = LineKind::FAIL_LOW;
    pv.nodes = 59326;
    pv.timeMs = 180;
    pv.moves = {"d7d5", "e4d5"};
    EXPECT_EQ(formatPvInfo(pv),
              "info depth 7 seldepth 15 multipv 2 score cp -22 upperbound nodes 59326 nps 329588 time 180 pv d7d5 e4d5");
    // Without moves the word "pv" goes too, and no blank is left at the end.
    pv.timeMs = 0;
    pv.moves.clear();
    EXPECT_EQ(formatPvInfo(pv), "info depth 7 seldepth 15 multipv 2 score cp -22 upperbound nodes 59326 nps 0 time 0");
    EXPECT_EQ(formatCurrentMove(3, "e7e8Q", 4), "info depth 3 currmove e7e8q currmovenumber 4");
    // Each line break becomes a blank, since a raw one would split the message into two protocol
    // lines.
    EXPECT_EQ(formatText("two\nlines\r"), "info string two lines ");
    EXPECT_EQ(formatBestMove("e2e4", "e7e5"), "bestmove e2e4 ponder e7e5");
    EXPECT_EQ(formatBestMove("e2e4", ""), "bestmove e2e4");
    // With no best move the null move is sent, and the ponder move is dropped.
    EXPECT_EQ(formatBestMove("", "e7e5"), "bestmove 0000");
}

}  // namespace
}  // namespace varnek::uci
