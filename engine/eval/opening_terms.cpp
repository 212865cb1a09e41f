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
    return popCount16(static_cast<uint16_t>(centre | (centre >> 12))) + popCount16(static_cast<uint16_t>(inner));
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

// The masks of four squares of a file, from sq up, as one word (the squares of a file are
// consecutive in the 0x88 layout).
uint64_t fourMasks(const uint16_t* masks, int sq) {
    uint64_t word;
    std::memcpy(&word, masks + sq, sizeof word);
    return word;
}

// Ranks 4 and 5 (the inner squares) of the word of ranks 3 to 6.
constexpr uint64_t INNER_RANKS = 0x0000FFFFFFFF0000ull;

}  // namespace

int16_t Evaluator::evalDevelopment() {
    const int phase = material.materialPhase;
    return static_cast<int16_t>(developmentOf(*board, WHITE, phase) - developmentOf(*board, BLACK, phase));
}

// Control of c3..f6, the inner four counting double; a pawn's control counts once more.
// Each file of the centre is one word of four masks, its attackers counted at once.
int16_t Evaluator::evalCentre() {
    const CVBoard& b = *board;
    int control = 0;  // in units of an outer square
    for (int file = 2; file <= 5; ++file) {
        const uint64_t white = fourMasks(b.whiteAttacks, sq(file, 2));
        const uint64_t black = fourMasks(b.blackAttacks, sq(file, 2));
        control += popCount64(white) - popCount64(black);
        if (file == 3 || file == 4) control += popCount64(white & INNER_RANKS) - popCount64(black & INNER_RANKS);
    }
    const uint64_t* pawns = b.list->pawnSummary.pawnBits;
    control += centrePawnControl(whitePawnAttacks(pawns[WHITE])) - centrePawnControl(blackPawnAttacks(pawns[BLACK]));
    int sum = CENTRE_SQUARE_WEIGHT * control;
    const int phase = material.materialPhase;
    if (phase < 6) sum = sum * 10 / centreDivisor[phase];
    return static_cast<int16_t>(sum);
}

}  // namespace varnek
