// Helpers of the main search's node: the internal search that finds a move to try first when
// the table has none, and the perpetual-check rescue of a losing horizon score. (The futility
// test of a move is inline, in futility.h.)
#include "engine/search/searcher.h"

namespace varnek {

// A half-depth search of every move picks the one to try first; the node's own move loop then
// starts on a fresh list.
Move Searcher::SearchForHashMove(int depth, int beta, int allowNull) {
    CVBoard& b = *board;
    b.prepareMoves(false);
    int a = beta - 1, best = -MATE;
    Move result = NO_MOVE;
    for (Move m = b.getNextMove(); m.isValid(); m = b.getNextMove()) {
        b.makeMove(m);
        const int v = -Search(depth / 2 + 64, -beta, -a, allowNull);
        b.unmakeMove();
        if (Stopped()) break;
        if (v > best) {
            result = m;
            if (v >= beta) break;
            best = v;
            if (v > a) a = v;
        }
    }
    b.prepareMoves(false);
    return result;
}

// The side to move is losing at the horizon but has given check with its last four moves, the
// same piece going on: if it can keep checking for ever, the score is the draw (or better).
int Searcher::AdjustLosingHorizonScore(int v) {
    const CVBoard& b = *board;
    const int ply = b.ply;
    const MoveList* lists = b.moveLists;
    for (int back = 1; back <= 7; back += 2)
        if (!lists[ply - back].inCheck) return v;
    const Move twoBack = lists[ply - 2].movePlayed, fourBack = lists[ply - 4].movePlayed;
    if (fourBack.to != twoBack.from) return v;
    const int p = PerpetualCheck(twoBack.to);
    return p >= 0 ? p : v;
}

}  // namespace varnek
