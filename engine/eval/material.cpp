// Material balance: piece values, corrections for unbalanced material and for the minor-piece
// endings whose outcome the pawns decide, the game phase, piece units, the flags of drawn and
// thin material, and the endgame class the recognizers switch on.
//
// The record depends only on the numbers of pieces of each kind, so it is cached under the
// material key. Every correction is written for one side ("us") and applied to both.
#include <cstdlib>

#include "engine/eval/eval_tables.h"
#include "engine/eval/evaluator.h"

namespace varnek {

namespace {

// The balance counts pieces by these values, not by the board's running piece values.
constexpr int QUEEN_VALUE = 1040, ROOK_VALUE = 570, BISHOP_VALUE = 340, KNIGHT_VALUE = 323, PAWN_VALUE = 100;

// Phase: non-pawn material weighed afresh and mapped onto steps from the bare endgame up to
// all pieces on the board.
constexpr int QUEEN_PHASE = 960, ROOK_PHASE = 520, BISHOP_PHASE = 340, KNIGHT_PHASE = 325;
constexpr int BARE_ENDGAME_MATERIAL = 1870;
constexpr int PHASE_OFFSET = 1570, PHASE_STEP = 300, MAX_PHASE = 16;

constexpr int QUEEN_UNITS = 9, ROOK_UNITS = 5, MINOR_UNITS = 3, MAX_PIECE_UNITS = 31;

// Imbalance bonuses and penalties (the tables by pawn count live in eval_tables.h).
constexpr int MORE_MINORS_BONUS = 80;
constexpr int MINORS_FOR_ROOK_BONUS = 150, MINORS_FOR_ROOK_SAME_KNIGHTS = 40;
constexpr int MANY_MINORS_FOR_ROOKS_BONUS = 120;
constexpr int MANY_MINORS_FOR_QUEEN_BONUS = 120, MINOR_FOR_QUEEN_PENALTY = -150;
constexpr int QUEEN_VS_ROOK_MINOR_PER_PAWN = 40, QUEEN_VS_ROOK_MINOR_BASE = 10, QUEEN_VS_ROOK_MINOR_PER_ROOK = 70;
constexpr int LONE_MINOR_PER_ENEMY_PAWN = -10;
constexpr int QUEEN_VS_TWO_ROOKS_MORE_MINORS = 150, QUEEN_VS_TWO_ROOKS_BASE = 70, QUEEN_VS_TWO_ROOKS_PER_MINOR = 25;
constexpr int QUEEN_VS_ROOK_BONUS = 140, ROOK_UP_BONUS = 120;

// The side ahead by a pawn or more: its own pawns above a middling count add, and fewer
// defending pawns add for it too.
constexpr int AHEAD_THRESHOLD = 100, AHEAD_PAWN_STEP = 5, AHEAD_PAWN_PIVOT = 4;

struct SideMaterial {
    int queens, rooks, bishops, knights, pawns;
    int minors() const { return bishops + knights; }
};

// What an imbalance rule does, in the view of the side it is written for.
struct Adjustment {
    enum Kind { NONE, ADD, REPLACE, SET } kind = NONE;  // SET replaces and skips the corrections
    int value = 0;
};

Adjustment add(int v) { return {Adjustment::ADD, v}; }
Adjustment replace(int v) { return {Adjustment::REPLACE, v}; }
Adjustment set(int v) { return {Adjustment::SET, v}; }

// Queens and rooks equal: the side with more minor pieces. Pawnless endings of a minor piece
// up are known to be hard to win, so their score is set from tables by the defender's pawns.
Adjustment moreMinorPieces(const SideMaterial& us, const SideMaterial& them) {
    if (us.minors() <= them.minors()) return {};
    if (us.queens == 0 && us.pawns == 0 && us.minors() == 1) {
        if (us.rooks == 1) return set(byPawnCount(rookMinorVsRook, them.pawns));
        if (us.rooks == 2) return set(byPawnCount(twoRooksMinorVsTwoRooks, them.pawns));
    }
    if (us.rooks == 0 && us.queens == 1 && us.pawns == 0 && us.minors() == 1)
        return set(byPawnCount(queenMinorVsQueen, them.pawns));
    if (us.rooks == 0 && us.queens == 0 && us.pawns == 0 && us.minors() == 2 && them.minors() == 1) {
        const bool theyHaveBishop = them.bishops == 1;
        if (us.bishops == 2)
            return set(byPawnCount(theyHaveBishop ? bishopPairVsBishop : bishopPairVsKnight, them.pawns));
        if (us.bishops == 1)
            return set(byPawnCount(theyHaveBishop ? bishopKnightVsBishop : bishopKnightVsKnight, them.pawns));
        return set(byPawnCount(theyHaveBishop ? twoKnightsVsBishop : twoKnightsVsKnight, them.pawns));
    }
    if (us.rooks == 0 && us.queens == 0 && us.pawns == 0 && us.minors() == 1)
        return set(LONE_MINOR_PER_ENEMY_PAWN * them.pawns);
    if (us.rooks == 0 && us.queens == 0 && them.minors() == 0 && us.bishops == 0 && us.knights == 2 && us.pawns == 0)
        return set(byPawnCount(twoKnightsVsPawns, them.pawns));
    return add(MORE_MINORS_BONUS);
}

// Queens equal, rooks one apart.
Adjustment rooksOneApart(const SideMaterial& us, const SideMaterial& them) {
    const bool noQueens = us.queens == 0 && them.queens == 0;
    if (us.minors() > them.minors() + 1 && them.rooks == us.rooks + 1)
        return add(MINORS_FOR_ROOK_BONUS + (us.knights == them.knights ? MINORS_FOR_ROOK_SAME_KNIGHTS : 0));
    if (us.rooks == 1 && them.rooks == 0 && us.minors() == 0 && them.minors() == 1 && us.pawns == 0 && noQueens)
        return replace(byPawnCount(rookVsMinor, them.pawns));
    if (us.rooks > them.rooks && us.minors() == them.minors() + 1) return add(byPawnCount(rookAndMinorUp, us.pawns));
    if (noQueens && us.rooks == them.rooks + 1 && them.minors() == us.minors() + 1 && us.pawns == 0)
        return replace(byPawnCount(exchangeNoPawns, them.pawns));
    return {};
}

// Queens equal, rooks two apart.
Adjustment rooksTwoApart(const SideMaterial& us, const SideMaterial& them) {
    if (us.minors() > them.minors() + 2) return add(MANY_MINORS_FOR_ROOKS_BONUS);
    return {};
}

// Queens differ, or rooks differ by more than two.
Adjustment queensOrManyRooksApart(const SideMaterial& us, const SideMaterial& them) {
    if (us.rooks == them.rooks && us.queens + 1 == them.queens) {
        if (us.minors() > them.minors() + 2) return add(MANY_MINORS_FOR_QUEEN_BONUS);
        if (us.minors() == them.minors() + 1) return add(MINOR_FOR_QUEEN_PENALTY);
    }
    if (us.queens - them.queens == 1 && them.rooks - us.rooks == 1 && them.minors() - us.minors() == 1)
        return add(QUEEN_VS_ROOK_MINOR_PER_PAWN * (us.pawns - them.pawns) + QUEEN_VS_ROOK_MINOR_BASE +
                   QUEEN_VS_ROOK_MINOR_PER_ROOK * us.rooks);
    return {};
}

// The rule group is chosen by how far queens and rooks are apart, which is the same for both
// sides; within a group the first matching rule applies.
Adjustment imbalanceRule(const SideMaterial& us, const SideMaterial& them) {
    if (us.queens != them.queens) return queensOrManyRooksApart(us, them);
    switch (std::abs(us.rooks - them.rooks)) {
    case 0: return moreMinorPieces(us, them);
    case 1: return rooksOneApart(us, them);
    case 2: return rooksTwoApart(us, them);
    default: return queensOrManyRooksApart(us, them);
    }
}

// Corrections for a queen against rooks, written for "us" holding the queen.
int queenTradeCorrections(const SideMaterial& us, const SideMaterial& them) {
    int v = 0;
    // 1. Queen against two rooks.
    if (us.queens == them.queens + 1 && them.rooks == us.rooks + 2)
        v += us.minors() > them.minors() ? QUEEN_VS_TWO_ROOKS_MORE_MINORS
                                         : QUEEN_VS_TWO_ROOKS_PER_MINOR * us.minors() + QUEEN_VS_TWO_ROOKS_BASE;
    // 2. A lone queen against a rook, or a rook more with queens equal.
    if (us.queens == 1 && them.queens == 0 && them.rooks == us.rooks + 1 && us.minors() == them.minors())
        v += QUEEN_VS_ROOK_BONUS;
    if (us.queens == them.queens && us.rooks > them.rooks && us.minors() == them.minors()) v += ROOK_UP_BONUS;
    // 3. Queen against rook and two minor pieces: the minors with pawns coordinate well.
    if (us.queens == them.queens + 1 && them.rooks == us.rooks + 1 && them.minors() == us.minors() + 2)
        v -= byPawnCount(queenVsRookTwoMinors, them.pawns);
    return v;
}

bool cannotMateAlone(const SideMaterial& s) {
    return (s.bishops == 0 && s.knights <= 2) || (s.bishops == 1 && s.knights == 0);
}

uint8_t materialFlags(const SideMaterial& w, const SideMaterial& b) {
    uint8_t flags = 0;
    const bool onlyMinors = w.pawns + w.rooks + w.queens + b.pawns + b.rooks + b.queens == 0;
    const bool loneBishops = w.bishops == 1 && w.knights == 0 && b.bishops == 1 && b.knights == 0;
    if (onlyMinors && ((w.minors() == 0 && cannotMateAlone(b)) || (b.minors() == 0 && cannotMateAlone(w)) || loneBishops))
        flags |= DRAWN_MATERIAL;
    if (w.queens + w.rooks + w.minors() < 4 || b.queens + b.rooks + b.minors() < 4) flags |= FEW_PIECES;
    return flags;
}

// The endgame class: the first rule that matches decides.
uint8_t endgameTypeOf(const SideMaterial& w, const SideMaterial& b) {
    const int wM = w.minors(), bM = b.minors();
    // a. Heavy pieces: no recognizer.
    if (w.rooks + w.queens + b.rooks + b.queens > 0) return 0;
    // b. Pawns only.
    if (wM == 0 && bM == 0 && w.pawns + b.pawns > 0) return w.pawns > 0 && b.pawns > 0 ? 7 : w.pawns > 0 ? 5 : 6;
    // c, d. A lone bishop, against nothing or against a bishop.
    if (w.knights == 0 && w.bishops == 1) {
        if (bM == 0) return b.pawns == 0 ? 1 : 2;
        if (b.pawns == 0 && b.bishops == 1 && (w.pawns == 1 || w.pawns == 2)) return 15;
    }
    if (b.knights == 0 && b.bishops == 1) {
        if (wM == 0) return w.pawns == 0 ? 3 : 4;
        if (w.pawns == 0 && w.bishops == 1 && (b.pawns == 1 || b.pawns == 2)) return 16;
    }
    // e, f. Bishops against pawns.
    if (bM == 0 && b.pawns > 0 && w.knights == 0 && w.bishops > 0 && w.pawns == 0) return 8;
    if (wM == 0 && w.pawns > 0 && b.knights == 0 && b.bishops > 0 && b.pawns == 0) return 9;
    // g, h. Bishop against knight without pawns.
    if (w.bishops == 1 && w.knights == 0 && w.pawns == 0 && b.bishops == 0 && b.knights == 1 && b.pawns == 0) return 10;
    if (b.bishops == 1 && b.knights == 0 && b.pawns == 0 && w.bishops == 0 && w.knights == 1 && w.pawns == 0) return 11;
    // i. Bishops only.
    if (w.knights + b.knights == 0 && w.pawns + b.pawns == 0 && w.bishops + b.bishops > 0) return 12;
    // j, k. Two minor pieces against one with pawns.
    if (wM == 2 && bM == 1 && b.pawns > 0 && w.pawns == 0) return 13;
    if (wM == 1 && bM == 2 && w.pawns > 0 && b.pawns == 0) return 14;
    // l, m. Bishops alone against pawns or minor pieces.
    if (w.pawns == 0 && w.knights == 0 && w.bishops > 0 && (b.pawns > 0 || bM > 0)) return 17;
    if (b.pawns == 0 && b.knights == 0 && b.bishops > 0 && (w.pawns > 0 || wM > 0)) return 18;
    // n, o. Knight and pawn against the bare king.
    if (w.pawns == 0 && wM == 0 && b.bishops == 0 && b.knights == 1 && b.pawns == 1) return 19;
    if (b.pawns == 0 && bM == 0 && w.bishops == 0 && w.knights == 1 && w.pawns == 1) return 20;
    return 0;
}

SideMaterial sideMaterial(const CVBoard& board, int colour) {
    const int c = colour == WHITE ? 0 : 8;
    return {popCount16(board.typeMask[WQ | c]), popCount16(board.typeMask[WR | c]), popCount16(board.typeMask[WB | c]),
            popCount16(board.typeMask[WN | c]), board.list->pawnSummary.pawnCount[colour]};
}

int pieceUnits(const SideMaterial& s) {
    return std::min(QUEEN_UNITS * s.queens + MINOR_UNITS * s.minors() + ROOK_UNITS * s.rooks, MAX_PIECE_UNITS);
}

}  // namespace

void Evaluator::evalMaterial(MaterialInfo& out) const {
    const SideMaterial w = sideMaterial(*board, WHITE);
    const SideMaterial b = sideMaterial(*board, BLACK);

    // 1. Phase.
    const int npm = QUEEN_PHASE * (w.queens + b.queens) + ROOK_PHASE * (w.rooks + b.rooks) +
                    BISHOP_PHASE * (w.bishops + b.bishops) + KNIGHT_PHASE * (w.knights + b.knights);
    out.materialPhase = npm <= BARE_ENDGAME_MATERIAL ? 1 : std::min((npm - PHASE_OFFSET) / PHASE_STEP, MAX_PHASE);

    // 2. Piece units.
    out.pieceUnits[WHITE] = static_cast<uint8_t>(pieceUnits(w));
    out.pieceUnits[BLACK] = static_cast<uint8_t>(pieceUnits(b));

    // 3. Balance.
    int score = QUEEN_VALUE * (w.queens - b.queens) + ROOK_VALUE * (w.rooks - b.rooks) +
                KNIGHT_VALUE * (w.knights - b.knights) + BISHOP_VALUE * (w.bishops - b.bishops) +
                PAWN_VALUE * (w.pawns - b.pawns);

    // 4. Unbalanced minor pieces. The rules of the two sides never match together.
    bool furtherCorrections = true;
    if (w.minors() != b.minors()) {
        Adjustment rule = imbalanceRule(w, b);
        int sign = 1;
        if (rule.kind == Adjustment::NONE) {
            rule = imbalanceRule(b, w);
            sign = -1;
        }
        if (rule.kind == Adjustment::ADD) score += sign * rule.value;
        if (rule.kind == Adjustment::REPLACE || rule.kind == Adjustment::SET) score = sign * rule.value;
        furtherCorrections = rule.kind != Adjustment::SET;
    }

    // 5. Queens traded against rooks and minor pieces.
    if (furtherCorrections) score += queenTradeCorrections(w, b) - queenTradeCorrections(b, w);

    // 6. The side ahead.
    if (score >= AHEAD_THRESHOLD)
        score += AHEAD_PAWN_STEP * (w.pawns - AHEAD_PAWN_PIVOT);
    else if (score <= -AHEAD_THRESHOLD)
        score += AHEAD_PAWN_STEP * (AHEAD_PAWN_PIVOT - b.pawns);
    out.score = static_cast<int16_t>(score);

    // 7, 8. Flags and endgame class.
    out.flags = materialFlags(w, b);
    out.endgameType = endgameTypeOf(w, b);
}

}  // namespace varnek
