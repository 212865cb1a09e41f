// King safety reads the masks around each king a file at a time and visits only the attacked
// squares, and looks in front of the king only where no own pawn stands; here the whole term is
// computed again square by square around both kings, with the king-pawn record and the heavy
// pieces' pressure as evaluate prepares them.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/eval/piece_tables.h"
#include "tests/support/eval_position.h"
#include "tests/support/random_fen.h"

namespace varnek::test {
namespace {

int bits(uint16_t mask) {
    int n = 0;
    for (; mask; mask &= mask - 1) ++n;
    return n;
}

const uint16_t* masksOf(const CVBoard& b, int colour) { return colour == WHITE ? b.whiteAttacks : b.blackAttacks; }

// Squares in front of the king (its file and the two beside it) that no own pawn or bishop holds
// and no own bishop watches.
int slowFrontCover(const CVBoard& b, int colour) {
    const int k = b.kingSquare[colour];
    const int rank = rankOf(k) + (colour == WHITE ? 1 : -1);
    const uint8_t pawn = colour == WHITE ? WP : BP, bishop = colour == WHITE ? WB : BB;
    int cover = 0;
    for (int file = fileOf(k) - 1; file <= fileOf(k) + 1; ++file) {
        if (file < 0 || file > 7 || rank < 0 || rank > 7) continue;
        const int t = makeSquare(file, rank);
        const bool covered = b.pieceAt[t] == pawn || b.pieceAt[t] == bishop || (masksOf(b, colour)[t] & b.typeMask[bishop]);
        if (!covered) cover -= 5;
    }
    return cover;
}

// Around the king: every square the enemy attacks at least as often as it is defended (the
// king not counted among the defenders).
void slowZone(const CVBoard& b, int colour, int& attackers, int& defenders) {
    attackers = defenders = 0;
    const int k = b.kingSquare[colour];
    for (int file = fileOf(k) - 1; file <= fileOf(k) + 1; ++file)
        for (int rank = rankOf(k) - 1; rank <= rankOf(k) + 1; ++rank) {
            if (file < 0 || file > 7 || rank < 0 || rank > 7) continue;
            const int t = makeSquare(file, rank);
            if (t == k) continue;
            const int a = bits(masksOf(b, colour ^ 1)[t]), d = bits(masksOf(b, colour)[t]);
            if (a > 0 && d <= a) {
                attackers += a;
                defenders += d - 1;
            }
        }
}

int slowShelterShare(int shelter, int pressure) { return pressure == 0 ? shelter / 3 : pressure <= 3 ? shelter / 2 : shelter; }

int slowKingSafety(const Evaluator& e) {
    const CVBoard& b = *e.board;
    int s = slowFrontCover(b, WHITE) - slowFrontCover(b, BLACK);
    int wa, wd, ba, bd;
    slowZone(b, WHITE, wa, wd);
    slowZone(b, BLACK, ba, bd);
    const int onWhite = wa + e.kingAttack[BLACK] - wd, onBlack = ba + e.kingAttack[WHITE] - bd;
    // The term reads its penalty table without a clamp below 0.
    EXPECT_GE(onWhite, 0);
    EXPECT_GE(onBlack, 0);
    const int rights = b.state->castleRights;
    if (!(rights & (WHITE_KINGSIDE | WHITE_QUEENSIDE))) s += slowShelterShare(e.kingPawns.shelterW, onWhite);
    if (!(rights & (BLACK_KINGSIDE | BLACK_QUEENSIDE))) s += slowShelterShare(e.kingPawns.shelterB, onBlack);
    return static_cast<int16_t>(e.material.materialPhase * s / 16 - piece_terms::kingAttackPenalty(onWhite) +
                                piece_terms::kingAttackPenalty(onBlack));
}

// The king's free squares: on the board, empty and not attacked by the enemy; 3 or more count
// as 3 for the penalty.
int slowFreedomPenalty(const CVBoard& b, int colour) {
    const int k = b.kingSquare[colour];
    int free = 0;
    for (int file = fileOf(k) - 1; file <= fileOf(k) + 1; ++file)
        for (int rank = rankOf(k) - 1; rank <= rankOf(k) + 1; ++rank) {
            if (file < 0 || file > 7 || rank < 0 || rank > 7) continue;
            const int t = makeSquare(file, rank);
            if (t != k && b.pieceAt[t] == EMPTY && masksOf(b, colour ^ 1)[t] == 0) ++free;
        }
    constexpr int penalty[4] = {80, 40, 20, 0};
    return penalty[free > 3 ? 3 : free];
}

std::vector<std::string> positions() {
    std::mt19937 rng(4242);
    std::vector<std::string> fens;
    appendRandomGamePositions(rng, 30, 120, fens);
    RandomMaterial heavy;
    heavy.maxPawns = 6;
    heavy.maxPieces = 5;
    for (int i = 0; i < 4000; ++i) fens.push_back(randomFen(rng, heavy));
    return fens;
}

TEST(KingSafetyOracle, AttackedWindowsAgreeWithTheSquareBySquareZone) {
    EvalPosition pos;
    for (const std::string& fen : positions()) {
        Evaluator& e = pos.setForTerms(fen);
        e.kingAttack[WHITE] = e.kingAttack[BLACK] = 0;
        e.evalRooks();
        e.evalQueens();
        ASSERT_EQ(e.evalKingSafety(), slowKingSafety(e)) << fen;
    }
}

// Kings in corners, on edges and hemmed in by their own men, in endings with few pieces too.
TEST(KingSafetyOracle, KingMobilityAgreesWithTheSquareBySquareCount) {
    std::mt19937 rng(5151);
    std::vector<std::string> fens = positions();
    RandomMaterial endings;
    endings.maxPawns = 4;
    endings.maxPieces = 3;
    for (int i = 0; i < 4000; ++i) fens.push_back(randomFen(rng, endings));
    EvalPosition pos;
    int cornered = 0;
    for (const std::string& fen : fens) {
        Evaluator& e = pos.setForTerms(fen);
        ASSERT_EQ(e.evalKingMobility(), slowFreedomPenalty(*e.board, BLACK) - slowFreedomPenalty(*e.board, WHITE)) << fen;
        for (int colour : {WHITE, BLACK}) {
            const int k = e.board->kingSquare[colour];
            cornered += fileOf(k) % 7 == 0 && rankOf(k) % 7 == 0;
        }
    }
    EXPECT_GT(cornered, 50);  // the squares beyond the edges were tried
}

}  // namespace
}  // namespace varnek::test
