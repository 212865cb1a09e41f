// Development of the pieces in the opening, and the control of the centre (computed in centre_term.h).
#include <array>

#include "engine/eval/centre_term.h"
#include "engine/eval/evaluator.h"
#include "engine/eval/piece_tables.h"

namespace varnek {

using namespace piece_terms;

namespace {

constexpr int ROOK_SHUT_IN = 25;

int sq(int file, int rank) { return makeSquare(file, rank); }

// What the minor pieces still at home cost: phase / 2 per knight and phase / 3 per bishop (each
// count rounded as a whole), and with the queen gone from home before them (knights + bishops) *
// phase / 2 more. Looked up at [phase][knights * 6 + bishops * 2 + queen gone] (counts 0..2).
constexpr int MAX_PHASE = 16;
using MinorsAtHomeCosts = std::array<std::array<int8_t, 18>, MAX_PHASE + 1>;
constexpr MinorsAtHomeCosts minorsAtHomeCosts = [] {
    MinorsAtHomeCosts table{};
    for (int phase = 0; phase <= MAX_PHASE; ++phase)
        for (int knights = 0; knights <= 2; ++knights)
            for (int bishops = 0; bishops <= 2; ++bishops)
                for (int queenGone = 0; queenGone <= 1; ++queenGone) {
                    int w = phase * knights / -2 + phase * bishops / -3;
                    if (queenGone) w += (knights + bishops) * phase / -2;
                    table[phase][knights * 6 + bishops * 2 + queenGone] = static_cast<int8_t>(w);
                }
    return table;
}();

// One colour's development from its own view; Black's home squares are White's mirrored.
// `minorsAtHome` is the phase's row of minorsAtHomeCosts.
int developmentOf(const CVBoard& b, int colour, int phase, const std::array<int8_t, 18>& minorsAtHome) {
    const int home = colour == WHITE ? 0 : 7;
    const int pawnRank = colour == WHITE ? 1 : 6, pawnFront = colour == WHITE ? 2 : 5;
    const uint8_t rook = colour == WHITE ? WR : BR;
    const uint8_t knight = colour == WHITE ? WN : BN, bishop = colour == WHITE ? WB : BB;
    const uint8_t queen = colour == WHITE ? WQ : BQ, pawn = colour == WHITE ? WP : BP;
    const int kingSide = colour == WHITE ? WHITE_KINGSIDE : BLACK_KINGSIDE;
    const int queenSide = colour == WHITE ? WHITE_QUEENSIDE : BLACK_QUEENSIDE;
    auto at = [&](int file, int rank) { return b.squares[sq(file, rank)]; };  // the array itself: one load less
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

    // 2. Minor pieces at home, and a queen that left before them. Both cost nothing with no
    //    minor piece at home, so the squares are not read when the four minor pieces' home
    //    squares stand empty (bits file * 8 + rank of the occupancy).
    const uint64_t minorHomes = (1ull << 8 | 1ull << 16 | 1ull << 40 | 1ull << 48) << home;
    if (b.state->occupied & minorHomes) {
        const int knights = (at(1, home) == knight) + (at(6, home) == knight);
        const int bishops = (at(2, home) == bishop) + (at(5, home) == bishop);
        w += minorsAtHome[knights * 6 + bishops * 2 + (at(3, home) != queen)];
    }

    // 3. Centre pawns at home blocked by a piece in front.
    for (int file : {3, 4})
        if (at(file, pawnRank) == pawn && at(file, pawnFront) != EMPTY) w -= 2 * phase;
    return w;
}

}  // namespace

int16_t Evaluator::evalDevelopment() {
    const int phase = material.materialPhase;
    const std::array<int8_t, 18>& minorsAtHome = minorsAtHomeCosts[phase];
    return static_cast<int16_t>(developmentOf(*board, WHITE, phase, minorsAtHome) -
                                developmentOf(*board, BLACK, phase, minorsAtHome));
}

// See centre_term.h.
int16_t Evaluator::evalCentre() { return centre_term::centreTerm(*board, pawns, material.materialPhase); }

}  // namespace varnek
