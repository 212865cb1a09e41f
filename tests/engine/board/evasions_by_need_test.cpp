// The search's evasion list, ordered only as far as it is used, against the list prepareMoves
// builds at once: the same counts from the start, and the same moves with the same scores in the
// same order however far the picker goes, with or without a hash move and a killer to filter,
// and with every move made and unmade on the way, as the search's move loop does.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/board/evasions.h"
#include "engine/board/move_text.h"
#include "tests/support/position_samples.h"
#include "tests/support/random_fen.h"

namespace varnek::test {
namespace {

struct Handed {
    Move move;
    Score score;
};

struct Counts {
    int evasions, good, neutral, king;
    bool operator==(const Counts&) const = default;
};

Counts countsOf(const MoveList& l) { return {l.evasionCount, l.goodEvasions, l.neutralEvasions, l.kingEvasions}; }

// The moves handed out after the hash move and the killer are set as the search sets them (the
// killer is kept from an earlier node, the hash move is set once the list is prepared).
std::vector<Handed> handOut(CVBoard& b, bool byNeed, Move hashMove, Move killer, Counts& counts, int limit) {
    b.list->killer = killer;
    if (byNeed)
        prepareEvasionsByNeed(b);
    else
        b.prepareMoves(false);
    counts = countsOf(*b.list);
    b.list->hashMove = hashMove;
    std::vector<Handed> out;
    for (int i = 0; i < limit; ++i) {
        Score score = 0;
        if (byNeed) completeEvasionsWhenDue(b);
        const Move m = b.getNextMove(score);
        if (!m.isValid()) break;
        out.push_back({m, score});
        b.makeMove(m);
        b.unmakeMove();
    }
    return out;
}

std::vector<std::string> positionsInCheck() {
    std::vector<std::string> fens;
    CVBoard board(WORK_BOARD_PAWN_SUMMARIES);
    auto keep = [&](const std::string& fen) {
        setUpBoard(board, fen);
        if (board.list->inCheck) fens.push_back(fen);
    };
    for (const RefPosition& p : samplePositions(SANITIZED_BUILD ? 1000 : 6000, 2718)) keep(p.fen());
    std::mt19937 rng(2718);
    for (int i = 0; i < (SANITIZED_BUILD ? 2000 : 20000); ++i)
        keep(randomFen(rng, {i % 5, 1 + i % 4, i % 3 == 0 ? "QRBN" : "RRBQ", false}));
    return fens;
}

TEST(EvasionsByNeed, SameCountsAndSameMovesInTheSameOrderAsTheFullList) {
    CVBoard board(WORK_BOARD_PAWN_SUMMARIES);
    int lists = 0, withGoodRun = 0, withWaitingTail = 0;
    for (const std::string& fen : positionsInCheck()) {
        setUpBoard(board, fen);
        Counts fullCounts{}, needCounts{};
        const std::vector<Handed> full = handOut(board, false, NO_MOVE, NO_MOVE, fullCounts, MAX_MOVES);
        ++lists;
        if (fullCounts.good > 0) ++withGoodRun;
        if (fullCounts.good < fullCounts.evasions) ++withWaitingTail;

        // Hash move and killer: none, or any two moves of the list (the last good one and the
        // first after it are where the list is completed).
        std::vector<std::pair<Move, Move>> filters{{NO_MOVE, NO_MOVE}};
        const int n = static_cast<int>(full.size());
        for (int i : {fullCounts.good - 1, fullCounts.good, 0, n - 1})
            if (i >= 0 && i < n) {
                filters.push_back({full[i].move, NO_MOVE});
                filters.push_back({NO_MOVE, full[i].move});
                filters.push_back({full[i].move, full[(i + 1) % n].move});
            }
        for (const auto& [hashMove, killer] : filters) {
            const std::vector<Handed> expected = handOut(board, false, hashMove, killer, fullCounts, MAX_MOVES);
            // The whole list, and lists left after each number of moves (the waiting tail may be
            // completed or not when the node stops).
            for (int limit = 0; limit <= n + 1; ++limit) {
                const std::vector<Handed> got = handOut(board, true, hashMove, killer, needCounts, limit);
                ASSERT_TRUE(needCounts == fullCounts) << fen;
                ASSERT_EQ(got.size(), std::min<size_t>(limit, expected.size())) << fen;
                for (size_t i = 0; i < got.size(); ++i) {
                    ASSERT_EQ(got[i].move, expected[i].move) << fen << " move " << i << ": " << moveText(got[i].move);
                    ASSERT_EQ(got[i].score, expected[i].score) << fen << " move " << i;
                }
            }
        }
    }
    EXPECT_GT(lists, SANITIZED_BUILD ? 300 : 3000);
    EXPECT_GT(withGoodRun, SANITIZED_BUILD ? 30 : 300);
    EXPECT_GT(withWaitingTail, SANITIZED_BUILD ? 300 : 3000);
}

// The quiescence search decides on the captures-only list's counts from the full list: whether
// the captures-only list would hold a good evasion, else a neutral one.
TEST(EvasionsByNeed, TellsWhatTheCapturesOnlyListWouldHold) {
    CVBoard board(WORK_BOARD_PAWN_SUMMARIES);
    int seen[3] = {0, 0, 0};
    for (const std::string& fen : positionsInCheck()) {
        setUpBoard(board, fen);
        board.prepareMoves(true);
        const MoveList& l = *board.list;
        const CaptureEvasions expected = l.goodEvasions > 0      ? CaptureEvasions::GOOD
                                         : l.neutralEvasions > 0 ? CaptureEvasions::NEUTRAL
                                                                 : CaptureEvasions::NONE;
        prepareEvasionsByNeed(board);
        ASSERT_EQ(bestCaptureEvasions(*board.list), expected) << fen;
        ++seen[static_cast<int>(expected)];
    }
    // A neutral capture (an even trade on the checker's square) is the rare case.
    EXPECT_GT(seen[static_cast<int>(CaptureEvasions::NONE)], SANITIZED_BUILD ? 100 : 1000);
    EXPECT_GT(seen[static_cast<int>(CaptureEvasions::NEUTRAL)], SANITIZED_BUILD ? 3 : 40);
    EXPECT_GT(seen[static_cast<int>(CaptureEvasions::GOOD)], SANITIZED_BUILD ? 100 : 1000);
}

// The good run alone is ready at first: the picker stops at its end until the list is completed.
TEST(EvasionsByNeed, OnlyTheGoodRunIsHandedOutBeforeCompletion) {
    CVBoard board(WORK_BOARD_PAWN_SUMMARIES);
    setUpBoard(board, "4k3/8/8/8/8/1Np5/3q4/4K3 w - - 0 1");  // Nxd2 wins the queen; three king steps
    prepareEvasionsByNeed(board);
    EXPECT_EQ(board.list->goodEvasions, 1);
    EXPECT_EQ(board.list->runEnd, 1);
    EXPECT_EQ(moveText(board.getNextMove()), "b3d2");
    EXPECT_FALSE(board.getNextMove().isValid());
    EXPECT_LT(board.list->runEnd, board.list->count);
    // Completed when due, the list goes on after the good run.
    prepareEvasionsByNeed(board);
    completeEvasionsWhenDue(board);
    EXPECT_EQ(board.list->runEnd, 1);
    EXPECT_EQ(moveText(board.getNextMove()), "b3d2");
    int rest = 0;
    for (;;) {
        completeEvasionsWhenDue(board);
        if (!board.getNextMove().isValid()) break;
        ++rest;
    }
    EXPECT_EQ(board.list->runEnd, board.list->count);
    EXPECT_EQ(rest, board.list->evasionCount - 1);
}

}  // namespace
}  // namespace varnek::test
