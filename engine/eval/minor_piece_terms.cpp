// Knights and bishops: square values, outposts in the enemy's holes, trapped pieces, the bishop
// pair, bad bishops, and whether the bishops are of opposite colours.
#include "engine/eval/bishop_colours.h"
#include "engine/eval/eval_tables.h"
#include "engine/eval/evaluator.h"
#include "engine/eval/piece_tables.h"

namespace varnek {

using namespace piece_terms;

namespace {

constexpr int TRAPPED_IN_CORNER = 130;
constexpr int BISHOP_HEMMED_IN = 50;
constexpr int BISHOP_PAIR = 11;
constexpr int PAWN_ON_BISHOP_COLOUR = 3;

int sq(int file, int rank) { return makeSquare(file, rank); }

}  // namespace

int16_t Evaluator::evalKnights() {
    const CVBoard& b = *board;
    const int phase = material.materialPhase;
    int sum = 0;
    for (uint16_t m = b.typeMask[WN]; m; m &= m - 1) {
        const int s = b.pieces[lowBit16[m]].square;
        sum += knightValueAt[s];
        if (pawns.holesB & squareBit[s]) sum += phase;
        if ((s == sq(0, 7) && b.pieceAt[sq(0, 6)] == BP) || (s == sq(7, 7) && b.pieceAt[sq(7, 6)] == BP))
            sum -= TRAPPED_IN_CORNER;
    }
    for (uint16_t m = b.typeMask[BN]; m; m &= m - 1) {
        const int s = b.pieces[lowBit16[m] + 16].square;
        sum -= knightValueAt[s];
        if (pawns.holesW & squareBit[s]) sum -= phase;
        if ((s == sq(0, 0) && b.pieceAt[sq(0, 1)] == WP) || (s == sq(7, 0) && b.pieceAt[sq(7, 1)] == WP))
            sum += TRAPPED_IN_CORNER;
    }
    return static_cast<int16_t>(sum);
}

int16_t Evaluator::evalBishops() {
    CVBoard& b = *board;
    const int phase = material.materialPhase;
    int sum = 0;

    // 1. Square values, outposts and trapped bishops; the square colours the bishops stand on
    //    (as bishopColours() tells them).
    int white = 0, black = 0;
    for (uint16_t m = b.typeMask[WB]; m; m &= m - 1) {
        const int s = b.pieces[lowBit16[m]].square;
        white |= 1 << squareColour[s];
        sum += bishopValueAt[s];
        if (pawns.holesB & squareBit[s]) sum += phase / 2;
        if ((s == sq(0, 6) && b.pieceAt[sq(1, 5)] == BP && b.seeOfSquare(sq(1, 5)) == 0) ||
            (s == sq(7, 6) && b.pieceAt[sq(6, 5)] == BP && b.seeOfSquare(sq(6, 5)) == 0))
            sum -= TRAPPED_IN_CORNER;
        if ((s == sq(7, 0) && b.pieceAt[sq(5, 2)] == BP) || (s == sq(0, 0) && b.pieceAt[sq(2, 2)] == BP))
            sum -= BISHOP_HEMMED_IN;
    }
    for (uint16_t m = b.typeMask[BB]; m; m &= m - 1) {
        const int s = b.pieces[lowBit16[m] + 16].square;
        black |= 1 << squareColour[s];
        sum -= bishopValueAt[s];
        if (pawns.holesW & squareBit[s]) sum -= phase / 2;
        if ((s == sq(0, 1) && b.pieceAt[sq(1, 2)] == WP && b.seeOfSquare(sq(1, 2)) == 0) ||
            (s == sq(7, 1) && b.pieceAt[sq(6, 2)] == WP && b.seeOfSquare(sq(6, 2)) == 0))
            sum += TRAPPED_IN_CORNER;
        if ((s == sq(7, 7) && b.pieceAt[sq(5, 5)] == WP) || (s == sq(0, 7) && b.pieceAt[sq(2, 5)] == WP))
            sum += BISHOP_HEMMED_IN;
    }

    // 2. The pair.
    const int both = LIGHT_BISHOPS | DARK_BISHOPS;
    if (white == both) sum += BISHOP_PAIR;
    if (black == both) sum -= BISHOP_PAIR;

    // 3. Opposite colours: each side's bishops on one colour, and the colours differ.
    oppositeBishops = bishopsOnOneColour(white) && bishopsOnOneColour(black) && white != black;

    // 4. Bad bishops: own pawns on the bishop's colour, when the enemy has no bishop of the
    //    other colour to contest the remaining squares. pawnColours: W light, W dark, B light, B dark.
    const int whiteColour = white == DARK_BISHOPS ? DARK : LIGHT, blackColour = black == DARK_BISHOPS ? DARK : LIGHT;
    if (bishopsOnOneColour(white) && !(black & (both ^ white)))
        sum -= materialScale[material.pieceUnits[WHITE]] * pawns.pawnColours[whiteColour] / 2;
    if (bishopsOnOneColour(black) && !(white & (both ^ black)))
        sum += materialScale[material.pieceUnits[BLACK]] * pawns.pawnColours[2 + blackColour] / 2;

    // 5. In the bare endgame, enemy pawns fixed on the bishops' colour are targets.
    if (phase == 1) {
        if (bishopsOnOneColour(white)) sum += PAWN_ON_BISHOP_COLOUR * pawns.pawnColours[2 + whiteColour];
        if (bishopsOnOneColour(black)) sum -= PAWN_ON_BISHOP_COLOUR * pawns.pawnColours[blackColour];
    }
    return static_cast<int16_t>(sum);
}

}  // namespace varnek
