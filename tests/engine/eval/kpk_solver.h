// A plain retrograde solver of king and pawn against king, for checking the engine's table.
//
// Squares are file * 8 + rank (a1 = 0, h8 = 63); the pawn is White and moves up. The rules can
// be those of chess or those of the engine's table, one switch at a time, so that each
// difference between the two can be traced to the rule behind it.
#pragma once

#include <cstdint>
#include <vector>

namespace varnek::test {

struct KpkRules {
    bool pawnKingMoves = true;        // the pawn's side may move its king, not only the pawn
    bool singleStepFromStart = true;  // from its start square the pawn may also make a single step
    bool loneKingWaits = false;       // the lone king, out of check, may stay where it is
    bool stalemateWaits = false;      // a stalemated lone king counts as waiting (else: draw)
    bool exactPromotion = true;       // a new queen or rook must not be taken or stalemate; else only
                                      // a new queen the lone king cannot take at once wins

    static KpkRules chess() { return {}; }
    // The game the engine's table is built for: the pawn runs, its king stands still.
    static KpkRules table() { return {false, false, true, true, false}; }
};

class KpkSolver {
public:
    explicit KpkSolver(const KpkRules& rules);

    // Whether the pawn's side wins. Only meaningful for legal positions.
    bool won(int pawn, int pawnKing, int loneKing, bool pawnSideToMove) const {
        return values_[index(pawn, pawnKing, loneKing, pawnSideToMove)] != 0;
    }
    // Distinct squares, kings apart, pawn on ranks 2 to 7, and the lone king not in check when
    // the pawn's side is to move.
    static bool legal(int pawn, int pawnKing, int loneKing, bool pawnSideToMove);

private:
    static int index(int pawn, int pawnKing, int loneKing, bool pawnSideToMove) {
        return ((pawn * 64 + pawnKing) * 64 + loneKing) * 2 + (pawnSideToMove ? 1 : 0);
    }
    bool pawnSideWins(int pawn, int pawnKing, int loneKing) const;
    bool loneKingLoses(int pawn, int pawnKing, int loneKing) const;
    bool promotionWins(int square, int pawnKing, int loneKing) const;
    bool promotedPieceWins(int square, int pawnKing, int loneKing, bool queen) const;

    KpkRules rules_;
    std::vector<uint8_t> values_;
};

}  // namespace varnek::test
