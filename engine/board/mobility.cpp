// Whether pieces can move at all: stalemate and the "hardly any moves" test of the quiescence
// search. A piece is asked only for one legal move, with pins taken into account, so the answer
// is found without generating moves.
#include "engine/board/side.h"

namespace varnek {

namespace {

// The per-piece tests for one colour; K is that colour's king.
template <int Us>
struct Mobility {
    using S = Side<Us>;

    // squares rather than pieceAt: indexing the member array spares a pointer load per square.
    static bool isFree(const CVBoard& b, int sq) { return onBoard(sq) && !S::isOwn(b.squares[sq]); }

    // Any order gives the same answer; the straight steps forward and back along the file come
    // first, as they find a free square soonest in endgames (fewest squares tried).
    static bool kingCanStep(const CVBoard& b, int k) {
        const uint16_t* enemy = S::enemyAttacks(b);
        for (int s : {1, -1, 16, -16, 17, -15, 15, -17})
            if (isFree(b, k + s) && enemy[k + s] == 0) return true;
        return false;
    }

    static int safeKingSteps(const CVBoard& b, int k, int enough) {
        const uint16_t* enemy = S::enemyAttacks(b);
        int n = 0;
        for (int s : kingSteps)
            if (isFree(b, k + s) && enemy[k + s] == 0 && ++n > enough) break;
        return n;
    }

    // A pawn capture on `to` is possible: an enemy piece stands there, or it is the e.p. square.
    static bool pawnCanTake(const CVBoard& b, int to) {
        if (!onBoard(to)) return false;
        const int ep = b.state->epSquare;
        return S::isEnemy(b.pieceAt[to]) || (ep != 0 && to == ep);
    }

    // Whether the piece on sq (not the king) has a legal move; L is the step from it towards K.
    static bool pieceCanMove(const CVBoard& b, const PieceEntry& e, int k) {
        const int sq = e.square;
        const int line = lineStep(sq - k);
        auto pinned = [&] { return S::pinned(b, sq, k); };
        switch (typeOf(e.code)) {
            case KNIGHT:
                if (pinned()) return false;
                for (int s : knightSteps)
                    if (isFree(b, sq + s)) return true;
                return false;
            case BISHOP: return sliderCanMove(b, sq, line, bishopSteps, 4, pinned);
            case ROOK: return sliderCanMove(b, sq, line, rookSteps, 4, pinned);
            case QUEEN: return sliderCanMove(b, sq, line, kingSteps, 8, pinned);
            case PAWN: {
                const int ahead = sq + S::push;
                const int takeLeft = Us == WHITE ? -15 : -17;
                const int takeRight = Us == WHITE ? 17 : 15;
                if (b.pieceAt[ahead] == EMPTY && (line == S::push || line == -S::push || !pinned())) return true;
                if (pawnCanTake(b, sq + takeLeft) && (line == takeLeft || line == -takeLeft || !pinned())) return true;
                return pawnCanTake(b, sq + takeRight) && (line == takeRight || line == -takeRight || !pinned());
            }
            default: return false;
        }
    }

    template <typename Pinned>
    static bool sliderCanMove(const CVBoard& b, int sq, int line, const int* steps, int n, Pinned pinned) {
        for (int i = 0; i < n; ++i) {
            const int d = steps[i];
            if (isFree(b, sq + d) && (d == line || d == -line || !pinned())) return true;
        }
        return false;
    }
};

// No piece but the king can move. Kept out of line: the king's steps usually answer first, and
// that path then needs no saved registers.
template <int Us>
[[gnu::noinline]] bool piecesStuck(const CVBoard& b, int k) {
    for (const PieceEntry* e = b.kingEntry[Us]->prev; e; e = e->prev)
        if (Mobility<Us>::pieceCanMove(b, *e, k)) return false;
    return true;
}

template <int Us>
bool stalemated(const CVBoard& b) {
    const int k = b.kingSquare[Us];
    if (Mobility<Us>::kingCanStep(b, k)) return false;
    return piecesStuck<Us>(b, k);
}

// Most mobile units a side may have and still count as having few moves.
constexpr int FEW_PIECES_LIMIT = 3;      // non-pawn pieces, king included
constexpr int FEW_KING_STEPS_LIMIT = 3;  // safe king steps
constexpr int FEW_UNITS_WITH_QUEEN = 1;
constexpr int FEW_UNITS_WITHOUT_QUEEN = 2;

template <int Us>
bool hasFewMoves(const CVBoard& b) {
    using S = Side<Us>;
    // 1. Only a few pieces besides the pawns.
    if (b.state->pieceCount[Us] - b.list->pawnSummary.pawnCount[Us] > FEW_PIECES_LIMIT) return false;
    // 2.-3. A king with many safe steps is mobile enough.
    const int k = b.kingSquare[Us];
    const int steps = Mobility<Us>::safeKingSteps(b, k, FEW_KING_STEPS_LIMIT);
    if (steps > FEW_KING_STEPS_LIMIT) return false;
    const int limit = b.typeMask[S::queen] ? FEW_UNITS_WITH_QUEEN : FEW_UNITS_WITHOUT_QUEEN;
    int units = steps > 0 ? 1 : 0;
    // 4. Every other piece that can move is one more unit.
    for (const PieceEntry* e = b.kingEntry[Us]->prev; e && units <= limit; e = e->prev)
        if (Mobility<Us>::pieceCanMove(b, *e, k)) ++units;
    return units <= limit;
}

}  // namespace

bool CVBoard::isStalemate() const {
    if (list->inCheck) return false;
    return sideToMove == WHITE ? stalemated<WHITE>(*this) : stalemated<BLACK>(*this);
}

bool CVBoard::fewMoves(int colour) const {
    return colour == WHITE ? hasFewMoves<WHITE>(*this) : hasFewMoves<BLACK>(*this);
}

}  // namespace varnek
