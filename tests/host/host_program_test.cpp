// The stand-in host program as `./varnek analyse` runs it: a whole search in every clock mode
// through host, adapter and engine, and the input refused before anything reaches the engine.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/tool_run.h"

namespace varnek::test {
namespace {

using HostRun = ToolRun;

// The arguments go into the command line as they are, so a value with blanks, such as a FEN,
// brings its own quotes in the case tables. The 2>&1 joins the error stream to run.output, so a
// message is found whichever stream it was written to.
HostRun runHost(const std::string& arguments) {
    return runCommand(std::string(VARNEK_HOST_PROGRAM) + " " + arguments + " 2>&1");
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(HostProgram, AWholeSearchInEveryClockMode) {
    // The expected text is matched as a fragment anywhere in the output. The infinite and ponder
    // cases carry --for, since neither kind of search sets an end of its own.
    struct Case {
        const char* arguments;
        const char* expected;  // a line the user sees
    } cases[] = {
        {"--depth 4", "depth 4/"},
        {"--blitz 2 0 --fen \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\"", "pv +"},
        {"--moves-to-go 40 --seconds 20 --moves \"e2e4 e7e5\"", "pv "},
        {"--infinite --for 0.3", "stop"},
        {"--depth 3 --lines 3", "line 3: "},
        {"--ponder --for 0.4 --blitz 60 1", "ponder hit"},
        {"--depth 3 --option \"King Safety=120\" --verbose --hash 4", "text: "},
        {"--depth 6 --threads 2", "depth 6/"},
        {"--infinite --for 0.3 --threads 3 --lines 2", "line 2: "},
    };
    for (const Case& c : cases) {
        const HostRun run = runHost(c.arguments);
        EXPECT_EQ(run.exitCode, 0) << c.arguments << "\n" << run.output;
        EXPECT_TRUE(contains(run.output, "search starts")) << c.arguments << "\n" << run.output;
        EXPECT_TRUE(contains(run.output, c.expected)) << c.arguments << "\n" << run.output;
        EXPECT_TRUE(contains(run.output, "best ")) << c.arguments;
        // "best (none)" also contains "best ", so the check above would pass without a move; this
        // one rules that out.
        EXPECT_FALSE(contains(run.output, "best (none)")) << c.arguments << "\n" << run.output;
    }
}

// Black's king on g8 is shut in by its own pawns on f7, g7 and h7, so the rook's move along the
// empty eighth rank mates at once and the line has to read #1.
TEST(HostProgram, MatesShowAsMovesToMate) {
    const HostRun run = runHost("--depth 4 --fen \"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1\"");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(contains(run.output, "pv #1 a1a8")) << run.output;
}

TEST(HostProgram, BadInputIsRefusedBeforeTheEngine) {
    // Each case breaks one rule. After e2e4 e7e6 the pawn on e4 cannot jump onto e6; e1c1 fails
    // because the FEN grants only the K right; the rook on e1 faces the king on e8 with White to
    // move. For --moves-to-go 10 the message names the option that is absent, --seconds.
    struct Case {
        const char* arguments;
        const char* named;  // the bad token in the message
    } cases[] = {
        {"--fen \"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1\"", "RNBQKBNX"},
        {"--fen \"8/8/8/8/8/8/8/8 w - - 0 1\"", "8/8/8/8/8/8/8/8"},
        {"--moves \"e2e4 e7e6 e4e6\"", "e4e6"},
        {"--moves \"e2e5\"", "e2e5"},
        {"--moves \"e2e4 hello\"", "hello"},
        {"--fen \"4k3/8/8/8/8/8/8/4K2R w K - 0 1\" --moves \"e1c1\"", "e1c1"},
        {"--fen \"4k3/8/8/8/8/8/8/4R1K1 w - - 0 1\"", "could take the king"},
        {"--depth x", "--depth"},
        {"--frobnicate", "--frobnicate"},
        {"--depth 3 --infinite", "one clock"},
        {"--moves-to-go 10", "--seconds"},
        {"--threads 0", "--threads"},
        {"--threads 257", "--threads"},
    };
    for (const Case& c : cases) {
        const HostRun run = runHost(c.arguments);
        // Exit code 2 marks refused input, against 0 for a finished search.
        EXPECT_EQ(run.exitCode, 2) << c.arguments << "\n" << run.output;
        EXPECT_TRUE(contains(run.output, c.named)) << c.arguments << "\n" << run.output;
        EXPECT_FALSE(contains(run.output, "search starts")) << c.arguments;
        EXPECT_FALSE(contains(run.output, "engine ")) << c.arguments;  // the adapter was never loaded
    }
}

TEST(HostProgram, UnknownOptionsAreRefused) {
    const HostRun run = runHost("--depth 2 --option \"Nothing=1\"");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(contains(run.output, "Nothing")) << run.output;
    // Only the start of a search is ruled out here; unlike the cases above, this test leaves open
    // whether the adapter was loaded.
    EXPECT_FALSE(contains(run.output, "search starts"));
}

}  // namespace
}  // namespace varnek::test
