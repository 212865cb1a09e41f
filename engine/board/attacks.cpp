// Incremental attack masks: the single primitive that changes them.
#include "engine/board/attack_toggle.h"

namespace varnek {

// XORs the attacks of the piece on sq into its colour's masks, so the same call adds them when
// absent and removes them when present; the board must show the same occupancy both times.
// Unless ownOnly, the rays of sliders that see sq are then continued beyond sq (called just
// before sq empties) or cut back (called just after sq became occupied).
void CVBoard::togglePieceAttacks(int sq, bool ownOnly) {
    toggleOwnAttacks(*this, sq);
    if (!ownOnly) toggleRaysThrough(*this, sq);
}

}  // namespace varnek
