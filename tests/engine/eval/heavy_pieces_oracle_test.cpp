// The rooks and queens are walked together, down from each king's end of the list. Here both
// terms are computed again from a forward walk over the whole list, square by square, and both
// the combined walk and the separate rook and queen terms must agree with it.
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

// Ranks count from the colour's own side, 0 to 7, so a larger value means further forward for
// both: rank index 6 is 6 for White and 1 for Black.
int rel(int sq, int colour) { return colour == WHITE ? rankOf(sq) : 7 - rankOf(sq); }

bool pawnOnFile(const CVBoard& b, int colour, int file) {
    return b.list->pawnSummary.pawnBits[colour] & fileBits[file];
}

// The units a heavy piece on s brings to bear on the enemy king's rank; `later` holds its slot
// and those of the pieces of its kind after it in list order, `direct` what a piece that reaches
// the king's rank itself is worth.
int slowKingFileUnits(const CVBoard& b, int colour, int s, uint16_t later, int direct) {
    const int enemyKing = b.kingSquare[colour ^ 1];
    const int f = fileOf(s);
    if (f < fileOf(enemyKing) - 1 || f > fileOf(enemyKing) + 1) return 0;
    const PawnFileSummary& ps = b.list->pawnSummary;
    if (pawnOnFile(b, colour, f) && rel(s, colour) <= rel(ps.mostAdvanced[colour][f], colour)) return 0;
    // Seen from this side, the enemy's rearmost pawn is the furthest one up the file, so passing
    // this test means no enemy pawn is left ahead.
    if (pawnOnFile(b, colour ^ 1, f) && rel(s, colour) <= rel(ps.rearmost[colour ^ 1][f], colour)) return 0;
    const int target = makeSquare(f, rankOf(enemyKing));
    const uint16_t* own = b.attacksBy(colour);
    const uint16_t* enemy = b.attacksBy(colour ^ 1);
    // When this piece or a later one already attacks the target, the count of attackers decides
    // and the file is not walked: two against one give direct, one against one gives 0.
    if (own[target] & later) return bits(own[target]) > bits(enemy[target]) ? direct : 0;
    const int forward = colour == WHITE ? 1 : -1;
    int units = 0;
    for (int sq = s + forward; onBoard(sq); sq += forward) {
        // Tested before the square's contents, so the target counts as reached even when the enemy
        // king or another piece stands on it. One own rook passed on the way makes it 1 + direct.
        if (sq == target) return units + direct;
        const int code = b.pieceAt[sq];
        if (code == EMPTY) continue;
        if (colourOf(code) != colour) break;
        if (typeOf(code) == QUEEN || typeOf(code) == ROOK) ++units;
    }
    return units;
}

std::vector<const PieceEntry*> piecesOf(const CVBoard& b, int colour, int code) {
    std::vector<const PieceEntry*> found;
    for (const PieceEntry* e = b.firstPiece[colour]; e; e = e->next)
        if (e->code == code) found.push_back(e);
    return found;
}

uint16_t slotsFrom(const CVBoard& b, const std::vector<const PieceEntry*>& pieces, size_t first) {
    uint16_t slots = 0;
    for (size_t j = first; j < pieces.size(); ++j) slots |= CVBoard::slotBit(b.slotOf(pieces[j]));
    return slots;
}

struct HeavyTerms {
    int rooks = 0;  // the rooks' score from the colour's view
    int units = 0;  // king attack units of rooks and queens
};

