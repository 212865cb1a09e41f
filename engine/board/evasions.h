// The evasion list of a search node in check, ordered only as far as the node uses it. A node
// answered by the table, cut off by its hash move or by a good evasion never hands out a neutral
// or bad evasion, so the king's retreat scores (the dearest part of the list) and the order after
// the good run wait until the picker gets there.
#pragma once

#include "engine/board/cv_board.h"

namespace varnek {

// Starts the ply's list in check like prepareMoves(false), with the same moves and the same
// counts (evasionCount, goodEvasions, neutralEvasions, kingEvasions), but only the good run
// [0, goodEvasions) is in order and handed out by the picker: runEnd stops there. The other
// moves follow in generation order, the quiet king steps unscored, until completeEvasions.
// While they wait, runEnd < count (a list built by prepareMoves in check has runEnd == count).
void prepareEvasionsByNeed(CVBoard& b);

// What the captures-only list of prepareMoves(true) would hold, told from the list that
// prepareEvasionsByNeed has just built: a good evasion (its goodEvasions > 0), else a neutral one
// (its neutralEvasions > 0), else neither. That list holds the captures of every kind and the
// promotions to a queen or a knight, with the same scores.
enum class CaptureEvasions { NONE, NEUTRAL, GOOD };
CaptureEvasions bestCaptureEvasions(const MoveList& l);

// Scores and sorts the waiting moves: the list is then exactly the one prepareMoves(false)
// builds, and the picker goes on from where it stands. The board must be in the list's position.
void completeEvasions(CVBoard& b);

// Before each getNextMove of a list from prepareEvasionsByNeed: completes the list when the
// call would otherwise run out of the good run. In check the picker skips no move of its run but
// the hash move.
inline void completeEvasionsWhenDue(CVBoard& b) {
    const MoveList& l = *b.list;
    if (l.runEnd == l.count) return;
    const int left = l.runEnd - l.nextIndex;
    if (left == 0 || (left == 1 && l.moves[l.nextIndex] == l.hashMove)) completeEvasions(b);
}

}  // namespace varnek
