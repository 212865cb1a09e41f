// Recognizers of drawish endgames, chosen by the material record's endgame type.
#pragma once

#include "engine/eval/evaluator.h"

namespace varnek {

struct EndgameVerdict {
    bool whiteCannotWin = false;
    bool blackCannotWin = false;
    int drawScore = 0;       // what a side that cannot win is held to instead of its advantage
    bool drawnAtOnce = false;  // the evaluation is 0 without computing any term
};

// The endgame types that have a recognizer; the others always get the default verdict, so the
// evaluation asks only for these.
inline constexpr bool hasRecognizer(int endgameType) {
    return !(endgameType == 0 || endgameType == 7 || endgameType == 13 || endgameType == 14);
}

// Reads the board and the material, pawn and king-pawn records of the current evaluation.
EndgameVerdict recognizeEndgame(const Evaluator& ev);

}  // namespace varnek
