// Development of the pieces in the opening and control of the centre.
#include <cstring>

#include "engine/eval/evaluator.h"
#include "engine/eval/piece_tables.h"

namespace varnek {

using namespace piece_terms;

namespace {

constexpr int ROOK_SHUT_IN = 25;

int sq(int file, int rank) { return makeSquare(file, rank); }

constexpr int CENTRE_SQUARE_WEIGHT = 4;  // an inner square counts twice

// The centre c3..f6 and its inner four d4..e5 as pawn bitboards (bit file * 8 + rank).
constexpr uint64_t CENTRE_BITS = 0x00003C3C3C3C0000ull;
constexpr uint64_t INNER_CENTRE_BITS = 0x0000001818000000ull;

// The squares a colour's pawns attack; a pawn on the last rank would wrap into the next file's
// first rank, which is outside the centre.
constexpr uint64_t whitePawnAttacks(uint64_t pawns) { return (pawns << 9) | (pawns >> 7); }
constexpr uint64_t blackPawnAttacks(uint64_t pawns) { return (pawns << 7) | (pawns >> 9); }

// The centre squares pawns attack, the inner four counting twice. The centre's four files of
// four ranks are folded into sixteen bits (c, e, d, f from the low end) to be counted at once;
// the inner squares are four bits of one sixteen-bit window.
int centrePawnControl(uint64_t attacks) {
    const uint64_t centre = (attacks & CENTRE_BITS) >> 18;
    const uint64_t inner = (attacks & INNER_CENTRE_BITS) >> 27;
    return popCount16[static_cast<uint16_t>(centre | (centre >> 12))] + popCount16[static_cast<uint16_t>(inner)];
}

// The bits of each nibble of a word counted, 0 to 4 per nibble.
inline uint64_t nibbleCounts(uint64_t x) {
    x -= (x >> 1) & 0x5555555555555555ull;
    return (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
}

// The attackers of one colour on c3..f6 from its attack masks, those of the inner four counting
// twice. A file's four centre squares have consecutive masks, read as one word with the third
// rank in the low sixteen bits; the bits are counted in parallel: per nibble, then per byte,
// per sixteen-bit lane, and the four lanes summed by one multiplication.
int centreAttackers(const uint16_t* attacks) {
    constexpr uint64_t INNER_RANKS = 0x0000FFFFFFFF0000ull;  // the fourth and fifth rank of a word
    constexpr uint64_t NIBBLES = 0x0F0F0F0F0F0F0F0Full, BYTES = 0x00FF00FF00FF00FFull;
    const auto counts = [&](int file) {
        uint64_t word;
        std::memcpy(&word, attacks + makeSquare(file, 2), sizeof word);
        return nibbleCounts(word);
    };
    const uint64_t c = counts(2), d = counts(3), e = counts(4), f = counts(5);
    const uint64_t left = c + d + (d & INNER_RANKS), right = e + f + (e & INNER_RANKS);  // <= 12 per nibble
    const uint64_t bytes = (left & NIBBLES) + ((left >> 4) & NIBBLES) + (right & NIBBLES) + ((right >> 4) & NIBBLES);
    const uint64_t lanes = (bytes & BYTES) + ((bytes >> 8) & BYTES);  // <= 96 per lane
    return static_cast<int>((lanes * 0x0001000100010001ull) >> 48);
}

// One colour's development from its own view; Black's home squares are White's mirrored.
int developmentOf(const CVBoard& b, int colour, int phase) {
    const int home = colour == WHITE ? 0 : 7;
    const int pawnRank = colour == WHITE ? 1 : 6, pawnFront = colour == WHITE ? 2 : 5;
    const uint8_t rook = colour == WHITE ? WR : BR;
    const uint8_t knight = colour == WHITE ? WN : BN, bishop = colour == WHITE ? WB : BB;
    const uint8_t queen = colour == WHITE ? WQ : BQ, pawn = colour == WHITE ? WP : BP;
    const int kingSide = colour == WHITE ? WHITE_KINGSIDE : BLACK_KINGSIDE;
    const int queenSide = colour == WHITE ? WHITE_QUEENSIDE : BLACK_QUEENSIDE;
    auto at = [&](int file, int rank) { return b.pieceAt[sq(file, rank)]; };
    int w = 0;

    // 1. Castling: keeping only one right costs a little; without rights the king belongs off
    //    the centre files, and not where it shuts in its own rook.
    const int rights = b.state->castleRights & (kingSide | queenSide);
    if (rights == queenSide) w -= phase / 2;
    if (rights == kingSide) w -= phase / 4;
    if (rights == 0) {
        const int kingFile = fileOf(b.kingSquare[colour]);
        w += kingFile >= 3 && kingFile <= 5 ? -phase : phase;
        const int k = b.kingSquare[colour];
        const bool rookShutIn = (k == sq(5, home) && (at(6, home) == rook || at(7, home) == rook)) ||
                                (k == sq(6, home) && at(7, home) == rook) ||
                                (k == sq(2, home) && (at(0, home) == rook || at(1, home) == rook)) ||
                                (k == sq(1, home) && at(0, home) == rook);
        if (rookShutIn) w -= ROOK_SHUT_IN;
    }

    // 2. Minor pieces at home, and a queen that left before them.
    const int knights = (at(1, home) == knight) + (at(6, home) == knight);
    const int bishops = (at(2, home) == bishop) + (at(5, home) == bishop);
    w += phase * knights / -2;
    w += phase * bishops / -3;
    if (at(3, home) != queen) w += (knights + bishops) * phase / -2;

    // 3. Centre pawns at home blocked by a piece in front.
    for (int file : {3, 4})
        if (at(file, pawnRank) == pawn && at(file, pawnFront) != EMPTY) w -= 2 * phase;
    return w;
}

}  // namespace

int16_t Evaluator::evalDevelopment() {
    const int phase = material.materialPhase;
    return static_cast<int16_t>(developmentOf(*board, WHITE, phase) - developmentOf(*board, BLACK, phase));
}

// Control of c3..f6, the inner four counting double; a pawn's control counts once more.
int16_t Evaluator::evalCentre() {
    const CVBoard& b = *board;
    int control = centreAttackers(b.whiteAttacks) - centreAttackers(b.blackAttacks);  // in units of an outer square
    const uint64_t* pawns = b.list->pawnSummary.pawnBits;
    control += centrePawnControl(whitePawnAttacks(pawns[WHITE])) - centrePawnControl(blackPawnAttacks(pawns[BLACK]));
    int sum = CENTRE_SQUARE_WEIGHT * control;
    const int phase = material.materialPhase;
    if (phase < 6) sum = sum * 10 / centreDivisor[phase];
    return static_cast<int16_t>(sum);
}

}  // namespace varnek
