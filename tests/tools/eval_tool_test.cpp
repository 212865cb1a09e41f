// The eval tool as a user runs it: every term listed, the final score, refusal of bad input.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/tool_run.h"

namespace varnek::test {
namespace {

// Runs varnek_eval through the shell and judges it by exit code and by fragments of its text, with
// stderr folded into the same output. The escaped quotes reach the shell, which then hands over a
// whole FEN as one argument. Exit code 0 goes with an evaluated position and 2 with a refused one.
TEST(EvalTool, ListsTheRecordsAndTermsOfThePosition) {
    const ToolRun run = runTool("varnek_eval", "\"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1\"");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    for (const char* part : {"Material: score", "phase 16", "Pawns: score", "Kings and pawns:", "passed pawns",
                             "knights", "bishops", "rooks", "king safety (x2)", "development", "centre",
                             "Final score (White's view): "})
        EXPECT_NE(run.output.find(part), std::string::npos) << part << "\n" << run.output;
}

TEST(EvalTool, ShowsDrawsAndTheFade) {
    EXPECT_NE(runTool("varnek_eval", "\"8/8/3k4/8/8/4K3/8/5NN1 w - - 0 1\"").output.find("Drawn material"),
              std::string::npos);
    const ToolRun faded = runTool("varnek_eval", "\"4k3/8/8/8/8/8/8/R3K3 w - - 90 80\"");
    EXPECT_NE(faded.output.find("fifty-move fade (half-move clock 90)"), std::string::npos) << faded.output;
}

TEST(EvalTool, RefusesBadInput) {
    const ToolRun bad = runTool("varnek_eval", "\"8/8/8/8/8/8/8/8 w - - 0 1\"");
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.output.find("no White king"), std::string::npos) << bad.output;
    EXPECT_EQ(runTool("varnek_eval", "a b").exitCode, 2);
    // The shell turns the escaped quotes into one empty argument, which is a different case from
    // passing no argument.
    EXPECT_EQ(runTool("varnek_eval", "\"\"").exitCode, 2) << "an empty text is not a position";
    // Black is to move in both: first the kings touch on d8 and e7, then the rook on e2 attacks
    // the king on e1.
    for (const char* fen : {"\"3k4/4K3/8/8/8/8/8/8 b - - 0 1\"", "\"4k3/8/8/8/8/8/4r3/4K3 b - - 0 1\""}) {
        const ToolRun illegal = runTool("varnek_eval", fen);
        EXPECT_EQ(illegal.exitCode, 2) << fen;
        EXPECT_NE(illegal.output.find("could take the king"), std::string::npos) << illegal.output;
    }
    // The fields may also come as separate words.
    EXPECT_EQ(runTool("varnek_eval", "4k3/8/8/8/8/8/8/4K3 b").exitCode, 0);
}

}  // namespace
}  // namespace varnek::test