HeavyTerms slowHeavyTerms(const Evaluator& e, int colour) {
    const CVBoard& b = *e.board;
    const PawnFileSummary& ps = b.list->pawnSummary;
    const uint8_t pawn = colour == WHITE ? WP : BP;
    const int forward = colour == WHITE ? 1 : -1;
    const uint16_t* own = b.attacksBy(colour);
    const int scale = piece_terms::materialScale[e.material.pieceUnits[colour]];
    const uint64_t ownPassed = colour == WHITE ? e.pawns.passedW : e.pawns.passedB;
    const uint64_t enemyPassed = colour == WHITE ? e.pawns.passedB : e.pawns.passedW;
    HeavyTerms t;

    const std::vector<const PieceEntry*> queens = piecesOf(b, colour, colour == WHITE ? WQ : BQ);
    for (size_t i = 0; i < queens.size(); ++i)
        t.units += slowKingFileUnits(b, colour, queens[i]->square, slotsFrom(b, queens, i), 2);

    const std::vector<const PieceEntry*> rooks = piecesOf(b, colour, colour == WHITE ? WR : BR);
    for (size_t i = 0; i < rooks.size(); ++i) {
        const int s = rooks[i]->square, f = fileOf(s), r = rel(s, colour);
        const uint16_t later = slotsFrom(b, rooks, i);
        t.rooks += squareValue(piece_terms::rookSquareValue, relativeSquare(s, colour));
        // The pair is credited once, at the later rook: two rooks guarding each other earn 10 in
        // total, because i = 0 is skipped.
        if (i > 0 && (own[rooks[i - 1]->square] & later)) t.rooks += 10;
        if (!pawnOnFile(b, colour, f)) {
            t.rooks += pawnOnFile(b, colour ^ 1, f) ? 8 : 20;
        } else if ((f == 0 || f == 7) && b.pieceAt[makeSquare(f == 0 ? 1 : 6, rankOf(s))] == pawn) {
            // A White rook on h2 beside a g2 pawn loses 50 with its own pawn on h3 and 25 with it
            // on h4; once ahead of its file's front pawn it loses nothing.
            if (b.pieceAt[s + forward] == pawn)
                t.rooks -= 50;
            else if (r < rel(ps.mostAdvanced[colour][f], colour))
                t.rooks -= 25;
        }
        t.units += slowKingFileUnits(b, colour, s, later, 1);
        if (r == 6) t.rooks += rel(b.kingSquare[colour ^ 1], colour) >= 6 ? 3 * scale : 10;
        if (e.material.materialPhase < 6) {
            // Read for every file but used only after pawnOnFile confirms a pawn there, so that
            // test has to stay first in the condition.
            const int ownFront = ps.mostAdvanced[colour][f];
            if (pawnOnFile(b, colour, f) && (ownPassed & squareBit[ownFront]) && r < rel(ownFront, colour) &&
                (own[ownFront] & later))
                t.rooks += 2 * scale;
            // Enemy pawns advance toward this side, so standing behind one means a higher relative
            // rank: a White rook on a8 is behind a Black passed pawn on a4, 7 against 3.
            const int enemyFront = ps.mostAdvanced[colour ^ 1][f];
            if (pawnOnFile(b, colour ^ 1, f) && (enemyPassed & squareBit[enemyFront]) && r > rel(enemyFront, colour) &&
                (own[enemyFront] & later))
                t.rooks += 3 * scale;
        }
    }
    return t;
}

// The seed is fixed and one generator feeds all three groups in turn, so changing an earlier count
// also changes the positions that follow.
std::vector<std::string> positions() {
    std::mt19937 rng(9191);
    std::vector<std::string> fens;
    appendRandomGamePositions(rng, 20, 120, fens);
    RandomMaterial heavy;
    heavy.maxPawns = 6;
    heavy.maxPieces = 5;
    heavy.pieceKinds = "RRRQQN";
    for (int i = 0; i < 3000; ++i) fens.push_back(randomFen(rng, heavy));
    RandomMaterial endings;  // few pieces: the rooks behind passed pawns count
    endings.maxPawns = 4;
    endings.maxPieces = 2;
    endings.pieceKinds = "RRQ";
    for (int i = 0; i < 3000; ++i) fens.push_back(randomFen(rng, endings));
    return fens;
}

TEST(HeavyPiecesOracle, OneWalkAgreesWithTheForwardWalkAndTheSeparateTerms) {
    EvalPosition pos;
    for (const std::string& fen : positions()) {
        Evaluator& e = pos.setForTerms(fen);
        const HeavyTerms white = slowHeavyTerms(e, WHITE), black = slowHeavyTerms(e, BLACK);

        e.kingAttack[WHITE] = e.kingAttack[BLACK] = 0;
        ASSERT_EQ(e.evalHeavyPieces(), white.rooks - black.rooks) << fen;
        ASSERT_EQ(e.kingAttack[WHITE], white.units) << fen;
        ASSERT_EQ(e.kingAttack[BLACK], black.units) << fen;

        // The terms add to kingAttack, so without this second reset the units of the combined walk
        // would still be in the sums checked below.
        e.kingAttack[WHITE] = e.kingAttack[BLACK] = 0;
        ASSERT_EQ(e.evalRooks(), white.rooks - black.rooks) << fen;
        // The queens add only king attack units, so the term itself is 0, but it must run before
        // the checks below because white.units and black.units include the queens.
        ASSERT_EQ(e.evalQueens(), 0) << fen;
        ASSERT_EQ(e.kingAttack[WHITE], white.units) << fen;
        ASSERT_EQ(e.kingAttack[BLACK], black.units) << fen;
    }
}

}  // namespace
}  // namespace varnek::test
