// Incremental attack masks: the single primitive that changes them.
#include "engine/board/cv_board.h"

namespace varnek {

namespace {

inline void toggleSteps(uint16_t* mask, int sq, uint16_t bit, const int* steps, int n) {
    for (int i = 0; i < n; ++i) {
        int t = sq + steps[i];
        if (onBoard(t)) mask[t] ^= bit;
    }
}

inline void toggleRays(uint16_t* mask, const uint8_t* pieceAt, int sq, uint16_t bit, const int* steps,
                       int n) {
    for (int i = 0; i < n; ++i) {
        int s = steps[i];
        for (int t = sq + s; onBoard(t); t += s) {
            mask[t] ^= bit;
            if (pieceAt[t] != EMPTY) break;
        }
    }
}

// Continues (or cuts back) the rays of a colour's sliders that reach sq, beyond sq.
inline void toggleRaysThrough(CVBoard& b, uint16_t* mask, int sq, unsigned sliders, int slotBase) {
    while (sliders) {
        int slot = lowBit16[sliders];
        sliders &= sliders - 1;
        uint16_t bit = CVBoard::slotBit(slot);
        int s = lineStep(b.pieces[slot + slotBase].square - sq);
        for (int t = sq + s; onBoard(t); t += s) {
            mask[t] ^= bit;
            if (b.pieceAt[t] != EMPTY) break;
        }
    }
}

}  // namespace

// XORs the attacks of the piece on sq into its colour's masks, so the same call adds them when
// absent and removes them when present; the board must show the same occupancy both times.
// Unless ownOnly, the rays of sliders that see sq are then continued beyond sq (called just
// before sq empties) or cut back (called just after sq became occupied).
void CVBoard::togglePieceAttacks(int sq, bool ownOnly) {
    int code = pieceAt[sq];
    uint16_t bit = slotBit(slotAt[sq]);
    uint16_t* mask = isBlackPiece(code) ? blackAttacks : whiteAttacks;
    switch (typeOf(code)) {
        case KING: toggleSteps(mask, sq, bit, kingSteps, 8); break;
        case KNIGHT: toggleSteps(mask, sq, bit, knightSteps, 8); break;
        case BISHOP: toggleRays(mask, pieceAt, sq, bit, bishopSteps, 4); break;
        case ROOK: toggleRays(mask, pieceAt, sq, bit, rookSteps, 4); break;
        case QUEEN: toggleRays(mask, pieceAt, sq, bit, kingSteps, 8); break;
        case PAWN:
            if (isBlackPiece(code)) {
                if (onBoard(sq - 17)) mask[sq - 17] ^= bit;
                if (onBoard(sq + 15)) mask[sq + 15] ^= bit;
            } else {
                if (onBoard(sq + 17)) mask[sq + 17] ^= bit;
                if (onBoard(sq - 15)) mask[sq - 15] ^= bit;
            }
            break;
        default: break;
    }
    if (ownOnly) return;
    unsigned whiteSliders = whiteAttacks[sq] & (typeMask[WB] | typeMask[WR] | typeMask[WQ]);
    toggleRaysThrough(*this, whiteAttacks, sq, whiteSliders, 0);
    unsigned blackSliders = blackAttacks[sq] & (typeMask[BB] | typeMask[BR] | typeMask[BQ]);
    toggleRaysThrough(*this, blackAttacks, sq, blackSliders, 16);
}

}  // namespace varnek
