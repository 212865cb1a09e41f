// Knights and bishops: square values, outposts in the enemy's holes, trapped pieces, the bishop
// pair, bad bishops, and whether the bishops are of opposite colours.
#include <array>
#include <cstddef>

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

// Bits (file * 8 + rank) of squares, for the few squares where a piece can be trapped: the
// rules there are looked at only when a piece stands on one of them.
constexpr uint64_t bitOf(int file, int rank) { return 1ull << (file * 8 + rank); }
constexpr uint64_t relativeBitOf(int file, int rank, int colour) { return bitOf(file, colour == WHITE ? rank : 7 - rank); }

// A knight in an enemy corner (a8, h8 for White) with an enemy pawn in front of it.
template <int Colour>
constexpr uint64_t knightTrapSquares = relativeBitOf(0, 7, Colour) | relativeBitOf(7, 7, Colour);

// A bishop on a7 or h7 (a2 or h2 for Black), and one in its own corner a1 or h1 (a8, h8).
template <int Colour>
constexpr uint64_t bishopTrapSquares =
    relativeBitOf(0, 6, Colour) | relativeBitOf(7, 6, Colour) | relativeBitOf(0, 0, Colour) | relativeBitOf(7, 0, Colour);

// One colour's knights from its own view: square values, outposts in the enemy's holes, and
// knights trapped in a corner.
template <int Colour>
int knightsOf(const CVBoard& b, uint64_t enemyHoles, int phase) {
    constexpr uint8_t knight = Colour == WHITE ? WN : BN, enemyPawn = Colour == WHITE ? BP : WP;
    constexpr int backward = Colour == WHITE ? -1 : 1;
    int sum = 0;
    for (uint16_t m = b.typeMask[knight]; m; m &= m - 1) {
        const size_t s = b.pieces[lowBit16[m] + 16 * Colour].square;
        const uint64_t bit = squareBit[s];
        sum += knightValueAt[s];
        if (!((enemyHoles | knightTrapSquares<Colour>) & bit)) continue;  // most knights: neither rule
        if (enemyHoles & bit) sum += phase;
        if ((bit & knightTrapSquares<Colour>) && b.pieceAt[s + backward] == enemyPawn) sum -= TRAPPED_IN_CORNER;
    }
    return sum;
}

// What a bishop on one of bishopTrapSquares loses: on a7 or h7 (a2, h2) shut in by an enemy pawn
// on b6 or g6 (b3, g3) that it cannot win, in its own corner hemmed in by an enemy pawn on c3 or
// f3 (c6, f6).
template <int Colour>
int trappedBishopPenalty(const CVBoard& b, int s) {
    constexpr uint8_t enemyPawn = Colour == WHITE ? BP : WP;
    const auto square = [](int file, int rank) { return makeSquare(file, Colour == WHITE ? rank : 7 - rank); };
    const int file = fileOf(s);
    if (relativeRank(s, Colour) == 6) {
        const int pawn = square(file == 0 ? 1 : 6, 5);
        return b.pieceAt[pawn] == enemyPawn && b.seeOfSquare(pawn) == 0 ? TRAPPED_IN_CORNER : 0;
    }
    return b.pieceAt[square(file == 0 ? 2 : 5, 2)] == enemyPawn ? BISHOP_HEMMED_IN : 0;
}

// What the square a bishop stands on gives it: its square value, and LIGHT_BISHOPS or
// DARK_BISHOPS by its colour (side by side, so that the walk holds one table's address).
struct BishopSquare {
    int8_t value;
    uint8_t colourBit;
};
constexpr std::array<BishopSquare, 128> bishopSquares = [] {
    std::array<BishopSquare, 128> squares{};
    for (int sq = 0; sq < 128; ++sq)
        squares[sq] = {bishopValueAt[sq], static_cast<uint8_t>(1 << squareColour[sq])};
    return squares;
}();

// One colour's bishops from its own view: square values, outposts (worth `outpost` each) and
// trapped bishops; the square colours they stand on are added to `colours` (as bishopColours()
// tells them).
template <int Colour>
int bishopsOf(const CVBoard& b, uint64_t enemyHoles, int outpost, int& colours) {
    constexpr uint8_t bishop = Colour == WHITE ? WB : BB;
    int sum = 0;
    for (uint16_t m = b.typeMask[bishop]; m; m &= m - 1) {
        const size_t s = b.pieces[lowBit16[m] + 16 * Colour].square;
        const uint64_t bit = squareBit[s];
        colours |= bishopSquares[s].colourBit;
        sum += bishopSquares[s].value;
        if (!((enemyHoles | bishopTrapSquares<Colour>) & bit)) continue;  // most bishops: neither rule
        if (enemyHoles & bit) sum += outpost;
        if (bit & bishopTrapSquares<Colour>) sum -= trappedBishopPenalty<Colour>(b, s);
    }
    return sum;
}

}  // namespace

int16_t Evaluator::evalKnights() {
    const int phase = material.materialPhase;
    return static_cast<int16_t>(knightsOf<WHITE>(*board, pawns.holesB(), phase) -
                                knightsOf<BLACK>(*board, pawns.holesW(), phase));
}

int16_t Evaluator::evalBishops() {
    const CVBoard& b = *board;
    const int phase = material.materialPhase;

    // 1. Square values, outposts and trapped bishops, and the square colours of the bishops.
    int white = 0, black = 0;
    const int outpost = phase / 2;
    int sum = bishopsOf<WHITE>(b, pawns.holesB(), outpost, white) - bishopsOf<BLACK>(b, pawns.holesW(), outpost, black);

    // 2. The pair. With a pair on each side the bonuses cancel, and no bishop is on one colour
    //    (so none is bad, and they are not opposite): nothing below adds anything.
    const int both = LIGHT_BISHOPS | DARK_BISHOPS;
    if ((white & black) == both) {
        oppositeBishops = 0;
        return static_cast<int16_t>(sum);
    }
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
