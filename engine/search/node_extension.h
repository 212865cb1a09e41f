// How much deeper the main search looks at a node, judged from the move that led to it (see
// node_extension.cpp for the rules). Free functions of the board so that tests can hold the
// screened form the search uses against every rule tried in turn.
#pragma once

#include "engine/board/cv_board.h"

namespace varnek {

// The extension of the node the board stands in, in 1/128 ply; 0 at the root. In check the
// ply's evasions must already be prepared (the rule reads their counts).
int nodeExtension(const CVBoard& b);

// The same answer without the quick screen of the quieter threats: every rule is tried in turn.
int nodeExtensionByEveryRule(const CVBoard& b);

}  // namespace varnek
