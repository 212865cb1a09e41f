// Replies to check, generated all at once, scored, sorted and classified. Checker captures and
// blocks are found through the attack masks (who attacks the checker, who reaches a square
// between it and the king), and pins and the king's line of retreat are tested here, so the
// search plays these moves without a legality test and knows how many replies there are and how
// many are clearly good or neutral.
#include <bit>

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
    static void kingEvasions(CVBoard& b) {
        MoveList* l = b.list;
        const int k = b.kingSquare[Us];
        const uint16_t* enemy = S::enemyAttacks(b);
        l->kingEvasions = 0;
        for (int s : kingSteps) {
            const int t = k + s;
            if (!onBoard(t) || enemy[t] != 0 || S::isOwn(b.pieceAt[t])) continue;
            // The masks stop at the king, so a slider behind it still covers t once it steps.
            if (S::enemySliderAlong(b, k, -s)) continue;
            ++l->kingEvasions;
            const int code = b.pieceAt[t];
            if (code == EMPTY) {
                if (!l->capturesOnly) appendMove(l, Move{uint8_t(k), S::king, uint8_t(t), EMPTY}, kingRetreatScore<Us>(b, t));
            } else {
                appendScored(b, Move{uint8_t(k), S::king, uint8_t(t), uint8_t(CAPTURE | code)});
            }
        }
    }

    static void generateEvasions(CVBoard& b) {
        MoveList* l = b.list;
        const int k = b.kingSquare[Us];
        const unsigned checkers = S::enemyAttacks(b)[k];
        const uint16_t* own = S::ownAttacks(b);

        // 1. Double check: only the king can move.
        if (popCount16(checkers) > 1) {
            kingEvasions(b);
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
        kingEvasions(b);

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

}  // namespace

void CVBoard::generateEvasions() {
    if (sideToMove == WHITE)
        Evasions<WHITE>::generateEvasions(*this);
    else
        Evasions<BLACK>::generateEvasions(*this);
    classify(list);
}

}  // namespace varnek
