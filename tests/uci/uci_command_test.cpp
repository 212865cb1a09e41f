// Reading UCI command words: positions, go parameters and setoption, good and bad.
#include <gtest/gtest.h>

#include "uci/uci_command.h"

namespace varnek::uci {
namespace {

// Carriage return counts as a separator, so a line ended by "\r\n" doesn't leave "5\r" as its last
// word. Runs of separators collapse and those at either end vanish, so no empty word comes out and
// a blank line gives an empty list.
TEST(UciCommand, SplitsAtRunsOfBlanksTabsAndCarriageReturns) {
    EXPECT_EQ(splitWords("  go\tdepth  5\r"), (std::vector<std::string>{"go", "depth", "5"}));
    EXPECT_TRUE(splitWords(" \t\r ").empty());
    EXPECT_TRUE(splitWords("").empty());
}

// The FEN is rebuilt from the words between "fen" and "moves" (or the end), joined by single
// blanks, so "w -  -" comes back as "w - -". Its fields are neither counted nor judged here: a FEN
// of only board and side to move is taken, and so is "moves" with nothing after it.
TEST(UciCommand, ReadsPositions) {
    struct Case {
        const char* line;
        bool start;
        const char* fen;
        std::vector<std::string> moves;
    } cases[] = {
        {"position startpos", true, "", {}},
        {"position startpos moves", true, "", {}},
        {"position startpos moves e2e4 e7e5", true, "", {"e2e4", "e7e5"}},
        {"position fen 8/8/8/8/8/8/8/K6k w - - 0 1", false, "8/8/8/8/8/8/8/K6k w - - 0 1", {}},
        {"position  fen 8/8/8/8/8/8/8/K6k   w -  - 0 1 moves a1a2", false, "8/8/8/8/8/8/8/K6k w - - 0 1", {"a1a2"}},
        {"position fen 8/8/8/8/8/8/8/K6k w moves a1b1", false, "8/8/8/8/8/8/8/K6k w", {"a1b1"}},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto command = parsePosition(splitWords(c.line), error);
        // Must stop the test on failure, because the checks below dereference the result.
        ASSERT_TRUE(command) << c.line << ": " << error;
        EXPECT_EQ(command->startPosition, c.start) << c.line;
        EXPECT_EQ(command->fen, c.fen) << c.line;
        EXPECT_EQ(command->moves, c.moves) << c.line;
    }
}

// Each line breaks one rule of the grammar: no kind of position, a FEN without words, or moves
// that don't follow the word "moves". A refusal must also fill in the error text.
TEST(UciCommand, RefusesMalformedPositions) {
    for (const char* line : {"position", "position fen", "position fen moves e2e4", "position startpos e2e4",
                             "position start", "position startpos nomoves e2e4"}) {
        std::string error;
        EXPECT_FALSE(parsePosition(splitWords(line), error)) << line;
        EXPECT_FALSE(error.empty()) << line;
    }
}

TEST(UciCommand, ReadsGoParameters) {
    // A negative clock is kept as it stands, not refused or raised to zero.
    const GoCommand go = parseGo(splitWords("go wtime 60000 btime -20 winc 1000 binc 0 movestogo 12 ponder"));
    EXPECT_EQ(go.whiteTime, 60000);
    EXPECT_EQ(go.blackTime, -20);
    EXPECT_EQ(go.whiteIncrement, 1000);
    EXPECT_EQ(go.blackIncrement, 0);
    EXPECT_EQ(go.movesToGo, 12);
    EXPECT_TRUE(go.ponder);
    EXPECT_FALSE(go.infinite);
    EXPECT_FALSE(go.depth);
    EXPECT_TRUE(go.refused.empty());

    // Limits may stand together: the parser keeps all three and leaves it to the caller how they
    // combine.
    const GoCommand timed = parseGo(splitWords("go movetime 250 depth 7 infinite"));
    EXPECT_EQ(timed.moveTime, 250);
    EXPECT_EQ(timed.depth, 7);
    EXPECT_TRUE(timed.infinite);
}

TEST(UciCommand, ReadsTheLimitsOfGoAndRefusesWhatItCannotRead) {
    struct Case {
        const char* line;
        // Number of messages, not of bad words. A parameter takes its unreadable value with it, so
        // "depth x" gives one message, while an unknown word takes nothing, so "sideways 5" gives
        // two. In "searchmoves depth 3" the list is empty because depth ends it.
        size_t refusals;
    } cases[] = {
        {"go searchmoves e2e4 d2d4 depth 3", 0},
        {"go searchmoves", 1},
        {"go searchmoves depth 3", 1},
        {"go nodes 1000", 0},
        {"go nodes 0", 1},
        {"go nodes -5", 1},
        {"go mate 3", 0},
        {"go mate 0", 1},
        {"go mate x", 1},
        {"go depth x", 1},
        {"go depth", 1},
        {"go wtime 99999999999999999999999", 1},
        {"go sideways 5", 2},  // the unknown word, then the stray number
        {"go infinite", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(parseGo(splitWords(c.line)).refused.size(), c.refusals) << c.line;

    // The words after searchmoves up to the next parameter are its moves, checked later.
    const GoCommand go = parseGo(splitWords("go searchmoves e2e4 a7a8q zz nodes 9000 mate 4 depth 3"));
    EXPECT_EQ(go.searchMoves, (std::vector<std::string>{"e2e4", "a7a8q", "zz"}));
    EXPECT_EQ(go.nodes, 9000u);
    EXPECT_EQ(go.mate, 4);
    EXPECT_EQ(go.depth, 3);
    // A refused value leaves the limit unset, so a search isn't given a budget of zero nodes.
    EXPECT_FALSE(parseGo(splitWords("go nodes 0")).nodes);

    // A list longer than any position's moves is cut, with one message.
    std::string line = "go searchmoves";
    // Ten moves too many. They must still be consumed as part of the list: read as unknown words
    // they would give ten messages, and the depth after them must still be reached.
    for (size_t i = 0; i < MAX_SEARCH_MOVES + 10; ++i) line += " e2e4";
    const GoCommand longList = parseGo(splitWords(line + " depth 2"));
    EXPECT_EQ(longList.searchMoves.size(), MAX_SEARCH_MOVES);
    EXPECT_EQ(longList.refused.size(), 1u);
    EXPECT_EQ(longList.depth, 2);
}

// The name runs up to the word "value" and the value to the end of the line, each joined by single
// blanks, so both may hold several words.
TEST(UciCommand, ReadsSetOption) {
    std::string error;
    auto command = parseSetOption(splitWords("setoption name King  Safety value 120"), error);
    ASSERT_TRUE(command);
    EXPECT_EQ(command->name, "King Safety");
    EXPECT_EQ(command->value, "120");
    command = parseSetOption(splitWords("setoption name Clear Hash"), error);
    ASSERT_TRUE(command);
    EXPECT_EQ(command->name, "Clear Hash");
    // No "value" word gives an absent value, as a button option needs.
    EXPECT_FALSE(command->value);
    command = parseSetOption(splitWords("setoption name Style value Very Risky"), error);
    ASSERT_TRUE(command);
    EXPECT_EQ(command->value, "Very Risky");
    // In the last line "value" follows "name" directly, which leaves the name empty.
    for (const char* line : {"setoption", "setoption name", "setoption Hash value 3", "setoption name value 3"})
        EXPECT_FALSE(parseSetOption(splitWords(line), error)) << line;
}

}  // namespace
}  // namespace varnek::uci
