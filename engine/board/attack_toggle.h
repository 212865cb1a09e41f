// The two halves of togglePieceAttacks, inline so that make runs them without calls:
// toggleOwnAttacks XORs a piece's own attacks into its colour's masks, toggleRaysThrough
// continues or cuts back the rays of the sliders that reach a square. Every step is a
// compile-time constant, so the compiler unrolls the direction loops.
#pragma once

#include <bit>

#include "engine/board/cv_board.h"
#include "engine/board/ray_lanes.h"

namespace varnek {

namespace attack_toggle {

template <int Step>
inline void toggleTarget(uint16_t* mask, int sq, uint16_t bit) {
    if (onBoard(sq + Step)) mask[sq + Step] ^= bit;
}

// Every square from sq by Step up to and including the first occupied one.
template <int Step>
inline void toggleRay(uint16_t* mask, const uint8_t* pieceAt, int sq, uint16_t bit) {
    for (int t = sq + Step; onBoard(t); t += Step) {
        mask[t] ^= bit;
        if (pieceAt[t] != EMPTY) break;
    }
}

template <int... Steps>
inline void toggleTargets(uint16_t* mask, int sq, uint16_t bit) {
    (toggleTarget<Steps>(mask, sq, bit), ...);
}

template <int... Steps>
inline void toggleRays(uint16_t* mask, const uint8_t* pieceAt, int sq, uint16_t bit) {
    (toggleRay<Steps>(mask, pieceAt, sq, bit), ...);
}

}  // namespace attack_toggle

// XORs the attacks of the piece on sq into its colour's masks (White's at attacks[t], Black's at
// attacks[t + 8], hence the offset of the colour bit of the code).
[[gnu::always_inline]] inline void toggleOwnAttacks(CVBoard& b, int sq) {
    using namespace attack_toggle;
    const int code = b.codeOn(sq);
    const uint16_t bit = CVBoard::slotBit(b.slotOn(sq));
    uint16_t* mask = b.state->attacks + (code & 8);
    const uint8_t* pieceAt = b.squares;
    // Tests by type, as in moveOwnAttacks below.
    const int type = typeOf(code);
    if (type == PAWN) {
        if (code == WP)
            toggleTargets<17, -15>(mask, sq, bit);
        else
            toggleTargets<-17, 15>(mask, sq, bit);
    } else if (type == KNIGHT) {
        toggleTargets<-14, 18, 33, 31, 14, -18, -33, -31>(mask, sq, bit);
    } else if (type == BISHOP) {
        toggleRays<-15, 17, -17, 15>(mask, pieceAt, sq, bit);
    } else if (type == ROOK) {
        toggleFileRays(mask, b.state->occupied, sq, bit);
        toggleRankRays(mask, b.state->occupied, sq, bit);
    } else if (type == QUEEN) {
        toggleRays<-15, 17, -17, 15>(mask, pieceAt, sq, bit);
        toggleFileRays(mask, b.state->occupied, sq, bit);
        toggleRankRays(mask, b.state->occupied, sq, bit);
    } else if (type == KING) {
        toggleTargets<-15, 17, -17, 15, 1, -16, 16, -1>(mask, sq, bit);
    }
}

namespace attack_toggle {

// A slider's rays along Axis (both ways) from both of its squares, unless Axis is the move's:
// along a file (Axis 1) or a rank (Axis 16) as lanes of the occupancy, along a diagonal by walks.
template <int Axis>
inline void toggleAxisOffMove(uint16_t* mask, const uint8_t* pieceAt, uint64_t occupied, int from, int to, uint16_t bit,
                              int moveAxis) {
    if (Axis == moveAxis) return;
    if constexpr (Axis == 1) {
        toggleFileRays(mask, occupied, from, bit);
        toggleFileRays(mask, occupied, to, bit);
    } else if constexpr (Axis == 16) {
        toggleRankRays(mask, occupied, from, bit);
        toggleRankRays(mask, occupied, to, bit);
    } else {
        toggleRays<Axis, -Axis>(mask, pieceAt, from, bit);
        toggleRays<Axis, -Axis>(mask, pieceAt, to, bit);
    }
}

// A slider going from `from` to `to` along its line. Its rays across that line are taken off at
// from and put on at to; the squares of those rays keep their occupancy, so the board may show
// the slider on either square. Along the line the two squares' rays mostly cancel: what changes
// is that it now attacks from (left empty) and no longer to, and, after a capture, that its ray
// beyond to (before, cut by the victim) starts at to now. Axes are the positive unit steps.
template <int... Axes>
inline void moveSliderAttacks(uint16_t* mask, const uint8_t* pieceAt, uint64_t occupied, int from, int to, uint16_t bit,
                              bool capture) {
    const int step = lineStep(from - to);  // from towards to
    const int moveAxis = step < 0 ? -step : step;
    (toggleAxisOffMove<Axes>(mask, pieceAt, occupied, from, to, bit, moveAxis), ...);
    mask[from] ^= bit;
    mask[to] ^= bit;
    if (capture)
        for (int t = to + step; onBoard(t); t += step) {
            mask[t] ^= bit;
            if (pieceAt[t] != EMPTY) break;
        }
}

}  // namespace attack_toggle

// Moves the own attacks of the piece `code` (slot bit `bit`) from `from` to `to` for a move that
// is neither castling, en passant nor a promotion: the same as toggling them off on the board
// before the move and on after it. It leaves the other pieces' rays alone, and as it changes the
// mover's bits on from and to, make runs it between the toggleRaysThrough calls of from and to.
[[gnu::always_inline]] inline void moveOwnAttacks(CVBoard& b, int code, int from, int to, uint16_t bit, bool capture) {
    using namespace attack_toggle;
    uint16_t* mask = b.state->attacks + (code & 8);
    const uint8_t* pieceAt = b.squares;
    // Tests by type rather than a switch: the processor predicts them better than the indirect
    // jump of a switch over the piece codes.
    const int type = typeOf(code);
    if (type == KNIGHT) {
        toggleTargets<-14, 18, 33, 31, 14, -18, -33, -31>(mask, from, bit);
        toggleTargets<-14, 18, 33, 31, 14, -18, -33, -31>(mask, to, bit);
    } else if (type == PAWN) {
        if (code == WP) {
            toggleTargets<17, -15>(mask, from, bit);
            toggleTargets<17, -15>(mask, to, bit);
        } else {
            toggleTargets<-17, 15>(mask, from, bit);
            toggleTargets<-17, 15>(mask, to, bit);
        }
    } else if (type == BISHOP) {
        moveSliderAttacks<15, 17>(mask, pieceAt, b.state->occupied, from, to, bit, capture);
    } else if (type == ROOK) {
        moveSliderAttacks<1, 16>(mask, pieceAt, b.state->occupied, from, to, bit, capture);
    } else if (type == QUEEN) {
        moveSliderAttacks<15, 17, 1, 16>(mask, pieceAt, b.state->occupied, from, to, bit, capture);
    } else {
        toggleKingTargets(mask, from, bit);
        toggleKingTargets(mask, to, bit);
    }
}

// The slots of each colour's bishops, rooks and queens, for toggleRaysThrough, as the ply record
// keeps them. Make reads them once for both of its calls (after taking off a captured piece):
// between those no piece changes its type or leaves the board.
struct SliderSlots {
    unsigned of[2];
};
inline SliderSlots sliderSlots(const CVBoard& b) {
    return {{b.state->sliderSlots[WHITE], b.state->sliderSlots[BLACK]}};
}

namespace attack_toggle {

// The rays of one colour's sliders in `sliders` (slots that reach sq), continued or cut at sq.
template <int Colour>
inline void toggleRaysOf(CVBoard& b, int sq, unsigned sliders) {
    uint16_t* mask = b.state->attacks + Colour * 8;
    do {
        const int slot = std::countr_zero(sliders);
        sliders &= sliders - 1;
        const uint16_t bit = CVBoard::slotBit(slot);
        const int s = lineStep(b.pieces[slot + Colour * 16].square - sq);
        for (int t = sq + s; onBoard(t); t += s) {
            mask[t] ^= bit;
            if (b.codeOn(t) != EMPTY) break;
        }
    } while (sliders);
}

}  // namespace attack_toggle

// Continues the rays of the sliders that reach sq beyond it (called just before sq empties) or
// cuts them back (called just after sq became occupied).
inline void toggleRaysThrough(CVBoard& b, int sq, SliderSlots slidersOf) {
    const uint16_t* attacks = b.state->attacks;
    const unsigned white = attacks[sq] & slidersOf.of[WHITE], black = attacks[sq + 8] & slidersOf.of[BLACK];
    if ((white | black) == 0) return;  // the common case: no slider reaches sq
    if (white) attack_toggle::toggleRaysOf<WHITE>(b, sq, white);
    if (black) attack_toggle::toggleRaysOf<BLACK>(b, sq, black);
}

inline void toggleRaysThrough(CVBoard& b, int sq) { toggleRaysThrough(b, sq, sliderSlots(b)); }

}  // namespace varnek
