// The varnek-uci program as a GUI runs it: commands on standard input, answers on standard
// output, the engine linked in.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/support/tool_run.h"
#include "uci/uci_command.h"

namespace varnek::uci {
namespace {

using ProgramRun = varnek::test::ToolRun;

// Runs the program with `input` as its whole standard input (the end of input ends it).
ProgramRun runProgram(const std::string& program, const std::string& input, const varnek::test::TempFolder& folder) {
    const std::filesystem::path script = folder.file("input.txt");
    std::ofstream(script) << input;
    return varnek::test::runCommand("cd " + folder.withSeparator() + " && " + program + " < " + script.string() +
                                    " 2>&1");
}

TEST(UciProgram, AnswersASessionOnItsStandardStreams) {
    varnek::test::TempFolder folder;
    const ProgramRun run = runProgram(VARNEK_UCI_PROGRAM,
                                      "uci\nisready\nbogus\nposition startpos moves e2e4\ngo depth 3\nisready\nquit\n",
                                      folder);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("\nuciok\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\nreadyok\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("info string unknown command \"bogus\" ignored\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\nbestmove "), std::string::npos) << run.output;
}

// The reader goes on reading while each search writes its lines: every go is answered by exactly
// one bestmove, with no line written twice.
TEST(UciProgram, EveryGoAnswersOnceWhileTheReaderReadsOn) {
    varnek::test::TempFolder folder;
    constexpr int SEARCHES = 60;
    std::string input = "uci\n";
    for (int i = 0; i < SEARCHES; ++i)
        input += std::string(i % 2 ? "position startpos moves e2e4\n" : "position startpos\n") + "go depth 5\nisready\n";
    input += "quit\n";
    const ProgramRun run = runProgram(VARNEK_UCI_PROGRAM, input, folder);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    int bestMoves = 0;
    size_t at = 0;
    while ((at = run.output.find("\nbestmove ", at)) != std::string::npos) ++bestMoves, ++at;
    EXPECT_EQ(bestMoves, SEARCHES) << run.output.substr(0, 4000);
}

TEST(UciProgram, EndsAtTheEndOfInputEvenDuringASearch) {
    varnek::test::TempFolder folder;
    const ProgramRun run = runProgram(VARNEK_UCI_PROGRAM, "position startpos\ngo infinite\n", folder);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("bestmove "), std::string::npos) << run.output;
}

// "cmake --install" puts the program alone into the prefix's bin folder, and it answers there,
// run from an empty folder, with nothing beside it.
TEST(UciProgram, InstalledAloneItAnswersFromAnEmptyFolder) {
    varnek::test::TempFolder prefix, empty;
    const ProgramRun install = varnek::test::runCommand("cmake --install " + std::string(VARNEK_BUILD_DIR) +
                                                        " --prefix " + prefix.withSeparator() + " 2>&1");
    ASSERT_EQ(install.exitCode, 0) << install.output;
    std::vector<std::string> installed;
    const std::filesystem::path root = prefix.file("");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (!entry.is_directory()) installed.push_back(std::filesystem::relative(entry.path(), root).string());
    EXPECT_EQ(installed, std::vector<std::string>{"bin/varnek-uci"});

    const ProgramRun run = runProgram(prefix.file("bin/varnek-uci").string(),
                                      "uci\nisready\nposition startpos\ngo depth 4\nisready\nquit\n", empty);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("\nuciok\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\nbestmove "), std::string::npos) << run.output;
    EXPECT_EQ(empty.names(), std::vector<std::string>{"input.txt"}) << "the program wrote into its working folder";
}

}  // namespace
}  // namespace varnek::uci
