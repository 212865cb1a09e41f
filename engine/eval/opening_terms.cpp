// Development of the pieces in the opening and control of the centre.
#include "engine/eval/evaluator.h"
#include "engine/eval/piece_tables.h"

namespace varnek {

using namespace piece_terms;

namespace {

constexpr int ROOK_SHUT_IN = 25;

int sq(int file, int rank) { return makeSquare(file, rank); }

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
    const uint16_t* white = b.whiteAttacks;
    const uint16_t* black = b.blackAttacks;
    const uint16_t whitePawns = b.typeMask[WP], blackPawns = b.typeMask[BP];
    int sum = 0;
    for (int file = 2; file <= 5; ++file)
        for (int rank = 2; rank <= 5; ++rank) {
            const int s = sq(file, rank);
            const int v = popCount16[white[s]] + ((white[s] & whitePawns) != 0) - popCount16[black[s]] -
                          ((black[s] & blackPawns) != 0);
            const bool inner = (file == 3 || file == 4) && (rank == 3 || rank == 4);
            sum += (inner ? 8 : 4) * v;
        }
    const int phase = material.materialPhase;
    if (phase < 6) sum = sum * 10 / centreDivisor[phase];
    return static_cast<int16_t>(sum);
}

}  // namespace varnek
