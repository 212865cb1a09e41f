/*
 * Works out by exhaustive search which positions of king and pawn against a lone king the pawn's
 * side wins, with the pawn always moving up the ranks. The constructor starts with every position
 * unproven and marks wins until nothing changes, so a position left at 0 is either illegal or not
 * a forced win. For the pawn's side one winning move is enough, while the lone king must lose
 * whatever it does. Promotion is settled at once from the piece's first reply, and the rules
 * passed in decide which simplifications apply.
 */
#include "tests/engine/eval/kpk_solver.h"

#include <algorithm>
#include <cstdlib>

namespace varnek::test {

namespace {

int fileOf8(int s) { return s >> 3; }
int rankOf8(int s) { return s & 7; }
// King moves needed on an empty board. A value below 2 means the squares touch or coincide, which
// the callers use for both guarding and illegal king contact.
int distance(int s, int t) {
    return std::max(std::abs(fileOf8(s) - fileOf8(t)), std::abs(rankOf8(s) - rankOf8(t)));
}

// The up to eight squares next to s.
std::vector<int> neighbours(int s) {
    std::vector<int> out;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = fileOf8(s) + df, r = rankOf8(s) + dr;
            if ((df || dr) && f >= 0 && f < 8 && r >= 0 && r < 8) out.push_back(f * 8 + r);
        }
    return out;
}

bool pawnAttacks(int pawn, int target) {
    return rankOf8(target) == rankOf8(pawn) + 1 && std::abs(fileOf8(target) - fileOf8(pawn)) == 1;
}

// Whether a queen or rook on `from` attacks `target`, with `blocker` the only piece in the way
// (the lone king moving away does not block its own line).
bool sliderAttacks(int from, int target, int blocker, bool queen) {
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if ((!df && !dr) || (!queen && df && dr)) continue;
            for (int f = fileOf8(from) + df, r = rankOf8(from) + dr; f >= 0 && f < 8 && r >= 0 && r < 8;
                 f += df, r += dr) {
                const int s = f * 8 + r;
                if (s == target) return true;
                if (s == blocker) break;
            }
        }
    return false;
}

}  // namespace

// The lone king may stand in the pawn's attack only when it is to move; otherwise it would have
// left itself in check.
bool KpkSolver::legal(int pawn, int pawnKing, int loneKing, bool pawnSideToMove) {
    if (rankOf8(pawn) < 1 || rankOf8(pawn) > 6) return false;
    if (pawn == pawnKing || pawn == loneKing || distance(pawnKing, loneKing) < 2) return false;
    return !(pawnSideToMove && pawnAttacks(pawn, loneKing));
}

KpkSolver::KpkSolver(const KpkRules& rules) : rules_(rules), values_(64 * 64 * 64 * 2, 0) {
    // Pawn moves cannot be taken back: solve the pawn squares nearest to promotion first, each
    // to a fixed point of king moves.
    for (int rank = 6; rank >= 1; --rank)
        for (int file = 0; file < 8; ++file) {
            const int pawn = file * 8 + rank;
            // King moves keep the pawn where it is, so these positions depend on each other and
            // need repeated passes. Entries only go from 0 to 1, so the loop must end.
            for (bool changed = true; changed;) {
                changed = false;
                for (int own = 0; own < 64; ++own)
                    for (int lone = 0; lone < 64; ++lone)
                        for (bool pawnSideToMove : {true, false}) {
                            uint8_t& v = values_[index(pawn, own, lone, pawnSideToMove)];
                            if (v || !legal(pawn, own, lone, pawnSideToMove)) continue;
                            if (pawnSideToMove ? pawnSideWins(pawn, own, lone) : loneKingLoses(pawn, own, lone)) {
                                v = 1;
                                changed = true;
                            }
                        }
            }
        }
}

bool KpkSolver::pawnSideWins(int pawn, int own, int lone) const {
    const int one = pawn + 1, two = pawn + 2;
    // A piece directly ahead stops the double step too, hence the nesting.
    if (one != own && one != lone) {
        if (rankOf8(one) == 7) {
            if (promotionWins(one, own, lone)) return true;
        } else if (rankOf8(pawn) != 1 || rules_.singleStepFromStart) {
            if (won(one, own, lone, false)) return true;
        }
        if (rankOf8(pawn) == 1 && two != own && two != lone && won(two, own, lone, false)) return true;
    }
    if (rules_.pawnKingMoves)
        for (int to : neighbours(own))
            if (to != pawn && distance(to, lone) > 1 && won(pawn, to, lone, true)) return true;
    return false;
}

bool KpkSolver::loneKingLoses(int pawn, int own, int lone) const {
    bool anyMove = false;
    for (int to : neighbours(lone)) {
        if (distance(to, own) < 2 || pawnAttacks(pawn, to)) continue;
        anyMove = true;
        // A capture gets this far only if the pawn's king does not guard it, because guarded
        // squares failed the distance test above.
        if (to == pawn || !won(pawn, own, to, true)) return false;
    }
    const bool inCheck = pawnAttacks(pawn, lone);
    // Where the rules allow a pass, it must lose as well. Without one, no move and no check is
    // stalemate and returns false below, while no move in check is mate.
    if (!inCheck && (anyMove ? rules_.loneKingWaits : rules_.stalemateWaits)) return won(pawn, own, lone, true);
    return anyMove || inCheck;
}

bool KpkSolver::promotionWins(int square, int own, int lone) const {
    const bool taken = distance(lone, square) == 1 && distance(square, own) > 1;
    if (!rules_.exactPromotion) return !taken;
    // The rook matters when a queen stalemates: with kings on c6 and a7, a queen on c8 covers a6,
    // a8 and b8, but a rook leaves a6 free and wins.
    return promotedPieceWins(square, own, lone, true) || promotedPieceWins(square, own, lone, false);
}

// King and queen (or rook) against king wins unless the piece is lost at once or the lone king
// is stalemated.
bool KpkSolver::promotedPieceWins(int square, int own, int lone, bool queen) const {
    if (distance(lone, square) == 1 && distance(square, own) > 1) return false;
    for (int to : neighbours(lone))
        if (distance(to, own) > 1 && to != square && !sliderAttacks(square, to, own, queen)) return true;
    // No legal move is left here, so check means mate and anything else is stalemate.
    return sliderAttacks(square, lone, own, queen);
}

}  // namespace varnek::test
