// The relay's pieces: scores and moves in the host's form, principal variations read from
// text, the multi-line table and the text ring.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "adapter/host/search_relay.h"

namespace varnek::adapter {
namespace {

HostMove hostMove(const char* text) {
    HostMove m;
    moveTextToHost(text, m);
    return m;
}

TEST(SearchRelay, ScoresInTheHostsForm) {
    struct Case {
        int32_t score;
        HostScore host;
    } cases[] = {
        {0, {0, SCORE_CENTIPAWNS}},        {31, {31, SCORE_CENTIPAWNS}},      {-250, {-250, SCORE_CENTIPAWNS}},
        {29300, {29300, SCORE_CENTIPAWNS}}, {-29300, {-29300, SCORE_CENTIPAWNS}}, {29999, {1, SCORE_MATE}},
        {29998, {1, SCORE_MATE}},           {29997, {2, SCORE_MATE}},          {29301, {350, SCORE_MATE}},
        {-29998, {-1, SCORE_MATE}},         {-29999, {0, SCORE_MATE}},         {-29996, {-2, SCORE_MATE}},
        {-29301, {-349, SCORE_MATE}},
    };
    for (const Case& c : cases) EXPECT_EQ(scoreToHost(c.score), c.host) << c.score;
}

TEST(SearchRelay, MoveTextsAsHostMoves) {
    struct Case {
        const char* text;
        HostMove move;
        int used;
    } cases[] = {
        {"e2e4", {4 * 8 + 1, 4 * 8 + 3, 0, 0}, 4},
        {"a1h8", {0, 63, 0, 0}, 4},
        {"e7e8Q", {4 * 8 + 6, 4 * 8 + 7, 0, 2}, 5},
        {"e7e8N", {4 * 8 + 6, 4 * 8 + 7, 0, 3}, 5},
        {"e7e8B", {4 * 8 + 6, 4 * 8 + 7, 0, 4}, 5},
        {"e7e8R", {4 * 8 + 6, 4 * 8 + 7, 0, 5}, 5},
        {"e7e8q", {4 * 8 + 6, 4 * 8 + 7, 0, 0}, 4},  // the engine writes upper case
        {"e2e9", {4 * 8 + 1, 0, 0, 0}, 2},           // stops at the first character that does not fit
        {"i2e4", {0, 0, 0, 0}, 0},
        {"", {0, 0, 0, 0}, 0},
        {"e2", {4 * 8 + 1, 0, 0, 0}, 2},
    };
    for (const Case& c : cases) {
        HostMove m{9, 9, 9, 9};
        EXPECT_EQ(moveTextToHost(c.text, m), c.used) << c.text;
        EXPECT_EQ(m, c.move) << c.text;
    }
}

TEST(SearchRelay, PrincipalVariationsReadFromText) {
    struct Case {
        const char* line;
        std::vector<const char*> moves;
    } cases[] = {
        {"e7e8Q e2e4", {"e7e8Q", "e2e4"}},
        {"e2e4? d7d5", {"e2e4", "d7d5"}},
        {"e2e4! ", {"e2e4"}},
        {"e2e4  d7d5   g1f3", {"e2e4", "d7d5", "g1f3"}},
        {"e2e4 xx d7d5", {"e2e4"}},  // an unreadable move ends the line
        {"e2e2 d7d5", {}},           // from and to equal: nothing valid
        {"", {}},
    };
    for (const Case& c : cases) {
        HostMove moves[PV_MOVES] = {};
        const int count = readLineMoves(c.line, moves, PV_MOVES);
        ASSERT_EQ(count, static_cast<int>(c.moves.size())) << c.line;
        for (int i = 0; i < count; ++i) EXPECT_EQ(moves[i], hostMove(c.moves[i])) << c.line;
    }
    // At most 31 moves are kept of a longer line.
    std::string longLine;
    for (int i = 0; i < 40; ++i) longLine += i % 2 ? "g8f6 " : "g1f3 ";
    HostMove moves[PV_MOVES];
    EXPECT_EQ(readLineMoves(longLine.c_str(), moves, PV_MOVES), PV_MOVES);
}

class LineTableTest : public ::testing::Test {
protected:
    std::unique_ptr<MainLineRecord> record = std::make_unique<MainLineRecord>();
    LineTable table;
    bool report(const char* line, int score, int depth, int wanted = 2) {
        return table.report(line, score, depth, wanted, 7, *record);
    }
    std::string hostLine(int j) const {
        std::string text;
        for (int i = 0; i < record->lineLengths[j]; ++i) {
            const HostMove& m = record->lines[j][i];
            text += std::string(i ? " " : "") + char('a' + m.from / 8) + char('1' + m.from % 8) + char('a' + m.to / 8) +
                    char('1' + m.to % 8);
        }
        return text;
    }
};

TEST_F(LineTableTest, ASecondReportOfTheSameFirstMoveReplacesTheLine) {
    EXPECT_TRUE(report("e2e4 e7e5", 30, 5));
    EXPECT_TRUE(report("d2d4 d7d5", 20, 5));
    EXPECT_EQ(table.size(), 2);
    EXPECT_TRUE(report("e2e4 c7c5", 10, 5));
    EXPECT_EQ(table.size(), 2);
    ASSERT_EQ(record->lineCount, 2);
    EXPECT_EQ(hostLine(0), "d2d4 d7d5");
    EXPECT_EQ(hostLine(1), "e2e4 c7c5");
    EXPECT_EQ(record->mode, MULTI_LINE_MODE);
    EXPECT_EQ(record->pvLength, 2);
    EXPECT_EQ(record->pv[0], hostMove("d2d4"));
    EXPECT_EQ(record->scoreValue, 20);
    EXPECT_EQ(record->scoreKind, SCORE_CENTIPAWNS);
    EXPECT_EQ(record->seconds, 7u);
}

TEST_F(LineTableTest, DeeperLinesRankAboveAndLinesBeyondTheWantedAreNotStored) {
    EXPECT_TRUE(report("e2e4", 30, 5));
    EXPECT_TRUE(report("d2d4", 20, 5));
    // Worse than both at the same depth, with two lines wanted: not stored, nothing changed.
    EXPECT_FALSE(report("c2c4", 10, 5));
    EXPECT_EQ(table.size(), 2);
    // The next depth's first line goes above every line of the depth before.
    EXPECT_TRUE(report("g1f3", -50, 6));
    EXPECT_EQ(hostLine(0), "g1f3");
    EXPECT_EQ(record->lineCount, 2);
    EXPECT_EQ(record->lineScoreValues[0], -50);
    // Mates keep their kind in the lines.
    EXPECT_TRUE(report("e2e4", 29997, 6));
    EXPECT_EQ(hostLine(0), "e2e4");
    EXPECT_EQ(record->lineScoreKinds[0], SCORE_MATE);
    EXPECT_EQ(record->lineScoreValues[0], 2);
}

TEST_F(LineTableTest, EmptyAndUnreadableReportsAreIgnored) {
    EXPECT_FALSE(report(nullptr, 0, 3));
    EXPECT_FALSE(report("", 0, 3));
    EXPECT_FALSE(report("zz", 0, 3));
    EXPECT_EQ(table.size(), 0);
}

TEST(TextRing, TextsWrapToTheStartWhenTheyDoNotFit) {
    TextRing ring;
    ASSERT_TRUE(ring.allocate());
    const std::string filler(7999, 'x');
    const char* first = ring.copy(filler.c_str());
    EXPECT_EQ(ring.offset(), 8000u);
    const std::string text(200, 'y');
    const char* second = ring.copy(text.c_str());
    EXPECT_EQ(second, first);  // written at the start of the buffer
    EXPECT_EQ(std::string(second), text);
    EXPECT_EQ(ring.offset(), 201u);
    // A text that fits exactly behind the offset still wraps (its zero would reach the end).
    const std::string rest(8192 - 201 - 1, 'z');
    EXPECT_EQ(ring.copy(rest.c_str()), first);
    // A text longer than the buffer is cut.
    const std::string huge(10000, 'h');
    const char* cut = ring.copy(huge.c_str());
    EXPECT_EQ(std::string(cut).size(), 8191u);
    ring.release();
    EXPECT_EQ(ring.copy("after"), nullptr);
}

}  // namespace
}  // namespace varnek::adapter
