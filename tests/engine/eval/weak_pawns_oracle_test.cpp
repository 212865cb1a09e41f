// The pawn record finds weak and immobile pawns with whole-board set operations; here each rule
// is asked again pawn by pawn, square by square, on positions with many pawns in contact.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/eval/piece_tables.h"
#include "tests/support/eval_position.h"
#include "tests/support/random_fen.h"

namespace varnek::test {
namespace {

// The pawns as seen from one side: offsets are (files to the right, ranks forward).
struct SlowPawnView {
    // The view only refers to the board, so it must not outlive it and sees any later change to
    // the position.
    const CVBoard& board;
    int colour;

    // Only the rank offset turns round for Black; files keep their direction. From a Black pawn on
    // e5, (-1, 1) is d4. Squares off the board answer false before makeSquare is reached, so a
    // missing file beside the a- or h-pawn behaves like an empty one.
    bool holds(int s, int df, int dr, int code) const {
        const int f = fileOf(s) + df, r = rankOf(s) + (colour == WHITE ? dr : -dr);
        return f >= 0 && f < 8 && r >= 0 && r < 8 && board.pieceAt[makeSquare(f, r)] == code;
    }
    bool own(int s, int df, int dr) const { return holds(s, df, dr, colour == WHITE ? WP : BP); }
    bool enemy(int s, int df, int dr) const { return holds(s, df, dr, colour == WHITE ? BP : WP); }
    bool anyPawn(int s, int df, int dr) const { return own(s, df, dr) || enemy(s, df, dr); }
};

// Asks about the square beside and one rank behind s, where a helper would land. With s on e4 and
// side -1 that is d3: a Black pawn on c4 takes there unless c2 or e2 guards it. The other
// capturing square would be s itself, so it needs no test.
bool advanceWouldBeTaken(const SlowPawnView& v, int s, int side) {
    return v.enemy(s, 2 * side, 0) && !v.own(s, 2 * side, -2) && !v.own(s, 0, -2);
}

// Each rule is sufficient alone, so the first that holds returns false and a pawn that reaches the
// end is weak. Only pawns are looked at; a piece standing in the way blocks no step.
bool slowIsWeak(const SlowPawnView& v, int s) {
    const int rank = v.colour == WHITE ? rankOf(s) : 7 - rankOf(s);
    if (v.own(s, -1, -1) || v.own(s, 1, -1) || v.own(s, -1, 0) || v.own(s, 1, 0)) return false;
    for (int side : {-1, 1}) {
        if (v.own(s, side, -2) && !v.enemy(s, side, -1) && !advanceWouldBeTaken(v, s, side)) return false;
        // On the fifth rank a helper three ranks behind stands on its second rank and may
        // double-step. For e5 and d2, neither d3 nor d4 may hold an enemy pawn.
        if (rank == 4 && v.own(s, side, -3) && !v.enemy(s, side, -1) && !v.enemy(s, side, -2)) {
            // An enemy pawn on c4 or e4 could take d2-d4 en passant on d3, so c2 or e2 must guard
            // that square. The ordinary capture on d4 is asked about only when no en passant
            // capture is possible.
            if (v.enemy(s, 2 * side, -1) || v.enemy(s, 0, -1)) {
                if (v.own(s, 2 * side, -3) || v.own(s, 0, -3)) return false;
            } else if (!advanceWouldBeTaken(v, s, side)) {
                return false;
            }
        }
    }
    // The pawn may step up beside a neighbour: e4 goes to e5 next to d5, unless an enemy pawn on
    // d6 or f6 guards e5.
    if (!v.anyPawn(s, 0, 1) && (v.own(s, -1, 1) || v.own(s, 1, 1)) && !v.enemy(s, -1, 2) && !v.enemy(s, 1, 2))
        return false;
    // The double step needs both squares ahead free of pawns. For d2 beside e4, enemy pawns on c4
    // or e4 could take en passant, and those on c5 or e5 could take on d4.
    if (rank == 1 && !v.anyPawn(s, 0, 1) && !v.anyPawn(s, 0, 2) && (v.own(s, -1, 2) || v.own(s, 1, 2)) &&
        !v.enemy(s, -1, 2) && !v.enemy(s, 1, 2) && !v.enemy(s, -1, 3) && !v.enemy(s, 1, 3))
        return false;
    return true;
}

struct SlowAnswer {
    uint64_t weak = 0;
    // It starts true, so a colour with no pawns stays immobile, as the pawn record also reports.
    bool immobile = true;
};

SlowAnswer slowPawns(const CVBoard& b, int colour) {
    const SlowPawnView v{b, colour};
    SlowAnswer a;
    for (int s = 0; s < 128; ++s) {
        // onBoard comes first because half of the 128 indexes are no squares; neither the piece
        // lookup nor squareBit may be asked about those.
        if (!onBoard(s) || b.pieceAt[s] != (colour == WHITE ? WP : BP)) continue;
        if (slowIsWeak(v, s)) a.weak |= squareBit[s];
        // Only an enemy pawn directly ahead blocks, and a capture frees even a blocked pawn. One
        // mobile pawn settles it for the whole colour.
        if (!v.enemy(s, 0, 1) || v.enemy(s, -1, 1) || v.enemy(s, 1, 1)) a.immobile = false;
    }
    return a;
}

std::vector<std::string> positions() {
    // The fixed seed repeats the same sequence, so a position that fails comes up again on the
    // next run.
    std::mt19937 rng(2718);
    std::vector<std::string> fens;
    appendRandomGamePositions(rng, 40, 120, fens);
    RandomMaterial crowded;
    crowded.maxPawns = 8;
    // Few pieces and up to eight pawns a side put the pawns in contact often, which the rules
    // about captures and blocked steps need.
    crowded.maxPieces = 1;
    for (int i = 0; i < 4000; ++i) fens.push_back(randomFen(rng, crowded));
    return fens;
}

TEST(WeakPawnsOracle, SetOperationsAgreeWithThePawnByPawnRules) {
    EvalPosition pos;
    for (const std::string& fen : positions()) {
        pos.set(fen);
        const PawnInfo p = pos.pawnInfo();
        const SlowAnswer white = slowPawns(pos.board, WHITE), black = slowPawns(pos.board, BLACK);
        ASSERT_EQ(p.weakW, white.weak) << fen;
        ASSERT_EQ(p.weakB, black.weak) << fen;
        ASSERT_EQ((p.flags & PAWN_FLAG_WHITE_IMMOBILE) != 0, white.immobile) << fen;
        ASSERT_EQ((p.flags & PAWN_FLAG_BLACK_IMMOBILE) != 0, black.immobile) << fen;
    }
}

// Each pass clears the lowest set bit, so the loop runs once per attacker in the mask and an empty
// mask gives 0.
int bits16(uint16_t mask) {
    int n = 0;
    for (; mask; mask &= mask - 1) ++n;
    return n;
}

// The weak-pawn term of one colour, pawn by pawn: how outnumbered each weak pawn is, and more
// when its file holds no enemy pawn, the square in front is a hole an enemy pawn guards, and
// again when enemy rooks or queens attack it.
int slowWeakPawnsOf(const Evaluator& e, int colour, int& exposedPawns) {
    // The weak pawns and holes come from the engine's own record, so this checks the penalties
    // alone. exposedPawns is added to and never reset here; the caller sets it to zero.
    const CVBoard& b = *e.board;
    const uint8_t pawn = colour == WHITE ? WP : BP, enemyPawn = colour == WHITE ? BP : WP;
    const uint8_t enemyRook = colour == WHITE ? BR : WR, enemyQueen = colour == WHITE ? BQ : WQ;
    const uint16_t enemyHeavy = b.typeMask[enemyRook] | b.typeMask[enemyQueen];
    const uint16_t* own = colour == WHITE ? b.whiteAttacks : b.blackAttacks;
    const uint16_t* enemy = colour == WHITE ? b.blackAttacks : b.whiteAttacks;
    const uint64_t weak = colour == WHITE ? e.pawns.weakW : e.pawns.weakB;
    const uint64_t holes = colour == WHITE ? e.pawns.holesW() : e.pawns.holesB();
    const int forward = colour == WHITE ? 1 : -1;
    int sum = 0;
    for (int s = 0; s < 128; ++s) {
        if (!onBoard(s) || b.pieceAt[s] != pawn || !(weak & squareBit[s])) continue;
        // The argument is attackers minus defenders, 1 for two against one, and it falls below
        // zero when the pawn is well defended.
        int v = -piece_terms::weakPawnPenalty(bits16(enemy[s]) - bits16(own[s]));
        bool enemyOnFile = false;
        for (int rank = 0; rank < 8; ++rank) enemyOnFile |= b.pieceAt[makeSquare(fileOf(s), rank)] == enemyPawn;
        const int front = s + forward;
        bool guarded = false;
        for (int side : {-1, 1}) {
            // Enemy pawns two ranks ahead on the neighbour files attack the square in front: for a
            // White pawn on e3 they stand on d5 or f5 and guard e4.
            const int file = fileOf(s) + side, rank = rankOf(s) + 2 * forward;
            if (file >= 0 && file < 8 && rank >= 0 && rank < 8) guarded |= b.pieceAt[makeSquare(file, rank)] == enemyPawn;
        }
        if (!enemyOnFile && (holes & squareBit[front]) && guarded) {
            ++exposedPawns;
            // With two enemy rooks on the board this takes 7 + 4 = 11; if one of them attacks the
            // pawn from the square directly in front, another 15 goes, 26 in all.
            v -= 7 + 2 * bits16(enemyHeavy);
            if (enemy[s] & enemyHeavy) v -= b.pieceAt[front] == enemyRook ? 15 : 7;
        }
        sum += v;
    }
    return sum;
}

TEST(WeakPawnsOracle, TermAgreesWithThePawnByPawnPenalties) {
    std::mt19937 rng(1618);
    std::vector<std::string> fens = positions();
    RandomMaterial heavy;  // rooks and queens that can attack the weak pawns
    heavy.maxPawns = 7;
    heavy.maxPieces = 3;
    heavy.pieceKinds = "RRQN";
    for (int i = 0; i < 4000; ++i) fens.push_back(randomFen(rng, heavy));
    EvalPosition pos;
    int exposed = 0;
    for (const std::string& fen : fens) {
        Evaluator& e = pos.setForTerms(fen);
        const int white = slowWeakPawnsOf(e, WHITE, exposed), black = slowWeakPawnsOf(e, BLACK, exposed);
        // Both sums are penalties from their own side's view, so Black's is subtracted to give the
        // term as White sees it.
        ASSERT_EQ(e.evalWeakPawns(), white - black) << fen;
    }
    EXPECT_GT(exposed, 100);  // the rule for a guarded hole in front was tried
}

}  // namespace
}  // namespace varnek::test
