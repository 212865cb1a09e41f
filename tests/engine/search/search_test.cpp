// The main search as a whole: draws by repetition and by the fifty-move rule, every make undone
// after searches stopped at any moment, and main lines that are legal move sequences.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <sstream>
#include <thread>

#include "engine/board/move_text.h"
#include "tests/support/board_snapshot.h"
#include "tests/support/position_samples.h"
#include "tests/support/reference_position.h"
#include "tests/support/search_recorder.h"
#include "tests/support/search_setup.h"

namespace varnek::test {
namespace {

// White is a queen up, and the knights have gone out and back once: returning to the start of
// the shuffle repeats the position two plies later.
TEST(MainSearch, ARepetitionBelowTheRootScoresZero) {
    SearchSetup setup("4k1n1/8/8/8/8/8/8/3QK1N1 w - - 0 1");
    EngineController& e = *setup.engine;
    for (const char* m : {"g1f3", "g8f6", "f3g1"}) e.enterMove(m);
    ASSERT_EQ(e.board->state->halfmoveClock, 3);
    setup.searcher().iterDepth = 4;
    const int countBefore = e.keyHistoryCount;
    ASSERT_TRUE(setup.make("f6g8"));  // the first position again, White to move
    EXPECT_EQ(e.searcher->Search(3 * ONE_PLY, -MATE, MATE - 1, 1), 0);
    e.board->unmakeMove();
    EXPECT_EQ(e.keyHistoryCount, countBefore);
    // Another move keeps the advantage.
    ASSERT_TRUE(setup.make("f6h7"));
    EXPECT_GT(e.searcher->Search(3 * ONE_PLY, -MATE, MATE - 1, 1), 500);
    e.board->unmakeMove();
}

// A hundred reversible plies (null moves here) bring the clock to 100: not yet a draw, but
// every reversible move from there is, except a mate.
TEST(MainSearch, TheFiftyMoveRuleDrawsAfterAHundredReversiblePlies) {
    RecordingEngine rec;
    EngineController& e = *rec.engine;
    auto setUp = [&](const char* fen) {
        e.setPosition(fen);
        for (int i = 0; i < 100; ++i) e.enterMove("null");
        ASSERT_EQ(e.board->state->halfmoveClock, 100);
    };
    // A queen up and no mate in one: the draw is the best there is.
    setUp("8/8/4k3/8/8/8/8/3QK3 w - - 0 1");
    Score score = 1;
    rec.think(4, score);
    EXPECT_EQ(score, 0);
    // A mate in one still counts on the hundred-and-first ply.
    setUp("k7/8/2K5/8/8/8/8/1Q6 w - - 0 1");
    rec.think(4, score);
    EXPECT_EQ(score, MATE - 1);
    // Without the long history the queen counts.
    e.setPosition("8/8/4k3/8/8/8/8/3QK3 w - - 0 1");
    rec.think(4, score);
    EXPECT_GT(score, 500);
}

// Searches stopped from another thread at random moments leave the board, its keys and the key
// history exactly as they were.
TEST(MainSearch, EveryMakeIsUndoneWhenTheSearchIsStoppedAtAnyMoment) {
    const std::vector<RefPosition> positions = samplePositions(SANITIZED_BUILD ? 6 : 24, 91);
    std::mt19937 rng(17);
    for (const RefPosition& p : positions) {
        RecordingEngine rec(1);
        EngineController& e = *rec.engine;
        e.setPosition(p.fen().c_str());
        if (e.keyHistoryCount != 1) continue;
        const BoardSnapshot before(*e.board);
        const int keysBefore = e.keyHistoryCount;
        const auto delay = std::chrono::microseconds(rng() % (SANITIZED_BUILD ? 200000 : 30000));
        // A stop that comes before the search begins is forgotten by it, so the stopper repeats
        // its stop until the search has returned.
        std::atomic<bool> returned{false};
        std::thread stopper([&] {
            std::this_thread::sleep_for(delay);
            while (!returned.load()) {
                e.stopAnalyse();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        Score score;
        rec.think(40, score);
        returned = true;
        stopper.join();
        std::string why;
        EXPECT_TRUE(e.board->isConsistent(&why)) << p.fen() << ": " << why;
        EXPECT_EQ(BoardSnapshot(*e.board).differenceFrom(before), "") << p.fen();
        EXPECT_EQ(e.keyHistoryCount, keysBefore) << p.fen();
        EXPECT_EQ(e.board->ply, 0);
    }
}

// Every main line reported, new best lines and re-reported ones alike, replays as legal moves
// from the root with the plain reference generator.
TEST(MainSearch, ReportedMainLinesAreLegal) {
    const std::vector<RefPosition> positions = samplePositions(SANITIZED_BUILD ? 30 : 300, 5);
    int lines = 0, moves = 0;
    RecordingEngine rec(1);
    for (const RefPosition& p : positions) {
        rec.engine->setPosition(p.fen().c_str());
        if (rec.engine->keyHistoryCount != 1) continue;
        Score score;
        rec.think(4, score);
        for (const SearchEvent& line : rec.mainLines()) {
            ++lines;
            RefPosition replay = p;
            std::istringstream words(line.text);
            std::string word;
            while (words >> word) {
                bool found = false;
                for (const RefMove& m : replay.legalMoves()) {
                    std::string text = replay.moveText(m);
                    if (text.size() == 5) text[4] = static_cast<char>(std::toupper(text[4]));
                    if (text != word) continue;
                    replay.play(m);
                    found = true;
                    break;
                }
                ASSERT_TRUE(found) << p.fen() << ": \"" << word << "\" in \"" << line.text << "\"";
                ++moves;
            }
        }
    }
    EXPECT_GT(lines, static_cast<int>(positions.size()) / 2);
    EXPECT_GT(moves, lines);
}

}  // namespace
}  // namespace varnek::test
