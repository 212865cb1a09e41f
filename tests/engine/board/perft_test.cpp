// Perft node counts of published positions, counted with the picker exactly as the search walks
// the tree. Every depth whose count fits the budget runs; the deep ones are left to
// `./varnek perft`.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/board/move_text.h"
#include "engine/board/perft.h"
#include "tests/support/position_samples.h"

namespace varnek::test {
namespace {

struct PerftLine {
    std::string fen;
    std::vector<uint64_t> counts;  // counts[d - 1] is the count at depth d
};

std::vector<PerftLine> readEpd(const std::string& name) {
    std::ifstream in(std::string(VARNEK_SOURCE_DIR) + "/tests/data/" + name);
    std::vector<PerftLine> lines;
    std::string text;
    while (std::getline(in, text)) {
        const size_t cut = text.find(" ;");
        if (cut == std::string::npos) continue;
        PerftLine line{text.substr(0, cut), {}};
        std::istringstream fields(text.substr(cut));
        std::string field;
        while (fields >> field) {
            if (field == ";D" + std::to_string(line.counts.size() + 1)) {
                uint64_t n = 0;
                fields >> n;
                line.counts.push_back(n);
            }
        }
        lines.push_back(line);
    }
    return lines;
}

// Runs every depth whose count is within the budget; returns how many were run.
int runWithin(const std::vector<PerftLine>& lines, uint64_t budget) {
    CVBoard board;
    int run = 0;
    for (const PerftLine& line : lines) {
        setUpBoard(board, line.fen);
        for (size_t d = 1; d <= line.counts.size() && line.counts[d - 1] <= budget; ++d, ++run) {
            EXPECT_EQ(perft(board, static_cast<int>(d)), line.counts[d - 1]) << line.fen << " depth " << d;
            EXPECT_EQ(board.ply, 0);
        }
        std::string why;
        EXPECT_TRUE(board.isConsistent(&why)) << why << " after " << line.fen;
    }
    return run;
}

constexpr uint64_t SCALE = SANITIZED_BUILD ? 4 : 1;

TEST(Perft, StandardPositions) {
    const std::vector<PerftLine> lines = readEpd("perft.epd");
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_GE(runWithin(lines, 5'000'000 / SCALE), 7 * 3);
}

TEST(Perft, SuiteOfSpecialPositions) {
    // Castling rights and paths, en passant with pins and discovered checks, promotions, stalemates.
    const std::vector<PerftLine> lines = readEpd("perftsuite.epd");
    ASSERT_GT(lines.size(), 100u);
    EXPECT_GE(runWithin(lines, 150'000 / SCALE), static_cast<int>(lines.size()) * 3);
}

// Walks the tree like perft and, at every node in check, tests each listed evasion by making it:
// all must be legal except en-passant captures, which are listed without a pin or block test.
// Returns the number of in-check nodes seen.
int checkEvasions(CVBoard& board, int depth, std::string& failure) {
    if (depth == 0 || !failure.empty()) return 0;
    const bool evading = board.list->inCheck;
    int inCheck = evading ? 1 : 0;
    board.prepareMoves(false);
    for (Move m = board.getNextMove(); onBoard(m.from); m = board.getNextMove()) {
        board.makeMove(m);
        const bool safe = board.attacksBy(board.sideToMove)[board.kingSquare[board.opponent]] == 0;
        if (!safe && evading && !(m.flags & EN_PASSANT) && failure.empty())
            failure = "illegal evasion " + longMoveText(m) + " at ply " + std::to_string(board.ply - 1);
        if (safe) inCheck += checkEvasions(board, depth - 1, failure);
        board.unmakeMove();
    }
    return inCheck;
}

TEST(Perft, EvasionsInTheTreesAreLegal) {
    CVBoard board;
    int inCheck = 0;
    for (const std::string name : {"perft.epd", "perftsuite.epd"})
        for (const PerftLine& line : readEpd(name)) {
            setUpBoard(board, line.fen);
            std::string failure;
            int depth = 0;
            while (depth < static_cast<int>(line.counts.size()) && line.counts[depth] <= 60'000 / SCALE) ++depth;
            inCheck += checkEvasions(board, depth, failure);
            ASSERT_EQ(failure, "") << line.fen;
        }
    EXPECT_GT(inCheck, static_cast<int>(10'000 / SCALE));
}

TEST(Perft, DivideSplitsTheCountByRootMove) {
    CVBoard board;
    setUpBoard(board, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    std::vector<PerftDivision> divisions;
    EXPECT_EQ(perftDivide(board, 2, divisions), 2039u);
    ASSERT_EQ(divisions.size(), 48u);
    uint64_t sum = 0;
    bool sawCastle = false;
    for (const PerftDivision& d : divisions) {
        sum += d.nodes;
        if (moveText(d.move) == "e1g1") {
            sawCastle = true;
            EXPECT_EQ(d.nodes, 43u);  // Black's replies after White castles
        }
    }
    EXPECT_EQ(sum, 2039u);
    EXPECT_TRUE(sawCastle);
}

}  // namespace
}  // namespace varnek::test
