// Whether a side that is behind can hold the draw by checking for ever with one piece. The
// checker tries only the checks of that piece; the defender tries every evasion, but only while
// it has few (a king with room to run escapes). Results are kept in the perpetual-check table
// under the position reached, so check sequences that transpose are not searched again.
#include "engine/board/evasions.h"
#include "engine/search/searcher.h"

namespace varnek {

namespace {

constexpr int MAX_CHECKS_IN_A_ROW = 10;  // the defender is safe after this many checks
constexpr int DEEP_CHECKS = 7;           // from here the defender needs fewer evasions to be held
constexpr int FEW_EVASIONS = 5;
constexpr int VERY_FEW_EVASIONS = 3;
// How much the king's own steps count less than other evasions; index = king evasions.
constexpr int kingEvasionDiscount[9] = {0, 0, 1, 2, 3, 4, 5, 5, 5};

}  // namespace

Score Searcher::PerpetualCheck(int square) { return CheckerSearch(square, 0); }

// The side that keeps checking is to move; `square` holds its checking piece. Answers a score
// of at least 0 when the checks hold, ply - MATE when they run out.
Score Searcher::CheckerSearch(int square, int n) {
    CVBoard& b = *board;
    const int ply = b.ply;

    // 1. Illegal last move; a mate ends the story.
    pvTable->rows[ply][ply] = NO_MOVE;
    if (opponentKingAttacked()) return static_cast<Score>(MATE + 1 - ply);
    if (--timeCheckCountdown == 0) {
        timeCheckCountdown = TimeCheckInterval();
        if (TimeUpInSearch()) return 0;
    }
    // (The checks tried below are the piece's own, so the mate test's check list is not wanted.)
    if (n > 0 && MateInOneAnswer(b.sideToMove)) return static_cast<Score>(MATE - 1 - ply);

    // 2. The checker was taken.
    const Move last = ply > 0 ? b.moveLists[ply - 1].movePlayed : NO_MOVE;
    if (last.to == square) return static_cast<Score>(b.isStalemate() ? 0 : ply - MATE);

    // 3. Draws, and positions good enough without checking.
    if (IsDraw() || b.isStalemate()) return 0;
    const int e = EvaluateForSideToMove(0, MATE - 1);
    if (e >= 0 || ply >= MAX_SEARCH_PLY) return static_cast<Score>(e);

    // 4. The defender's king went back to where it stood two of its moves ago.
    if (ply >= 3 && last.to == b.moveLists[ply - 3].movePlayed.to) return 0;

    // 5. The piece's checks; those that return where it came from, or land where the defender
    //    just went, are tried last.
    AppendKey();
    GenerateChecksBy(square, !b.fewMoves(b.sideToMove));
    OrderChecks(ply >= 4 ? b.moveLists[ply - 4].movePlayed : NO_MOVE, last.to);

    // 6. One check that holds is enough.
    Move m;
    while (PopCheck(m)) {
        b.makeMove(m);
        const uint64_t key = b.state->hashKey;
        Score v;
        int16_t storedN;
        uint8_t storedSquare;
        if (!quiesceTable->probe(key, v, storedN, storedSquare) || storedN > n) {
            v = static_cast<Score>(-EvaderSearch(m.to, n + 1));
            if (Stopped()) {
                b.unmakeMove();
                RemoveKey();
                return 0;
            }
            quiesceTable->store(key, v, static_cast<int16_t>(n), m.to);
        }
        b.unmakeMove();
        if (v >= 0) {
            pvTable->storePv(ply, m);
            RemoveKey();
            return v;
        }
    }

    // 7. No perpetual.
    RemoveKey();
    return static_cast<Score>(ply - MATE);
}

// The checked side to move; `square` holds the checking piece.
Score Searcher::EvaderSearch(int square, int n) {
    CVBoard& b = *board;
    const int ply = b.ply;

    // 1.
    int best = ply - MATE;
    pvTable->rows[ply][ply] = NO_MOVE;
    if (opponentKingAttacked()) return static_cast<Score>(MATE + 1 - ply);
    if (--timeCheckCountdown == 0) {
        timeCheckCountdown = TimeCheckInterval();
        if (TimeUpInSearch()) return 0;
    }
    if (IsDraw() || ply > MAX_SEARCH_PLY - 1 || n > MAX_CHECKS_IN_A_ROW) return 0;

    // 2. Count the evasions, the king's steps for less: a king that can step to several squares
    //    is hard to keep in check.
    prepareEvasionsByNeed(b);
    const MoveList& l = *b.list;
    int c = l.evasionCount;
    if (l.kingEvasions > 0) {
        c -= kingEvasionDiscount[l.kingEvasions];
        if (l.kingEvasions == l.evasionCount) --c;
    }

    // 4. Too many ways out: the checks do not hold.
    if (c >= FEW_EVASIONS || (n >= DEEP_CHECKS && c >= VERY_FEW_EVASIONS)) return static_cast<Score>(MATE - 1 - ply);

    // 3. Every evasion; one that escapes the checks ends the search.
    AppendKey();
    Score sc;
    auto nextMove = [&] {
        completeEvasionsWhenDue(b);
        return b.getNextMove(sc);
    };
    for (Move m = nextMove(); m.isValid(); m = nextMove()) {
        b.makeMove(m);
        const uint64_t key = b.state->hashKey;
        Score v;
        int16_t storedN;
        uint8_t storedSquare;
        if (!quiesceTable->probe(key, v, storedN, storedSquare) || storedSquare != square || storedN > n) {
            v = static_cast<Score>(-CheckerSearch(square, n + 1));
            if (Stopped()) {
                b.unmakeMove();
                RemoveKey();
                return 0;
            }
            quiesceTable->store(key, v, static_cast<int16_t>(n), static_cast<uint8_t>(square));
        }
        b.unmakeMove();
        if (v > best) {
            best = v;
            if (v > 0) break;
            pvTable->storePv(ply, m);
        }
    }
    RemoveKey();
    return static_cast<Score>(best);
}

}  // namespace varnek
