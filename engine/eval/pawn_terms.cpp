// Passed pawns on the actual board, and the weak-pawn term for callers outside the driver.
#include <bit>

#include "engine/eval/attacked_pawn.h"
#include "engine/eval/evaluator.h"
#include "engine/eval/piece_tables.h"
#include "engine/eval/weak_pawn_term.h"

namespace varnek {

using namespace piece_terms;

namespace {

constexpr int EN_PRISE_PASSER = 25;
constexpr int PASSER_RANK_STEP = 3;
constexpr int FREE_PATH_STEP = 3;
constexpr int PROMOTION_SHARE = 4;  // a quarter of a safe promotion's exchange value

inline int attackers(const uint16_t* mask, int sq) { return popCount16(mask[sq]); }

// A passed pawn's worth from its square, its blocker and its path, for the pawn of `Colour`
// on s; returned from that colour's view (positive is good for it). Written once per colour, so
// its directions and piece codes are constants; own and enemy are the colours' attack masks.
template <int Colour>
int passerBonus(CVBoard& b, const uint16_t* own, const uint16_t* enemy, int s) {
    const int forward = Colour == WHITE ? 1 : -1;
    const int rank = relativeRank(s, Colour);
    // A pawn no enemy piece attacks loses nothing; an attacked one is safe when the exchange on its
    // square loses nothing.
    const bool safe = enemy[s] == 0 || attackedPawnIsSafe<Colour>(b, s);
    int bonus = safe ? PASSER_RANK_STEP * rank : -EN_PRISE_PASSER;

    const int front = s + forward;
    const int blocker = b.pieceAt[front];
    if (blocker != EMPTY && colourOf(blocker) != Colour) {
        return bonus - blockerPenalty[typeOf(blocker)];
    }
    if (rank == 6 && blocker == EMPTY) {
        const int gain = promotionExchange<Colour>(b, s, front);
        return gain > 0 ? bonus + gain / PROMOTION_SHARE : bonus;
    }
    // Walk the path to the promotion square (front is on the board, at most that square): each
    // square the pawn could safely reach adds a little, an own piece ends it.
    const int promotionSquare = Colour == WHITE ? s | 7 : s & ~7;
    for (int t = front;; t += forward) {
        const int code = b.pieceAt[t];
        if (code != EMPTY) {
            if (colourOf(code) == Colour) bonus += FREE_PATH_STEP;
            break;
        }
        if (attackers(own, t) < attackers(enemy, t)) break;
        bonus += FREE_PATH_STEP;
        if (t == promotionSquare) break;
    }
    return bonus;
}

// One colour's part of evalPassedPawns, from White's view.
template <int Colour>
int passedPawnsOf(CVBoard& b, const PawnInfo& pawns, const KingPawnInfo& kp, const MaterialInfo& m) {
    const uint64_t passed = Colour == WHITE ? pawns.passedW : pawns.passedB;
    if (!passed) return 0;
    const uint16_t* own = b.attacksBy(Colour);
    const uint16_t* enemy = b.attacksBy(Colour ^ 1);
    int sum = 0;
    for (uint64_t bits = passed & b.list->pawnSummary.pawnBits[Colour]; bits; bits &= bits - 1)
        sum += passerBonus<Colour>(b, own, enemy, squareOfBit(std::countr_zero(bits)));
    const int sign = Colour == WHITE ? 1 : -1;
    sum = (Colour == WHITE ? kp.passedValueW : kp.passedValueB) + sign * sum;
    const int scale = materialScale[m.pieceUnits[Colour ^ 1]];
    return static_cast<int16_t>(scale * sum) / 10;
}

}  // namespace

int16_t Evaluator::evalPassedPawns() {
    int white = passedPawnsOf<WHITE>(*board, pawns, kingPawns, material);
    int black = passedPawnsOf<BLACK>(*board, pawns, kingPawns, material);
    return static_cast<int16_t>(white + black);
}

// See weak_pawn_term.h.
int16_t Evaluator::evalWeakPawns() { return weak_pawn_term::weakPawnTerm(*board, pawns, kingPawns); }

}  // namespace varnek
