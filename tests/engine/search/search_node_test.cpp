// Single nodes of the main search: the ply limit, mate scores read back from the table at
// another ply, and when the tablebases are asked and how their answer is moved by the ply.
#include <gtest/gtest.h>

#include <vector>

#include "engine/search/transposition_table.h"
#include "tests/support/position_samples.h"
#include "tests/support/search_setup.h"

namespace varnek::test {
namespace {

// The position after `count` null moves on the engine board (the ply goes up by one each).
void passMoves(CVBoard& b, int count) {
    for (int i = 0; i < count; ++i) b.makeMove(NULL_MOVE);
}
void takeBack(CVBoard& b, int count) {
    for (int i = 0; i < count; ++i) b.unmakeMove();
}

TEST(SearchNode, ANodeAtPly58WithDepthLeftReturnsZero) {
    SearchSetup setup("4k3/8/8/8/8/8/8/3QK3 w - - 0 1");
    Untouched untouched(setup);
    passMoves(setup.board(), 58);
    EXPECT_EQ(setup.searcher().Search(2 * ONE_PLY, -MATE, MATE - 1, 1), 0);
    takeBack(setup.board(), 58);
    EXPECT_EQ(untouched.difference(), "");
    // Two plies earlier the same node still searches and sees the queen.
    passMoves(setup.board(), 56);
    EXPECT_GT(setup.searcher().Search(ONE_PLY, -MATE, MATE - 1, 1), 500);
    takeBack(setup.board(), 56);
}

// An exact mate stored as if at ply 1 is read back at ply 4 three plies nearer the end: 31995
// becomes 31992, and a mated score moves the other way.
TEST(SearchNode, TableMateScoresAreReadRelativeToTheNode) {
    struct Case {
        int stored, expected;
    } cases[] = {{31995, 31992}, {-31995, -31992}, {250, 250}};
    for (const Case& c : cases) {
        SearchSetup setup("4k3/8/8/8/8/8/8/3QK3 w - - 0 1");
        setup.engine->hashMegabytes = 1;
        setup.engine->SetupHashTables();
        CVBoard& b = setup.board();
        passMoves(b, 4);
        TableEntry e{};
        e.keyLow = static_cast<uint32_t>(b.state->hashKey);
        e.keyHigh = static_cast<uint32_t>(b.state->hashKey >> 32);
        e.move = EMPTY_MOVE;
        e.score = static_cast<int16_t>(c.stored);
        e.depth = MATE_ENTRY_DEPTH;
        e.flags = EXACT;
        setup.engine->table->store(e);
        EXPECT_EQ(setup.searcher().Search(3 * ONE_PLY, -MATE, MATE - 1, 1), c.expected) << c.stored;
        takeBack(b, 4);
    }
}

// The probe callback answers "mate in 3 for the side to move" for every position it is asked.
int probes = 0;
int32_t mateInThree(int32_t*, int32_t*, int32_t*, int32_t, int32_t, int32_t* result) {
    ++probes;
    *result = 3;
    return 1;
}

TEST(SearchNode, TablebasesAreAskedFromIterationFourOnAndTheirMatesMoveWithThePly) {
    SearchSetup setup("4k3/8/8/8/8/8/8/3QK3 w - - 0 1");
    setup.engine->callbacks.TBProbeList = mateInThree;
    setup.engine->tablebasePieces = 3;
    setup.attach();
    CVBoard& b = setup.board();
    passMoves(b, 2);

    probes = 0;
    setup.searcher().iterDepth = 3;
    setup.searcher().Search(ONE_PLY, -MATE, MATE - 1, 1);
    EXPECT_EQ(probes, 0) << "no probe before iteration four";

    probes = 0;
    setup.searcher().iterDepth = 4;
    // Mate in 3 moves is 31999 - 6 = 31993 from the tables' view, two plies deeper: 31991.
    EXPECT_EQ(setup.searcher().Search(ONE_PLY, -MATE, MATE - 1, 1), 31991);
    EXPECT_EQ(probes, 1);

    setup.engine->tablebasePieces = 2;  // more men on the board than the tables hold
    setup.attach();
    EXPECT_LT(setup.searcher().Search(ONE_PLY, -MATE, MATE - 1, 1), MATE_BOUND);
    takeBack(b, 2);
}

TEST(SearchNode, TheFiftyMoveRuleHoldsFromTheHundredAndFirstPlyUnlessMated) {
    struct Case {
        const char* fen;
        int clock;
        bool draw;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/3QK3 b - - 0 1", 100, false},
        {"4k3/8/8/8/8/8/8/3QK3 b - - 0 1", 101, true},
        {"4k3/4Q3/4K3/8/8/8/8/8 b - - 0 1", 101, false},  // checkmated: the mate stands
        {"3Qk3/8/8/8/8/8/8/4K3 b - - 0 1", 101, true},   // in check with a way out
    };
    for (const Case& c : cases) {
        SearchSetup setup(c.fen);
        setup.board().state->halfmoveClock = static_cast<uint16_t>(c.clock);
        EXPECT_EQ(setup.searcher().IsDraw(), c.draw) << c.fen << " at " << c.clock;
    }
}

// Nodes join the search path only where their key is read below them (the hash-move search, the
// horizon's quiet checks, the move loop), so every way out of a node must leave the path as it
// found it: horizon nodes, table answers, nodes in check and nodes deep enough for the hash-move
// search, each from the root and from a node two plies in.
TEST(SearchNode, EveryKindOfNodeLeavesTheKeyHistoryAsItFoundIt) {
    const std::vector<RefPosition> positions = samplePositions(SANITIZED_BUILD ? 4 : 16, 23);
    const int depths[] = {0, 64, ONE_PLY, 3 * ONE_PLY, HASH_MOVE_SEARCH_DEPTH};
    int searched = 0;
    for (const RefPosition& p : positions) {
        SearchSetup setup(p.fen());
        setup.engine->hashMegabytes = 1;
        setup.engine->SetupHashTables();
        setup.attach();
        EngineController& e = *setup.engine;
        if (e.keyHistoryCount != 1) continue;
        for (int plies : {0, 2}) {
            if (plies == 2) {
                // Two legal moves in, so that the node has moves behind it on the path.
                CVBoard& b = setup.board();
                b.prepareMoves(false);
                bool made = false;
                for (Move m = b.getNextMove(); m.isValid() && !made; m = b.getNextMove()) {
                    b.makeMove(m);
                    if (b.attacksBy(b.sideToMove)[b.kingSquare[b.opponent]] == 0) {
                        e.keyHistory[e.keyHistoryCount++] = b.state->hashKey;
                        made = true;
                    } else {
                        b.unmakeMove();
                    }
                }
                if (!made) break;
                passMoves(b, 1);
                e.keyHistory[e.keyHistoryCount++] = b.state->hashKey;
            }
            const std::vector<uint64_t> keys(e.keyHistory, e.keyHistory + e.keyHistoryCount);
            for (const int depth : depths) {
                Untouched untouched(setup);
                for (int round = 0; round < 2; ++round) {  // the second round meets the table's entries
                    setup.searcher().Search(depth, -MATE, MATE - 1, 1);
                    EXPECT_EQ(untouched.difference(), "") << p.fen() << " at depth " << depth << ", ply " << plies;
                    EXPECT_EQ(std::vector<uint64_t>(e.keyHistory, e.keyHistory + e.keyHistoryCount), keys)
                        << p.fen() << " at depth " << depth << ", ply " << plies;
                    ++searched;
                }
            }
        }
    }
    // Most positions give both starting plies: ten searches each.
    EXPECT_GT(searched, 5 * static_cast<int>(positions.size()));
}

}  // namespace
}  // namespace varnek::test
