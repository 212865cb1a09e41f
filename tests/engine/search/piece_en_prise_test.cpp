// The search's test for a piece of the side to move that hangs, against the plain walk it stands
// for: the pieces from the most valuable down, each one's exchange played out, over positions
// from games and scattered material and a spread of margins.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/support/position_samples.h"
#include "tests/support/random_fen.h"
#include "tests/support/search_setup.h"

namespace varnek::test {
namespace {

bool slowPieceEnPrise(const CVBoard& b, int margin) {
    for (const PieceEntry* e = b.kingEntry[b.sideToMove]->prev; e; e = e->prev) {
        if (typeOf(e->code) == PAWN || pieceValue(e->code) <= margin) return false;
        if (-b.seeOfSquare(e->square) > margin) return true;
    }
    return false;
}

TEST(PieceEnPrise, AgreesWithTheExchangeOfEveryPieceInTurn) {
    std::vector<std::string> fens;
    for (const RefPosition& p : samplePositions(SANITIZED_BUILD ? 200 : 1500, 977)) fens.push_back(p.fen());
    std::mt19937 rng(977);
    for (int i = 0; i < (SANITIZED_BUILD ? 200 : 1500); ++i)
        fens.push_back(randomFen(rng, {i % 6, 2 + i % 4, "QRRBBNN", false}));
    SearchSetup setup;
    int compared = 0, enPrise = 0;
    for (const std::string& fen : fens) {
        setup.set(fen);
        const CVBoard& b = setup.board();
        for (int margin : {-60, -1, 0, 1, 50, 150, 330, 500, 1000}) {
            const bool expected = slowPieceEnPrise(b, margin);
            ASSERT_EQ(setup.searcher().PieceEnPrise(margin), expected) << fen << " margin " << margin;
            ++compared;
            if (expected && margin >= 0) ++enPrise;
        }
    }
    EXPECT_GT(compared, SANITIZED_BUILD ? 3000 : 25000);
    EXPECT_GT(enPrise, SANITIZED_BUILD ? 100 : 1000);
}

}  // namespace
}  // namespace varnek::test
