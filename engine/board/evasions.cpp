// Replies to check, generated all at once, scored, sorted and classified. Checker captures and
// blocks are found through the attack masks (who attacks the checker, who reaches a square
// between it and the king), and pins and the king's line of retreat are tested here, so the
// search plays these moves without a legality test and knows how many replies there are and how
// many are clearly good or neutral. The search's own lists put only the good replies in order at
// once and the rest when it gets there (evasions.h).
#include "engine/board/evasions.h"

#include <bit>
#include <utility>

#include "engine/board/king_retreat.h"
#include "engine/board/move_list_ops.h"

namespace varnek {

namespace {

// Evasion scores at or above this count as good; scores within NEUTRAL_BAND of zero as neutral.
constexpr int GOOD_EVASION_SCORE = 11;
constexpr int NEUTRAL_BAND = 10;

template <int Us>
struct Evasions {
    using S = Side<Us>;

    // King steps out of check, in this order for both colours; captures of a checker included.
    // With retreatsLater the quiet steps are listed unscored (see classifyGoodRun).
    static void kingEvasions(CVBoard& b, bool retreatsLater) {
        MoveList* l = b.list;
        const int k = b.kingSquare[Us];
        const uint16_t* enemy = S::enemyAttacks(b);
        // The masks stop at the king, so a slider that checks still covers the square behind it
        // once the king steps there. Only a checker can be such a slider (it reaches the king):
        // the steps away from the sliding checkers (two at most), 0 where there is none.
        int away[2] = {0, 0};
        int sliding = 0;
        for (unsigned c = enemy[k]; c; c &= c - 1) {
            const PieceEntry& p = b.pieces[std::countr_zero(c) + S::enemySlots];
            if (isSlider(p.code)) away[sliding++ & 1] = lineStep(p.square - k);  // from the checker towards the king
        }
        l->kingEvasions = 0;
        for (int s : kingSteps) {
            const int t = k + s;
            if (!onBoard(t) || enemy[t] != 0 || S::isOwn(b.pieceAt[t])) continue;
            if (s == away[0] || s == away[1]) continue;
            ++l->kingEvasions;
            const int code = b.pieceAt[t];
            if (code == EMPTY) {
                if (!l->capturesOnly)
                    appendMove(l, Move{uint8_t(k), S::king, uint8_t(t), EMPTY}, retreatsLater ? 0 : kingRetreatScore<Us>(b, t));
            } else {
                appendScored(b, Move{uint8_t(k), S::king, uint8_t(t), uint8_t(CAPTURE | code)});
            }
        }
    }

