// The perft tool as a user runs it: divide output, the speed line, and refusal of bad input.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/tool_run.h"

namespace varnek::test {
namespace {

ToolRun runPerft(const std::string& arguments) { return runTool("varnek_perft", arguments); }

TEST(PerftTool, PrintsTheDivideFormat) {
    const ToolRun run = runPerft("2");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.output.find("g1f3: 20\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("e2e4: 20\n"), std::string::npos);
    const std::string tail = "\n\nNodes searched: 400\n";
    ASSERT_GE(run.output.size(), tail.size());
    EXPECT_EQ(run.output.substr(run.output.size() - tail.size()), tail);
}

TEST(PerftTool, TakesTheFenInOneOrSeveralWordsAndReportsSpeed) {
    const ToolRun quoted = runPerft("--speed 3 \"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1\"");
    EXPECT_EQ(quoted.exitCode, 0);
    EXPECT_NE(quoted.output.find("Nodes searched: 2812\n"), std::string::npos) << quoted.output;
    EXPECT_NE(quoted.output.find("Nodes per second: "), std::string::npos);
    const ToolRun words = runPerft("1 4k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_NE(words.output.find("b7b8Q: 1\n"), std::string::npos) << words.output;
    EXPECT_NE(words.output.find("b7b8N: 1\n"), std::string::npos);
}

TEST(PerftTool, RefusesBadInputWithExitCodeTwo) {
    const struct {
        const char* arguments;
        const char* reason;
    } cases[] = {
        {"", "no depth"},
        {"0", "bad depth"},
        {"61", "bad depth"},
        {"x", "bad depth"},
        {"3x", "bad depth"},
        {"\" 1\"", "bad depth"},  // padded
        {"+1", "bad depth"},        // signed
        {"-1", "bad depth"},
        {"1 \"\"", "empty position text"},  // an empty FEN is not the start position
        {"2 rnbqkbnr/pppppppp/8 w", "bad FEN"},
        {"2 4k3/8/8/8/8/8/8/8 w - - 0 1", "no White king"},
        {"2 8/8/8/8/8/8/8/8 w - - 0 1", "bad FEN"},
        {"2 rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1", "bad FEN"},
        // The side to move could take the king: kings side by side, the side not to move in check.
        {"1 \"3k4/4K3/8/8/8/8/8/8 b - - 0 1\"", "could take the king"},
        {"1 \"4k3/8/8/8/8/8/4r3/4K3 b - - 0 1\"", "could take the king"},
    };
    for (const auto& c : cases) {
        const ToolRun run = runPerft(c.arguments);
        EXPECT_EQ(run.exitCode, 2) << "'" << c.arguments << "': " << run.output;
        EXPECT_NE(run.output.find("varnek_perft: "), std::string::npos) << c.arguments;
        EXPECT_NE(run.output.find(c.reason), std::string::npos) << c.arguments << ": " << run.output;
    }
}

// E.p. fields the board cannot use are dropped, so the counts are right (and nothing crashes).
TEST(PerftTool, CountsRightWithUnusableEnPassantFields) {
    const struct {
        const char* fen;
        const char* total;
    } cases[] = {
        {"4k3/8/8/8/5Pp1/8/6P1/4K3 w - f3 0 1", "Nodes searched: 41\n"},
        {"4k3/8/8/8/3pP3/8/3P4/4K3 w - e3 0 1", "Nodes searched: 35\n"},
        {"4k3/8/4n3/3Pp3/8/8/8/4K3 w - e6 0 1", "Nodes searched: 87\n"},
        {"4k3/8/8/8/8/8/8/4K2r w - - 0 1", "Nodes searched: 57\n"},  // the side to move in check is fine
    };
    for (const auto& c : cases) {
        const ToolRun run = runPerft(std::string("2 \"") + c.fen + "\"");
        EXPECT_EQ(run.exitCode, 0) << c.fen << ": " << run.output;
        EXPECT_NE(run.output.find(c.total), std::string::npos) << c.fen << ": " << run.output;
        EXPECT_EQ(run.output.find("g2f3"), std::string::npos) << "no e.p. capture onto the pawn's own side";
    }
}

}  // namespace
}  // namespace varnek::test
