// The kings: safety in the middlegame (king_safety.h) and freedom to move in the late endgame.
#include <array>
#include <cstddef>

#include "engine/eval/evaluator.h"
#include "engine/eval/king_safety.h"
#include "engine/eval/piece_tables.h"

namespace varnek {

using namespace piece_terms;

namespace {

// The eight squares around each king square; where one falls off the board the king's own square
// stands in, which is never empty and so never free.
constexpr std::array<std::array<uint8_t, 8>, 128> kingNeighbours = [] {
    std::array<std::array<uint8_t, 8>, 128> table{};
    for (int k = 0; k < 128; ++k)
        for (int i = 0; i < 8; ++i) {
            const int t = k + kingSteps[i];
            table[k][i] = static_cast<uint8_t>(onBoard(k) && onBoard(t) ? t : k);
        }
    return table;
}();

template <int Colour>
int freeSquaresAround(const CVBoard& b) {
    const uint16_t* enemy = Colour == WHITE ? b.blackAttacks : b.whiteAttacks;
    int free = 0;
    for (const size_t t : kingNeighbours[b.kingSquare[Colour]])
        if (b.squares[t] == EMPTY && !enemy[t]) ++free;
    return free;
}

}  // namespace

int16_t Evaluator::evalKingSafety() {
    return king_safety::kingSafetyTerm(*board, kingPawns, kingAttack, material.materialPhase);
}

int16_t Evaluator::evalKingMobility() {
    return static_cast<int16_t>(kingFreedomPenalty(freeSquaresAround<BLACK>(*board)) -
                                kingFreedomPenalty(freeSquaresAround<WHITE>(*board)));
}

}  // namespace varnek
