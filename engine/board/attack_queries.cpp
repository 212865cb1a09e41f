// Pins, sliders behind a square, and the king-safety test of a pseudo-legal move. All read the
// position as it stands; none changes it. The check tests a move would give are inline, in
// check_queries.h.
#include "engine/board/cv_board.h"
#include "engine/board/check_queries.h"

namespace varnek {

namespace {

// The piece on sq shields kingSq from a slider of `colour`: it stands on a line from the king
// with nothing in between, and the first piece beyond it on that line is such a slider.
inline bool pinnedBy(const CVBoard& b, int colour, int sq, int kingSq) {
    const int s = lineStep(kingSq - sq);  // from the king towards sq
    if (s == 0 || !onBoard(sq + s)) return false;
    const int beyond = b.rayEnd(sq, s);
    if (!onBoard(beyond) || !sliderAimingAt(b, colour, beyond, sq)) return false;
    return b.rayEnd(kingSq, s) == sq;
}

inline bool sliderAlong(const CVBoard& b, int colour, int sq, int step) {
    const int t = b.rayEnd(sq, step);
    return onBoard(t) && sliderAimingAt(b, colour, t, sq);
}

}  // namespace

bool CVBoard::pinnedByBlack(int sq, int kingSq) const { return pinnedBy(*this, BLACK, sq, kingSq); }
bool CVBoard::pinnedByWhite(int sq, int kingSq) const { return pinnedBy(*this, WHITE, sq, kingSq); }
bool CVBoard::blackSliderAlong(int sq, int step) const { return sliderAlong(*this, BLACK, sq, step); }
bool CVBoard::whiteSliderAlong(int sq, int step) const { return sliderAlong(*this, WHITE, sq, step); }

// The masks stop at the king, so a king stepping back along a checking ray would look safe:
// this test is only for positions without check (in check the evasion list is already legal).
// An e.p. capture is judged by the pin of the capturing pawn alone.
bool CVBoard::moveIsLegal(Move m) const {
    const int k = kingSquare[sideToMove];
    const int s = lineStep(m.from - k);
    if (s != 0) {
        const int t = lineStep(m.to - k);
        if (t == s || t == -s) return true;  // moves along its line through the king
        return sideToMove == WHITE ? !pinnedByBlack(m.from, k) : !pinnedByWhite(m.from, k);
    }
    if (m.from == k) return attacksBy(opponent)[m.to] == 0;
    return true;
}

}  // namespace varnek
