// The history picks among the quiet moves, against a slow restatement of the rule: up to five
// picks, each taking the move with the largest counter (the first one on a tie) and swapping it
// with the move at the front of what is left; the picks stop early at a counter of 0, and the
// rest goes out in list order. The generation order comes from a drain with an empty history,
// where the first pick already finds 0. Counters above 2^31 are included: they are unsigned.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/board/move_text.h"
#include "engine/board/side.h"
#include "tests/support/position_samples.h"

namespace varnek::test {
namespace {

std::vector<Move> drainQuiets(CVBoard& b) {
    b.list->killer = NO_MOVE;
    b.prepareMoves(false);
    std::vector<Move> out;
    for (Move m = b.getNextMove(); onBoard(m.from); m = b.getNextMove())
        if (!(m.flags & (CAPTURE | PROMOTION | EN_PASSANT))) out.push_back(m);
    return out;
}

std::vector<Move> expectedPicks(std::vector<Move> moves, const uint32_t* history) {
    auto key = [&](Move m) { return history[historyIndex(m.from, m.to, m.piece)]; };
    for (size_t first = 0, picks = 5; picks > 0 && first < moves.size(); ++first, --picks) {
        size_t best = first;
        for (size_t i = first + 1; i < moves.size(); ++i)
            if (key(moves[i]) > key(moves[best])) best = i;
        std::swap(moves[first], moves[best]);
        if (key(moves[first]) == 0) break;
    }
    return moves;
}

std::string texts(const std::vector<Move>& moves) {
    std::string s;
    for (Move m : moves) s += moveText(m) + " ";
    return s;
}

TEST(QuietPicks, LargestCounterFirstTheEarliestOnATie) {
    CVBoard board;
    std::mt19937 rng(4242);
    int tested = 0;
    for (const RefPosition& p : samplePositions(SANITIZED_BUILD ? 100 : 400, 99)) {
        setUpBoard(board, p);
        if (board.list->inCheck) continue;
        board.clearTables();
        const std::vector<Move> generated = drainQuiets(board);
        if (generated.size() < 2) continue;
        // Few distinct values, so that ties are common; some with the top bit set.
        for (int round = 0; round < 4; ++round) {
            board.clearTables();
            const uint32_t values[] = {0, 1, 7, 0x7fffffffu, 0x80000000u, 0xfffffff0u};
            for (Move m : generated)
                if (rng() % 3 != 0) board.history[historyIndex(m.from, m.to, m.piece)] = values[rng() % 6];
            const std::vector<Move> want = expectedPicks(generated, board.history);
            ASSERT_EQ(texts(drainQuiets(board)), texts(want)) << p.fen() << " round " << round;
            ++tested;
        }
    }
    EXPECT_GT(tested, 0);
}

}  // namespace
}  // namespace varnek::test
