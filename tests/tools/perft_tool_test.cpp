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
    for (const char* arguments : {"", "0", "61", "x", "3x", "2 rnbqkbnr/pppppppp/8 w", "2 4k3/8/8/8/8/8/8/8 w - - 0 1",
                                  "2 8/8/8/8/8/8/8/8 w - - 0 1", "2 rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1"}) {
        const ToolRun run = runPerft(arguments);
        EXPECT_EQ(run.exitCode, 2) << "'" << arguments << "': " << run.output;
        EXPECT_NE(run.output.find("varnek_perft: "), std::string::npos) << arguments;
    }
}

}  // namespace
}  // namespace varnek::test
