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

// Reads the board and the material, pawn and king-pawn records of the current evaluation.
EndgameVerdict recognizeEndgame(const Evaluator& ev);

}  // namespace varnek
