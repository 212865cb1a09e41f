// One colour seen at compile time, so that the generators and queries are written once for the
// side to move and instantiated for White and Black without a colour test in their loops.
#pragma once

#include "engine/board/cv_board.h"

namespace varnek {

template <int Us>
struct Side {
    static constexpr int them = Us ^ 1;
    static constexpr uint8_t own(int type) { return static_cast<uint8_t>(Us * 8 | type); }
    static constexpr uint8_t enemy(int type) { return static_cast<uint8_t>(them * 8 | type); }

    static constexpr uint8_t king = own(KING), queen = own(QUEEN), rook = own(ROOK);
    static constexpr uint8_t bishop = own(BISHOP), knight = own(KNIGHT), pawn = own(PAWN);
    static constexpr int ownSlots = Us * 16;     // first slot of our pieces
    static constexpr int enemySlots = them * 16;

    static constexpr int push = Us == WHITE ? 1 : -1;
    static constexpr int startRank = Us == WHITE ? 1 : 6;       // a pawn here may double-step
    static constexpr int doubleStepRank = Us == WHITE ? 3 : 4;  // where the double step lands
    static constexpr int seventhRank = Us == WHITE ? 6 : 1;     // a pawn here promotes next
    static constexpr int lastRank = Us == WHITE ? 7 : 0;
    // From the e.p. square to the two squares a capturing pawn may stand on, in the order tried.
    static constexpr int epCapturer[2] = {Us == WHITE ? -17 : -15, Us == WHITE ? 15 : 17};
    static constexpr uint8_t epFlags = CAPTURE | EN_PASSANT | enemy(PAWN);

    static constexpr bool isOwn(int code) { return Us == WHITE ? code < OFF_BOARD : (code & 8) != 0; }
    static constexpr bool isEnemy(int code) { return Us == WHITE ? (code & 8) != 0 : code < OFF_BOARD; }

    static uint16_t* ownAttacks(const CVBoard& b) { return Us == WHITE ? b.whiteAttacks : b.blackAttacks; }
    static uint16_t* enemyAttacks(const CVBoard& b) { return Us == WHITE ? b.blackAttacks : b.whiteAttacks; }
    static bool pinned(const CVBoard& b, int sq, int kingSq) {
        return Us == WHITE ? b.pinnedByBlack(sq, kingSq) : b.pinnedByWhite(sq, kingSq);
    }
    static bool enemySliderAlong(const CVBoard& b, int sq, int step) {
        return Us == WHITE ? b.blackSliderAlong(sq, step) : b.whiteSliderAlong(sq, step);
    }
};

// Index of a move's counter in the history table: to * 128 + (colour8 | from).
inline int historyIndex(int from, int to, int piece) { return to * 128 + ((piece & 8) | from); }

}  // namespace varnek
