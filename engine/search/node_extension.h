// How much deeper the main search looks at a node, judged from the move that led to it (see
// node_extension.cpp for the rules). Free functions of the board so that tests can hold the
// screened form the search uses against every rule tried in turn. The screened form is inline
// (extension_screen.h): most nodes are answered without a call.
#pragma once

#include "engine/board/cv_board.h"
#include "engine/search/extension_screen.h"

namespace varnek {

inline constexpr int PAWN_ENDING_EXTENSION = 256;

// Rule 2, the king in check, from the ply's prepared evasion counts; rules 3 to 8, the quieter
// threats, the first that applies (0 when none does).
int checkExtension(const CVBoard& b);
int quietThreatExtension(const CVBoard& b);

// The extension of the node the board stands in, in 1/128 ply; 0 at the root. In check the
// ply's evasions must already be prepared (the rule reads their counts).
[[gnu::always_inline]] inline int nodeExtension(const CVBoard& b) {
    if (b.ply < 1) return 0;
    if (extension_screen::leavesPawnEnding(b, b.list[-1].movePlayed)) return PAWN_ENDING_EXTENSION;
    if (b.list->inCheck) return checkExtension(b);
    return extension_screen::quietThreatPossible(b) ? quietThreatExtension(b) : 0;
}

// The same answer without the quick screen of the quieter threats: every rule is tried in turn.
int nodeExtensionByEveryRule(const CVBoard& b);

}  // namespace varnek
