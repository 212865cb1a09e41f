// The node extension's quick screen of the quieter threats must never hide a rule that applies:
// after every legal move (and the null move) of long seeded walks, the screened extension the
// search uses must equal the one found by trying every rule in turn. The walks prefer moves
// that are extended, so that every rule gets its turn.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/search/node_extension.h"
#include "tests/support/position_samples.h"
#include "tests/support/random_fen.h"

namespace varnek::test {
namespace {

bool movedIntoCheck(const CVBoard& b) { return b.attacksBy(b.sideToMove)[b.kingSquare[b.opponent]] != 0; }

std::vector<Move> legalMoves(CVBoard& b) {
    std::vector<Move> pseudo, legal;
    b.prepareMoves(false);
    for (Move m = b.getNextMove(); m.isValid(); m = b.getNextMove()) pseudo.push_back(m);
    for (Move m : pseudo) {
        b.makeMove(m);
        if (!movedIntoCheck(b)) legal.push_back(m);
        b.unmakeMove();
    }
    return legal;
}

struct Tally {
    long compared = 0;
    std::set<int> values;  // the distinct extensions met
};

// The node the move leads to, as the search enters it: in check, the evasions prepared first.
// Answers the extension of every rule.
int compareAfter(CVBoard& b, Move m, Tally& tally, const std::string& where) {
    b.makeMove(m);
    if (b.list->inCheck) b.prepareMoves(false);
    const int everyRule = nodeExtensionByEveryRule(b);
    const int screened = nodeExtension(b);
    b.unmakeMove();
    ++tally.compared;
    tally.values.insert(everyRule);
    EXPECT_EQ(screened, everyRule) << where << " ply " << b.ply << " after " << int(m.from) << "-" << int(m.to);
    return everyRule;
}

void walk(const std::string& fen, std::mt19937& rng, Tally& tally) {
    CVBoard b;
    setUpBoard(b, fen);
    for (int ply = 0; ply < 54; ++ply) {
        const std::vector<Move> moves = legalMoves(b);
        if (moves.empty()) return;
        std::vector<Move> extended;
        for (Move m : moves)
            if (compareAfter(b, m, tally, fen) != 0) extended.push_back(m);
        if (!b.list->inCheck && ply > 0) compareAfter(b, NULL_MOVE, tally, fen + " (null move)");
        if (::testing::Test::HasFailure()) return;
        const bool preferExtended = !extended.empty() && rng() % 3 != 0;
        const Move next = preferExtended ? extended[rng() % extended.size()] : moves[rng() % moves.size()];
        b.makeMove(next);
    }
}

TEST(NodeExtension, ScreenedExtensionEqualsEveryRuleTried) {
    std::mt19937 rng(41);
    std::vector<std::string> fens(richStartingPoints, richStartingPoints + RICH_STARTING_POINTS);
    appendRandomGamePositions(rng, 6, 30, fens);
    for (int i = 0; i < 120; ++i) fens.push_back(randomFen(rng, {6, 4, "QQRBN", i % 2 == 0}));
    Tally tally;
    for (const std::string& fen : fens) {
        walk(fen, rng, tally);
        if (HasFailure()) return;
    }
    EXPECT_GT(tally.compared, 100000);
    // Checks, pawn endings and every quieter threat show up among the values met.
    for (int value : {56, 64, 80, 96, 128, 256}) EXPECT_TRUE(tally.values.count(value)) << value;
}

}  // namespace
}  // namespace varnek::test
