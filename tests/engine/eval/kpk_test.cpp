// The king-and-pawn table against a retrograde solver: exactly the game it is built for (the
// pawn runs, its king stands still, the lone king may wait), and sound against chess wherever
// no stalemate is involved.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>

#include "engine/board/types.h"
#include "engine/eval/kpk.h"
#include "tests/engine/eval/kpk_solver.h"
#include "tests/support/eval_position.h"

namespace varnek::test {
namespace {

// Solver squares (file * 8 + rank, pawn moving up) on the board of a pawn of either colour.
int boardSquare(int s, int pawnSide) { return makeSquare(s >> 3, pawnSide == WHITE ? (s & 7) : 7 - (s & 7)); }

std::string name(int s) { return {char('a' + (s >> 3)), char('1' + (s & 7))}; }

template <typename Visit>
void forEachLegalPosition(Visit visit) {
    for (int pawn = 0; pawn < 64; ++pawn)
        for (int own = 0; own < 64; ++own)
            for (int lone = 0; lone < 64; ++lone)
                for (bool pawnSideToMove : {true, false})
                    if (KpkSolver::legal(pawn, own, lone, pawnSideToMove)) visit(pawn, own, lone, pawnSideToMove);
}

bool tableWins(int pawn, int own, int lone, bool pawnSideToMove, int pawnSide) {
    const int stm = pawnSideToMove ? pawnSide : pawnSide ^ 1;
    return probeKpk(stm, pawnSide, boardSquare(lone, pawnSide), boardSquare(pawn, pawnSide),
                    boardSquare(own, pawnSide));
}

std::string describe(int pawn, int own, int lone, bool pawnSideToMove) {
    std::ostringstream out;
    out << "P" << name(pawn) << " K" << name(own) << " k" << name(lone)
        << (pawnSideToMove ? " pawn side" : " lone king") << " to move; ";
    return out.str();
}

TEST(KpkTable, DecidesEveryPositionLikeTheRunningPawnGame) {
    ensureKpkTable();
    const KpkSolver asBuilt(KpkRules::table());
    int differing = 0, wins = 0;
    std::string examples;
    forEachLegalPosition([&](int pawn, int own, int lone, bool pawnSideToMove) {
        const bool expected = asBuilt.won(pawn, own, lone, pawnSideToMove);
        wins += expected;
        for (int pawnSide : {WHITE, BLACK})
            if (tableWins(pawn, own, lone, pawnSideToMove, pawnSide) != expected && ++differing <= 5)
                examples += describe(pawn, own, lone, pawnSideToMove) + (pawnSide == WHITE ? "(White) " : "(Black) ");
    });
    EXPECT_EQ(differing, 0) << examples;
    EXPECT_GT(wins, 0);
}

// The table gives the pawn's side fewer means than chess (no king moves, no single step from
// the start square) and the lone king more (it may wait), so its wins are chess wins, except
// where a stalemated lone king counts as waiting.
TEST(KpkTable, EveryWinWithoutStalemateIsAChessWin) {
    ensureKpkTable();
    const KpkSolver chess(KpkRules::chess());
    KpkRules noStalemateRules = KpkRules::table();
    noStalemateRules.stalemateWaits = false;
    const KpkSolver noStalemate(noStalemateRules);

    int positions = 0, unsound = 0, tableOnly = 0, tableOnlyByStalemate = 0, chessOnly = 0;
    std::string examples;
    forEachLegalPosition([&](int pawn, int own, int lone, bool pawnSideToMove) {
        ++positions;
        const bool table = tableWins(pawn, own, lone, pawnSideToMove, WHITE);
        const bool truth = chess.won(pawn, own, lone, pawnSideToMove);
        if (noStalemate.won(pawn, own, lone, pawnSideToMove) && !truth && ++unsound <= 5)
            examples += describe(pawn, own, lone, pawnSideToMove);
        if (table && !truth) {
            ++tableOnly;
            tableOnlyByStalemate += !noStalemate.won(pawn, own, lone, pawnSideToMove);
        }
        chessOnly += !table && truth;
    });
    EXPECT_EQ(unsound, 0) << examples;
    EXPECT_EQ(tableOnly, tableOnlyByStalemate);
    std::cout << positions << " legal positions; table wins that are chess draws: " << tableOnly
              << " (stalemate: " << tableOnlyByStalemate << "); chess wins the table does not see: " << chessOnly
              << "\n";
}

// Known positions through the probe, both colours.
TEST(KpkTable, KnownPositions) {
    ensureKpkTable();
    struct Case {
        const char* what;
        int stm, pawnSide;
        const char *lone, *pawn, *own;
        bool won;
    } cases[] = {
        {"outside the square, defender to move", BLACK, WHITE, "h5", "a5", "e1", true},
        {"inside the square, defender to move", BLACK, WHITE, "e5", "a4", "h1", false},
        {"inside the square after the push", WHITE, WHITE, "e5", "a4", "h1", false},
        {"the double step leaves the square", WHITE, WHITE, "h5", "b2", "h1", true},
        {"the pawn is taken", BLACK, WHITE, "d5", "d4", "h1", false},
        {"a stalemated lone king counts as waiting", BLACK, WHITE, "a8", "b6", "c7", true},
        {"the lone king must give way but may wait", BLACK, WHITE, "a3", "b3", "c3", false},
        {"Black pawn, mirror of the first", WHITE, BLACK, "h4", "a4", "e8", true},
        {"Black pawn taken", WHITE, BLACK, "d4", "d5", "h8", false},
        {"own king in front: the table needs the pawn to run", WHITE, WHITE, "e8", "e5", "e6", false},
    };
    const auto sq = [](const char* t) { return makeSquare(t[0] - 'a', t[1] - '1'); };
    for (const Case& c : cases)
        EXPECT_EQ(probeKpk(c.stm, c.pawnSide, sq(c.lone), sq(c.pawn), sq(c.own)), c.won) << c.what;
}

}  // namespace
}  // namespace varnek::test