    static void generateEvasions(CVBoard& b, bool retreatsLater) {
        MoveList* l = b.list;
        const int k = b.kingSquare[Us];
        const unsigned checkers = S::enemyAttacks(b)[k];
        const uint16_t* own = S::ownAttacks(b);

        // 1. Double check: only the king can move.
        if (popCount16(checkers) > 1) {
            kingEvasions(b, retreatsLater);
            return;
        }
        // 2. The checker.
        const int c = b.pieces[std::countr_zero(checkers) + S::enemySlots].square;
        const uint8_t checkerCode = b.pieceAt[c];

        // 3. Captures of the checker by pieces other than the king, unless pinned.
        for (unsigned attackers = own[c] & ~b.typeMask[S::king]; attackers; attackers &= attackers - 1) {
            const PieceEntry& a = b.pieces[std::countr_zero(attackers) + S::ownSlots];
            const int d = lineStep(a.square - k);  // from the attacker towards the king
            if (d != 0 && d != -attackStep(a.code, a.square - c) && S::enemySliderAlong(b, a.square, -d) &&
                b.walkEnd(a.square, d) == k)
                continue;
            const uint8_t flags = static_cast<uint8_t>(CAPTURE | checkerCode);
            if (a.code == S::pawn && rankOf(a.square) == S::seventhRank)
                appendPromotions<Us>(b, a.square, c, flags);
            else
                appendScored(b, Move{a.square, a.code, uint8_t(c), flags});
        }

        // 4. King moves.
        kingEvasions(b, retreatsLater);

        // 5. A pawn or knight check cannot be blocked; only the e.p. capture of a pawn that has
        //    just double-stepped is left.
        if (!isSlider(checkerCode)) {
            appendEnPassant<Us>(b);
            return;
        }

        // 6. Blocks on the squares between king and checker.
        const int step = lineStep(k - c);  // from the king towards the checker
        for (int e = k + step; b.pieceAt[e] == EMPTY; e += step) {
            const int behind = e - S::push;  // a pawn that could push onto e
            const bool pawnPush = onBoard(behind) && b.pieceAt[behind] == S::pawn && !S::pinned(b, behind, k);
            if (l->capturesOnly) {
                if (rankOf(e) == S::lastRank && pawnPush) appendPromotions<Us>(b, behind, e, EMPTY);
                continue;
            }
            // 6.1 Pieces that reach e.
            for (unsigned blockers = own[e] & ~b.typeMask[S::pawn] & ~b.typeMask[S::king]; blockers;
                 blockers &= blockers - 1) {
                const PieceEntry& p = b.pieces[std::countr_zero(blockers) + S::ownSlots];
                if (!S::pinned(b, p.square, k)) appendScored(b, Move{p.square, p.code, uint8_t(e), EMPTY});
            }
            // 6.2 A pawn push onto e.
            if (pawnPush) {
                if (rankOf(e) == S::lastRank)
                    appendPromotions<Us>(b, behind, e, EMPTY);
                else
                    appendScored(b, Move{uint8_t(behind), S::pawn, uint8_t(e), EMPTY});
                continue;
            }
            // 6.3 A double step onto e.
            const int start = behind - S::push;
            if (rankOf(e) == S::doubleStepRank && b.pieceAt[behind] == EMPTY && b.pieceAt[start] == S::pawn &&
                !S::pinned(b, start, k))
                appendScored(b, Move{uint8_t(start), S::pawn, uint8_t(e), EMPTY});
        }

        // 7. En-passant captures.
        appendEnPassant<Us>(b);
    }
};

// Sorted best first; then the leading moves scored at least GOOD_EVASION_SCORE are good, and the
// run after them within NEUTRAL_BAND of zero is neutral, with scores flattened to 0.
void classify(MoveList* l) {
    sortByScore(l, 0, l->count);
    l->captureEnd = l->runEnd = l->count;
    l->evasionCount = l->count;
    int i = 0;
    while (i < l->count && l->scores[i] >= GOOD_EVASION_SCORE) ++i;
    l->goodEvasions = static_cast<int16_t>(i);
    int neutral = 0;
    for (; i < l->count && l->scores[i] >= -NEUTRAL_BAND && l->scores[i] <= NEUTRAL_BAND; ++i, ++neutral)
        l->scores[i] = 0;
    l->neutralEvasions = static_cast<int16_t>(neutral);
}

// classify for a list whose quiet king steps are not scored yet. Their scores (at most 1, at
// least 1 - (RETREAT_CHANCES_WRAP - 1)) lie within NEUTRAL_BAND whatever they come to, so the
// counts need them not. The good moves, which sort before every other, go to the front in
// generation order and are sorted there: the run the picker hands out. The rest keeps its
// generation order for completeEvasions.
void classifyGoodRun(MoveList* l) {
    static_assert(1 <= NEUTRAL_BAND && RETREAT_CHANCES_WRAP - 2 <= NEUTRAL_BAND,
                  "a king's retreat score is always neutral");
    int good = 0, neutral = 0;
    for (int i = 0; i < l->count; ++i) {
        const Score s = l->scores[i];
        if (s >= GOOD_EVASION_SCORE) {
            // Brought forward past the moves before it that are not good, which keep their order
            // (as swaps, which the compiler leaves a short loop rather than calls to memmove).
            for (int j = i; j > good; --j) {
                std::swap(l->moves[j], l->moves[j - 1]);
                std::swap(l->scores[j], l->scores[j - 1]);
            }
            ++good;
        } else if (s >= -NEUTRAL_BAND && s <= NEUTRAL_BAND) {
            ++neutral;
        }
    }
    sortByScore(l, 0, good);
    l->captureEnd = l->count;
    l->runEnd = static_cast<int16_t>(good);
    l->evasionCount = l->count;
    l->goodEvasions = static_cast<int16_t>(good);
    l->neutralEvasions = static_cast<int16_t>(neutral);
}

template <int Us>
void scoreRetreats(CVBoard& b) {
    MoveList* l = b.list;
    for (int i = l->runEnd; i < l->count; ++i) {
        const Move m = l->moves[i];
        if (m.piece == Side<Us>::king && m.flags == EMPTY) l->scores[i] = static_cast<Score>(kingRetreatScore<Us>(b, m.to));
    }
}

}  // namespace

void CVBoard::generateEvasions() {
    if (sideToMove == WHITE)
        Evasions<WHITE>::generateEvasions(*this, false);
    else
        Evasions<BLACK>::generateEvasions(*this, false);
    classify(list);
}

void prepareEvasionsByNeed(CVBoard& b) {
    MoveList* l = b.list;
    l->capturesOnly = 0;
    l->phase = PHASE_START;
    l->nextIndex = l->runEnd = l->count = 0;
    l->hashMove = NO_MOVE;
    if (b.sideToMove == WHITE)
        Evasions<WHITE>::generateEvasions(b, true);
    else
        Evasions<BLACK>::generateEvasions(b, true);
    classifyGoodRun(l);
}

// A move of the captures-only list: the promotions it keeps (appendPromotions), and captures.
bool inCapturesOnlyList(Move m) {
    if (m.flags & PROMOTION) return typeOf(m.piece) == QUEEN || typeOf(m.piece) == KNIGHT;
    return (m.flags & CAPTURE) != 0;
}

CaptureEvasions bestCaptureEvasions(const MoveList& l) {
    // The good moves form the run in front; in the waiting tail the quiet king steps are still
    // unscored, but they are not in the captures-only list.
    for (int i = 0; i < l.runEnd; ++i)
        if (inCapturesOnlyList(l.moves[i])) return CaptureEvasions::GOOD;
    for (int i = l.runEnd; i < l.count; ++i)
        if (l.scores[i] >= -NEUTRAL_BAND && l.scores[i] <= NEUTRAL_BAND && inCapturesOnlyList(l.moves[i]))
            return CaptureEvasions::NEUTRAL;
    return CaptureEvasions::NONE;
}

void completeEvasions(CVBoard& b) {
    MoveList* l = b.list;
    if (b.sideToMove == WHITE)
        scoreRetreats<WHITE>(b);
    else
        scoreRetreats<BLACK>(b);
    sortByScore(l, l->runEnd, l->count);
    for (int i = l->runEnd; i < l->count && l->scores[i] >= -NEUTRAL_BAND && l->scores[i] <= NEUTRAL_BAND; ++i)
        l->scores[i] = 0;
    l->runEnd = l->count;
}

}  // namespace varnek
