// Tablebases through the front end: TablebasePath and TablebaseCacheKB reach the probing code,
// the search announces the tables' mates with "tbhits" in its info lines, and a folder without
// tables or an emptied path leaves the engine searching on its own.
#include <algorithm>
#include <string>

#include "tests/adapter/tablebase/test_tables.h"
#include "tests/uci/session_harness.h"

namespace varnek::uci::test {
namespace {

// King and queen against king: a mate far beyond a depth-5 search (the first to probe is
// iteration 4), unless the tables tell it.
constexpr const char* KQK = "position fen 8/8/8/4k3/8/8/8/4K2Q w - - 0 1";

// The value after `key` in the last line with a principal variation, or an empty text.
std::string lastValueOf(const std::vector<std::string>& lines, const std::string& key) {
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        if (line->find(" pv ") == std::string::npos) continue;
        const std::vector<std::string> words = wordsOf(*line);
        const auto at = std::find(words.begin(), words.end(), key);
        return at != words.end() && at + 1 != words.end() ? *(at + 1) : std::string();
    }
    return {};
}

class UciTablebaseTest : public SessionTest {
protected:
    std::vector<std::string> searchKqk() {
        const size_t from = mark();
        send({KQK, "go depth 5"});
        session_->waitForSearchEnd();
        return linesSince(from);
    }
};

TEST_F(UciTablebaseTest, TablesAnnounceTheMateAndCountTheirHits) {
    std::vector<std::string> out = searchKqk();
    EXPECT_EQ(lastValueOf(out, "score"), "cp") << "no mate without tables at depth 5";
    EXPECT_EQ(lastValueOf(out, "tbhits"), "");

    const size_t from = mark();
    send({"setoption name TablebasePath value " + varnek::test::testTableFolder(),
          "setoption name TablebaseCacheKB value 2048", "isready"});
    const std::vector<std::string> setup = linesSince(from);
    EXPECT_NE(std::find(setup.begin(), setup.end(), "info string tablebases: tables of up to 4 pieces in " +
                                                         varnek::test::testTableFolder()),
              setup.end());
    out = searchKqk();
    EXPECT_EQ(lastValueOf(out, "score"), "mate");
    EXPECT_GT(std::stoll(lastValueOf(out, "tbhits")), 0);
    expectSoundLines(out, {false, "8/8/8/4k3/8/8/8/4K2Q w - - 0 1", {}});

    // Emptied again: the engine restarts without tables.
    send({"setoption name TablebasePath value <empty>"});
    out = searchKqk();
    EXPECT_EQ(lastValueOf(out, "score"), "cp");
    EXPECT_EQ(lastValueOf(out, "tbhits"), "");
}

TEST_F(UciTablebaseTest, AFolderWithoutTablesIsReportedAndSearchedWithout) {
    const std::string empty = folder_.withSeparator() + "no-tables";
    const size_t from = mark();
    send({"setoption name TablebasePath value " + empty, "isready"});
    const std::vector<std::string> setup = linesSince(from);
    EXPECT_NE(std::find(setup.begin(), setup.end(), "info string tablebases: no tables found in " + empty),
              setup.end());
    const std::vector<std::string> out = searchKqk();
    EXPECT_EQ(lastValueOf(out, "score"), "cp");
    EXPECT_EQ(bestMoves().size(), 1u);
}

}  // namespace
}  // namespace varnek::uci::test
