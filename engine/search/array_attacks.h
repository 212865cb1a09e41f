// Attack tests read straight from the board's square array, for the mate-in-one test, which
// writes a candidate move into the array without making it: the attack masks then describe the
// position before the move, the array the position after it.
#pragma once

#include "engine/board/side.h"

namespace varnek {

// Whether a knight goes from one square to another in two jumps, by the squares' 0x88
// difference d (-119..119), the board's edges aside: a knight that fails it cannot reach any
// square a knight's jump away from the other square.
struct TwoKnightJumps {
    bool reach[239] = {};
    constexpr TwoKnightJumps() {
        for (int j1 : knightSteps)
            for (int j2 : knightSteps)
                if (j1 + j2 != 0) reach[j1 + j2 + 119] = true;
    }
};
inline constexpr TwoKnightJumps twoKnightJumpTable{};
inline bool withinTwoKnightJumps(int d) { return twoKnightJumpTable.reach[d + 119]; }

// What a side's pieces do, seen from the square they act on.
template <int Colour>
struct ArrayAttacks {
    using S = Side<Colour>;

    // A pawn of this colour on sq + d attacks sq, for d in pawnFrom.
    static constexpr int pawnFrom[2] = {Colour == WHITE ? -17 : 17, Colour == WHITE ? 15 : -15};

    static bool sliderOn(int code, bool diagonal) {
        return code == S::queen || code == (diagonal ? S::bishop : S::rook);
    }

    // Whether a bishop, rook or queen of this colour reaches sq over empty squares.
    static bool bySlider(const uint8_t* a, int sq) {
        for (int i = 0; i < 8; ++i) {
            const int d = kingSteps[i];
            int t = sq + d;
            while (onBoard(t) && a[t] == EMPTY) t += d;
            if (onBoard(t) && sliderOn(a[t], i < 4)) return true;
        }
        return false;
    }

    // Whether a bishop, rook or queen of this colour reaches sq along the line leaving sq by
    // step d (one of kingSteps).
    static bool sliderAlong(const uint8_t* a, int sq, int d) {
        int t = sq + d;
        while (onBoard(t) && a[t] == EMPTY) t += d;
        const bool diagonal = d == 15 || d == -15 || d == 17 || d == -17;
        return onBoard(t) && sliderOn(a[t], diagonal);
    }

    // any(a, sq) for a square this colour did not attack before a piece of the other colour
    // left `vacated`: the piece's arrival can only block a line or remove an attacker it takes,
    // so the one attack that can be new runs along the line through the vacated square.
    static bool anyAfterVacating(const uint8_t* a, int sq, int vacated) {
        const int d = lineStep(sq - vacated);  // from sq towards the vacated square
        return d != 0 && sliderAlong(a, sq, d);
    }

    // anyAfterVacating(a, sq, k) for a square next to the enemy king k lifted off the array, once
    // one of this colour's pieces has gone from `origin` to `to`, while nothing of this colour
    // attacked k before: a slider can reach sq through k's square only along the line from k
    // through `to` or through the vacated origin. Every other line from k holds what it held
    // before, and its first piece did not attack k, so it does not attack sq through k either.
    static bool throughLiftedKing(const uint8_t* a, int sq, int k, int origin, int to) {
        const int d = k - sq;  // from sq through the king's square
        return (d == lineStep(k - to) || d == lineStep(k - origin)) && sliderAlong(a, sq, d);
    }

    // The piece on `from` attacks sq over empty squares (any colour's piece, by its own code).
    static bool pieceOnAttacks(const uint8_t* a, int from, int sq) {
        const int code = a[from];
        const int s = attackStep(code, from - sq);  // from `from` towards sq
        if (s == 0 || !isSlider(code)) return s != 0;
        int t = from + s;
        while (t != sq && a[t] == EMPTY) t += s;
        return t == sq;
    }

    // any(a, sq) for a square this colour did not attack before one of its pieces went from
    // `origin` to `to`: the piece on `to` may attack it now, and a slider along the line through
    // the vacated origin; nothing else changed (a line through `to` is only blocked by the
    // arrival).
    static bool anyAfterMoving(const uint8_t* a, int sq, int origin, int to) {
        return pieceOnAttacks(a, to, sq) || anyAfterVacating(a, sq, origin);
    }

