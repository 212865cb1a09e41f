// The root search of one line: the first move with the aspiration window, the others against
// the best score with a null window, re-searches that widen the window, and the root list kept
// in order by moving a new best move to the front and an unconfirmed one to second place.
#include "engine/search/searcher.h"

namespace varnek {

namespace {

inline constexpr int ROOT_DEPTH_BONUS = 60;  // root children get a bit more than whole plies

inline int rootChildDepth(int d) { return d * 128 + ROOT_DEPTH_BONUS; }

// Moves the entry at `from` to `to` (to <= from), shifting those in between one place back.
void moveRootEntry(Move* moves, int16_t* scores, int from, int to, Move m, int score) {
    for (int j = from; j > to; --j) {
        moves[j] = moves[j - 1];
        scores[j] = scores[j - 1];
    }
    moves[to] = m;
    scores[to] = static_cast<int16_t>(score);
}

}  // namespace

Move Searcher::SearchRoot(int d, int alpha, int beta, int line, Score& score) {
    CVBoard& b = *board;
    const int D = rootChildDepth(d);
    auto stopped = [&] { return Stopped(); };
    auto nodesBetween = [&](uint32_t low, uint32_t high) { return b.nodeCount > low && b.nodeCount <= high; };
    aliveMoves = 0;
    int best = 0;

    for (int i = line; i < rootCount; ++i) {
        const Move m = rootMoves[i];
        ShowMove(m, i + 1, rootCount);
        ShowNodes();

        if (i == line) {
            // 1. The first move, with the window around the last score.
            b.makeMove(m);
            int v = -Search(D, -beta, -alpha, 1);
            b.unmakeMove();
            if (stopped()) break;
            if (v <= alpha) {
                stableIterations = 0;
                v = ResearchRootMove(alpha, beta, v, d, m, line);
                if (stopped()) break;
                AllowSoftStop(false);
                ClearTimeUpWhilePondering();
                if (v + 60 < alpha) {
                    if (nodesBetween(60000, 500000)) AdjustTimeLimits(180, -3);
                    if (b.nodeCount > 500000) AdjustTimeLimits(260, -4);
                } else {
                    if (nodesBetween(60000, 500000)) AdjustTimeLimits(120, -1);
                    if (b.nodeCount > 500000) AdjustTimeLimits(150, -2);
                }
            } else if (v >= beta) {
                v = ResearchRootMove(alpha, beta, v, d, m, line);
                if (stopped()) break;
                if (b.nodeCount > 60000) AdjustTimeLimits(130, 1);
            }
            pvTable->storePv(0, m);
            pvTable->savePv();
            ShowNodes();
            ReportNewPv(pvTable->pvLine(), v, 0);
            rootScores[line] = static_cast<int16_t>(v);
            if (v > -MATE_BOUND) ++aliveMoves;
            if (TimeUpAtRoot()) break;
            firstMoveNodes = b.nodeCount - lineStartNodes;
            best = v;
        } else {
            // 2. A later move only has to prove it is better than the best so far.
            const int a = d > 2 ? best : -MATE;
            bool promote = false;
            b.makeMove(m);
            int v = -Search(D, -(best + 1), -a, 1);
            b.unmakeMove();
            if (stopped()) break;
            if (v > best) {
                ClearTimeUpWhilePondering();
                stableIterations = 0;
                v = ResearchRootMove(a, best + 1, v, d, m, line);
                if (stopped()) break;
                if (v <= best) {
                    // Not confirmed: the last confirmed line stands, the move goes second.
                    pvTable->restorePv();
                    ShowNodes();
                    ReportNewPv(pvTable->pvLine(), rootScores[line], 0);
                    promote = true;
                    if (nodesBetween(60000, 500000)) AdjustTimeLimits(135, -1);
                    if (b.nodeCount > 500000) AdjustTimeLimits(170, -2);
                } else {
                    best = v;
                }
            }
            rootScores[i] = static_cast<int16_t>(v);
            if (v > -MATE_BOUND) ++aliveMoves;
            if (promote) moveRootEntry(rootMoves, rootScores, i, line + 1, m, v);
        }

        // 3. A new best move goes to the front of its line and is reported.
        if (best > rootScores[line]) {
            alpha = best;
            moveRootEntry(rootMoves, rootScores, i, line, m, best);
            pvTable->storePv(0, m);
            pvTable->savePv();
            ShowNodes();
            ReportNewPv(pvTable->pvLine(), best, 0);
        }
        if (TimeUpAtRoot()) break;
    }
    score = rootScores[line];
    return rootMoves[line];
}

// Widens the window, 100 and 400 past the score and then to the end, on the side where the
// score fell out, until it lands inside, or three times on one side.
int Searcher::ResearchRootMove(int alpha, int beta, int v, int d, Move m, int line) {
    constexpr int MARGINS[2] = {100, 400};
    int failHighs = 0, failLows = 0;
    int lastBeta = -MATE, lastAlpha = MATE - 1;
    for (;;) {
        if (v >= beta) {
            pvTable->storePv(0, m);
            ShowNodes();
            ReportNewPv(pvTable->pvLine(), v, +1);
            beta = failHighs < 2 ? v + MARGINS[failHighs] : MATE - 1;
            if (beta < lastBeta) beta = lastBeta;
            if (beta > MATE - 1) beta = MATE - 1;
            lastBeta = beta;
            alpha = v - 1 < lastAlpha ? v - 1 : lastAlpha;
            if (alpha < -MATE) alpha = -MATE;
            ++failHighs;
        } else if (v <= alpha) {
            pvTable->storePv(0, m);
            if (line == 0) {
                ShowNodes();
                ReportNewPv(pvTable->pvLine(), v, -1);
            }
            alpha = failLows < 2 ? v - MARGINS[failLows] : -MATE;
            if (alpha > lastAlpha) alpha = lastAlpha;
            if (alpha < -MATE) alpha = -MATE;
            lastAlpha = alpha;
            beta = v + 1 > lastBeta ? v + 1 : lastBeta;
            if (beta > MATE - 1) beta = MATE - 1;
            ++failLows;
        }
        board->makeMove(m);
        v = -Search(rootChildDepth(d), -beta, -alpha, 1);
        board->unmakeMove();
        if (Stopped()) return v;
        if ((alpha < v && v < beta) || failHighs >= 3 || failLows >= 3) return v;
    }
}

}  // namespace varnek
