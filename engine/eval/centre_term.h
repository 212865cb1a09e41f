// Control of the centre c3..f6, the inner four counting double; a pawn's control counts once more
// (the pawns' share comes with the pawn record, it depends on the pawns alone). Inline here so
// that the evaluation driver runs it in its own frame; Evaluator::evalCentre is the same for
// everyone else.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/eval/evaluator.h"
#include "engine/eval/piece_tables.h"

namespace varnek::centre_term {

inline constexpr int CENTRE_SQUARE_WEIGHT = 4;  // an inner square counts twice
inline constexpr int ENDGAME_PHASE = 6;         // below it the term shrinks by the phase's divisor

// The masks of four squares of a file, from sq up, as one word (the squares of a file are
// consecutive in the 0x88 layout).
inline uint64_t fourMasks(const uint16_t* masks, int sq) {
    uint64_t word;
    std::memcpy(&word, masks + sq, sizeof word);
    return word;
}

// Ranks 4 and 5 (the inner squares) of the word of ranks 3 to 6.
inline constexpr uint64_t INNER_RANKS = 0x0000FFFFFFFF0000ull;

// Each file of the centre is one word of four masks, its attackers counted at once.
inline int16_t centreTerm(const CVBoard& b, const PawnInfo& pawns, int phase) {
    int control = 0;  // in units of an outer square
    for (int file = 2; file <= 5; ++file) {
        const uint64_t white = fourMasks(b.whiteAttacks, makeSquare(file, 2));
        const uint64_t black = fourMasks(b.blackAttacks, makeSquare(file, 2));
        control += popCount64(white) - popCount64(black);
        if (file == 3 || file == 4) control += popCount64(white & INNER_RANKS) - popCount64(black & INNER_RANKS);
    }
    control += pawns.centrePawns;  // the pawns' share, from the pawn record
    int sum = CENTRE_SQUARE_WEIGHT * control;
    if (phase < ENDGAME_PHASE) sum = sum * 10 / piece_terms::centreDivisor[phase];
    return static_cast<int16_t>(sum);
}

}  // namespace varnek::centre_term