    // For a square this colour attacked before one of its pieces went from `origin` to `to`
    // (`attackers`, its slot bits in the board's masks): some other attacker still reaches it,
    // a pawn, knight or king in any case, a slider unless the arrival stands on its line in
    // between.
    static bool keptAttack(const CVBoard& b, unsigned attackers, int origin, int to, int sq) {
        attackers &= ~unsigned{CVBoard::slotBit(b.slotAt[origin])};
        for (; attackers; attackers &= attackers - 1) {
            const PieceEntry& e = b.pieces[lowBit16[attackers] + S::ownSlots];
            if (!isSlider(e.code)) return true;
            const int u = lineStep(e.square - sq);  // from the attacker towards sq
            if (lineStep(e.square - to) != u || lineStep(to - sq) != u) return true;
        }
        return false;
    }

    // any(a, sq) once one of this colour's pieces has gone from `origin` to `to` on the array,
    // `before` being the colour's mask of sq on the board before the move: an attacker that
    // stays, the piece on `to`, or a slider along the line through the vacated origin.
    static bool anyAfterMove(const CVBoard& b, const uint8_t* a, unsigned before, int sq, int origin, int to) {
        return keptAttack(b, before, origin, to, sq) || anyAfterMoving(a, sq, origin, to);
    }

    static bool byKnight(const uint8_t* a, int sq) {
        for (int j : knightSteps)
            if (onBoard(sq + j) && a[sq + j] == S::knight) return true;
        return false;
    }

    static bool byPawn(const uint8_t* a, int sq) {
        for (int d : pawnFrom)
            if (onBoard(sq + d) && a[sq + d] == S::pawn) return true;
        return false;
    }

    static bool byKing(const uint8_t* a, int sq) {
        for (int d : kingSteps)
            if (onBoard(sq + d) && a[sq + d] == S::king) return true;
        return false;
    }

    // Any piece of this colour attacks sq.
    static bool any(const uint8_t* a, int sq) {
        return byPawn(a, sq) || byKnight(a, sq) || byKing(a, sq) || bySlider(a, sq);
    }

    // Any piece but the king attacks sq: it can take what stands there.
    static bool withoutKing(const uint8_t* a, int sq) { return byPawn(a, sq) || byKnight(a, sq) || bySlider(a, sq); }

    // The squares a pawn of this colour may stand on to check a king on k by a step, a double
    // step or a capture onto one of the two squares from which it attacks k (edges counted):
    // nearPawnSources(k) & the colour's pawn set (bits file * 8 + rank, as in the pawn
    // summary) is empty when no pawn of the colour can check there.
    struct PawnSourceTable {
        uint64_t near[128] = {};
        constexpr PawnSourceTable() {
            for (int k = 0; k < 128; ++k) {
                if (k & 0x88) continue;
                for (int p : pawnFrom) {
                    const int t = k + p;
                    if (t & 0x88) continue;
                    for (int from : {t - S::push, t - 2 * S::push, t + pawnFrom[0], t + pawnFrom[1]})
                        if (!(from & 0x88)) near[k] |= uint64_t{1} << ((from >> 4) * 8 + (from & 7));
                }
            }
        }
    };
    static constexpr PawnSourceTable pawnSourceTable{};
    static uint64_t nearPawnSources(int k) { return pawnSourceTable.near[k]; }

    // A piece other than the king can move onto the empty square sq: a pawn by a step (or a
    // double step from its start rank), a knight, bishop, rook or queen by attacking it.
    static bool canReach(const uint8_t* a, int sq) {
        const int behind = sq - S::push;
        if (onBoard(behind)) {
            if (a[behind] == S::pawn) return true;
            if (a[behind] == EMPTY && rankOf(sq) == S::doubleStepRank && a[behind - S::push] == S::pawn) return true;
        }
        return byKnight(a, sq) || bySlider(a, sq);
    }
};

}  // namespace varnek
