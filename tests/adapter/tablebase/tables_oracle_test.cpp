// Generated tables against an outside oracle (Gaviota's 3-man tables, where installed) and
// against themselves: every value of KQKR follows from the values of its successors.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "adapter/tablebase/probing/tb_probe.h"
#include "tests/adapter/tablebase/test_tables.h"

#ifdef VARNEK_GAVIOTA_TABLES
#include <gtb-probe.h>
#endif

namespace varnek::test {
namespace {
namespace tb = tablebase;

#ifdef VARNEK_GAVIOTA_TABLES
// Gaviota answers in plies for the winner; our values are moves for the side to move.
int gaviotaValue(const tb::Position& p) {
    // The extra entry leaves room for the terminators written after the last man, even when all
    // the men have one colour.
    unsigned wSq[tb::MAX_MEN + 1], bSq[tb::MAX_MEN + 1];
    unsigned char wPc[tb::MAX_MEN + 1], bPc[tb::MAX_MEN + 1];
    int nw = 0, nb = 0;
    // Indexed by p.type, so the order here must match the piece type numbering of tb::Position.
    constexpr unsigned char PIECES[] = {tb_KING, tb_QUEEN, tb_ROOK, tb_BISHOP, tb_KNIGHT, tb_PAWN};
    for (int i = 0; i < p.men; ++i) {
        if (p.colour[i] == tb::WHITE) wSq[nw] = p.square[i], wPc[nw++] = PIECES[p.type[i]];
        else bSq[nb] = p.square[i], bPc[nb++] = PIECES[p.type[i]];
    }
    wSq[nw] = bSq[nb] = tb_NOSQUARE;
    wPc[nw] = bPc[nb] = tb_NOPIECE;
    unsigned info = 0, plies = 0;
    if (!tb_probe_hard(p.side == tb::WHITE ? tb_WHITE_TO_MOVE : tb_BLACK_TO_MOVE, tb_NOSQUARE, tb_NOCASTLE, wSq, bSq,
                       wPc, bPc, &info, &plies))
        return tb::VALUE_NONE;
    if (info == tb_DRAW) return 0;
    // Comparing the two conditions serves both sides: with Black to move and Black mating, false
    // == false gives true.
    const bool moverWins = (info == tb_WMATE) == (p.side == tb::WHITE);
    // Plies become moves, rounded up for a win. A win in 3 plies is 2 moves, so MATE_VALUE - 2; a
    // loss in 4 plies gives 2 - MATE_VALUE, and a side already mated (0 plies) gets -MATE_VALUE.
    return moverWins ? tb::MATE_VALUE - static_cast<int>(plies + 1) / 2 : static_cast<int>(plies / 2) - tb::MATE_VALUE;
}

TEST(TablebaseOracle, ThreeManTablesAgreeWithGaviotaOnEveryLegalPosition) {
    const char* paths[] = {VARNEK_GAVIOTA_TABLES, nullptr};
    const char** list = tbpaths_init();
    list = tbpaths_add(list, paths[0]);
    tb_init(0, tb_CP4, list);
    tbcache_init(4 << 20, 0);
    ASSERT_TRUE(tb_is_initialized());
    tb::initialise(testTableFolder().c_str());
    int mismatches = 0;
    for (const tb::Material& m : tb::allMaterials(3)) {
        // Counted over both sides; the lower bound below keeps a material from passing with few or
        // no positions compared.
        uint64_t compared = 0;
        for (int side = 0; side < 2; ++side)
            for (uint64_t i = 0; i < m.positions(); ++i) {
                const tb::Position p = tb::positionOf(m, i, side);
                if (!tb::isLegalPlacement(p)) continue;
                const int ours = tb::probePosition(p), theirs = gaviotaValue(p);
                ++compared;
                // The right side of && runs only on a difference, so each one is counted but only
                // the first ten are printed.
                if (ours != theirs && ++mismatches <= 10)
                    ADD_FAILURE() << m.name() << " side " << side << " index " << i << ": ours " << ours << ", Gaviota "
                                  << theirs;
            }
        EXPECT_GT(compared, 90000u) << m.name();
    }
    EXPECT_EQ(mismatches, 0);
    // Gaviota is taken down in reverse order of its set-up: the cache, the tables, then the path
    // list tb_init was given.
    tbcache_done();
    tb_done();
    tbpaths_done(list);
    tb::freeAll();
}
#endif

// Each legal position's value is the best of its successors' seen through the move (a mate or
// a stalemate where there is no move); captures leave for the 3-man tables.
TEST(TablebaseOracle, EveryKqkrValueFollowsFromItsSuccessors) {
    std::map<std::string, tb::GeneratedTable> loaded;
    // Taking the rook leaves KQK and taking the queen leaves KRK, so these three tables answer for
    // the successors of a KQKR position.
    for (const char* s : {"KQK", "KRK", "KQKR"}) loaded.emplace(s, loadTestTable(s));
    const tb::TableFinder find = [&](const tb::Material& m) -> const tb::GeneratedTable* {
        const auto it = loaded.find(m.name());
        return it == loaded.end() ? nullptr : &it->second;
    };
    const tb::GeneratedTable& kqkr = loaded.at("KQKR");
#if defined(__SANITIZE_ADDRESS__)
    // The loop starts at index side, so side 0 takes 0, 13, 26 and side 1 takes 1, 14, 27.
    const uint64_t stride = 13;  // the instrumented build checks a sample
#else
    const uint64_t stride = 1;
#endif
    tb::Move moves[tb::MAX_MOVES];
    int mismatches = 0;
    uint64_t wins = 0, losses = 0, draws = 0;
    for (int side = 0; side < 2; ++side)
        for (uint64_t i = side; i < kqkr.material.positions(); i += stride) {
            const tb::Position p = tb::positionOf(kqkr.material, i, side);
            if (!tb::isLegalPlacement(p)) continue;
            const int n = tb::legalMoves(p, moves);
            int expected = tb::inCheck(p) ? -tb::MATE_VALUE : 0;
            if (n > 0) {
                // With moves to play the maximum must start at the bottom: left at 0, a position
                // not in check whose moves all lose would be expected to be a draw.
                expected = -tb::MATE_VALUE;
                for (int k = 0; k < n; ++k)
                    expected = std::max(expected, tb::valueThroughMove(tb::generatedValue(tb::makeMove(p, moves[k]), find)));
            }
            const int stored = kqkr.values[side][i];
            (stored > 0 ? wins : stored < 0 ? losses : draws)++;
            if (stored != expected && ++mismatches <= 10)
                ADD_FAILURE() << "side " << side << " index " << i << ": stored " << stored << ", successors give " << expected;
        }
    EXPECT_EQ(mismatches, 0);
    // The agreement above means little unless the positions visited include wins, losses and
    // draws.
    EXPECT_GT(wins, 0u);
    EXPECT_GT(losses, 0u);
    EXPECT_GT(draws, 0u);
}

}  // namespace
}  // namespace varnek::test
